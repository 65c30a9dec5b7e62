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
    "Exit status: 0 on success, 1 when the engine reports a failure (its message on\n"
    "standard error), 2 on a usage error.";

int Main(std::vector<std::string> args) {
  CLI::App app("quil: inspect, query and change the engine's catalogs from a terminal.", "quil");
  app.footer(kFooter);
  app.require_subcommand(1);
  RegisterDate(app);
  const auto is_command = [&app](const std::string& name) {
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == name) return true;
    }
    return false;
  };
  if (!args.empty() && !args[0].starts_with("-") && !is_command(args[0])) {
    PrintError("quil: unknown command \"" + args[0] +
               "\"\nRun with --help for more information.\n");
    return kExitUsage;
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
  EndSession();
  return g_exit_status;
}

}  // namespace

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
  return quil::cli::Main(std::move(args));
}
