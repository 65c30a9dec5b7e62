// What the dialog tests share: an instance with templates registered under
// it, a dialog procedure that writes down what it hears, a pump that runs a
// modeless dialog's keys through IsDialogMessage, and an owner that acts
// when a modal loop has nothing to do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QtCore/Qt>

#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {

// The tests' module.
HINSTANCE TestInstance();

// Lines a RecordingDialogProc wrote: "WM_INITDIALOG 101 7" (wParam's control
// id, lParam), "WM_COMMAND 1 BN_CLICKED ctl" (id, code, "ctl" or "0" for the
// control in lParam; only buttons' and control-less commands), "WM_TIMER 7".
std::vector<std::string>& DialogEvents();
std::vector<std::string> TakeDialogEvents();
// What RecordingDialogProc answers WM_INITDIALOG with, and whether a
// command (BN_CLICKED, or a WM_COMMAND of code 0) ends the dialog with its id.
struct RecordingOptions {
  BOOL init_result = TRUE;
  bool end_on_command = false;
  std::function<void(HWND)> on_init;  // Runs during WM_INITDIALOG.
};
RecordingOptions& Recording();
BOOL RecordingDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Runs the queue as a program with a modeless dialog does: the dialog's
// messages through IsDialogMessage, the rest translated and dispatched.
void PumpDialog(HWND dialog);
// A key given to the window with the focus as a person presses it, then
// PumpDialog.
void DialogKey(HWND dialog, int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DialogType(HWND dialog, const std::string& text);
// The key alone, for a loop that runs the queue itself (a modal one).
void InjectKey(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A visible top-level window that runs the next step of `steps` each time
// it hears WM_ENTERIDLE from a modal dialog (lParam the dialog), and
// otherwise behaves as DefWindowProc.
class IdleOwner {
 public:
  IdleOwner();
  ~IdleOwner();
  IdleOwner(const IdleOwner&) = delete;
  IdleOwner& operator=(const IdleOwner&) = delete;

  HWND hwnd() const { return hwnd_; }
  void Steps(std::vector<std::function<void(HWND dialog)>> steps);
  int idle_count() const;

 private:
  HWND hwnd_;
};

// The focused control's id (0 when the focus is elsewhere).
int FocusId();

}  // namespace plat::test
