// Mapping modes: window and viewport origins and extents, and the
// conversions between logical units and device pixels.
//
//   device = (logical - window origin) * viewport extent / window extent
//            + viewport origin
//
// rounded to the nearest pixel, halves away from zero (MulDiv). MM_TEXT keeps
// both extents at 1; MM_ISOTROPIC shrinks the viewport extent on the axis
// that would otherwise scale more, keeping the signs, so a logical unit is as
// wide as it is high.
#include <cstdlib>

#include "platform/gdi/gdi_state.h"

namespace plat {
namespace {

// Converts between logical units and device pixels, and serves the calls that set or report a DC's
// mapping. MapAxis handles both directions: ToDevice passes the window side as the source and the
// viewport side as the goal, and ToLogical swaps them. With window origin 10 and extent 100,
// viewport origin 5 and extent 200, logical 60 becomes 50 * 200 / 100 + 5 = 105, and 105 maps back
// to 60. Extents act as divisors, so SetExtent refuses zero, and it and SetMapMode both finish
// with MakeIsotropic.
int MapAxis(int value, int from_origin, int from_extent, int to_extent, int to_origin) {
  return MulDiv(value - from_origin, to_extent, from_extent) + to_origin;
}

int Sign(int value) {
  return value < 0 ? -1 : 1;
}

// Window 100 x 100 with viewport 200 x 50 compares 20000 with 5000, so the x extent shrinks to 100
// * 50 / 100 = 50. The reduced value overwrites the one that was set, and later changes start from
// it. The products are long long because two int extents can overflow an int.
void MakeIsotropic(DcState& state) {
  if (state.map_mode != MM_ISOTROPIC) return;
  const long long wx = std::llabs(state.window_ext.cx);
  const long long wy = std::llabs(state.window_ext.cy);
  const long long vx = std::llabs(state.viewport_ext.cx);
  const long long vy = std::llabs(state.viewport_ext.cy);
  // Compare vx / wx with vy / wy without dividing.
  if (vx * wy < vy * wx) {
    state.viewport_ext.cy =
        Sign(state.viewport_ext.cy) *
        MulDiv(static_cast<int>(wy), static_cast<int>(vx), static_cast<int>(wx));
  } else if (vx * wy > vy * wx) {
    state.viewport_ext.cx =
        Sign(state.viewport_ext.cx) *
        MulDiv(static_cast<int>(wx), static_cast<int>(vy), static_cast<int>(wy));
  }
}

// Each value is cut to its low 16 bits, x in the low word: (3, -2) packs to 0xFFFE0003.
DWORD Pack(int x, int y) {
  return static_cast<DWORD>(MAKELONG(LOWORD(x), LOWORD(y)));
}

DcState* StateOf(HDC dc) {
  DeviceContext* record = FindDc(dc);
  return record == nullptr ? nullptr : &record->state;
}

// Unlike extents, origins may be changed in every mapping mode, MM_TEXT included.
bool SetOrigin(HDC dc, POINT DcState::*field, int x, int y, POINT* previous) {
  DcState* state = StateOf(dc);
  if (state == nullptr) return false;
  if (previous != nullptr) *previous = state->*field;
  state->*field = POINT{x, y};
  return true;
}

bool SetExtent(HDC dc, SIZE DcState::*field, int x, int y, SIZE* previous) {
  DcState* state = StateOf(dc);
  if (state == nullptr) return false;
  // Written before the checks below, so the caller receives the current extent even when the
  // change is refused.
  if (previous != nullptr) *previous = state->*field;
  if (state->map_mode == MM_TEXT || x == 0 || y == 0) return false;
  state->*field = SIZE{x, y};
  MakeIsotropic(*state);
  return true;
}

template <typename T>
bool Get(HDC dc, T DcState::*field, T* out) {
  const DcState* state = StateOf(dc);
  if (state == nullptr || out == nullptr) return false;
  *out = state->*field;
  return true;
}

DWORD PackPoint(const POINT& p) {
  return Pack(p.x, p.y);
}

DWORD PackSize(const SIZE& s) {
  return Pack(s.cx, s.cy);
}

}  // namespace

POINT ToDevice(const DcState& state, POINT point) {
  return POINT{MapAxis(point.x, state.window_org.x, state.window_ext.cx, state.viewport_ext.cx,
                       state.viewport_org.x),
               MapAxis(point.y, state.window_org.y, state.window_ext.cy, state.viewport_ext.cy,
                       state.viewport_org.y)};
}

POINT ToLogical(const DcState& state, POINT point) {
  return POINT{MapAxis(point.x, state.viewport_org.x, state.viewport_ext.cx, state.window_ext.cx,
                       state.window_org.x),
               MapAxis(point.y, state.viewport_org.y, state.viewport_ext.cy, state.window_ext.cy,
                       state.window_org.y)};
}

// Extents of opposite sign flip an axis: with window extent 1 and viewport extent -1, top 0 and
// bottom 10 map to 0 and -10, which are then put in order.
RECT ToDevice(const DcState& state, const RECT& rect) {
  const POINT a = ToDevice(state, POINT{rect.left, rect.top});
  const POINT b = ToDevice(state, POINT{rect.right, rect.bottom});
  return NormalizedRect(RECT{a.x, a.y, b.x, b.y});
}

// Lengths are scaled without the origins, and the sign of a flipped axis is dropped. A width of 3
// at viewport 1 over window 2 is 1.5 and becomes 2.
int WidthToDevice(const DcState& state, int width) {
  return std::abs(MulDiv(width, state.viewport_ext.cx, state.window_ext.cx));
}

int HeightToDevice(const DcState& state, int height) {
  return std::abs(MulDiv(height, state.viewport_ext.cy, state.window_ext.cy));
}

int WidthToLogical(const DcState& state, int width) {
  return std::abs(MulDiv(width, state.window_ext.cx, state.viewport_ext.cx));
}

int HeightToLogical(const DcState& state, int height) {
  return std::abs(MulDiv(height, state.window_ext.cy, state.viewport_ext.cy));
}

}  // namespace plat

