// GDI: device contexts and what is drawn through them -- pens, brushes,
// fonts, text, lines and shapes, bitmaps and device-independent bitmaps,
// mapping modes -- with the classic names, values and geometry.
//
// Geometry is the classic one: a rectangle covers its left and top edges but
// not its right and bottom ones, and LineTo paints every pixel of the line
// except the last. Coordinates passed to drawing calls are logical; the DC's
// mapping mode turns them into device pixels. Texts are Windows-1252.
//
// Every DC and GDI object is a 16-bit handle with a generation, so a stale
// handle fails (returns 0 or FALSE) instead of reaching a reused slot.
// Deleting a pen, brush, font or bitmap that a DC still uses (selected, or
// kept by SaveDC) takes its handle away at once and frees the object when
// the last DC lets it go.
#pragma once

#include <cstdint>

#include "platform/api/types.h"

// What colour calls return when they fail.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Stock objects (GetStockObject).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int SYSTEM_FIXED_FONT = 16;

// Pen styles. PS_NULL draws nothing; PS_INSIDEFRAME keeps a wide pen inside
// the figure's rectangle. The dash styles apply to pens 1 pixel wide; wider
// pens draw solid. An unknown style draws solid.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Brush styles.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Binary raster operations (SetROP2): how a pen or a fill combines with what
// is there.
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

// Ternary raster operations (BitBlt, StretchBlt, PatBlt, StretchDIBits).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Text alignment (SetTextAlign): one horizontal and one vertical choice, and
// whether TextOut starts at and moves the current position.
inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// ExtTextOut options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats. Programs pass 288 (DT_SINGLELINE | DT_NOCLIP) and 32 as
// numbers, so these keep their classic values. DT_VCENTER and DT_BOTTOM
// apply to single lines only; DT_TABSTOP takes the tab size in characters
// from bits 8 to 15.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_TABSTOP = 0x0080;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_EXTERNALLEADING = 0x0200;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// Mapping modes. MM_TEXT maps one logical unit to one pixel (origins still
// apply); MM_ANISOTROPIC scales x and y by their own extents; MM_ISOTROPIC
// keeps units square by shrinking the viewport extent on the axis that would
// scale more.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// GetDeviceCaps indexes and the values TECHNOLOGY reports.
inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

// Fonts: weights, character sets, precisions, qualities, pitch and family.
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE OEM_CHARSET = 255;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_STRING_PRECIS = 1;
inline constexpr BYTE OUT_CHARACTER_PRECIS = 2;
inline constexpr BYTE OUT_STROKE_PRECIS = 3;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
inline constexpr BYTE CLIP_STROKE_PRECIS = 2;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;
// TEXTMETRIC's tmPitchAndFamily: the low bit set means a variable pitch.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

inline constexpr int LF_FACESIZE = 32;

// Bitmaps and DIBs.
inline constexpr DWORD CBM_INIT = 0x04;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD BI_RGB = 0;

// The classic 50-byte font record: five 16-bit numbers, eight bytes and a
// 32-byte face name. It crosses the engine's C interface by pointer, so its
// layout is fixed. A negative height is the character (em) height, a
// positive one the cell height, 0 a default; both in logical units.
struct LOGFONT {
  std::int16_t lfHeight = 0;
  std::int16_t lfWidth = 0;
  std::int16_t lfEscapement = 0;
  std::int16_t lfOrientation = 0;
  std::int16_t lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONT) == 50, "LOGFONT keeps the classic 50-byte layout");

struct LOGPEN {
  UINT lopnStyle = 0;
  POINT lopnWidth;  // Only x is used.
  COLORREF lopnColor = 0;
};

struct LOGBRUSH {
  UINT lbStyle = 0;
  COLORREF lbColor = 0;
  int lbHatch = 0;
};

