// The layer clock under test control: tick counts move by exactly what the
// test says, and the local date and time follows, across day, month and year
// ends, with the weekday.
#include "platform/api/clock.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"

namespace {

// Each test starts on the virtual clock and leaves it off, so tests that follow in the same
// process don't inherit stopped time.
class ClockTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualClock(true); }
  void TearDown() override { UseVirtualClock(false); }
};

std::string Render(const LocalDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d w%d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.weekday);
  return text;
}

TEST_F(ClockTest, TickCountMovesOnlyWithTheVirtualClock) {
  const DWORD start = GetTickCount();
  EXPECT_EQ(GetTickCount(), start);
  AdvanceVirtualClock(30000);
  // Compares a difference because the starting count is arbitrary; unsigned subtraction gives
  // 30000 even if the counter wraps in between.
  EXPECT_EQ(GetTickCount() - start, 30000u);
  EXPECT_EQ(GetCurrentTime(), GetTickCount());
}

TEST_F(ClockTest, LocalDateTimeFollowsTheVirtualClock) {
  struct Case {
    const char* what;
    int set[6];
    DWORD advance_ms;
    const char* shown;
  };
  // Weekdays count from Sunday as 0, so w6 is a Saturday. 2024 has a 29 February, while 2100,
  // divisible by 100 but not by 400, goes from 28 February straight to 1 March after 86400000 ms,
  // one day.
  const Case kCases[] = {
      {"no time passed", {1993, 3, 27, 10, 0, 0}, 0, "1993-03-27 10:00:00 w6"},
      {"under a second shows no change", {1993, 3, 27, 10, 0, 0}, 999, "1993-03-27 10:00:00 w6"},
      {"into a leap day", {2024, 2, 28, 23, 59, 59}, 1000, "2024-02-29 00:00:00 w4"},
      {"into a new century", {1999, 12, 31, 23, 59, 30}, 45000, "2000-01-01 00:00:15 w6"},
      {"over a non-leap century's February",
       {2100, 2, 28, 12, 0, 0},
       86400000,
       "2100-03-01 12:00:00 w1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SetVirtualLocalDateTime(c.set[0], c.set[1], c.set[2], c.set[3], c.set[4], c.set[5]);
    AdvanceVirtualClock(c.advance_ms);
    EXPECT_EQ(Render(GetLocalDateTime()), c.shown);
  }
}

TEST_F(ClockTest, ImpossibleDatesAreIgnored) {
  SetVirtualLocalDateTime(2023, 12, 31, 8, 30, 0);
  // Each entry breaks one field: day for the month, month, hour, minute, or a day of zero. No call
  // restores the valid date, so one check after the loop catches any entry that was accepted.
  const int kImpossible[][6] = {{2023, 2, 29, 0, 0, 0}, {2023, 13, 1, 0, 0, 0},
                                {2023, 4, 31, 0, 0, 0}, {2023, 1, 1, 24, 0, 0},
                                {2023, 1, 1, 0, 60, 0}, {2023, 1, 0, 0, 0, 0}};
  for (const auto& d : kImpossible)
    SetVirtualLocalDateTime(d[0], d[1], d[2], d[3], d[4], d[5]);
  EXPECT_EQ(Render(GetLocalDateTime()), "2023-12-31 08:30:00 w0");
}

TEST_F(ClockTest, DateSetWhileOffIsWhereTheVirtualClockStarts) {
  // The fixture has already turned the clock on, so it is turned off first; the date must survive
  // until the clock is turned on again.
  UseVirtualClock(false);
  SetVirtualLocalDateTime(2001, 9, 1, 0, 0, 0);
  UseVirtualClock(true);
  EXPECT_EQ(Render(GetLocalDateTime()), "2001-09-01 00:00:00 w6");
}

}  // namespace
