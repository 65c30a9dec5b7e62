// DrawText's layout apart from fonts: "&" prefixes, line breaks, word
// wrapping and tabs, measured with every character 10 pixels wide.
#include "platform/gdi/text_layout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/gdi.h"

namespace plat {
namespace {

// Counts bytes, not glyphs, so the expected widths below can be worked out by hand.
int TenEach(std::string_view text) {
  return static_cast<int>(text.size()) * 10;
}

// Flattens each line to one string, with "|" before a run that follows another or starts to the
// right of 0: "a", a tab and "b" become "a|b" when tabs are expanded.
std::vector<std::string> LineTexts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& line : lines) {
    std::string text;
    for (const TextRun& run : line.runs) {
      if (!text.empty() || run.x > 0) text += "|";  // A tab stop.
      text += run.text;
    }
    out.push_back(text);
  }
  return out;
}

// The default width holds 100 characters, more than the texts here have, so lines wrap only in
// tests that pass a smaller width.
std::vector<TextLine> Layout(std::string_view text, UINT format, int width = 1000,
                             int tab_width = 80) {
  TextLayoutRequest request;
  request.text = text;
  request.format = format;
  request.width = width;
  request.tab_width = tab_width;
  return LayoutText(request, TenEach);
}

TEST(TextLayoutTest, PrefixesUnderlineTheNextCharacter) {
  struct Case {
    const char* what;
    const char* text;
    UINT format;
    std::string shown;
    // Indexes into `shown`, counted after the ampersands are taken out: "x&y&z" gives 1 and 2, not
    // 2 and 4.
    std::vector<std::size_t> underlined;
  };
  const Case cases[] = {
      {"a prefix", "&Assigned", 0, "Assigned", {0}},
      {"a prefix inside", "Ans&wer", 0, "Answer", {3}},
      {"a doubled ampersand", "A&&B", 0, "A&B", {}},
      {"no prefixes", "&Assigned", DT_NOPREFIX, "&Assigned", {}},
      {"a doubled ampersand without prefixes", "A&&B", DT_NOPREFIX, "A&&B", {}},
      {"a lone ampersand at the end", "ab&", 0, "ab", {}},
      {"two prefixes", "x&y&z", 0, "xyz", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TextLine> lines = Layout(c.text, c.format | DT_SINGLELINE);
    ASSERT_EQ(lines.size(), 1u);
    // Must hold before runs[0] is read. A prefix does not split the text into separate runs.
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].text, c.shown);
    EXPECT_EQ(lines[0].runs[0].underlined, c.underlined);
    // Removed ampersands take no room: "A&&B" is shown as "A&B" and is 30 wide.
    EXPECT_EQ(lines[0].width, 10 * static_cast<int>(c.shown.size()));
  }
}

TEST(TextLayoutTest, LineBreaksEndLinesUnlessSingleLine) {
  struct Case {
    const char* what;
    const char* text;
    UINT format;
    std::vector<std::string> lines;
  };
  // Each break ends one line, so in "a\r\r\nb" the first CR ends "a" and the CR LF ends an empty
  // line. A break at the end leaves an empty last line, and empty text still yields one line.
  const Case cases[] = {
      {"CR LF", "one\r\ntwo", 0, {"one", "two"}},
      {"LF", "one\ntwo", 0, {"one", "two"}},
      {"CR", "one\rtwo", 0, {"one", "two"}},
      {"CR before CR LF", "a\r\r\nb", 0, {"a", "", "b"}},
      {"a break at the end", "a\r\n", 0, {"a", ""}},
      {"single line leaves the breaks out", "one\r\ntwo", DT_SINGLELINE, {"onetwo"}},
      {"empty", "", 0, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineTexts(Layout(c.text, c.format)), c.lines);
  }
}

TEST(TextLayoutTest, WordBreakFillsLinesUpToTheWidth) {
  struct Case {
    const char* what;
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  // "the quick" is 90 wide, too much for 75 but not for 100, where adding " brown" would make 150.
  // The limit itself still fits: "ab cd" is exactly 50.
  const Case cases[] = {
      {"one word a line", "the quick brown fox", 75, {"the", "quick", "brown", "fox"}},
      {"two words a line", "the quick brown fox", 100, {"the quick", "brown fox"}},
      {"exactly the width", "ab cd", 50, {"ab cd"}},
      {"a word wider than the line stays whole", "abcdefghij k", 30, {"abcdefghij", "k"}},
      {"width 0 puts each word on its own line", "a bb ccc", 0, {"a", "bb", "ccc"}},
      {"spaces at a break go", "ab    cd", 30, {"ab", "cd"}},
      {"leading spaces stay", "  ab", 100, {"  ab"}},
      {"breaks inside a paragraph", "ab cd\r\nef gh", 30, {"ab", "cd", "ef", "gh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TextLine> lines = Layout(c.text, DT_WORDBREAK, c.width);
    EXPECT_EQ(LineTexts(lines), c.lines);
  }
  // Without DT_WORDBREAK a long line stays one line.
  EXPECT_EQ(LineTexts(Layout("the quick brown fox", 0, 30)),
            (std::vector<std::string>{"the quick brown fox"}));
}

TEST(TextLayoutTest, TabsExpandToStopsOnlyWhenAsked) {
  const std::vector<TextLine> expanded = Layout("a\tb", DT_EXPANDTABS, 1000, 80);
  ASSERT_EQ(expanded[0].runs.size(), 2u);
  // "a" ends at 10 and the next stop is at 80; "b" adds 10 for a line width of 90.
  EXPECT_EQ(expanded[0].runs[1].x, 80);
  EXPECT_EQ(expanded[0].width, 90);
  // Nine characters end at 90, beyond the stop at 80.
  const std::vector<TextLine> past = Layout("abcdefghi\tb", DT_EXPANDTABS, 1000, 80);
  EXPECT_EQ(past[0].runs[1].x, 160) << "past the first stop goes to the second";
  // Without DT_EXPANDTABS the tab stays in the text as an ordinary character.
  const std::vector<TextLine> plain = Layout("a\tb", 0, 1000, 80);
  ASSERT_EQ(plain[0].runs.size(), 1u);
  EXPECT_EQ(plain[0].runs[0].text, "a\tb");
  const std::vector<TextLine> marked = Layout("a\t&b", DT_EXPANDTABS, 1000, 80);
  // Underline positions start again at 0 in each run.
  EXPECT_EQ(marked[0].runs[1].underlined, (std::vector<std::size_t>{0}));
}

}  // namespace
}  // namespace plat
