// GDI objects and DCs as handles: stale and wrong-kind handles fail, stock
// objects stay, deleting a selected object is safe, bitmaps go into one
// memory DC at a time; the records programs read (LOGFONT, BITMAP), device
// facts, system colours and MulDiv.
#include <cstddef>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace quil::test {
namespace {

// Each test makes its own handles and judges the calls by what they return: an empty handle, zero
// or CLR_INVALID for failure. Typed handles wrap a plain value, so a brush's value can be passed
// as a pen to show that the kind is checked as well. The tables of objects, DCs and windows are
// shared by the process; tests that count live entries or free slots take a figure first and
// compare it after everything made in between is gone.
TEST(GdiObjectTest, DeletedObjectsFailEveryLaterCall) {
  Canvas canvas(2, 2);
  struct Case {
    const char* what;
    HGDIOBJ object;
  };
  const Case cases[] = {
      {"pen", HGDIOBJ(CreatePen(PS_SOLID, 1, 0))},
      {"brush", HGDIOBJ(CreateSolidBrush(0))},
      {"font", HGDIOBJ(CreateFont(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Helv"))},
      {"bitmap", HGDIOBJ(CreateBitmap(4, 4, 1, 1, nullptr))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.object);
    ASSERT_TRUE(DeleteObject(c.object));
    char buffer[64];
    EXPECT_EQ(GetObject(c.object, sizeof buffer, buffer), 0);
    EXPECT_FALSE(SelectObject(canvas.dc(), c.object));
    EXPECT_FALSE(DeleteObject(c.object));
    // A new object of the same kind never answers to the old handle.
    HBRUSH fresh = CreateSolidBrush(RGB(1, 1, 1));
    // The brush is made straight after the deletion, so a table that gave out the freed value
    // again would be caught here.
    EXPECT_NE(fresh.value(), c.object.value());
    DeleteObject(fresh);
  }
}

TEST(GdiObjectTest, HandlesOfTheWrongKindFail) {
  Canvas canvas(2, 2);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  const HPEN as_pen(brush);
  EXPECT_FALSE(SelectObject(canvas.dc(), as_pen));
  // The refused call must not harm the brush: its deletion under the right type still succeeds
  // below.
  EXPECT_FALSE(DeleteObject(as_pen));
  LOGPEN pen;
  EXPECT_EQ(GetObject(as_pen, sizeof pen, &pen), 0);
  EXPECT_TRUE(DeleteObject(brush));
}

TEST(GdiObjectTest, DeletedDcsFailEveryLaterCall) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteDC(dc));
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
  EXPECT_EQ(SaveDC(dc), 0);
  EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
  EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
  EXPECT_FALSE(DeleteDC(dc));
  // An empty handle asks for a DC compatible with the screen, but a stale one must fail instead of
  // being taken for that.
  EXPECT_FALSE(CreateCompatibleDC(dc)) << "a stale DC to be compatible with";
}

TEST(GdiObjectTest, StockObjectsSurviveDeleteObject) {
  for (int index : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                    WHITE_PEN, BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT,
                    SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT}) {
    SCOPED_TRACE(index);
    const HGDIOBJ stock = GetStockObject(index);
    ASSERT_TRUE(stock);
    EXPECT_EQ(GetStockObject(index), stock);
    EXPECT_TRUE(DeleteObject(stock));
    char buffer[64];
    EXPECT_GT(GetObject(stock, sizeof buffer, buffer), 0);
  }
  // These lie around the valid indices: in the Windows numbering the pens end at 8, the fonts
  // start at 10 and SYSTEM_FIXED_FONT is 16.
  for (int index : {-1, 9, 15, 17}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(GetStockObject(index));
  }
  LOGBRUSH hollow;
  GetObject(HBRUSH(GetStockObject(NULL_BRUSH)), sizeof hollow, &hollow);
  EXPECT_EQ(hollow.lbStyle, BS_NULL);
}

// A class background may be a system colour index + 1, so no brush may
// have a handle that small.
TEST(GdiObjectTest, NoObjectHandleLooksLikeASystemColourIndex) {
  HBRUSH brushes[8];
  for (HBRUSH& brush : brushes) {
    brush = CreateSolidBrush(RGB(1, 2, 3));
    // Only the low 12 bits are compared, so higher bits cannot make a small index pass.
    // COLOR_WINDOW is 5, and a class background of HBRUSH(6) must mean that colour and no real
    // brush.
    EXPECT_GT(brush.value() & 0x0FFF, COLOR_BTNHIGHLIGHT + 1);
  }
  EXPECT_GT(GetStockObject(WHITE_BRUSH).value() & 0x0FFF, COLOR_BTNHIGHLIGHT + 1);
  for (HBRUSH brush : brushes)
    DeleteObject(brush);
}

// The DC keeps what it uses: drawing goes on with a deleted pen until the
// DC lets it go, and then nothing of it is left.
TEST(GdiObjectTest, DeletingASelectedPenKeepsTheDcDrawing) {
  // Taken before the canvas exists, as its bitmap must be gone again when the inner scope ends.
  const int objects = LiveGdiObjectCount();
  {
    Canvas canvas(4, 1);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(canvas.dc(), pen);
    EXPECT_TRUE(DeleteObject(pen));
    MoveTo(canvas.dc(), 0, 0);
    // LineTo leaves out the end point, so a line from 0 to 4 paints pixels 0 to 3, the full row.
    LineTo(canvas.dc(), 4, 0);
    EXPECT_EQ(canvas.Rows()[0], "####");
    EXPECT_EQ(SelectObject(canvas.dc(), HPEN(GetStockObject(BLACK_PEN))), pen)
        << "the stale handle comes back, not 0";
  }
  EXPECT_EQ(LiveGdiObjectCount(), objects);
}

TEST(GdiObjectTest, BitmapGoesIntoOneMemoryDcAtATime) {
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  // SelectObject returns the bitmap it displaces. It is kept because putting it back is what frees
  // the new one for another DC.
  const HBITMAP original = SelectObject(first, bitmap);
  EXPECT_TRUE(original) << "the DC's own 1 x 1 bitmap";
  EXPECT_FALSE(SelectObject(second, bitmap));
  HDC screen = GetDC(nullptr);
  EXPECT_FALSE(SelectObject(screen, bitmap)) << "only memory DCs take bitmaps";
  ReleaseDC(nullptr, screen);
  SelectObject(first, original);
  EXPECT_TRUE(SelectObject(second, bitmap));
  BITMAP facts;
  ASSERT_EQ(GetObject(original, sizeof facts, &facts), static_cast<int>(sizeof facts));
  EXPECT_EQ(facts.bmWidth, 1);
  EXPECT_EQ(facts.bmBitsPixel, 1);
  DeleteDC(second);  // Lets the bitmap go.
  EXPECT_TRUE(SelectObject(first, bitmap));
  DeleteDC(first);
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(GdiObjectTest, WindowDcsAreNotDeletedButReleased) {
  TestWindow window(10, 10, nullptr);
  // Counted after the window is made, so that only the DC from GetDC can change the figure.
  const int dcs = LiveDcCount();
  HDC dc = GetDC(window.hwnd());
  ASSERT_TRUE(dc);
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "another window's DC";
  // Returns 1 only if the failed delete and the release under the wrong window left the DC held.
  EXPECT_EQ(ReleaseDC(window.hwnd(), dc), 1);
  EXPECT_EQ(ReleaseDC(window.hwnd(), dc), 0);
  EXPECT_EQ(LiveDcCount(), dcs);
}

TEST(GdiObjectTest, LogFontKeepsTheClassicLayout) {
  // Five 16-bit fields take bytes 0 to 9, eight single bytes take 10 to 17 and the face name the
  // last 32: 10 + 8 + 32 = 50, with no padding. Adding or widening a field would move those after
  // it.
  EXPECT_EQ(sizeof(LOGFONT), 50u);
  EXPECT_EQ(offsetof(LOGFONT, lfHeight), 0u);
  EXPECT_EQ(offsetof(LOGFONT, lfWidth), 2u);
  EXPECT_EQ(offsetof(LOGFONT, lfEscapement), 4u);
  EXPECT_EQ(offsetof(LOGFONT, lfOrientation), 6u);
  EXPECT_EQ(offsetof(LOGFONT, lfWeight), 8u);
  EXPECT_EQ(offsetof(LOGFONT, lfItalic), 10u);
  EXPECT_EQ(offsetof(LOGFONT, lfUnderline), 11u);
  EXPECT_EQ(offsetof(LOGFONT, lfStrikeOut), 12u);
  EXPECT_EQ(offsetof(LOGFONT, lfCharSet), 13u);
  EXPECT_EQ(offsetof(LOGFONT, lfOutPrecision), 14u);
  EXPECT_EQ(offsetof(LOGFONT, lfClipPrecision), 15u);
  EXPECT_EQ(offsetof(LOGFONT, lfQuality), 16u);
  EXPECT_EQ(offsetof(LOGFONT, lfPitchAndFamily), 17u);
  EXPECT_EQ(offsetof(LOGFONT, lfFaceName), 18u);
  EXPECT_EQ(sizeof(BITMAPINFOHEADER), 40u);
}

TEST(GdiObjectTest, CreateFontKeepsEveryField) {
  HFONT font = CreateFont(-24, 3, 0, 0, FW_BOLD, 1, 0, 1, ANSI_CHARSET, OUT_STRING_PRECIS,
                          CLIP_STROKE_PRECIS, DRAFT_QUALITY, 18, "MS Serif");
  LOGFONT lf;
  ASSERT_EQ(GetObject(font, sizeof lf, &lf), 50);
  EXPECT_EQ(lf.lfHeight, -24);
  EXPECT_EQ(lf.lfWidth, 3);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 0);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_EQ(lf.lfOutPrecision, OUT_STRING_PRECIS);
  EXPECT_EQ(lf.lfClipPrecision, CLIP_STROKE_PRECIS);
  EXPECT_EQ(lf.lfQuality, DRAFT_QUALITY);
  // 18 is VARIABLE_PITCH (2) combined with FF_ROMAN (16).
  EXPECT_EQ(lf.lfPitchAndFamily, 18);
  EXPECT_STREQ(lf.lfFaceName, "MS Serif");
  // A short buffer takes what fits.
  std::int16_t height = 0;
  // GetObject returns the number of bytes copied; two bytes hold just lfHeight, the first field.
  EXPECT_EQ(GetObject(font, sizeof height, &height), 2);
  EXPECT_EQ(height, -24);
  DeleteObject(font);

  const std::string long_face(40, 'x');
  HFONT cut = CreateFont(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, long_face.c_str());
  GetObject(cut, sizeof lf, &lf);
  // The 32-byte face field keeps 31 characters and the terminating NUL.
  EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
  DeleteObject(cut);
}

TEST(GdiObjectTest, GetObjectDescribesPensBrushesAndBitmaps) {
  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  LOGPEN lp;
  ASSERT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  DeleteObject(pen);

  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  LOGBRUSH lb;
  ASSERT_EQ(GetObject(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, BS_SOLID);
  EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
  DeleteObject(brush);

  struct Case {
    const char* what;
    UINT bits;
    int width;
    int bits_pixel;
    int width_bytes;
  };
  // bmWidthBytes includes row padding: 17 one-bit pixels need 3 bytes and report 4, while 5 pixels
  // of 24 bits need 15 and report 16.
  for (const Case& c : {Case{"monochrome", 1, 17, 1, 4}, Case{"colour", 24, 5, 24, 16}}) {
    SCOPED_TRACE(c.what);
    HBITMAP bitmap = CreateBitmap(c.width, 3, 1, c.bits, nullptr);
    BITMAP bm;
    ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, c.bits_pixel);
    EXPECT_EQ(bm.bmWidthBytes, c.width_bytes);
    DeleteObject(bitmap);
  }
  EXPECT_FALSE(CreateBitmap(0, 3, 1, 1, nullptr));
  EXPECT_FALSE(CreateBitmap(40000, 3, 1, 1, nullptr));
}

TEST(GdiObjectTest, DeviceCapsAreTheScreensForScreenAndMemoryDcs) {
  HDC screen = GetDC(nullptr);
  HDC display = CreateDC("display", nullptr, nullptr, nullptr);
  HDC memory = CreateCompatibleDC(screen);
  for (HDC dc : {screen, display, memory}) {
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24) << "a 32-bit screen reports 24";
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(dc, VERTRES), 0);
    // The width in millimetres is pixels * 25.4 / 96, scaled by ten to stay in integers: 1024
    // pixels give 270.9, rounded to 271.
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), MulDiv(GetDeviceCaps(dc, HORZRES), 254, 960));
  }
  EXPECT_FALSE(CreateDC("WINSPOOL", nullptr, nullptr, nullptr));
  EXPECT_FALSE(CreateDC(nullptr, nullptr, nullptr, nullptr));
  DeleteDC(memory);
  DeleteDC(display);
  ReleaseDC(nullptr, screen);
}

