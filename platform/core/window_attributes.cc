// What a window keeps and shows: its window words and longs, its text, its
// visibility, enabled state, position and size, and the default procedure
// that answers for every window what its own procedure passes on.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/api/controls.h"
#include "platform/api/gdi.h"
#include "platform/api/input.h"
#include "platform/core/core.h"
#include "platform/core/window_pin.h"
#include "platform/core/word_bytes.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {
namespace {

bool IsIntResource(LPCSTR name) {
  return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

RECT InsetsOf(const WindowRecord& w) {
  const WindowBackend* backend = window_backend();
  return backend != nullptr ? backend->FrameInsets(w.style, w.ex_style) : RECT{};
}

void NotifyBackend(void (WindowBackend::*what)(WindowRecord&), WindowRecord& w) {
  if (WindowBackend* backend = window_backend()) (backend->*what)(w);
}

void SetText(WindowRecord& w, LPCSTR text) {
  w.text = (text == nullptr || IsIntResource(text)) ? std::string() : std::string(text);
  NotifyBackend(&WindowBackend::OnTextChanged, w);
}

LRESULT OnGetText(const WindowRecord& w, WPARAM size, LPARAM lparam) {
  auto* buffer = reinterpret_cast<char*>(lparam);
  if (buffer == nullptr || size == 0) return 0;
  const std::size_t n = std::min<std::size_t>(w.text.size(), size - 1u);
  std::copy_n(w.text.data(), n, buffer);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

WORD SetWordAt(WindowRecord& w, int offset, WORD value) {
  WORD previous = 0;
  switch (offset) {
    case GWW_ID:
      previous = w.id;
      w.id = value;
      return previous;
    case GWW_HINSTANCE:
      previous = w.instance.value();
      w.instance = HINSTANCE(value);
      return previous;
    case GWW_HWNDPARENT:
      // A top-level window may change its owner; a child changes its parent
      // only by being made again.
      if ((w.style & WS_CHILD) != 0) return 0;
      previous = w.owner.value();
      w.owner = HWND(value);
      return previous;
  }
  return WriteWord(w.extra, offset, value).value_or(0);
}

LONG SetLongAt(WindowRecord& w, int offset, LONG value) {
  LONG previous = 0;
  switch (offset) {
    case GWL_WNDPROC: {
      // Only a token the layer gave out names a procedure.
      const WNDPROC proc = ProcFromToken(value);
      if (proc == nullptr) return 0;
      previous = ProcToken(w.proc);
      w.proc = proc;
      return previous;
    }
    case GWL_STYLE:
      previous = static_cast<LONG>(w.style);
      w.style = static_cast<DWORD>(value);
      NotifyBackend(&WindowBackend::OnStyleChanged, w);
      return previous;
    case GWL_EXSTYLE:
      previous = static_cast<LONG>(w.ex_style);
      w.ex_style = static_cast<DWORD>(value);
      NotifyBackend(&WindowBackend::OnStyleChanged, w);
      return previous;
  }
  return WriteLong(w.extra, offset, value).value_or(0);
}

// With `repaint`, a moved child leaves its old place to be painted by its
// parent; a window that changed size paints itself whole.
void InvalidateAfterMove(WindowRecord& w, const RECT& old, bool repaint) {
  if (!repaint || (w.style & WS_VISIBLE) == 0) return;
  const bool moved = old.left != w.rect.left || old.top != w.rect.top;
  const bool resized = old.right - old.left != w.rect.right - w.rect.left ||
                       old.bottom - old.top != w.rect.bottom - w.rect.top;
  if (!moved && !resized) return;
  if ((w.style & WS_CHILD) != 0) InvalidateWindow(w.parent, &old, true);
  if (resized) InvalidateWindow(w.self, nullptr, true);
}

// WM_SETCURSOR: a child's parent may choose first; in the client area the
// class cursor of the window under the pointer (wParam) applies, so a
// parent passing the message on still gives its child the child's cursor.
LRESULT OnSetCursor(const WindowRecord& w, WPARAM wparam, LPARAM lparam) {
  if ((w.style & WS_CHILD) != 0 && SendMessage(w.parent, WM_SETCURSOR, wparam, lparam) != 0) {
    return TRUE;
  }
  if (static_cast<std::int16_t>(LOWORD(lparam)) != HTCLIENT) return FALSE;
  const WindowRecord* under = FindWindowRecord(HWND(wparam));
  const HCURSOR cursor = (under != nullptr ? under : &w)->window_class->cursor;
  if (!cursor) return FALSE;
  SetCursor(cursor);
  return TRUE;
}

// The colours a control paints with when its parent has no wishes: the
// window colours, or the scroll bar's.
LRESULT OnCtlColor(WPARAM wparam, LPARAM lparam) {
  const HDC dc(wparam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (HIWORD(lparam) == CTLCOLOR_SCROLLBAR) {
    SetBkColor(dc, RGB(255, 255, 255));
    return GetSysColorBrush(COLOR_SCROLLBAR).value();
  }
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW).value();
}

// WM_SYSCOMMAND: closing, and the keyboard menu. No window has a menu, so
// an Alt+letter that reaches here only beeps (Alt+Space would open the
// system menu, which is not kept).
LRESULT OnSysCommand(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  switch (wparam & 0xFFF0) {
    case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
    case SC_KEYMENU:
      if (LOWORD(lparam) != ' ') MessageBeep(0);
      return 0;
  }
  return 0;
}

LRESULT OnSysChar(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  if ((static_cast<DWORD>(lparam) & KF_ALTDOWN) == 0) {
    if (wparam != VK_ESCAPE) MessageBeep(0);
    return 0;
  }
  if (wparam == VK_TAB || wparam == VK_ESCAPE) return 0;
  SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, wparam);
  return 0;
}

LRESULT OnSysKeyDown(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  if (wparam == VK_F4 && (static_cast<DWORD>(lparam) & KF_ALTDOWN) != 0) {
    SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return 0;
}

WPARAM SizeKind(const WindowRecord& w) {
  if ((w.style & WS_MAXIMIZE) != 0) return SIZE_MAXIMIZED;
  if ((w.style & WS_MINIMIZE) != 0) return SIZE_MINIMIZED;
  return SIZE_RESTORED;
}

}  // namespace

HWND TopLevelOf(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  while (w != nullptr && (w->style & WS_CHILD) != 0) {
    const WindowRecord* up = FindWindowRecord(w->parent);
    if (up == nullptr) break;
    w = up;
  }
  return w == nullptr ? HWND() : w->self;
}

}  // namespace plat

WORD GetWindowWord(HWND hwnd, int offset) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  switch (offset) {
    case GWW_ID: return w->id;
    case GWW_HINSTANCE: return w->instance.value();
    case GWW_HWNDPARENT: return ((w->style & WS_CHILD) != 0 ? w->parent : w->owner).value();
  }
  return plat::ReadWord(w->extra, offset).value_or(0);
}

