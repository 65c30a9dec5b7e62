// The list box: one selection, items kept sorted with LBS_SORT, the LB_
// messages, and the notifications (LBN_SELCHANGE and LBN_DBLCLK only with
// LBS_NOTIFY; the focus ones always). The mouse and the keys select through
// the procedure; the view only shows and says which item is where.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/api/charset.h"
#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"

namespace plat {
namespace {

// Runs the list box as a window procedure over one ListBoxState per window. ListBoxProc creates
// that state on WM_NCCREATE and hands later messages to Dispatch, which answers directly or calls
// a handler. Handlers change the state first and then tell s.view, which may be null, so the list
// also answers messages without a view. Select is the shared route for choosing an item by
// message, mouse or key; it sends nothing itself, and the input handlers notify the parent.
// SortedPlace and FindItem work on a plain item vector.
constexpr int kMaxItems = 0x7FFF;
constexpr int kDefaultItemHeight = 16;

// Lowercases its own copy, so the stored text keeps its case. Sorting and searching both compare
// through this, which makes them ignore case in the same way.
std::string Folded(std::string text) {
  if (!text.empty()) AnsiLowerBuff(text.data(), static_cast<UINT>(text.size()));
  return text;
}

// A missing window yields 0, which callers read as no style bits set: no sorting and no optional
// notifications.
DWORD StyleOf(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? 0 : w->style;
}

bool Notifies(const ListBoxState& s) {
  return (StyleOf(s.hwnd) & LBS_NOTIFY) != 0;
}

bool ValidIndex(const ListBoxState& s, int index) {
  return index >= 0 && index < static_cast<int>(s.items.size());
}

// A null pointer becomes empty text, so LB_ADDSTRING with a null lparam adds an empty item.
LPCSTR TextArg(LPARAM lparam) {
  const auto* text = reinterpret_cast<LPCSTR>(lparam);
  return text != nullptr ? text : "";
}

// Selects `index` (-1: nothing) and keeps it in view; says whether the
// selection changed.
bool Select(ListBoxState& s, int index) {
  // An index out of range clears the selection instead of failing, so callers that must report an
  // error check the index first.
  if (!ValidIndex(s, index)) index = -1;
  const bool changed = index != s.selected;
  s.selected = index;
  // Clearing the selection leaves the caret where it was, and OnKeyDown then continues from there.
  if (index >= 0) s.caret = index;
  if (s.view != nullptr) {
    s.view->RefreshSelection();
    if (index >= 0) s.view->EnsureVisible(index);
  }
  return changed;
}

LRESULT Insert(ListBoxState& s, int index, const std::string& text) {
  // Message handlers read indexes as signed 16-bit values. With at most 32767 items the last index
  // is 32766, which still fits.
  if (static_cast<int>(s.items.size()) >= kMaxItems) {
    NotifyParent(s.hwnd, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  s.items.insert(s.items.begin() + index, ListItem{text, 0});
  // Keeps the selection on the same item rather than the same position: with item 2 selected, an
  // insert at 1 makes it 3. A selection of -1 is below every valid index and stays -1.
  if (s.selected >= index) ++s.selected;
  if (s.caret > index) ++s.caret;
  if (s.view != nullptr) s.view->Inserted(index, 1);
  return index;
}

LRESULT OnAddString(ListBoxState& s, LPARAM lparam) {
  const std::string text = TextArg(lparam);
  const bool sorted = (StyleOf(s.hwnd) & LBS_SORT) != 0;
  return Insert(s, sorted ? SortedPlace(s.items, text) : static_cast<int>(s.items.size()), text);
}

// Uses the given position as it is, even with LBS_SORT. -1 appends, and an index equal to the item
// count is also accepted as the end.
LRESULT OnInsertString(ListBoxState& s, WPARAM wparam, LPARAM lparam) {
  int index = static_cast<std::int16_t>(wparam);
  if (index == -1) index = static_cast<int>(s.items.size());
  if (index < 0 || index > static_cast<int>(s.items.size())) return LB_ERR;
  return Insert(s, index, TextArg(lparam));
}

LRESULT OnDeleteString(ListBoxState& s, WPARAM wparam) {
  const int index = static_cast<std::int16_t>(wparam);
  if (!ValidIndex(s, index)) return LB_ERR;
  s.items.erase(s.items.begin() + index);
  // Deleting the selected item leaves nothing selected, without a notification. Deleting one above
  // it shifts the selection down by one, so it stays on its item.
  if (s.selected == index) {
    s.selected = -1;
  } else if (s.selected > index) {
    --s.selected;
  }
  // Pulls the caret back when the list has become too short for it: deleting the last of three
  // items with the caret on 2 moves it to 1. An emptied list keeps it at 0.
  if (s.caret >= static_cast<int>(s.items.size())) s.caret = std::max(0, s.caret - 1);
  if (s.view != nullptr) s.view->Removed(index, 1);
  return static_cast<LRESULT>(s.items.size());
}

void OnResetContent(ListBoxState& s) {
  s.items.clear();
  s.selected = -1;
  s.caret = 0;
  if (s.view != nullptr) s.view->Reset();
}

// Returns LB_ERR both for -1, which clears the selection, and for a bad index, which leaves it
// untouched. The parent gets no LBN_SELCHANGE either way.
LRESULT OnSetCurSel(ListBoxState& s, WPARAM wparam) {
  const int index = static_cast<std::int16_t>(wparam);
  if (index == -1) {
    Select(s, -1);
    return LB_ERR;
  }
  if (!ValidIndex(s, index)) return LB_ERR;
  Select(s, index);
  return index;
}

// Writes the whole text plus a terminating zero, so the caller's buffer must hold LB_GETTEXTLEN +
// 1 bytes. The returned length leaves out the zero.
LRESULT OnGetText(const ListBoxState& s, WPARAM wparam, LPARAM lparam) {
  const int index = static_cast<std::int16_t>(wparam);
  auto* buffer = reinterpret_cast<char*>(lparam);
  if (!ValidIndex(s, index) || buffer == nullptr) return LB_ERR;
  const std::string& text = s.items[static_cast<std::size_t>(index)].text;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = '\0';
  return static_cast<LRESULT>(text.size());
}

LRESULT OnSetTabStops(ListBoxState& s, WPARAM count, LPARAM lparam) {
  const auto* stops = reinterpret_cast<const int*>(lparam);
  // A null pointer is accepted with a count of 0; the assignment below then copies an empty range
  // and clears the stops.
  if (count > 0 && stops == nullptr) return FALSE;
  s.tab_stops.assign(stops, stops + count);
  if (s.view != nullptr) s.view->RefreshLook();
  return TRUE;
}

LRESULT OnGetItemRect(ListBoxState& s, WPARAM wparam, LPARAM lparam) {
  const int index = static_cast<std::int16_t>(wparam);
  auto* rect = reinterpret_cast<RECT*>(lparam);
  // Index 0 is allowed even in an empty list, so a caller can measure the first row before adding
  // items.
  if (rect == nullptr || (!ValidIndex(s, index) && index != 0)) return LB_ERR;
  if (s.view != nullptr) {
    *rect = s.view->ItemRect(index);
    return 0;
  }
  // Without a view the rows are stacked from the top at the default height: index 2 gives top 32
  // and bottom 48.
  RECT client;
  GetClientRect(s.hwnd, &client);
  *rect = RECT{0, index * kDefaultItemHeight, client.right, (index + 1) * kDefaultItemHeight};
  return 0;
}

void OnRedraw(ListBoxState& s, bool on) {
  s.redraw = on;
  SetRedraw(s.hwnd, on);
  // Switching drawing off only records and passes on the flag. Switching it on refreshes the view
  // and invalidates the whole client area, so changes made meanwhile appear.
  if (!on) return;
  if (s.view != nullptr) s.view->RefreshLook();
  InvalidateRect(s.hwnd, nullptr, TRUE);
}

// The mouse: a press selects the item under it and follows the pointer
// while held; the release tells the parent.
void OnMouse(ListBoxState& s, UINT message, LPARAM lparam) {
  // The coordinates are signed: while the mouse is captured the pointer can be left of or above
  // the client area, and 0xFFFB must read as -5, not 65531.
  const POINT point{static_cast<std::int16_t>(LOWORD(lparam)),
                    static_cast<std::int16_t>(HIWORD(lparam))};
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != s.hwnd) SetFocus(s.hwnd);
      if (!IsWindow(s.hwnd) || s.view == nullptr) return;
      const int index = s.view->ItemAt(point);
      // A press that hits no item keeps the selection and starts no tracking, so its release does
      // not notify either.
      if (index < 0) return;
      Select(s, index);
      s.tracking = true;
      SetCapture(s.hwnd);
      if (message == WM_LBUTTONDBLCLK && Notifies(s)) NotifyParent(s.hwnd, LBN_DBLCLK);
      return;
    }
    case WM_MOUSEMOVE: {
      if (!s.tracking || GetCapture() != s.hwnd || s.view == nullptr) return;
      const int index = s.view->ItemAt(point);
      // Outside the items the last one reached stays selected.
      if (index >= 0) Select(s, index);
      return;
    }
    case WM_LBUTTONUP:
      if (!s.tracking) return;
      // Tracking and capture end before the parent is told, so its handler runs with the drag
      // finished. One LBN_SELCHANGE covers the whole drag, and it is sent even if the selection
      // ends where it began.
      s.tracking = false;
      if (GetCapture() == s.hwnd) ReleaseCapture();
      if (Notifies(s)) NotifyParent(s.hwnd, LBN_SELCHANGE);
      return;
  }
}

void OnKeyDown(ListBoxState& s, int vk) {
  const int count = static_cast<int>(s.items.size());
  if (count == 0) return;
  const int from = s.selected >= 0 ? s.selected : s.caret;
  // At least one item per page, so the page keys still move when there is no view or it reports 0.
  const int page = std::max(1, s.view != nullptr ? s.view->PageSize() : 1);
  int to = from;
  switch (vk) {
    case VK_UP: to = from - 1; break;
    // With nothing selected, Down selects the caret item itself instead of skipping past it.
    case VK_DOWN: to = s.selected >= 0 ? from + 1 : from; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return;
  }
  // Stops at the ends: with 5 items, a move from 3 by a page of 4 gives 7 and becomes 4. The early
  // return for an empty list keeps the upper bound from being -1. At an end Select reports no
  // change, so nothing is sent.
  to = std::clamp(to, 0, count - 1);
  if (Select(s, to) && Notifies(s)) NotifyParent(s.hwnd, LBN_SELCHANGE);
}

// A character selects the next item that starts with it.
void OnChar(ListBoxState& s, char c) {
  // Drops control characters such as Tab and Enter. The unsigned cast keeps characters from 0x80
  // up, which would be negative where char is signed.
  if (static_cast<unsigned char>(c) < 0x20) return;
  // Searching from the selection onward makes repeated presses cycle through the matches. A sole
  // match that is already selected is found again, but Select then reports no change.
  const int found = FindItem(s.items, s.selected, std::string(1, c), false);
  if (found >= 0 && Select(s, found) && Notifies(s)) NotifyParent(s.hwnd, LBN_SELCHANGE);
}

LRESULT Dispatch(ListBoxState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case LB_ADDSTRING: return OnAddString(s, lparam);
    case LB_INSERTSTRING: return OnInsertString(s, wparam, lparam);
    case LB_DELETESTRING: return OnDeleteString(s, wparam);
    case LB_RESETCONTENT: OnResetContent(s); return 0;
    case LB_GETCOUNT: return static_cast<LRESULT>(s.items.size());
    case LB_GETCURSEL: return s.selected >= 0 ? s.selected : LB_ERR;
    case LB_SETCURSEL: return OnSetCurSel(s, wparam);
    case LB_GETSEL: {
      const int index = static_cast<std::int16_t>(wparam);
      return ValidIndex(s, index) ? (index == s.selected ? 1 : 0) : LB_ERR;
    }
    case LB_SETSEL: return LB_ERR;  // Single selection only.
    case LB_GETTEXT: return OnGetText(s, wparam, lparam);
    case LB_GETTEXTLEN: {
      const int index = static_cast<std::int16_t>(wparam);
      return ValidIndex(s, index)
                 ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].text.size())
                 : LB_ERR;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      const int found = FindItem(s.items, static_cast<std::int16_t>(wparam), TextArg(lparam),
                                 message == LB_FINDSTRINGEXACT);
      return found >= 0 ? found : LB_ERR;
    }
    case LB_SELECTSTRING: {
      const int found =
          FindItem(s.items, static_cast<std::int16_t>(wparam), TextArg(lparam), false);
      if (found < 0) return LB_ERR;
      // Selecting by message does not notify the parent, unlike the mouse and keys.
      Select(s, found);
      return found;
    }
    case LB_SETITEMDATA:
    case LB_GETITEMDATA: {
      const int index = static_cast<std::int16_t>(wparam);
      if (!ValidIndex(s, index)) return LB_ERR;
      DWORD& data = s.items[static_cast<std::size_t>(index)].data;
      if (message == LB_GETITEMDATA) return static_cast<LRESULT>(data);
      data = static_cast<DWORD>(lparam);
      return 0;
    }
    case LB_SETTABSTOPS: return OnSetTabStops(s, wparam, lparam);
    case LB_GETTOPINDEX: return s.view != nullptr ? s.view->TopIndex() : 0;
    case LB_SETTOPINDEX: {
      const int index = static_cast<std::int16_t>(wparam);
      if (!ValidIndex(s, index)) return LB_ERR;
      if (s.view != nullptr) s.view->SetTopIndex(index);
      return 0;
    }
    case LB_GETITEMRECT: return OnGetItemRect(s, wparam, lparam);
    case LB_GETITEMHEIGHT: return s.view != nullptr ? s.view->ItemHeight() : kDefaultItemHeight;
    case LB_SETCARETINDEX: {
      const int index = static_cast<std::int16_t>(wparam);
      if (!ValidIndex(s, index)) return LB_ERR;
      // Moves only the caret; the selection stays as it is.
      s.caret = index;
      if (s.view != nullptr) s.view->RefreshSelection();
      return 0;
    }
    case LB_GETCARETINDEX: return s.caret;
    case WM_SETREDRAW: OnRedraw(s, wparam != 0); return 0;
    case WM_SETFONT:
      s.font = HFONT(wparam);
      if (s.view != nullptr) s.view->RefreshLook();
      return 0;
    case WM_GETFONT: return s.font.value();
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s.focused = true;
      if (s.view != nullptr) s.view->RefreshSelection();
      NotifyParent(s.hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      // Losing the focus abandons a drag. With tracking cleared, the later button release sends no
      // LBN_SELCHANGE.
      if (s.tracking && GetCapture() == s.hwnd) ReleaseCapture();
      s.tracking = false;
      if (s.view != nullptr) s.view->RefreshSelection();
      NotifyParent(s.hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: OnMouse(s, message, lparam); return 0;
    case WM_KEYDOWN: OnKeyDown(s, wparam); return 0;
    case WM_CHAR: OnChar(s, static_cast<char>(wparam)); return 0;
    // Nothing is drawn here because the view shows the list. Validating the window is still
    // needed, or WM_PAINT would keep coming.
    case WM_PAINT: ValidateRect(s.hwnd, nullptr); return 0;
    case WM_ERASEBKGND: return TRUE;
  }
  return DefWindowProc(s.hwnd, message, wparam, lparam);
}

}  // namespace

