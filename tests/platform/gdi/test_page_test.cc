// The GDI test pages: every pen style, brush, shape, mapping mode, bitmap
// stretch and raster operation on one page, every face, text alignment and
// DrawText flag set on another, each painted by a window and compared with
// its reference image in tests/data/ (see tests/data/README).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/headless.h"

namespace quil::test {
namespace {

// The rows and blocks below place everything by literal coordinates, so the size is tied to them.
// DrawTextBlock reaches furthest: its last box ends at x = 8 + 3 * 156 + 140 = 616 and y = 200 + 2
// * 90 + 76 = 456.
constexpr int kPageWidth = 640;
constexpr int kPageHeight = 480;

// GDI objects made for one page, deleted with it.
class Objects {
 public:
  // An object must not be selected into a DC when it is deleted. The rows therefore put the stock
  // pen and brush back before they return, and both pages select SYSTEM_FONT as their last step,
  // before this runs.
  ~Objects() {
    for (HGDIOBJ object : objects_)
      DeleteObject(object);
  }
  HPEN Pen(int style, int width, COLORREF color) { return Keep(CreatePen(style, width, color)); }
  HBRUSH Brush(COLORREF color) { return Keep(CreateSolidBrush(color)); }
  HFONT Font(int height, const char* face, int weight = FW_NORMAL, BYTE italic = 0,
             BYTE underline = 0, BYTE strike_out = 0) {
    return Keep(CreateFont(height, 0, 0, 0, weight, italic, underline, strike_out, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face));
  }

