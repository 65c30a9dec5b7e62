// A program on a terminal as a person sees it: run in a tmux session of its
// own (its own server socket, a fixed size), typed at with send-keys, read
// back with capture-pane. Waits poll the screen until what the test waits
// for shows, or a deadline (generous: the machine may be busy) passes.
#pragma once

#include <string>

namespace quil::test {

class Terminal {
 public:
  // Starts `command` (a /bin/sh command line) in a new session of
  // `columns` x `rows`, with `environment` (env(1)'s arguments: "-u NAME
  // NAME=value ...").
  Terminal(const std::string& command, const std::string& environment = "", int columns = 100,
           int rows = 24);
  // Ends the session and its server.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether tmux is there to run the session.
  static bool Available();

  // Types `text` as it stands (no key names).
  void Type(const std::string& text);
  // Presses keys by tmux's names: "Enter", "Tab", "Up", "C-c", "q".
  void Press(const std::string& keys);

  // What the screen shows, with the lines that scrolled off its top before
  // them, one line per row, trailing blanks removed.
  std::string Screen() const;
  // Waits until the screen holds `text` (blanks at the ends of its lines
  // aside: a screen does not show them); false (after the deadline) when it
  // never did.
  bool WaitFor(const std::string& text, double seconds = 20) const;
  // Waits until the program has ended (the pane is dead).
  bool WaitForExit(double seconds = 20) const;

 private:
  std::string Tmux(const std::string& arguments) const;

  std::string socket_;
};

}  // namespace quil::test
