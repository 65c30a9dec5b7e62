// quil check: verifies the files of a catalog's tables without changing
// anything, with readers of its own (check/), and prints one line for each
// thing it finds wrong.
#include "check/check.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../catalog.h"
#include "../command.h"
#include "../text.h"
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

// The lines of the plan that concern `table` (all of them for ""): its
// own lines and the indented ones under them.
std::vector<std::string> PlanLinesOf(const std::vector<std::string>& lines,
                                     const std::string& table) {
  if (table.empty()) return lines;
  std::vector<std::string> kept;
  bool keeping = false;
  for (const std::string& line : lines) {
    if (!line.starts_with(" ")) keeping = Upper(line).starts_with(Upper("Table \"" + table + "\""));
    if (keeping) kept.push_back(line);
  }
  return kept;
}

// The work the catalog's next opening would do, asked of the engine in a
// session that reads only: a catalog that needs work is not healthy, even
// when every file reads well (a backup copy gone, a changed definition).
std::vector<std::string> OpeningWork(const CheckOptions& options) {
  const QXUSER user = Session();
  if (user == 0) return {};
  QUIL_SETREADONLY(user, 1);
  CatalogScope catalog;
  if (!catalog.Load(options.catalog)) return {};
  const std::optional<OpeningPlan> plan = PlanOpening(user, catalog.name());
  return plan ? PlanLinesOf(plan->lines, options.table) : std::vector<std::string>{};
}

int RunCheck(const CheckOptions& options) {
  // The readers open files by their UTF-8 names; the arguments are ANSI.
  const std::string path = CatalogPath(options.catalog);
  const check::CheckResult result = check::CheckCatalog(Utf8FromAnsi(path), options.table);
  if (!result.error.empty()) {
    PrintError(result.error + "\n");
    return kExitEngineFailure;
  }
  for (const check::Finding& finding : result.findings)
    PrintOut(check::FormatFinding(finding) + "\n");
  const std::vector<std::string> work = OpeningWork(options);
  if (!work.empty()) {
    std::string text = path.substr(path.find_last_of("/\\") + 1) +
                       ": the catalog needs work before it can be used (`quil upgrade` shows and "
                       "does it):\n";
    for (const std::string& line : work)
      text += "  " + line + "\n";
    PrintOut(text);
  }
  const std::string tables =
      std::to_string(result.tables_checked) + (result.tables_checked == 1 ? " table" : " tables");
  if (result.findings.empty() && work.empty()) {
    PrintOut("No faults in the files of " + tables + ".\n");
    return kExitOk;
  }
  const int count = result.fault_count + (work.empty() ? 0 : 1);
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