 private:
  // Takes over the handle and returns it with its own type, so a new object can go straight into
  // SelectObject or FrameRect. Callers must not delete it themselves.
  template <typename Handle>
  Handle Keep(Handle handle) {
    objects_.push_back(HGDIOBJ(handle));
    return handle;
  }
  std::vector<HGDIOBJ> objects_;
};

// Leaves black text and a transparent background mode behind in the DC, and later drawing relies
// on that. The length -1 stands for the whole terminated string.
void Label(HDC dc, int x, int y, const char* text) {
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, x, y, text, -1);
}

// Paints 4 pixels of gray in every 8 and leaves the gaps as they were, so drawing on top shows
// what it does to two different backgrounds. The minimum keeps the last stripe inside: an area 10
// wide gets 0 to 4 and 8 to 10.
void Stripes(HDC dc, const RECT& area) {
  for (int x = area.left; x < area.right; x += 8) {
    const RECT stripe{x, area.top, std::min(x + 4, area.right), area.bottom};
    FillRect(dc, &stripe, HBRUSH(GetStockObject(GRAY_BRUSH)));
  }
}

// One line per pen, 17 pixels apart. The nine rows start at y = 8 to 144; a tenth would start at
// 161 and run into ShapeRow, whose label is at 154.
void PenRow(HDC dc, Objects& objects) {
  struct Style {
    const char* name;
    int style;
    int width;
    COLORREF color;
  };
  // CreatePen's dash styles hold for pens of width 1, so the last entry shows what becomes of a
  // dotted style on a wider pen.
  const Style styles[] = {
      {"PS_SOLID", PS_SOLID, 1, RGB(0, 0, 0)},
      {"PS_DASH", PS_DASH, 1, RGB(0, 0, 0)},
      {"PS_DOT", PS_DOT, 1, RGB(0, 0, 0)},
      {"PS_DASHDOT", PS_DASHDOT, 1, RGB(0, 0, 0)},
      {"PS_DASHDOTDOT", PS_DASHDOTDOT, 1, RGB(0, 0, 0)},
      {"PS_NULL", PS_NULL, 1, RGB(0, 0, 0)},
      {"width 3", PS_SOLID, 3, RGB(192, 0, 0)},
      {"width 6", PS_SOLID, 6, RGB(0, 0, 192)},
      {"dotted, width 3", PS_DOT, 3, RGB(0, 128, 0)},
  };
  int y = 8;
  for (const Style& s : styles) {
    Label(dc, 8, y, s.name);
    SelectObject(dc, objects.Pen(s.style, s.width, s.color));
    // Label has just made the background mode transparent, so the gaps of the dashed pens are left
    // unpainted.
    MoveTo(dc, 110, y + 7);
    LineTo(dc, 290, y + 7);
    y += 17;
  }
  SelectObject(dc, HPEN(GetStockObject(BLACK_PEN)));
}

// Nine swatches in three columns. The stripes cover y = 8 to 100, which is behind the first two
// rows only, so NULL has to stay in one of those for its hollow inside to show.
void BrushRow(HDC dc, Objects& objects) {
  struct Fill {
    const char* name;
    // Only the brushes from objects.Brush() are deleted with the page. The stock brushes and the
    // system colour brush belong to the system.
    HBRUSH brush;
  };
  const Fill fills[] = {
      {"WHITE", HBRUSH(GetStockObject(WHITE_BRUSH))},
      {"LTGRAY", HBRUSH(GetStockObject(LTGRAY_BRUSH))},
      {"GRAY", HBRUSH(GetStockObject(GRAY_BRUSH))},
      {"DKGRAY", HBRUSH(GetStockObject(DKGRAY_BRUSH))},
      {"BLACK", HBRUSH(GetStockObject(BLACK_BRUSH))},
      {"NULL", HBRUSH(GetStockObject(NULL_BRUSH))},
      {"red", objects.Brush(RGB(255, 0, 0))},
      {"teal", objects.Brush(RGB(0, 128, 128))},
      {"btnface", GetSysColorBrush(COLOR_BTNFACE)},
  };
  int x = 310;
  int y = 8;
  Stripes(dc, RECT{310, 8, 630, 100});
  for (const Fill& f : fills) {
    SelectObject(dc, f.brush);
    Rectangle(dc, x, y, x + 60, y + 24);
    // An opaque white cell keeps the caption readable over the stripes. The mode stays set until
    // the next Label makes it transparent again.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    TextOut(dc, x + 2, y + 26, f.name, -1);
    x += 106;
    // x takes the values 310, 416 and 522; the next step gives 628, which is past 560, so a new
    // row starts 46 pixels lower.
    if (x > 560) {
      x = 310;
      y += 46;
    }
  }
  SelectObject(dc, HBRUSH(GetStockObject(WHITE_BRUSH)));
}

// Rectangle and Ellipse use the selected pen and brush, while FrameRect, InvertRect and
// DrawFocusRect do not, so the selections matter for the first three shapes and for the lines at
// the end.
void ShapeRow(HDC dc, Objects& objects) {
  const int y = 170;
  Label(dc, 8, y - 16,
        "Rectangle, Ellipse, FrameRect, InvertRect, DrawFocusRect, R2_XORPEN, R2_NOT");
  SelectObject(dc, objects.Pen(PS_SOLID, 3, RGB(0, 0, 160)));
  SelectObject(dc, objects.Brush(RGB(255, 255, 128)));
  Rectangle(dc, 8, y, 78, y + 50);
  Ellipse(dc, 88, y, 168, y + 50);
  // PS_INSIDEFRAME keeps the whole 5 pixel outline within the bounding box, where the PS_SOLID pen
  // before it is centred on the edge. The yellow brush is still selected and fills this ellipse
  // too.
  SelectObject(dc, objects.Pen(PS_INSIDEFRAME, 5, RGB(160, 0, 0)));
  Ellipse(dc, 178, y, 228, y + 50);
  SelectObject(dc, HPEN(GetStockObject(BLACK_PEN)));
  SelectObject(dc, HBRUSH(GetStockObject(WHITE_BRUSH)));
  const RECT frame{238, y, 288, y + 50};
  FrameRect(dc, &frame, objects.Brush(RGB(0, 128, 0)));
  const RECT stripes{298, y, 378, y + 50};
  Stripes(dc, stripes);
  // Lies 10 pixels inside the stripes on each side, so inverted and untouched stripes stand next
  // to each other.
  const RECT inverted{308, y + 10, 368, y + 40};
  InvertRect(dc, &inverted);
  const RECT focus{388, y, 448, y + 50};
  DrawFocusRect(dc, &focus);
  Stripes(dc, RECT{458, y, 630, y + 50});
  SelectObject(dc, objects.Pen(PS_SOLID, 5, RGB(255, 0, 0)));
  // The pen's colour is combined with what is there: red over white gives RGB(0, 255, 255), and
  // over the gray of a stripe RGB(127, 128, 128).
  SetROP2(dc, R2_XORPEN);
  MoveTo(dc, 462, y + 5);
  LineTo(dc, 540, y + 45);
  SelectObject(dc, objects.Pen(PS_DOT, 1, RGB(0, 0, 0)));
  // R2_NOT inverts the destination and ignores the pen's colour; only the dot pattern of the pen
  // counts.
  SetROP2(dc, R2_NOT);
  // The gaps between the dots must be left alone, and in opaque mode they would be drawn as well.
  SetBkMode(dc, TRANSPARENT);
  // A step of 5 against stripes that repeat every 8 makes the lines hit both backgrounds: 560 is
  // 102 from the stripes' start and falls in a gap (102 % 8 = 6), 565 falls on a stripe (107 % 8 =
  // 3).
  for (int x = 560; x < 630; x += 5) {
    MoveTo(dc, x, y);
    LineTo(dc, x, y + 50);
  }
  // Without this the outlines of MappingRow would still be drawn with R2_NOT.
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, HPEN(GetStockObject(BLACK_PEN)));
}

