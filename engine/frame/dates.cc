// Dates: validation, the day count and the Julian day number, and the picture
// language (checking, formatting, parsing). Pictures and date texts come from
// users, so every walk below stays inside its text whatever the input.
#include "frame/dates.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companion/companion.h"
#include "frame/messages.h"
#include "frame/text_util.h"
#include "platform/api/clock.h"

namespace quil::frame {
namespace {

// ---- Small text helpers -----------------------------------------------------

constexpr char kQuote = '^';
constexpr char kSuffixMark = '~';
constexpr char kPadMark = '_';

// `length` characters of `text` from `at`, or as many as there are.
std::string_view Slice(std::string_view text, std::size_t at, std::size_t length) {
  if (at >= text.size()) return {};
  return text.substr(at, length);
}

// One or more ASCII digits and nothing else: no sign, no blanks, so that a
// date string that passes is always eight digits.
std::optional<long long> WholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string TwoDigits(int value) {
  std::string out = std::to_string(value);
  if (out.size() < 2) out.insert(0, 2 - out.size(), '0');
  return out;
}

std::string PadLeft(std::string text, std::size_t width, char pad) {
  if (text.size() < width) text.insert(0, width - text.size(), pad);
  return text;
}

// The companion library's text `number`.
std::string LibraryText(int number) {
  char buffer[QUILTOOL_MAX_TEXT + 1] = {};
  QuilToolGetText(buffer, static_cast<std::int16_t>(number));
  return buffer;
}

Status LibraryFailure(int number) {
  return Status::InvalidInput(LibraryText(number));
}

// ---- Calendar arithmetic ----------------------------------------------------

constexpr std::array<int, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                  181, 212, 243, 273, 304, 334};

// Steps 1-4 of the day count: the count before the 1582 gap is taken out.
// REQUIRES: month in 1..12.
std::int64_t RawDayCount(std::int64_t year, int month, int day) {
  std::int64_t s = 365 * (year - 1) + (year - 1) / 4;
  if (year > 4) s -= 1;  // Year 4 was not a leap year.
  if (year > 1700) s -= (year - 1) / 100 - (year - 1) / 400 - 12;
  std::int64_t t = day + kDaysBeforeMonth[static_cast<std::size_t>(month - 1)];
  if (IsLeapYear(static_cast<int>(year)) && month > 2) t += 1;
  return s + t;
}

// The day count of 1582-10-04, the last Julian day; computed once.
std::int64_t LastJulianCalendarDay() {
  static const std::int64_t count =
      RawDayCount(YearOf("15821004"), MonthOf("15821004"), DayOf("15821004"));
  return count;
}

constexpr int kGapDays = 10;  // 1582-10-05 .. 1582-10-14.

std::int32_t DayCountOf(int year, int month, int day) {
  if (year == 0 || month == 0 || day == 0) return 0;
  // A month outside the table would index past it; such a text has no count.
  if (month < 1 || month > 12) return 0;
  const std::int64_t c = RawDayCount(year, month, day);
  const std::int64_t last_julian = LastJulianCalendarDay();
  if (c <= last_julian) return static_cast<std::int32_t>(c);
  if (c < last_julian + kGapDays + 1) return 0;  // The days that do not exist.
  return static_cast<std::int32_t>(c - kGapDays);
}

constexpr int kLastYear = 9999;  // Date strings have four-digit years.

// ---- Pictures ---------------------------------------------------------------

// A run of one symbol letter: where it starts and how long it is (0: none).
struct Run {
  std::size_t at = 0;
  std::size_t length = 0;
};

// The first run of `letter` in `masked` (upper case, quoted text blanked).
Run FirstRun(std::string_view masked, char letter) {
  Run run;
  const std::size_t at = masked.find(letter);
  if (at == std::string_view::npos) return run;
  run.at = at;
  std::size_t end = at;
  while (end < masked.size() && masked[end] == letter)
    ++end;
  run.length = end - at;
  return run;
}

// The picture as ValidatePicture compares it: upper case, with quoted text
// (the quotes included) blanked. Sets `open` when a quote is left open.
std::string MaskPicture(std::string_view picture, bool& open) {
  std::string masked;
  masked.reserve(picture.size());
  open = false;
  for (char c : picture) {
    if (c == kQuote) {
      open = !open;
      masked.push_back(' ');
    } else {
      masked.push_back(open ? ' ' : UpperAscii(c));
    }
  }
  return masked;
}

std::string DaySuffix(int day) {
  switch (day) {
    case 1:
    case 21:
    case 31: return "st";
    case 2:
    case 22: return "nd";
    case 3:
    case 23: return "rd";
    default: return "th";
  }
}

// A number for a D or M run: "_" gives two places padded with a space, one
// letter no padding, two letters two digits, more the run's width in spaces.
std::string FormatNumber(int value, std::size_t run_length, bool pad_mark) {
  std::string digits = std::to_string(value);
  if (pad_mark) return PadLeft(std::move(digits), 2, ' ');
  if (run_length == 1) return digits;
  if (run_length == 2) return PadLeft(std::move(digits), 2, '0');
  return PadLeft(std::move(digits), run_length, ' ');
}

// A month or weekday name for a run of at least three letters (shorter runs
// act as three). Three: the first three letters of the name, each
// upper-cased where the run has an upper-case letter. More: the whole name,
// its first letter upper-cased when the run's fourth-last letter is upper
// case, all of it when the third-last is.
std::string FormatName(std::string name, std::string_view run, char upper_letter) {
  if (run.size() <= 3) {
    name.resize(std::min<std::size_t>(name.size(), 3));
    for (std::size_t k = 0; k < name.size() && k < run.size(); ++k) {
      if (run[k] == upper_letter) name[k] = UpperAscii(name[k]);
    }
    return name;
  }
  if (run[run.size() - 3] == upper_letter) return UpperAscii(name);
  if (run[run.size() - 4] == upper_letter && !name.empty()) name[0] = UpperAscii(name[0]);
  return name;
}

// ---- Parsing helpers --------------------------------------------------------

// Blanks quoted picture text and lines the text up with it: a "^" goes into
// the text at the place of each quote, and the text from one inserted quote
// to the next (both included) is blanked, so quoted text stands for any
// characters of its length. A quote left open stands for the rest of both.
void BlankQuotedSections(std::string& text, std::string& picture) {
  std::vector<std::size_t> marks;  // Where the quotes went into the text.
  bool open = false;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    if (picture[i] == kQuote) {
      open = !open;
      const std::size_t at = std::min(i, text.size());  // A short text gets it at its end.
      text.insert(at, 1, kQuote);
      marks.push_back(at);
      picture[i] = ' ';
    } else if (open) {
      picture[i] = ' ';
    }
  }
  for (std::size_t k = 0; k < marks.size(); k += 2) {
    const std::size_t from = marks[k];
    const std::size_t to = k + 1 < marks.size() ? marks[k + 1] + 1 : text.size();
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(from),
              text.begin() + static_cast<std::ptrdiff_t>(to), ' ');
  }
}

