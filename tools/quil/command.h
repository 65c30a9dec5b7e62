// What every quil subcommand shares: its name, its help, its entry point,
// and the session it runs in. Each subcommand is one file in commands/.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "quilbase.h"

namespace quil::cli {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitEngineFailure = 1;  // The warning text is on standard error.
inline constexpr int kExitUsage = 2;

struct Command {
  std::string_view name;
  std::string_view summary;  // One line for `quil --help`.
  std::string_view usage;    // The full `quil <name> --help` text.
  int (*run)(std::span<const std::string_view> args);
};

// The engine session of this run, opened on first use: warnings go to
// standard error. Returns 0 (after the engine's own message) when the engine
// refuses the session.
QXUSER Session();
void EndSession();

// Writes Windows-1252 engine text to a terminal stream as UTF-8.
void PrintOut(std::string_view text);
void PrintError(std::string_view text);

// A usage error: the message and the subcommand's usage on standard error;
// returns kExitUsage.
int UsageError(const Command& command, std::string_view message);

// Whether `arg` asks for help.
bool IsHelp(std::string_view arg);

extern const Command kDateCommand;

}  // namespace quil::cli
