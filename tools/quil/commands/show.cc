// quil show: the rows of a table, in an order, under a condition, as an
// aligned table, CSV or JSON.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/ioctl.h>

#include "../catalog.h"
#include "../command.h"
#include "../name_lists.h"
#include "../output.h"
#include "../table_columns.h"
#include "../text.h"
#include "../text_table.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Prints the rows of TABLE. --where takes a condition of the condition language\n"
    "(\"Status = ^Open^ .AND. Qty > 5\"), --order the columns of an index to walk by\n"
    "(\"Name,Date\"), --columns the columns to show (all by default). The table form\n"
    "fits the columns to the terminal and pages through $PAGER (or less) when standard\n"
    "output is a terminal; rows are printed as they are read, so `quil show ... | head`\n"
    "is quick. Dates show as stored (YYYYMMDD); Binary columns show their size in the\n"
    "table form and their bytes as hexadecimal digits in CSV and JSON. Control characters\n"
    "of the data show as \\xHH on a terminal. The CSV form (RFC 4180, with a header line)\n"
    "is what `quil import --csv` reads back.";

struct ShowOptions {
  std::string catalog;
  std::string table;
  std::string where;
  std::string order;
  std::string columns;
  // Negative means no limit. The option accepts only non-negative numbers, so this state comes
  // from leaving --limit out.
  long limit = -1;
  std::string format = "table";
};

using Column = TableColumn;

bool ChooseColumns(QXUSER user, QXTABLE table, const ShowOptions& options,
                   std::vector<Column>* columns) {
  std::optional<std::vector<Column>> visible = VisibleColumns(user, table);
  if (!visible) return false;
  if (options.columns.empty()) {
    *columns = std::move(*visible);
    return true;
  }
  for (const std::string& name : SplitList(options.columns)) {
    std::string error;
    const Column* column = FindColumn(*visible, name, options.table, &error);
    if (column == nullptr) {
      PrintError(error + "\n");
      return false;
    }
    columns->push_back(*column);
  }
  return true;
}

// A number as JSON writes it: an optional minus, digits, optionally a point
// and more digits.
bool IsJsonNumber(const std::string& text) {
  std::size_t at = text.starts_with('-') ? 1 : 0;
  // Moves past a run of digits and tells whether there was at least one, so "-" and "5." are
  // refused. "12.50" passes: at goes to 2, over the point to 3, then to 5, the size.
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    return at > from;
  };
  if (!digits()) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  return at == text.size();
}

// An empty number, date or logical becomes null, but empty character text stays an empty string.
// For logicals T and Y in either case are true, and other non-empty text is false.
std::string JsonValue(const Column& column, const std::string& value) {
  switch (column.type) {
    case QXType_Numeric:
    case QXType_AutoKey: return IsJsonNumber(value) ? value : "null";
    case QXType_Logical:
      if (value.empty()) return "null";
      return value == "T" || value == "t" || value == "Y" || value == "y" ? "true" : "false";
    case QXType_Date: return value.empty() ? "null" : JsonString(value);
    default: return JsonString(value);
  }
}

std::size_t TerminalWidth() {
  winsize size{};
  // The call fails when standard output is no terminal, and some terminals report 0 columns. Both
  // cases fall back to 80.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// The rows in one of the three forms, each row out as soon as it is read.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // False when nobody reads any more: the walk stops.
  virtual bool Add(std::vector<std::string> row) = 0;
  virtual bool Finish() = 0;
};

class TableSink final : public RowSink {
 public:
  TableSink(const std::vector<Column>& columns, Output& out)
      : streamer_(Headers(columns), RightAligned(columns), out.to_terminal() ? TerminalWidth() : 0,
                  [&out](std::string_view line) { return out.Write(line); }) {
    // Numbers and dates have a width of their column's; on a terminal,
    // where wide columns are narrowed to fit, so does text.
    std::vector<std::size_t> bounds;
    for (const Column& column : columns) {
      const auto width = static_cast<std::size_t>(std::max<std::int16_t>(column.width, 0));
      switch (column.type) {
        case QXType_Numeric:
        case QXType_AutoKey: bounds.push_back(width); break;
        case QXType_Date: bounds.push_back(8); break;
        case QXType_Character: bounds.push_back(out.to_terminal() ? width : 0); break;
        default: bounds.push_back(0); break;
      }
    }
    streamer_.SetBounds(std::move(bounds));
  }
  bool Add(std::vector<std::string> row) override { return streamer_.Add(std::move(row)); }
  bool Finish() override { return streamer_.Finish(); }

 private:
  static std::vector<std::string> Headers(const std::vector<Column>& columns) {
    std::vector<std::string> headers;
    for (const Column& column : columns)
      headers.push_back(column.name);
    return headers;
  }
  static std::vector<bool> RightAligned(const std::vector<Column>& columns) {
    std::vector<bool> right;
    for (const Column& column : columns)
      right.push_back(column.type == QXType_Numeric || column.type == QXType_AutoKey);
    return right;
  }
  TableStreamer streamer_;
};

