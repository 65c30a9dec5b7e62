// Where windows are: the original's frame metrics, coordinate conversion,
// hit-testing by point, and SetWindowPos with the siblings' z-order.
#include <algorithm>
#include <vector>

#include "platform/api/screen.h"
#include "platform/core/core.h"
#include "platform/core/window_pin.h"

namespace plat {
namespace {

// The original's metrics on a VGA screen.
constexpr int kBorder = 1;
constexpr int kDialogFrame = 4;
constexpr int kSizingFrame = 4;
constexpr int kCaption = 20;  // Includes the line under it.
constexpr int kScrollBar = 17;
constexpr int kMenu = 18;
constexpr int kIcon = 32;
constexpr int kCursor = 32;
constexpr int kMinWidth = 100;
constexpr int kMinHeight = 26;
constexpr int kCaptionButton = 18;
constexpr int kDoubleClickSlop = 4;
constexpr int kIconSpacing = 64;

// With no backend attached the screen counts as 640 by 480, so metrics can be asked for before one
// exists.
SIZE Screen() {
  const WindowBackend* backend = window_backend();
  return backend != nullptr ? backend->ScreenSize() : SIZE{640, 480};
}

// Without a backend the insets are all zero, so a window's client area then fills its whole
// rectangle.
RECT InsetsOf(const WindowRecord& w) {
  const WindowBackend* backend = window_backend();
  return backend != nullptr ? backend->FrameInsets(w.style, w.ex_style) : RECT{};
}

// The right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, so a point
// on the line between two adjoining windows belongs to just one of them.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The deepest visible window at `point` (screen coordinates) inside `w`.
HWND DeepestAt(const WindowRecord& w, POINT point) {
  // A child's rect is relative to its parent's client area, so the point is converted for this
  // level only. The recursion passes on the screen point, because each level works out its own
  // origin.
  const POINT origin = ClientOriginOnScreen(w.self);
  const POINT local{point.x - origin.x, point.y - origin.y};
  // The list runs from front to back, as Restack keeps it, so the first visible child that holds
  // the point covers its siblings there.
  for (HWND child : w.children) {
    const WindowRecord* c = FindWindowRecord(child);
    if (c != nullptr && (c->style & WS_VISIBLE) != 0 && Contains(c->rect, local)) {
      return DeepestAt(*c, point);
    }
  }
  return w.self;
}

// Only a child window with a live parent has a sibling list to reorder; for other windows the
// request goes to the backend without insert_after.
void Restack(WindowRecord& w, HWND insert_after) {
  WindowRecord* parent = FindWindowRecord(w.parent);
  if ((w.style & WS_CHILD) == 0 || parent == nullptr) {
    if (WindowBackend* backend = window_backend()) backend->OnZOrderChanged(w);
    return;
  }
  std::vector<HWND>& siblings = parent->children;
  // This has to come before the erase: once the window is out of the list, looking it up as its
  // own predecessor would give end(), and inserting at end() + 1 is undefined.
  if (insert_after == w.self) return;
  if (insert_after && insert_after != HWND_BOTTOM &&
      std::find(siblings.begin(), siblings.end(), insert_after) == siblings.end()) {
    return;  // Not a sibling: the order stays.
  }
  // The position is looked up again after the erase, which shifts the elements. Moving A behind C
  // in {A, B, C} leaves {B, C} and then gives {B, C, A}.
  std::erase(siblings, w.self);
  if (!insert_after) {
    siblings.insert(siblings.begin(), w.self);
  } else if (insert_after == HWND_BOTTOM) {
    siblings.push_back(w.self);
  } else {
    siblings.insert(std::find(siblings.begin(), siblings.end(), insert_after) + 1, w.self);
  }
  if (WindowBackend* backend = window_backend()) backend->OnZOrderChanged(w);
}

}  // namespace

RECT StandardFrameInsets(DWORD style, DWORD ex_style) {
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared;
  // either bit alone means a plain border or a dialog frame.
  const bool caption = (style & WS_CAPTION) == WS_CAPTION;
  int edge = 0;
  if ((style & WS_THICKFRAME) != 0) {
    edge = kSizingFrame;
  } else if ((ex_style & WS_EX_DLGMODALFRAME) != 0 || ((style & WS_DLGFRAME) != 0 && !caption)) {
    edge = kDialogFrame;
  } else if ((style & WS_BORDER) != 0) {
    edge = kBorder;
  }
  RECT insets{edge, edge, edge, edge};
  // The caption height already counts one border line, so that line is taken off here. A caption
  // with a plain border gives a top of 1 + 19 = 20, with a sizing frame 4 + 19 = 23.
  if (caption) insets.top += kCaption - kBorder;
  if ((style & WS_VSCROLL) != 0) insets.right += kScrollBar;
  if ((style & WS_HSCROLL) != 0) insets.bottom += kScrollBar;
  return insets;
}

// Adds up rect and insets from the window through its parents, ending at the first one that is not
// a child. A top-level window at (100, 50) with insets 4 and 23 has its origin at (104, 73); a
// frameless child at (10, 10) in it has (114, 83).
POINT ClientOriginOnScreen(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return POINT{};
  const RECT insets = InsetsOf(*w);
  POINT origin{w->rect.left + insets.left, w->rect.top + insets.top};
  if ((w->style & WS_CHILD) != 0) {
    const POINT up = ClientOriginOnScreen(w->parent);
    origin.x += up.x;
    origin.y += up.y;
  }
  return origin;
}

}  // namespace plat

