// The classic pixel rules on small canvases: figures cover their left and
// top edges but not their right and bottom ones, lines leave out their last
// pixel, pens have their widths and dash styles, raster modes combine with
// what is there, and inverting twice restores the picture.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/headless.h"

namespace quil::test {
namespace {

using Rows = std::vector<std::string>;

// Draws with `draw` on a fresh white canvas and compares the rows.
struct PixelCase {
  // Names the case in the failure trace.
  const char* what;
  int width;
  int height;
  std::function<void(HDC)> draw;
  // `height` strings of `width` characters each, in the notation of Canvas::Rows.
  Rows expected;
};

void CheckCases(const std::vector<PixelCase>& cases) {
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new canvas for each case keeps pens, brushes and modes left selected by one drawing from
    // reaching the next. This is why the drawing functions may leave stock objects selected.
    Canvas canvas(c.width, c.height);
    c.draw(canvas.dc());
    EXPECT_EQ(canvas.Rows(), c.expected) << Picture(canvas.Rows());
  }
}

// Selects a pen and a brush made for one drawing and deletes them after.
void WithPenAndBrush(HDC dc, HPEN pen, HBRUSH brush, const std::function<void()>& draw) {
  // Takes ownership of both objects: callers pass freshly created ones and must not use them
  // afterwards. The old objects are selected again before the deletes, since a pen or brush still
  // in use by a DC must not be deleted.
  HPEN old_pen = SelectObject(dc, pen);
  HBRUSH old_brush = SelectObject(dc, brush);
  draw();
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  // A stock brush may be passed too, as the dotted outline case does; DeleteObject on a stock
  // object is harmless.
  DeleteObject(brush);
}

// Rectangle(1, 1, 5, 4) covers columns 1 to 4 and rows 1 to 3, so the right and bottom coordinates
// are the first ones outside. The first two cases rely on the default black pen and white brush of
// a new DC.
TEST(GdiGeometryTest, RectanglesCoverTheirLeftAndTopEdgesOnly) {
  CheckCases({
      {"one-pixel pen, white interior",
       6,
       5,
       [](HDC dc) { Rectangle(dc, 1, 1, 5, 4); },
       {"......", ".####.", ".#..#.", ".####.", "......"}},
      {"corners given the other way round",
       6,
       5,
       [](HDC dc) { Rectangle(dc, 5, 4, 1, 1); },
       {"......", ".####.", ".#..#.", ".####.", "......"}},
      {"no outline: the interior is one pixel smaller",
       6,
       5,
       [](HDC dc) {
         // Without an outline the fill also gives up the last column and row: columns 1 to 3 and
         // rows 1 to 2 remain.
         SelectObject(dc, HPEN(GetStockObject(NULL_PEN)));
         SelectObject(dc, HBRUSH(GetStockObject(BLACK_BRUSH)));
         Rectangle(dc, 1, 1, 5, 4);
       },
       {"......", ".###..", ".###..", "......", "......"}},
      {"a three-pixel pen is centred on the outline",
       10,
       9,
       [](HDC dc) {
         // The outline runs through columns 2 and 7 and rows 2 and 6. Three pixels centred on it
         // cover columns 1 to 3 and 6 to 8, and rows 1 to 3 and 5 to 7, which leaves columns 4 and
         // 5 of row 4 as interior.
         WithPenAndBrush(dc, CreatePen(PS_SOLID, 3, RGB(0, 0, 0)),
                         CreateSolidBrush(RGB(255, 255, 255)), [dc] { Rectangle(dc, 2, 2, 8, 7); });
       },
       {"..........", ".########.", ".########.", ".########.", ".###..###.", ".########.",
        ".########.", ".########.", ".........."}},
      {"an inside-frame pen stays inside the rectangle",
       8,
       7,
       [](HDC dc) {
         // The two pixels of width grow inwards from the edges: columns 1, 2 and 5, 6, and rows 1,
         // 2 and 4, 5. Only columns 3 and 4 of row 3 stay white.
         WithPenAndBrush(dc, CreatePen(PS_INSIDEFRAME, 2, RGB(0, 0, 0)),
                         CreateSolidBrush(RGB(255, 255, 255)), [dc] { Rectangle(dc, 1, 1, 7, 6); });
       },
       {"........", ".######.", ".######.", ".##..##.", ".######.", ".######.", "........"}},
      {"a dotted outline runs round the border once",
       10,
       3,
       [](HDC dc) {
         // The border has 22 pixels, walked clockwise from the top left with three on and three
         // off. Pixels 9 to 11 turn the right-hand corner in a gap, 12 to 14 are columns 8 to 6 of
         // the bottom row, and pixel 21, the left one of the middle row, is off again.
         WithPenAndBrush(dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)), HBRUSH(GetStockObject(NULL_BRUSH)),
                         [dc] { Rectangle(dc, 0, 0, 10, 3); });
       },
       {"###...###.", "..........", "###...###."}},
  });
}

