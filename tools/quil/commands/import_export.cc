// quil import and quil export: rows to and from text files, one per line,
// in fixed-width fields or delimited. Bytes move unchanged (the stored
// Windows-1252).
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "../catalog.h"
#include "../command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

// Registers the import and export commands and runs them against one table of a catalog. Parsing
// fills a TransferOptions, then the command's callback hands it to RunImport or RunExport, whose
// result becomes the exit status. Both open the catalog, then the table, then pick the fixed-width
// or the delimited engine call by what Delimiter() returns. The engine works on file paths, so "-"
// goes through a temporary file on either side.
constexpr const char* kImportDescription =
    "Adds a row per line of FILE (\"-\" reads standard input). Fields have the column widths\n"
    "(a date the width of the date picture), or with --delimited are separated by \",\" (or\n"
    "the --delimiter character). Empty fields take the columns' defaults. Dates are read\n"
    "through --date-format (default YYYYMMDD). The first line that cannot be added stops\n"
    "the import; the lines before it stay added.";
constexpr const char* kExportDescription =
    "Writes every row of TABLE as a line of FILE (\"-\" writes standard output), in the\n"
    "fixed widths the import reads, or with --delimited without trailing blanks and\n"
    "separated by \",\" (or the --delimiter character). Dates are written as YYYYMMDD.\n"
    "Tables with Memo or Binary columns cannot be exported.";

// Shared by both commands; export registers no --date-format, so there date_format stays empty.
struct TransferOptions {
  std::string catalog;
  std::string table;
  std::string file;
  bool delimited = false;
  // Kept as typed: "\t" and "tab" become a tab character in Delimiter(), not here.
  std::string delimiter;
  std::string date_format;
};

// The delimiter character: "," for --delimited alone; 0 for fixed widths.
std::int16_t Delimiter(const TransferOptions& options) {
  // A --delimiter given by itself is enough to select delimited mode; --delimited matters just
  // when this is empty.
  if (!options.delimiter.empty()) {
    // The two-character text backslash-t has to be matched before the general case, which would
    // take its first byte, the backslash, as the delimiter.
    if (options.delimiter == "\\t" || options.delimiter == "tab") return '\t';
    // Going through unsigned char keeps bytes above 127 positive: 0xA7 gives 167, where a signed
    // char would give -89.
    return static_cast<std::int16_t>(static_cast<unsigned char>(options.delimiter[0]));
  }
  return options.delimited ? std::int16_t{','} : std::int16_t{0};
}

// The session's default date picture for one import; the shell's later
// commands find the default again.
class DateFormatScope {
 public:
  DateFormatScope(QXUSER user, const std::string& format) : user_(user) {
    // Without a format the engine is not called and the scope counts as ok; a format the engine
    // refuses leaves ok() false, and RunImport stops before opening the table.
    ok_ = format.empty() || DB_SETDEFAULTDATEFORMAT(user, format.c_str()) != 0;
    // Set only when the session was really changed, so the destructor leaves the picture alone in
    // the other cases.
    set_ = !format.empty() && ok_;
  }
  ~DateFormatScope() {
    if (set_) DB_SETDEFAULTDATEFORMAT(user_, "");
  }
  // A copy would reset the picture when it ended, while the first scope was still in use.
  DateFormatScope(const DateFormatScope&) = delete;
  DateFormatScope& operator=(const DateFormatScope&) = delete;
  bool ok() const { return ok_; }

 private:
  QXUSER user_;
  bool ok_ = false;
  bool set_ = false;
};

// The locals depend on their order: they are destroyed in reverse, so the table scope ends first,
// then the date picture is reset while the catalog scope that supplied the session still exists.
int RunImport(const TransferOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kWrite)) return kExitEngineFailure;
  const QXUSER user = catalog.user();
  const DateFormatScope date_format(user, options.date_format);
  if (!date_format.ok()) return kExitEngineFailure;
  const TableScope table(user, options.table);
  if (!table) return kExitEngineFailure;
  TempFile input;
  std::string file = options.file;
  if (file == "-") {
    // Standard input is read to its end as raw bytes before the engine starts, so the whole input
    // is held in memory for a moment.
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), {}};
    WriteFileBytes(input.path(), bytes);
    file = input.path();
  }
  const std::int16_t delimiter = Delimiter(options);
  // A delimiter of 0 is the mark for fixed widths and is never passed to the delimited call.
  const std::int16_t ok =
      delimiter == 0 ? DB_IMPORTASCII(user, table.handle(), file.c_str())
                     : DB_IMPORTASCIIDELIMITED(user, table.handle(), delimiter, file.c_str());
  return ok != 0 ? kExitOk : kExitEngineFailure;
}

// Read access is enough here, where the import asks for write access.
int RunExport(const TransferOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kRead)) return kExitEngineFailure;
  const QXUSER user = catalog.user();
  const TableScope table(user, options.table);
  if (!table) return kExitEngineFailure;
  const TempFile output;
  const std::string file = options.file == "-" ? output.path() : options.file;
  const std::int16_t delimiter = Delimiter(options);
  const std::int16_t ok =
      delimiter == 0 ? DB_EXPORTASCII(user, table.handle(), file.c_str())
                     : DB_EXPORTASCIIDELIMITED(user, table.handle(), delimiter, file.c_str());
  if (ok == 0) return kExitEngineFailure;
  // Reached only after a successful export, so a failed one puts no partial rows on standard
  // output.
  if (options.file == "-") {
    // The bytes as stored, as a file export would have them.
    const auto bytes = ReadFileBytes(output.path());
    // Written with an explicit length, so zero bytes in the data do not cut the output short.
    if (bytes) std::fwrite(bytes->data(), 1, bytes->size(), stdout);
  }
  return kExitOk;
}

// CLI11 keeps references to the fields of the options object, and this function's shared pointer
// is gone when it returns. The caller must therefore capture its own pointer in the command's
// callback to keep the fields alive.
CLI::App* Register(CLI::App& app, const char* name, const char* summary, const char* description,
                   std::shared_ptr<TransferOptions> options) {
  CLI::App* command = app.add_subcommand(name, summary);
  command->footer(description);
  command->add_option("CATALOG", options->catalog, "The catalog file")->required();
  command->add_option("TABLE", options->table, "The table")->required();
  command->add_option("FILE", options->file, "The text file; - for the standard stream")
      ->required();
  command->add_flag("--delimited", options->delimited, "Fields separated by \",\"");
  command
      ->add_option("--delimiter", options->delimiter,
                   "Fields separated by this character (\\t or tab for a tab)")
      ->check([](const std::string& text) {
        // CLI11 takes an empty string as "valid" and other text as the error message. The size is
        // counted in bytes, so ";" passes while ";;" or a character encoded in two bytes is
        // refused.
        return text.size() == 1 || text == "\\t" || text == "tab" ? std::string()
                                                                  : "one character expected";
      });
  return command;
}

}  // namespace

void RegisterImportExport(CLI::App& app) {
  auto import = std::make_shared<TransferOptions>();
  CLI::App* in =
      Register(app, "import", "Add rows to a table from a text file", kImportDescription, import);
  in->add_option("--date-format", import->date_format,
                 "The date picture dates are written in (default YYYYMMDD)");
  // Runs after parsing, when the fields hold the values from the command line.
  in->callback([import] { SetExitStatus(RunImport(*import)); });
  auto exporting = std::make_shared<TransferOptions>();
  CLI::App* out =
      Register(app, "export", "Write a table's rows to a text file", kExportDescription, exporting);
  out->callback([exporting] { SetExitStatus(RunExport(*exporting)); });
}

}  // namespace quil::cli