// The metrics of the font selected into a DC, in logical units.
struct TEXTMETRIC {
  int tmHeight = 0;  // Ascent + descent: the cell height.
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;  // Cell height minus character height.
  int tmExternalLeading = 0;  // Space the font asks for between lines.
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmFirstChar = 0;
  BYTE tmLastChar = 0;
  BYTE tmDefaultChar = 0;
  BYTE tmBreakChar = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
  int tmOverhang = 0;
  int tmDigitizedAspectX = 0;
  int tmDigitizedAspectY = 0;
};

// A device bitmap as GetObject describes it. Rows of device bitmaps are
// padded to 2 bytes; monochrome bitmaps have 1 bit per pixel, colour ones the
// screen's 24.
struct BITMAP {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;
  BYTE bmPlanes = 0;
  BYTE bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// Device-independent bitmaps: the 40-byte header of a BMP file, then the
// colour table (2, 16 or 256 entries for 1, 4 or 8 bits per pixel, or
// biClrUsed entries), then the rows, bottom row first when biHeight is
// positive, each padded to 4 bytes.
struct BITMAPINFOHEADER {
  DWORD biSize = 0;
  LONG biWidth = 0;
  LONG biHeight = 0;
  WORD biPlanes = 0;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER keeps its file layout");

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};

// The header followed by the colour table; callers allocate room for as many
// entries as the bitmap has.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase = FALSE;  // TRUE when the background still has to be erased.
  RECT rcPaint;         // What needs painting, in client coordinates.
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[16] = {};
};

// a * b / c rounded to the nearest integer (halves away from zero), computed
// without overflow; -1 when c is 0 or the result does not fit.
QUIL_PLATFORM_EXPORT int MulDiv(int a, int b, int c);

// Painting a window. BeginPaint sends WM_ERASEBKGND when the update region
// asks for erasing, empties the update region, and returns a DC clipped to
// it; EndPaint releases that DC. GetDC gives a DC on the whole client area
// (nullptr: a DC on the screen that draws nowhere, for measuring and device
// facts); each new DC has the default attributes and the system font.
QUIL_PLATFORM_EXPORT HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
QUIL_PLATFORM_EXPORT BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
QUIL_PLATFORM_EXPORT HDC GetDC(HWND hwnd);
QUIL_PLATFORM_EXPORT int ReleaseDC(HWND hwnd, HDC dc);

// Other DCs. CreateDC knows the driver "DISPLAY" (any case): a DC with the
// screen's facts that draws nowhere; any other driver makes a printer DC for
// the printer `device` names (print.h), the DEVMODE `init` laid over its
// settings. A memory DC starts with a 1 x 1 monochrome bitmap selected;
// drawing goes into the bitmap selected into it. DeleteDC takes these three
// kinds; window DCs go back through ReleaseDC and EndPaint.
QUIL_PLATFORM_EXPORT HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
QUIL_PLATFORM_EXPORT HDC CreateCompatibleDC(HDC dc);
QUIL_PLATFORM_EXPORT BOOL DeleteDC(HDC dc);

// SaveDC pushes the DC's attributes, selected objects, mapping and clip and
// returns the new depth (0 on failure). RestoreDC(n > 0) goes back to the
// state saved at depth n, dropping the ones above it; RestoreDC(-1) to the
// latest.
QUIL_PLATFORM_EXPORT int SaveDC(HDC dc);
QUIL_PLATFORM_EXPORT BOOL RestoreDC(HDC dc, int saved);

// Screen and memory DCs report the screen's size, 96 pixels per inch and at
// most 24 bits per pixel (a 32-bit screen reports 24); printer DCs their
// printable area at 300 pixels per inch (print.h).
QUIL_PLATFORM_EXPORT int GetDeviceCaps(HDC dc, int index);

