// Update regions: what each window still has to paint, kept as one bounding
// rectangle in client coordinates, and the WM_PAINT that follows from it.
#include <algorithm>
#include <vector>

#include "platform/api/screen.h"
#include "platform/core/core.h"
#include "platform/core/window_pin.h"

namespace plat {
namespace {

// Invalidation merges rectangles into a window record's `update`, NextWindowToPaint searches the
// window tree for one still waiting, and SendPaint delivers its WM_PAINT. MarkPaintHandedOut hides
// a window from that search until an invalidation, a full validation or SendPaint clears the mark.
// Validation shrinks or empties the bounds and raises a counter, which tells SendPaint whether the
// window procedure validated anything.
bool IsEmpty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that do not meet give an inverted result, not a zero one: spans 0..10 and 20..30 give
// 20..10. Callers must test it with IsEmpty.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

RECT InsetsOf(const WindowRecord& w) {
  const WindowBackend* backend = window_backend();
  return backend != nullptr ? backend->FrameInsets(w.style, w.ex_style) : RECT{};
}

// Visible, and drawing on, up through its parents.
bool CanPaint(const WindowRecord& w) {
  if (!IsWindowVisible(w.self)) return false;
  const WindowRecord* at = &w;
  while (at != nullptr) {
    if (at->redraw_off) return false;
    if ((at->style & WS_CHILD) == 0) break;
    at = FindWindowRecord(at->parent);
  }
  return true;
}

// Depth first, a parent before its children and siblings in z-order. A window outside `filter` is
// still descended into, because the filter window may lie below it.
HWND FirstToPaint(const WindowRecord& w, HWND filter) {
  const bool inside = !filter || IsSelfOrDescendant(filter, w.self);
  if (inside && !w.update.empty && !w.update.handed_out && CanPaint(w)) return w.self;
  for (HWND child : w.children) {
    if (const WindowRecord* c = FindWindowRecord(child)) {
      if (const HWND found = FirstToPaint(*c, filter)) return found;
    }
  }
  return nullptr;
}

// Invalidates `rect` (client coordinates of `hwnd`; nullptr: all of it) and,
// unless the window clips its children, the parts of its visible children
// under it.
void InvalidateWithChildren(HWND hwnd, const RECT* rect, bool erase) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const RECT area = rect != nullptr ? Intersect(*rect, client) : client;
  if (IsEmpty(area)) return;
  InvalidateWindow(hwnd, &area, erase);
  if ((w->style & WS_CLIPCHILDREN) != 0) return;
  // The backend is called during the recursion, so the loop runs over a copy and looks each handle
  // up again.
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    const WindowRecord* c = FindWindowRecord(child);
    if (c == nullptr || (c->style & WS_VISIBLE) == 0) continue;
    // With a child at (10, 20) and insets of 2, the area 0,0,50,50 becomes -12,-22,38,28; the
    // recursive call clips it to the child's client area, or stops if nothing is left.
    const RECT insets = InsetsOf(*c);
    // The area in the child's client coordinates.
    const RECT in_child = Offset(area, -(c->rect.left + insets.left), -(c->rect.top + insets.top));
    InvalidateWithChildren(child, &in_child, erase);
  }
}

}  // namespace

void InvalidateWindow(HWND hwnd, const RECT* rect, bool erase) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const RECT area = rect != nullptr ? Intersect(*rect, client) : client;
  if (IsEmpty(area)) return;
  UpdateRegion& u = w->update;
  // The union also covers the gap: spans 0..10 and 90..100 become 0..100. Empty bounds are
  // replaced, since merging them would stretch the region towards their stale corner.
  u.bounds = u.empty ? area : Union(u.bounds, area);
  u.empty = false;
  // One request to erase holds for the whole region until it is fully validated.
  u.erase = u.erase || erase;
  // New damage makes the window eligible again even if an earlier paint was handed out and not yet
  // sent.
  u.handed_out = false;
  if (WindowBackend* backend = window_backend()) backend->OnInvalidated(*w, area);
}

void InvalidateUnder(const WindowRecord& window) {
  if ((window.style & WS_CHILD) == 0) return;  // The screen behind is not ours to paint.
  // A child's `rect` is already in its parent's client coordinates, so it needs no conversion.
  InvalidateWindow(window.parent, &window.rect, true);
}

// Unlike InvalidateWithChildren, this ignores WS_CLIPCHILDREN and marks each visible descendant
// whole; a hidden child cuts off its subtree.
void InvalidateTree(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return;
  InvalidateWindow(hwnd, nullptr, true);
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    const WindowRecord* c = FindWindowRecord(child);
    if (c != nullptr && (c->style & WS_VISIBLE) != 0) InvalidateTree(child);
  }
}