// The same figure in logical units 0..100 under three mappings.
void Figure(HDC dc) {
  // The diagonal starts at the logical origin, so it shows which way y runs: down to the right
  // normally, up to the right when y is turned over.
  Rectangle(dc, 0, 0, 100, 100);
  Ellipse(dc, 10, 10, 90, 90);
  MoveTo(dc, 0, 0);
  LineTo(dc, 100, 100);
  TextOut(dc, 30, 40, "map", 3);
}

// Each mapping is set between SaveDC and RestoreDC, which also takes the small font out of the DC
// again. The label is drawn before the loop, while the coordinates are still pixels.
void MappingRow(HDC dc, Objects& objects) {
  const int y = 250;
  Label(dc, 8, y - 16, "MM_TEXT, MM_ANISOTROPIC 160 x 70, y turned over, MM_ISOTROPIC 160 x 70");
  // The height is in logical units, so it scales with the figure: at 70 pixels for 100 units, 12
  // units come to about 8 pixels.
  HFONT small = objects.Font(-12, "Arial");
  SelectObject(dc, objects.Brush(RGB(200, 220, 255)));
  struct Map {
    int mode;
    int x;
    SIZE viewport;
    // Added to the row's y for the viewport origin. With a negative y extent the origin has to be
    // the lower edge: logical y = 0 lands at 250 + 70 = 320 and y = 100 at 250.
    int origin_y;
  };
  const Map maps[] = {
      {MM_TEXT, 8, {1, 1}, 0},
      {MM_ANISOTROPIC, 140, {160, 70}, 0},
      {MM_ANISOTROPIC, 320, {160, -70}, 70},
      {MM_ISOTROPIC, 500, {160, 70}, 0},
  };
  for (const Map& m : maps) {
    const int saved = SaveDC(dc);
    // The mode comes first because the extents are ignored in MM_TEXT and take effect in the two
    // scalable modes. MM_ISOTROPIC also needs the window extent before the viewport extent, which
    // it then shrinks to equal scales: 160 x 70 becomes 70 x 70.
    SetMapMode(dc, m.mode);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, m.viewport.cx, m.viewport.cy, nullptr);
    SetViewportOrgEx(dc, m.x, y + m.origin_y, nullptr);
    SelectObject(dc, small);
    Figure(dc);
    RestoreDC(dc, saved);
  }
  SelectObject(dc, HBRUSH(GetStockObject(WHITE_BRUSH)));
}

// The caller owns the bitmap. The quarters all differ, so a copy that is mirrored or turned over
// can be told from a plain one.
HBITMAP MakeTile() {
  // 8 x 8, 24 bits: four coloured quarters and a white diagonal.
  BYTE bits[8 * 24];  // 8 rows of 24 bytes (already even).
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      COLORREF c = x < 4 ? (y < 4 ? RGB(255, 0, 0) : RGB(0, 160, 0))
                         : (y < 4 ? RGB(0, 0, 255) : RGB(255, 200, 0));
      if (x == y) c = RGB(255, 255, 255);
      // Three bytes a pixel, in the order blue, green, red: pixel (5, 2) starts at 2 * 24 + 5 * 3
      // = 63. CreateBitmap takes the top row first.
      BYTE* p = bits + y * 24 + x * 3;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  return CreateBitmap(8, 8, 1, 24, bits);
}