// GDI objects.
QUIL_PLATFORM_EXPORT HGDIOBJ GetStockObject(int object);
QUIL_PLATFORM_EXPORT HPEN CreatePen(int style, int width, COLORREF color);
QUIL_PLATFORM_EXPORT HPEN CreatePenIndirect(const LOGPEN* pen);
QUIL_PLATFORM_EXPORT HBRUSH CreateSolidBrush(COLORREF color);
QUIL_PLATFORM_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// The face is substituted by an installed one: "MS Sans Serif", "Helv" and
// "Arial" by a sans-serif face, "MS Serif", "Tms Rmn" and "Times New Roman"
// by a serif one, "Courier" and "Courier New" by a fixed-pitch one, and
// "System" by a bold sans-serif one; an unknown face by the family bits.
QUIL_PLATFORM_EXPORT HFONT CreateFont(int height, int width, int escapement, int orientation,
                                      int weight, BYTE italic, BYTE underline, BYTE strike_out,
                                      BYTE charset, BYTE out_precision, BYTE clip_precision,
                                      BYTE quality, BYTE pitch_and_family, LPCSTR face);
QUIL_PLATFORM_EXPORT HFONT CreateFontIndirect(const LOGFONT* font);

// SelectObject returns the object it replaced, or 0 when the DC or the
// object is not valid; a bitmap selects only into a memory DC and into one
// DC at a time. Stock objects survive DeleteObject.
QUIL_PLATFORM_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
QUIL_PLATFORM_EXPORT HPEN SelectObject(HDC dc, HPEN pen);
QUIL_PLATFORM_EXPORT HBRUSH SelectObject(HDC dc, HBRUSH brush);
QUIL_PLATFORM_EXPORT HFONT SelectObject(HDC dc, HFONT font);
QUIL_PLATFORM_EXPORT HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
QUIL_PLATFORM_EXPORT BOOL DeleteObject(HGDIOBJ object);
QUIL_PLATFORM_EXPORT BOOL DeleteObject(HPEN pen);
QUIL_PLATFORM_EXPORT BOOL DeleteObject(HBRUSH brush);
QUIL_PLATFORM_EXPORT BOOL DeleteObject(HFONT font);
QUIL_PLATFORM_EXPORT BOOL DeleteObject(HBITMAP bitmap);
// Copies at most `size` bytes of the object's description (LOGPEN, LOGBRUSH,
// LOGFONT or BITMAP) and returns the bytes copied; 0 for a handle that is
// not valid.
QUIL_PLATFORM_EXPORT int GetObject(HGDIOBJ object, int size, void* buffer);
QUIL_PLATFORM_EXPORT int GetObject(HPEN pen, int size, void* buffer);
QUIL_PLATFORM_EXPORT int GetObject(HBRUSH brush, int size, void* buffer);
QUIL_PLATFORM_EXPORT int GetObject(HFONT font, int size, void* buffer);
QUIL_PLATFORM_EXPORT int GetObject(HBITMAP bitmap, int size, void* buffer);

// System colours (COLOR_ indexes of window.h) in the classic default scheme:
// white windows, black text, navy highlight, grey buttons. The brushes are
// owned by the layer.
QUIL_PLATFORM_EXPORT COLORREF GetSysColor(int index);
QUIL_PLATFORM_EXPORT HBRUSH GetSysColorBrush(int index);

// Attributes. Each setter returns the previous value, or CLR_INVALID (for a
// colour) or 0 when the DC is not valid or the value is not one of the
// mode's.
QUIL_PLATFORM_EXPORT COLORREF SetTextColor(HDC dc, COLORREF color);
QUIL_PLATFORM_EXPORT COLORREF GetTextColor(HDC dc);
QUIL_PLATFORM_EXPORT COLORREF SetBkColor(HDC dc, COLORREF color);
QUIL_PLATFORM_EXPORT COLORREF GetBkColor(HDC dc);
QUIL_PLATFORM_EXPORT int SetBkMode(HDC dc, int mode);
QUIL_PLATFORM_EXPORT int GetBkMode(HDC dc);
QUIL_PLATFORM_EXPORT UINT SetTextAlign(HDC dc, UINT align);
QUIL_PLATFORM_EXPORT UINT GetTextAlign(HDC dc);
QUIL_PLATFORM_EXPORT int SetROP2(HDC dc, int mode);
QUIL_PLATFORM_EXPORT int GetROP2(HDC dc);