void BlankText(std::string& text, std::size_t at, std::size_t length) {
  for (std::size_t i = at; i < text.size() && i < at + length; ++i)
    text[i] = ' ';
}

// Finds the first month abbreviation in `text` (January first), blanks it and
// returns the month; 0 when there is none.
int TakeMonthAbbreviation(std::string& text) {
  for (int month = 1; month <= 12; ++month) {
    const std::string abbreviation = UpperAscii(LibraryText(kTextFirstMonthAbbrev + month - 1));
    if (abbreviation.empty()) continue;
    const std::size_t at = text.find(abbreviation);
    if (at == std::string::npos) continue;
    BlankText(text, at, abbreviation.size());
    return month;
  }
  return 0;
}

// Finds the first full month name in `text` (January first), makes it take
// exactly four places (shorter names get spaces in front, longer ones lose
// their first letters), blanks them and returns the month; 0 when none.
int TakeMonthName(std::string& text) {
  constexpr std::size_t kLongestName = 20;
  constexpr std::size_t kPlaces = 4;
  for (int month = 1; month <= 12; ++month) {
    std::string name = UpperAscii(LibraryText(kTextFirstMonthName + month - 1));
    if (name.size() > kLongestName) name.resize(kLongestName);
    if (name.empty()) continue;
    const std::size_t at = text.find(name);
    if (at == std::string::npos) continue;
    if (name.size() < kPlaces) {
      text.insert(at, kPlaces - name.size(), ' ');
    } else {
      text.erase(at, name.size() - kPlaces);
    }
    BlankText(text, at, kPlaces);
    return month;
  }
  return 0;
}

}  // namespace

// ---- Date strings -----------------------------------------------------------

