// What tests use to look at drawing: a window rendered to pixels, and the
// draw log, a record of the GDI calls a DC received. Programs never call
// these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/types.h"

// A window as it shows: its image brought up to date (WM_PAINT is sent when
// the window needs painting) with its visible children drawn over it.
// Pixels are 0xAARRGGBB, row by row from the top. False for a handle that is
// not a window.
struct RenderedWindow {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
QUIL_PLATFORM_EXPORT bool RenderWindowPixels(HWND hwnd, RenderedWindow* out);

// One drawing call as the DC received it, after mapping: positions and sizes
// are device pixels. `rect` is the call's rectangle (for a line, left/top is
// where it starts and right/bottom where it ends); `color` the text colour
// for text, the pen colour for lines and outlines, the brush colour for
// fills; `face` and `font_height` (cell height in pixels) are set for text.
struct DrawCall {
  std::string op;  // "TextOut", "ExtTextOut", "DrawText", "LineTo", "Rectangle", ...
  RECT rect;
  std::string text;  // Windows-1252, as drawn (prefix characters removed).
  COLORREF color = 0;
  std::string face;
  int font_height = 0;
  DWORD rop = 0;  // Raster operation of blits; the ROP2 mode of pen drawing.
};
// One line for a failure message, e.g.
//   TextOut (10,20)-(48,35) "Hello" Liberation Sans 15px #000000
QUIL_PLATFORM_EXPORT std::string DescribeDrawCall(const DrawCall& call);

// Logging per DC, or per window: every DC made on a logged window afterwards
// (BeginPaint, GetDC, the owner-draw DC) logs into the window's record.
// Taking a log empties it; stopping keeps what was logged until taken.
QUIL_PLATFORM_EXPORT void StartDrawLog(HDC dc);
QUIL_PLATFORM_EXPORT std::vector<DrawCall> TakeDrawLog(HDC dc);
QUIL_PLATFORM_EXPORT void StartDrawLog(HWND hwnd);
QUIL_PLATFORM_EXPORT void StopDrawLog(HWND hwnd);
QUIL_PLATFORM_EXPORT std::vector<DrawCall> TakeDrawLog(HWND hwnd);

// Live DCs and GDI objects (stock objects not counted), for leak checks.
QUIL_PLATFORM_EXPORT int LiveDcCount();
QUIL_PLATFORM_EXPORT int LiveGdiObjectCount();
