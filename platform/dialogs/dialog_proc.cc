// The dialog class and its procedure: the dialog procedure first, then the
// default processing of a dialog (background, colours, closing, the focus,
// the default push button), and EndDialog.
#include <cstdint>
#include <memory>

#include "platform/api/controls.h"
#include "platform/api/dialog.h"
#include "platform/api/gdi.h"
#include "platform/api/input.h"
#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"
#include "platform/dialogs/dialog_manager.h"

namespace plat {
namespace {

constexpr char kDialogClass[] = "#32770";

// The messages whose answer is the dialog procedure's own return value;
// for the others a TRUE from it means "handled, see DWL_MSGRESULT".
bool ReturnsOwnValue(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return true;
  }
  return false;
}

// Asks the control through WM_GETDLGCODE instead of looking at its class, so any control that
// answers either push button code counts.
bool IsPushButton(HWND control) {
  return (DialogCodeOf(control, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The default push button's id: DM_SETDEFID's, or the first control that
// answers DLGC_DEFPUSHBUTTON.
int DefaultId(HWND dialog, const DialogState& state) {
  // Zero stands for "none set", so after DM_SETDEFID with 0 the search through the children
  // decides again.
  if (state.default_id != 0) return state.default_id;
  const WindowRecord* w = FindWindowRecord(dialog);
  if (w == nullptr) return 0;
  for (HWND child : w->children) {
    if ((DialogCodeOf(child, nullptr) & DLGC_DEFPUSHBUTTON) != 0) return GetDlgCtrlID(child);
  }
  return 0;
}

// The old button has to be found before default_id changes, because DefaultId reads that field.
// Controls that don't answer as push buttons are never sent BM_SETSTYLE, though their id is still
// stored.
void SetDefaultId(HWND dialog, DialogState& state, int id) {
  const HWND old_button = GetDlgItem(dialog, DefaultId(dialog, state));
  const HWND new_button = GetDlgItem(dialog, id);
  state.default_id = id;
  if (old_button && old_button != new_button && IsPushButton(old_button)) {
    SendMessage(old_button, BM_SETSTYLE, static_cast<WPARAM>(BS_PUSHBUTTON), TRUE);
  }
  if (new_button && IsPushButton(new_button)) {
    SendMessage(new_button, BM_SETSTYLE, static_cast<WPARAM>(BS_DEFPUSHBUTTON), TRUE);
  }
}

LRESULT OnEraseBackground(HWND dialog, HDC dc) {
  RECT client;
  GetClientRect(dialog, &client);
  // The brush comes from a WM_CTLCOLOR sent back to the dialog, so its procedure can choose the
  // background before the default applies.
  FillRect(dc, &client, DefaultDialogBrush(dialog));
  return TRUE;
}

// Statics and buttons sit on the dialog's background; the rest keep the
// window colours.
LRESULT OnCtlColor(HWND dialog, WPARAM wparam, LPARAM lparam) {
  // The high word carries the kind of control, the same packing DefaultDialogBrush uses when it
  // sends the message.
  const WORD kind = HIWORD(lparam);
  if (kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN) {
    return DefWindowProc(dialog, WM_CTLCOLOR, wparam, lparam);
  }
  const WindowRecord* w = FindWindowRecord(dialog);
  const bool raised = w != nullptr && Ctl3dAutoSubclassed(w->instance);
  const HDC dc(wparam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // The text background and the returned brush must be the same colour, or text would stand in a
  // differently coloured box.
  SetBkColor(dc, GetSysColor(raised ? COLOR_BTNFACE : COLOR_WINDOW));
  return GetSysColorBrush(raised ? COLOR_BTNFACE : COLOR_WINDOW).value();
}

// Closing becomes a posted IDCANCEL command, with a null handle if there is no such button.
// Nothing is destroyed here: the dialog procedure has to act on the command. A disabled Cancel
// button refuses the close with a beep.
LRESULT OnClose(HWND dialog) {
  const HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return 0;
  }
  PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(IDCANCEL),
              MAKELPARAM(cancel.value(), BN_CLICKED));
  return 0;
}

void OnSetFocus(HWND dialog, DialogState& state) {
  HWND target = state.last_focus;
  // The remembered control may since have been destroyed, moved, disabled or hidden; then the
  // first tab stop takes the focus.
  if (!target || DialogChildOf(dialog, target) != target || !IsWindowEnabled(target) ||
      !IsWindowVisible(target)) {
    target = GetNextDlgTabItem(dialog, nullptr, FALSE);
  }
  if (target) DialogSetFocus(dialog, target);
}

void OnNextControl(HWND dialog, WPARAM wparam, LPARAM lparam) {
  HWND target;
  // A nonzero low word means wparam is the control's handle; otherwise wparam is a direction,
  // nonzero for the previous tab stop.
  if (LOWORD(lparam) != 0) {
    target = HWND(wparam);
  } else {
    target = GetNextDlgTabItem(dialog, DialogChildOf(dialog, GetFocus()), wparam != 0);
  }
  if (target && DialogChildOf(dialog, target) == target) DialogSetFocus(dialog, target);
}

LRESULT DefaultProcessing(HWND dialog, DialogState& state, UINT message, WPARAM wparam,
                          LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: return OnEraseBackground(dialog, HDC(wparam));
    case WM_CTLCOLOR: return OnCtlColor(dialog, wparam, lparam);
    case WM_CLOSE: return OnClose(dialog);
    case WM_SETFOCUS: OnSetFocus(dialog, state); return 0;
    case WM_NEXTDLGCTL: OnNextControl(dialog, wparam, lparam); return 0;
    case WM_GETFONT: return state.font.value();
    case DM_GETDEFID: {
      const int id = DefaultId(dialog, state);
      // The id goes in the low word and the DC_HASDEFID mark in the high word, so id 1 gives
      // MAKELONG(1, DC_HASDEFID); plain 0 means no default.
      return id == 0 ? 0 : MAKELONG(static_cast<WORD>(id), DC_HASDEFID);
    }
    case DM_SETDEFID: SetDefaultId(dialog, state, wparam); return TRUE;
  }
  return DefWindowProc(dialog, message, wparam, lparam);
}

}  // namespace

DialogState::~DialogState() {
  if (owns_font) DeleteObject(font);
}

DialogState* DialogStateOf(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  // The cast yields nullptr when the slot is empty or holds another kind of control's state, so
  // callers must check.
  return w == nullptr ? nullptr : dynamic_cast<DialogState*>(w->control.get());
}

LPCSTR DialogClassName() {
  return kDialogClass;
}

void EnsureDialogClass() {
  // The static initializer runs the registration once; a failure is not retried.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &DefDlgProc;
    // Room for the DWL_ values that DefDlgProc reads and writes.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    return RegisterSystemClass(wc) != 0;
  }();
  static_cast<void>(registered);
}

