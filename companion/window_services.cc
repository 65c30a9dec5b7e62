// The window services of the companion library: bitmaps on owner-drawn
// buttons, the refused start-up, list items, fonts, subclassing, frames,
// pressing buttons, backgrounds and dialog preparation.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "companion/companion.h"
#include "platform/platform.h"

namespace {

// Draws on, sends messages to or rearranges windows that the caller hands in; the functions do not
// depend on one another and keep no variables between calls. Pens, brushes and device contexts
// made or fetched here are released before the function returns, while a device context or bitmap
// passed in stays the caller's. The background painter takes its start colour from ClassBackground
// and darkens it band by band through Darker.
constexpr int kShadeBand = 4;  // Rows per band of the shaded background.

// Works on each channel in whole numbers, rounding down: 192 at 25 percent becomes 192 * 75 / 100
// = 144. 0 percent changes nothing and 100 gives black.
COLORREF Darker(COLORREF c, int percent) {
  const auto part = [percent](BYTE v) {
    return static_cast<BYTE>(std::clamp(v * (100 - percent) / 100, 0, 255));
  };
  return RGB(part(GetRValue(c)), part(GetGValue(c)), part(GetBValue(c)));
}

// A window's class background as a colour: a brush's, or a system colour
// index + 1.
COLORREF ClassBackground(HWND window) {
  const WORD value = GetClassWord(window, GCW_HBRBACKGROUND);
  // 0 means the class has no background, and 0 - 1 would be no colour index. Small values are an
  // index + 1, larger ones a brush handle.
  if (value != 0 && value <= COLOR_BTNHIGHLIGHT + 1) return GetSysColor(value - 1);
  LOGBRUSH brush;
  // Only a solid brush has one colour to report; a hatched or patterned one ends at the window
  // colour below.
  if (value != 0 && GetObject(HBRUSH(value), sizeof brush, &brush) == sizeof brush &&
      brush.lbStyle == BS_SOLID) {
    return brush.lbColor;
  }
  return GetSysColor(COLOR_WINDOW);
}

// Leaves the current position at (x2, y2), from where QuilToolDrawFrame draws on. The end pixel
// itself is not drawn, as LineTo leaves it out.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
}

}  // namespace

void QuilToolDrawBitmap(HWND button, HBITMAP bitmap, int16_t /*reserved*/, int16_t placement,
                        DWORD rop) {
  BITMAP info;
  if (!IsWindow(button) || GetObject(bitmap, sizeof info, &info) == 0) return;
  const HDC dc = GetDC(button);
  if (!dc) return;
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP old = SelectObject(memory, bitmap);
  // Null when the bitmap could not be selected; drawing is then skipped, but both contexts are
  // still given back below.
  if (old) {
    RECT client;
    GetClientRect(button, &client);
    // Bit 1 centres across, bit 2 centres down. A 40 wide bitmap in a 100 wide button starts at
    // 30; a wider one than the button gets a negative start and loses both edges evenly.
    const int x = (placement & 1) != 0 ? (client.right - info.bmWidth) / 2 : 0;
    const int y = (placement & 2) != 0 ? (client.bottom - info.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, rop);
    SelectObject(memory, old);
  }
  DeleteDC(memory);
  ReleaseDC(button, dc);
}