int DateStringFault(std::string_view date) {
  if (date.size() != 8) return 1;
  const auto year = WholeNumber(date.substr(0, 4));
  if (!year || *year == 0) return 2;
  const auto month = WholeNumber(date.substr(4, 2));
  if (!month) return 3;
  if (*month < 1 || *month > 12) return 4;
  const auto day = WholeNumber(date.substr(6, 2));
  if (!day) return 5;
  if (*day < 1 || *day > 31) return 6;
  if (*day == 31 && (*month == 4 || *month == 6 || *month == 9 || *month == 11)) return 7;
  if (*month == 2) {
    if (IsLeapYear(static_cast<int>(*year))) {
      if (*day > 29) return 8;
    } else if (*day > 28) {
      return 9;
    }
  }
  return 0;
}

Status ValidateDateString(std::string_view date) {
  const int fault = DateStringFault(date);
  return fault == 0 ? Status::Ok() : LibraryFailure(kTextFirstDateError + fault - 1);
}

int YearOf(std::string_view date) {
  return static_cast<int>(WholeNumber(Slice(date, 0, 4)).value_or(0));
}

int MonthOf(std::string_view date) {
  return static_cast<int>(WholeNumber(Slice(date, 4, 2)).value_or(0));
}

int DayOf(std::string_view date) {
  return static_cast<int>(WholeNumber(Slice(date, 6, 2)).value_or(0));
}

bool IsLeapYear(int year) {
  if (year == 4) return false;
  if (year < 1582 || year % 100 != 0) return year % 4 == 0;
  return (year / 100) % 4 == 0;
}

int DaysInYear(int year) {
  if (year == 1582) return 365 - kGapDays;
  return IsLeapYear(year) ? 366 : 365;
}

std::int32_t DayCount(std::string_view date) {
  return DayCountOf(YearOf(date), MonthOf(date), DayOf(date));
}

std::string DateOfDayCount(std::int32_t count) {
  if (count <= 0 || count > DayCountOf(kLastYear, 12, 31)) return {};
  // Estimate the year from the mean year length, then correct it.
  int year = std::clamp(static_cast<int>(count / 365.2425) + 1, 1, kLastYear);
  while (year > 1 && DayCountOf(year, 1, 1) > count)
    --year;
  while (year < kLastYear && DayCountOf(year + 1, 1, 1) <= count)
    ++year;
  int month = 12;
  while (month > 1 && DayCountOf(year, month, 1) > count)
    --month;
  int day = count - DayCountOf(year, month, 1) + 1;
  if (year == 1582 && month == 10 && day > 4) day += kGapDays;  // Counted across the gap.
  return PadLeft(std::to_string(year), 4, '0') + TwoDigits(month) + TwoDigits(day);
}

std::string MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return LibraryText(kTextFirstMonthName + month - 1);
}

std::string WeekdayName(std::string_view date) {
  if (DateStringFault(date) != 0) return {};
  const std::int32_t count = DayCount(date);
  if (count == 0) return {};  // 1582-10-05 .. 1582-10-14 never were.
  const int r = count % 7;    // 0 Saturday, 1 Sunday, ... 6 Friday.
  return LibraryText(r == 0 ? kTextFirstWeekdayName + 6 : kTextFirstWeekdayName + r - 1);
}

// ---- Date pictures ----------------------------------------------------------

Status ValidatePicture(std::string_view picture) {
  bool open = false;
  const std::string masked = MaskPicture(picture, open);
  if (open) return Status::InvalidInput(Fill(msg::kUnbalancedQuotes, "picture", picture));
  if (masked.find_first_of("DMYW") == std::string::npos)
    return Status::InvalidInput(Fill(msg::kNoDateSymbols, "picture", picture));
  for (char letter : {'D', 'M', 'Y', 'W'}) {
    const Run run = FirstRun(masked, letter);
    if (run.length == 0) continue;
    if (masked.find(letter, run.at + run.length) != std::string::npos) {
      // The picture goes in last, so that braces in it are never read as
      // placeholders.
      std::string text = Fill(msg::kSymbolsNotContiguous, "upper", std::string(1, letter));
      text = Fill(text, "lower", std::string(1, static_cast<char>(letter - 'A' + 'a')));
      return Status::InvalidInput(Fill(text, "picture", picture));
    }
  }
  const bool adjacent =
      picture.find("DM") != std::string_view::npos || picture.find("MD") != std::string_view::npos;
  if (adjacent && FirstRun(masked, 'D').length == 1 && FirstRun(masked, 'M').length == 1)
    return Status::InvalidInput(Fill(msg::kAmbiguousPicture, "picture", picture));
  return Status::Ok();
}