// The DCs and bitmaps made here are freed at the end of this function and not through `objects`.
void BitmapRow(HDC dc, Objects& objects) {
  const int y = 380;
  Label(dc, 8, y - 16, "BitBlt, StretchBlt x2 x4 mirrored, StretchDIBits, raster operations, mask");
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP tile = MakeTile();
  const HBITMAP previous = SelectObject(memory, tile);
  BitBlt(dc, 8, y, 8, 8, memory, 0, 0, SRCCOPY);
  StretchBlt(dc, 24, y, 16, 16, memory, 0, 0, 8, 8, SRCCOPY);
  StretchBlt(dc, 48, y, 32, 32, memory, 0, 0, 8, 8, SRCCOPY);
  // A negative destination extent mirrors the copy. This one runs left from x = 120 and so covers
  // the 32 pixels before it; the next runs up from y + 32 and is upside down.
  StretchBlt(dc, 120, y, -32, 32, memory, 0, 0, 8, 8, SRCCOPY);
  StretchBlt(dc, 128, y + 32, 32, -32, memory, 0, 0, 8, 8, SRCCOPY);
  // A 4-bit DIB of the classic palette's first 16 colours, stretched.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[16];
  } dib;
  dib.header.biSize = 40;
  dib.header.biWidth = 16;
  dib.header.biHeight = 2;
  dib.header.biPlanes = 1;
  dib.header.biBitCount = 4;
  const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                           {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                           {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                           {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i) {
    // The table lists red first but RGBQUAD stores blue first, so {128, 0, 0} becomes {0, 0, 128,
    // 0}.
    dib.colors[i] = RGBQUAD{vga[i][2], vga[i][1], vga[i][0], 0};
  }
  // Two rows of 16 pixels, two pixels to a byte. With a positive height a DIB starts at the bottom
  // row, so the colours run 0 to 15 in the lower half and 15 to 0 in the upper. Stretched to 160 x
  // 32, each pixel is 10 x 16.
  const BYTE rows[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                         0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
  StretchDIBits(dc, 170, y, 160, 32, 0, 0, 16, 2, rows, reinterpret_cast<BITMAPINFO*>(&dib),
                DIB_RGB_COLORS, SRCCOPY);
  // Raster operations of the tile over stripes.
  const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, DSTINVERT};
  int x = 344;
  for (DWORD rop : rops) {
    // The operations combine the tile with what is already there, so each one gets fresh stripes.
    // Red on a gray stripe gives RGB(128, 0, 0) with SRCAND and RGB(255, 128, 128) with SRCPAINT;
    // DSTINVERT does not use the tile.
    Stripes(dc, RECT{x, y, x + 32, y + 32});
    StretchBlt(dc, x, y, 32, 32, memory, 0, 0, 8, 8, rop);
    x += 40;
  }
  // The mask: a monochrome circle; white keeps the stripes, black shows the tile.
  HDC mask_dc = CreateCompatibleDC(dc);
  // Compatible with mask_dc on purpose: a new memory DC holds a monochrome bitmap, so this one is
  // monochrome too. The picture below is made from `dc` to get colour.
  HBITMAP mask = CreateCompatibleBitmap(mask_dc, 32, 32);
  const HBITMAP mask_previous = SelectObject(mask_dc, mask);
  PatBlt(mask_dc, 0, 0, 32, 32, WHITENESS);
  SelectObject(mask_dc, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // Without an outline the circle is just the black fill.
  SelectObject(mask_dc, HPEN(GetStockObject(NULL_PEN)));
  Ellipse(mask_dc, 2, 2, 31, 31);
  HDC picture_dc = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, 32, 32);
  const HBITMAP picture_previous = SelectObject(picture_dc, picture);
  StretchBlt(picture_dc, 0, 0, 32, 32, memory, 0, 0, 8, 8, SRCCOPY);
  // Black where the mask is white, so SRCPAINT leaves the background there.
  SetTextColor(picture_dc, RGB(0, 0, 0));
  // When a monochrome bitmap is copied to a colour DC, its black pixels take the text colour and
  // its white ones the background colour. Black and white here carry the mask over unchanged.
  SetBkColor(picture_dc, RGB(255, 255, 255));
  // Where the mask is white, D and not S is 0; where it is black, the tile's pixel stays.
  BitBlt(picture_dc, 0, 0, 32, 32, mask_dc, 0, 0, 0x00220326);  // DSTERASE: D and not S.
  Stripes(dc, RECT{x, y, x + 32, y + 32});
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  // The order matters: SRCAND first blackens the circle and keeps the stripes elsewhere, then
  // SRCPAINT adds the picture, which is black outside the circle.
  BitBlt(dc, x, y, 32, 32, mask_dc, 0, 0, SRCAND);
  BitBlt(dc, x, y, 32, 32, picture_dc, 0, 0, SRCPAINT);
  // Each bitmap leaves its DC before it is deleted, and the DC goes last.
  SelectObject(picture_dc, picture_previous);
  DeleteObject(picture);
  DeleteDC(picture_dc);
  SelectObject(mask_dc, mask_previous);
  DeleteObject(mask);
  DeleteDC(mask_dc);
  SelectObject(memory, previous);
  DeleteObject(tile);
  DeleteDC(memory);
  (void)objects;
}

// The font selected here serves the labels of all five rows. `objects` is destroyed after the last
// line, when nothing it made is selected any more.
void ShapesPage(HDC dc) {
  Objects objects;
  SelectObject(dc, objects.Font(-11, "MS Sans Serif"));
  PenRow(dc, objects);
  BrushRow(dc, objects);
  ShapeRow(dc, objects);
  MappingRow(dc, objects);
  BitmapRow(dc, objects);
  SelectObject(dc, HFONT(GetStockObject(SYSTEM_FONT)));
}

// Each line's position follows from the metrics of the faces above it, so a change in one font's
// height moves all that comes below it in this block.
void FontsBlock(HDC dc, Objects& objects) {
  struct Face {
    const char* face;
    // As CreateFont takes it: negative for the character height, positive for the height of the
    // whole cell.
    int height;
    int weight;
  };
  const Face faces[] = {
      {"MS Sans Serif", -13, FW_NORMAL},   {"Helv", -13, FW_NORMAL},   {"Arial", -16, FW_NORMAL},
      {"Times New Roman", -16, FW_NORMAL}, {"MS Serif", -20, FW_BOLD}, {"System", 16, FW_BOLD},
      {"Courier", -13, FW_NORMAL},
  };
  int y = 6;
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  for (const Face& f : faces) {
    SelectObject(dc, objects.Font(f.height, f.face, f.weight));
    const std::string line = std::string(f.face) + ": The quick brown fox 0123";
    TextOut(dc, 8, y, line.c_str(), -1);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    y += tm.tmHeight + tm.tmExternalLeading;
  }
  SelectObject(dc, objects.Font(-16, "Arial", FW_BOLD));
  TextOut(dc, 8, y, "Bold", 4);
  SelectObject(dc, objects.Font(-16, "Arial", FW_NORMAL, 1));
  TextOut(dc, 60, y, "Italic", 6);
  SelectObject(dc, objects.Font(-16, "Arial", FW_NORMAL, 0, 1));
  TextOut(dc, 120, y, "Underline", 9);
  SelectObject(dc, objects.Font(-16, "Arial", FW_NORMAL, 0, 0, 1));
  TextOut(dc, 210, y, "Strike-out", 10);
  SelectObject(dc, objects.Font(-16, "Arial"));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 0));
  SetTextColor(dc, RGB(0, 0, 160));
  TextOut(dc, 310, y, "Opaque", 6);
  // The blocks that follow set neither the text colour nor the background mode, so they depend on
  // these two lines.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
}

