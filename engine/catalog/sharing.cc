#include "catalog/sharing.h"

#include <string>

#include "catalog/messages.h"
#include "platform/api/window.h"

namespace quil::catalog {
namespace {

constexpr char kWaitClassName[] = "QX DB Wait Class";
// As a tick's progress, a negative value means that no percentage is written.
constexpr LPARAM kNoValue = -1;

LRESULT WaitDialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam == WaitDialog::kTimerId) TheWaitDialog().OnTimer();
      return 0;
    case WM_PAINT:
      TheWaitDialog().OnPaint();
      return DefWindowProc(hwnd, message, wparam, lparam);  // Validates the window.
    case WM_DESTROY: KillTimer(hwnd, WaitDialog::kTimerId); return 0;
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

bool RegisterWaitClass() {
  WNDCLASS existing;
  if (GetClassInfo(nullptr, kWaitClassName, &existing)) return true;
  WNDCLASS window_class;
  window_class.lpfnWndProc = &WaitDialogProc;
  window_class.hCursor = LoadCursor(nullptr, IDC_WAIT);
  window_class.lpszClassName = kWaitClassName;
  return RegisterClass(&window_class) != 0;
}

std::string_view TextParameter(LPARAM lparam, std::string_view otherwise) {
  // Zero stands for no text: a begin then shows the standard busy message, and a text change
  // clears the text.
  if (lparam == 0) return otherwise;
  return reinterpret_cast<const char*>(lparam);
}

LRESULT OnNotifyMessage(HWND /*hwnd*/, UINT message, WPARAM /*wparam*/, LPARAM lparam,
                        bool& handled) {
  WaitDialog& dialog = TheWaitDialog();
  handled = true;
  switch (message) {
    case kBeginBusyMessage: dialog.Show(TextParameter(lparam, msg::kDatabaseBusy)); break;
    case kBusyTickMessage: dialog.Tick(lparam); break;
    case kBusyTextMessage: dialog.SetText(TextParameter(lparam, "")); break;
    case kEndBusyMessage: dialog.Close(); break;
    // Tells the caller that the message is not one of the busy messages.
    default: handled = false; break;
  }
  return 0;
}

// The session's notify window, or null when it has none (or no session).
HWND NotifyWindowOf(Handle user) {
  const frame::Session* session = frame::FindSession(user);
  return session == nullptr ? HWND() : session->notify_window();
}

}  // namespace

void WaitDialog::Show(std::string_view text) {
  if (shown()) {
    SetText(text);
    return;
  }
  if (!RegisterWaitClass()) return;
  const HCURSOR previous = GetCursor();
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  ShowCursor(TRUE);
  progress_ = -1;
  progress_text_.clear();
  window_ = CreateWindow(kWaitClassName, "", WS_POPUP | WS_DLGFRAME, 0, 0, 0, 0, nullptr, nullptr,
                         nullptr, nullptr);
  if (window_ == nullptr) {
    ShowCursor(FALSE);
    SetCursor(previous);
    return;
  }
  previous_cursor_ = previous;
  text_ = std::string(text);
  SetTimer(window_, kTimerId, kFramePeriodMs, nullptr);
  frame_ = 0;
  ShowWindow(window_, SW_SHOW);
  OnPaint();  // Shown and updated: the first paint.
}

void WaitDialog::OnPaint() {
  picture_ = "PC_1";
}

void WaitDialog::SetText(std::string_view text) {
  text_ = std::string(text);
}

void WaitDialog::Tick(LPARAM progress) {
  progress_ = static_cast<int>(progress);
  if (!shown()) return;
  MSG message;
  // Takes one message for the dialog or its controls and does not wait when there is none.
  // Messages for the program's other windows stay queued, so a tick does not set off their
  // handlers.
  if (PeekMessage(&message, window_, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

void WaitDialog::OnTimer() {
  frame_ = frame_ % kFrameCount + 1;
  picture_ = "PC_" + std::to_string(frame_);
  if (progress_ >= 0) progress_text_ = std::to_string(progress_ / 10) + "%";
}

void WaitDialog::Close() {
  if (!shown()) return;
  const HWND window = window_;
  window_ = nullptr;
  DestroyWindow(window);
  ShowCursor(FALSE);
  SetCursor(previous_cursor_);
}

WaitDialog& TheWaitDialog() {
  static WaitDialog dialog;
  return dialog;
}

void InstallBusyHandler() {
  static const bool installed = [] {
    frame::SetNotifyHandler(&OnNotifyMessage);
    return true;
  }();
  (void)installed;
}

void BeginBusy(Handle user, const char* text) {
  InstallBusyHandler();
  frame::Session* session = frame::FindSession(user);
  // After two begins in a row, the second does nothing and a single EndBusy closes the dialog.
  if (session == nullptr || session->notify_window() == nullptr || session->busy_shown()) return;
  // Marked before the message goes: a begin made while the window answers
  // is swallowed like any other nested begin.
  session->set_busy_shown(true);
  // SendMessage returns only after the window has handled the message, so a local copy lives long
  // enough for its pointer to be used.
  const std::string copy = text == nullptr ? std::string() : std::string(text);
  const LPARAM parameter = text == nullptr ? 0 : reinterpret_cast<LPARAM>(copy.c_str());
  SendMessage(session->notify_window(), kBeginBusyMessage, 0, parameter);
}

void TickBusy(Handle user) {
  InstallBusyHandler();
  if (const HWND window = NotifyWindowOf(user); window != nullptr) {
    SendMessage(window, kBusyTickMessage, 0, kNoValue);
  }
}

void ChangeBusyText(Handle user, const char* text) {
  InstallBusyHandler();
  // Null means no change; an empty string clears the text.
  if (text == nullptr) return;
  if (const HWND window = NotifyWindowOf(user); window != nullptr) {
    const std::string copy(text);
    SendMessage(window, kBusyTextMessage, 0, reinterpret_cast<LPARAM>(copy.c_str()));
  }
}

void EndBusy(Handle user) {
  InstallBusyHandler();
  const HWND window = NotifyWindowOf(user);
  if (window == nullptr) return;
  SendMessage(window, kEndBusyMessage, 0, kNoValue);
  // Looked up again, because handling the message can run other code and an earlier pointer might
  // no longer hold.
  if (frame::Session* session = frame::FindSession(user); session != nullptr) {
    session->set_busy_shown(false);
  }
}

bool BusyShown(Handle user) {
  const frame::Session* session = frame::FindSession(user);
  // The flag alone is not enough: a session without a notify window reports false even if the flag
  // is still set.
  return session != nullptr && session->notify_window() != nullptr && session->busy_shown();
}

}  // namespace quil::catalog
