// Dates: date-string rules, leap years, the day count with its 1582 gap, the
// Julian day number and its text forms, and the picture language (checking,
// formatting, parsing). Messages are compared whole; the companion library's
// texts are fetched by number, as the engine fetches them.
#include "frame/dates.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "companion/companion.h"
#include "frame/messages.h"
#include "platform/api/clock.h"
#include "platform/api/test_hooks.h"

namespace quil::frame {
namespace {

std::string Lib(int number) {
  char buffer[QUILTOOL_MAX_TEXT + 1] = {};
  QuilToolGetText(buffer, static_cast<std::int16_t>(number));
  return buffer;
}

std::string Fill(std::string_view pattern, std::string_view key, std::string_view value) {
  std::string out(pattern);
  const std::string marker = "{" + std::string(key) + "}";
  if (auto at = out.find(marker); at != std::string::npos) out.replace(at, marker.size(), value);
  return out;
}

std::string DateString(int y, int m, int d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  return text;
}

// ---- Date strings -----------------------------------------------------------

struct FaultCase {
  std::string_view date;
  int code;  // 0: valid.
};

constexpr FaultCase kFaults[] = {
    {"20000229", 0},  // 2000 is a leap year (divisible by 400).
    {"20240101", 0}, {"00011231", 0},  {"99991231", 0},
    {"15821010", 0},  // In the 1582 gap, but a valid date string all the same.
    {"2024131", 1},   // Seven digits.
    {"", 1},         {"202401011", 1}, {"        ", 2},
    {"00001231", 2},  // Year 0.
    {"2O240101", 2}, {" 2040101", 2},  {"+0240101", 2},
    {"-0011231", 2}, {"2024 101", 3},  // A blank is not a digit.
    {"2024x101", 3}, {"20241301", 4},  {"20240001", 4},
    {"202401 1", 5}, {"202401-1", 5},  {"20240100", 6},
    {"20240132", 6}, {"20240431", 7},  {"20240631", 7},
    {"20240931", 7}, {"20241131", 7},  {"20240430", 0},
    {"20240531", 0}, {"20240230", 8},  {"20240229", 0},
    {"19000229", 9}, {"20230229", 9},  {"15000229", 0},  // Julian rule before 1582.
    {"17000229", 9}, {"00040229", 9},                    // Year 4 was not a leap year.
    {"00080229", 0},
};

TEST(DateStringValidation, EachRuleGivesItsCodeAndTheLibraryText) {
  for (const auto& c : kFaults) {
    SCOPED_TRACE(std::string(c.date));
    EXPECT_EQ(DateStringFault(c.date), c.code);
    const Status status = ValidateDateString(c.date);
    if (c.code == 0) {
      EXPECT_TRUE(status.ok()) << status.message();
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.code(), StatusCode::kInvalidInput);
      EXPECT_EQ(status.message(), Lib(c.code));
    }
  }
}

struct PartsCase {
  std::string_view date;
  int year, month, day;
};

constexpr PartsCase kParts[] = {
    {"20240305", 2024, 3, 5}, {"00010101", 1, 1, 1},   {"2024", 2024, 0, 0},
    {"20", 20, 0, 0},         {"", 0, 0, 0},           {"abcd12xy", 0, 12, 0},
    {"2024 3 5", 2024, 0, 0}, {"2024030", 2024, 3, 0},
};

TEST(DateStringParts, YearMonthDayAreWholeNumbersOrZero) {
  for (const auto& c : kParts) {
    SCOPED_TRACE(std::string(c.date));
    EXPECT_EQ(YearOf(c.date), c.year);
    EXPECT_EQ(MonthOf(c.date), c.month);
    EXPECT_EQ(DayOf(c.date), c.day);
  }
}

// ---- Leap years and the day count -------------------------------------------

TEST(LeapYears, JulianRuleBefore1582GregorianCenturiesAfter) {
  struct Case {
    int year;
    bool leap;
    int days;
  };
  constexpr Case kCases[] = {
      {1, false, 365},   {4, false, 365},    {8, true, 366},     {100, true, 366},
      {1500, true, 366}, {1580, true, 366},  {1582, false, 355}, {1584, true, 366},
      {1600, true, 366}, {1700, false, 365}, {1800, false, 365}, {1900, false, 365},
      {2000, true, 366}, {2023, false, 365}, {2024, true, 366},  {2100, false, 365},
      {4000, true, 366},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(IsLeapYear(c.year), c.leap);
    EXPECT_EQ(DaysInYear(c.year), c.days);
  }
}

TEST(DayCount, AnchorsAndTheTenMissingDays) {
  struct Case {
    std::string_view date;
    std::int32_t count;
  };
  constexpr Case kCases[] = {
      {"00010101", 1},
      {"00011231", 365},
      {"15821004", 577736},
      {"15821005", 0},
      {"15821010", 0},
      {"15821014", 0},
      {"15821015", 577737},
      {"19000101", 693597},
      {"20000101", 730121},
      {"00000101", 0},
      {"20000001", 0},
      {"20000100", 0},
      {"", 0},
      {"        ", 0},
      {"20001301", 0},  // A month past the table has no count.
      {"2024131", 0},   // Seven characters: "13" is read as the month.
      {"20009901", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.date));
    EXPECT_EQ(DayCount(c.date), c.count);
  }
}

