// The shared text helpers: which characters each kind of trim takes off,
// ASCII-only letter case, and placeholders filled in one pass.
#include "frame/text_util.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quil {
namespace {

using namespace std::string_view_literals;

TEST(TextUtilTest, SpacesAreOnlySpacesAndBlanksAreSpacesAndControlCharacters) {
  struct Case {
    std::string_view text;
    std::string_view spaces_trimmed;
    std::string_view trailing_spaces_trimmed;
    std::string_view blanks_trimmed;
    std::string_view trailing_blanks_trimmed;
  };
  // Some literals are split because a hex escape takes in every hex digit after it: "\x01a" would
  // be one character. The texts with NUL need the sv suffix, or they would end at the first NUL.
  // 0xA0 is negative where char is signed, so a plain comparison with the space would wrongly take
  // it for a blank.
  const Case kCases[] = {
      {"", "", "", "", ""},
      {"   ", "", "", "", ""},
      {"  ab c  ", "ab c", "  ab c", "ab c", "  ab c"},
      {"\tab\r\n", "\tab\r\n", "\tab\r\n", "ab", "\tab"},
      {" \x01"
       "a\x1F ",
       "\x01"
       "a\x1F",
       " \x01"
       "a\x1F",
       "a",
       " \x01"
       "a"},
      {"\0a\0"sv, "\0a\0"sv, "\0a\0"sv, "a", "\0a"sv},
      {" a\x7F ", "a\x7F", " a\x7F", "a\x7F", " a\x7F"},  // DEL is no blank.
      {" \xA0"
       "a",
       "\xA0"
       "a",
       " \xA0"
       "a",
       "\xA0"
       "a",
       " \xA0"
       "a"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(TrimSpaces(c.text), c.spaces_trimmed);
    EXPECT_EQ(TrimTrailingSpaces(c.text), c.trailing_spaces_trimmed);
    EXPECT_EQ(WithoutTrailingSpaces(std::string(c.text)), c.trailing_spaces_trimmed);
    EXPECT_EQ(TrimBlanks(c.text), c.blanks_trimmed);
    EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailing_blanks_trimmed);
    EXPECT_EQ(WithoutTrailingBlanks(std::string(c.text)), c.trailing_blanks_trimmed);
    // Empty text counts as all spaces too.
    EXPECT_EQ(IsAllSpaces(c.text), c.spaces_trimmed.empty());
  }
  EXPECT_EQ(TrimLeadingSpaces("  a  "), "a  ");
  // The result is the position of the first character that is no blank, at or after the start: 'x'
  // is at 3. From 4 only a blank is left, so the result is the length, 5.
  EXPECT_EQ(SkipBlanks(" \t x ", 0), 3u);
  EXPECT_EQ(SkipBlanks(" \t x ", 4), 5u);
  EXPECT_EQ(SkipBlanks("ab", 2), 2u);
}

TEST(TextUtilTest, LetterCaseTouchesTheAsciiLettersOnly) {
  // '@', '`' and '{' sit right beside the letter ranges, where a bound that is off by one would
  // show.
  EXPECT_EQ(UpperAscii("abz AZ 09_@{`\xE9\xFF"), "ABZ AZ 09_@{`\xE9\xFF");
  EXPECT_TRUE(EqualsIgnoreCase("Orders.DBF", "oRDERS.dbf"));
  EXPECT_FALSE(EqualsIgnoreCase("\xE9", "\xC9"));  // Not a letter here.
  EXPECT_FALSE(EqualsIgnoreCase("@", "`"));        // 0x40 and 0x60 differ by case's bit only.
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
}

TEST(TextUtilTest, PlaceholdersAreFilledInOnePass) {
  struct Case {
    std::string_view pattern;
    std::string_view expected;
  };
  // The value put in for {table} is itself "{catalog}" and is not looked at again, so the second
  // pattern does not become "SALESSALES". Unknown names and an unclosed brace stay as written, and
  // in "{{table}}" the inner pair is the placeholder.
  const Case kCases[] = {
      {"Table \"{table}\" in \"{catalog}\".", "Table \"{catalog}\" in \"SALES\"."},
      {"{table}{table}", "{catalog}{catalog}"},
      {"{unknown} {table", "{unknown} {table"},
      {"{{table}}", "{{catalog}}"},
      {"no placeholder", "no placeholder"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    // A table named "{catalog}" stays as it is named.
    EXPECT_EQ(FillNames(c.pattern, {{"table", "{catalog}"}, {"catalog", "SALES"}}), c.expected);
  }
  EXPECT_EQ(Fill("Error in \"{function}\".", "function", "DB_Do"), "Error in \"DB_Do\".");
  // Filling the result again would never come to an end here.
  EXPECT_EQ(Fill("{n} and {n}", "n", "{n}"), "{n} and {n}");
}

TEST(TextUtilTest, CopyOutKeepsToTheRoomAndTextInReadsNullAsEmpty) {
  // The array starts without a NUL, so reading "abc" back shows that CopyOut ends the text itself:
  // a room of 4 holds three characters and the NUL.
  char out[4] = {'x', 'x', 'x', 'x'};
  CopyOut("abcdef", out, sizeof out);
  EXPECT_STREQ(out, "abc");
  CopyOut("z", out, 0);  // No room: nothing written.
  EXPECT_STREQ(out, "abc");
  // A null target is passed over, whatever room is given.
  CopyOut("z", nullptr, 4);
  EXPECT_EQ(TextIn(nullptr), "");
  EXPECT_EQ(TextIn("a"), "a");
}

}  // namespace
}  // namespace quil