TEST(GdiObjectTest, SystemColoursAreTheClassicScheme) {
  struct Case {
    int index;
    COLORREF colour;
  };
  const Case cases[] = {
      {COLOR_WINDOW, RGB(255, 255, 255)},       {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_HIGHLIGHT, RGB(0, 0, 128)},        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
      {COLOR_BTNFACE, RGB(192, 192, 192)},      {COLOR_BTNSHADOW, RGB(128, 128, 128)},
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_BTNTEXT, RGB(0, 0, 0)},
      {COLOR_WINDOWFRAME, RGB(0, 0, 0)},        {COLOR_GRAYTEXT, RGB(128, 128, 128)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GetSysColor(c.index), c.colour);
    const HBRUSH brush = GetSysColorBrush(c.index);
    EXPECT_EQ(GetSysColorBrush(c.index), brush);
    LOGBRUSH lb;
    ASSERT_GT(GetObject(brush, sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbColor, c.colour);
    // DeleteObject reports success here without destroying anything, the same as for stock
    // objects.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_GT(GetObject(brush, sizeof lb, &lb), 0) << "the layer's brushes stay";
  }
  // 0 is also the value of black, so the colour alone does not tell a caller that the index was
  // bad.
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT + 1), 0u);
  EXPECT_FALSE(GetSysColorBrush(99));
}