int SetMapMode(HDC dc, int mode) {
  plat::DcState* state = plat::StateOf(dc);
  if (state == nullptr) return 0;
  if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return 0;
  const int previous = state->map_mode;
  state->map_mode = mode;
  // MM_TEXT needs both extents at 1, and SetExtent refuses to change them in this mode, so they
  // are reset here. The origins are kept.
  if (mode == MM_TEXT) {
    state->window_ext = SIZE{1, 1};
    state->viewport_ext = SIZE{1, 1};
  }
  plat::MakeIsotropic(*state);
  return previous;
}

int GetMapMode(HDC dc) {
  const plat::DcState* state = plat::StateOf(dc);
  return state == nullptr ? 0 : state->map_mode;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  return plat::SetOrigin(dc, &plat::DcState::window_org, x, y, previous) ? TRUE : FALSE;
}
BOOL GetWindowOrgEx(HDC dc, POINT* origin) {
  return plat::Get(dc, &plat::DcState::window_org, origin) ? TRUE : FALSE;
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  return plat::SetOrigin(dc, &plat::DcState::viewport_org, x, y, previous) ? TRUE : FALSE;
}
BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
  return plat::Get(dc, &plat::DcState::viewport_org, origin) ? TRUE : FALSE;
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
  return plat::SetExtent(dc, &plat::DcState::window_ext, x, y, previous) ? TRUE : FALSE;
}
BOOL GetWindowExtEx(HDC dc, SIZE* extent) {
  return plat::Get(dc, &plat::DcState::window_ext, extent) ? TRUE : FALSE;
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
  return plat::SetExtent(dc, &plat::DcState::viewport_ext, x, y, previous) ? TRUE : FALSE;
}
BOOL GetViewportExtEx(HDC dc, SIZE* extent) {
  return plat::Get(dc, &plat::DcState::viewport_ext, extent) ? TRUE : FALSE;
}

DWORD SetWindowOrg(HDC dc, int x, int y) {
  POINT previous;
  // A previous origin of (0, 0) also packs to 0, so this form cannot tell it from failure;
  // SetWindowOrgEx can.
  return SetWindowOrgEx(dc, x, y, &previous) ? plat::PackPoint(previous) : 0;
}
DWORD GetWindowOrg(HDC dc) {
  POINT origin;
  return GetWindowOrgEx(dc, &origin) ? plat::PackPoint(origin) : 0;
}
DWORD SetViewportOrg(HDC dc, int x, int y) {
  POINT previous;
  return SetViewportOrgEx(dc, x, y, &previous) ? plat::PackPoint(previous) : 0;
}
DWORD GetViewportOrg(HDC dc) {
  POINT origin;
  return GetViewportOrgEx(dc, &origin) ? plat::PackPoint(origin) : 0;
}
DWORD SetWindowExt(HDC dc, int x, int y) {
  SIZE previous;
  // A refused change returns 0 here, although SetWindowExtEx has filled in the previous extent.
  return SetWindowExtEx(dc, x, y, &previous) ? plat::PackSize(previous) : 0;
}
DWORD GetWindowExt(HDC dc) {
  SIZE extent;
  return GetWindowExtEx(dc, &extent) ? plat::PackSize(extent) : 0;
}
DWORD SetViewportExt(HDC dc, int x, int y) {
  SIZE previous;
  return SetViewportExtEx(dc, x, y, &previous) ? plat::PackSize(previous) : 0;
}
DWORD GetViewportExt(HDC dc) {
  SIZE extent;
  return GetViewportExtEx(dc, &extent) ? plat::PackSize(extent) : 0;
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  const plat::DcState* state = plat::StateOf(dc);
  // A null array is accepted when count is 0. Points are converted in place, so the input is
  // overwritten.
  if (state == nullptr || (points == nullptr && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i)
    points[i] = plat::ToDevice(*state, points[i]);
  return TRUE;
}

// Rounding means this does not always undo LPtoDP: with window extent 1 and viewport extent 2,
// device 1 gives 0.5, rounded to logical 1, which maps to device 2.
BOOL DPtoLP(HDC dc, POINT* points, int count) {
  const plat::DcState* state = plat::StateOf(dc);
  if (state == nullptr || (points == nullptr && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i)
    points[i] = plat::ToLogical(*state, points[i]);
  return TRUE;
}
