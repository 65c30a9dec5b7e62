// quil do: commands of the engine's command language, one argument each,
// with --atomic all in one transaction.
#include <memory>
#include <string>
#include <vector>

#include "../catalog.h"
#include "../command.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Runs each COMMAND in turn and stops at the first that fails (the ones before it keep\n"
    "their changes, unless --atomic: then all run in one transaction that is rolled back\n"
    "when one fails). A command is one argument, quoted for the shell:\n"
    "  UPDATE table [RESTRICT ( condition )] SET ( column = expression, ... )\n"
    "  DELETE table [RESTRICT ( condition )]\n"
    "  INSERT INTO table FROM ASCII FILE file BY COLUMNS | DELIMITED BY character\n"
    "  BEGIN WORK | COMMIT WORK | ROLLBACK WORK\n"
    "Text literals are written between ^ characters: Status = ^Closed^.";

struct DoOptions {
  std::string catalog;
  std::vector<std::string> commands;
  bool atomic = false;
};

// Runs one command; DB_DO opens the table it names for the command. The
// command's whole report comes out when it fails, also the entries the
// engine keeps for a later delivery.
bool RunOne(QXUSER user, const std::string& command) {
  DB_ENABLEERRORHANDLING(user, 0);
  const bool ok = DB_DO(user, command.c_str()) != 0;
  if (ok) {
    DB_CLEARWARNINGS(user);
  } else {
    DB_WARNING(user);
  }
  DB_ENABLEERRORHANDLING(user, 1);
  return ok;
}

int RunDo(const DoOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kWrite)) return kExitEngineFailure;
  const QXUSER user = catalog.user();
  if (options.atomic && DB_BEGINWORK(user) == 0) return kExitEngineFailure;
  for (std::size_t i = 0; i < options.commands.size(); ++i) {
    if (RunOne(user, options.commands[i])) continue;
    if (options.atomic) {
      DB_ROLLBACKWORK(user);
      PrintError("quil do: command " + std::to_string(i + 1) +
                 " failed; the transaction was rolled back, nothing changed.\n");
    } else if (options.commands.size() > 1) {
      PrintError("quil do: command " + std::to_string(i + 1) + " failed; " +
                 (i == 0 ? "none ran before it" : "the commands before it ran") + ".\n");
    }
    return kExitEngineFailure;
  }
  if (options.atomic && DB_COMMITWORK(user) == 0) {
    DB_ROLLBACKWORK(user);
    return kExitEngineFailure;
  }
  return kExitOk;
}

}  // namespace

void RegisterDo(CLI::App& app) {
  auto options = std::make_shared<DoOptions>();
  CLI::App* run = app.add_subcommand("do", "Run commands of the command language");
  run->footer(kDescription);
  run->add_option("CATALOG", options->catalog, "The catalog file")->required();
  run->add_option("COMMAND", options->commands, "A command, one argument each")->required();
  run->add_flag("--atomic", options->atomic, "Run all commands in one transaction");
  run->callback([options] { SetExitStatus(RunDo(*options)); });
}

}  // namespace quil::cli
