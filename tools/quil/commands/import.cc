// quil import: rows added from a text file -- fixed-width fields, delimited
// fields or CSV -- through the engine's add path, each line its own row.
// Every line is tried, every refused one is named with its line, column and
// cause, and the import adds all its rows or none (one transaction).
#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../catalog.h"
#include "../command.h"
#include "../table_columns.h"
#include "../text.h"
#include "../text_records.h"
#include "../transfer_options.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Adds a row per line of FILE (\"-\" reads standard input). Lines end in LF or CR LF. In the\n"
    "fixed layout (the default) fields have the column widths (a date the width of the date\n"
    "picture); with --delimited they are separated by \",\" (or the --delimiter character);\n"
    "--skip-header passes over a first line of column names. With --csv the file is CSV\n"
    "(RFC 4180, UTF-8 or Windows-1252) whose first line names the columns, in any order, as\n"
    "`quil show --format csv` and `quil export --csv` write it: Memo texts may hold line\n"
    "breaks, Binary values are hexadecimal digits, AutoKey values are kept. Empty fields\n"
    "take the columns' defaults. Dates are read through --date-format (default YYYYMMDD).\n"
    "Every line is tried; each one that cannot be added is named (FILE:LINE:COLUMN and the\n"
    "cause), and then none is added. Otherwise all are, in one transaction -- inside the\n"
    "transaction in progress when the shell has one.";

struct ImportOptions : TransferOptions {
  bool skip_header = false;
  std::string date_format;
};

// The delimiter character: "," for --delimited alone; 0 for fixed widths.
// The session's default date picture for one import; the shell's later
// commands find the default again.
class DateFormatScope {
 public:
  DateFormatScope(QXUSER user, const std::string& format) : user_(user) {
    ok_ = format.empty() || DB_SETDEFAULTDATEFORMAT(user, format.c_str()) != 0;
    set_ = !format.empty() && ok_;
  }
  ~DateFormatScope() {
    if (set_) DB_SETDEFAULTDATEFORMAT(user_, "");
  }
  DateFormatScope(const DateFormatScope&) = delete;
  DateFormatScope& operator=(const DateFormatScope&) = delete;
  bool ok() const { return ok_; }

 private:
  QXUSER user_;
  bool ok_ = false;
  bool set_ = false;
};

// The width of every column's field in the fixed layout: a date's is the
// length of a date written in the picture the import reads.
std::vector<std::size_t> FieldWidths(const std::vector<TableColumn>& columns,
                                     const std::string& picture) {
  char sample[256] = "";
  char message[256] = "";
  const bool wrote = QUIL_FORMATDATE("19500416", picture.empty() ? "YYYYMMDD" : picture.c_str(),
                                     sample, message) != 0;
  std::vector<std::size_t> widths;
  for (const TableColumn& column : columns) {
    widths.push_back(column.type == QXType_Date
                         ? (wrote ? std::string(sample).size() : 8)
                         : static_cast<std::size_t>(std::max<std::int16_t>(column.width, 0)));
  }
  return widths;
}

// One line's values, as QUIL_ADDROWTEXTS takes them: a text per column
// (none: the default; an empty one: the empty value), and where each field
// started on its line (0 when unknown).
struct LineValues {
  std::vector<std::optional<std::string>> texts;
  std::vector<std::size_t> positions;
};

// What a refused line says: "FILE:LINE[:POSITION]: [column "NAME": ]cause".
std::string Refusal(const std::string& source, long line, const LineValues& values,
                    const std::vector<TableColumn>& columns, int16_t failed_column,
                    const std::string& cause) {
  std::string where = source + ":" + std::to_string(line);
  if (failed_column < 1 || static_cast<std::size_t>(failed_column) > columns.size()) {
    return where + ": " + cause;
  }
  const auto at = static_cast<std::size_t>(failed_column - 1);
  if (values.positions[at] > 0) where += ":" + std::to_string(values.positions[at]);
  return where + ": column \"" + columns[at].name + "\": " + cause;
}

class Importer {
 public:
  Importer(QXUSER user, QXTABLE table, std::vector<TableColumn> columns, std::string source,
           int16_t flags)
      : user_(user),
        table_(table),
        columns_(std::move(columns)),
        source_(std::move(source)),
        flags_(flags) {}