TEST(GdiObjectTest, MulDivRoundsAndNeverOverflows) {
  struct Case {
    int a;
    int b;
    int c;
    int result;
  };
  // Results round to nearest, with halves away from zero: 8 * 96 / 72 is 10.67 and gives 11, 3 /
  // -2 is -1.5 and gives -2. A zero divisor or a result beyond int gives -1, which a caller cannot
  // tell from a true -1. 100000 * 100000 / 100000 passes through 10000000000, so the product needs
  // more than 32 bits even though the result fits.
  const Case cases[] = {
      {10, 96, 72, 13},
      {8, 96, 72, 11},
      {-8, 96, 72, -11},
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {3, 1, -2, -2},
      {5, 0, 3, 0},
      {1, 2, 0, -1},
      {2147483647, 2, 1, -1},
      {100000, 100000, 100000, 100000},
      {-2147483647, 1, 1, -2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result);
  }
}

TEST(GdiObjectTest, ModesOutsideTheirRangesAreRefused) {
  Canvas canvas(1, 1);
  // A refused mode returns 0 and leaves the DC's default in place. Background modes are 1 and 2
  // and raster operations 1 to 16, so 3, 0 and 17 lie just outside.
  EXPECT_EQ(SetBkMode(canvas.dc(), 3), 0);
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
  EXPECT_EQ(SetROP2(canvas.dc(), 0), 0);
  EXPECT_EQ(SetROP2(canvas.dc(), 17), 0);
  EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
}

