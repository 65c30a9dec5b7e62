#include "tests/support/terminal.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/process.h"

namespace quil::test {
namespace {

bool Before(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::steady_clock::now() < deadline;
}

// Lines without their trailing blanks, as a screen shows them (a prompt's
// blank after "> " is not there until something is typed after it).
std::string WithoutTrailingBlanks(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    out += line;
    if (end < text.size()) out += "\n";
    at = end + 1;
  }
  return out;
}

std::chrono::steady_clock::time_point Deadline(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

// A number for each terminal of the process: a server of its own per
// terminal, never one that a terminal before it is still shutting down (a
// terminal made in the same place again would get the same address).
int NextTerminal() {
  static int made = 0;
  return ++made;
}

}  // namespace

Terminal::Terminal(const std::string& command, const std::string& environment, int columns,
                   int rows)
    : socket_("quiltest" + std::to_string(getpid()) + "_" + std::to_string(NextTerminal())) {
  // remain-on-exit keeps the pane, so that the screen can still be read and
  // the end of the program be seen.
  Tmux("-f /dev/null start-server \\; set-option -g remain-on-exit on \\; new-session -d -x " +
       std::to_string(columns) + " -y " + std::to_string(rows) + " " +
       ShellQuoted("/usr/bin/env " + environment + " TERM=xterm /bin/sh -c " +
                   ShellQuoted(command)));
}

Terminal::~Terminal() {
  Tmux("kill-server");
}

bool Terminal::Available() {
  return RunCommand("command -v tmux > /dev/null").status == 0;
}

std::string Terminal::Tmux(const std::string& arguments) const {
  return RunCommand("tmux -L " + socket_ + " " + arguments + " 2>/dev/null").out;
}

void Terminal::Type(const std::string& text) {
  Tmux("send-keys -l -- " + ShellQuoted(text));
}

void Terminal::Press(const std::string& keys) {
  Tmux("send-keys " + keys);
}

std::string Terminal::Screen() const {
  std::string out = WithoutTrailingBlanks(Tmux("capture-pane -p -S -"));
  while (out.ends_with("\n\n"))
    out.pop_back();
  return out;
}

bool Terminal::WaitFor(const std::string& text, double seconds) const {
  const std::string wanted = WithoutTrailingBlanks(text);
  for (const auto deadline = Deadline(seconds); Before(deadline);) {
    if (Screen().find(wanted) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Screen().find(wanted) != std::string::npos;
}

bool Terminal::WaitForExit(double seconds) const {
  for (const auto deadline = Deadline(seconds); Before(deadline);) {
    if (Tmux("display-message -p '#{pane_dead}'").starts_with("1")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace quil::test
