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
  int page = 0;   // On a printer DC, the page drawn on (1 for the first); else 0.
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

// Printed documents. Every document a printer DC ended (EndDoc, AbortDoc, a
// stop by the abort procedure, or DeleteDC during it) is recorded here, so a
// test learns where its pages went even when the DC is gone. While
// LogPrintedPages is on, printer DCs made afterwards log their drawing, and
// the record holds it page by page.
struct PrintedDocument {
  std::string name;    // DOCINFO's lpszDocName, Windows-1252.
  std::string device;  // The printer's name (DEVNAMES' device).
  std::string path;    // The PDF file written (UTF-8); empty when aborted or sent to a printer.
  int pages = 0;       // Pages started.
  bool aborted = false;
  std::vector<std::vector<DrawCall>> page_calls;  // page_calls[0] is page 1.
};
QUIL_PLATFORM_EXPORT void LogPrintedPages(bool on);
// The records so far, oldest first; taking them empties the list.
QUIL_PLATFORM_EXPORT std::vector<PrintedDocument> TakePrintedDocuments();
// The PDF file the printer DC's document writes, or the one its last
// document wrote; empty when there is none (or the DC is not a printer's).
QUIL_PLATFORM_EXPORT std::string PrintOutputPath(HDC dc);
// The directory the PDF printer writes into, as the setting gives it now.
QUIL_PLATFORM_EXPORT std::string PrintFolder();

// Live DCs and GDI objects (stock objects not counted), for leak checks.
QUIL_PLATFORM_EXPORT int LiveDcCount();
QUIL_PLATFORM_EXPORT int LiveGdiObjectCount();