TEST(DayCount, LeapDaysFollowTheCalendarOfTheirTime) {
  struct Case {
    std::string_view what;
    std::string_view earlier, later;
    std::int32_t days;
  };
  constexpr Case kCases[] = {
      {"year 4 has no February 29", "00040228", "00040301", 1},
      {"year 8 has one", "00080228", "00080301", 2},
      {"1500 has one (Julian)", "15000228", "15000301", 2},
      {"1700 has none", "17000228", "17000301", 1},
      {"2000 has one", "20000228", "20000301", 2},
      {"the 1582 switch", "15821004", "15821015", 1},
      {"year 1582 is 355 days", "15820101", "15830101", 355},
      {"a Julian year", "15810101", "15820101", 365},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DayCount(c.later) - DayCount(c.earlier), c.days);
  }
}

// Every valid date string of the years around the calendar switch and other
// turning points maps to a count and back; and every count in between maps to
// a date and back, in date order with no count skipped.
TEST(DayCount, RoundTripsAcrossTheCalendarSwitch) {
  const int kRanges[][2] = {{1, 9},       {1575, 1590}, {1695, 1705},
                            {1895, 1905}, {1995, 2005}, {9995, 9999}};
  for (const auto& range : kRanges) {
    std::string previous;
    std::int32_t previous_count = 0;
    for (int y = range[0]; y <= range[1]; ++y) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 31; ++d) {
          const std::string date = DateString(y, m, d);
          if (DateStringFault(date) != 0) continue;
          const std::int32_t count = DayCount(date);
          if (y == 1582 && m == 10 && d >= 5 && d <= 14) {
            EXPECT_EQ(count, 0) << date;
            continue;
          }
          ASSERT_GT(count, 0) << date;
          EXPECT_EQ(DateOfDayCount(count), date);
          if (!previous.empty()) {
            EXPECT_EQ(count, previous_count + 1) << previous << " then " << date;
          }
          previous = date;
          previous_count = count;
        }
      }
    }
  }
}

TEST(DayCount, CountsWithoutAFourDigitDateGiveTheEmptyText) {
  const std::int32_t last = DayCount("99991231");
  EXPECT_EQ(DateOfDayCount(last), "99991231");
  EXPECT_EQ(DateOfDayCount(last + 1), "");
  EXPECT_EQ(DateOfDayCount(0), "");
  EXPECT_EQ(DateOfDayCount(-1), "");
  EXPECT_EQ(DateOfDayCount(1), "00010101");
  EXPECT_EQ(DateOfDayCount(577736), "15821004");
  EXPECT_EQ(DateOfDayCount(577737), "15821015");
}

TEST(Names, MonthNamesComeFromTheLibraryForMonthsOneToTwelve) {
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(MonthName(m), Lib(20 + m));
  }
  for (int m : {0, 13, -1, 32}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(MonthName(m), "");
  }
}

TEST(Names, WeekdayNamesFollowTheDayCount) {
  struct Case {
    std::string_view date;
    int text;  // 0: empty.
  };
  constexpr Case kCases[] = {
      {"20000101", 39},  // Saturday: count 730121 is divisible by 7.
      {"19990321", 33},  // Sunday.
      {"20240305", 35},  // Tuesday.
      {"20240308", 38},  // Friday.
      {"15821004", 37},  // Thursday, the last Julian day ...
      {"15821015", 38},  // ... and Friday, the first Gregorian one.
      {"15821010", 0},   // Never was.
      {"20240230", 0},  {"", 0}, {"2024030", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.date));
    EXPECT_EQ(WeekdayName(c.date), c.text == 0 ? "" : Lib(c.text));
  }
}

// ---- ValidatePicture --------------------------------------------------------