class CsvSink final : public RowSink {
 public:
  CsvSink(const std::vector<Column>& columns, Output& out) : out_(out) {
    std::vector<std::string> headers;
    for (const Column& column : columns)
      headers.push_back(column.name);
    ok_ = out_.Write(CsvRecord(headers));
  }
  bool Add(std::vector<std::string> row) override {
    // On a terminal a field's control characters show as \xHH (its line
    // breaks as they are); into a file the bytes go as stored.
    if (out_.to_terminal()) {
      for (std::string& cell : row) {
        std::erase(cell, '\r');
        cell = Printable(cell, /*keep_line_breaks=*/true);
      }
    }
    return ok_ && out_.Write(CsvRecord(row));
  }
  bool Finish() override { return ok_; }

 private:
  Output& out_;
  bool ok_ = true;
};

class JsonSink final : public RowSink {
 public:
  JsonSink(const std::vector<Column>& columns, Output& out) : columns_(columns), out_(out) {}
  bool Add(std::vector<std::string> row) override {
    std::string text = rows_++ == 0 ? "[\n  {" : ",\n  {";
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c > 0) text += ", ";
      text += JsonString(columns_[c].name) + ": " + JsonValue(columns_[c], row[c]);
    }
    return out_.Write(text + "}");
  }
  bool Finish() override { return out_.Write(rows_ == 0 ? "[]\n" : "\n]\n"); }

 private:
  const std::vector<Column>& columns_;
  Output& out_;
  long rows_ = 0;
};

std::unique_ptr<RowSink> SinkFor(const std::string& format, const std::vector<Column>& columns,
                                 Output& out) {
  if (format == "csv") return std::make_unique<CsvSink>(columns, out);
  if (format == "json") return std::make_unique<JsonSink>(columns, out);
  return std::make_unique<TableSink>(columns, out);
}

// How a walk over the rows ended.
enum class Walk {
  kDone,    // Every row, up to the limit, or Ctrl-C.
  kFault,   // The engine failed; its report says why.
  kUnread,  // Nobody reads any more.
};

// Reads the rows from the current one on into the sink, up to the limit.
Walk ShowRows(QXUSER user, QXTABLE table, const std::vector<Column>& columns,
              const ShowOptions& options, RowSink& sink) {
  const bool conditional = !options.where.empty();
  // CSV and JSON carry a Binary value's bytes, to be read back.
  const BinaryForm binary = options.format == "table" ? BinaryForm::kSize : BinaryForm::kHex;
  std::uint8_t found = 1;
  for (long shown = 0; found != 0 && (options.limit < 0 || shown < options.limit); ++shown) {
    if (Interrupted()) break;  // Ctrl-C in the shell: the rows so far stand.
    std::vector<std::string> row;
    for (const Column& column : columns) {
      std::optional<std::string> value = ReadCell(user, table, column, binary);
      if (!value) return Walk::kFault;
      row.push_back(std::move(*value));
    }
    if (!sink.Add(std::move(row))) return Walk::kUnread;
    if ((conditional ? DB_GETNEXTROWWHERE(user, table, &found)
                     : DB_GETNEXTROW(user, table, &found)) == 0)
      return Walk::kFault;
  }
  return Walk::kDone;
}

int RunShow(const ShowOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kRead)) return kExitEngineFailure;
  const QXUSER user = catalog.user();
  const TableScope table(user, options.table);
  if (!table) return kExitEngineFailure;
  if (!options.order.empty() &&
      DB_SETORDER(user, table.handle(), OrderText(options.order).c_str()) == 0) {
    return kExitEngineFailure;
  }
  std::vector<Column> columns;
  if (!ChooseColumns(user, table.handle(), options, &columns)) return kExitEngineFailure;
  std::uint8_t found = 0;
  {
    const ConditionWording wording;  // The person wrote a condition, not a RESTRICT.
    if ((options.where.empty()
             ? DB_GETFIRSTROW(user, table.handle(), &found)
             : DB_GETFIRSTROWWHERE(user, table.handle(), options.where.c_str(), &found)) == 0)
      return kExitEngineFailure;
  }
  Walk walk = Walk::kDone;
  ReportCapture report;
  {
    Output out(/*page=*/options.format == "table");
    std::unique_ptr<RowSink> sink = SinkFor(options.format, columns, out);
    // The engine's reports wait until the rows read before a fault are out
    // (the held-back rows of the table form too) and JSON is closed, and,
    // past a pager, until the person has left it.
    if (found != 0) walk = ShowRows(user, table.handle(), columns, options, *sink);
    if (walk != Walk::kUnread) sink->Finish();
  }
  if (!report.text().empty()) PrintReport(report.text());
  return walk == Walk::kFault ? kExitEngineFailure : kExitOk;
}

}  // namespace

void RegisterShow(CLI::App& app) {
  auto options = std::make_shared<ShowOptions>();
  CLI::App* show = app.add_subcommand("show", "Print the rows of a table");
  show->footer(kDescription);
  show->add_option("CATALOG", options->catalog, "The catalog file")->required();
  show->add_option("TABLE", options->table, "The table")->required();
  show->add_option("--where", options->where, "Only the rows that satisfy this condition");
  show->add_option("--order", options->order, "Walk in the order of an index on these columns");
  show->add_option("--columns", options->columns, "The columns to show, separated by \",\"");
  show->add_option("--limit", options->limit, "Show at most this many rows")
      ->check([](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos
                   ? std::string()
                   : "a number of rows, 0 or more";
      });
  show->add_option("--format", options->format, "table, csv or json")
      ->check(CLI::IsMember({"table", "csv", "json"}));
  show->callback([options] { SetExitStatus(RunShow(*options)); });
}

}  // namespace quil::cli