TEST(GdiGeometryTest, NullBrushLeavesTheInteriorAlone) {
  Canvas canvas(6, 5);
  // Black underneath and a white pen make the two outcomes differ: a brush that painted white
  // would turn columns 2 and 3 of row 2 into dots.
  canvas.Clear(RGB(0, 0, 0));
  SelectObject(canvas.dc(), HPEN(GetStockObject(WHITE_PEN)));
  SelectObject(canvas.dc(), HBRUSH(GetStockObject(NULL_BRUSH)));
  Rectangle(canvas.dc(), 1, 1, 5, 4);
  EXPECT_EQ(canvas.Rows(), (Rows{"######", "#....#", "#.##.#", "#....#", "######"}))
      << Picture(canvas.Rows());
}

TEST(GdiGeometryTest, LineToLeavesOutItsLastPixel) {
  auto line = [](int x1, int y1, int x2, int y2) {
    // Captures by value, because the returned function runs after the coordinates of this call are
    // gone.
    return [=](HDC dc) {
      MoveTo(dc, x1, y1);
      LineTo(dc, x2, y2);
    };
  };
  // The missing pixel belongs to the end of the line, not to its right side: from 1 to 6 columns 1
  // to 5 are drawn, from 6 to 1 columns 6 to 2.
  CheckCases({
      {"left to right", 8, 3, line(1, 1, 6, 1), {"........", ".#####..", "........"}},
      {"right to left", 8, 3, line(6, 1, 1, 1), {"........", "..#####.", "........"}},
      {"downwards", 5, 5, line(2, 0, 2, 4), {"..#..", "..#..", "..#..", "..#..", "....."}},
      {"diagonal", 5, 5, line(0, 0, 4, 4), {"#....", ".#...", "..#..", "...#.", "....."}},
      {"no length draws nothing", 5, 3, line(2, 1, 2, 1), {".....", ".....", "....."}},
      {"lines joined end to start draw every pixel once",
       6,
       3,
       [](HDC dc) {
         // LineTo moves the current position to its end point, so the second line starts at column
         // 3, the pixel the first one left out. In an inverting mode a pixel drawn twice would
         // vanish again.
         MoveTo(dc, 0, 1);
         LineTo(dc, 3, 1);
         LineTo(dc, 6, 1);
       },
       {"......", "######", "......"}},
  });
}

TEST(GdiGeometryTest, PenStylesDrawTheirDashes) {
  // The expected rows spell out the run lengths in pixels: a dash is 18 on and 6 off, a dot 3 on
  // and 3 off, dash-dot 9, 6, 3, 6, and dash-dot-dot 9, 3, 3, 3, 3, 3. The last two patterns
  // repeat after 24 pixels, hence the length of their lines.
  auto styled = [](int style, int length) {
    return [=](HDC dc) {
      // Gaps are left unpainted, so a dot in the expected row is the white of the canvas itself.
      SetBkMode(dc, TRANSPARENT);
      HPEN pen = CreatePen(style, 1, RGB(0, 0, 0));
      HPEN old = SelectObject(dc, pen);
      MoveTo(dc, 0, 0);
      LineTo(dc, length, 0);
      SelectObject(dc, old);
      DeleteObject(pen);
    };
  };
  CheckCases({
      {"PS_SOLID", 12, 1, styled(PS_SOLID, 12), {"############"}},
      {"PS_DASH", 30, 1, styled(PS_DASH, 30), {"##################......######"}},
      {"PS_DOT", 12, 1, styled(PS_DOT, 12), {"###...###..."}},
      {"PS_DASHDOT", 24, 1, styled(PS_DASHDOT, 24), {"#########......###......"}},
      {"PS_DASHDOTDOT", 24, 1, styled(PS_DASHDOTDOT, 24), {"#########...###...###..."}},
      {"PS_NULL", 12, 1, styled(PS_NULL, 12), {"............"}},
      {"PS_INSIDEFRAME draws a line solid", 12, 1, styled(PS_INSIDEFRAME, 12), {"############"}},
      {"an unknown style draws solid", 12, 1, styled(9, 12), {"############"}},
  });
}