// Binary search for the insert position, so the items must already be in folded order. Adding "b"
// to "A", "B", "c" gives 2, after the equal "B".
int SortedPlace(const std::vector<ListItem>& items, const std::string& text) {
  const std::string key = Folded(text);
  // After every item that compares equal, so equal items keep their order.
  const auto it = std::upper_bound(
      items.begin(), items.end(), key,
      [](const std::string& k, const ListItem& item) { return k < Folded(item.text); });
  return static_cast<int>(it - items.begin());
}

// Visits each item once, starting after `after` and wrapping round, with `after` itself last: 4
// items and after = 2 give 3, 0, 1, 2. Unless `exact` is set, a prefix is enough, so empty text
// matches the first item visited. Returns -1 when nothing matches.
int FindItem(const std::vector<ListItem>& items, int after, const std::string& text, bool exact) {
  const int count = static_cast<int>(items.size());
  if (count == 0) return -1;
  const std::string key = Folded(text);
  // An `after` out of range counts as -1, and the first step then lands on item 0.
  const int start = (after < -1 || after >= count) ? -1 : after;
  for (int step = 1; step <= count; ++step) {
    const int i = (start + step) % count;
    const std::string item = Folded(items[static_cast<std::size_t>(i)].text);
    if (exact ? item == key : item.starts_with(key)) return i;
  }
  return -1;
}

// Returns null for an unknown window and also for one whose control state is of another class.
ListBoxState* ListBoxStateOf(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? nullptr : dynamic_cast<ListBoxState*>(w->control.get());
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) {
    // The window record owns the state. Messages that arrive before it exists go to DefWindowProc
    // below.
    w->control = std::make_unique<ListBoxState>(hwnd);
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  auto* state = dynamic_cast<ListBoxState*>(w->control.get());
  if (state == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  return Dispatch(*state, message, wparam, lparam);
}

}  // namespace plat