  // Adds one line's row; a refusal is kept, with its place and cause.
  void Add(long line, const LineValues& values) {
    ++lines_;
    std::vector<const char*> texts;
    std::vector<int32_t> lengths;
    for (const std::optional<std::string>& text : values.texts) {
      texts.push_back(text ? text->data() : nullptr);
      lengths.push_back(text ? static_cast<int32_t>(text->size()) : 0);
    }
    int16_t failed_column = 0;
    ReportCapture report;
    if (QUIL_ADDROWTEXTS(user_, table_, static_cast<int16_t>(texts.size()), texts.data(),
                         lengths.data(), flags_, &failed_column) != 0) {
      ++added_;
      return;
    }
    refusals_.push_back(
        Refusal(source_, line, values, columns_, failed_column, Rendered(report.text())));
  }
  void Refuse(long line, const std::string& cause) {
    ++lines_;
    refusals_.push_back(source_ + ":" + std::to_string(line) + ": " + cause);
  }

  const std::vector<TableColumn>& columns() const { return columns_; }
  long lines() const { return lines_; }
  long added() const { return added_; }
  const std::vector<std::string>& refusals() const { return refusals_; }

 private:
  QXUSER user_;
  QXTABLE table_;
  std::vector<TableColumn> columns_;
  std::string source_;
  int16_t flags_;
  long lines_ = 0;
  long added_ = 0;
  std::vector<std::string> refusals_;
};

// The whole input as the engine's Windows-1252: a CSV file written by quil
// is UTF-8; one that is not valid UTF-8 is taken as it stands.
std::string AsAnsi(std::string bytes) {
  std::string ansi;
  return AnsiFromUtf8Exact(bytes, &ansi) ? ansi : bytes;
}

// Fixed and delimited lines, in the columns' order.
void ReadLines(std::istream& in, const ImportOptions& options, const std::string& picture,
               Importer& importer, ProgressLine& progress) {
  RecordReader reader(in);
  const char delimiter = options.DelimiterChar();
  const std::vector<std::size_t> widths = FieldWidths(importer.columns(), picture);
  std::string line;
  if (options.skip_header) reader.NextLine(&line);
  while (reader.NextLine(&line) && !Interrupted()) {
    LineValues values;
    values.texts.resize(widths.size());
    values.positions.resize(widths.size());
    const std::vector<LineField> fields = SplitLine(line, delimiter, widths);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // An empty field leaves the column to its default.
      if (!fields[i].text.empty()) values.texts[i] = fields[i].text;
      values.positions[i] = fields[i].position;
    }
    importer.Add(reader.line(), values);
    progress.Tick();
  }
}

// CSV records, their columns named by the first.
bool ReadCsv(std::istream& in, const std::string& table, Importer& importer, ProgressLine& progress,
             const std::string& source) {
  RecordReader reader(in);
  std::vector<RecordReader::CsvField> header;
  std::string error;
  if (!reader.NextCsvRecord(&header, &error) || !error.empty()) {
    PrintError("quil import: " + source + ": the first line must name the columns" +
               (error.empty() ? "" : " (" + error + ")") + ".\n");
    return false;
  }
  const std::vector<TableColumn>& columns = importer.columns();
  std::vector<std::size_t> column_of;  // For each field of a record, its column.
  for (const RecordReader::CsvField& name : header) {
    std::string problem;
    const TableColumn* column = FindColumn(columns, std::string(Trim(name.text)), table, &problem);
    if (column == nullptr) {
      PrintError("quil import: " + source + ":1: " + problem + "\n");
      return false;
    }
    column_of.push_back(static_cast<std::size_t>(column - columns.data()));
  }
  std::vector<RecordReader::CsvField> fields;
  while (reader.NextCsvRecord(&fields, &error) && !Interrupted()) {
    progress.Tick();
    if (!error.empty()) {
      importer.Refuse(reader.line(), error);
      continue;
    }
    if (fields.size() == 1 && fields[0].text.empty() && !fields[0].quoted) continue;  // Blank.
    if (fields.size() != header.size()) {
      importer.Refuse(reader.line(), std::to_string(fields.size()) + " fields for the " +
                                         std::to_string(header.size()) +
                                         " columns of the first line");
      continue;
    }
    LineValues values;
    values.texts.resize(columns.size());
    values.positions.resize(columns.size());
    bool ok = true;
    for (std::size_t i = 0; i < fields.size() && ok; ++i) {
      // Nothing at all leaves the column to its default; "" is the empty
      // value itself.
      if (fields[i].text.empty() && !fields[i].quoted) continue;
      std::string text = fields[i].text;
      if (columns[column_of[i]].type == QXType_Binary) {
        const std::optional<std::string> bytes = BytesOfHex(text);
        if (!bytes) {
          importer.Refuse(reader.line(), "column \"" + columns[column_of[i]].name +
                                             "\": a Binary value is hexadecimal digits");
          ok = false;
          continue;
        }
        text = *bytes;
      }
      values.texts[column_of[i]] = std::move(text);
    }
    if (ok) importer.Add(reader.line(), values);
  }
  return true;
}

