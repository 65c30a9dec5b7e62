// The combo box: a drop-down list (CBS_DROPDOWNLIST) or a drop-down with an
// edit field (CBS_DROPDOWN), the CB_ messages and the CBN_ notifications.
// The items and the selection are kept here; the drop-down's own list is
// the screen's, and what is chosen in it comes back through ChosenOnScreen.
// The window is as high as its field: the height it was made with, less the
// field, is how far the list drops.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"

namespace plat {
namespace {

constexpr int kFieldHeight = 24;
// Indexes arrive as signed 16-bit values. With 32767 items the last index is 32766, so each one
// still reads back as positive.
constexpr int kMaxItems = 0x7FFF;

bool HasEdit(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return false;
  // The low two bits hold the kind as a number, not as separate flags, so they are compared as a
  // whole.
  const DWORD kind = w->style & 0x3;
  return kind == CBS_SIMPLE || kind == CBS_DROPDOWN;
}

// Asked for CB_ADDSTRING; CB_INSERTSTRING puts the item where it is told, even in a sorted box.
bool Sorted(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  return w != nullptr && (w->style & CBS_SORT) != 0;
}

bool ValidIndex(const ComboBoxState& s, int index) {
  return index >= 0 && index < static_cast<int>(s.items.size());
}

// Lets callers build a std::string from the argument without checking for a null pointer, which
// std::string does not accept.
LPCSTR TextArg(LPARAM lparam) {
  const auto* text = reinterpret_cast<LPCSTR>(lparam);
  return text != nullptr ? text : "";
}

// Selects `index` (-1: nothing); the edit field shows the chosen item.
void Select(ComboBoxState& s, int index) {
  // Sends no notification, so CB_SETCURSEL and CB_SELECTSTRING stay silent; MoveSelection and
  // ChosenOnScreen tell the parent themselves.
  s.selected = ValidIndex(s, index) ? index : -1;
  if (HasEdit(s.hwnd)) {
    s.edit_text = s.selected >= 0 ? s.items[static_cast<std::size_t>(s.selected)].text : "";
    if (s.view != nullptr) s.view->RefreshText();
  }
  if (s.view != nullptr) s.view->RefreshSelection();
}

// Expects an index from 0 to the item count, which the callers make sure of. A full list tells the
// parent and changes nothing.
LRESULT Insert(ComboBoxState& s, int index, const std::string& text) {
  if (static_cast<int>(s.items.size()) >= kMaxItems) {
    NotifyParent(s.hwnd, CBN_ERRSPACE);
    return CB_ERRSPACE;
  }
  s.items.insert(s.items.begin() + index, ListItem{text, 0});
  // Keeps the same item selected: with item 2 selected, an insert at 1 or 2 makes it 3 and an
  // insert at 3 leaves it. A selection of -1 is below every valid index and stays.
  if (s.selected >= index) ++s.selected;
  if (s.view != nullptr) s.view->Inserted(index, 1);
  return index;
}

LRESULT OnDelete(ComboBoxState& s, WPARAM wparam) {
  const int index = static_cast<std::int16_t>(wparam);
  if (!ValidIndex(s, index)) return CB_ERR;
  s.items.erase(s.items.begin() + index);
  // Deleting the selected item leaves nothing selected, though an edit field keeps its text.
  // Deleting an earlier one moves the index down: with 3 selected, removing 1 gives 2.
  if (s.selected == index) {
    s.selected = -1;
  } else if (s.selected > index) {
    --s.selected;
  }
  if (s.view != nullptr) s.view->Removed(index, 1);
  return static_cast<LRESULT>(s.items.size());
}

// The message carries no buffer size, so the caller must provide room for the CB_GETLBTEXTLEN
// length plus one byte for the terminator.
LRESULT OnGetLbText(const ComboBoxState& s, WPARAM wparam, LPARAM lparam) {
  const int index = static_cast<std::int16_t>(wparam);
  auto* buffer = reinterpret_cast<char*>(lparam);
  if (!ValidIndex(s, index) || buffer == nullptr) return CB_ERR;
  const std::string& text = s.items[static_cast<std::size_t>(index)].text;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = '\0';
  return static_cast<LRESULT>(text.size());
}

// The window text: the edit field's, or the chosen item's.
const std::string& WindowText(const ComboBoxState& s) {
  static const std::string kNone;
  if (HasEdit(s.hwnd)) return s.edit_text;
  return s.selected >= 0 ? s.items[static_cast<std::size_t>(s.selected)].text : kNone;
}

LRESULT OnGetText(const ComboBoxState& s, WPARAM size, LPARAM lparam) {
  auto* buffer = reinterpret_cast<char*>(lparam);
  if (buffer == nullptr || size == 0) return 0;
  const std::string& text = WindowText(s);
  // The size counts the terminator: a size of 4 takes three characters and returns 3. A size of 0
  // was turned away above, as size - 1 would wrap round to a huge number.
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

// A drop-down list takes the item its text names; a drop-down takes the text.
LRESULT OnSetText(ComboBoxState& s, LPARAM lparam) {
  const std::string text = TextArg(lparam);
  if (HasEdit(s.hwnd)) {
    // A limit of 0 or less means no limit. The selection stays as it is, even if the new text
    // matches another item.
    s.edit_text = s.edit_limit > 0 ? text.substr(0, static_cast<std::size_t>(s.edit_limit)) : text;
    if (s.view != nullptr) s.view->RefreshText();
    return TRUE;
  }
  const int found = FindItem(s.items, -1, text, true);
  if (found < 0) return CB_ERR;
  Select(s, found);
  return TRUE;
}

void Drop(ComboBoxState& s, bool down) {
  // Asking for the state the list is already in does nothing, so CBN_DROPDOWN is not sent twice
  // for one opening.
  if (s.view == nullptr || s.view->DroppedDown() == down) return;
  // Sent before the list shows, so the parent can still fill it. The view is tested again
  // afterwards because the parent's handler may have caused it to go.
  if (down) NotifyParent(s.hwnd, CBN_DROPDOWN);
  if (s.view != nullptr) s.view->ShowDropDown(down);
}

// Moves the selection on behalf of the user and tells the parent if it changed. With nothing
// selected (-1), Down asks for 0 and Up for -2, and both end at item 0. The empty list has to
// leave first, since std::clamp needs a lower bound no greater than the upper one.
void MoveSelection(ComboBoxState& s, int to) {
  if (s.items.empty()) return;
  to = std::clamp(to, 0, static_cast<int>(s.items.size()) - 1);
  if (to == s.selected) return;
  Select(s, to);
  NotifyParent(s.hwnd, CBN_SELCHANGE);
}

void OnKeyDown(ComboBoxState& s, UINT message, WPARAM vk, LPARAM lparam) {
  const bool alt = (static_cast<DWORD>(lparam) & KF_ALTDOWN) != 0;
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    Drop(s, s.view == nullptr || !s.view->DroppedDown());
    return;
  }
  switch (vk) {
    case VK_UP: MoveSelection(s, s.selected - 1); return;
    case VK_DOWN: MoveSelection(s, s.selected + 1); return;
    // With an edit field, Home and End belong to its caret, so they drop out of the switch to
    // ForwardKey. Up and Down change the selection in both kinds and are not forwarded.
    case VK_HOME:
      if (!HasEdit(s.hwnd)) MoveSelection(s, 0);
      break;
    case VK_END:
      if (!HasEdit(s.hwnd)) MoveSelection(s, static_cast<int>(s.items.size()) - 1);
      break;
  }
  if (HasEdit(s.hwnd) && s.view != nullptr) s.view->ForwardKey(message, vk, lparam);
}

void OnChar(ComboBoxState& s, WPARAM c, LPARAM lparam) {
  if (HasEdit(s.hwnd)) {
    if (s.view != nullptr) s.view->ForwardKey(WM_CHAR, c, lparam);
    return;
  }
  // Control characters such as Backspace (0x08) and Enter (0x0D) do not search the list.
  if (c < 0x20) return;
  // Searches for the one typed character, passing the current selection as the start index, as
  // OnFind does with wparam.
  const int found = FindItem(s.items, s.selected, std::string(1, static_cast<char>(c)), false);
  if (found >= 0) MoveSelection(s, found);
}

void OnButtonDown(ComboBoxState& s) {
  if (GetFocus() != s.hwnd) SetFocus(s.hwnd);
  if (!IsWindow(s.hwnd)) return;
  Drop(s, s.view == nullptr || !s.view->DroppedDown());
}

// The window is made as high as the field; the rest of the height it asked
// for is the drop-down's.
LRESULT OnCreate(ComboBoxState& s, LPARAM lparam) {
  const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
  if (cs == nullptr) return 0;
  // With a height of 120 asked for, the list gets 120 - 24 = 96 and the window shrinks to 24. A
  // height of 24 or less gives the list 0.
  s.dropped_height = std::max(0, cs->cy - kFieldHeight);
  const WindowRecord* w = FindWindowRecord(s.hwnd);
  if (w != nullptr && w->rect.bottom - w->rect.top > kFieldHeight) {
    MoveWindow(s.hwnd, w->rect.left, w->rect.top, w->rect.right - w->rect.left, kFieldHeight,
               FALSE);
  }
  return 0;
}

// Gives the same rectangle whether the list is open or closed: the window's own, made longer by
// the drop. With a bottom of 124 and a drop of 96 it ends at 220.
LRESULT OnDroppedRect(const ComboBoxState& s, LPARAM lparam) {
  auto* rect = reinterpret_cast<RECT*>(lparam);
  if (rect == nullptr) return CB_ERR;
  GetWindowRect(s.hwnd, rect);
  rect->bottom += s.dropped_height;
  return CB_OKAY;
}

// Serves three messages: CB_FINDSTRINGEXACT asks for a whole match, and CB_SELECTSTRING also
// selects what it finds.
LRESULT OnFind(ComboBoxState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  const int found = FindItem(s.items, static_cast<std::int16_t>(wparam), TextArg(lparam),
                             message == CB_FINDSTRINGEXACT);
  if (found < 0) return CB_ERR;
  if (message == CB_SELECTSTRING) Select(s, found);
  return found;
}

// One reference serves reading and writing. The value is the program's own and starts at 0 when
// Insert makes the item.
LRESULT OnItemData(ComboBoxState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  const int index = static_cast<std::int16_t>(wparam);
  if (!ValidIndex(s, index)) return CB_ERR;
  DWORD& data = s.items[static_cast<std::size_t>(index)].data;
  if (message == CB_GETITEMDATA) return static_cast<LRESULT>(data);
  data = static_cast<DWORD>(lparam);
  return CB_OKAY;
}

LRESULT Dispatch(ComboBoxState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: return OnCreate(s, lparam);
    case CB_ADDSTRING: {
      const std::string text = TextArg(lparam);
      return Insert(
          s, Sorted(s.hwnd) ? SortedPlace(s.items, text) : static_cast<int>(s.items.size()), text);
    }
    case CB_INSERTSTRING: {
      int index = static_cast<std::int16_t>(wparam);
      // A wparam of 0xFFFF reads as -1 and means the end of the list. An index equal to the count
      // is valid too and also appends.
      if (index == -1) index = static_cast<int>(s.items.size());
      if (index < 0 || index > static_cast<int>(s.items.size())) return CB_ERR;
      return Insert(s, index, TextArg(lparam));
    }
    case CB_DELETESTRING: return OnDelete(s, wparam);
    case CB_RESETCONTENT:
      // Items, selection and text are cleared before the view is told, so it finds the new state
      // if it reads it. The parent gets no notification.
      s.items.clear();
      s.selected = -1;
      if (HasEdit(s.hwnd)) s.edit_text.clear();
      if (s.view != nullptr) s.view->Reset();
      return CB_OKAY;
    case CB_GETCOUNT: return static_cast<LRESULT>(s.items.size());
    case CB_GETCURSEL: return s.selected >= 0 ? s.selected : CB_ERR;
    case CB_SETCURSEL: {
      const int index = static_cast<std::int16_t>(wparam);
      Select(s, index);
      // Clearing the selection with -1 also answers CB_ERR, although the clearing itself has been
      // done.
      return ValidIndex(s, index) ? index : CB_ERR;
    }
    case CB_GETLBTEXT: return OnGetLbText(s, wparam, lparam);
    case CB_GETLBTEXTLEN: {
      const int index = static_cast<std::int16_t>(wparam);
      return ValidIndex(s, index)
                 ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].text.size())
                 : CB_ERR;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: return OnFind(s, message, wparam, lparam);
    case CB_SETITEMDATA:
    case CB_GETITEMDATA: return OnItemData(s, message, wparam, lparam);
    // Takes effect at the next WM_SETTEXT; text already in the field is not cut here.
    case CB_LIMITTEXT: s.edit_limit = static_cast<int>(wparam); return TRUE;
    case CB_GETEDITSEL: return MAKELONG(0, static_cast<WORD>(s.edit_text.size()));
    case CB_SETEDITSEL: return HasEdit(s.hwnd) ? TRUE : CB_ERR;
    case CB_SHOWDROPDOWN: Drop(s, wparam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return s.view != nullptr && s.view->DroppedDown() ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return OnDroppedRect(s, lparam);
    case WM_SETTEXT: return OnSetText(s, lparam);
    case WM_GETTEXT: return OnGetText(s, wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(WindowText(s).size());
    case WM_SETREDRAW:
      s.redraw = wparam != 0;
      SetRedraw(s.hwnd, s.redraw);
      // Changes made while drawing was off have not been shown, so turning it on repaints the
      // whole window.
      if (s.redraw) InvalidateRect(s.hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s.font = HFONT(wparam);
      if (s.view != nullptr) s.view->RefreshFont();
      return 0;
    case WM_GETFONT: return s.font.value();
    // Without these codes a dialog would take the arrow keys to move between controls.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS:
      s.focused = true;
      NotifyParent(s.hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      // The list is told to close before the parent hears of the lost focus.
      Drop(s, false);
      NotifyParent(s.hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(s); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: OnKeyDown(s, message, wparam, lparam); return 0;
    case WM_KEYUP:
      if (HasEdit(s.hwnd) && s.view != nullptr) s.view->ForwardKey(message, wparam, lparam);
      return 0;
    case WM_CHAR: OnChar(s, wparam, lparam); return 0;
    // Nothing is drawn here; validating keeps WM_PAINT from coming again and again.
    case WM_PAINT: ValidateRect(s.hwnd, nullptr); return 0;
    case WM_ERASEBKGND: return TRUE;
  }
  return DefWindowProc(s.hwnd, message, wparam, lparam);
}

}  // namespace

// Choosing the item that was already selected sends CBN_SELENDOK without CBN_SELCHANGE. The old
// index is kept because Select overwrites it.
void ComboBoxState::ChosenOnScreen(int index) {
  const int before = selected;
  Select(*this, index);
  if (selected != before) NotifyParent(hwnd, CBN_SELCHANGE);
  if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_SELENDOK);
}

// Drop sends no CBN_CLOSEUP itself; the parent hears it when the screen reports the list closed.
void ComboBoxState::ClosedOnScreen() {
  NotifyParent(hwnd, CBN_CLOSEUP);
}

void ComboBoxState::EditChangedOnScreen(const std::string& text) {
  // Select and OnSetText store the text before they refresh the view, so if the field reports that
  // change back, it matches here and the parent is not told of an edit the user did not make.
  if (text == edit_text) return;
  edit_text = text;
  NotifyParent(hwnd, CBN_EDITUPDATE);
  if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_EDITCHANGE);
}

ComboBoxState* ComboBoxStateOf(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? nullptr : dynamic_cast<ComboBoxState*>(w->control.get());
}

// The state exists from WM_NCCREATE on, in time for WM_CREATE, where OnCreate splits the height.
// Without a ComboBoxState the message gets the default handling.
LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) {
    w->control = std::make_unique<ComboBoxState>(hwnd);
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  auto* state = dynamic_cast<ComboBoxState*>(w->control.get());
  if (state == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  return Dispatch(*state, message, wparam, lparam);
}

}  // namespace plat