enum class PictureFault { kNone, kUnbalanced, kNoSymbols, kNotContiguous, kAmbiguous };

struct PictureCase {
  std::string_view picture;
  PictureFault fault;
  char letter = 0;  // For kNotContiguous.
};

constexpr PictureCase kPictures[] = {
    {"DD/MM/YY", PictureFault::kNone},
    {"d/m/y", PictureFault::kNone},  // One-letter runs are allowed.
    {"dm", PictureFault::kNone},     // Lower case is not taken as ambiguous.
    {"Dm", PictureFault::kNone},
    {"D^x^M", PictureFault::kNone},
    {"DMM", PictureFault::kNone},
    {"DdD/mMm", PictureFault::kNone},  // A run mixes cases.
    {"DD^D^", PictureFault::kNone},    // Quoted letters are not symbols.
    {"WWW DD MMM YYYY", PictureFault::kNone},
    {"W", PictureFault::kNone},
    {"^^Y", PictureFault::kNone},
    {"DD^MM", PictureFault::kUnbalanced},
    {"^", PictureFault::kUnbalanced},
    {"DD/DD^", PictureFault::kUnbalanced},  // Checked before contiguity.
    {"", PictureFault::kNoSymbols},
    {"abc", PictureFault::kNoSymbols},
    {"^DD/MM^", PictureFault::kNoSymbols},
    {"DD/MM/DD", PictureFault::kNotContiguous, 'D'},
    {"dd.mm.dd", PictureFault::kNotContiguous, 'D'},
    {"MM/DD/MM", PictureFault::kNotContiguous, 'M'},
    {"YY/DD/MM/YY", PictureFault::kNotContiguous, 'Y'},
    {"W DD W", PictureFault::kNotContiguous, 'W'},
    {"D/M/DM", PictureFault::kNotContiguous, 'D'},              // Contiguity first, then ambiguity.
    {"D{upper}{picture}D", PictureFault::kNotContiguous, 'D'},  // Braces stay as given.
    {"DM", PictureFault::kAmbiguous},
    {"MD", PictureFault::kAmbiguous},
    {"YYMD", PictureFault::kAmbiguous},
    {"DMYY", PictureFault::kAmbiguous},
};

std::string PictureMessage(const PictureCase& c) {
  switch (c.fault) {
    case PictureFault::kNone: return "";
    case PictureFault::kUnbalanced: return Fill(msg::kUnbalancedQuotes, "picture", c.picture);
    case PictureFault::kNoSymbols: return Fill(msg::kNoDateSymbols, "picture", c.picture);
    case PictureFault::kAmbiguous: return Fill(msg::kAmbiguousPicture, "picture", c.picture);
    case PictureFault::kNotContiguous: {
      std::string text = Fill(msg::kSymbolsNotContiguous, "upper", std::string(1, c.letter));
      text = Fill(text, "lower", std::string(1, static_cast<char>(c.letter - 'A' + 'a')));
      return Fill(text, "picture", c.picture);
    }
  }
  return "?";
}

TEST(ValidatePicture, EachRuleGivesItsMessage) {
  for (const auto& c : kPictures) {
    SCOPED_TRACE(std::string(c.picture));
    const Status status = ValidatePicture(c.picture);
    EXPECT_EQ(status.ok(), c.fault == PictureFault::kNone);
    EXPECT_EQ(status.message(), PictureMessage(c));
  }
}

TEST(ValidatePicture, MessagesAreTheSystemsTexts) {
  EXPECT_EQ(ValidatePicture("DD^MM").message(),
            "Unbalanced quote symbols (^) in date format string \"DD^MM\".");
  EXPECT_EQ(ValidatePicture("abc").message(),
            "Date format string \"abc\" does not contain any date format symbols.");
  EXPECT_EQ(ValidatePicture("mm/dd/mm").message(),
            "Date format string \"mm/dd/mm\" must have contiguous \"M\", \"m\" symbols.");
  EXPECT_EQ(ValidatePicture("DM").message(),
            "Date format string \"DM\" may produce ambiguous dates (e.g. does 111 = 1 11 or 11 "
            "1). Use multiple \"D\" or \"M\" symbols or some delimiting text between the "
            "symbols.");
}

// ---- FormatDate -------------------------------------------------------------

struct FormatCase {
  std::string_view date;
  std::string_view picture;
  std::string_view text;
};

