/*
 * Runs a shell command line through popen, collecting its output until the pipe closes, and quotes
 * text for use in one.
 */
#include "tests/support/process.h"

#include <array>
#include <cstdio>

#include <sys/wait.h>

namespace quil::test {

CommandRun RunCommand(const std::string& command_line) {
  CommandRun run;
  std::FILE* pipe = popen(command_line.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  // pclose returns a wait status, not the exit code: exit 3 arrives as 768.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace quil::test
