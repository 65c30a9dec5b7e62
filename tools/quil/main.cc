// quil: the engine's catalogs at a person's fingertips in a terminal. Every
// subcommand works through the engine's C interface only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

const Command* const kCommands[] = {&kDateCommand};

std::string MainUsage() {
  std::string text =
      "usage: quil COMMAND [ARGS...]\n"
      "       quil COMMAND --help\n"
      "\n"
      "Commands:\n";
  for (const Command* command : kCommands) {
    std::string name(command->name);
    name.resize(10, ' ');
    text += "  " + name + std::string(command->summary) + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 on success, 1 when the engine reports a failure (its\n"
      "message on standard error), 2 on a usage error.\n";
  return text;
}

int Main(std::span<const std::string_view> args) {
  if (args.empty()) {
    PrintError(MainUsage());
    return kExitUsage;
  }
  if (IsHelp(args[0])) {
    PrintOut(MainUsage());
    return kExitOk;
  }
  for (const Command* command : kCommands) {
    if (command->name == args[0]) {
      const int status = command->run(args.subspan(1));
      EndSession();
      return status;
    }
  }
  PrintError("quil: unknown command \"" + std::string(args[0]) + "\"\n\n" + MainUsage());
  return kExitUsage;
}

}  // namespace
}  // namespace quil::cli

int main(int argc, char** argv) {
  // The terminal speaks UTF-8; the engine's texts are Windows-1252.
  std::vector<std::string> ansi;
  for (int i = 1; i < argc; ++i) ansi.push_back(AnsiFromUtf8(argv[i]));
  const std::vector<std::string_view> args(ansi.begin(), ansi.end());
  return quil::cli::Main(args);
}
