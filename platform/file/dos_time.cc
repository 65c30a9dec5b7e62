/*
 * Converts between time_t and the two 16-bit DOS words, using the local time zone in both
 * directions. Packing clamps what the form cannot hold, while unpacking checks the fields before
 * mktime, which would otherwise roll a bad date over into a different one. Seconds are stored
 * halved, so a round trip turns an odd second into the even one before it.
 */
#include "platform/file/dos_time.h"

namespace plat {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Performs no masking, so each value must already fit its field: 1996-03-05 gives (16 << 9) | (3
// << 5) | 5 = 0x2065.
WORD Pack(int high, int high_shift, int middle, int middle_shift, int low) {
  return static_cast<WORD>((high << high_shift) | (middle << middle_shift) | low);
}

}  // namespace

void PackDosDateTime(time_t when, WORD* date, WORD* time) {
  tm local{};
  if (localtime_r(&when, &local) == nullptr || local.tm_year + 1900 < kFirstYear) {
    *date = Pack(0, 9, 1, 5, 1);
    *time = 0;
    return;
  }
  if (local.tm_year + 1900 > kLastYear) {
    *date = Pack(kLastYear - kFirstYear, 9, 12, 5, 31);
    *time = Pack(23, 11, 59, 5, 29);
    return;
  }
  *date = Pack(local.tm_year + 1900 - kFirstYear, 9, local.tm_mon + 1, 5, local.tm_mday);
  // Leap seconds (tm_sec 60) fold into the last two-second step.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  *time = Pack(local.tm_hour, 11, local.tm_min, 5, seconds / 2);
}

bool UnpackDosDateTime(WORD date, WORD time, time_t* when) {
  const int year = kFirstYear + (date >> 9);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = (time & 0x1F) * 2;
  // The month test must come first, as DaysInMonth indexes its table with it.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // Let the zone rules decide.
  *when = mktime(&local);
  return *when != static_cast<time_t>(-1);
}

}  // namespace plat
