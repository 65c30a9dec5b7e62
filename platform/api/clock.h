// Time for the programs: the millisecond tick count that drives timers, the
// local date and time, and the 15-bit pseudo-random generator the programs
// seed. Tests switch the layer to a virtual clock (test_hooks.h), so that no
// test ever waits for real time to pass.
#pragma once

#include "platform/api/types.h"

// Milliseconds since the layer started (wraps after 49 days, as on the
// original).
QUIL_PLATFORM_EXPORT DWORD GetTickCount();
QUIL_PLATFORM_EXPORT DWORD GetCurrentTime();

struct LocalDateTime {
  int year = 0;     // Four digits.
  int month = 0;    // 1..12
  int day = 0;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
  int second = 0;   // 0..59
  int weekday = 0;  // 0 Sunday .. 6 Saturday
};
// The local date and time (of the virtual clock while one is set).
QUIL_PLATFORM_EXPORT LocalDateTime GetLocalDateTime();

// The C run-time generator of the original: 15-bit results, 0..32767, the
// same sequence for the same seed on every machine.
inline constexpr int RAND15_MAX = 0x7FFF;
QUIL_PLATFORM_EXPORT void SeedRandom15(UINT seed);
QUIL_PLATFORM_EXPORT int Random15();