WORD SetWindowWord(HWND hwnd, int offset, WORD value) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  return w == nullptr ? 0 : plat::SetWordAt(*w, offset, value);
}

LONG GetWindowLong(HWND hwnd, int offset) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  switch (offset) {
    case GWL_WNDPROC: return plat::ProcToken(w->proc);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
  }
  return plat::ReadLong(w->extra, offset).value_or(0);
}

LONG SetWindowLong(HWND hwnd, int offset, LONG value) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  return w == nullptr ? 0 : plat::SetLongAt(*w, offset, value);
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int offset) {
  if (offset != GWLP_USERDATA) return GetWindowLong(hwnd, offset);
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  return w == nullptr ? 0 : w->user_data;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int offset, LONG_PTR value) {
  if (offset != GWLP_USERDATA) return SetWindowLong(hwnd, offset, static_cast<LONG>(value));
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  const LONG_PTR previous = w->user_data;
  w->user_data = value;
  return previous;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  const auto room = static_cast<WPARAM>(std::min(size, 0xFFFF));  // WPARAM is 16-bit.
  return SendMessage(hwnd, WM_GETTEXT, room, reinterpret_cast<LPARAM>(buffer));
}

int GetWindowTextLength(HWND hwnd) {
  return SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

BOOL ShowWindow(HWND hwnd, int command) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return FALSE;
  plat::Pin pin(w);
  const bool was_visible = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (was_visible != show) {
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!w->alive) return was_visible ? TRUE : FALSE;
    if (show) {
      w->style |= WS_VISIBLE;
    } else {
      w->style &= ~WS_VISIBLE;
    }
  }
  if (plat::WindowBackend* backend = plat::window_backend()) backend->OnShow(*w, command);
  if (was_visible != show && w->alive) {
    if (show) {
      plat::InvalidateTree(hwnd);
    } else {
      // A hidden child hands the focus to its parent; what it covered
      // shows again.
      plat::MoveFocusOutOf(hwnd, (w->style & WS_CHILD) != 0 ? w->parent : HWND());
      plat::ReleaseCaptureInside(hwnd);
      plat::InvalidateUnder(*w);
    }
  }
  return was_visible ? TRUE : FALSE;
}