int GetSystemMetrics(int index) {
  const SIZE screen = plat::Screen();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return screen.cx;
    case SM_CYSCREEN: return screen.cy;
    case SM_CYFULLSCREEN: return screen.cy - plat::kCaption;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return plat::kScrollBar;
    case SM_CYCAPTION: return plat::kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return plat::kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return plat::kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return plat::kSizingFrame;
    case SM_CXICON:
    case SM_CYICON: return plat::kIcon;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return plat::kCursor;
    case SM_CYMENU: return plat::kMenu;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN:
    case SM_CXMINTRACK: return plat::kMinWidth;
    case SM_CYMIN:
    case SM_CYMINTRACK: return plat::kMinHeight;
    case SM_CXSIZE:
    case SM_CYSIZE: return plat::kCaptionButton;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return plat::kDoubleClickSlop;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return plat::kIconSpacing;
    case SM_CMETRICS: return SM_CMETRICS;
  }
  return 0;  // The flags (debug, pen windows, DBCS, swapped buttons) are all off.
}

void ClientToScreen(HWND hwnd, POINT* point) {
  if (point == nullptr || !IsWindow(hwnd)) return;
  const POINT origin = plat::ClientOriginOnScreen(hwnd);
  point->x += origin.x;
  point->y += origin.y;
}

void ScreenToClient(HWND hwnd, POINT* point) {
  if (point == nullptr || !IsWindow(hwnd)) return;
  const POINT origin = plat::ClientOriginOnScreen(hwnd);
  point->x -= origin.x;
  point->y -= origin.y;
}

HWND WindowFromPoint(POINT point) {
  const std::vector<HWND> top = plat::TopLevelWindows();
  // The newest top-level window is taken to be in front.
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    const plat::WindowRecord* w = plat::FindWindowRecord(*it);
    if (w != nullptr && (w->style & WS_VISIBLE) != 0 && plat::Contains(w->rect, point)) {
      return plat::DeepestAt(*w, point);
    }
  }
  return nullptr;
}

// Takes the point in the parent's client coordinates and looks at direct children only, hidden
// ones included, unlike WindowFromPoint. A point outside the client area gives nullptr; one that
// hits no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  const plat::WindowRecord* w = plat::FindWindowRecord(parent);
  if (w == nullptr) return nullptr;
  RECT client;
  GetClientRect(parent, &client);
  if (!plat::Contains(client, point)) return nullptr;
  for (HWND child : w->children) {
    const plat::WindowRecord* c = plat::FindWindowRecord(child);
    if (c != nullptr && plat::Contains(c->rect, point)) return child;
  }
  return parent;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return FALSE;
  // The record is read again after MoveWindow, during which the window may be destroyed, so it is
  // pinned for the rest of the call.
  plat::Pin pin(w);
  if ((flags & SWP_NOZORDER) == 0) plat::Restack(*w, insert_after);
  // The move is skipped only when both flags are set. With one of them, the old rectangle supplies
  // the half that must stay.
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    const RECT old = w->rect;
    if ((flags & SWP_NOMOVE) != 0) {
      x = old.left;
      y = old.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
      width = old.right - old.left;
      height = old.bottom - old.top;
    }
    MoveWindow(hwnd, x, y, width, height, (flags & SWP_NOREDRAW) == 0 ? TRUE : FALSE);
    // The window went away during the move; the call still counts as done, but nothing below may
    // act on it.
    if (!w->alive) return TRUE;
  }
  if ((flags & SWP_FRAMECHANGED) != 0) {
    if (plat::WindowBackend* backend = plat::window_backend()) backend->OnStyleChanged(*w);
  }
  // Showing comes after the move, so the window appears in its new place. With both flags set it
  // ends up hidden.
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hwnd, SW_SHOWNA);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}