// A red cross marks the point passed to TextOut, and "Ag" shows where each alignment puts the text
// around it: the g reaches below the baseline.
void AlignmentBlock(HDC dc, Objects& objects) {
  const UINT horizontal[] = {TA_LEFT, TA_CENTER, TA_RIGHT};
  const UINT vertical[] = {TA_TOP, TA_BASELINE, TA_BOTTOM};
  const char* names[] = {"left", "centre", "right"};
  const char* rows[] = {"top", "baseline", "bottom"};
  SelectObject(dc, objects.Font(-16, "Arial"));
  HPEN red = objects.Pen(PS_SOLID, 1, RGB(255, 0, 0));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int x = 440 + c * 70;
      const int y = 40 + r * 40;
      SelectObject(dc, red);
      // LineTo leaves out its end point, so x - 4 to x + 5 paints nine pixels centred on x.
      MoveTo(dc, x - 4, y);
      LineTo(dc, x + 5, y);
      MoveTo(dc, x, y - 4);
      LineTo(dc, x, y + 5);
      SetTextAlign(dc, horizontal[c] | vertical[r]);
      TextOut(dc, x, y, "Ag", 2);
    }
  }
  // The alignment stays in the DC, so the captions here and the labels of DrawTextBlock would
  // otherwise be shifted.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SelectObject(dc, objects.Font(-11, "MS Sans Serif"));
  for (int c = 0; c < 3; ++c)
    TextOut(dc, 425 + c * 70, 6, names[c], -1);
  for (int r = 0; r < 3; ++r)
    TextOut(dc, 380, 34 + r * 40, rows[r], -1);
  SelectObject(dc, HPEN(GetStockObject(BLACK_PEN)));
}

