// What every quil subcommand shares: its registration with the option
// parser, the session it runs in, and terminal output. Each subcommand is one
// file in commands/ with a Register function that adds it to the app.
#pragma once

#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "quilbase.h"

namespace quil::cli {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitEngineFailure = 1;  // The warning text is on standard error.
inline constexpr int kExitUsage = 2;

// The engine session of this run, opened on first use: warnings go to
// standard error. Returns 0 (after the engine's own message) when the engine
// refuses the session.
QXUSER Session();
void EndSession();

// Writes Windows-1252 engine text to a terminal stream as UTF-8.
void PrintOut(std::string_view text);
void PrintError(std::string_view text);

// The exit status a subcommand's callback leaves for main().
void SetExitStatus(int status);
int ExitStatus();

// The subcommands.
void RegisterDate(CLI::App& app);

}  // namespace quil::cli