// Mapping. The DWORD forms return the previous value with x in the low word
// and y in the high word; the Ex forms store it through the last argument
// when it is not null. Setting an extent of 0, or an extent in MM_TEXT,
// fails.
QUIL_PLATFORM_EXPORT int SetMapMode(HDC dc, int mode);
QUIL_PLATFORM_EXPORT int GetMapMode(HDC dc);
QUIL_PLATFORM_EXPORT DWORD SetWindowOrg(HDC dc, int x, int y);
QUIL_PLATFORM_EXPORT DWORD GetWindowOrg(HDC dc);
QUIL_PLATFORM_EXPORT DWORD SetWindowExt(HDC dc, int x, int y);
QUIL_PLATFORM_EXPORT DWORD GetWindowExt(HDC dc);
QUIL_PLATFORM_EXPORT DWORD SetViewportOrg(HDC dc, int x, int y);
QUIL_PLATFORM_EXPORT DWORD GetViewportOrg(HDC dc);
QUIL_PLATFORM_EXPORT DWORD SetViewportExt(HDC dc, int x, int y);
QUIL_PLATFORM_EXPORT DWORD GetViewportExt(HDC dc);
QUIL_PLATFORM_EXPORT BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
QUIL_PLATFORM_EXPORT BOOL GetWindowOrgEx(HDC dc, POINT* origin);
QUIL_PLATFORM_EXPORT BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
QUIL_PLATFORM_EXPORT BOOL GetWindowExtEx(HDC dc, SIZE* extent);
QUIL_PLATFORM_EXPORT BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
QUIL_PLATFORM_EXPORT BOOL GetViewportOrgEx(HDC dc, POINT* origin);
QUIL_PLATFORM_EXPORT BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
QUIL_PLATFORM_EXPORT BOOL GetViewportExtEx(HDC dc, SIZE* extent);
QUIL_PLATFORM_EXPORT BOOL LPtoDP(HDC dc, POINT* points, int count);
QUIL_PLATFORM_EXPORT BOOL DPtoLP(HDC dc, POINT* points, int count);

// Clipping, in logical coordinates. IntersectClipRect returns 1 (NULLREGION)
// when nothing is left, 2 (SIMPLEREGION) otherwise, 0 on failure.
QUIL_PLATFORM_EXPORT int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
QUIL_PLATFORM_EXPORT int GetClipBox(HDC dc, RECT* rect);

// Lines and shapes: outlines with the selected pen, interiors with the
// selected brush, both combined by the ROP2 mode. MoveTo returns the previous
// position (x low word, y high word).
QUIL_PLATFORM_EXPORT DWORD MoveTo(HDC dc, int x, int y);
QUIL_PLATFORM_EXPORT BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
QUIL_PLATFORM_EXPORT BOOL LineTo(HDC dc, int x, int y);
QUIL_PLATFORM_EXPORT BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
QUIL_PLATFORM_EXPORT BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
QUIL_PLATFORM_EXPORT COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// The colour at a point, or 0xFFFFFFFF (CLR_INVALID) outside the clip or
// the surface, or on a DC with no pixels.
QUIL_PLATFORM_EXPORT COLORREF GetPixel(HDC dc, int x, int y);