constexpr FormatCase kFormats[] = {
    // Day.
    {"20050107", "D", "7"},
    {"20050107", "DD", "07"},
    {"20050107", "DDDD", "   7"},
    {"20050107", "_D", " 7"},
    {"20050121", "_D", "21"},
    {"20050107", "_DDD", " 7"},  // "_" makes any day run two places.
    {"20050107", "dD", "07"},
    // Month as a number.
    {"20050107", "M", "1"},
    {"20051107", "M", "11"},
    {"20050107", "MM", "01"},
    {"20050107", "Mmmm/_M", "January/M"},  // A later run is shown as it is; "_" never.
    {"20050107", "_D/_M/YY", " 7/ 1/05"},
    // Month names: three letters take the picture's upper case letter by letter.
    {"19990321", "Mmm", "Mar"},
    {"19990321", "MMM", "MAR"},
    {"19990321", "mmm", "Mar"},
    {"19990321", "mMm", "MAr"},
    {"19990321", "_MMM", "MAR"},
    // Four or more: the third-last letter upper-cases the name.
    {"19990321", "Mmmm", "March"},
    {"19990321", "MMMM", "MARCH"},
    {"19990321", "mMmm", "MARCH"},
    {"19990321", "mmMm", "March"},
    {"19990321", "mmmMmm", "MARCH"},
    {"19990321", "Mmmmmm", "March"},
    {"19990321", "D~ Mmmm YYYY", "21st March 1999"},
    {"19990321", "D~ MMMM YYYY", "21st MARCH 1999"},
    // Year.
    {"20050107", "Y", "5"},
    {"20050107", "YY", "05"},
    {"20050107", "YYY", "005"},
    {"20050107", "YYYY", "2005"},
    {"20050107", "YYYYYY", "2005"},
    {"00050107", "YYYY", "0005"},
    // Weekday (19990321 is a Sunday).
    {"19990321", "WWW DD", "SUN 21"},
    {"19990321", "Www DD", "Sun 21"},
    {"19990321", "WwW", "SuN"},
    {"19990321", "W", "Sun"},  // Shorter runs act as three.
    {"19990321", "WW", "SUn"},
    {"19990321", "ww", "Sun"},
    {"19990321", "Wwww", "Sunday"},
    {"19990321", "WWWW", "SUNDAY"},
    {"19990321", "wwwwww, D~ Mmmm", "Sunday, 21st March"},
    // Literals, quotes, modifiers.
    {"19990321", "DD^ of ^MMMM", "21 of MARCH"},
    {"19990321", "^Day ^DD", "Day 21"},
    {"19990321", "DD^ de MM", "21 de MM"},  // An open quote runs to the end.
    {"19990321", "^^DD^^", "21"},
    {"19990321", "^DD^", "DD"},
    {"19990321", "DD/MM/DD", "21/03/DD"},
    {"19990321", "dd.mm.yyyy dd", "21.03.1999 dd"},
    {"19990321", "Xx-DD-Zz", "Xx-21-Zz"},
    {"19990321", "DD__MM", "21 3"},
    {"19990321", "", ""},
    {"19990321", "^", ""},
    {"19990321", "_", ""},
    {"19990321", "~", ""},
    {"19990321", "caf\xe9 DD", "caf\xe9 21"},  // Windows-1252 bytes pass through.
    // The ordinal suffix goes where the first "~" is.
    {"20050101", "~DD", "st01"},
    {"20050101", "D~~", "1st"},
    {"20050101", "MM~", "01"},  // No day shown: no suffix.
    {"20050101", "^~^D", "~1"},
};

TEST(FormatDate, EachSymbolAndCase) {
  for (const auto& c : kFormats) {
    SCOPED_TRACE(std::string(c.date) + " through \"" + std::string(c.picture) + "\"");
    auto text = FormatDate(c.date, c.picture);
    ASSERT_TRUE(text.ok()) << text.status().message();
    EXPECT_EQ(text.value(), c.text);
  }
}

TEST(FormatDate, OrdinalSuffixes) {
  struct Case {
    int day;
    std::string_view text;
  };
  constexpr Case kCases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},
                             {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"},
                             {24, "24th"}, {30, "30th"}, {31, "31st"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.day);
    auto text = FormatDate(DateString(2005, 1, c.day), "D~");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(), c.text);
  }
}

TEST(FormatDate, AnInvalidDateStringGivesItsMessageAndNoText) {
  for (const auto& c : kFaults) {
    if (c.code == 0) continue;
    SCOPED_TRACE(std::string(c.date));
    auto text = FormatDate(c.date, "DD/MM/YYYY");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.status().message(), Lib(c.code));
  }
}

// ---- ParseDate --------------------------------------------------------------