bool GetUpdateBounds(HWND hwnd, RECT* bounds, bool* erase) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr || w->update.empty) return false;
  if (bounds != nullptr) *bounds = w->update.bounds;
  if (erase != nullptr) *erase = w->update.erase;
  return true;
}

void ValidateWindow(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return;
  // The counter is carried over and raised, because resetting it could hide this validation from a
  // SendPaint in progress.
  w->update = UpdateRegion{RECT{}, true, false, false, w->update.validations + 1};
}

HWND NextWindowToPaint(HWND filter) {
  for (HWND top : TopLevelWindows()) {
    if (const WindowRecord* w = FindWindowRecord(top)) {
      if (const HWND found = FirstToPaint(*w, filter)) return found;
    }
  }
  return nullptr;
}

void MarkPaintHandedOut(HWND hwnd) {
  if (WindowRecord* w = FindWindowRecord(hwnd)) w->update.handed_out = true;
}

LRESULT SendPaint(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  Pin pin(w);
  // Cleared before the message, so that whatever the procedure leaves unpainted can be found by
  // the next search.
  w->update.handed_out = false;
  const unsigned before = w->update.validations;
  const LRESULT result = SendMessage(hwnd, WM_PAINT, 0, 0);
  // A procedure that validated nothing would be sent the same paint endlessly, so its region is
  // dropped here. If the count moved, what remains is kept for another WM_PAINT, including damage
  // added while painting.
  if (w->alive && w->update.validations == before && !w->update.empty) ValidateWindow(hwnd);
  return result;
}

void SetRedraw(HWND hwnd, bool on) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr || w->redraw_off == !on) return;
  // Invalidation still accumulates while drawing is off; CanPaint only holds the painting back.
  // Turning it on adds no damage by itself.
  w->redraw_off = !on;
  if (WindowBackend* backend = window_backend()) backend->OnRedrawChanged(*w);
}

}  // namespace plat

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  // A null handle means every top-level window, whole; `rect` is ignored.
  if (!hwnd) {
    for (HWND top : plat::TopLevelWindows())
      plat::InvalidateWithChildren(top, nullptr, erase != FALSE);
    return;
  }
  plat::InvalidateWithChildren(hwnd, rect, erase != FALSE);
}

// The region is one rectangle, so validating a part keeps the bounds of
// what is left: a band across the whole width or height comes off; a part in
// the middle leaves the bounds as they were.
void ValidateRect(HWND hwnd, const RECT* rect) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr || w->update.empty) return;
  if (rect == nullptr) {
    plat::ValidateWindow(hwnd);
    return;
  }
  RECT& b = w->update.bounds;
  const RECT v = *rect;
  if (v.left <= b.left && v.right >= b.right) {
    if (v.top <= b.top && v.bottom >= b.bottom) {
      plat::ValidateWindow(hwnd);
      return;
    }
    // Bounds 0,0,100,100 with 0,0,100,30 validated become 0,30,100,100. A band from 40 to 60
    // touches neither edge and changes nothing.
    if (v.top <= b.top && v.bottom > b.top) b.top = v.bottom;
    if (v.bottom >= b.bottom && v.top < b.bottom) b.bottom = v.top;
  } else if (v.top <= b.top && v.bottom >= b.bottom) {
    if (v.left <= b.left && v.right > b.left) b.left = v.right;
    if (v.right >= b.right && v.left < b.right) b.right = v.left;
  }
  // Counted even when no edge moved, so SendPaint keeps the remainder instead of clearing it.
  ++w->update.validations;
  if (plat::IsEmpty(b)) plat::ValidateWindow(hwnd);
}

void UpdateWindow(HWND hwnd) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr || !plat::CanPaint(*w)) return;
  plat::Pin pin(w);
  if (!w->update.empty) plat::SendPaint(hwnd);
  if (!w->alive) return;
  // Painting may have changed the child list, so it is copied only now; a child destroyed during
  // the loop fails its lookup and is skipped.
  const std::vector<HWND> children = w->children;
  for (HWND child : children)
    UpdateWindow(child);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL /*erase*/) {
  RECT bounds;
  if (!plat::GetUpdateBounds(hwnd, &bounds, nullptr)) {
    if (rect != nullptr) *rect = RECT{};
    return FALSE;
  }
  if (rect != nullptr) *rect = bounds;
  return TRUE;
}
