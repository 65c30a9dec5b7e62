// The static control, painted through GDI as the original paints it: text
// on the brush its parent chooses with WM_CTLCOLOR (CTLCOLOR_STATIC), or on
// what the parent painted when the brush is the parent's own background
// (ShowsParentBackground), rectangles, frames, icons and bitmaps. Frames paint only their edge, so
// what a program draws inside one through GetDC stays until it draws again.
// A screen shows what is painted over the parent (the frame kinds and icons
// are transparent where they do not paint).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/api/gdi.h"
#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"

namespace plat {
namespace {

// Paints and answers messages for static controls, keeping a font, an icon and a bitmap handle per
// window. StaticProc attaches this state on WM_NCCREATE and passes later messages to Dispatch.
// Setting text, an icon or a bitmap only stores the value and invalidates the window; the drawing
// happens in OnPaint, which picks text, bitmap or shape by the style's type bits. StaticIcon gives
// the icon to code outside, since OnPaint leaves it undrawn.
class StaticState : public ControlState {
 public:
  HFONT font;
  HICON icon;
  HBITMAP bitmap;
};

StaticState* StateOf(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? nullptr : dynamic_cast<StaticState*>(w->control.get());
}

// Turns the style into DrawText flags. SS_SIMPLE gives one line without wrapping or tab expansion,
// SS_LEFTNOWORDWRAP expands tabs but does not wrap, and the final return serves SS_LEFT.
UINT TextFormat(DWORD style) {
  UINT format = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: return format | DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
    case SS_RIGHT: return format | DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS;
    case SS_SIMPLE: return format | DT_LEFT | DT_SINGLELINE;
    case SS_LEFTNOWORDWRAP: return format | DT_LEFT | DT_EXPANDTABS;
  }
  return format | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
}

// OnPaint sends kinds missing here, other than bitmaps and icons, to PaintShape, so a new text
// kind must be added here as well as in TextFormat.
bool IsTextKind(DWORD kind) {
  return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
         kind == SS_LEFTNOWORDWRAP;
}

// What the parent painted under the static, as its background: the
// parent is painted first when it is due, so the picture is its latest.
void CopyParentUnder(HWND hwnd, HDC dc, const RECT& client) {
  const HWND parent = GetParent(hwnd);
  if (GetUpdateBounds(parent, nullptr, nullptr)) SendPaint(parent);
  POINT at{0, 0};
  ClientToScreen(hwnd, &at);
  ScreenToClient(parent, &at);
  const HDC from = GetDC(parent);
  BitBlt(dc, 0, 0, client.right, client.bottom, from, at.x, at.y, SRCCOPY);
  ReleaseDC(parent, from);
}

void PaintText(const WindowRecord& w, const StaticState& s, HDC dc, const RECT& client) {
  const LRESULT answer = SendMessage(GetParent(w.self), WM_CTLCOLOR, dc.value(),
                                     MAKELPARAM(w.self.value(), CTLCOLOR_STATIC));
  const HBRUSH brush(static_cast<std::uint16_t>(answer));
  if (ShowsParentBackground(w.self, brush)) {
    CopyParentUnder(w.self, dc, client);
    SetBkMode(dc, TRANSPARENT);  // The text stands on that picture too.
  } else {
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
  }
  if ((w.style & WS_DISABLED) != 0) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const HFONT old = SelectObject(dc, s.font ? s.font : HFONT(GetStockObject(SYSTEM_FONT)));
  RECT area = client;
  DrawText(dc, w.text.c_str(), -1, &area, TextFormat(w.style));
  SelectObject(dc, old);
}

COLORREF ShadeOf(DWORD kind) {
  switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME: return GetSysColor(COLOR_WINDOWFRAME);
    case SS_GRAYRECT:
    case SS_GRAYFRAME: return GetSysColor(COLOR_BTNSHADOW);
  }
  // White kinds have no case of their own and end here.
  return GetSysColor(COLOR_WINDOW);
}

void PaintShape(DWORD kind, HDC dc, const RECT& client) {
  // The brush is made for this one paint and deleted below; without that, each repaint would leak
  // a GDI object.
  const HBRUSH brush = CreateSolidBrush(ShadeOf(kind));
  if (kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME) {
    FrameRect(dc, &client, brush);
  } else {
    FillRect(dc, &client, brush);
  }
  DeleteObject(brush);
}

void PaintBitmap(HBITMAP bitmap, HDC dc) {
  if (!bitmap) return;
  BITMAP info;
  // Supplies the size for the copy and stops if the handle does not name a bitmap. The image is
  // drawn unscaled from the top left corner.
  if (GetObject(bitmap, sizeof info, &info) == 0) return;
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP old = SelectObject(memory, bitmap);
  BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory DC before that DC is deleted, since it belongs to the
  // control's user and lives on.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void OnPaint(const WindowRecord& w, const StaticState& s) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(w.self, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(w.self, &client);
  const DWORD kind = w.style & SS_TYPEMASK;
  if (IsTextKind(kind)) {
    PaintText(w, s, dc, client);
  } else if (kind == SS_BITMAP) {
    PaintBitmap(s.bitmap, dc);
  } else if (kind != SS_ICON) {  // The icon is the screen's to draw.
    PaintShape(kind, dc, client);
  }
  EndPaint(w.self, &paint);
}

// SS_ICON's text names the icon, as a dialog template gives it.
void OnCreate(const WindowRecord& w, StaticState& s, LPARAM lparam) {
  if ((w.style & SS_TYPEMASK) != SS_ICON) return;
  const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
  if (cs != nullptr && cs->lpszName != nullptr) s.icon = LoadIcon(w.instance, cs->lpszName);
}

LRESULT Dispatch(WindowRecord& w, StaticState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND hwnd = w.self;
  switch (message) {
    case WM_CREATE: OnCreate(w, s, lparam); return 0;
    case WM_PAINT: OnPaint(w, s); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_SETTEXT: {
      // The default procedure stores the new text first; the repaint that follows then reads it
      // from the window record.
      const LRESULT result = DefWindowProc(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFONT:
      s.font = HFONT(wparam);
      // For WM_SETFONT, lparam says whether to redraw at once.
      if (lparam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return s.font.value();
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Lets mouse input pass through to the window underneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case STM_SETICON: {
      // The old handle is returned, not destroyed, so the caller can free it. STM_SETIMAGE does
      // the same for bitmaps.
      const HICON previous = s.icon;
      s.icon = HICON(wparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous.value();
    }
    case STM_GETICON: return s.icon.value();
    case STM_SETIMAGE: {
      // Other image types are refused with 0 and change nothing.
      if (wparam != IMAGE_BITMAP) return 0;
      const HBITMAP previous = s.bitmap;
      s.bitmap = HBITMAP(static_cast<std::uint16_t>(lparam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous.value();
    }
    case STM_GETIMAGE: return wparam == IMAGE_BITMAP ? s.bitmap.value() : s.icon.value();
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

// Gives a null icon handle when the window is unknown or is not a static control.
HICON StaticIcon(HWND hwnd) {
  const StaticState* s = StateOf(hwnd);
  return s == nullptr ? HICON() : s->icon;
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) {
    w->control = std::make_unique<StaticState>();
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  auto* state = dynamic_cast<StaticState*>(w->control.get());
  // Until WM_NCCREATE has attached the state, messages get default handling.
  if (state == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  return Dispatch(*w, *state, message, wparam, lparam);
}

}  // namespace plat