struct ParseCase {
  std::string_view text;
  std::string_view picture;
  int this_year;          // Two-digit years are read around it.
  std::string_view date;  // Empty: fails with `code`.
  int code = 0;           // Library text; -1 for "Invalid year.".
};

constexpr ParseCase kParses[] = {
    // Positional reading, two- and four-digit years.
    {"21/03/1999", "DD/MM/YYYY", 2024, "19990321"},
    {"21/03/1999", "dd/mm/yyyy", 2024, "19990321"},
    {"21^03-1999", "DD/MM/YYYY", 2024, "19990321"},  // Other characters stand anywhere.
    {"03/21/99", "MM/DD/YY", 2024, "19990321"},
    // A two-digit year is the one ending in its digits within ten years
    // ahead of this year and 89 back.
    {"010203", "DDMMYY", 2024, "20030201"},
    {"010227", "DDMMYY", 2024, "20270201"},
    {"010234", "DDMMYY", 2024, "20340201"},
    {"010235", "DDMMYY", 2024, "19350201"},
    {"010299", "DDMMYY", 2024, "19990201"},
    {"010224", "DDMMYY", 2024, "20240201"},
    {"010203", "DDMMYY", 1990, "19030201"},
    {"010200", "DDMMYY", 1990, "20000201"},
    {"010201", "DDMMYY", 1990, "19010201"},
    {"010205", "DDMMYY", 2095, "21050201"},
    // Month abbreviations and names, anywhere in the text, any case.
    {"21 MAR 1999", "DD MMM YYYY", 2024, "19990321"},
    {"21 mar 1999", "DD MMM YYYY", 2024, "19990321"},
    {"21 DEC 1999", "DD mmm YYYY", 2024, "19991221"},
    {"15 DEC 2001 JAN", "DD MMM YYYY XXX", 2024, "20010115"},    // January is searched first.
    {"15 DEC 2001 JAN", "DD MMM YYYY ^xxx^", 2024, "20011215"},  // Quoted text is blanked.
    {"21 March 1999", "DD MMMM YYYY", 2024, "19990321"},
    {"21 May 1999", "DD MMMM YYYY", 2024, "19990521"},
    {"21 June 1999", "DD MMMM YYYY", 2024, "19990621"},
    {"21 September 1999", "DD MMMM YYYY", 2024, "19990921"},
    {"21 Foo 1999", "DD MMM YYYY", 2024, "", 4},  // No month found: month 00.
    // Quoted picture text stands for any characters of its length.
    {"21 de 03 de 1999", "DD^ de ^MM^ de ^YYYY", 2024, "19990321"},
    {"21 xx 03 yy 1999", "DD^ de ^MM^ de ^YYYY", 2024, "19990321"},
    {"21/03/1999 (local)", "DD/MM/YYYY^ (local)", 2024, "19990321"},  // Open to the end.
    {"21/03/1999^^", "DD/MM/YYYY", 2024, "", 18},
    // Codes of the picture, in the order they are checked.
    {"", "DD/MM/YY", 2024, "", 10},
    {"21/03/99", "", 2024, "", 10},
    {"Sun 21/03/99", "WWW DD/MM/YY", 2024, "", 11},
    {"x", "W~", 2024, "", 11},
    {"21~/03/99", "DD~/MM/YY", 2024, "", 12},
    {"1/03/99", "M/DD/YY", 2024, "", 13},
    {"1", "M", 2024, "", 13},  // The month is checked before the day.
    {"21/99", "DD/YY", 2024, "", 14},
    {"21/MARCH/99", "DD/MMMMM/YY", 2024, "", 14},
    {"03/99", "MM/YY", 2024, "", 15},
    {"1/03/99", "D/MM/YY", 2024, "", 16},
    {"21/03", "DD/MM", 2024, "", 17},
    {"21/03/9", "DD/MM/Y", 2024, "", 17},
    {"21/03/999", "DD/MM/YYY", 2024, "", 17},
    {"21/03/x9", "DD/MM/YY", 2024, "", -1},
    {"21/03/ 9", "DD/MM/YY", 2024, "", -1},
    {"3/4/2001", "MM/DD/YYYY", 2024, "", 18},  // Positional: the lengths differ.
    {"21/03/1999", "DD/MM/YY", 2024, "", 18},  // "19" reads as a year, but "99" is left over.
    // The result is checked as a date string.
    {"31/04/2001", "DD/MM/YYYY", 2024, "", 7},
    {"29/02/1900", "DD/MM/YYYY", 2024, "", 9},
    {"30/02/2000", "DD/MM/YYYY", 2024, "", 8},
    {"00/01/2001", "DD/MM/YYYY", 2024, "", 6},
    {"01/13/2001", "DD/MM/YYYY", 2024, "", 4},
    {"01/ 3/2001", "DD/MM/YYYY", 2024, "", 3},
    {"01/03/0000", "DD/MM/YYYY", 2024, "", 2},
    {"021/03/1999", "DDD/MM/YYYY", 2024, "", 1},  // Nine characters.
    {"21/03/19999", "DD/MM/YYYYY", 2024, "", 1},
    // Short texts are read as far as they go.
    {"01", "DDMMYY^abc^", 2024, "", -1},
    {"2", "DD/MM/YYYY", 2024, "", 18},
    {"2", "MMM DD YY", 2024, "", -1},
};