TEST(GdiGeometryTest, WidePensDrawSolidWhateverTheirStyle) {
  Canvas canvas(12, 5);
  // Dash styles apply to pens one pixel wide; at width 3 the dots must not appear.
  HPEN pen = CreatePen(PS_DOT, 3, RGB(0, 0, 0));
  SelectObject(canvas.dc(), pen);
  MoveTo(canvas.dc(), 2, 2);
  LineTo(canvas.dc(), 9, 2);
  const std::string middle = canvas.Rows()[2];
  // Columns 2 to 8 are the line without its end point at 9. A dotted pen would leave gaps here.
  EXPECT_EQ(middle.substr(2, 7), "#######") << Picture(canvas.Rows());
  // The pen reaches one row above the line. Columns 2 and 8 are left out of this check, so the
  // shape of the line's ends is not pinned down.
  EXPECT_EQ(canvas.Rows()[1].substr(3, 5), "#####") << Picture(canvas.Rows());
  // Selecting a stock pen releases `pen`, so that it can be deleted while the canvas lives on.
  SelectObject(canvas.dc(), HPEN(GetStockObject(BLACK_PEN)));
  DeleteObject(pen);
}

TEST(GdiGeometryTest, GapsOfStyledLinesTakeTheBackgroundColourWhenOpaque) {
  struct Case {
    const char* what;
    int mode;
    std::string expected;
  };
  for (const Case& c :
       {Case{"opaque", OPAQUE, "###ooo###ooo"}, Case{"transparent", TRANSPARENT, "###...###..."}}) {
    SCOPED_TRACE(c.what);
    Canvas canvas(12, 1);
    SetBkMode(canvas.dc(), c.mode);
    // Red is neither white nor black, so a painted gap reads as 'o' and an untouched one as '.'.
    SetBkColor(canvas.dc(), RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(canvas.dc(), pen);
    MoveTo(canvas.dc(), 0, 0);
    LineTo(canvas.dc(), 12, 0);
    EXPECT_EQ(canvas.Rows()[0], c.expected);
    SelectObject(canvas.dc(), HPEN(GetStockObject(BLACK_PEN)));
    DeleteObject(pen);
  }
}

// What a column-resizing line does: a dotted line drawn by inverting shows
// over anything, and drawing it again takes it away.
TEST(GdiGeometryTest, InvertingLineDrawnTwiceRestoresThePixels) {
  Canvas canvas(8, 12);
  const RECT left_half{0, 0, 4, 12};
  // Columns 0 to 3 turn black, so the line at column 3 crosses black and the one at column 6
  // crosses white.
  FillRect(canvas.dc(), &left_half, HBRUSH(GetStockObject(BLACK_BRUSH)));
  SetPixel(canvas.dc(), 6, 3, RGB(10, 200, 30));
  const Rows before = canvas.Rows();
  // Rows shows every colour other than black and white as 'o', so the exact value is kept for a
  // comparison of its own.
  const COLORREF green_before = canvas.At(6, 3);

  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(canvas.dc(), dotted);
  // R2_NOT inverts what is there and ignores the pen's colour; the pen only decides which pixels
  // are touched.
  SetROP2(canvas.dc(), R2_NOT);
  // Keeps the gaps out of the drawing, as the check at (3, 3) expects.
  SetBkMode(canvas.dc(), TRANSPARENT);
  // Both passes start at the same points, so the dots fall on the same pixels: rows 0 to 2 and 6
  // to 8 are inverted, rows 3 to 5 and 9 to 11 are not. That is what lets the second pass undo the
  // first.
  auto draw = [&] {
    for (int x : {3, 6}) {
      MoveTo(canvas.dc(), x, 0);
      LineTo(canvas.dc(), x, 12);
    }
  };
  draw();
  EXPECT_EQ(canvas.At(3, 0), RGB(255, 255, 255));  // Black turned white.
  EXPECT_EQ(canvas.At(6, 0), RGB(0, 0, 0));        // White turned black.
  EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 0));        // A gap of the dots.
  EXPECT_NE(canvas.Rows(), before);
  draw();
  EXPECT_EQ(canvas.Rows(), before) << Picture(canvas.Rows());
  EXPECT_EQ(canvas.At(6, 3), green_before);
  SelectObject(canvas.dc(), HPEN(GetStockObject(BLACK_PEN)));
  DeleteObject(dotted);
}

