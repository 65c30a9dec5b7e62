/*
 * Drives dialogs from tests and records what their procedure hears. For a modeless dialog a test
 * sends keys to the focused widget and PumpDialog then drains the queue. A modal dialog runs its
 * own loop, so its test gives IdleOwner steps, and one runs at each WM_ENTERIDLE. The event log,
 * the recording options and the idle state are function-local statics shared by the whole process.
 * IdleOwner resets the idle state when it is built and destroyed, but the log and the options
 * carry over until a test takes or resets them.
 */
#include "tests/platform/dialogs/dialog_fixture.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <utility>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include "platform/qt/qt_peer.h"

namespace plat::test {
namespace {

struct IdleState {
  std::deque<std::function<void(HWND)>> steps;
  int idle_count = 0;
};

IdleState& Idle() {
  static IdleState state;
  return state;
}

LRESULT IdleOwnerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ENTERIDLE) {
    ++Idle().idle_count;
    if (!Idle().steps.empty()) {
      // The step is moved out and popped before it runs, because it may pump messages that bring
      // another WM_ENTERIDLE or may replace the queue. It would otherwise run twice or be
      // destroyed while running.
      const std::function<void(HWND)> step = std::move(Idle().steps.front());
      Idle().steps.pop_front();
      step(HWND(static_cast<std::uint16_t>(lparam)));
    }
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

std::string CodeName(HWND control, WORD code) {
  char name[32] = "";
  // With no control the name stays empty and becomes "BUTTON" below, so code 0 is written as
  // BN_CLICKED.
  GetClassName(control, name, sizeof name);
  std::string upper(name);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.empty()) upper = "BUTTON";  // A command of no control reads as a click.
  return NotificationName(upper, code);
}

}  // namespace

HINSTANCE TestInstance() {
  return RegisterModule("DIALOGTEST");
}

std::vector<std::string>& DialogEvents() {
  static std::vector<std::string> events;
  return events;
}

std::vector<std::string> TakeDialogEvents() {
  std::vector<std::string> taken;
  taken.swap(DialogEvents());
  return taken;
}

RecordingOptions& Recording() {
  static RecordingOptions options;
  return options;
}

BOOL RecordingDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      DialogEvents().push_back("WM_INITDIALOG " + std::to_string(GetDlgCtrlID(HWND(wparam))) + " " +
                               std::to_string(lparam));
      if (Recording().on_init) Recording().on_init(dialog);
      return Recording().init_result;
    case WM_COMMAND: {
      // The parameters are packed the 16-bit way: wParam is the id, and lParam has the control in
      // its low word and the notification code in its high word.
      const HWND control(LOWORD(lparam));
      // Only commands: what buttons say, or a command without a control.
      // The edits' focus notifications are not what these tests are about.
      char name[16] = "";
      GetClassName(control, name, sizeof name);
      if (control && std::string(name) != "BUTTON") return FALSE;
      DialogEvents().push_back("WM_COMMAND " + std::to_string(wparam) + " " +
                               CodeName(control, HIWORD(lparam)) + " " + (control ? "ctl" : "0"));
      // BN_CLICKED is 0, so this also catches a command that comes without a control.
      if (Recording().end_on_command && HIWORD(lparam) == BN_CLICKED) EndDialog(dialog, wparam);
      return TRUE;
    }
    case WM_TIMER: DialogEvents().push_back("WM_TIMER " + std::to_string(wparam)); return TRUE;
  }
  return FALSE;
}

// Returns only after a round that found no message and whose Qt events queued none either. Both
// loops are bounded, so messages that keep producing others fail the test instead of hanging it.
void PumpDialog(HWND dialog) {
  MSG msg;
  for (int round = 0; round < 100; ++round) {
    QCoreApplication::processEvents();
    bool any = false;
    for (int n = 0; n < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
      any = true;
      // A message handled earlier in the loop may have destroyed the dialog, so it is checked
      // every time. What is left is then dispatched normally.
      if (!IsWindow(dialog) || !IsDialogMessage(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    QCoreApplication::processEvents();
    if (!any && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
  }
  ADD_FAILURE() << "the queue never ran empty";
}

void InjectKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = KeyWidgetOf(GetFocus());
  // A failed assertion leaves only this function, so DialogKey still pumps afterwards.
  ASSERT_NE(target, nullptr) << "no window has the focus";
  QTest::keyClick(target, static_cast<Qt::Key>(qt_key), modifiers);
}

void DialogKey(HWND dialog, int qt_key, Qt::KeyboardModifiers modifiers) {
  InjectKey(qt_key, modifiers);
  PumpDialog(dialog);
}

void DialogType(HWND dialog, const std::string& text) {
  for (const char c : text) {
    // Looked up again for each character, since pumping the previous one may have moved the focus.
    QWidget* target = KeyWidgetOf(GetFocus());
    ASSERT_NE(target, nullptr) << "no window has the focus";
    QTest::keyClick(target, c);
    PumpDialog(dialog);
  }
}

IdleOwner::IdleOwner() {
  // The class is registered once per process and serves every later IdleOwner.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = &IdleOwnerProc;
    wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "QuilTestIdleOwner";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  // Cleared before the window exists, so that no step or count from an earlier owner reaches it.
  Idle() = IdleState{};
  hwnd_ = CreateWindow("QuilTestIdleOwner", "Owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10,
                       10, 400, 300, nullptr, nullptr, TestInstance(), nullptr);
}

IdleOwner::~IdleOwner() {
  DestroyWindow(hwnd_);
  Idle() = IdleState{};
}

void IdleOwner::Steps(std::vector<std::function<void(HWND)>> steps) {
  // Replaces any steps that have not run yet.
  Idle().steps.assign(steps.begin(), steps.end());
}

int IdleOwner::idle_count() const {
  return Idle().idle_count;
}

int FocusId() {
  return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0;
}

}  // namespace plat::test
