#include "frame/busy.h"

#include <string>

#include "frame/messages.h"
#include "frame/registry.h"
#include "frame/wait_dialog.h"
#include "platform/api/window.h"

namespace quil::frame {
namespace {

constexpr LPARAM kNoValue = -1;

std::string_view TextParameter(LPARAM lparam, std::string_view otherwise) {
  if (lparam == 0) return otherwise;
  return reinterpret_cast<const char*>(lparam);
}

// The session's notify window, or null when it has none (or no session).
HWND NotifyWindowOf(Handle user) {
  const Session* session = FindSession(user);
  return session == nullptr ? HWND() : session->notify_window();
}

}  // namespace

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