// Rectangles in logical coordinates, right and bottom edges excluded.
// FillRect ignores the ROP2 mode; FrameRect draws a border one pixel wide
// with the brush; InvertRect inverts; DrawFocusRect inverts a dotted border,
// so drawing it again takes it away. A brush argument may also be a system
// colour index + 1, as class backgrounds are.
QUIL_PLATFORM_EXPORT int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
QUIL_PLATFORM_EXPORT int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
QUIL_PLATFORM_EXPORT void InvertRect(HDC dc, const RECT* rect);
QUIL_PLATFORM_EXPORT void DrawFocusRect(HDC dc, const RECT* rect);
QUIL_PLATFORM_EXPORT BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Text. TextOut places the text by the alignment flags; in OPAQUE mode its
// cell is filled with the background colour first. DrawText lays the text
// out in `rect` by `format` and returns its height in logical units (0 on
// failure); with DT_CALCRECT it draws nothing and sets the rectangle's right
// and bottom to what the text needs. Unless DT_NOPREFIX, "&x" underlines x
// and "&&" draws "&". A count of -1 means up to the terminator.
QUIL_PLATFORM_EXPORT BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
QUIL_PLATFORM_EXPORT BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect,
                                     LPCSTR text, UINT count, const int* dx);
QUIL_PLATFORM_EXPORT int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
QUIL_PLATFORM_EXPORT BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// Width (low word) and height (high word) of the text in the selected font.
QUIL_PLATFORM_EXPORT DWORD GetTextExtent(HDC dc, LPCSTR text, int count);
QUIL_PLATFORM_EXPORT BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);

// Bitmaps. CreateBitmap takes rows padded to 2 bytes: 1 bit per pixel makes
// a monochrome bitmap, 24 (blue, green, red) or 32 bits a colour one.
// CreateCompatibleBitmap makes a bitmap like the DC's surface: colour for a
// screen DC, the depth of its bitmap for a memory DC (so a fresh memory DC
// gives a monochrome one). CreateDIBitmap makes a bitmap compatible with the
// DC and, with CBM_INIT, fills it from the DIB. GetDIBits writes rows of the
// bitmap as a DIB of the bit count in `info` (1, 4, 8 or 24; 0 fills in the
// header only), or with null `bits` fills in the header's sizes, and
// returns the rows written.
QUIL_PLATFORM_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel,
                                          const void* bits);
QUIL_PLATFORM_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
QUIL_PLATFORM_EXPORT HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                            const void* bits, const BITMAPINFO* info, UINT usage);
QUIL_PLATFORM_EXPORT int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                                   BITMAPINFO* info, UINT usage);

// Block transfers. A monochrome source becomes the destination's text colour
// (0 bits) and background colour (1 bits); a colour source becomes 1 (white)
// in a monochrome destination where it has the source DC's background colour
// and 0 elsewhere. Stretching takes the nearest source pixel; a negative
// width or height mirrors. StretchDIBits counts the source's y from the
// bottom row for bottom-up DIBs and returns the rows drawn.
QUIL_PLATFORM_EXPORT BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source,
                                 int source_x, int source_y, DWORD rop);
QUIL_PLATFORM_EXPORT BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source,
                                     int source_x, int source_y, int source_width,
                                     int source_height, DWORD rop);
QUIL_PLATFORM_EXPORT int StretchDIBits(HDC dc, int x, int y, int width, int height, int source_x,
                                       int source_y, int source_width, int source_height,
                                       const void* bits, const BITMAPINFO* info, UINT usage,
                                       DWORD rop);

// Moves what the DC shows inside `scroll` (nullptr: all of it), clipped to
// `clip` (nullptr: no further), by (dx, dy) logical units; `update`, when
// given, receives the bounds of the part left uncovered. The region handle
// is not used (pass nullptr).
QUIL_PLATFORM_EXPORT BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip,
                                   HRGN update_region, RECT* update);

// Bitmap resources. A program registers its pictures (BMP or PNG file bytes,
// copied) under its instance and a name or an integer id (a pointer value
// below 0x10000); names compare without regard to case. LoadBitmap makes a
// new bitmap from the registered picture each time (monochrome for a 1-bit
// BMP) and returns 0 for a name never registered or a picture that does not
// decode.
QUIL_PLATFORM_EXPORT BOOL RegisterBitmapResource(HINSTANCE instance, LPCSTR name, const void* data,
                                                 DWORD size);
QUIL_PLATFORM_EXPORT HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
