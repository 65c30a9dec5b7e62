// The button control: push and default push buttons, check boxes and radio
// buttons (plain and automatic), group boxes and owner-drawn buttons. A
// press is the mouse going down inside (or Space going down); the click
// comes when it is released inside (or Space goes up), and only then does an
// automatic button change its check and the parent hear BN_CLICKED.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {
namespace {

// Gates BM_SETCHECK and BM_GETCHECK: for a kind not listed here the first changes nothing and the
// second answers 0.
bool HasCheck(DWORD kind) {
  switch (kind) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return true;
  }
  return false;
}

// The view is null while no widget shows the button. The state still changes then, and a widget
// made later reads it.
void Refresh(const ButtonState& s) {
  if (s.view != nullptr) s.view->Refresh();
}

// An owner-drawn button draws a change of state at once, on its own image.
void DrawNow(const ButtonState& s, UINT action) {
  if (ButtonKind(s.hwnd) != BS_OWNERDRAW) return;
  const HDC dc = BeginItemDC(s.hwnd);
  if (!dc) return;
  SendDrawItem(s.hwnd, dc, action);
  EndItemDC(s.hwnd, dc);
}

// The early return keeps a drag inside the button from redrawing on every mouse move. The flag is
// set before the two drawing calls because both read it.
void SetPushed(ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  Refresh(s);
  DrawNow(s, ODA_SELECT);
}

// The siblings of the group `hwnd` is in: from the last WS_GROUP sibling at
// or before it up to the next WS_GROUP sibling.
std::vector<HWND> GroupOf(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  const WindowRecord* parent = w == nullptr ? nullptr : FindWindowRecord(w->parent);
  if (parent == nullptr) return {hwnd};
  const std::vector<HWND>& siblings = parent->children;
  const auto at = std::find(siblings.begin(), siblings.end(), hwnd);
  if (at == siblings.end()) return {hwnd};
  auto first = at;
  // Walks back from the button itself, so a button with WS_GROUP starts its own group. With
  // siblings A (WS_GROUP), B, C, D (WS_GROUP) and C given, first goes C, B, A and the result is A,
  // B, C. Without a WS_GROUP sibling before it, the group starts at the first sibling.
  while (first != siblings.begin()) {
    const WindowRecord* s = FindWindowRecord(*first);
    if (s != nullptr && (s->style & WS_GROUP) != 0) break;
    --first;
  }
  std::vector<HWND> group{*first};
  for (auto it = first + 1; it != siblings.end(); ++it) {
    const WindowRecord* s = FindWindowRecord(*it);
    if (s != nullptr && (s->style & WS_GROUP) != 0) break;
    group.push_back(*it);
  }
  return group;
}

// Changes the check through BM_SETCHECK messages, so a procedure put in front of this one sees
// them too. Kinds without a case keep their check, and the program changes it when BN_CLICKED
// arrives. The handle is copied first because those messages can run program code that destroys
// the button and its state.
void Click(ButtonState& s) {
  const HWND hwnd = s.hwnd;
  switch (ButtonKind(hwnd)) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, s.check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked (0), checked (1), indeterminate (2) and back: (2 + 1) % 3 is 0.
      SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>((s.check + 1) % 3), 0);
      break;
    case BS_AUTORADIOBUTTON:
      for (HWND other : GroupOf(hwnd)) {
        // The group can hold windows of other kinds, which must keep their state.
        if (other != hwnd && ButtonKind(other) == BS_AUTORADIOBUTTON) {
          SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
      }
      SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
  }
  if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lparam) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Under capture the pointer can be left of or above the client area, so each half is read as
  // signed: 0xFFFB is -5, not 65531.
  const int x = static_cast<std::int16_t>(LOWORD(lparam));
  const int y = static_cast<std::int16_t>(HIWORD(lparam));
  return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

void OnButtonDown(ButtonState& s, UINT message) {
  const DWORD kind = ButtonKind(s.hwnd);
  if (kind == BS_GROUPBOX) return;
  // These kinds report a double click as such instead of pressing again.
  if (message == WM_LBUTTONDBLCLK &&
      (kind == BS_RADIOBUTTON || kind == BS_OWNERDRAW || kind == BS_USERBUTTON)) {
    NotifyParent(s.hwnd, BN_DOUBLECLICKED);
    return;
  }
  if (GetFocus() != s.hwnd) SetFocus(s.hwnd);
  if (!IsWindow(s.hwnd)) return;
  // Capture keeps the moves and the release coming here after the pointer has left the button.
  SetCapture(s.hwnd);
  s.mouse_down = true;
  SetPushed(s, true);
}

