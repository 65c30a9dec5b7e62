// Scrolling what a DC shows (ScrollDC) and a window's image (ScrollWindow):
// the pixels move, and the part they leave is what must be painted again.
#include <cstdint>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/api/screen.h"
#include "platform/core/core.h"
#include "platform/qt/painter_common.h"

namespace plat {
namespace {

RECT Offset(RECT r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The part of `area` the moved pixels do not cover, as one rectangle: a
// strip for a move along one axis, all of it for a move along both (the
// bounding box of the L they leave).
RECT Uncovered(const RECT& area, const RECT& moved, int dx, int dy) {
  if (RectEmpty(moved) || (dx != 0 && dy != 0)) return area;
  if (dy > 0) return RECT{area.left, area.top, area.right, moved.top};
  if (dy < 0) return RECT{area.left, moved.bottom, area.right, area.bottom};
  if (dx > 0) return RECT{area.left, area.top, moved.left, area.bottom};
  if (dx < 0) return RECT{moved.right, area.top, area.right, area.bottom};
  return RECT{};
}

// Moves the pixels of `area` by (dx, dy), inside `area` only; returns what
// they left uncovered. All in device pixels.
RECT MovePixels(PaintOp& op, QImage& image, const RECT& area, int dx, int dy) {
  const RECT moved = Intersect(Offset(area, dx, dy), area);
  if (!RectEmpty(moved)) {
    const QImage source = image.copy(ToQRect(Offset(moved, -dx, -dy)));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(moved.left, moved.top, source);
  }
  op.Touch(area);
  return Uncovered(area, moved, dx, dy);
}

}  // namespace
}  // namespace plat

// Only what lies inside both `scroll` (nullptr: everything the DC shows)
// and `clip` (nullptr: the scroll rectangle) changes. The region argument is
// not kept (the layer has no regions); `update` gets the uncovered part's
// bounds in logical units.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN /*update_region*/,
              RECT* update) {
  plat::DeviceContext* d = plat::FindDc(dc);
  if (d == nullptr || d->target == nullptr) return FALSE;
  if (update != nullptr) *update = RECT{};
  plat::PaintOp op(*d);
  QImage* image = op.pixels();
  if (image == nullptr) return TRUE;  // Nothing shown, nothing moves.
  const SIZE extent = d->target->Extent();
  RECT area =
      scroll != nullptr ? plat::ToDevice(d->state, *scroll) : RECT{0, 0, extent.cx, extent.cy};
  if (clip != nullptr) area = plat::Intersect(area, plat::ToDevice(d->state, *clip));
  area = plat::Intersect(area, op.clip());
  if (plat::RectEmpty(area)) return TRUE;
  const POINT origin = plat::ToDevice(d->state, POINT{0, 0});
  const POINT step = plat::ToDevice(d->state, POINT{dx, dy});
  const RECT left = plat::MovePixels(op, *image, area, step.x - origin.x, step.y - origin.y);
  if (update != nullptr && !plat::RectEmpty(left)) {
    const POINT a = plat::ToLogical(d->state, POINT{left.left, left.top});
    const POINT b = plat::ToLogical(d->state, POINT{left.right, left.bottom});
    *update = RECT{a.x, a.y, b.x, b.y};
  }
  return TRUE;
}

// The client area (or `scroll` of it) moves by (dx, dy) within `clip`; the
// part left uncovered is invalidated (and erased). A pending update region
// moves with the pixels. Scrolling the whole client area also moves the
// children.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  if (!IsWindow(hwnd) || (dx == 0 && dy == 0)) return;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT area = scroll != nullptr ? plat::Intersect(*scroll, client) : client;
  if (clip != nullptr) area = plat::Intersect(area, *clip);
  RECT pending;
  bool erase = false;
  const bool has_pending = plat::GetUpdateBounds(hwnd, &pending, &erase);
  const HDC dc = GetDC(hwnd);
  RECT left{};
  if (dc && !plat::RectEmpty(area)) ScrollDC(dc, dx, dy, &area, nullptr, nullptr, &left);
  if (dc) ReleaseDC(hwnd, dc);
  if (has_pending) {
    const RECT moved = plat::Intersect(
        RECT{pending.left + dx, pending.top + dy, pending.right + dx, pending.bottom + dy}, area);
    if (!plat::RectEmpty(moved)) plat::InvalidateWindow(hwnd, &moved, erase);
  }
  if (!plat::RectEmpty(left)) plat::InvalidateWindow(hwnd, &left, true);
  if (scroll != nullptr) return;
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return;
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    const plat::WindowRecord* c = plat::FindWindowRecord(child);
    if (c == nullptr) continue;
    SetWindowPos(child, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  }
}
