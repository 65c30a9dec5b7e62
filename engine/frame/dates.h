// Dates: the three forms the engine keeps them in, and date pictures.
//
// - The date string: eight digits "YYYYMMDD", the form dates travel in between
//   the layers and are stored in. Empty text or eight blanks mean "no date".
// - The day count: a serial day number for date arithmetic and weekday names,
//   Julian calendar up to 1582-10-04 and Gregorian from 1582-10-15 (the ten
//   days between do not exist). 0001-01-01 is day 1.
// - The Julian day number: the serial number of the table store's typed date
//   operations; Gregorian, except that years divisible by 4000 are not leap
//   years. Valid from 0000-03-01 (1721120) to 65535-12-31 (25657575).
//
// A date picture is a format text such as "mm/dd/yy" whose letters D, M, Y
// and W (either case) stand for the parts of a date; ValidatePicture lists the
// rules. Month names, weekday names and the date error texts come from the
// companion library's text table (texts 1-18, 21-32, 33-39, 41-52).
//
// Texts are Windows-1252 bytes; upper-casing is ASCII only. Every function
// here takes any input: a malformed date or picture gives a result or a
// message, never an out-of-bounds access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/status.h"

namespace quil::frame {

// ---- Date strings -----------------------------------------------------------

// The first rule `date` breaks, 0 when it is a valid date string:
//  1 not exactly 8 characters, 2 characters 1-4 not a whole number or year 0,
//  3 characters 5-6 not a whole number, 4 month outside 1..12,
//  5 characters 7-8 not a whole number, 6 day outside 1..31,
//  7 day 31 in April, June, September or November,
//  8 day above 29 in February of a leap year, 9 above 28 in another February.
// A whole number is one or more ASCII digits and nothing else.
int DateStringFault(std::string_view date);

// OK for a valid date string; otherwise kInvalidInput with the companion text
// whose number is DateStringFault(date).
Status ValidateDateString(std::string_view date);

// Characters 1-4, 5-6 and 7-8 of `date` as a whole number; 0 when they are
// not one (also when `date` is too short to have them).
int YearOf(std::string_view date);
int MonthOf(std::string_view date);
int DayOf(std::string_view date);

// Julian rule before 1582 (every fourth year, except year 4), Gregorian rule
// for the centuries from 1582 on.
bool IsLeapYear(int year);

// 366 for leap years, 365 for others, 355 for 1582.
int DaysInYear(int year);

// The day count of `date`. 0 when its year, month or day is 0, when its month
// is outside 1..12, and for the ten days 1582-10-05 to 1582-10-14.
std::int32_t DayCount(std::string_view date);

// The date string whose DayCount is `count`; empty for counts that no date
// string of four-digit year has (0, negative, after 9999-12-31).
std::string DateOfDayCount(std::int32_t count);

// The full month name for months 1..12, empty otherwise.
std::string MonthName(int month);

// The weekday name of `date`; empty when it is not a valid date string or
// falls in the ten days of 1582 that never were.
std::string WeekdayName(std::string_view date);

// ---- Date pictures ----------------------------------------------------------

// Checks `picture` (kInvalidInput with the message on failure):
// - "^" opens and closes quoted text, which counts as no symbol; a quote left
//   open is refused;
// - at least one of D, M, Y, W must occur;
// - each of D, M, Y, W occurs as one run of consecutive letters at most;
// - "DM" or "MD" (upper case, as given) with a one-letter day and month is
//   refused as ambiguous.
Status ValidatePicture(std::string_view picture);

// Writes `date` through `picture`. Fails (kInvalidInput, the companion text)
// when `date` is not a valid date string; the picture itself is not checked.
// Symbols: the first run of each of D, M, Y and W; later runs of the same
// letter are shown as they are.
// - D: day. 1 letter: no padding; 2: two digits; more: right-aligned in the
//   run's width with spaces. After "_": two characters padded with a space.
// - M: month. 1 and 2 letters and "_" as for the day. 3 letters: the first
//   three letters of the month name, each upper-cased where the picture has
//   "M" at its place. 4 or more: the full name; its first letter upper-cased
//   when the fourth-last letter of the run is "M", the whole name when the
//   third-last is.
// - W: the weekday name, as the month name; 1 or 2 letters act as 3 (only the
//   letters that are there can ask for upper case).
// - Y: the last n digits of the year, n = run length capped at 4.
// - "^text^": the text; a quote left open runs to the end of the picture.
// - "~": where the day's ordinal suffix goes (the first "~" only), when the
//   picture shows a day. "_" is never shown. Anything else is shown as it is.
StatusOr<std::string> FormatDate(std::string_view date, std::string_view picture);

// Reads `text` through `picture` into a date string. The text must line up
// with the picture character by character; quoted picture text stands for any
// characters of the same length; a three-letter month run stands for a month
// abbreviation and a four-letter run for a full month name anywhere in the
// text. A two-digit year stands for the year ending in those digits within
// a hundred years around `this_year` (ExpandTwoDigitYear); years of four or
// more digits are read as they stand.
// Fails with kInvalidInput and the companion text of the code:
//  10 empty text or picture, 11 a W run, 12 a "~", 13 a one-letter month,
//  14 no month or a month run of 5 or more, 15 no day, 16 a one-letter day,
//  17 a year run of 0, 1 or 3 letters, 18 text and picture of different
//  lengths; "Invalid year." when a two-digit year is not a number; and the
//  text of DateStringFault when the result is not a valid date string.
StatusOr<std::string> ParseDate(std::string_view text, std::string_view picture, int this_year);

// The year a two-digit year `two_digits` (0..99) stands for: the one ending in
// those digits within [this_year - 89, this_year + 10], so that dates typed
// with two digits reach ten years ahead and 89 back. A fixed pivot would put
// every date of a later decade in the wrong century.
int ExpandTwoDigitYear(int two_digits, int this_year);

// The year of the platform clock now (the virtual clock in tests), read at
// each call: the year two-digit years are read around.
int ThisYear();

// ---- Julian day numbers (the storage layer's serial numbers) ----------------

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

inline constexpr std::int32_t kFirstJulianDay = 1721120;  // 0000-03-01.
inline constexpr std::int32_t kLastJulianDay = 25657575;  // 65535-12-31.

// The Julian day number of year, month and day, or -1 when it falls outside
// kFirstJulianDay..kLastJulianDay. The date itself is not checked (use
// IsStorageDate): 2023-02-30 gives the number of 2023-03-02.
std::int32_t JulianDayNumber(int year, int month, int day);

// The storage layer's validity rule: month 1..12, day 1 to the month's length
// (February has 29 days when the year is divisible by 4 and, if by 100, also
// by 400, and not by 4000), and not January or February of year 0.
bool IsStorageDate(int year, int month, int day);

// The date of Julian day number `number`; 0, 0, 0 outside
// kFirstJulianDay..kLastJulianDay.
CalendarDate DateOfJulianDay(std::int32_t number);

// Eight characters: the digits "YYYYMMDD" of `number`'s date for numbers of 0
// or more ("00000000" for numbers without a date, and for dates after year
// 9999, which do not fit); eight spaces for negative numbers.
std::string DateStringOfJulianDay(std::int32_t number);

// The storage text form "YYYY/MM/DD", zero-filled; "    /  /  " for a number
// without a date, and for dates after year 9999, which do not fit.
std::string StorageDateText(std::int32_t number);

// Reads the first 10 characters of `text` as a date: with a separator (the
// first character below "0"), the year is everything before it (a two-digit
// year gets the current century in front), the month the two characters
// after it and the day the two after the next place ("YYYY/MM/DD"); without
// one, "YYYYMMDD". The Julian day number, or -1 when the parts are not whole
// numbers, the month or day has fewer than two characters, or they are not a
// date by IsStorageDate.
std::int32_t ParseStorageDateText(std::string_view text);

// Characters 1-4, 6-7 and 9-10 of a storage text ("2024/03/05" gives
// "20240305"); a shorter text gives what it has of them.
std::string StorageTextToDateString(std::string_view text);

// The current year div 100, as the platform clock gave it when it was first
// asked for (once per process).
int CurrentCentury();

}  // namespace quil::frame
