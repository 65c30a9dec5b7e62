// What tests use to drive the layer without a person or a clock: a hook that
// answers message boxes, a virtual clock, faults injected into the file API,
// and a cap on the free-memory figure. Programs never call these.
#pragma once

#include <functional>
#include <string>

#include "platform/api/types.h"

// Message boxes. While a hook is set, MessageBox calls it instead of showing a
// box and returns its answer. Passing an empty function removes the hook.
struct MessageBoxCall {
  HWND owner;
  std::string text;  // Windows-1252, as the caller passed it.
  std::string caption;
  UINT flags = 0;
};
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
QUIL_PLATFORM_EXPORT void SetMessageBoxHook(MessageBoxHook hook);

// The virtual clock. While it is on, GetTickCount and GetLocalDateTime read
// it instead of the system, and AdvanceVirtualClock moves time on, making due
// timers fire. GetMessage never blocks on real time: on an empty queue it
// moves the virtual clock on to the next timer that could answer it, and when
// nothing could ever arrive it says so on standard error and returns 0 as for
// WM_QUIT instead of hanging. Switching the clock keeps every timer's
// remaining time. SetVirtualLocalDateTime sets the date and time the virtual
// clock shows now (an impossible date is ignored); turning the clock on
// without it starts from the system's local time.
QUIL_PLATFORM_EXPORT void UseVirtualClock(bool on);
QUIL_PLATFORM_EXPORT void AdvanceVirtualClock(DWORD milliseconds);
QUIL_PLATFORM_EXPORT void SetVirtualLocalDateTime(int year, int month, int day, int hour,
                                                  int minute, int second);

// File faults. The n-th call (counting from 1 across all files, from the
// moment the fault is armed) of the named kind fails with `code`; later calls
// succeed again. Arming a count of 0 disarms. FileFaultFired says whether the
// armed call was reached.
enum class FileOp { kOpen, kCreate, kRead, kWrite, kRename, kDelete, kTruncate, kFlush };
QUIL_PLATFORM_EXPORT void ArmFileFault(FileOp op, int nth, int code);
QUIL_PLATFORM_EXPORT bool FileFaultFired(FileOp op);
QUIL_PLATFORM_EXPORT void DisarmFileFaults();

// A cap on GetFreeSpace, in bytes; 0 removes it.
QUIL_PLATFORM_EXPORT void SetFreeSpaceCap(DWORD bytes);

// Beeps. While a hook is set, MessageBeep calls it (with its type) instead
// of sounding; an empty function removes it.
using BeepHook = std::function<void(UINT)>;
QUIL_PLATFORM_EXPORT void SetBeepHook(BeepHook hook);

// Whether the layer has a display to show windows and boxes on. The core has
// none; a screen backend reports its own.
QUIL_PLATFORM_EXPORT bool HasDisplay();