TEST(ParseDate, EachCodeRuleAndCase) {
  for (const auto& c : kParses) {
    SCOPED_TRACE("\"" + std::string(c.text) + "\" through \"" + std::string(c.picture) + "\" in " +
                 std::to_string(c.this_year));
    auto date = ParseDate(c.text, c.picture, c.this_year);
    if (!c.date.empty()) {
      ASSERT_TRUE(date.ok()) << date.status().message();
      EXPECT_EQ(date.value(), c.date);
    } else {
      ASSERT_FALSE(date.ok()) << date.value();
      EXPECT_EQ(date.status().code(), StatusCode::kInvalidInput);
      EXPECT_EQ(date.status().message(),
                c.code == -1 ? std::string(msg::kInvalidYear) : Lib(c.code));
    }
  }
}

// Two-digit years are read within [this year - 89, this year + 10]: a
// fixed pivot of 10 read every date typed from 2010 on as 19yy.
TEST(TwoDigitYears, ReadAsTheYearEndingInThemWithinTheHundredYearsAroundThisYear) {
  struct Case {
    int two_digits;
    int this_year;
    int year;
  };
  constexpr Case kCases[] = {
      {27, 2025, 2027}, {35, 2025, 2035}, {36, 2025, 1936}, {25, 2025, 2025}, {0, 2025, 2000},
      {99, 2025, 1999}, {36, 2026, 2036}, {37, 2026, 1937}, {0, 1995, 2000},  {5, 1995, 2005},
      {6, 1995, 1906},  {10, 2090, 2010}, {99, 2090, 2099}, {0, 2090, 2100},  {1, 2090, 2001},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.two_digits) + " in " + std::to_string(c.this_year));
    EXPECT_EQ(ExpandTwoDigitYear(c.two_digits, c.this_year), c.year);
  }
}

TEST(TwoDigitYears, ThisYearIsThePlatformClocksYear) {
  UseVirtualClock(true);
  SetVirtualLocalDateTime(2031, 7, 1, 12, 0, 0);
  EXPECT_EQ(ThisYear(), 2031);
  SetVirtualLocalDateTime(1999, 12, 31, 23, 59, 59);
  EXPECT_EQ(ThisYear(), 1999);
  UseVirtualClock(false);
  EXPECT_EQ(ThisYear(), GetLocalDateTime().year);
}

// The formatter and the parser agree on every picture both can read.
TEST(ParseDate, ReadsBackWhatFormatDateWrote) {
  constexpr std::string_view kReadable[] = {"DD/MM/YYYY",  "MM-DD-YY",     "YYYYMMDD",
                                            "DD MMM YYYY", "DD MMMM YYYY", "^on ^DD.MM.YYYY"};
  constexpr std::string_view kDates[] = {"19990321", "20000229", "19500101",
                                         "19991231", "19990509", "19990610"};
  for (auto picture : kReadable) {
    for (auto date : kDates) {
      SCOPED_TRACE(std::string(date) + " through " + std::string(picture));
      auto text = FormatDate(date, picture);
      ASSERT_TRUE(text.ok());
      auto back = ParseDate(text.value(), picture, 2024);
      ASSERT_TRUE(back.ok()) << back.status().message();
      EXPECT_EQ(back.value(), date);
    }
  }
}

// ---- Julian day numbers -----------------------------------------------------

