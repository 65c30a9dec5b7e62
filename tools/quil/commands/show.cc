// quil show: the rows of a table, in an order, under a condition, as an
// aligned table, CSV or JSON.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/ioctl.h>

#include "../catalog.h"
#include "../command.h"
#include "../name_lists.h"
#include "../text.h"
#include "../text_table.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Prints the rows of TABLE. --where takes a condition of the condition language\n"
    "(\"Status = ^Open^ .AND. Qty > 5\"), --order the columns of an index to walk by\n"
    "(\"Name,Date\"), --columns the columns to show (all by default). The table form\n"
    "fits the columns to the terminal and pages through less when standard output is a\n"
    "terminal. Dates show as stored (YYYYMMDD); Binary columns show their size.";

struct ShowOptions {
  std::string catalog;
  std::string table;
  std::string where;
  std::string order;
  std::string columns;
  long limit = -1;
  std::string format = "table";
};

struct Column {
  std::string name;
  std::int16_t position = 0;
  std::int16_t type = 0;
};

bool ChooseColumns(QXUSER user, QXTABLE table, const ShowOptions& options,
                   std::vector<Column>* columns) {
  if (options.columns.empty()) {
    const std::int16_t count = DB_NUMCOLUMNS(user, table);
    for (std::int16_t position = 1; position <= count; ++position) {
      char name[41] = {};
      if (DB_COLUMNNAME(user, table, position, name) == 0) return false;
      columns->push_back({name, position, 0});
    }
  } else {
    for (const std::string& name : SplitList(options.columns)) {
      std::int16_t position = 0;
      if (DB_COLUMNPOS(user, table, name.c_str(), &position) == 0) return false;
      if (position == 0) {
        PrintError("Column \"" + name + "\" does not exist in table \"" + options.table + "\".\n");
        return false;
      }
      char stored[41] = {};
      DB_COLUMNNAME(user, table, position, stored);
      columns->push_back({stored, position, 0});
    }
  }
  for (Column& column : *columns) {
    if (DB_COLUMNTYPE(user, table, column.position, &column.type) == 0) return false;
  }
  return true;
}

bool ReadValue(QXUSER user, QXTABLE table, const Column& column, std::string* value) {
  if (column.type == QXType_Binary) {
    const std::int32_t length = DB_GETBINARYLENGTH(user, table, column.name.c_str());
    if (length < 0) return false;
    *value = length == 0 ? "" : "(" + std::to_string(length) + " bytes)";
    return true;
  }
  std::int16_t length = 0;
  if (DB_GETTEXTLENGTH_POS(user, table, column.position, &length) == 0) return false;
  std::string text(static_cast<std::size_t>(std::max<std::int16_t>(length, 10)) + 1, '\0');
  if (DB_GETTEXT_POS(user, table, column.position, text.data()) == 0) return false;
  text.resize(text.find('\0'));
  *value = column.type == QXType_Memo ? text : std::string(Trim(text));
  return true;
}

// A number as JSON writes it: an optional minus, digits, optionally a point
// and more digits.
bool IsJsonNumber(const std::string& text) {
  std::size_t at = text.starts_with('-') ? 1 : 0;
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

std::string FormatJson(const std::vector<Column>& columns, const TextTable& rows) {
  std::string out = "[";
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    out += r == 0 ? "\n  {" : ",\n  {";
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) out += ", ";
      out += JsonString(columns[c].name) + ": " + JsonValue(columns[c], rows.rows[r][c]);
    }
    out += "}";
  }
  return out + (rows.rows.empty() ? "]\n" : "\n]\n");
}

std::size_t TerminalWidth() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Long tables go through less when a person reads them on a terminal.
void PrintPaged(const std::string& text) {
  std::FILE* pager = popen("less -FRSX", "w");
  if (pager == nullptr) {
    PrintOut(text);
    return;
  }
  const std::string utf8 = Utf8FromAnsi(text);
  std::fwrite(utf8.data(), 1, utf8.size(), pager);
  pclose(pager);
}

int RunShow(const ShowOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog)) return kExitEngineFailure;
  const QXUSER user = catalog.user();
  const TableScope table(user, options.table);
  if (!table) return kExitEngineFailure;
  if (!options.order.empty() &&
      DB_SETORDER(user, table.handle(), OrderText(options.order).c_str()) == 0) {
    return kExitEngineFailure;
  }
  std::vector<Column> columns;
  if (!ChooseColumns(user, table.handle(), options, &columns)) return kExitEngineFailure;
  TextTable out;
  for (const Column& column : columns) {
    out.headers.push_back(column.name);
    out.right_aligned.push_back(column.type == QXType_Numeric || column.type == QXType_AutoKey);
  }
  std::uint8_t found = 0;
  const bool conditional = !options.where.empty();
  if ((conditional ? DB_GETFIRSTROWWHERE(user, table.handle(), options.where.c_str(), &found)
                   : DB_GETFIRSTROW(user, table.handle(), &found)) == 0)
    return kExitEngineFailure;
  while (found != 0 && (options.limit < 0 || static_cast<long>(out.rows.size()) < options.limit)) {
    std::vector<std::string> row;
    for (const Column& column : columns) {
      std::string value;
      if (!ReadValue(user, table.handle(), column, &value)) return kExitEngineFailure;
      row.push_back(std::move(value));
    }
    out.rows.push_back(std::move(row));
    if ((conditional ? DB_GETNEXTROWWHERE(user, table.handle(), &found)
                     : DB_GETNEXTROW(user, table.handle(), &found)) == 0)
      return kExitEngineFailure;
  }
  if (options.format == "csv") {
    PrintOut(FormatCsv(out));
  } else if (options.format == "json") {
    PrintOut(FormatJson(columns, out));
  } else if (isatty(STDOUT_FILENO) != 0) {
    PrintPaged(FormatTextTable(out, TerminalWidth()));
  } else {
    PrintOut(FormatTextTable(out, 0));
  }
  return kExitOk;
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
      ->check(CLI::NonNegativeNumber);
  show->add_option("--format", options->format, "table, csv or json")
      ->check(CLI::IsMember({"table", "csv", "json"}));
  show->callback([options] { SetExitStatus(RunShow(*options)); });
}

}  // namespace quil::cli
