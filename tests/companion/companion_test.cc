// The companion library's text table (ordinal 197), as the engine relies on
// it: every number in the documented ranges has a text that fits a 256-byte
// buffer, other numbers give the empty text, and the month names and
// abbreviations read the way the date parser searches for them.
#include "companion/companion.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

std::string Text(int number) {
  char buffer[QUILTOOL_MAX_TEXT + 1];
  std::memset(buffer, 'x', sizeof buffer);  // A missing terminator shows as garbage.
  char* returned = QuilToolGetText(buffer, static_cast<std::int16_t>(number));
  EXPECT_EQ(returned, buffer);
  EXPECT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr);
  return buffer;
}

struct Range {
  std::string_view what;
  int first;
  int last;
};

constexpr Range kRanges[] = {
    {"date errors", 1, 18},          {"month names", 21, 32},      {"weekday names", 33, 39},
    {"month abbreviations", 41, 52}, {"list-fault title", 55, 55}, {"list errors", 68, 74},
};

TEST(CompanionTexts, EveryDocumentedNumberHasATextThatFitsTheBuffer) {
  for (const auto& range : kRanges) {
    for (int number = range.first; number <= range.last; ++number) {
      SCOPED_TRACE(std::string(range.what) + " " + std::to_string(number));
      const std::string text = Text(number);
      EXPECT_FALSE(text.empty());
      EXPECT_LE(text.size(), std::size_t{QUILTOOL_MAX_TEXT});
    }
  }
}

TEST(CompanionTexts, NumbersOutsideTheRangesGiveTheEmptyText) {
  for (int number : {-1, 0, 19, 20, 40, 53, 54, 56, 67, 75, 196, 197, 32767, -32768}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(Text(number), "");
  }
}

TEST(CompanionTexts, DateErrorTextsAreDistinct) {
  // The engine tells date faults apart by their texts; two equal texts would
  // make two faults look the same to a person.
  for (int a = 1; a <= 18; ++a) {
    for (int b = a + 1; b <= 18; ++b) {
      SCOPED_TRACE(std::to_string(a) + " vs " + std::to_string(b));
      EXPECT_NE(Text(a), Text(b));
    }
  }
}

struct MonthCase {
  int month;
  std::string_view name;
  std::string_view abbreviation;
};

constexpr MonthCase kMonths[] = {
    {1, "January", "JAN"},  {2, "February", "FEB"},  {3, "March", "MAR"},
    {4, "April", "APR"},    {5, "May", "MAY"},       {6, "June", "JUN"},
    {7, "July", "JUL"},     {8, "August", "AUG"},    {9, "September", "SEP"},
    {10, "October", "OCT"}, {11, "November", "NOV"}, {12, "December", "DEC"},
};

// Dates show the names as they are, search upper-cased names of at most 20
// letters, and blank exactly three characters for an abbreviation.
TEST(CompanionTexts, MonthNamesAndAbbreviationsAreWhatDatesRelyOn) {
  for (const auto& c : kMonths) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(kTextFirstMonthName + c.month - 1), c.name);
    EXPECT_EQ(Text(kTextFirstMonthAbbrev + c.month - 1), c.abbreviation);
  }
}

TEST(CompanionTexts, WeekdayNamesRunFromSundayToSaturday) {
  constexpr std::string_view kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(kDays[i]);
    EXPECT_EQ(Text(kTextFirstWeekdayName + i), kDays[i]);
  }
}

TEST(CompanionProc, OrdinalOfGetTextIsQuilToolGetText) {
  EXPECT_EQ(QuilToolProc(kQuilToolGetText), reinterpret_cast<void*>(&QuilToolGetText));
  EXPECT_EQ(kQuilToolGetText, 197);
}

TEST(CompanionProc, UnknownOrdinalsGiveNull) {
  for (int ordinal : {0, 1, 196, 198, -1}) {
    SCOPED_TRACE(ordinal);
    EXPECT_EQ(QuilToolProc(ordinal), nullptr);
  }
}

}  // namespace
