// quil check: verifies the files of a catalog's tables without changing
// anything, with readers of its own (check/), and prints one line for each
// thing it finds wrong.
#include "check/check.h"

#include <memory>
#include <string>

#include "../catalog.h"
#include "../command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

// Hands the catalog path and the optional table name to CheckCatalog, then turns the CheckResult
// it gets back into terminal text and an exit status. RegisterCheck binds the arguments to a
// CheckOptions, and its callback passes that to RunCheck and the returned status to SetExitStatus.
// No engine session is opened on this path, so nothing here goes through Session.
constexpr const char* kDescription =
    "Reads every file of the catalog's base tables, or of TABLE only, and prints one line for\n"
    "each fault: FILE: table \"TABLE\": what is wrong. It checks the data file's header\n"
    "against its size and its field descriptors against the catalog, the memo texts' block\n"
    "chains, every index tree (layout, key order, each live row present once, keys equal to\n"
    "what the key expression gives) and that the AutoKey counter is not behind the data.\n"
    "Nothing is written: not even the catalog is opened, so no file is created or rebuilt.\n"
    "\n"
    "  quil check demo/srvca11.SC\n"
    "  quil check demo/srvca11.SC history\n"
    "\n"
    "Exit status: 0 when nothing was found, 1 when something was (or the catalog cannot be\n"
    "read), 2 on a usage error.";

struct CheckOptions {
  std::string catalog;
  std::string table;
};

int RunCheck(const CheckOptions& options) {
  // The readers open files by their UTF-8 names; the arguments are ANSI.
  const check::CheckResult result =
      check::CheckCatalog(Utf8FromAnsi(CatalogPath(options.catalog)), options.table);
  // An error ends the run before any finding or summary line. Both cases return 1, so the stream
  // tells them apart: errors go to standard error, findings to standard output.
  if (!result.error.empty()) {
    PrintError(result.error + "\n");
    return kExitEngineFailure;
  }
  for (const check::Finding& finding : result.findings)
    PrintOut(check::FormatFinding(finding) + "\n");
  const std::string tables =
      std::to_string(result.tables_checked) + (result.tables_checked == 1 ? " table" : " tables");
  if (result.findings.empty()) {
    PrintOut("No faults in the files of " + tables + ".\n");
    return kExitOk;
  }
  // The total comes from fault_count and not from the number of lines, because Findings stops at
  // 20 lines per file and adds one for the rest: 25 faults in one file make 21 lines.
  const int count = result.fault_count;
  PrintOut(std::to_string(count) + (count == 1 ? " fault" : " faults") + " in the files of " +
           tables + ".\n");
  return kExitEngineFailure;
}

}  // namespace

void RegisterCheck(CLI::App& app) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check = app.add_subcommand("check", "Verify the files of a catalog's tables");
  check->footer(kDescription);
  check->add_option("CATALOG", options->catalog, "The system catalog file (.sc)")->required();
  check->add_option("TABLE", options->table, "Check this table only");
  check->callback([options] { SetExitStatus(RunCheck(*options)); });
}

}  // namespace quil::cli