TEST(GdiGeometryTest, Rop2ModesCombineThePenWithThePixels) {
  struct Case {
    const char* what;
    int rop2;
    COLORREF pen;
    COLORREF on_white;
    COLORREF on_black;
  };
  // The modes work bit by bit on each channel. With a red pen on white, XOR gives (255^255, 0^255,
  // 0^255), which is cyan, AND gives red and OR gives white.
  const Case cases[] = {
      {"R2_COPYPEN", R2_COPYPEN, RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)},
      {"R2_NOT", R2_NOT, RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)},
      {"R2_XORPEN", R2_XORPEN, RGB(255, 0, 0), RGB(0, 255, 255), RGB(255, 0, 0)},
      {"R2_MASKPEN", R2_MASKPEN, RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0)},
      {"R2_MERGEPEN", R2_MERGEPEN, RGB(255, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0)},
      {"R2_NOTCOPYPEN", R2_NOTCOPYPEN, RGB(255, 0, 0), RGB(0, 255, 255), RGB(0, 255, 255)},
      {"R2_BLACK", R2_BLACK, RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)},
      {"R2_WHITE", R2_WHITE, RGB(255, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)},
      {"R2_NOP", R2_NOP, RGB(255, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(4, 2);
    const RECT bottom{0, 1, 4, 2};
    // Row 0 stays white and row 1 becomes black, so one vertical line tests both backgrounds.
    FillRect(canvas.dc(), &bottom, HBRUSH(GetStockObject(BLACK_BRUSH)));
    HPEN pen = CreatePen(PS_SOLID, 1, c.pen);
    SelectObject(canvas.dc(), pen);
    // SetROP2 returns the previous mode, which also checks that a new DC starts with R2_COPYPEN.
    EXPECT_EQ(SetROP2(canvas.dc(), c.rop2), R2_COPYPEN);
    MoveTo(canvas.dc(), 1, 0);
    // Ends at row 2, below the canvas, because the end point is not drawn and row 1 has to be.
    LineTo(canvas.dc(), 1, 2);
    EXPECT_EQ(canvas.At(1, 0), c.on_white);
    EXPECT_EQ(canvas.At(1, 1), c.on_black);
    // The neighbouring pixel shows that the mode affects nothing beside the line.
    EXPECT_EQ(canvas.At(2, 0), RGB(255, 255, 255));
    SelectObject(canvas.dc(), HPEN(GetStockObject(BLACK_PEN)));
    DeleteObject(pen);
  }
}

