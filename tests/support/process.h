// Programs run as a person runs them: through the shell, with their exit
// status and what they printed.
#pragma once

#include <string>

namespace quil::test {

struct CommandRun {
  int status = -1;  // The exit status; -1 when the program did not exit normally.
  std::string out;  // What the command line wrote to standard output.
};

// Runs `command_line` with /bin/sh and reads its standard output to the end.
CommandRun RunCommand(const std::string& command_line);

// `text` as one word of a /bin/sh command line.
std::string ShellQuoted(const std::string& text);

}  // namespace quil::test
