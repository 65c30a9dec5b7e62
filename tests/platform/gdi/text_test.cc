// Fonts and text through the font engine: substituted faces, the height
// rules, plausible metrics, extents, TextOut's alignment and background,
// and DrawText's flags, checked through the draw log and through pixels
// that do not depend on the glyphs' exact shapes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace quil::test {
namespace {

using Rows = std::vector<std::string>;

// A font selected into a DC for one test, deleted at the end.
class FontIn {
 public:
  // Selects the font at once, so the DC has to outlive this object. The tests declare the canvas
  // first for that reason.
  FontIn(HDC dc, int height, const char* face, int weight = FW_NORMAL, BYTE pitch_family = 0)
      : dc_(dc),
        font_(CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, pitch_family,
                         face)),
        previous_(SelectObject(dc, font_)) {}
  ~FontIn() {
    // The font must be out of the DC before it is deleted.
    SelectObject(dc_, previous_);
    DeleteObject(font_);
  }
  // A copy would delete the same font a second time.
  FontIn(const FontIn&) = delete;
  FontIn& operator=(const FontIn&) = delete;

 private:
  // The initialisers run in the order of these fields, and previous_ needs both the DC and a
  // finished font_, so font_ has to stay before it.
  HDC dc_;
  HFONT font_;
  HFONT previous_;
};

// Describes the font selected at the time of the call, in logical units.
TEXTMETRIC Metrics(HDC dc) {
  TEXTMETRIC tm;
  EXPECT_TRUE(GetTextMetrics(dc, &tm));
  return tm;
}

SIZE Extent(HDC dc, const char* text) {
  SIZE size;
  EXPECT_TRUE(GetTextExtentPoint(dc, text, -1, &size));
  return size;
}

// The first TakeDrawLog throws away what was logged before, so the result holds just the calls
// made by `draw`. That lets the cases of a loop share one canvas.
std::vector<DrawCall> Logged(HDC dc, const std::function<void()>& draw) {
  StartDrawLog(dc);
  TakeDrawLog(dc);
  draw();
  return TakeDrawLog(dc);
}

TEST(GdiTextTest, FacesAreSubstitutedByInstalledOnes) {
  struct Case {
    const char* face;
    BYTE pitch_family;
    const char* family;
  };
  // Known names are mapped by name. For a name that is not known the pitch and family argument
  // decides: FF_ROMAN leads to the serif face and FIXED_PITCH to the monospaced one.
  const Case cases[] = {
      {"MS Sans Serif", 0, "Liberation Sans"},
      {"Helv", 0, "Liberation Sans"},
      {"Arial", 0, "Liberation Sans"},
      {"System", 0, "Liberation Sans"},
      {"MS Serif", 18, "Liberation Serif"},
      {"Times New Roman", 0, "Liberation Serif"},
      {"Tms Rmn", 0, "Liberation Serif"},
      {"Courier", 0, "Liberation Mono"},
      {"Courier New", 0, "Liberation Mono"},
      {"No Such Face", FF_ROMAN, "Liberation Serif"},
      {"No Such Face", FIXED_PITCH, "Liberation Mono"},
      {"", 0, "Liberation Sans"},
  };
  Canvas canvas(50, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    FontIn font(canvas.dc(), -12, c.face, FW_NORMAL, c.pitch_family);
    const std::vector<DrawCall> calls =
        Logged(canvas.dc(), [&] { TextOut(canvas.dc(), 0, 0, "Ag", 2); });
    // One TextOut has to give one entry; checked first because calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].face, c.family);
  }
}