TEST(GdiGeometryTest, RectangleCallsUseHalfOpenRectangles) {
  // Four columns by three rows: 1 to 4 and 1 to 3. The drawing functions capture it by reference,
  // which holds because CheckCases runs them before it returns.
  const RECT r{1, 1, 5, 4};
  CheckCases({
      {"FillRect",
       6,
       5,
       [&](HDC dc) { FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH))); },
       {"......", ".####.", ".####.", ".####.", "......"}},
      {"FillRect with a system colour index + 1",
       6,
       5,
       [&](HDC dc) { FillRect(dc, &r, HBRUSH(COLOR_WINDOWTEXT + 1)); },
       {"......", ".####.", ".####.", ".####.", "......"}},
      {"FrameRect",
       6,
       5,
       [&](HDC dc) { FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH))); },
       {"......", ".####.", ".#..#.", ".####.", "......"}},
      {"InvertRect",
       6,
       5,
       [&](HDC dc) { InvertRect(dc, &r); },
       {"......", ".####.", ".####.", ".####.", "......"}},
      {"InvertRect twice",
       6,
       5,
       [&](HDC dc) {
         // Inversion is its own undo: white to black and back to white.
         InvertRect(dc, &r);
         InvertRect(dc, &r);
       },
       {"......", "......", "......", "......", "......"}},
      {"DrawFocusRect dots every other pixel",
       6,
       4,
       [](HDC dc) {
         // The dots fall on border pixels whose x + y is even: (0, 0), (2, 0) and (4, 0) on top,
         // then (5, 1), (0, 2) and (1, 3), (3, 3), (5, 3).
         const RECT all{0, 0, 6, 4};
         DrawFocusRect(dc, &all);
       },
       {"#.#.#.", ".....#", "#.....", ".#.#.#"}},
      {"DrawFocusRect twice",
       6,
       4,
       [](HDC dc) {
         const RECT all{0, 0, 6, 4};
         // The focus rectangle is drawn by XOR, so the same call with the same rectangle removes
         // it.
         DrawFocusRect(dc, &all);
         DrawFocusRect(dc, &all);
       },
       {"......", "......", "......", "......"}},
      {"an empty rectangle fills nothing",
       6,
       2,
       [](HDC dc) {
         // Left equals right, so the width is zero even though the height is 2.
         const RECT empty{3, 0, 3, 2};
         FillRect(dc, &empty, HBRUSH(GetStockObject(BLACK_BRUSH)));
       },
       {"......", "......"}},
  });
}

TEST(GdiGeometryTest, PatBltAppliesItsRasterOperation) {
  struct Case {
    const char* what;
    DWORD rop;
    // An index for GetStockObject, not a brush handle.
    int brush;
    std::string expected;  // Over ".##." (white, black, black, white).
  };
  const Case cases[] = {
      {"PATCOPY", PATCOPY, BLACK_BRUSH, "####"},
      {"PATINVERT with white", PATINVERT, WHITE_BRUSH, "#..#"},
      {"DSTINVERT", DSTINVERT, WHITE_BRUSH, "#..#"},
      {"BLACKNESS", BLACKNESS, WHITE_BRUSH, "####"},
      {"WHITENESS", WHITENESS, BLACK_BRUSH, "...."},
      {"PATCOPY with the hollow brush", PATCOPY, NULL_BRUSH, ".##."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(4, 1);
    const RECT middle{1, 0, 3, 1};
    // Black in columns 1 and 2 gives the ".##." that the expected strings start from. PATINVERT
    // with white flips each pixel to "#..#", while the hollow brush paints nothing and leaves
    // ".##.", though the call still has to succeed.
    FillRect(canvas.dc(), &middle, HBRUSH(GetStockObject(BLACK_BRUSH)));
    SelectObject(canvas.dc(), HBRUSH(GetStockObject(c.brush)));
    EXPECT_TRUE(PatBlt(canvas.dc(), 0, 0, 4, 1, c.rop));
    EXPECT_EQ(canvas.Rows()[0], c.expected);
  }
  Canvas canvas(4, 1);
  // PatBlt has only a brush and a destination, so an operation that reads a source bitmap has to
  // fail.
  EXPECT_FALSE(PatBlt(canvas.dc(), 0, 0, 4, 1, SRCCOPY)) << "an operation with a source";
}

TEST(GdiGeometryTest, EllipseStaysInsideItsRectangle) {
  Canvas canvas(12, 10);
  SelectObject(canvas.dc(), HBRUSH(GetStockObject(NULL_BRUSH)));
  Ellipse(canvas.dc(), 1, 1, 11, 9);
  // Starts inside out, so that the first drawn pixel replaces all four sides. If nothing were
  // drawn, these values would remain and fail the checks below.
  RECT bounds{100, 100, -1, -1};
  const Rows rows = canvas.Rows();
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '.') continue;
      // The right and bottom sides are kept one past the pixel, like the rectangle given to
      // Ellipse: a last drawn column of 10 gives 11.
      bounds = RECT{std::min(bounds.left, x), std::min(bounds.top, y),
                    std::max(bounds.right, x + 1), std::max(bounds.bottom, y + 1)};
    }
  }
  EXPECT_EQ(bounds.left, 1) << Picture(rows);
  EXPECT_EQ(bounds.top, 1) << Picture(rows);
  EXPECT_EQ(bounds.right, 11) << Picture(rows);
  EXPECT_EQ(bounds.bottom, 9) << Picture(rows);
  EXPECT_EQ(canvas.At(6, 5), RGB(255, 255, 255)) << "the hollow brush leaves the middle";

  Canvas filled(12, 10);
  SelectObject(filled.dc(), HBRUSH(GetStockObject(BLACK_BRUSH)));
  // Without a pen only the fill is left, so the middle tests the brush, and column 11 and row 9
  // show that the fill stops short of the right and bottom coordinates.
  SelectObject(filled.dc(), HPEN(GetStockObject(NULL_PEN)));
  Ellipse(filled.dc(), 1, 1, 11, 9);
  EXPECT_EQ(filled.At(6, 5), RGB(0, 0, 0));
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(filled.At(11, y), RGB(255, 255, 255)) << Picture(filled.Rows());
  }
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(filled.At(x, 9), RGB(255, 255, 255)) << Picture(filled.Rows());
  }
}

