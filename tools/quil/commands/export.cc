// quil export: every row of a table written to a text file -- in the fixed
// widths and delimited lines the engine's text exports write (the bytes as
// stored), or as CSV that `quil import --csv` reads back, Memo and Binary
// columns included.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "../catalog.h"
#include "../command.h"
#include "../output.h"
#include "../table_columns.h"
#include "../text_records.h"
#include "../text_table.h"
#include "../transfer_options.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Writes every row of TABLE as a line of FILE (\"-\" writes standard output), in the fixed\n"
    "widths the import reads, or with --delimited without trailing blanks and separated by\n"
    "\",\" (or the --delimiter character); these two keep the bytes as stored (Windows-1252)\n"
    "and cannot hold Memo or Binary columns. --csv writes CSV (RFC 4180, UTF-8) with a first\n"
    "line naming the columns, every column type included: a Memo text with its line breaks,\n"
    "a Binary value as hexadecimal digits, an empty value as \"\" where the column has a\n"
    "default. Dates are written as YYYYMMDD. `quil import --csv` reads the CSV back into\n"
    "an empty table with the same rows, AutoKey values and all.";

using ExportOptions = TransferOptions;

// The delimiter as the engine's export takes it: 0 for fixed widths.
std::int16_t Delimiter(const ExportOptions& options) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(options.DelimiterChar()));
}

// The CSV of every row, to `write` (false: stop); the number of rows, or
// nullopt after the engine's report.
std::optional<long> WriteCsv(QXUSER user, QXTABLE table,
                             const std::function<bool(const std::string&)>& write) {
  std::optional<std::vector<TableColumn>> columns = VisibleColumns(user, table);
  if (!columns) return std::nullopt;
  std::vector<std::string> names;
  for (const TableColumn& column : *columns)
    names.push_back(column.name);
  if (!write(CsvRecord(names))) return 0;
  long rows = 0;
  std::uint8_t found = 0;
  if (DB_GETFIRSTROW(user, table, &found) == 0) return std::nullopt;
  // An empty value read back must not become the column's default: it is
  // written "" where the column has one.
  std::vector<bool> quote_empty;
  if (found != 0) {
    if (!ReadDefaults(user, table, &*columns)) return std::nullopt;
    for (const TableColumn& column : *columns)
      quote_empty.push_back(!column.default_text.empty());
  }
  for (; found != 0; ++rows) {
    std::vector<std::string> cells;
    for (const TableColumn& column : *columns) {
      std::optional<std::string> value = ReadCell(user, table, column, BinaryForm::kHex);
      if (!value) return std::nullopt;
      cells.push_back(std::move(*value));
    }
    if (!write(CsvRecord(cells, quote_empty))) return rows;
    if (DB_GETNEXTROW(user, table, &found) == 0) return std::nullopt;
  }
  return rows;
}

int ExportCsv(QXUSER user, QXTABLE table, const ExportOptions& options) {
  if (options.file == "-") {
    Output out(/*page=*/false);
    return WriteCsv(user, table, [&out](const std::string& text) { return out.Write(text); })
               ? kExitOk
               : kExitEngineFailure;
  }
  // Written beside the target under another name and renamed over it once
  // complete: a failure part-way leaves an existing file as it was, and no
  // other program reads half a file.
  const std::filesystem::path target(Utf8FromAnsi(options.file));
  std::error_code unknown;
  const std::filesystem::file_status status = std::filesystem::status(target, unknown);
  if (std::filesystem::is_directory(status) ||
      (std::filesystem::exists(status) &&
       (status.permissions() & std::filesystem::perms::owner_write) ==
           std::filesystem::perms::none)) {
    PrintError("quil export: cannot write \"" + options.file + "\".\n");
    return kExitEngineFailure;
  }
  std::filesystem::path temporary = target;
  temporary += ".~quil";
  std::optional<long> written;
  bool complete = false;
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    const auto write = [&file](const std::string& text) {
      const std::string utf8 = Utf8FromAnsi(text);
      file.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
      return static_cast<bool>(file);
    };
    if (file) written = WriteCsv(user, table, write);
    file.close();
    complete = static_cast<bool>(file);
  }
  std::error_code renamed;
  if (complete && written.has_value()) std::filesystem::rename(temporary, target, renamed);
  if (!complete || !written.has_value() || renamed) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  }
  if (!complete || renamed) {
    PrintError("quil export: cannot write \"" + options.file + "\".\n");
    return kExitEngineFailure;
  }
  if (!written.has_value()) return kExitEngineFailure;
  const long rows = written.value_or(0);  // value_or: the optimiser cannot see the test above.
  PrintOut("Wrote " + std::to_string(rows) + (rows == 1 ? " row" : " rows") + " of \"" +
           options.table + "\" to \"" + options.file + "\".\n");
  return kExitOk;
}

int RunExport(const ExportOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kRead)) return kExitEngineFailure;
  const QXUSER user = catalog.user();
  const TableScope table(user, options.table);
  if (!table) return kExitEngineFailure;
  if (options.csv) return ExportCsv(user, table.handle(), options);
  const TempFile output;
  const std::string file = options.file == "-" ? output.path() : options.file;
  const std::int16_t delimiter = Delimiter(options);
  const std::int16_t ok =
      delimiter == 0 ? DB_EXPORTASCII(user, table.handle(), file.c_str())
                     : DB_EXPORTASCIIDELIMITED(user, table.handle(), delimiter, file.c_str());
  if (ok == 0) {
    const std::optional<std::vector<TableColumn>> columns = VisibleColumns(user, table.handle());
    const bool memo_or_binary =
        columns && std::any_of(columns->begin(), columns->end(), [](const TableColumn& c) {
          return c.type == QXType_Memo || c.type == QXType_Binary;
        });
    if (memo_or_binary) PrintError("quil export: --csv writes Memo and Binary columns too.\n");
    return kExitEngineFailure;
  }
  if (options.file == "-") {
    // The bytes as stored, as a file export would have them.
    const auto bytes = ReadFileBytes(output.path());
    if (bytes) std::fwrite(bytes->data(), 1, bytes->size(), stdout);
  }
  return kExitOk;
}

}  // namespace

void RegisterExport(CLI::App& app) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand("export", "Write a table's rows to a text file");
  command->footer(kDescription);
  AddTransferOptions(*command, *options, "The text file; - for standard output",
                     "CSV with a first line of column names, every column type included");
  command->callback([options] { SetExitStatus(RunExport(*options)); });
}

}  // namespace quil::cli
