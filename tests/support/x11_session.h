// Programs on a real X display, driven as a person drives them: an X server
// of the test's own (Xvfb, on a display number it finds free), with or
// without a window manager (openbox), programs started on it on Qt's X
// platform, windows found by their titles, keys typed and clicks made
// through xdotool, and screenshots taken with ImageMagick's import. Whatever
// a session started ends with it, however the test ends.
//
//   XStart start = XSession::Start({});
//   if (start.server_unavailable) GTEST_SKIP() << start.why;
//   ASSERT_TRUE(start.session) << start.why;
//   XProgram& gallery = start.session->Launch(kGallery);
//   const std::string window = start.session->WaitForWindow("^Quil Gallery$");
//   start.session->Key("alt+m");
//
// Keys go where the X server sends them, to the window with the keyboard
// focus, as a person's do. Tests move the pointer off every window first,
// so that a program that never gives itself the focus is found out (with no
// window manager the server would otherwise send keys to the window under
// the pointer).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace quil::test {

using std::chrono::milliseconds;

// A process a session started, by its process id; stopped (SIGTERM, then
// SIGKILL) when the session ends unless it has ended already.
class XProgram {
 public:
  XProgram(int pid, std::string output_path);
  ~XProgram();
  XProgram(const XProgram&) = delete;
  XProgram& operator=(const XProgram&) = delete;

  bool Running();
  // Waits up to `timeout` for the process to end by itself; its exit status,
  // or -1 when it did not end (or ended by a signal).
  int WaitForExit(milliseconds timeout);
  void Stop();

  // What it wrote to standard output and standard error so far.
  std::string Output() const;
  // Waits up to `timeout` for a line of its output starting with `prefix`;
  // the whole line, or "" when none came. Lines are taken in order: each
  // call looks only after the line the last one found.
  std::string WaitForLine(const std::string& prefix, milliseconds timeout);

 private:
  int pid_;
  bool reaped_ = false;
  int status_ = -1;
  std::string output_path_;
  std::size_t lines_taken_ = 0;
};

class XSession;

struct XStart {
  std::unique_ptr<XSession> session;
  // No X server could be had: Xvfb is not installed or would not start. The
  // one reason for an X test to skip.
  bool server_unavailable = false;
  std::string why;  // When there is no session.
};

class XSession {
 public:
  struct Options {
    bool window_manager = false;  // openbox manages the windows.
    int width = 1024;
    int height = 768;
  };

  // Starts the server (and the window manager, and waits until it manages
  // the screen). Needs Xvfb, xdotool, xprop and import (tools/dev/setup.sh
  // installs them all); only a missing or failing Xvfb makes the start
  // "unavailable", anything else is an error the test reports.
  static XStart Start(const Options& options);
  // Start makes sessions; `scratch` is a fresh directory the session owns.
  XSession(Options options, std::string scratch);
  ~XSession();  // Ends every program it launched, the window manager, the server.
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  // A path in the session's own scratch directory (gone with the session).
  std::string ScratchFile(const std::string& name) const { return scratch_ + "/" + name; }
  const Options& options() const { return options_; }

  // Starts `program` with `args` on this display: DISPLAY set,
  // QT_QPA_PLATFORM=xcb, QUIL_HEADLESS unset, then each "NAME=value" of
  // `env`. Under LeakSanitizer the outside libraries' caches of an X program
  // are not reported (tests/support/x11_lsan.supp). Its output goes to a
  // file of its own.
  XProgram& Launch(const std::string& program, const std::vector<std::string>& args = {},
                   const std::vector<std::string>& env = {});

  // The first visible window whose title matches the extended regular
  // expression `title`, waiting up to `timeout`; "" when none came.
  std::string WaitForWindow(const std::string& title, milliseconds timeout = milliseconds(20000));
  // Whether, within `timeout`, no visible window's title matches `title`.
  bool WaitForNoWindow(const std::string& title, milliseconds timeout = milliseconds(10000));
  std::string WindowTitle(const std::string& window);
  // The window with the keyboard focus (an X window id, in decimal), "" when
  // it is none or the root; and a wait for `window` to have it.
  std::string FocusedWindow();
  bool WaitForFocus(const std::string& window, milliseconds timeout = milliseconds(10000));

  // Input as a person gives it. Keys in xdotool's names ("alt+m",
  // "Return", "Escape") go to the window with the keyboard focus; text is
  // typed the same way; the pointer moves to a point of the screen or to a
  // point of a window (in its own coordinates) and clicks there.
  bool Key(const std::string& keys);
  bool Type(const std::string& text);
  bool MovePointer(int x, int y);
  bool Click(const std::string& window, int x, int y);
  // The pointer to the screen's bottom right corner, off the windows tests
  // make (see the top of this file).
  bool MovePointerAway();

  // The screen, or one window, as a PNG file; false when it could not be
  // taken.
  bool Screenshot(const std::string& png_path, const std::string& window = "root");

  // The window's _MOTIF_WM_HINTS as numbers (flags, functions, decorations,
  // ...), what it asks of a window manager's frame; empty when it has none.
  std::vector<unsigned long> MotifHints(const std::string& window);

  // Runs an X tool on this display; its exit status and standard output.
  CommandRun Tool(const std::vector<std::string>& argv, milliseconds timeout = milliseconds(20000));

 private:
  bool StartServer(std::string* why);
  bool TryServer(int number, std::string* why);
  bool StartWindowManager(std::string* why);

  Options options_;
  std::string scratch_;  // A directory for the programs' output files.
  std::string display_;
  std::unique_ptr<XProgram> server_;
  std::unique_ptr<XProgram> window_manager_;
  std::vector<std::unique_ptr<XProgram>> programs_;
};

}  // namespace quil::test