TEST(JulianDayNumber, AnchorsAndRange) {
  struct Case {
    std::string_view what;
    int y, m, d;
    std::int32_t number;
  };
  constexpr Case kCases[] = {
      {"the usual anchor", 2000, 1, 1, 2451545},
      {"the Unix epoch", 1970, 1, 1, 2440588},
      {"the first Gregorian day", 1582, 10, 15, 2299161},
      {"1582-10-04 is Gregorian here too", 1582, 10, 4, 2299150},
      {"the first number", 0, 3, 1, 1721120},
      {"before the first", 0, 2, 28, -1},
      {"year 0 January", 0, 1, 1, -1},
      {"the last number", 65535, 12, 31, 25657575},
      {"after the last", 65536, 1, 1, -1},
      {"4000-02-28", 4000, 2, 28, 3182088},
      {"4000 has no February 29", 4000, 3, 1, 3182089},
      {"negative year", -5, 6, 1, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JulianDayNumber(c.y, c.m, c.d), c.number);
  }
}

TEST(JulianDayNumber, StorageValidityRule) {
  struct Case {
    int y, m, d;
    bool valid;
  };
  constexpr Case kCases[] = {
      {2000, 2, 29, true},  {2024, 2, 29, true},  {1900, 2, 29, false}, {2023, 2, 29, false},
      {4000, 2, 29, false}, {8000, 2, 29, false}, {4004, 2, 29, true},  {1500, 2, 29, false},
      {0, 1, 15, false},    {0, 2, 28, false},    {0, 3, 1, true},      {2024, 4, 31, false},
      {2024, 4, 30, true},  {2024, 13, 1, false}, {2024, 0, 1, false},  {2024, 1, 0, false},
      {2024, 12, 31, true}, {2024, 1, -1, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(DateString(c.y, c.m, c.d));
    EXPECT_EQ(IsStorageDate(c.y, c.m, c.d), c.valid);
  }
}

// Numbers map to storage-valid dates and back over the whole range, and
// consecutive numbers are consecutive days (checked where the 4000-year rule
// and the ends of the range make a mistake likely).
TEST(JulianDayNumber, DateOfJulianDayIsItsInverse) {
  for (std::int32_t n = kFirstJulianDay; n <= kLastJulianDay; n += 997) {
    const CalendarDate date = DateOfJulianDay(n);
    ASSERT_TRUE(IsStorageDate(date.year, date.month, date.day)) << n;
    ASSERT_EQ(JulianDayNumber(date.year, date.month, date.day), n);
  }
  const int kYears[][2] = {{0, 2}, {3999, 4001}, {7999, 8001}, {65534, 65535}};
  for (const auto& range : kYears) {
    std::int32_t previous = -1;
    for (int y = range[0]; y <= range[1]; ++y) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 31; ++d) {
          if (!IsStorageDate(y, m, d)) continue;
          const std::int32_t n = JulianDayNumber(y, m, d);
          SCOPED_TRACE(DateString(y, m, d));
          ASSERT_GT(n, 0);
          EXPECT_EQ(DateOfJulianDay(n), (CalendarDate{y, m, d}));
          if (previous != -1) {
            EXPECT_EQ(n, previous + 1);
          }
          previous = n;
        }
      }
    }
  }
}