TEST(GdiTextTest, HeightsFollowTheClassicRules) {
  Canvas canvas(10, 10);
  for (const char* face : {"MS Sans Serif", "MS Serif", "System", "Courier", "Times New Roman"}) {
    for (int height : {-8, -13, -24, 13, 16, 30}) {
      SCOPED_TRACE(testing::Message() << face << " " << height);
      FontIn font(canvas.dc(), height, face);
      const TEXTMETRIC tm = Metrics(canvas.dc());
      EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
      if (height < 0) {
        // A negative height is the character height: the cell without its
        // internal leading.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
      } else {
        // A positive height is the cell height the font fits into.
        EXPECT_LE(tm.tmHeight, height);
        // Two units of slack, since a font may not come in exactly the size asked for: for 16,
        // cells of 14, 15 and 16 pass.
        EXPECT_GE(tm.tmHeight, height - 2);
      }
      EXPECT_GE(tm.tmInternalLeading, 0);
      EXPECT_GE(tm.tmExternalLeading, 0);
      EXPECT_GT(tm.tmAveCharWidth, 0);
      EXPECT_LE(tm.tmAveCharWidth, tm.tmMaxCharWidth);
      // Plausible for text faces: the average is a third to two thirds of the
      // character height.
      const int em = tm.tmHeight - tm.tmInternalLeading;
      // Multiplying by 3 avoids the rounding of an integer division. For a character height of 13
      // the average may be 5 to 8: 15 is at least 13 and 24 at most 26.
      EXPECT_GE(tm.tmAveCharWidth * 3, em) << tm.tmAveCharWidth;
      EXPECT_LE(tm.tmAveCharWidth * 3, em * 2) << tm.tmAveCharWidth;
    }
  }
}

TEST(GdiTextTest, SystemFontIsBoldAndTheDefault) {
  Canvas canvas(10, 10);
  // No font has been selected yet, so these are the metrics of the DC's default font.
  const TEXTMETRIC stock = Metrics(canvas.dc());
  EXPECT_EQ(stock.tmWeight, FW_BOLD);
  EXPECT_EQ(stock.tmHeight, 16);
  // Asks for normal weight, and the face is still expected to come out bold.
  FontIn font(canvas.dc(), 16, "System", FW_NORMAL);
  EXPECT_EQ(Metrics(canvas.dc()).tmWeight, FW_BOLD);
}

TEST(GdiTextTest, PitchAndFamilyDescribeTheFace) {
  Canvas canvas(10, 10);
  {
    FontIn font(canvas.dc(), -12, "Courier");
    const TEXTMETRIC tm = Metrics(canvas.dc());
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "clear means fixed pitch";
    // The upper four bits hold the family; the lower ones are pitch and technology flags and have
    // to be masked off.
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_MODERN);
    // The widest and narrowest letters take the same room in a fixed pitch face. The proportional
    // face below must show a difference.
    EXPECT_EQ(Extent(canvas.dc(), "iiii").cx, Extent(canvas.dc(), "MMMM").cx);
  }
  {
    FontIn font(canvas.dc(), -12, "MS Sans Serif");
    const TEXTMETRIC tm = Metrics(canvas.dc());
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_LT(Extent(canvas.dc(), "iiii").cx, Extent(canvas.dc(), "MMMM").cx);
  }
}

TEST(GdiTextTest, ExtentsAddUpAndUseTheCellHeight) {
  Canvas canvas(10, 10);
  FontIn font(canvas.dc(), -16, "Arial");
  const TEXTMETRIC tm = Metrics(canvas.dc());
  const SIZE a = Extent(canvas.dc(), "Wa");
  const SIZE b = Extent(canvas.dc(), "Ve");
  const SIZE ab = Extent(canvas.dc(), "WaVe");
  // "a" and "V" meet where the pieces join, so kerning across that pair would make the sum differ.
  EXPECT_EQ(ab.cx, a.cx + b.cx) << "no kerning between pieces measured apart";
  EXPECT_EQ(ab.cy, tm.tmHeight);
  EXPECT_EQ(Extent(canvas.dc(), "").cx, 0);
  // The older call returns both values in one DWORD, the width in the low word and the height in
  // the high word.
  EXPECT_EQ(GetTextExtent(canvas.dc(), "WaVe", 4),
            static_cast<DWORD>(MAKELONG(LOWORD(ab.cx), LOWORD(ab.cy))));
  SIZE counted;
  // The count of 2 limits the measuring to "Wa", although the string goes on.
  GetTextExtentPoint(canvas.dc(), "WaVe", 2, &counted);
  EXPECT_EQ(counted.cx, a.cx);
}

