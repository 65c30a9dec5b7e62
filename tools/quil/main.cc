// quil: the engine's catalogs at a person's fingertips in a terminal. Every
// subcommand works through the engine's C interface only.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

int g_exit_status = kExitOk;

constexpr const char* kFooter =
    "Run `quil COMMAND --help` for the options of one command.\n"
    "CATALOG is a system catalog file such as demo/srvca11.SC (\".sc\" is added when the\n"
    "name has no extension); the catalog's name is the one stored in the file.\n"
    "Exit status: 0 on success, 1 when the engine reports a failure (its message on\n"
    "standard error), 2 on a usage error.";

void RegisterAll(CLI::App& app) {
  RegisterTables(app);
  RegisterSchema(app);
  RegisterShow(app);
  RegisterReport(app);
  RegisterDo(app);
  RegisterImportExport(app);
  RegisterPackReindex(app);
  RegisterCreate(app);
  RegisterShell(app);
  RegisterDate(app);
  RegisterCheck(app);
  RegisterDemo(app);
}

}  // namespace

int RunCommandLine(std::vector<std::string> args) {
  g_exit_status = kExitOk;
  CLI::App app("quil: inspect, query and change the engine's catalogs from a terminal.", "quil");
  app.footer(kFooter);
  app.require_subcommand(1);
  app.fallthrough();
  app.add_option_function<std::string>(
      "--user", [](const std::string& id) { SetUserId(id); },
      "The session's user id (1 to 8 of 0-9 @ A-Z _ a-z); by default derived from the login "
      "name");
  RegisterAll(app);
  const auto is_command = [&app](const std::string& name) {
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == name) return true;
    }
    return false;
  };
  // The first word that is not an option (or the value of --user) names the
  // command.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user") {
      ++i;
      continue;
    }
    if (args[i].starts_with("-")) continue;
    if (!is_command(args[i])) {
      PrintError("quil: unknown command \"" + args[i] +
                 "\"\nRun with --help for more information.\n");
      return kExitUsage;
    }
    break;
  }
  try {
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first.
    app.parse(args);
  } catch (const CLI::ParseError& error) {
    // CLI11 prints the help of the (sub)command that was asked, or the error
    // with a hint; a request for help is a success, anything else a usage error.
    std::ostringstream out, err;
    const int code = app.exit(error, out, err);
    PrintOut(out.str());
    PrintError(err.str());
    return code == 0 ? kExitOk : kExitUsage;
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
  // The terminal speaks UTF-8; the engine's texts are Windows-1252.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(AnsiFromUtf8(argv[i]));
  const int status = quil::cli::RunCommandLine(std::move(args));
  quil::cli::EndSession();
  return status;
}