TEST(JulianDayNumber, NumbersOutsideTheRangeHaveNoDate) {
  for (std::int32_t n : {0, -1, kFirstJulianDay - 1, kLastJulianDay + 1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(DateOfJulianDay(n), (CalendarDate{}));
  }
}

TEST(JulianDayNumber, TextForms) {
  struct Case {
    std::int32_t number;
    std::string_view date_string;
    std::string_view storage_text;
  };
  const Case kCases[] = {
      {2451545, "20000101", "2000/01/01"},
      {JulianDayNumber(2024, 3, 5), "20240305", "2024/03/05"},
      {kFirstJulianDay, "00000301", "0000/03/01"},
      {JulianDayNumber(9999, 12, 31), "99991231", "9999/12/31"},
      {JulianDayNumber(10000, 1, 1), "00000000", "    /  /  "},  // Five digits do not fit.
      {0, "00000000", "    /  /  "},
      {5, "00000000", "    /  /  "},
      {kLastJulianDay + 1, "00000000", "    /  /  "},
      {-1, "        ", "    /  /  "},
      {INT32_MIN, "        ", "    /  /  "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(DateStringOfJulianDay(c.number), c.date_string);
    EXPECT_EQ(StorageDateText(c.number), c.storage_text);
  }
}

TEST(StorageText, ParseWithAndWithoutSeparators) {
  const std::int32_t kMarch5 = JulianDayNumber(2024, 3, 5);
  const std::string century = std::to_string(GetLocalDateTime().year / 100);
  const std::int32_t kTwoDigit = JulianDayNumber(std::stoi(century + "24"), 3, 5);
  struct Case {
    std::string_view text;
    std::int32_t number;
  };
  const Case kCases[] = {
      {"2024/03/05", kMarch5},
      {"20240305", kMarch5},
      {"2024-03-05", kMarch5},
      {"2024.03.05", kMarch5},
      {"2024 03 05", kMarch5},
      {"2024/03/05 12:00", kMarch5},  // Only the first ten characters count.
      {"24/03/05", kTwoDigit},        // The current century goes in front.
      {"00000301", kFirstJulianDay},
      {"0000/01/01", -1},  // January of year 0.
      {"2024/3/5", -1},    // "3/" is not a number.
      {"2024/02/30", -1},
      {"2023/02/29", -1},
      {"4000/02/29", -1},
      {"/03/05", -1},
      {"", -1},
      {"abcdefgh", -1},
      {"2024:03:05", -1},  // ":" is not below "0": read as YYYYMMDD.
      {"2024\xa0"
       "03\xa0"
       "05",
       -1},  // A byte above 127 is no separator.
      {"2024030", -1},
      {"202403", -1},
      // A part cut short is no number: read as 65535-12-03 or 2024-03-01,
      // these would be other days than the ones written.
      {"65535/12/31", -1},
      {"2024031", -1},
      {"2024/03/5", -1},
      {"2024/3/05", -1},
      {"123456789/1", -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ParseStorageDateText(c.text), c.number);
  }
  EXPECT_EQ(CurrentCentury(), GetLocalDateTime().year / 100);
}

TEST(StorageText, ToDateStringTakesTheDigitPlaces) {
  struct Case {
    std::string_view text;
    std::string_view date;
  };
  constexpr Case kCases[] = {
      {"2024/03/05", "20240305"},
      {"    /  /  ", "        "},
      {"2024/03", "202403"},
      {"2024", "2024"},
      {"", ""},
      {"2024/03/05/06", "20240305"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(StorageTextToDateString(c.text), c.date);
  }
}

// ---- An independent check against SQLite's calendar ------------------------

class Sqlite {
 public:
  Sqlite() {
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_prepare_v2(db_, "SELECT julianday(?1), date(julianday(?1))", -1, &query_, nullptr),
        SQLITE_OK);
  }
  ~Sqlite() {
    sqlite3_finalize(query_);
    sqlite3_close(db_);
  }
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;

  // julianday() of an ISO date at midnight, or -1 when SQLite does not take
  // the date as it is (it moves 2023-02-30 to March, for instance).
  double JulianDay(const std::string& iso) {
    sqlite3_reset(query_);
    sqlite3_bind_text(query_, 1, iso.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(query_) != SQLITE_ROW) return -1;
    if (sqlite3_column_type(query_, 1) == SQLITE_NULL) return -1;
    const std::string normal(reinterpret_cast<const char*>(sqlite3_column_text(query_, 1)));
    if (normal != iso) return -1;
    return sqlite3_column_double(query_, 0);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* query_ = nullptr;
};

// Gregorian dates from 1582-10-15 to 3999 (where this calendar and SQLite's
// agree): the same validity, JulianDayNumber = julianday + 0.5 (julianday
// counts from noon), and day-count differences equal to julianday's.
TEST(IndependentCalendar, AgreesWithSqlite) {
  Sqlite sqlite;
  const double anchor = sqlite.JulianDay("1582-10-15");
  ASSERT_GT(anchor, 0);
  std::uint64_t x = 88172645463325252u;  // xorshift64: the same sample every run.
  int checked = 0;
  for (int i = 0; i < 4000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const int y = 1583 + static_cast<int>(x % 2417);
    const int m = 1 + static_cast<int>((x >> 16) % 12);
    const int d = 1 + static_cast<int>((x >> 32) % 31);
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
    const std::string date = DateString(y, m, d);
    SCOPED_TRACE(date);
    const double jd = sqlite.JulianDay(iso);
    EXPECT_EQ(DateStringFault(date) == 0, jd > 0);
    EXPECT_EQ(IsStorageDate(y, m, d), jd > 0);
    if (jd < 0) continue;
    ++checked;
    EXPECT_EQ(JulianDayNumber(y, m, d), static_cast<std::int32_t>(jd + 0.5));
    EXPECT_EQ(DayCount(date) - DayCount("15821015"), static_cast<std::int32_t>(jd - anchor));
  }
  EXPECT_GT(checked, 3000);  // The sample is mostly valid dates, so the check is real.
}

}  // namespace
}  // namespace quil::frame