void DrawTextBlock(HDC dc, Objects& objects) {
  struct Box {
    const char* label;
    const char* text;
    UINT format;
  };
  const Box boxes[] = {
      {"DT_LEFT", "Left", DT_LEFT},
      {"DT_CENTER", "Centre", DT_CENTER},
      {"DT_RIGHT", "Right", DT_RIGHT},
      {"VCENTER|SINGLELINE", "Middle", DT_VCENTER | DT_SINGLELINE | DT_CENTER},
      {"BOTTOM|SINGLELINE", "Bottom", DT_BOTTOM | DT_SINGLELINE | DT_RIGHT},
      {"DT_WORDBREAK", "Words wrap at the edge of the box, line by line.", DT_WORDBREAK},
      {"prefix", "&Assigned &Date &&more", DT_LEFT},
      {"DT_NOPREFIX", "&Assigned &&more", DT_NOPREFIX},
      {"32 (clipped)", "Clipped at the right edge", 32},
      {"288 (no clip)", "Not clipped: runs past the edge", 288},
      {"CR LF lines", "First line\r\nSecond line", DT_CENTER},
      {"DT_EXPANDTABS", "a\tb\tc", DT_EXPANDTABS},
  };
  HFONT label_font = objects.Font(-11, "MS Sans Serif");
  HFONT text_font = objects.Font(-13, "MS Sans Serif");
  HBRUSH frame = objects.Brush(RGB(0, 0, 160));
  // The count must match `boxes`. Four to a row: box 5 is at column 1, row 1, that is x = 164, y =
  // 290.
  for (int i = 0; i < 12; ++i) {
    const int x = 8 + (i % 4) * 156;
    const int y = 200 + (i / 4) * 90;
    SelectObject(dc, label_font);
    TextOut(dc, x, y, boxes[i].label, -1);
    RECT box{x, y + 16, x + 140, y + 76};
    FrameRect(dc, &box, frame);
    // Leaves 2 clear pixels inside the one-pixel frame, so text cut at this rectangle does not
    // touch the frame.
    box = RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
    SelectObject(dc, text_font);
    DrawText(dc, boxes[i].text, -1, &box, boxes[i].format);
  }
}

// A box that DT_CALCRECT sized from its text, framed, with the text in it.
void CalcRectBlock(HDC dc, Objects& objects) {
  SelectObject(dc, objects.Font(-13, "Times New Roman"));
  // Starts with no size. DT_CALCRECT fills in the right and bottom edges without drawing, and the
  // second DrawText needs the same font and line format for its text to fit.
  RECT box{384, 160, 384, 160};
  const char* text = "DT_CALCRECT sized this box";
  DrawText(dc, text, -1, &box, DT_CALCRECT | DT_SINGLELINE);
  RECT frame{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2};
  FrameRect(dc, &frame, objects.Brush(RGB(160, 0, 0)));
  DrawText(dc, text, -1, &box, DT_SINGLELINE);
}

// FontsBlock must come first, because it sets the black text and transparent mode the other blocks
// draw with.
void TextPage(HDC dc) {
  Objects objects;
  FontsBlock(dc, objects);
  AlignmentBlock(dc, objects);
  CalcRectBlock(dc, objects);
  DrawTextBlock(dc, objects);
  SelectObject(dc, HFONT(GetStockObject(SYSTEM_FONT)));
}

struct Page {
  // Becomes the last part of the test's name, so it has to be unique and made of characters
  // GoogleTest accepts there.
  const char* name;
  const char* reference;
  void (*paint)(HDC);
};

class GdiTestPage : public testing::TestWithParam<Page> {};

TEST_P(GdiTestPage, MatchesItsReferenceImage) {
  const Page& page = GetParam();
  // The lambda holds `page` by reference, which is fine because the parameter outlives the window.
  TestWindow window(
      kPageWidth, kPageHeight, [&page](HDC dc, const PAINTSTRUCT&) { page.paint(dc); },
      HBRUSH(GetStockObject(WHITE_BRUSH)));
  const QImage image = Render(window.hwnd());
  EXPECT_TRUE(MatchesReference(image, page.reference));
}

INSTANTIATE_TEST_SUITE_P(Pages, GdiTestPage,
                         testing::Values(Page{"Shapes", "gdi_page_shapes.png", ShapesPage},
                                         Page{"Text", "gdi_page_text.png", TextPage}),
                         [](const testing::TestParamInfo<Page>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace quil::test
