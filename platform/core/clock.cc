// The layer clock: the system's steady clock, or the virtual clock tests
// drive. Timers are scheduled on it; GetTickCount is its low 32 bits. The
// local date and time of the virtual clock is a date set once (or the
// system's local time when it was turned on) plus the virtual time passed.
#include "platform/api/clock.h"

#include <time.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/api/test_hooks.h"
#include "platform/core/core.h"

namespace plat {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Seconds since 1970-01-01 00:00:00 of a local date and time read as if it
// were UTC: a count that is easy to move on and to turn back into fields.
using LocalSeconds = std::int64_t;

struct ClockState {
  bool virtual_on = false;
  std::uint64_t virtual_ms = 0;
  LocalSeconds date_at_base = 0;  // The virtual local time at virtual_ms == base_ms.
  std::uint64_t base_ms = 0;
  std::optional<LocalSeconds> date_for_next_start;  // Set while the virtual clock was off.
};

ClockState& State() {
  static ClockState state;
  return state;
}

std::uint64_t RealMs() {
  static const auto start = std::chrono::steady_clock::now();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::optional<LocalSeconds> ToLocalSeconds(int year, int month, int day, int hour, int minute,
                                           int second) {
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (month < 1 || month > 12 || day < 1 || day > 31 || !date.ok() || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  const std::int64_t day_number = sys_days(date).time_since_epoch().count();
  return day_number * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime FromLocalSeconds(LocalSeconds seconds) {
  std::int64_t day_number = seconds / 86400;
  std::int64_t in_day = seconds % 86400;
  if (in_day < 0) {
    in_day += 86400;
    --day_number;
  }
  const sys_days date_days{days(day_number)};
  const std::chrono::year_month_day date(date_days);
  LocalDateTime out;
  out.year = static_cast<int>(date.year());
  out.month = static_cast<int>(static_cast<unsigned>(date.month()));
  out.day = static_cast<int>(static_cast<unsigned>(date.day()));
  out.hour = static_cast<int>(in_day / 3600);
  out.minute = static_cast<int>(in_day % 3600 / 60);
  out.second = static_cast<int>(in_day % 60);
  out.weekday = static_cast<int>(std::chrono::weekday(date_days).c_encoding());
  return out;
}

LocalSeconds SystemLocalSeconds() {
  // The local time is worked out once a second: callers such as the
  // two-digit year of a date read per row would otherwise pay the time
  // zone conversion on every call.
  thread_local time_t last = -1;
  thread_local LocalSeconds local = 0;
  const time_t now = time(nullptr);
  if (now == last) return local;
  tm fields{};
  localtime_r(&now, &fields);
  local = ToLocalSeconds(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                         fields.tm_min, fields.tm_sec > 59 ? 59 : fields.tm_sec)
              .value_or(0);
  last = now;
  return local;
}

}  // namespace

std::uint64_t LayerNowMs() {
  return State().virtual_on ? State().virtual_ms : RealMs();
}

bool VirtualClockOn() {
  return State().virtual_on;
}

void AdvanceVirtualClockTo(std::uint64_t ms) {
  ClockState& c = State();
  if (c.virtual_on && ms > c.virtual_ms) c.virtual_ms = ms;
}

}  // namespace plat

DWORD GetTickCount() {
  return static_cast<DWORD>(plat::LayerNowMs() & 0xFFFFFFFFu);
}

DWORD GetCurrentTime() {
  return GetTickCount();
}

LocalDateTime GetLocalDateTime() {
  const plat::ClockState& c = plat::State();
  if (!c.virtual_on) return plat::FromLocalSeconds(plat::SystemLocalSeconds());
  const auto passed = static_cast<std::int64_t>((c.virtual_ms - c.base_ms) / 1000);
  return plat::FromLocalSeconds(c.date_at_base + passed);
}

void UseVirtualClock(bool on) {
  plat::ClockState& c = plat::State();
  if (on == c.virtual_on) return;
  const std::uint64_t before = plat::LayerNowMs();
  const std::uint64_t real = plat::RealMs();
  c.virtual_on = on;
  if (on) {
    // Start where the system clock is, so tick counts keep going forward.
    c.virtual_ms = real;
    c.base_ms = real;
    c.date_at_base = c.date_for_next_start.value_or(plat::SystemLocalSeconds());
    c.date_for_next_start.reset();
  }
  plat::ShiftTimers(static_cast<std::int64_t>(plat::LayerNowMs()) -
                    static_cast<std::int64_t>(before));
}

void AdvanceVirtualClock(DWORD milliseconds) {
  plat::ClockState& c = plat::State();
  if (c.virtual_on) c.virtual_ms += milliseconds;
}

void SetVirtualLocalDateTime(int year, int month, int day, int hour, int minute, int second) {
  const auto seconds = plat::ToLocalSeconds(year, month, day, hour, minute, second);
  if (!seconds) return;
  plat::ClockState& c = plat::State();
  if (!c.virtual_on) {
    c.date_for_next_start = *seconds;
    return;
  }
  c.date_at_base = *seconds;
  c.base_ms = c.virtual_ms;
}
