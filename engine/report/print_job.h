// The print job: the one printing job of the engine at a time, from the
// print dialog to the last sheet, and the drawing the report run does on it.
//
// Every operation names the job by its owner window and does nothing for
// any other window; drawing also needs the job to be going and its abort
// procedure to allow printing. Report units are mapped onto the printable
// area of the page, scaled independently in x and y. While the job runs, a
// modeless "Printing" dialog with a Cancel button shows what is printed, and
// the abort procedure pumps the task's messages so that windows repaint and
// Cancel is seen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace quil::report {

// StartPrintJob's results other than a copy count (above 0).
inline constexpr int kJobCancelled = 0;           // The print dialog was cancelled or failed.
inline constexpr int kJobAlreadyActive = -1;      // Another job is starting or running.
inline constexpr int kJobNoAbortProc = -2;        // SetAbortProc failed.
inline constexpr int kJobDocumentRefused = -3;    // StartDoc failed.
inline constexpr int kJobFirstSheetRefused = -4;  // The first StartPage failed.

// Options: the low word's bit 1 shows the page counter in the dialog.
inline constexpr DWORD kShowPageCounter = 1;

// Font options of a text request.
inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;
inline constexpr int kFontUnderline = 4;
inline constexpr int kFontStrikeOut = 8;

// A text to draw, its rectangle in report units (a width or height of 0:
// sized from the text), DrawText's format flags, and its font: a face name
// and a size in points (none: the DC's font) with kFont... options.
struct TextRequest {
  std::string_view text;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  UINT format = 0;
  COLORREF color = 0;
  std::string_view face;
  int points = 0;
  int options = 0;
};

// Pen of a line or shape: the style in the low word, the width in the high.
inline constexpr DWORD PenOf(int style, int width) {
  return (static_cast<DWORD>(width & 0xFFFF) << 16) | static_cast<DWORD>(style & 0xFFFF);
}

// Bitmap options: the high word's flags, the low word a percentage (0: 100).
inline constexpr DWORD kBitmapNaturalSize = 1;    // No scaling from 96 dpi to the printer's.
inline constexpr DWORD kBitmapReportMapping = 2;  // Drawn in report units, not device pixels.
inline constexpr DWORD kBitmapPercentage = 4;     // Scaled by the percentage.

// Asks for a printer and a page range (ask) or takes the default printer,
// shows the progress dialog (owned by `owner`, which is disabled meanwhile),
// maps report units of `page_width` x `page_height` onto the printable area
// and starts the document and its first sheet. Returns the copy count chosen
// (above 0), or one of the kJob... codes after cleaning up. The print dialog
// is owned by `owner` too, and the job counts as active from before the
// dialog shows, so a second start from a message the dialog dispatches is
// refused.
int StartPrintJob(HWND owner, std::string_view document, DWORD options, int page_width,
                  int page_height, bool ask);

// The progress dialog of the active job; none without a job or after
// Cancel.
HWND ProgressDialog();

// A number for the active job, new for every job; 0 when none is active.
std::uint32_t PrintJobSerial();

// Ends the sheet and starts the next one; true when a new sheet began.
bool NextPrintPage(HWND owner);

// Ends the job of `owner` -- aborts the document after Cancel -- gives the
// owner back the enabled state it had before the job, and clears the state.
// False when no job is active or it belongs to another window.
bool EndPrintJob(HWND owner);

// Whether the job was cancelled; true when `owner` has no job.
bool PrintAborted(HWND owner);
// The page range chosen in the print dialog (1 to 65534 for all pages); 0
// when `owner` has no job.
int PrintFirstPage(HWND owner);
int PrintLastPage(HWND owner);

// The drawing operations: nothing drawn, and 0, unless `owner` has the
// active job and its abort procedure allows printing. PrintText returns the
// drawn text's height in report units.
int PrintText(HWND owner, const TextRequest& request);
bool PrintLine(HWND owner, int x1, int y1, int x2, int y2, DWORD pen, COLORREF color);
// A fill colour of exactly 0x00FFFFFF draws the outline only.
bool PrintRectangle(HWND owner, RECT rect, DWORD pen, COLORREF fill);
bool PrintEllipse(HWND owner, RECT rect, DWORD pen, COLORREF fill);
// `rect` with a right and a bottom is the destination; otherwise its top
// left corner places the bitmap at its own size (scaled by the options).
bool PrintBitmap(HWND owner, HBITMAP bitmap, RECT rect, DWORD options, DWORD rop);

// The "PRINTING" dialog's template, registered with the engine's module at
// library start.
bool RegisterPrintingDialog();

}  // namespace quil::report
