// A printed page as a person sees it: a report-like page drawn the way the
// report writer's print job draws (report units mapped onto the printable
// area, texts in device units with point-sized fonts), written to PDF,
// turned into a picture by pdftoppm and compared with its reference picture
// in tests/data/ (see tests/data/README).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/print/print_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/pdf_pages.h"

namespace quil::test {
namespace {

// Draws one page that exercises text, pens, shapes and a bitmap through GDI calls, then checks the
// PDF it produces, first by its text and then as a picture. DrawReportPage sets the mapping first,
// since every helper takes its coordinates in report units and relies on that mapping still being
// in force. Each helper puts back the DC objects it selected, so the drawing steps share only the
// mapping and a running y. Any change to a position, font or colour here changes the picture that
// the reference must match.
constexpr int kReportWidth = 770;
constexpr int kReportHeight = 1000;

// Report units onto the printable area less the printing offset on every
// side, as the print job sets the DC up.
void MapReportUnits(HDC dc) {
  POINT offset;
  Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, kReportWidth, kReportHeight);
  SetViewportOrg(dc, offset.x, offset.y);
  // The extent loses the offset twice, once per side. With HORZRES 2000 and an offset of 50 the
  // extent is 1900, so report x 0 lands on 50 and x 770 on 1950.
  SetViewportExt(dc, GetDeviceCaps(dc, HORZRES) - 2 * offset.x,
                 GetDeviceCaps(dc, VERTRES) - 2 * offset.y);
}

// A text in report units, drawn in device units with a font of `points`.
void Text(HDC dc, RECT rect, const char* text, const char* face, int points, UINT format,
          int weight = FW_NORMAL, BYTE italic = 0, BYTE underline = 0) {
  // Converts both corners, a RECT being laid out as two POINTs. This has to come before the switch
  // to MM_TEXT, while the report mapping still applies.
  LPtoDP(dc, reinterpret_cast<POINT*>(&rect), 2);
  SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  SetViewportOrg(dc, 0, 0);
  // The negative height asks for character height rather than cell height, at 72 points to the
  // inch: 11 points at 300 dpi gives 46 pixels.
  const HFONT font = CreateFont(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight,
                                italic, underline, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, 0, face);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawText(dc, text, -1, &rect, format);
  // Brings back the report mapping for the next helper and deselects the font, which must be out
  // of the DC before it is deleted.
  RestoreDC(dc, -1);
  DeleteObject(font);
}

// Coordinates are report units, and so is a nonzero width, which therefore scales with the page.
void Line(HDC dc, int style, int width, COLORREF color, int x1, int y1, int x2, int y2) {
  const HPEN pen = CreatePen(style, width, color);
  const HPEN previous = SelectObject(dc, pen);
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
  SelectObject(dc, previous);
  DeleteObject(pen);
}

void Box(HDC dc, RECT r, COLORREF fill, bool ellipse = false) {
  const HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  // White serves as the mark for no fill, so a box cannot be painted white; whatever lies beneath
  // it stays visible.
  const HBRUSH brush =
      fill == 0x00FFFFFF ? HBRUSH(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(fill);
  const HPEN old_pen = SelectObject(dc, pen);
  const HBRUSH old_brush = SelectObject(dc, brush);
  if (ellipse) {
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
  } else {
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
  }
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// An 8 x 8 four-colour checker board, stretched into `r`.
void Picture(HDC dc, RECT r) {
  // Header, colour table and pixels share one block, as a packed DIB does. Eight pixels of 4 bits
  // make 4 bytes a row, already a multiple of four, so rows need no padding.
  std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD) + 8 * 4);
  auto* info = reinterpret_cast<BITMAPINFO*>(bytes.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = 8;
  info->bmiHeader.biHeight = 8;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 4;
  info->bmiHeader.biClrUsed = 4;  // A colour table of four entries, not sixteen.
  // RGBQUAD stores blue first, so these are white, red, green and blue.
  const RGBQUAD colours[4] = {{255, 255, 255, 0}, {0, 0, 192, 0}, {0, 160, 0, 0}, {192, 0, 0, 0}};
  for (int i = 0; i < 4; ++i)
    info->bmiColors[i] = colours[i];
  BYTE* pixels = bytes.data() + sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; x += 2) {
      // Halving both coordinates makes squares of 2 x 2 pixels. For y 2 and x 4 the index is (2 +
      // 1) % 4 = 3, and the byte becomes 0x33, the left pixel in the high half. The positive
      // height makes row 0 the bottom one.
      const auto at = [y](int column) { return static_cast<BYTE>(((column / 2 + y / 2) % 4)); };
      pixels[y * 4 + x / 2] = static_cast<BYTE>((at(x) << 4) | at(x + 1));
    }
  }
  StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 8, 8, pixels, info,
                DIB_RGB_COLORS, SRCCOPY);
}