// The free resources a program's about box shows: every GDI object takes a
// slot of GDI's heap and every window one of USER's, until it goes; other
// modules have no heap to report.
TEST(GdiObjectTest, HeapSpacesAreTheFreeSlotsOfTheObjectAndWindowTables) {
  const HMODULE gdi = GetModuleHandle("GDI");
  const HMODULE user = GetModuleHandle("USER");
  const DWORD gdi_before = GetHeapSpaces(gdi);
  const DWORD user_before = GetHeapSpaces(user);
  // The high word is the table's size and the low word its free slots.
  EXPECT_EQ(HIWORD(gdi_before), 4095);
  EXPECT_EQ(HIWORD(user_before), 4095);
  EXPECT_LT(LOWORD(gdi_before), 4095) << "the stock objects hold slots";

  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HWND window =
      CreateWindow("STATIC", "", WS_POPUP, 0, 0, 6, 6, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  // The pen is the one GDI slot used here; a window that also took one would make the difference
  // 2.
  EXPECT_EQ(LOWORD(GetHeapSpaces(gdi)), LOWORD(gdi_before) - 1);
  EXPECT_EQ(LOWORD(GetHeapSpaces(user)), LOWORD(user_before) - 1);
  DeleteObject(pen);
  DestroyWindow(window);
  EXPECT_EQ(GetHeapSpaces(gdi), gdi_before);
  EXPECT_EQ(GetHeapSpaces(user), user_before);

  // 0 here means no heap, and an empty module handle gets the same answer.
  EXPECT_EQ(GetHeapSpaces(GetModuleHandle("KERNEL")), 0u);
  EXPECT_EQ(GetHeapSpaces(HMODULE()), 0u);
}

}  // namespace
}  // namespace quil::test