int RunImport(const ImportOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kWrite)) return kExitEngineFailure;
  const QXUSER user = catalog.user();
  const DateFormatScope date_format(user, options.date_format);
  if (!date_format.ok()) return kExitEngineFailure;
  const TableScope table(user, options.table);
  if (!table) return kExitEngineFailure;
  std::optional<std::vector<TableColumn>> columns = VisibleColumns(user, table.handle());
  if (!columns) return kExitEngineFailure;

  const std::string source = options.file == "-" ? "<stdin>" : options.file;
  std::string bytes;
  if (options.file == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else if (std::optional<std::string> read = ReadFileBytes(Utf8FromAnsi(options.file)); read) {
    bytes = std::move(*read);
  } else {
    PrintError("quil import: cannot read \"" + source + "\".\n");
    return kExitEngineFailure;
  }
  if (options.csv) bytes = AsAnsi(std::move(bytes));
  const long total = std::count(bytes.begin(), bytes.end(), '\n');
  std::istringstream in(std::move(bytes));

  // One transaction: all rows or none -- unless the shell's is in progress,
  // which the person ends.
  const bool own_transaction = DB_TRANSACTIONINPROGRESS(user) == 0;
  if (own_transaction && DB_BEGINWORK(user) == 0) return kExitEngineFailure;
  const int16_t flags =
      options.csv ? static_cast<int16_t>(QUIL_ADDROW_BINARY | QUIL_ADDROW_KEEPAUTOKEYS) : 0;
  Importer importer(user, table.handle(), std::move(*columns), source, flags);
  bool read = true;
  {
    ProgressLine progress("Importing " + source + "...", total);
    if (options.csv) {
      read = ReadCsv(in, options.table, importer, progress, source);
    } else {
      ReadLines(in, options, options.date_format, importer, progress);
    }
  }
  const bool complete = read && importer.refusals().empty() && !Interrupted();
  if (own_transaction) {
    if (!complete || DB_COMMITWORK(user) == 0) {
      DB_ROLLBACKWORK(user);
      if (complete) return kExitEngineFailure;
    }
  }
  for (const std::string& refusal : importer.refusals())
    PrintError(refusal + "\n");
  const std::string rows =
      std::to_string(importer.added()) + (importer.added() == 1 ? " row" : " rows");
  if (!read) return kExitEngineFailure;
  if (!complete) {
    const std::string refused = std::to_string(importer.refusals().size()) + " of " +
                                std::to_string(importer.lines()) + " lines";
    PrintError("quil import: " + refused +
               (Interrupted() ? " read before the interruption; " : " were refused; ") +
               (own_transaction ? "nothing was added.\n"
                                : "the other " + rows +
                                      " were added in the transaction in "
                                      "progress.\n"));
    return kExitEngineFailure;
  }
  PrintOut("Added " + rows + " to \"" + options.table + "\".\n");
  return kExitOk;
}

}  // namespace

void RegisterImport(CLI::App& app) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand("import", "Add rows to a table from a text file");
  command->footer(kDescription);
  AddTransferOptions(*command, *options, "The text file; - for standard input",
                     "CSV with a first line naming the columns (as show --format csv writes)");
  command->add_flag("--skip-header", options->skip_header,
                    "Pass over the first line (fixed and delimited layouts)");
  command->add_option("--date-format", options->date_format,
                      "The date picture dates are written in (default YYYYMMDD)");
  command->callback([options] { SetExitStatus(RunImport(*options)); });
}

}  // namespace quil::cli