void DrawReportPage(HDC dc) {
  MapReportUnits(dc);
  Text(dc, {0, 10, kReportWidth, 50}, "Support Desk - Printed Test Page", "MS Sans Serif", 16,
       DT_CENTER | DT_SINGLELINE | DT_NOCLIP, FW_BOLD);
  Line(dc, PS_SOLID, 3, RGB(0, 0, 0), 0, 60, kReportWidth, 60);
  const char* faces[] = {"MS Sans Serif", "MS Serif",        "System", "Courier",
                         "Helv",          "Times New Roman", "Arial"};
  // The top of the next block; each block adds its own height. Seven faces at 36 units take it
  // from 80 to 332.
  int y = 80;
  for (const char* face : faces) {
    Text(dc, {20, y, 300, y + 30}, face, face, 11, DT_SINGLELINE | DT_NOCLIP);
    Text(dc, {300, y, 750, y + 30}, "The quick brown fox jumps over 1234567890", face, 11,
         DT_SINGLELINE | DT_NOCLIP);
    y += 36;
  }
  Text(dc, {20, y, 750, y + 30}, "Bold, italic and underlined", "MS Sans Serif", 11,
       DT_SINGLELINE | DT_NOCLIP, FW_BOLD, 1, 1);
  y += 50;
  // Dash styles belong to pens one device pixel wide (width 0); a wider pen
  // draws solid.
  Line(dc, PS_DASH, 0, RGB(0, 0, 0), 20, y, 750, y);
  Line(dc, PS_DOT, 0, RGB(0, 0, 160), 20, y + 15, 750, y + 15);
  Line(dc, PS_DASHDOT, 2, RGB(160, 0, 0), 20, y + 30, 750, y + 30);
  y += 60;
  Box(dc, {20, y, 240, y + 120}, 0x00FFFFFF);
  Box(dc, {270, y, 490, y + 120}, RGB(200, 200, 200));
  Box(dc, {520, y, 750, y + 120}, RGB(255, 255, 160), true);
  Text(dc, {20, y + 130, 240, y + 160}, "outline only", "MS Sans Serif", 9,
       DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
  Text(dc, {270, y + 130, 490, y + 160}, "filled", "MS Sans Serif", 9,
       DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
  Text(dc, {520, y + 130, 750, y + 160}, "ellipse", "MS Sans Serif", 9,
       DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
  y += 180;
  Picture(dc, {20, y, 180, y + 160});
  const char* amounts[] = {"12.50", "1,234.00", "7.25"};
  for (int i = 0; i < 3; ++i) {
    Text(dc, {220, y + i * 30, 500, y + i * 30 + 30}, "Amount", "MS Sans Serif", 10,
         DT_SINGLELINE | DT_NOCLIP);
    // Right-aligned to x 750, so amounts of different lengths end at the same edge.
    Text(dc, {500, y + i * 30, 750, y + i * 30 + 30}, amounts[i], "MS Sans Serif", 10,
         DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
  }
  // Without DT_NOCLIP the text is also cut at the rectangle, unlike the single-line texts.
  Text(dc, {220, y + 100, 750, y + 200},
       "A longer text broken into lines by DT_WORDBREAK, as a report's memo column prints "
       "inside its rectangle.",
       "MS Serif", 10, DT_WORDBREAK);
  Line(dc, PS_SOLID, 1, RGB(0, 0, 0), 0, 960, kReportWidth, 960);
  Text(dc, {0, 965, kReportWidth, 995}, "Page 1", "MS Sans Serif", 9,
       DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
}

using PrintPageTest = PrintTest;

TEST_F(PrintPageTest, AReportPageMatchesItsReferencePicture) {
  const HDC dc = PdfPrinterDc();
  ASSERT_GT(StartNamedDoc(dc, "Test page"), 0);
  ASSERT_GT(StartPage(dc), 0);
  DrawReportPage(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  // The path is asked of the DC, so it must be fetched before DeleteDC.
  const std::string path = PrintOutputPath(dc);
  DeleteDC(dc);
  const std::vector<std::string> pages = PdfPageTexts(path);
  // Stops the test here unless there is exactly one page, which also keeps pages[0] below within
  // range.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Support Desk - Printed Test Page"), std::string::npos) << pages[0];
  const QImage page = PdfPageImage(path, 1, 100);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(MatchesReference(page, "print_page.png"));
}

}  // namespace
}  // namespace quil::test
