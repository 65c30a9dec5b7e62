// The dialog keyboard interface: Tab among tab stops, the arrows within a
// group, Enter and Esc, and mnemonics, each unless the control's
// WM_GETDLGCODE keeps the key for itself.
#include <cctype>
#include <string>
#include <vector>

#include "platform/api/controls.h"
#include "platform/api/dialog.h"
#include "platform/api/input.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"
#include "platform/dialogs/dialog_manager.h"

namespace plat {
namespace {

std::vector<HWND> ChildrenOf(HWND dialog) {
  const WindowRecord* w = FindWindowRecord(dialog);
  return w == nullptr ? std::vector<HWND>() : w->children;
}

DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

// By the control's own style, so that a dialog still hidden (in
// WM_INITDIALOG) has its tab stops.
bool CanTakeFocus(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  return IsWindow(hwnd) && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0;
}

// Steps from `from` (an index, or -1 before the first) through `order`,
// wrapping, and returns the first window `accept` takes that is not at
// `from`; the window at `from` when none is.
template <typename Accept>
HWND Step(const std::vector<HWND>& order, int from, bool previous, Accept accept) {
  const int n = static_cast<int>(order.size());
  if (n == 0) return nullptr;
  for (int k = 1; k <= n; ++k) {
    int i = previous ? from - k : from + k;
    if (from < 0 && previous) i = n - k;
    i = ((i % n) + n) % n;
    if (i == from) break;
    if (accept(order[static_cast<std::size_t>(i)])) return order[static_cast<std::size_t>(i)];
  }
  return from >= 0 ? order[static_cast<std::size_t>(from)] : HWND();
}

int IndexOf(const std::vector<HWND>& order, HWND hwnd) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == hwnd) return static_cast<int>(i);
  }
  return -1;
}

// The controls of `control`'s group: from the last WS_GROUP at or before it
// up to the next WS_GROUP.
std::vector<HWND> GroupOf(const std::vector<HWND>& children, HWND control) {
  int at = IndexOf(children, control);
  if (at < 0) return {};
  int first = at;
  while (first > 0 && (StyleOf(children[static_cast<std::size_t>(first)]) & WS_GROUP) == 0) {
    --first;
  }
  std::vector<HWND> group{children[static_cast<std::size_t>(first)]};
  for (std::size_t i = static_cast<std::size_t>(first) + 1; i < children.size(); ++i) {
    if ((StyleOf(children[i]) & WS_GROUP) != 0) break;
    group.push_back(children[i]);
  }
  return group;
}

bool IsRadio(HWND control) {
  return (DialogCodeOf(control, nullptr) & DLGC_RADIOBUTTON) != 0;
}

// Tabbing into a group of radio buttons lands on the checked one.
HWND CheckedRadioOfGroup(HWND dialog, HWND control) {
  if (!IsRadio(control)) return control;
  for (HWND member : GroupOf(ChildrenOf(dialog), control)) {
    if (IsRadio(member) && CanTakeFocus(member) &&
        SendMessage(member, BM_GETCHECK, 0, 0) == BST_CHECKED) {
      return member;
    }
  }
  return control;
}

void MoveTab(HWND dialog, HWND current, bool previous) {
  HWND next = GetNextDlgTabItem(dialog, current, previous ? TRUE : FALSE);
  if (!next) return;
  next = CheckedRadioOfGroup(dialog, next);
  DialogSetFocus(dialog, next);
}