TEST(GdiTextTest, FontsAndMetricsScaleWithTheMapping) {
  Canvas canvas(10, 10);
  TEXTMETRIC plain;
  {
    FontIn font(canvas.dc(), -20, "Arial");
    // Measured before the mapping is changed, as the values to compare with.
    plain = Metrics(canvas.dc());
  }
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  // One logical unit becomes two pixels, so the font of 20 units is drawn 40 pixels high while its
  // metrics still read 20.
  SetWindowExtEx(canvas.dc(), 1, 1, nullptr);
  SetViewportExtEx(canvas.dc(), 2, 2, nullptr);
  FontIn font(canvas.dc(), -20, "Arial");
  const TEXTMETRIC scaled = Metrics(canvas.dc());
  EXPECT_EQ(scaled.tmHeight - scaled.tmInternalLeading, 20) << "in logical units";
  // The larger font is rounded on its way back to logical units, hence the tolerance of 1 here and
  // of 2 in pixels below.
  EXPECT_NEAR(scaled.tmHeight, plain.tmHeight, 1);
  const std::vector<DrawCall> calls =
      Logged(canvas.dc(), [&] { TextOut(canvas.dc(), 0, 0, "x", 1); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0].font_height, 2 * plain.tmHeight, 2) << "device pixels";
}

TEST(GdiTextTest, TextOutPlacesTheTextByItsAlignment) {
  Canvas canvas(10, 10);
  FontIn font(canvas.dc(), -16, "Arial");
  const TEXTMETRIC tm = Metrics(canvas.dc());
  const int width = Extent(canvas.dc(), "Hello").cx;
  struct Case {
    const char* what;
    UINT align;
    RECT cell;
  };
  // The cells are worked out from the point (100, 50) that TextOut gets. For the centred case the
  // right edge is the left edge plus the width, so that an odd width is not cut short: 37 gives 82
  // to 119.
  const Case cases[] = {
      {"left top", TA_LEFT | TA_TOP, {100, 50, 100 + width, 50 + tm.tmHeight}},
      {"right", TA_RIGHT | TA_TOP, {100 - width, 50, 100, 50 + tm.tmHeight}},
      {"centre",
       TA_CENTER | TA_TOP,
       {100 - width / 2, 50, 100 - width / 2 + width, 50 + tm.tmHeight}},
      {"baseline",
       TA_LEFT | TA_BASELINE,
       {100, 50 - tm.tmAscent, 100 + width, 50 - tm.tmAscent + tm.tmHeight}},
      {"bottom", TA_LEFT | TA_BOTTOM, {100, 50 - tm.tmHeight, 100 + width, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTextAlign(canvas.dc(), c.align);
    const std::vector<DrawCall> calls =
        Logged(canvas.dc(), [&] { TextOut(canvas.dc(), 100, 50, "Hello", 5); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "TextOut");
    EXPECT_EQ(calls[0].text, "Hello");
    EXPECT_EQ(calls[0].rect.left, c.cell.left);
    EXPECT_EQ(calls[0].rect.top, c.cell.top);
    EXPECT_EQ(calls[0].rect.right, c.cell.right);
    EXPECT_EQ(calls[0].rect.bottom, c.cell.bottom);
  }
}

TEST(GdiTextTest, UpdateCpContinuesFromTheCurrentPosition) {
  Canvas canvas(10, 10);
  // With TA_UPDATECP TextOut starts at the current position and ignores its own x and y, so the
  // 999s must leave no trace in the log.
  SetTextAlign(canvas.dc(), TA_UPDATECP);
  MoveTo(canvas.dc(), 5, 7);
  const std::vector<DrawCall> calls = Logged(canvas.dc(), [&] {
    TextOut(canvas.dc(), 999, 999, "ab", 2);
    TextOut(canvas.dc(), 999, 999, "cd", 2);
  });
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rect.left, 5);
  EXPECT_EQ(calls[0].rect.top, 7);
  EXPECT_EQ(calls[1].rect.left, calls[0].rect.right);
  // MoveTo returns the position it replaces, x in the low word and y in the high word. The text
  // has moved x to its end and left y alone.
  const DWORD position = MoveTo(canvas.dc(), 0, 0);
  EXPECT_EQ(LOWORD(position), calls[1].rect.right);
  EXPECT_EQ(HIWORD(position), 7);
}

TEST(GdiTextTest, OpaqueModeFillsTheCellWithTheBackground) {
  struct Case {
    const char* what;
    int mode;
    COLORREF corner;
  };
  for (const Case& c : {Case{"opaque", OPAQUE, RGB(255, 0, 0)},
                        Case{"transparent", TRANSPARENT, RGB(255, 255, 255)}}) {
    SCOPED_TRACE(c.what);
    // A new canvas for each case, so the pixels of the opaque text cannot show up in the
    // transparent one.
    Canvas canvas(60, 30);
    SetBkMode(canvas.dc(), c.mode);
    SetBkColor(canvas.dc(), RGB(255, 0, 0));
    SetTextColor(canvas.dc(), RGB(0, 0, 255));
    FontIn font(canvas.dc(), -20, "Arial");
    TextOut(canvas.dc(), 2, 2, "MM", 2);
    // The text is put at (2, 2), so this pixel belongs to the cell but not to the first glyph, and
    // it takes the background colour in opaque mode alone.
    EXPECT_EQ(canvas.At(2, 2), c.corner) << "the cell's top left corner";
    EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255)) << "outside the cell";
    bool text_coloured = false;
    // One pixel of the exact text colour is enough, so the test does not depend on how the glyphs'
    // edges are drawn.
    for (int y = 2; y < 28; ++y) {
      for (int x = 2; x < 40; ++x)
        text_coloured |= canvas.At(x, y) == RGB(0, 0, 255);
    }
    EXPECT_TRUE(text_coloured) << "some glyph pixel has the text colour";
  }
}