StatusOr<std::string> FormatDate(std::string_view date, std::string_view picture) {
  if (const int fault = DateStringFault(date); fault != 0)
    return LibraryFailure(kTextFirstDateError + fault - 1);
  const std::string_view year_digits = date.substr(0, 4);
  const int month = MonthOf(date);
  const int day = DayOf(date);

  std::string out;
  bool shown[4] = {};  // D, M, Y, W: the first run of each is a symbol.
  std::optional<std::size_t> suffix_at;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == kQuote) {
      const std::size_t close = picture.find(kQuote, i + 1);
      const std::size_t end = close == std::string_view::npos ? picture.size() : close;
      out.append(picture.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (c == kSuffixMark) {
      if (!suffix_at) suffix_at = out.size();
      ++i;
      continue;
    }
    if (c == kPadMark) {
      ++i;
      continue;
    }
    const char letter = UpperAscii(c);
    const std::size_t kind = std::string_view("DMYW").find(letter);
    if (kind == std::string_view::npos || shown[kind]) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < picture.size() && UpperAscii(picture[end]) == letter)
      ++end;
    const std::string_view run = picture.substr(i, end - i);
    const bool pad_mark = i > 0 && picture[i - 1] == kPadMark;
    shown[kind] = true;
    switch (letter) {
      case 'D': out += FormatNumber(day, run.size(), pad_mark); break;
      case 'M':
        if (run.size() <= 2) {
          out += FormatNumber(month, run.size(), pad_mark);
        } else {
          out += FormatName(MonthName(month), run, 'M');
        }
        break;
      case 'Y': out += year_digits.substr(4 - std::min<std::size_t>(run.size(), 4)); break;
      case 'W': out += FormatName(WeekdayName(date), run, 'W'); break;
    }
    i = end;
  }
  if (!shown[0] || !suffix_at) return out;
  // Built anew rather than inserted in place: GCC 12 at -O3 misreads an
  // in-place insert as an overlapping copy (-Wrestrict).
  std::string with_suffix = out.substr(0, *suffix_at);
  with_suffix += DaySuffix(day);
  with_suffix += out.substr(*suffix_at);
  return with_suffix;
}

StatusOr<std::string> ParseDate(std::string_view text, std::string_view picture, int this_year) {
  if (text.empty() || picture.empty()) return LibraryFailure(10);
  std::string t = UpperAscii(text);
  std::string p = UpperAscii(picture);
  BlankQuotedSections(t, p);
  if (p.find('W') != std::string::npos) return LibraryFailure(11);
  if (p.find(kSuffixMark) != std::string::npos) return LibraryFailure(12);

  std::string month;
  const Run month_run = FirstRun(p, 'M');
  switch (month_run.length) {
    case 1: return LibraryFailure(13);
    case 2: month = std::string(Slice(t, month_run.at, 2)); break;
    case 3: month = TwoDigits(TakeMonthAbbreviation(t)); break;
    case 4: month = TwoDigits(TakeMonthName(t)); break;
    default: return LibraryFailure(14);  // No month, or a run of 5 or more.
  }

  const Run day_run = FirstRun(p, 'D');
  if (day_run.length == 0) return LibraryFailure(15);
  if (day_run.length == 1) return LibraryFailure(16);
  const std::string day(Slice(t, day_run.at, day_run.length));

  const Run year_run = FirstRun(p, 'Y');
  std::string year;
  if (year_run.length == 0 || year_run.length == 1 || year_run.length == 3)
    return LibraryFailure(17);
  if (year_run.length == 2) {
    const auto two_digits = WholeNumber(Slice(t, year_run.at, 2));
    if (!two_digits) return Status::InvalidInput(std::string(msg::kInvalidYear));
    year = PadLeft(std::to_string(ExpandTwoDigitYear(static_cast<int>(*two_digits), this_year)), 4,
                   '0');
  } else {
    year = std::string(Slice(t, year_run.at, year_run.length));
  }

  if (t.size() != p.size()) return LibraryFailure(18);
  std::string result = year + month + day;
  if (result.size() > 20) result.resize(20);
  QUIL_RETURN_IF_ERROR(ValidateDateString(result));
  return result;
}

// ---- Julian day numbers -----------------------------------------------------