// While the button holds the capture, the pressed look follows the pointer: it lifts on leaving
// and returns on coming back, with no click either way.
void OnMouseMove(ButtonState& s, LPARAM lparam) {
  if (!s.mouse_down || GetCapture() != s.hwnd) return;
  SetPushed(s, Inside(s.hwnd, lparam));
}

void OnButtonUp(ButtonState& s, LPARAM lparam) {
  if (!s.mouse_down) return;
  s.mouse_down = false;
  if (GetCapture() == s.hwnd) ReleaseCapture();
  // Worked out before SetPushed clears the flag it reads. The button is then drawn released before
  // Click lets the parent act.
  const bool click = s.pushed && Inside(s.hwnd, lparam);
  SetPushed(s, false);
  if (click) Click(s);
}

void OnKey(ButtonState& s, UINT message, WPARAM vk, LPARAM lparam) {
  if (vk != VK_SPACE || ButtonKind(s.hwnd) == BS_GROUPBOX) return;
  if (message == WM_KEYDOWN) {
    if ((static_cast<DWORD>(lparam) & KF_REPEAT) != 0 && s.space_down) return;
    s.space_down = true;
    SetPushed(s, true);
    return;
  }
  // A Space that went down in another window and comes up here clicks nothing.
  if (!s.space_down) return;
  s.space_down = false;
  SetPushed(s, false);
  Click(s);
}

// Losing the focus abandons a press: with both down flags cleared, a later release finds nothing
// to finish. The pushed flag is cleared directly, since the redraw below shows that change
// together with the focus.
void OnFocus(ButtonState& s, bool gained) {
  s.focused = gained;
  if (!gained) {
    s.space_down = false;
    s.mouse_down = false;
    s.pushed = false;
  }
  Refresh(s);
  DrawNow(s, ODA_FOCUS);
}

LRESULT OnSetCheck(ButtonState& s, WPARAM check) {
  const DWORD kind = ButtonKind(s.hwnd);
  if (!HasCheck(kind)) return 0;
  // A value above the kind's highest is lowered to it: 2 sent to a two-state check box becomes 1,
  // while a three-state one keeps 2.
  const WPARAM max = (kind == BS_3STATE || kind == BS_AUTO3STATE) ? BST_INDETERMINATE : BST_CHECKED;
  const WPARAM value = std::min(check, max);
  if (value == s.check) return 0;
  s.check = value;
  Refresh(s);
  return 0;
}

// Answers from the current style, so after BM_SETSTYLE a dialog sees the new default button at
// once. Check boxes take the plain DLGC_BUTTON at the end.
LRESULT OnGetDlgCode(HWND hwnd) {
  switch (ButtonKind(hwnd)) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
  }
  return DLGC_BUTTON;
}

LRESULT OnSetStyle(ButtonState& s, WPARAM style, LPARAM redraw) {
  const DWORD old = static_cast<DWORD>(GetWindowLong(s.hwnd, GWL_STYLE));
  // Swaps the type bits alone; the rest of the style, such as WS_GROUP, which GroupOf depends on,
  // stays as it was.
  SetWindowLong(s.hwnd, GWL_STYLE, static_cast<LONG>((old & ~BS_TYPEMASK) | (style & BS_TYPEMASK)));
  if (redraw != 0) InvalidateRect(s.hwnd, nullptr, TRUE);
  Refresh(s);
  return 0;
}

void OnPaint(ButtonState& s) {
  if (ButtonKind(s.hwnd) != BS_OWNERDRAW) {
    // The widget paints these kinds itself. Validating clears the update region, without which
    // WM_PAINT would keep coming.
    ValidateRect(s.hwnd, nullptr);
    return;
  }
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(s.hwnd, &paint);
  if (!dc) return;
  SendDrawItem(s.hwnd, dc, ODA_DRAWENTIRE);
  EndPaint(s.hwnd, &paint);
}

