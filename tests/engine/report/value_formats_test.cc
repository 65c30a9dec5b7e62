// The value formats: number, case, time and logical formats by name, with
// the examples the desk's reports rely on.
#include "report/value_formats.h"

#include <gtest/gtest.h>

namespace quil::report {
namespace {

// The value is first rounded to its decimals, then the format cuts digits without rounding again.
// With "$#,##0", 1234.996 at 2 decimals becomes 1235.00 and prints "$1,235", while 1234.5 just
// loses its .50. With "$#,##0.00", 1234.5678 at 4 decimals prints "$1,234.56", not ".57".
TEST(NumberFormat, WritesTheFiveFormatsRoundedOnceThenCut) {
  struct Case {
    const char* what;
    const char* format;
    double value;
    // The places the value is rounded to. "0 (General)" and "#,##0" also print that many, while
    // the dollar formats fix their own count, so 7 with none still prints "$7.00".
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {"general", "0 (General)", 1234.5, 2, "1234.50"},
      {"dollars without separators", "$###0", 1234.5, 2, "$1234"},
      {"separators and decimals", "#,##0", 1234.5, 2, "1,234.50"},
      {"dollars without decimals", "$#,##0", 1234.5, 2, "$1,234"},
      {"dollars and cents", "$#,##0.00", 1234.5, 2, "$1,234.50"},
      {"three digits get no separator", "$#,##0", 123.45, 2, "$123"},
      {"cents cut from three decimals", "$#,##0.00", 1234567.891, 3, "$1,234,567.89"},
      {"cents padded from none", "$#,##0.00", 7, 0, "$7.00"},
      {"cents padded from one", "$#,##0.00", 7.5, 1, "$7.50"},
      {"rounded to the decimals first", "$#,##0", 1234.996, 2, "$1,235"},
      {"cut after the rounding", "$#,##0.00", 1234.5678, 4, "$1,234.56"},
      {"negative", "#,##0", -42, 0, "-42"},
      {"negative dollars", "$#,##0.00", -1234.5, 2, "-$1,234.50"},
      {"page number", "0 (General)", 12, 0, "12"},
      {"empty format, whatever the value", "", -42, 0, ""},
      {"unknown format", "#.##", 5, 0, ""},
      {"names ignore case", "0 (GENERAL)", 3, 1, "3.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NumberFormat(c.format, c.value, c.decimals), c.text);
  }
  // Written out, 1e300 with two decimals needs 304 characters: 301 digits, the point and two
  // zeros. The text stops at 255.
  EXPECT_EQ(NumberFormat("0 (General)", 1e300, 2).size(), 255u);
}

TEST(CaseFormat, UpperAndLowerCaseTheWindowsLetters) {
  EXPECT_EQ(CaseFormat("UPPER CASE", "Mixed"), "MIXED");
  // C9 and E9 are the Windows-1252 codes of the accented capital and small E, so the mapping has
  // to reach beyond ASCII.
  EXPECT_EQ(CaseFormat("Lower case", "Caf\xC9"), "caf\xE9");
  EXPECT_EQ(CaseFormat("Asis", "Mixed"), "Mixed");
  EXPECT_EQ(CaseFormat("", "Mixed"), "Mixed");
  EXPECT_EQ(CaseFormat("Title case", "Mixed"), "Mixed");
}

// Hour 12 still counts as morning and hour 0 stays "00". From 13 on, 12 is taken off and the text
// ends in "pm", so 13:45 gives "01:45pm". A format that is not known by its whole name, such as
// "hh", gives empty text.
TEST(TimeFormat, WritesTwoDigitFieldsAndTheAfternoonFromThirteen) {
  struct Case {
    const char* format;
    int hour, minute, second;
    const char* text;
  };
  const Case cases[] = {
      {"hh:mm", 9, 5, 7, "09:05"},
      {"HH:MM", 9, 5, 7, "09:05"},
      {"hh:mm:ss", 23, 59, 1, "23:59:01"},
      {"hh:mm am|pm", 0, 5, 0, "00:05am"},
      {"hh:mm am|pm", 12, 30, 0, "12:30am"},
      {"hh:mm am|pm", 13, 45, 0, "01:45pm"},
      {"hh:mm:ss am|pm", 23, 0, 9, "11:00:09pm"},
      {"", 9, 5, 7, ""},
      {"hh", 9, 5, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(TimeFormat(c.format, c.hour, c.minute, c.second), c.text);
  }
}

// A single T or Y in either case is true, and the full words "Yes" and "True" fall on the false
// side. An empty or unknown format hands the value back unchanged.
TEST(LogicalFormat, OnlyTAndYAreTrue) {
  struct Case {
    const char* format;
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {"Yes / No", "y", "Yes"}, {"On / Off", "N", "Off"}, {"True / False", "T", "True"},
      {"T / F", "Yes", "F"},    {"Y / N", "True", "N"},   {"1 / 0", "t", "1"},
      {"", "T", "T"},           {"Maybe", "x", "x"},      {"yes / no", "Y", "Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.value);
    EXPECT_EQ(LogicalFormat(c.format, c.value), c.text);
  }
}

// Leading blanks are skipped, but text after the digits rejects the whole value. Blank text is
// reported as empty, which callers can tell apart from text that is no number.
TEST(ReadNumber, TakesTheColumnTextsOfNumbers) {
  EXPECT_TRUE(ReadNumber("   ").empty);
  EXPECT_TRUE(ReadNumber("").empty);
  const NumberText padded = ReadNumber("   12.50");
  EXPECT_TRUE(padded.is_number);
  EXPECT_DOUBLE_EQ(padded.value, 12.5);
  EXPECT_DOUBLE_EQ(ReadNumber("-3").value, -3);
  EXPECT_FALSE(ReadNumber("12 apples").is_number);
  EXPECT_FALSE(ReadNumber("Smith").is_number);
  EXPECT_FALSE(ReadNumber("Smith").empty);
}

}  // namespace
}  // namespace quil::report