TEST(GdiTextTest, DrawTextAlignsEachLineInTheRectangle) {
  Canvas canvas(10, 10);
  FontIn font(canvas.dc(), -16, "Arial");
  const TEXTMETRIC tm = Metrics(canvas.dc());
  const int width = Extent(canvas.dc(), "Text").cx;
  struct Case {
    const char* what;
    UINT format;
    int left;
    int top;
    // The distance from the top of the rectangle to the bottom of the text, not just the text's
    // height. With a height of 18, centring puts the text 41 down and returns 59; at the bottom it
    // is the full 100.
    int result;
  };
  // 200 wide and 100 high; the expected positions below are computed from these sizes.
  const RECT box{10, 20, 210, 120};
  const Case cases[] = {
      {"left", DT_LEFT, 10, 20, tm.tmHeight},
      {"centre", DT_CENTER, 10 + (200 - width) / 2, 20, tm.tmHeight},
      {"right", DT_RIGHT, 210 - width, 20, tm.tmHeight},
      {"centred vertically", DT_SINGLELINE | DT_VCENTER, 10, 20 + (100 - tm.tmHeight) / 2,
       (100 - tm.tmHeight) / 2 + tm.tmHeight},
      {"at the bottom", DT_SINGLELINE | DT_BOTTOM, 10, 120 - tm.tmHeight, 100},
      {"vertical centring needs a single line", DT_VCENTER, 10, 20, tm.tmHeight},
      {"288 as a number", 288, 10, 20, tm.tmHeight},
      {"32 as a number", 32, 10, 20, tm.tmHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // DrawText may write to its rectangle, so each case works on a copy.
    RECT r = box;
    int result = 0;
    const std::vector<DrawCall> calls =
        Logged(canvas.dc(), [&] { result = DrawText(canvas.dc(), "Text", -1, &r, c.format); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "DrawText");
    EXPECT_EQ(calls[0].rect.left, c.left);
    EXPECT_EQ(calls[0].rect.top, c.top);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(r.right, box.right) << "only DT_CALCRECT changes the rectangle";
  }
}

TEST(GdiTextTest, DrawTextBreaksLinesAndCalcRectMeasuresThem) {
  Canvas canvas(10, 10);
  FontIn font(canvas.dc(), -13, "MS Sans Serif");
  const TEXTMETRIC tm = Metrics(canvas.dc());
  const char* paragraph = "The quick brown fox jumps over the lazy dog again and again";
  // The bottom starts at 0 and is filled in by DT_CALCRECT, while the width of 120 is the limit
  // for wrapping.
  RECT measured{0, 0, 120, 0};
  const int height = DrawText(canvas.dc(), paragraph, -1, &measured, DT_WORDBREAK | DT_CALCRECT);
  RECT drawn{0, 0, 120, 1000};
  const std::vector<DrawCall> calls =
      Logged(canvas.dc(), [&] { DrawText(canvas.dc(), paragraph, -1, &drawn, DT_WORDBREAK); });
  ASSERT_GT(calls.size(), 2u);
  // The log has one entry per line, so the measured height must agree with the number of lines
  // really drawn.
  EXPECT_EQ(height, static_cast<int>(calls.size()) * tm.tmHeight);
  EXPECT_EQ(measured.bottom, height);
  EXPECT_LE(measured.right, 120);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].text);
    EXPECT_EQ(calls[i].rect.top, static_cast<int>(i) * tm.tmHeight);
    EXPECT_LE(calls[i].rect.right, 120);
  }
  // Each line took as many words as fit: the next line's first word would
  // not have.
  for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
    // If the next line is a single word, find returns npos and substr takes the whole line.
    const std::string next = calls[i + 1].text.substr(0, calls[i + 1].text.find(' '));
    const std::string longer = calls[i].text + " " + next;
    EXPECT_GT(Extent(canvas.dc(), longer.c_str()).cx, 120) << longer;
  }

  // A rectangle of width 0 with a single line grows to the text's width.
  RECT zero{5, 5, 5, 5};
  EXPECT_EQ(DrawText(canvas.dc(), "Width", -1, &zero, DT_SINGLELINE | DT_NOCLIP | DT_CALCRECT),
            tm.tmHeight);
  EXPECT_EQ(zero.right, 5 + Extent(canvas.dc(), "Width").cx);
  EXPECT_EQ(zero.bottom, 5 + tm.tmHeight);

  // CR LF breaks lines without DT_WORDBREAK.
  RECT two{0, 0, 300, 100};
  const std::vector<DrawCall> lines =
      Logged(canvas.dc(), [&] { DrawText(canvas.dc(), "one\r\ntwo", -1, &two, DT_LEFT); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "two");
  EXPECT_EQ(lines[1].rect.top, tm.tmHeight);

  RECT any{0, 0, 10, 10};
  // Empty text and a missing rectangle both return 0.
  EXPECT_EQ(DrawText(canvas.dc(), "", -1, &any, 0), 0);
  EXPECT_EQ(DrawText(canvas.dc(), "x", 1, nullptr, 0), 0);
}

