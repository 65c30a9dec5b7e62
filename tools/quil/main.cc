// quil: the engine's catalogs at a person's fingertips in a terminal. Every
// subcommand works through the engine's C interface only.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

int g_exit_status = kExitOk;

constexpr const char* kVersion = "quil 1.5";

constexpr const char* kFooter =
    "Run `quil COMMAND --help` (or `quil help COMMAND`) for the options of one command.\n"
    "CATALOG is a system catalog file such as demo/srvca11.SC (\".sc\" is added when the\n"
    "name has no extension); the catalog's name is the one stored in the file.\n"
    "tables, schema, show, export, report and check only read: they change no byte of a\n"
    "catalog's files. When a catalog's files need work (after its definition changed, or a\n"
    "file is gone) every command but upgrade says what is needed and stops; `quil upgrade`\n"
    "shows the work, keeps a copy of the files and does it.\n"
    "Exit status: 0 on success, 1 when the engine reports a failure (its cause on standard\n"
    "error; --verbose gives the engine's whole report), 2 on a usage error.";

constexpr const char* kEveryCommandsOptions =
    "Options of every command, written before it: --user ID (the session's user id) and\n"
    "-v, --verbose (the engine's whole report of a failure); `quil --help` tells more.";

void RegisterAll(CLI::App& app) {
  RegisterTables(app);
  RegisterSchema(app);
  RegisterShow(app);
  RegisterReport(app);
  RegisterDo(app);
  RegisterAdd(app);
  RegisterImport(app);
  RegisterExport(app);
  RegisterPackReindex(app);
  RegisterCreate(app);
  RegisterUpgrade(app);
  RegisterShell(app);
  RegisterDate(app);
  RegisterCheck(app);
  RegisterDemo(app);
  // A command's own help names the program's options too: a person reads
  // one command's help and nothing else.
  for (CLI::App* sub : app.get_subcommands({}))
    sub->footer(sub->get_footer() + "\n" + kEveryCommandsOptions);
}

// "quil help [COMMAND]": the help of the program or of one command.
void RegisterHelp(CLI::App& app) {
  auto command = std::make_shared<std::string>();
  CLI::App* help = app.add_subcommand("help", "Show the help of quil or of one command");
  help->add_option("COMMAND", *command, "The command");
  help->callback([&app, command] {
    if (command->empty()) {
      // app.help() would give the help of the command that runs: help's.
      PrintOut(app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal));
      return;
    }
    for (CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == *command) {
        PrintOut(sub->help("quil"));
        return;
      }
    }
    PrintError("quil: unknown command \"" + *command + "\"; `quil help` lists them.\n");
    SetExitStatus(kExitUsage);
  });
}

// The characters of an engine user id: 1 to 8 of 0-9 @ A-Z _ a-z.
std::string CheckUserId(const std::string& id) {
  const bool fits = !id.empty() && id.size() <= 8 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= '@' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
  });
  return fits ? std::string() : "a user id has 1 to 8 of the characters 0-9 @ A-Z _ a-z";
}

bool IsCommand(CLI::App& app, const std::string& name) {
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == name) return true;
  }
  return false;
}

}  // namespace

int RunCommandLine(std::vector<std::string> args) {
  g_exit_status = kExitOk;
  CLI::App app("quil: inspect, query and change the engine's catalogs from a terminal.", "quil");
  app.footer(kFooter);
  app.require_subcommand(0, 1);
  app.fallthrough();
  app.set_version_flag("--version", kVersion, "Print the version and leave");
  app.add_option_function<std::string>(
         "--user", [](const std::string& id) { SetUserId(id); },
         "The session's user id (1 to 8 of 0-9 @ A-Z _ a-z); by default derived from the login "
         "name")
      ->check(CheckUserId);
  app.add_flag_function(
      "--verbose,-v", [](std::int64_t count) { SetVerbose(count > 0); },
      "Give the engine's whole report of a failure, not its cause alone");
  RegisterAll(app);
  RegisterHelp(app);
  // The first word that is not an option (or the value of --user) names the
  // command.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user") {
      ++i;
      continue;
    }
    if (args[i].starts_with("-")) continue;
    if (!IsCommand(app, args[i])) {
      PrintError("quil: unknown command \"" + args[i] + "\"; `quil help` lists the commands.\n");
      return kExitUsage;
    }
    break;
  }
  try {
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first.
    app.parse(args);
  } catch (const CLI::ParseError& error) {
    // CLI11 prints the help of the (sub)command that was asked, or the error
    // with a hint; a request for help or the version is a success, anything
    // else a usage error.
    std::ostringstream out, err;
    const int code = app.exit(error, out, err);
    PrintOut(out.str());
    PrintError(err.str());
    return code == 0 ? kExitOk : kExitUsage;
  }
  if (app.get_subcommands().empty()) {
    // quil alone: what it can do.
    PrintOut(app.help());
    return kExitOk;
  }
  return g_exit_status;
}

void SetExitStatus(int status) {
  g_exit_status = status;
}
int ExitStatus() {
  return g_exit_status;
}

}  // namespace quil::cli

int main(int argc, char** argv) {
  // Output that nobody reads any more (quil show | head) ends the command
  // through a failed write, not a signal: the shell must live on when its
  // pager quits early.
  signal(SIGPIPE, SIG_IGN);
  // The terminal speaks UTF-8; the engine's texts are Windows-1252, and a
  // character outside it would become "?" -- a path to another folder, a
  // value never typed.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string ansi;
    if (!AnsiFromUtf8Exact(argv[i], &ansi)) {
      std::fprintf(stderr,
                   "quil: the argument \"%s\" has characters outside Windows-1252, the engine's "
                   "character set (they would become \"?\").\n",
                   argv[i]);
      return quil::cli::kExitUsage;
    }
    args.push_back(std::move(ansi));
  }
  const int status = quil::cli::RunCommandLine(std::move(args));
  quil::cli::EndSession();
  return status;
}