// BM_CLICK presses and releases the button as the mouse would, through the
// button's own procedure chain.
void OnClickMessage(HWND hwnd) {
  // The zero lparam is the point (0, 0), which Inside accepts for any client area that is not
  // empty, so the release counts as a click.
  SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
}

LRESULT Dispatch(ButtonState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(s, message); return 0;
    case WM_MOUSEMOVE: OnMouseMove(s, lparam); return 0;
    case WM_LBUTTONUP: OnButtonUp(s, lparam); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: OnKey(s, message, wparam, lparam); return 0;
    case WM_SETFOCUS: OnFocus(s, true); return 0;
    case WM_KILLFOCUS: OnFocus(s, false); return 0;
    // Ends a mouse press without a click: a later WM_LBUTTONUP finds mouse_down false.
    case WM_CANCELMODE:
      if (s.mouse_down && GetCapture() == s.hwnd) ReleaseCapture();
      s.mouse_down = false;
      SetPushed(s, false);
      return 0;
    case WM_ENABLE:
      Refresh(s);
      // The parent draws this picture, so it has to be asked again through WM_PAINT to show the
      // new enabled state.
      if (ButtonKind(s.hwnd) == BS_OWNERDRAW) InvalidateRect(s.hwnd, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      // Comes first so that the new text is stored before the view reads it.
      const LRESULT result = DefWindowProc(s.hwnd, message, wparam, lparam);
      Refresh(s);
      if (ButtonKind(s.hwnd) == BS_OWNERDRAW) InvalidateRect(s.hwnd, nullptr, FALSE);
      return result;
    }
    case WM_SETFONT:
      s.font = HFONT(wparam);
      Refresh(s);
      return 0;
    case WM_GETFONT: return s.font.value();
    case WM_GETDLGCODE: return OnGetDlgCode(s.hwnd);
    case WM_PAINT: OnPaint(s); return 0;
    case WM_ERASEBKGND: return TRUE;
    case BM_GETCHECK: return HasCheck(ButtonKind(s.hwnd)) ? static_cast<LRESULT>(s.check) : 0;
    case BM_SETCHECK: return OnSetCheck(s, wparam);
    case BM_GETSTATE:
      // The check fills the low two bits and the flags lie above it: checked, pushed and focused
      // gives 1 | 4 | 8 = 13.
      return static_cast<LRESULT>(s.check) | (s.pushed ? BST_PUSHED : 0) |
             (s.focused ? BST_FOCUS : 0);
    // Changes the look alone; no press begins, so no click follows from it.
    case BM_SETSTATE: SetPushed(s, wparam != 0); return 0;
    case BM_SETSTYLE: return OnSetStyle(s, wparam, lparam);
    case BM_CLICK: OnClickMessage(s.hwnd); return 0;
  }
  return DefWindowProc(s.hwnd, message, wparam, lparam);
}

}  // namespace

ButtonState* ButtonStateOf(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? nullptr : dynamic_cast<ButtonState*>(w->control.get());
}

// Read from the style on each call, so a changed type takes effect at once. A window that is gone
// counts as a plain push button.
DWORD ButtonKind(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? BS_PUSHBUTTON : (w->style & BS_TYPEMASK);
}

// Reports the state as it is now, so callers change the flags before calling. The structure lives
// on this stack frame, so the parent may use it just while it handles the message.
void SendDrawItem(HWND button, HDC dc, UINT action) {
  const WindowRecord* w = FindWindowRecord(button);
  const ButtonState* s = ButtonStateOf(button);
  if (w == nullptr || s == nullptr) return;
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_BUTTON;
  item.CtlID = w->id;
  item.itemAction = action;
  item.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) |
                   ((w->style & WS_DISABLED) != 0 ? ODS_DISABLED : 0);
  item.hwndItem = button;
  item.hDC = dc;
  GetClientRect(button, &item.rcItem);
  SendMessage(GetParent(button), WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&item));
}

// WM_NCCREATE makes the state and gives it to the window record. Messages that find no ButtonState
// there get the default handling.
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) {
    w->control = std::make_unique<ButtonState>(hwnd);
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  auto* state = dynamic_cast<ButtonState*>(w->control.get());
  if (state == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  return Dispatch(*state, message, wparam, lparam);
}

}  // namespace plat
