// Mapping modes: logical to device arithmetic with its rounding, the
// isotropic adjustment, what MM_TEXT refuses, and SaveDC / RestoreDC of the
// whole DC state.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace quil::test {
namespace {

// Checks the mapping arithmetic and the DC save stack through what the API returns and writes
// back. A mapping is one value that Apply pushes into a canvas DC, and then LPtoDP, DPtoLP or real
// drawing shows what the DC made of it. The default value is MM_TEXT with zero origins and unit
// extents, so a table row states just what differs. The save tests change DC state after SaveDC
// and read it back after RestoreDC, partly through setters that return the previous value.
struct Mapping {
  Mapping(int m = MM_TEXT, POINT wo = {}, SIZE we = {1, 1}, POINT vo = {}, SIZE ve = {1, 1})
      : mode(m), window_org(wo), window_ext(we), viewport_org(vo), viewport_ext(ve) {}
  int mode;
  POINT window_org;
  SIZE window_ext;
  POINT viewport_org;
  SIZE viewport_ext;
};

// The order matters. The mode goes first because extents are refused while the DC is in MM_TEXT,
// and the window extent goes before the viewport extent because MM_ISOTROPIC shrinks the viewport
// to fit the window extent already set.
void Apply(HDC dc, const Mapping& m) {
  SetMapMode(dc, m.mode);
  SetWindowOrgEx(dc, m.window_org.x, m.window_org.y, nullptr);
  SetViewportOrgEx(dc, m.viewport_org.x, m.viewport_org.y, nullptr);
  // In MM_TEXT the extents of the mapping are ignored, so a row can give {1, 1} just to reach the
  // viewport origin behind it.
  if (m.mode != MM_TEXT) {
    SetWindowExtEx(dc, m.window_ext.cx, m.window_ext.cy, nullptr);
    SetViewportExtEx(dc, m.viewport_ext.cx, m.viewport_ext.cy, nullptr);
  }
}

TEST(GdiMappingTest, LogicalPointsMapToDevicePixels) {
  struct Case {
    const char* what;
    // For the isotropic rows the scales are 400 / 100 = 4 and 200 / 100 = 2. The smaller one
    // applies to both axes, so (100, 100) lands on (200, 200), and a negative extent still turns
    // its own axis over.
    Mapping mapping;
    POINT logical;
    POINT device;
  };
  // Each expected point is (logical - window origin) * viewport extent / window extent + viewport
  // origin. The page middle gives 385 * 2490 / 770 + 30 = 1275 and 500 * 3220 / 1000 + 40 = 1650.
  // The rounding rows give 2 / 3 to 1, and 1 / 2 to 1 with -1 / 2 to -1. With the window origin at
  // (10, 10), the point (12, 13) becomes 2 * 3 = 6 and 3 * 2 = 6.
  const Case cases[] = {
      {"MM_TEXT is the identity", {}, {5, 7}, {5, 7}},
      {"MM_TEXT keeps the window origin", {MM_TEXT, {10, 20}}, {15, 25}, {5, 5}},
      {"MM_TEXT keeps both origins", {MM_TEXT, {10, 20}, {1, 1}, {3, 4}}, {15, 25}, {8, 9}},
      // A report page of 770 x 1000 units on the printable area of a page of
      // 2550 x 3300 pixels with a printing offset of (30, 40).
      {"report page origin",
       {MM_ANISOTROPIC, {0, 0}, {770, 1000}, {30, 40}, {2490, 3220}},
       {0, 0},
       {30, 40}},
      {"report page corner is the printable corner",
       {MM_ANISOTROPIC, {0, 0}, {770, 1000}, {30, 40}, {2490, 3220}},
       {770, 1000},
       {2520, 3260}},
      {"report page middle",
       {MM_ANISOTROPIC, {0, 0}, {770, 1000}, {30, 40}, {2490, 3220}},
       {385, 500},
       {1275, 1650}},
      {"two thirds round to the nearest pixel",
       {MM_ANISOTROPIC, {}, {3, 3}, {}, {2, 2}},
       {1, 1},
       {1, 1}},
      {"halves round away from zero", {MM_ANISOTROPIC, {}, {2, 2}, {}, {1, 1}}, {1, -1}, {1, -1}},
      {"a negative extent turns the axis over",
       {MM_ANISOTROPIC, {}, {100, 100}, {0, 100}, {100, -100}},
       {10, 100},
       {10, 0}},
      {"window origin before the scale",
       {MM_ANISOTROPIC, {10, 10}, {1, 1}, {}, {3, 2}},
       {12, 13},
       {6, 6}},
      {"isotropic takes the smaller scale",
       {MM_ISOTROPIC, {}, {100, 100}, {}, {400, 200}},
       {100, 100},
       {200, 200}},
      {"isotropic keeps the signs",
       {MM_ISOTROPIC, {}, {100, 100}, {}, {400, -200}},
       {100, 100},
       {200, -200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new canvas for each row keeps one mapping from leaking into the next, which matters
    // because Apply leaves the extents alone in MM_TEXT.
    Canvas canvas(1, 1);
    Apply(canvas.dc(), c.mapping);
    // LPtoDP converts in place, so it works on a copy of the const row.
    POINT p = c.logical;
    ASSERT_TRUE(LPtoDP(canvas.dc(), &p, 1));
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
  }
}

// The inverse subtracts the viewport origin first: (2520 - 30) * 770 / 2490 = 770 and (3260 - 40)
// * 1000 / 3220 = 1000. The points divide exactly, so this does not depend on rounding, and one
// call converts the whole array.
TEST(GdiMappingTest, DeviceToLogicalUndoesTheMapping) {
  Canvas canvas(1, 1);
  Apply(canvas.dc(), {MM_ANISOTROPIC, {0, 0}, {770, 1000}, {30, 40}, {2490, 3220}});
  POINT points[] = {{2520, 3260}, {30, 40}, {1275, 1650}};
  ASSERT_TRUE(DPtoLP(canvas.dc(), points, 3));
  EXPECT_EQ(points[0].x, 770);
  EXPECT_EQ(points[0].y, 1000);
  EXPECT_EQ(points[1].x, 0);
  EXPECT_EQ(points[1].y, 0);
  EXPECT_EQ(points[2].x, 385);
  EXPECT_EQ(points[2].y, 500);
}

// The scales are 300 / 100 = 3 and 300 / 50 = 6. The smaller one wins, so x keeps 300 and y
// shrinks to 50 * 3 = 150. The getters report the adjusted extent, not the 300 that was set.
TEST(GdiMappingTest, IsotropicShrinksTheViewportExtent) {
  Canvas canvas(1, 1);
  Apply(canvas.dc(), {MM_ISOTROPIC, {}, {100, 50}, {}, {300, 300}});
  SIZE extent;
  ASSERT_TRUE(GetViewportExtEx(canvas.dc(), &extent));
  EXPECT_EQ(extent.cx, 300);
  EXPECT_EQ(extent.cy, 150);
  EXPECT_EQ(GetViewportExt(canvas.dc()), static_cast<DWORD>(MAKELONG(300, 150)));
}

TEST(GdiMappingTest, ExtentsAreRefusedInTextModeAndWhenZero) {
  Canvas canvas(1, 1);
  SIZE previous;
  EXPECT_FALSE(SetWindowExtEx(canvas.dc(), 10, 10, &previous));
  // The refused call still fills in the extent in force, which is 1 in MM_TEXT.
  EXPECT_EQ(previous.cx, 1);
  EXPECT_EQ(SetViewportExt(canvas.dc(), 10, 10), 0u);
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  // The window extent is the divisor of the mapping, so a zero on either axis must not get in.
  EXPECT_FALSE(SetWindowExtEx(canvas.dc(), 0, 10, nullptr));
  EXPECT_TRUE(SetWindowExtEx(canvas.dc(), 5, 10, nullptr));
  EXPECT_EQ(GetWindowExt(canvas.dc()), static_cast<DWORD>(MAKELONG(5, 10)));
  // Back to MM_TEXT resets both extents.
  EXPECT_EQ(SetMapMode(canvas.dc(), MM_TEXT), MM_ANISOTROPIC);
  EXPECT_EQ(GetWindowExt(canvas.dc()), static_cast<DWORD>(MAKELONG(1, 1)));
  EXPECT_EQ(SetMapMode(canvas.dc(), 4), 0) << "a mapping mode not kept";
  // A refused mode returns 0 and leaves the current one in place.
  EXPECT_EQ(GetMapMode(canvas.dc()), MM_TEXT);
}

// The setters return the previous value packed into a DWORD, so the second call of a pair reads
// what the first one stored. As a 16-bit word -2 is 0xFFFE, hence the high word expected for y.
TEST(GdiMappingTest, WordFormsPackXInTheLowWord) {
  Canvas canvas(1, 1);
  EXPECT_EQ(SetWindowOrg(canvas.dc(), 10, -2), 0u);
  EXPECT_EQ(SetWindowOrg(canvas.dc(), 0, 0), static_cast<DWORD>(MAKELONG(10, 0xFFFE)));
  SetViewportOrg(canvas.dc(), 7, 8);
  EXPECT_EQ(GetViewportOrg(canvas.dc()), static_cast<DWORD>(MAKELONG(7, 8)));
  MoveTo(canvas.dc(), 3, 4);
  EXPECT_EQ(MoveTo(canvas.dc(), 0, 0), static_cast<DWORD>(MAKELONG(3, 4)));
}

// At scale 2 the corners (1,1) and (3,3) become (2,2) and (6,6). Right and bottom are exclusive,
// so the outline covers pixels 2 to 5 on both axes. The default pen still draws one pixel wide
// here.
TEST(GdiMappingTest, DrawingScalesWithTheMapping) {
  Canvas canvas(8, 8);
  Apply(canvas.dc(), {MM_ANISOTROPIC, {}, {1, 1}, {}, {2, 2}});
  Rectangle(canvas.dc(), 1, 1, 3, 3);
  EXPECT_EQ(canvas.Rows(),
            (std::vector<std::string>{"........", "........", "..####..", "..#..#..", "..#..#..",
                                      "..####..", "........", "........"}))
      << Picture(canvas.Rows());
}

TEST(GdiMappingTest, PenWidthsScaleWithTheMapping) {
  Canvas canvas(12, 3);
  Apply(canvas.dc(), {MM_ANISOTROPIC, {}, {1, 1}, {}, {3, 3}});
  // PS_INSIDEFRAME keeps the widened pen within the rectangle, so the 3 pixel line fills the
  // height of 3 exactly.
  HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0, 0, 0));
  SelectObject(canvas.dc(), pen);
  // With no fill, black inside the rectangle can come from the pen alone.
  SelectObject(canvas.dc(), HBRUSH(GetStockObject(NULL_BRUSH)));
  Rectangle(canvas.dc(), 0, 0, 4, 1);  // 12 x 3 pixels, its pen 3 pixels wide.
  EXPECT_EQ(canvas.Rows(),
            (std::vector<std::string>{"############", "############", "############"}));
  // The pen is taken out of the DC before it is deleted.
  SelectObject(canvas.dc(), HPEN(GetStockObject(BLACK_PEN)));
  DeleteObject(pen);
}

TEST(GdiSaveDcTest, RestoreDcBringsBackEverySavedAttribute) {
  Canvas canvas(4, 4);
  HDC dc = canvas.dc();
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  // The pen goes in before the save, so the restore has to bring back this pen and not the stock
  // one, which is kept here for putting back later.
  const HPEN stock_pen = SelectObject(dc, pen);
  // Levels count from 1, and 0 would mean failure.
  ASSERT_EQ(SaveDC(dc), 1);
  SetTextColor(dc, RGB(9, 9, 9));
  SetBkColor(dc, RGB(8, 8, 8));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
  SetROP2(dc, R2_XORPEN);
  Apply(dc, {MM_ANISOTROPIC, {1, 2}, {3, 4}, {5, 6}, {7, 8}});
  SelectObject(dc, HPEN(GetStockObject(WHITE_PEN)));
  SelectObject(dc, brush);
  SelectObject(dc, font);
  MoveTo(dc, 3, 3);
  IntersectClipRect(dc, 0, 0, 1, 1);
  ASSERT_TRUE(RestoreDC(dc, -1));

  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetTextAlign(dc), TA_LEFT | TA_TOP);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_EQ(GetWindowOrg(dc), 0u);
  EXPECT_EQ(GetViewportOrg(dc), 0u);
  // MoveTo returns the position it leaves, so this reads whether (3, 3) was undone.
  EXPECT_EQ(MoveTo(dc, 0, 0), 0u) << "the current position";
  RECT clip;
  GetClipBox(dc, &clip);
  EXPECT_EQ(clip.right, 4) << "the clip";
  // The objects selected after the save come out again.
  EXPECT_EQ(SelectObject(dc, stock_pen), pen);
  // Selecting the brush again returns the one that was in the DC, which shows that the restore had
  // removed it. That puts brush and font back in, so the stock objects must replace them before
  // the deletes.
  EXPECT_EQ(SelectObject(dc, brush), HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(SelectObject(dc, font), HFONT(GetStockObject(SYSTEM_FONT)));
  SelectObject(dc, HBRUSH(GetStockObject(WHITE_BRUSH)));
  SelectObject(dc, HFONT(GetStockObject(SYSTEM_FONT)));
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(font);
}

TEST(GdiSaveDcTest, RestoreLevelsCountFromTheBottomOrBackFromTheTop) {
  struct Case {
    const char* what;
    // A positive value names a level, a negative one counts back from the latest.
    int restore;
    BOOL result;
    COLORREF colour_after;
    // What the next SaveDC returns, which reveals the depth of the stack. A restore discards the
    // level it restores and those above it: going back to level 1 makes the next save 1 again,
    // while a failed restore keeps both levels and the next save is 3.
    int next_save;
  };
  // Saved: level 1 with colour 1, level 2 with colour 2; current colour 3.
  const Case cases[] = {
      {"-1 is the latest", -1, TRUE, 2, 2},      {"-2 goes two back", -2, TRUE, 1, 1},
      {"1 is the first", 1, TRUE, 1, 1},         {"2 is the second", 2, TRUE, 2, 2},
      {"0 is no level", 0, FALSE, 3, 3},         {"3 was never saved", 3, FALSE, 3, 3},
      {"-3 goes back too far", -3, FALSE, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(1, 1);
    SetTextColor(canvas.dc(), 1);
    SaveDC(canvas.dc());
    SetTextColor(canvas.dc(), 2);
    SaveDC(canvas.dc());
    SetTextColor(canvas.dc(), 3);
    EXPECT_EQ(RestoreDC(canvas.dc(), c.restore), c.result);
    EXPECT_EQ(GetTextColor(canvas.dc()), c.colour_after);
    EXPECT_EQ(SaveDC(canvas.dc()), c.next_save);
  }
}

// The print job's text steps: save, select a new font, draw, delete the
// font while it is still selected, restore. Its handle goes at once, while
// the DC keeps drawing with the font until the restore lets it go (the
// sanitizer build sees that it is then freed).
TEST(GdiSaveDcTest, FontDeletedWhileSelectedStaysUsableUntilTheRestore) {
  Canvas canvas(40, 20);
  // Counted after the canvas exists, so what it owns is in the baseline.
  const int objects = LiveGdiObjectCount();
  const int saved = SaveDC(canvas.dc());
  SetMapMode(canvas.dc(), MM_TEXT);
  HFONT font =
      CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 1, 2, DRAFT_QUALITY, 34, "MS Sans Serif");
  SelectObject(canvas.dc(), font);
  RECT box{0, 0, 40, 20};
  DrawText(canvas.dc(), "x", 1, &box, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_TRUE(DeleteObject(font));
  LOGFONT described;
  EXPECT_EQ(GetObject(font, sizeof described, &described), 0) << "the handle is stale at once";
  // The DC still draws with it until the restore lets it go.
  EXPECT_GT(DrawText(canvas.dc(), "x", 1, &box, DT_SINGLELINE | DT_NOCLIP), 0);
  ASSERT_TRUE(RestoreDC(canvas.dc(), saved));
  // Nothing of the font is left once the restore has dropped the DC's hold on it.
  EXPECT_EQ(LiveGdiObjectCount(), objects);
  EXPECT_EQ(SelectObject(canvas.dc(), HFONT(GetStockObject(SYSTEM_FONT))),
            HFONT(GetStockObject(SYSTEM_FONT)));
}

TEST(GdiSaveDcTest, RestoredMappingKeepsTheSecondPageLikeTheFirst) {
  // What a print run does around each page break: save the mapping, let the
  // page end reset it, put it back.
  Canvas canvas(1, 1);
  HDC dc = canvas.dc();
  Apply(dc, {MM_ANISOTROPIC, {}, {770, 1000}, {30, 40}, {2490, 3220}});
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_TEXT);  // What the reset leaves.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  RestoreDC(dc, saved);
  // Without the restore the corner would stay at (770, 1000), because MM_TEXT resets the extents
  // to 1 x 1 and the origin was cleared. With it, 770 * 2490 / 770 + 30 = 2520 and 1000 * 3220 /
  // 1000 + 40 = 3260.
  POINT corner{770, 1000};
  LPtoDP(dc, &corner, 1);
  EXPECT_EQ(corner.x, 2520);
  EXPECT_EQ(corner.y, 3260);
}

}  // namespace
}  // namespace quil::test