TEST(GdiGeometryTest, ClipRectangleLimitsDrawing) {
  Canvas canvas(6, 6);
  // The return value is the kind of the resulting region, not a plain success flag.
  EXPECT_EQ(IntersectClipRect(canvas.dc(), 2, 1, 5, 4), 2);  // SIMPLEREGION.
  RECT box;
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), 2);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 4);
  // Fills far more than the clip allows; only columns 2 to 4 and rows 1 to 3 may change.
  const RECT all{0, 0, 6, 6};
  FillRect(canvas.dc(), &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Rows(), (Rows{"......", "..###.", "..###.", "..###.", "......", "......"}))
      << Picture(canvas.Rows());
  // GetPixel goes through the DC and obeys its clip, unlike Rows, which is why the rows above
  // could still be read in full.
  EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), CLR_INVALID) << "outside the clip";
  // The new rectangle covers only pixel (0, 0), which lies outside the current clip, so the
  // intersection is empty.
  EXPECT_EQ(IntersectClipRect(canvas.dc(), 0, 0, 1, 1), 1) << "NULLREGION";
}

TEST(GdiGeometryTest, SetPixelAndGetPixel) {
  Canvas canvas(3, 3);
  // Three different channel values, so that swapped red and blue would show.
  EXPECT_EQ(SetPixel(canvas.dc(), 1, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(canvas.At(1, 2), RGB(1, 2, 3));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
  // Coordinates run from 0 to 2, so 3 and -1 are the first ones outside on either side.
  EXPECT_EQ(GetPixel(canvas.dc(), 3, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(canvas.dc(), 5, 5, RGB(0, 0, 0)), CLR_INVALID);
}

// A window's DC follows the same rules as a memory DC: what a window paints
// shows in its rendering pixel for pixel.
TEST(GdiGeometryTest, WindowPaintingFollowsTheSameRules) {
  // The same rectangle as in the first case of the rectangle test. The white brush answers
  // WM_ERASEBKGND, so the pixels around the figure are white too.
  TestWindow window(
      6, 5, [](HDC dc, const PAINTSTRUCT&) { Rectangle(dc, 1, 1, 5, 4); },
      HBRUSH(GetStockObject(WHITE_BRUSH)));
  const QImage image = Render(window.hwnd());
  // The size is asserted first: the window has no frame, so its picture must be exactly the size
  // it was created with.
  ASSERT_EQ(image.width(), 6);
  ASSERT_EQ(image.height(), 5);
  Rows rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // qRgb sets alpha to 255 and the whole value is compared, so a pixel that is not fully
      // opaque reads as 'o'.
      row += p == qRgb(255, 255, 255) ? '.' : p == qRgb(0, 0, 0) ? '#' : 'o';
    }
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (Rows{"......", ".####.", ".#..#.", ".####.", "......"})) << Picture(rows);
}

}  // namespace
}  // namespace quil::test
