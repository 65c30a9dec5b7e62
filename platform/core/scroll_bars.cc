// Scroll bars: the range and position of a window's own bars and of a
// scroll-bar control. A window's bar shows while its range is not empty;
// showing or hiding it changes the client area, which the window hears as
// WM_SIZE.
#include <algorithm>

#include "platform/api/screen.h"
#include "platform/core/core.h"
#include "platform/core/window_pin.h"

namespace plat {
namespace {

ScrollBarState* BarOf(HWND hwnd, int bar) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr || bar < SB_HORZ || bar > SB_CTL) return nullptr;
  return &w->scroll[bar];
}

int Clamp(const ScrollBarState& s, int pos) {
  return std::clamp(pos, std::min(s.min, s.max), std::max(s.min, s.max));
}

DWORD StyleBit(int bar) {
  return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

// Shows or hides a window's own bars (`bits`: WS_HSCROLL, WS_VSCROLL or
// both); the window hears the new client size.
void ShowBars(WindowRecord& w, DWORD bits, bool show) {
  const DWORD style = show ? (w.style | bits) : (w.style & ~bits);
  if (style == w.style) return;
  Pin pin(&w);
  w.style = style;
  if (WindowBackend* backend = window_backend()) backend->OnStyleChanged(w);
  RECT client;
  GetClientRect(w.self, &client);
  const WPARAM kind = (w.style & WS_MAXIMIZE) != 0   ? SIZE_MAXIMIZED
                      : (w.style & WS_MINIMIZE) != 0 ? SIZE_MINIMIZED
                                                     : SIZE_RESTORED;
  SendMessage(w.self, WM_SIZE, kind, MAKELPARAM(LOWORD(client.right), LOWORD(client.bottom)));
}

void Tell(HWND hwnd, int bar) {
  WindowRecord* w = FindWindowRecord(hwnd);
  WindowBackend* backend = window_backend();
  if (w != nullptr && backend != nullptr) backend->OnScrollBarChanged(*w, bar);
}

}  // namespace
}  // namespace plat

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL /*redraw*/) {
  plat::ScrollBarState* s = plat::BarOf(hwnd, bar);
  if (s == nullptr) return 0;
  const int previous = s->pos;
  s->pos = plat::Clamp(*s, pos);
  if (s->pos != previous) plat::Tell(hwnd, bar);
  return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
  const plat::ScrollBarState* s = plat::BarOf(hwnd, bar);
  return s == nullptr ? 0 : s->pos;
}

void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL /*redraw*/) {
  plat::ScrollBarState* s = plat::BarOf(hwnd, bar);
  if (s == nullptr) return;
  s->min = min;
  s->max = max;
  s->pos = plat::Clamp(*s, s->pos);
  plat::Tell(hwnd, bar);
  if (bar != SB_CTL) {
    if (plat::WindowRecord* w = plat::FindWindowRecord(hwnd)) {
      plat::ShowBars(*w, plat::StyleBit(bar), min != max);
    }
  }
}

void GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  const plat::ScrollBarState* s = plat::BarOf(hwnd, bar);
  if (min != nullptr) *min = s == nullptr ? 0 : s->min;
  if (max != nullptr) *max = s == nullptr ? 0 : s->max;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return;
  switch (bar) {
    case SB_HORZ: plat::ShowBars(*w, WS_HSCROLL, show != FALSE); return;
    case SB_VERT: plat::ShowBars(*w, WS_VSCROLL, show != FALSE); return;
    case SB_BOTH: plat::ShowBars(*w, WS_HSCROLL | WS_VSCROLL, show != FALSE); return;
    case SB_CTL: ShowWindow(hwnd, show != FALSE ? SW_SHOW : SW_HIDE); return;
  }
}