void QuilToolStartupRefused(HWND main_window) {
  MessageBox(main_window,
             "The program cannot start: the database engine refused its session.\n"
             "Another program may be using the same user number; try again.",
             "Start-up Refused", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

void QuilToolAddListItem(HWND list_box, const char* text) {
  if (text == nullptr) return;
  SendMessage(list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The caller owns the font and has to delete it. Width 0 lets the font mapper choose a width to
// suit the height.
HFONT QuilToolCreateFont(int16_t height, int16_t weight, BYTE italic, BYTE underline,
                         BYTE strike_out, BYTE charset, BYTE out_precision, BYTE clip_precision,
                         BYTE pitch_and_family, const char* face) {
  return CreateFont(height, 0, 0, 0, weight, italic, underline, strike_out, charset, out_precision,
                    clip_precision, DRAFT_QUALITY, pitch_and_family, face);
}

void QuilToolSubclassControl(HWND parent, HWND control, WNDPROC proc, int16_t slot) {
  if (!IsWindow(parent) || !IsWindow(control) || proc == nullptr) return;
  // The old procedure must be saved before the next line replaces it. `slot` is an offset in the
  // parent's extra window bytes, with room for a long; a second call for the same control and slot
  // would save `proc` as its own predecessor.
  SetWindowLong(parent, slot, GetWindowLong(control, GWL_WNDPROC));
  SetWindowLong(control, GWL_WNDPROC, MakeProcToken(proc));
}

void QuilToolDescribeFont(int16_t height, int16_t width, int16_t escapement, int16_t orientation,
                          int16_t weight, BYTE italic, BYTE underline, BYTE strike_out,
                          BYTE charset, BYTE out_precision, BYTE clip_precision, BYTE quality,
                          BYTE pitch_and_family, const char* face, LOGFONT* out) {
  if (out == nullptr) return;
  *out = LOGFONT{};
  out->lfHeight = height;
  out->lfWidth = width;
  out->lfEscapement = escapement;
  out->lfOrientation = orientation;
  out->lfWeight = weight;
  out->lfItalic = italic;
  out->lfUnderline = underline;
  out->lfStrikeOut = strike_out;
  out->lfCharSet = charset;
  out->lfOutPrecision = out_precision;
  out->lfClipPrecision = clip_precision;
  out->lfQuality = quality;
  out->lfPitchAndFamily = pitch_and_family;
  if (face != nullptr) {
    // The structure was zeroed above, so leaving its last byte alone keeps a cut name terminated.
    const std::size_t n = std::min(std::strlen(face), sizeof out->lfFaceName - 1);
    std::memcpy(out->lfFaceName, face, n);
  }
}

void QuilToolDrawFrame(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom,
                       int16_t width, COLORREF top_left, COLORREF bottom_right) {
  const HPEN light = CreatePen(PS_SOLID, 1, top_left);
  const HPEN dark = CreatePen(PS_SOLID, 1, bottom_right);
  const HPEN old = SelectObject(dc, light);
  // Each pass draws a ring one pixel further in and stops when no room is left: with left 0 and
  // right 5, only i = 0 and 1 pass the test, whatever the width.
  for (int i = 0; i < width && left + i < right - 1 - i && top + i < bottom - 1 - i; ++i) {
    const int l = left + i;
    const int t = top + i;
    const int r = right - 1 - i;
    const int b = bottom - 1 - i;
    SelectObject(dc, light);
    MoveTo(dc, l, b);
    LineTo(dc, l, t);
    LineTo(dc, r, t);
    SelectObject(dc, dark);
    Line(dc, r, t, r, b);
    // LineTo leaves out its end point, so l - 1 is needed to colour the corner at l.
    LineTo(dc, l - 1, b);
  }
  // A pen must not be deleted while it is selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

void QuilToolPressButton(HWND button, int16_t /*reserved1*/, int16_t /*reserved2*/) {
  if (!IsWindow(button) || !IsWindowEnabled(button)) return;
  // Tells the parent what a click would tell it, and returns once the parent has handled it. The
  // button itself gets no message.
  SendMessage(GetParent(button), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(button)),
              MAKELPARAM(button.value(), BN_CLICKED));
}

void QuilToolPaintBackground(HWND window, HDC dc, int16_t style, int16_t shade) {
  RECT client;
  if (!GetClientRect(window, &client)) return;
  const COLORREF top = ClassBackground(window);
  // The first band has the class colour, the last is `shade` percent darker.
  const int last_band = std::max(client.bottom - kShadeBand, 1);
  const int darkest = style == 2 ? std::clamp(static_cast<int>(shade), 0, 100) : 0;
  for (int y = 0; y < client.bottom; y += kShadeBand) {
    // Height 100 and shade 50 give last_band 96: 0 percent at y 0, 25 at y 48 and 50 at y 96. The
    // lower limit of 1 on last_band avoids dividing by zero in very low windows.
    const int percent = darkest * std::min(y, last_band) / last_band;
    const HBRUSH brush = CreateSolidBrush(Darker(top, percent));
    const RECT band{0, y, client.right, std::min(y + kShadeBand, client.bottom)};
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
}

void QuilToolPrepareDialog(HWND dialog, int16_t /*flags*/) {
  RECT r;
  if (!GetWindowRect(dialog, &r)) return;
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const HWND owner = GetParent(dialog);
  if (owner) GetWindowRect(owner, &over);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  int x = over.left + (over.right - over.left - width) / 2;
  int y = over.top + (over.bottom - over.top - height) / 2;
  // The inner max keeps the upper limit from falling below 0, so a dialog larger than the screen
  // starts at 0. On a 640 wide screen, a 200 wide dialog reckoned at x 550 moves to 440.
  x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