// Climbs parent by parent, so an edit inside a combo box gives the combo box. The climb ends at
// the first window without WS_CHILD.
HWND DialogChildOf(HWND dialog, HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  while (w != nullptr && (w->style & WS_CHILD) != 0) {
    if (w->parent == dialog) return w->self;
    w = FindWindowRecord(w->parent);
  }
  return nullptr;
}

LRESULT DialogCodeOf(HWND control, const MSG* msg) {
  return SendMessage(control, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0,
                     reinterpret_cast<LPARAM>(msg));
}

void DialogSetFocus(HWND dialog, HWND control) {
  if (DialogState* state = DialogStateOf(dialog)) state->last_focus = control;
  if ((DialogCodeOf(control, nullptr) & DLGC_HASSETSEL) != 0) {
    // Start 0 in the low word and end 0xFFFF in the high word select the whole text.
    SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  }
  SetFocus(control);
}

HBRUSH DefaultDialogBrush(HWND dialog) {
  // A scratch DC lets the procedure set colours without touching one being painted; only the brush
  // handle it answers is kept.
  const HDC dc = CreateCompatibleDC(nullptr);
  const LRESULT answer =
      SendMessage(dialog, WM_CTLCOLOR, dc.value(), MAKELPARAM(dialog.value(), CTLCOLOR_DLG));
  DeleteDC(dc);
  const HBRUSH brush(static_cast<std::uint16_t>(answer));
  return brush ? brush : GetSysColorBrush(COLOR_WINDOW);
}

}  // namespace plat

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  plat::WindowRecord* w = plat::FindWindowRecord(dialog);
  if (w == nullptr) return 0;
  // The state is attached at WM_NCCREATE; messages that find none go straight to DefWindowProc.
  if (message == WM_NCCREATE && w->control == nullptr) {
    w->control = std::make_unique<plat::DialogState>();
  }
  plat::DialogState* state = dynamic_cast<plat::DialogState*>(w->control.get());
  if (state == nullptr) return DefWindowProc(dialog, message, wparam, lparam);
  if (const WNDPROC proc = plat::ProcFromToken(GetWindowLong(dialog, DWL_DLGPROC))) {
    // Clears the previous message's result, so a TRUE without a new one returns 0. A message the
    // procedure sends to its own dialog clears it too, so DWL_MSGRESULT should be set last.
    SetWindowLong(dialog, DWL_MSGRESULT, 0);
    const LRESULT answer = proc(dialog, message, wparam, lparam);
    if (plat::ReturnsOwnValue(message)) {
      // FALSE from WM_INITDIALOG is a real answer and is returned; for the others, such as
      // WM_CTLCOLOR, 0 means default processing.
      if (answer != 0 || message == WM_INITDIALOG) return answer;
    } else if (answer != 0) {
      return IsWindow(dialog) ? GetWindowLong(dialog, DWL_MSGRESULT) : 0;
    }
    // The procedure may have destroyed its dialog.
    state = plat::DialogStateOf(dialog);
    if (state == nullptr) return 0;
  }
  return plat::DefaultProcessing(dialog, *state, message, wparam, lparam);
}

// Only records the end: a modal dialog is destroyed by RunModalDialog once its loop sees `ended`,
// while a modeless one is hidden and continues to exist. A second call replaces the result.
BOOL EndDialog(HWND dialog, int result) {
  plat::DialogState* state = plat::DialogStateOf(dialog);
  if (state == nullptr) return FALSE;
  state->ended = true;
  state->result = result;
  if (!state->modal) {
    ShowWindow(dialog, SW_HIDE);
  } else {
    // Wakes the modal loop should it be waiting for a message.
    PostMessage(dialog, WM_NULL, 0, 0);
  }
  return TRUE;
}