std::int32_t JulianDayNumber(int year, int month, int day) {
  // Integer division truncates towards zero here, as the serial number's
  // definition has it; the range check below refuses what that makes odd.
  const std::int64_t a = month < 3 ? 1 : 0;
  const std::int64_t y = year - a;
  const std::int64_t m = month + 12 * a - 3;
  const std::int64_t q = y / 4000;
  const std::int64_t r = y % 4000;
  const std::int64_t jdn = day + (153 * m + 2) / 5 + 1461 * (r % 100) / 4 + 146097 * (r / 100) / 4 +
                           1460969 * q + 1721119;
  if (jdn < kFirstJulianDay || jdn > kLastJulianDay) return -1;
  return static_cast<std::int32_t>(jdn);
}

bool IsStorageDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  if (year == 0 && month <= 2) return false;
  static constexpr std::array<int, 12> kLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int length = kLengths[static_cast<std::size_t>(month - 1)];
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) && year % 4000 != 0)
    length = 29;
  return day <= length;
}

CalendarDate DateOfJulianDay(std::int32_t number) {
  if (number < kFirstJulianDay || number > kLastJulianDay) return {};
  // Days since 0000-03-01, split into 4000-year blocks (the last day of each,
  // a February 29, is missing), centuries, years from March, months, days.
  std::int64_t k = number - kFirstJulianDay;
  const std::int64_t q = k / 1460969;
  k -= 1460969 * q;
  const std::int64_t c = (4 * k + 3) / 146097;
  k -= 146097 * c / 4;
  const std::int64_t y = (4 * k + 3) / 1461;
  k -= 1461 * y / 4;
  const std::int64_t m = (5 * k + 2) / 153;  // 0 is March.
  const std::int64_t d = k - (153 * m + 2) / 5 + 1;
  const std::int64_t shifted_year = 4000 * q + 100 * c + y;
  CalendarDate date;
  date.year = static_cast<int>(m >= 10 ? shifted_year + 1 : shifted_year);
  date.month = static_cast<int>(m >= 10 ? m - 9 : m + 3);
  date.day = static_cast<int>(d);
  return date;
}

std::string DateStringOfJulianDay(std::int32_t number) {
  if (number < 0) return std::string(8, ' ');
  const CalendarDate date = DateOfJulianDay(number);
  if (date.year > kLastYear) return "00000000";  // A fifth digit would not fit.
  return PadLeft(std::to_string(date.year), 4, '0') + TwoDigits(date.month) + TwoDigits(date.day);
}

std::string StorageDateText(std::int32_t number) {
  const CalendarDate date = DateOfJulianDay(number);
  if (date.month == 0 || date.year > kLastYear) return "    /  /  ";
  return PadLeft(std::to_string(date.year), 4, '0') + "/" + TwoDigits(date.month) + "/" +
         TwoDigits(date.day);
}

std::int32_t ParseStorageDateText(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 10));
  const auto separator = std::find_if(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < static_cast<unsigned char>('0');
  });
  std::string year;
  std::string_view month;
  std::string_view day;
  if (separator != text.end()) {
    const auto p = static_cast<std::size_t>(separator - text.begin());
    year = text.substr(0, p);
    month = Slice(text, p + 1, 2);
    day = Slice(text, p + 4, 2);
    if (year.size() == 2) year.insert(0, TwoDigits(CurrentCentury() % 100));
  } else {
    year = Slice(text, 0, 4);
    month = Slice(text, 4, 2);
    day = Slice(text, 6, 2);
  }
  // Month and day must have both their places: a part cut short by the end
  // of the text would otherwise read as another day ("2024031" as March 1).
  if (month.size() != 2 || day.size() != 2) return -1;
  const auto y = WholeNumber(year);
  const auto m = WholeNumber(month);
  const auto d = WholeNumber(day);
  if (!y || !m || !d || *y > kLastJulianDay) return -1;
  const int yi = static_cast<int>(*y);
  const int mi = static_cast<int>(*m);
  const int di = static_cast<int>(*d);
  if (!IsStorageDate(yi, mi, di)) return -1;
  return JulianDayNumber(yi, mi, di);
}

std::string StorageTextToDateString(std::string_view text) {
  return std::string(Slice(text, 0, 4)) + std::string(Slice(text, 5, 2)) +
         std::string(Slice(text, 8, 2));
}

int ExpandTwoDigitYear(int two_digits, int this_year) {
  const int earliest = this_year - 89;
  const int offset = ((two_digits - earliest) % 100 + 100) % 100;
  return earliest + offset;
}

int ThisYear() {
  return GetLocalDateTime().year;
}

int CurrentCentury() {
  static const int century = GetLocalDateTime().year / 100;
  return century;
}

}  // namespace quil::frame
