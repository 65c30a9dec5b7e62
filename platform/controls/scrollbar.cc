// The scroll-bar control: its range and position are the SB_CTL scroll bar
// of its window (screen.h); with the focus, the arrow keys and Page Up and
// Down move it as its owner decides, like the mouse on the screen does.
#include <cstdint>

#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"

namespace plat {
namespace {

bool Vertical(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  return w != nullptr && (w->style & SBS_VERT) != 0;
}

// The scroll code of a key, or -1 for a key that does not scroll.
int CodeOfKey(WPARAM vk) {
  switch (vk) {
    case VK_UP:
    case VK_LEFT: return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
  }
  return -1;
}

}  // namespace

void SendScrollMessage(HWND hwnd, int bar, WPARAM code, int pos) {
  const auto position = static_cast<WORD>(static_cast<std::int16_t>(pos));
  if (bar == SB_CTL) {
    SendMessage(GetParent(hwnd), Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, code,
                MAKELPARAM(position, hwnd.value()));
    return;
  }
  SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(position, 0));
}

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN: {
      const int code = CodeOfKey(wparam);
      if (code >= 0) SendScrollMessage(hwnd, SB_CTL, static_cast<WPARAM>(code), 0);
      return 0;
    }
    case WM_KEYUP:
      if (CodeOfKey(wparam) >= 0) SendScrollMessage(hwnd, SB_CTL, SB_ENDSCROLL, 0);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
    case WM_ERASEBKGND: return TRUE;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace plat
