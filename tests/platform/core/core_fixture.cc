/*
 * Turns window messages into readable log lines and checks that tests leave no windows behind.
 * RecordingProc learns a window's title from WM_NCCREATE, stores it under the handle, and uses it
 * to label later lines in the shared log. CoreTest clears both the log and the names before a
 * test, so sequences can be compared from index 0.
 */
#include "tests/platform/core/core_fixture.h"

#include <map>
#include <string>

#include "platform/api/test_hooks.h"
#include "platform/core/core.h"

namespace plat::test {
namespace {

std::map<WORD, std::string>& Names() {
  static std::map<WORD, std::string> names;
  return names;
}

std::string NameOf(HWND hwnd) {
  // "?" marks a window whose WM_NCCREATE never reached RecordingProc since the names were last
  // cleared.
  const auto it = Names().find(hwnd.value());
  return it == Names().end() ? "?" : it->second;
}

std::string XY(LPARAM lparam) {
  // The halves are signed 16-bit values: 0xFFFB prints as -5, not 65531.
  return std::to_string(static_cast<std::int16_t>(LOWORD(lparam))) + "," +
         std::to_string(static_cast<std::int16_t>(HIWORD(lparam)));
}

}  // namespace

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string MessageName(UINT message) {
  static const std::map<UINT, const char*> kNames = {
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_CREATE, "WM_CREATE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_SETTEXT, "WM_SETTEXT"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_TIMER, "WM_TIMER"},
      {WM_USER, "WM_USER"},
      {WM_USER + 1, "WM_USER+1"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_QUIT, "WM_QUIT"},
  };
  const auto it = kNames.find(message);
  return it != kNames.end() ? it->second : "message " + std::to_string(message);
}

void LogLine(HWND hwnd, const std::string& what) {
  Log().push_back(NameOf(hwnd) + " " + what);
}

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Done before the line is logged, so that even the WM_NCCREATE line carries the name. A reused
  // handle gets its new title here.
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
    Names()[hwnd.value()] = cs->lpszName != nullptr ? cs->lpszName : "";
  }
  std::string line = MessageName(message);
  switch (message) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return DefWindowProc(hwnd, message, wparam, lparam);
    case WM_SIZE:
    case WM_MOVE: line += " " + XY(lparam); break;
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_TIMER: line += " " + std::to_string(wparam); break;
    case WM_PARENTNOTIFY:
      // The low word of lparam is the child's handle, giving lines such as "P WM_PARENTNOTIFY
      // WM_CREATE C".
      line += " " + MessageName(wparam) + " " + NameOf(HWND(LOWORD(lparam)));
      break;
  }
  // Logged before the default handling, so messages sent from inside DefWindowProc appear after
  // the one that caused them.
  LogLine(hwnd, line);
  return DefWindowProc(hwnd, message, wparam, lparam);
}

ScopedClass::ScopedClass(const char* name, WNDPROC proc, int window_extra, int class_extra)
    : name_(name) {
  WNDCLASS wc;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = window_extra;
  wc.cbClsExtra = class_extra;
  wc.lpszClassName = name;
  atom_ = RegisterClass(&wc);
  EXPECT_NE(atom_, 0) << name;
}

ScopedClass::~ScopedClass() {
  // A class can't be unregistered while windows of it exist, so they must be destroyed before this
  // object goes.
  EXPECT_TRUE(UnregisterClass(name_.c_str(), nullptr)) << name_;
}

void CoreTest::SetUp() {
  UseVirtualClock(true);
  Log().clear();
  Names().clear();
  windows_at_start_ = LiveWindowCount();
}

void CoreTest::TearDown() {
  MSG msg;
  // Leftover messages are removed without being dispatched, so they can't reach the next test.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(LiveWindowCount(), windows_at_start_) << "a window outlived its test";
  UseVirtualClock(false);
}

HWND MakeTopLevel(const char* class_name, const char* name, DWORD style) {
  return CreateWindow(class_name, name, style, 10, 20, 200, 100, nullptr, nullptr, nullptr,
                      nullptr);
}

HWND MakeChild(const char* class_name, const char* name, HWND parent, WORD id, DWORD style) {
  // For a child window the menu argument carries the control id. WS_CHILD is added here, so a
  // caller may pass just WS_VISIBLE.
  return CreateWindow(class_name, name, style | WS_CHILD, 5, 6, 50, 30, parent, HMENU(id), nullptr,
                      nullptr);
}

}  // namespace plat::test
