// The one engine session of a quil run, its progress line, and terminal
// output.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

QXUSER g_user = 0;
std::string g_user_id;
HWND g_progress_window;

// The engine's reports separate lines and entries with CR LF; a terminal
// wants LF.
std::string WithoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

void WarningToStderr(const char* text) {
  PrintError(WithoutCarriageReturns(text));
  PrintError("\n");
}

void Write(std::FILE* stream, std::string_view text) {
  const std::string utf8 = Utf8FromAnsi(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

// The progress line: the text of the busy notification and the rows done
// so far, rewritten in place on standard error.
struct Progress {
  std::string text;
  long ticks = 0;
};
Progress g_progress;

constexpr long kTicksPerRedraw = 50;

void DrawProgress() {
  std::string line = "\r\x1b[K" + g_progress.text;
  if (g_progress.ticks > 0) line += " " + std::to_string(g_progress.ticks);
  PrintError(line);
}

LRESULT ProgressWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case QXWM_BEGINBUSY:
      g_progress.text =
          lparam == 0 ? "The database is busy." : reinterpret_cast<const char*>(lparam);
      g_progress.ticks = 0;
      DrawProgress();
      return 0;
    case QXWM_BUSYTICK:
      if (++g_progress.ticks % kTicksPerRedraw == 0) DrawProgress();
      return 0;
    case QXWM_BUSYTEXT:
      g_progress.text = reinterpret_cast<const char*>(lparam);
      DrawProgress();
      return 0;
    case QXWM_ENDBUSY:
      PrintError("\r\x1b[K");
      g_progress = {};
      return 0;
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

// Long work reports to a progress line of our own when a person watches
// standard error; otherwise nobody is told anything (no wait dialog).
void SetUpNotifications(QXUSER user) {
  if (isatty(STDERR_FILENO) == 0) {
    DB_SETNOTIFYWINDOW(user, HWND{});
    return;
  }
  static const ATOM atom = [] {
    WNDCLASS window_class;
    window_class.lpfnWndProc = &ProgressWindowProc;
    window_class.lpszClassName = "quil progress";
    return RegisterClass(&window_class);
  }();
  if (atom != 0 && g_progress_window == nullptr) {
    g_progress_window =
        CreateWindow("quil progress", "", 0, 0, 0, 0, 0, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  }
  DB_SETNOTIFYWINDOW(user, g_progress_window);
}

std::string LoginName() {
  if (const char* name = getlogin(); name != nullptr) return name;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr) return entry->pw_name;
  if (const char* name = std::getenv("USER"); name != nullptr) return name;
  return {};
}

}  // namespace

std::string UserIdFromLogin(std::string_view login) {
  std::string id;
  for (const char c : login) {
    const bool allowed =
        (c >= '0' && c <= '9') || (c >= '@' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
    if (allowed && id.size() < 8) id.push_back(c);
  }
  return id.empty() ? "QUIL" : id;
}

void SetUserId(std::string user_id) {
  g_user_id = std::move(user_id);
}

QXUSER Session() {
  if (g_user == 0) {
    if (g_user_id.empty()) g_user_id = UserIdFromLogin(LoginName());
    g_user = DB_INIT(g_user_id.c_str(), 0);
    if (g_user != 0) {
      DB_SETWARNINGPROC(g_user, &WarningToStderr);
      SetUpNotifications(g_user);
    }
  }
  return g_user;
}

void EndSession() {
  if (g_user != 0) DB_EXIT(g_user);
  g_user = 0;
  if (g_progress_window != nullptr) DestroyWindow(g_progress_window);
  g_progress_window = HWND{};
}

void PrintOut(std::string_view text) {
  Write(stdout, text);
}
void PrintError(std::string_view text) {
  Write(stderr, text);
}

}  // namespace quil::cli
