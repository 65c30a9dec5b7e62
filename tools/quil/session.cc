// The one engine session of a quil run, its progress line, and terminal
// output.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "platform/platform.h"
#include "text.h"

namespace quil::cli {
namespace {

QXUSER g_user = 0;
std::string g_user_id;
HWND g_progress_window;

bool g_verbose = false;
std::string* g_capture = nullptr;
int g_condition_wording = 0;

constexpr std::string_view kEntrySeparator =
    "\r\n-----------------------------------------------\r\n";

// The entries of a delivered report, in order.
std::vector<std::string> EntriesOf(std::string_view report) {
  std::vector<std::string> entries;
  for (std::size_t at = 0;;) {
    const std::size_t end = report.find(kEntrySeparator, at);
    entries.emplace_back(report.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return entries;
    at = end + kEntrySeparator.size();
  }
}

// The engine's words for the condition of a RESTRICT, for a condition the
// person gave as --where.
std::string InConditionWords(std::string text) {
  static constexpr std::string_view kRestrict = "RESTRICT expression";
  for (std::size_t at; (at = text.find(kRestrict)) != std::string::npos;)
    text.replace(at, kRestrict.size(), "condition");
  return text;
}

// Every line of a report as the engine wrote it, each entry on its own
// lines and the entries apart by a rule; line breaks as a terminal wants.
std::string Verbose(std::string_view report) {
  std::string out;
  for (const char c : report) {
    if (c != '\r') out.push_back(c);
  }
  return Printable(out, /*keep_line_breaks=*/true);
}

void WarningToStderr(const char* text) {
  std::string report = text == nullptr ? "" : text;
  if (g_condition_wording > 0) report = InConditionWords(std::move(report));
  if (g_capture != nullptr) {
    *g_capture += report;
    return;
  }
  PrintReport(report);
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

long g_progress_total = 0;

void DrawProgress() {
  std::string line = "\r\x1b[K" + g_progress.text;
  if (g_progress.ticks > 0) {
    line += " " + std::to_string(g_progress.ticks);
    if (g_progress_total > 0) line += " of " + std::to_string(g_progress_total);
  }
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

namespace {
volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) {
  g_interrupted = 1;
}
}  // namespace

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}
bool Interrupted() {
  return g_interrupted != 0;
}
void ClearInterrupt() {
  g_interrupted = 0;
}

void SetVerbose(bool on) {
  g_verbose = on;
}

std::string CauseOf(std::string_view report) {
  const std::vector<std::string> entries = EntriesOf(report);
  // Lines of one entry (a syntax error quotes the text on lines of its own)
  // become one line.
  std::string cause;
  for (std::size_t at = 0; at < entries.front().size();) {
    const std::size_t end = std::min(entries.front().find("\r\n", at), entries.front().size());
    const std::string_view piece = Trim(std::string_view(entries.front()).substr(at, end - at));
    if (!piece.empty()) cause += (cause.empty() ? "" : " ") + std::string(piece);
    at = end + 2;
  }
  return Printable(cause, /*keep_line_breaks=*/false);
}

std::string Rendered(std::string_view report) {
  return g_verbose ? Verbose(report) : CauseOf(report);
}

void PrintReport(std::string_view report) {
  PrintError((g_verbose ? "" : "quil: ") + Rendered(report) + "\n");
}

ReportCapture::ReportCapture() : previous_(g_capture) {
  g_capture = &text_;
}
ReportCapture::~ReportCapture() {
  g_capture = previous_;
}

ConditionWording::ConditionWording() {
  ++g_condition_wording;
}
ConditionWording::~ConditionWording() {
  --g_condition_wording;
}

ProgressLine::ProgressLine(std::string text, long total) : shown_(isatty(STDERR_FILENO) != 0) {
  if (!shown_) return;
  g_progress.text = std::move(text);
  g_progress.ticks = 0;
  g_progress_total = total;
  DrawProgress();
}

ProgressLine::~ProgressLine() {
  if (!shown_) return;
  PrintError("\r\x1b[K");
  g_progress = {};
  g_progress_total = 0;
}

void ProgressLine::Tick() {
  if (shown_ && ++g_progress.ticks % kTicksPerRedraw == 0) DrawProgress();
}

void PrintOut(std::string_view text) {
  Write(stdout, text);
}
void PrintError(std::string_view text) {
  // Rows written before a failure come before its cause, also when both
  // streams go to one file or pipe.
  std::fflush(stdout);
  Write(stderr, text);
}

}  // namespace quil::cli