// Everything two drawings differ in lies inside `allowed`.
void ExpectDifferenceInside(const Rows& a, const Rows& b, const RECT& allowed, bool some) {
  bool differs = false;
  for (std::size_t y = 0; y < a.size(); ++y) {
    for (std::size_t x = 0; x < a[y].size(); ++x) {
      if (a[y][x] == b[y][x]) continue;
      differs = true;
      const int ix = static_cast<int>(x);
      const int iy = static_cast<int>(y);
      EXPECT_TRUE(ix >= allowed.left && ix < allowed.right && iy >= allowed.top &&
                  iy < allowed.bottom)
          << "pixel " << ix << "," << iy << Picture(a) << Picture(b);
    }
  }
  EXPECT_EQ(differs, some);
}

// Draws on a canvas of its own with the font that PrefixUnderlinesOnlyItsCharacter measures, so
// that test's extents fit these pixels.
Rows DrawnText(const char* text, UINT format) {
  Canvas canvas(120, 30);
  FontIn font(canvas.dc(), -20, "Arial");
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT r{0, 0, 120, 30};
  DrawText(canvas.dc(), text, -1, &r, format | DT_SINGLELINE);
  return canvas.Rows();
}

TEST(GdiTextTest, PrefixUnderlinesOnlyItsCharacter) {
  Canvas canvas(10, 10);
  FontIn font(canvas.dc(), -20, "Arial");
  const TEXTMETRIC tm = Metrics(canvas.dc());
  // The widths of "A" and "As" give the columns of the two letters: A from 0 to `a`, s from `a` to
  // `as`.
  const int a = Extent(canvas.dc(), "A").cx;
  const int as = Extent(canvas.dc(), "As").cx;
  // The underline is all that "&Assigned" adds to "Assigned", under the A.
  ExpectDifferenceInside(DrawnText("&Assigned", 0), DrawnText("Assigned", DT_NOPREFIX),
                         RECT{0, tm.tmAscent, a, tm.tmHeight + 2}, true);
  // The rows run from the baseline to 2 pixels below the cell, which leaves room for the underline
  // and excludes the letters above it.
  ExpectDifferenceInside(DrawnText("A&ssigned", 0), DrawnText("Assigned", DT_NOPREFIX),
                         RECT{a, tm.tmAscent, as, tm.tmHeight + 2}, true);
  // The empty rectangle allows no difference: a doubled ampersand must look just like a literal
  // one.
  ExpectDifferenceInside(DrawnText("A&&B", 0), DrawnText("A&B", DT_NOPREFIX), RECT{}, false);
  const std::vector<DrawCall> noprefix = Logged(canvas.dc(), [&] {
    RECT r{0, 0, 200, 30};
    DrawText(canvas.dc(), "&Assigned", -1, &r, DT_NOPREFIX | DT_SINGLELINE);
  });
  ASSERT_EQ(noprefix.size(), 1u);
  EXPECT_EQ(noprefix[0].text, "&Assigned");
}

