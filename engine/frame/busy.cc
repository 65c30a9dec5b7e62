#include "frame/busy.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/messages.h"
#include "frame/registry.h"
#include "frame/wait_dialog.h"
#include "platform/api/window.h"

namespace quil::frame {
namespace {

// The messages, sent (not posted) with a first parameter of 0.
constexpr UINT kBeginBusyMessage = 1526;  // LPARAM: the text, or 0 for the default.
constexpr UINT kBusyTickMessage = 1527;   // LPARAM: -1.
constexpr UINT kBusyTextMessage = 1528;   // LPARAM: the new text.
constexpr UINT kEndBusyMessage = 1529;    // LPARAM: -1.
constexpr LPARAM kNoValue = -1;
constexpr std::string_view kNotifyClassName = "QX DB Notify Class";

std::string_view TextParameter(LPARAM lparam, std::string_view otherwise) {
  if (lparam == 0) return otherwise;
  return reinterpret_cast<const char*>(lparam);
}

// The session's notify window, or null when it has none (or no session).
HWND NotifyWindowOf(Handle user) {
  const Session* session = FindSession(user);
  return session == nullptr ? HWND() : session->notify_window();
}

// The session's own notify window's answer to the four messages: it drives
// the wait dialog. False for any other message.
bool AnswerBusyMessage(UINT message, LPARAM lparam) {
  WaitDialog& dialog = TheWaitDialog();
  switch (message) {
    case kBeginBusyMessage: dialog.Show(TextParameter(lparam, msg::kDatabaseBusy)); return true;
    case kBusyTickMessage: dialog.Tick(lparam); return true;
    case kBusyTextMessage: dialog.SetText(TextParameter(lparam, "")); return true;
    case kEndBusyMessage: dialog.Close(); return true;
  }
  return false;
}

// The session's own notify window: the busy messages drive the wait dialog.
LRESULT NotifyWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (AnswerBusyMessage(message, lparam)) return 0;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

bool RegisterNotifyClass() {
  const std::string name(kNotifyClassName);
  WNDCLASS existing;
  if (GetClassInfo(nullptr, name.c_str(), &existing)) return true;
  WNDCLASS window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &NotifyWindowProc;
  window_class.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
  window_class.lpszClassName = name.c_str();
  return RegisterClass(&window_class) != 0;
}

HWND CreateNotifyWindow() {
  const std::string name(kNotifyClassName);
  return CreateWindow(name.c_str(), "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
}

void BeginBusy(Handle user, const char* text) {
  Session* session = FindSession(user);
  if (session == nullptr || session->notify_window() == nullptr || session->busy_shown()) return;
  // Marked before the message goes: a begin made while the window answers
  // is swallowed like any other nested begin.
  session->set_busy_shown(true);
  const std::string copy = text == nullptr ? std::string() : std::string(text);
  const LPARAM parameter = text == nullptr ? 0 : reinterpret_cast<LPARAM>(copy.c_str());
  SendMessage(session->notify_window(), kBeginBusyMessage, 0, parameter);
}

void TickBusy(Handle user) {
  if (const HWND window = NotifyWindowOf(user); window != nullptr) {
    SendMessage(window, kBusyTickMessage, 0, kNoValue);
  }
}

void ChangeBusyText(Handle user, const char* text) {
  if (text == nullptr) return;
  if (const HWND window = NotifyWindowOf(user); window != nullptr) {
    const std::string copy(text);
    SendMessage(window, kBusyTextMessage, 0, reinterpret_cast<LPARAM>(copy.c_str()));
  }
}

void EndBusy(Handle user) {
  const HWND window = NotifyWindowOf(user);
  if (window == nullptr) return;
  SendMessage(window, kEndBusyMessage, 0, kNoValue);
  if (Session* session = FindSession(user); session != nullptr) {
    session->set_busy_shown(false);
  }
}

bool BusyShown(Handle user) {
  const Session* session = FindSession(user);
  return session != nullptr && session->notify_window() != nullptr && session->busy_shown();
}

}  // namespace quil::frame