// Visible means the window and every parent above it have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  while (w != nullptr) {
    if ((w->style & WS_VISIBLE) == 0) return FALSE;
    if ((w->style & WS_CHILD) == 0) return TRUE;
    w = plat::FindWindowRecord(w->parent);
  }
  return FALSE;
}

// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return FALSE;
  plat::Pin pin(w);
  const bool was_disabled = (w->style & WS_DISABLED) != 0;
  if (was_disabled == (enable == FALSE)) return was_disabled ? TRUE : FALSE;
  if (enable != FALSE) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window can hold neither the focus nor the capture.
    if (GetFocus() == hwnd) SetFocus(nullptr);
    plat::ReleaseCaptureInside(hwnd);
    if (!w->alive) return FALSE;
  }
  plat::NotifyBackend(&plat::WindowBackend::OnEnable, *w);
  SendMessage(hwnd, WM_ENABLE, enable != FALSE ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// WM_MOVE then WM_SIZE, each only when it changed, as the original's
// default handling of a position change sends them.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return FALSE;
  plat::Pin pin(w);
  const RECT old = w->rect;
  w->rect = RECT{x, y, x + width, y + height};
  plat::NotifyBackend(&plat::WindowBackend::OnMove, *w);
  plat::InvalidateAfterMove(*w, old, repaint != FALSE);
  if (old.left != x || old.top != y) {
    const RECT insets = plat::InsetsOf(*w);
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(LOWORD(x + insets.left), LOWORD(y + insets.top)));
    if (!w->alive) return TRUE;
  }
  if (old.right - old.left != width || old.bottom - old.top != height) {
    RECT client;
    GetClientRect(hwnd, &client);
    SendMessage(hwnd, WM_SIZE, plat::SizeKind(*w),
                MAKELPARAM(LOWORD(client.right), LOWORD(client.bottom)));
  }
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = w->rect;
  if ((w->style & WS_CHILD) != 0) {
    if (plat::FindWindowRecord(w->parent) != nullptr) {
      const POINT origin = plat::ClientOriginOnScreen(w->parent);
      rect->left += origin.x;
      rect->right += origin.x;
      rect->top += origin.y;
      rect->bottom += origin.y;
    }
  }
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  const RECT insets = plat::InsetsOf(*w);
  const int width = w->rect.right - w->rect.left - insets.left - insets.right;
  const int height = w->rect.bottom - w->rect.top - insets.top - insets.bottom;
  *rect = RECT{0, 0, std::max(width, 0), std::max(height, 0)};
  return TRUE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  switch (message) {
    case WM_NCCREATE: {
      // The title comes from here, so a procedure that answers WM_NCCREATE
      // itself leaves its window without one, as on the original.
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
      if (cs != nullptr) plat::SetText(*w, cs->lpszName);
      return TRUE;
    }
    case WM_SETTEXT: plat::SetText(*w, reinterpret_cast<LPCSTR>(lparam)); return TRUE;
    case WM_GETTEXT: return plat::OnGetText(*w, wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: plat::DefaultPaint(hwnd); return 0;
    case WM_ERASEBKGND: return plat::DefaultEraseBackground(hwnd, HDC(wparam));
    case WM_SETREDRAW: plat::SetRedraw(hwnd, wparam != 0); return 0;
    case WM_SETCURSOR: return plat::OnSetCursor(*w, wparam, lparam);
    case WM_CTLCOLOR: return plat::OnCtlColor(wparam, lparam);
    case WM_SYSCOMMAND: return plat::OnSysCommand(hwnd, wparam, lparam);
    case WM_SYSCHAR: return plat::OnSysChar(hwnd, wparam, lparam);
    case WM_SYSKEYDOWN: return plat::OnSysKeyDown(hwnd, wparam, lparam);
    case WM_NCACTIVATE: return TRUE;
    case WM_NCHITTEST: return 1;      // HTCLIENT: the core has no frame to hit.
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE.
  }
  return 0;
}