// An arrow moves within the group; an automatic radio button it reaches is
// checked as a click would check it.
void MoveInGroup(HWND dialog, HWND current, bool previous, const MSG& msg) {
  const HWND next = GetNextDlgGroupItem(dialog, current, previous ? TRUE : FALSE);
  if (!next || next == current) return;
  if (DialogCodeOf(next, &msg) == (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
    SetFocus(next);
    if (DialogState* state = DialogStateOf(dialog)) state->last_focus = next;
    if ((StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
        SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED) {
      SendMessage(next, BM_CLICK, 0, 0);
    }
    return;
  }
  DialogSetFocus(dialog, next);
}

void SendCommand(HWND dialog, int id, HWND control) {
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(control.value(), BN_CLICKED));
}

// Enter: the focused push button, else the default one, else IDOK.
void PressDefault(HWND dialog, HWND current) {
  if (current &&
      (DialogCodeOf(current, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
    if (IsWindowEnabled(current)) SendCommand(dialog, GetDlgCtrlID(current), current);
    return;
  }
  const LRESULT answer = SendMessage(dialog, DM_GETDEFID, 0, 0);
  const int id = HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK;
  const HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendCommand(dialog, id, button);
}

void Cancel(HWND dialog) {
  const HWND button = GetDlgItem(dialog, IDCANCEL);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendCommand(dialog, IDCANCEL, button);
}

bool OnKeyDown(HWND dialog, HWND current, const MSG& msg) {
  const LRESULT code = current ? DialogCodeOf(msg.hwnd, &msg) : 0;
  if ((code & DLGC_WANTMESSAGE) != 0) return false;
  switch (msg.wParam) {
    case VK_TAB:
      if ((code & DLGC_WANTTAB) != 0) return false;
      MoveTab(dialog, current, GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if ((code & DLGC_WANTARROWS) != 0) return false;
      MoveInGroup(dialog, current, msg.wParam == VK_LEFT || msg.wParam == VK_UP, msg);
      return true;
    case VK_RETURN: PressDefault(dialog, current); return true;
    case VK_ESCAPE: Cancel(dialog); return true;
  }
  return false;
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The character a caption underlines ("&x"; "&&" is an ampersand), or 0.
char MnemonicOf(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return Lower(caption[i + 1]);
  }
  return 0;
}

// Buttons and text statics show their captions with the underline.
bool ShowsMnemonic(HWND control) {
  const WindowRecord* w = FindWindowRecord(control);
  if (w == nullptr) return false;
  switch (ControlKindOf(*w)) {
    case ControlKind::kButton: return (w->style & BS_TYPEMASK) != BS_OWNERDRAW;
    case ControlKind::kStatic: {
      const DWORD kind = w->style & SS_TYPEMASK;
      return (w->style & SS_NOPREFIX) == 0 &&
             (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
              kind == SS_LEFTNOWORDWRAP);
    }
    default: return false;
  }
}

HWND FindMnemonic(HWND dialog, HWND current, char c) {
  const std::vector<HWND> children = ChildrenOf(dialog);
  const HWND found = Step(children, IndexOf(children, current), false, [c](HWND child) {
    const WindowRecord* w = FindWindowRecord(child);
    return w != nullptr && CanTakeFocus(child) && ShowsMnemonic(child) && MnemonicOf(w->text) == c;
  });
  const WindowRecord* w = FindWindowRecord(found);
  return w != nullptr && ShowsMnemonic(found) && MnemonicOf(w->text) == c ? found : HWND();
}

// A button is pressed; a label or a group box hands the focus to the next
// tab stop after it.
void ActOnMnemonic(HWND dialog, HWND target) {
  const LRESULT code = DialogCodeOf(target, nullptr);
  if ((code & DLGC_BUTTON) != 0) {
    SendMessage(target, BM_CLICK, 0, 0);
    if (DialogState* state = DialogStateOf(dialog); state != nullptr && IsWindow(target)) {
      state->last_focus = target;
    }
    return;
  }
  const HWND next = GetNextDlgTabItem(dialog, target, FALSE);
  if (next && next != target) DialogSetFocus(dialog, next);
}

bool OnChar(HWND dialog, HWND current, const MSG& msg, bool system) {
  const char c = Lower(static_cast<char>(msg.wParam));
  if (static_cast<unsigned char>(c) <= ' ') return false;
  if (!system && current && (DialogCodeOf(msg.hwnd, &msg) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) {
    return false;
  }
  const HWND target = FindMnemonic(dialog, current, c);
  if (!target) return false;
  ActOnMnemonic(dialog, target);
  return true;
}

}  // namespace
}  // namespace plat

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (msg == nullptr || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !plat::IsSelfOrDescendant(dialog, msg->hwnd)) return FALSE;
  const HWND current = plat::DialogChildOf(dialog, msg->hwnd);
  bool handled = false;
  switch (msg->message) {
    case WM_KEYDOWN: handled = plat::OnKeyDown(dialog, current, *msg); break;
    case WM_CHAR: handled = plat::OnChar(dialog, current, *msg, false); break;
    case WM_SYSCHAR: handled = plat::OnChar(dialog, current, *msg, true); break;
  }
  if (!handled) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> children = plat::ChildrenOf(dialog);
  const int from = plat::IndexOf(children, plat::DialogChildOf(dialog, control));
  return plat::Step(children, from, previous != FALSE, [](HWND child) {
    return (plat::StyleOf(child) & WS_TABSTOP) != 0 && plat::CanTakeFocus(child);
  });
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> children = plat::ChildrenOf(dialog);
  HWND start = plat::DialogChildOf(dialog, control);
  if (!start && !children.empty()) start = children.front();
  const std::vector<HWND> group = plat::GroupOf(children, start);
  return plat::Step(group, control ? plat::IndexOf(group, start) : -1, previous != FALSE,
                    plat::CanTakeFocus);
}