TEST(GdiTextTest, DrawTextClipsUnlessNoClip) {
  struct Case {
    const char* what;
    UINT format;
    bool outside;
  };
  for (const Case& c : {Case{"clipped (32)", 32, false}, Case{"not clipped (288)", 288, true}}) {
    SCOPED_TRACE(c.what);
    Canvas canvas(120, 30);
    FontIn font(canvas.dc(), -20, "Arial");
    SetBkMode(canvas.dc(), TRANSPARENT);
    // Much narrower than the six letters, so the text has to cross the right edge at x = 20 unless
    // it is clipped.
    RECT r{0, 0, 20, 30};
    DrawText(canvas.dc(), "WWWWWW", -1, &r, c.format);
    bool drawn_outside = false;
    const Rows rows = canvas.Rows();
    for (const std::string& row : rows) {
      // A row has one character per pixel, with '.' for the plain background. Searching from
      // column 20 finds whatever was painted to the right of the rectangle.
      drawn_outside |= row.find_first_not_of('.', 20) != std::string::npos;
    }
    EXPECT_EQ(drawn_outside, c.outside) << Picture(rows);
  }
}

TEST(GdiTextTest, ExtTextOutFillsAndClipsItsRectangle) {
  struct Case {
    const char* what;
    UINT options;
    COLORREF inside_box;  // A pixel of the box away from the text.
    bool drawn_past_box;
  };
  const Case cases[] = {
      {"plain", 0, RGB(255, 255, 255), true},
      {"ETO_OPAQUE fills in any background mode", ETO_OPAQUE, RGB(0, 255, 0), true},
      {"ETO_CLIPPED keeps the text inside", ETO_CLIPPED, RGB(255, 255, 255), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(120, 30);
    FontIn font(canvas.dc(), -20, "Arial");
    // With a transparent mode the green can come only from ETO_OPAQUE, which fills the box
    // whatever the mode is.
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetBkColor(canvas.dc(), RGB(0, 255, 0));
    const RECT box{0, 0, 20, 30};
    EXPECT_TRUE(ExtTextOut(canvas.dc(), 2, 2, c.options, &box, "WWWWW", 5, nullptr));
    // The text starts at x = 2, so this pixel near the lower left corner shows the box and not a
    // letter.
    EXPECT_EQ(canvas.At(1, 28), c.inside_box);
    bool past = false;
    for (const std::string& row : canvas.Rows())
      past |= row.find_first_not_of('.', 20) != std::string::npos;
    EXPECT_EQ(past, c.drawn_past_box);
  }
  // Given advances place each character.
  Canvas canvas(10, 10);
  const std::vector<DrawCall> calls = Logged(canvas.dc(), [&] {
    const int dx[] = {30, 30, 30};
    ExtTextOut(canvas.dc(), 0, 0, 0, nullptr, "iii", 3, dx);
  });
  ASSERT_EQ(calls.size(), 1u);
  // Three advances of 30 add up to 90, whatever the width of an "i" in the font.
  EXPECT_EQ(calls[0].rect.right - calls[0].rect.left, 90);
}

TEST(GdiTextTest, ExpandedTabsGoToTheirStops) {
  Canvas canvas(10, 10);
  FontIn font(canvas.dc(), -13, "Arial");
  const TEXTMETRIC tm = Metrics(canvas.dc());
  RECT measured{0, 0, 0, 0};
  DrawText(canvas.dc(), "a\tb", -1, &measured, DT_EXPANDTABS | DT_CALCRECT | DT_SINGLELINE);
  // The default stop is 8 average characters from the left. "a" ends before it, so "b" starts
  // exactly there.
  EXPECT_EQ(measured.right, 8 * tm.tmAveCharWidth + Extent(canvas.dc(), "b").cx);
  RECT four{0, 0, 0, 0};
  // 4 << 8 is 0x400, the bit of DT_CALCRECT. Together with DT_TABSTOP it is read as a tab size, so
  // the rectangle stays as it was.
  DrawText(canvas.dc(), "a\tb", -1, &four, DT_EXPANDTABS | DT_TABSTOP | (4u << 8) | DT_SINGLELINE);
  // DT_TABSTOP's tab size shares the byte of DT_CALCRECT, so this drew.
  EXPECT_EQ(four.right, 0);
}

}  // namespace
}  // namespace quil::test
