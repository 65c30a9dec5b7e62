// The window core's interface for the rest of the layer: record lookup, the
// layer's own window classes, procedure tokens, the backend attachment and
// the pieces the core's files share (the queue forgets a destroyed window,
// timers follow a clock switch). Programs use platform/platform.h instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/window.h"
#include "platform/core/backend.h"
#include "platform/core/window_record.h"

namespace plat {

// Windows. FindWindowRecord finds live windows only: nullptr for 0, a stale
// handle, or a window past its WM_NCDESTROY. The pointer is valid until the
// window is destroyed.
WindowRecord* FindWindowRecord(HWND hwnd);
// True when `hwnd` is `ancestor` or one of its descendants (both live).
bool IsSelfOrDescendant(HWND ancestor, HWND hwnd);
std::size_t LiveWindowCount();

// Classes. A name may also be an integer atom (a pointer value below 0x10000).
// The layer registers the standard controls' classes with RegisterSystemClass;
// they stay for the life of the process.
ClassRecord* FindClassRecord(LPCSTR name);
ATOM RegisterSystemClass(const WNDCLASS& window_class);
void ForgetClassWindow(ClassRecord& window_class);  // One window of it is gone.

// Procedure tokens (GWL_WNDPROC, GCL_WNDPROC, CallWindowProc). Token 0 is no
// procedure; ProcFromToken of an unknown token is nullptr.
LONG ProcToken(WNDPROC proc);
WNDPROC ProcFromToken(LONG token);

// The queue drops what it holds for a window that is going: its posted
// messages and its timers.
void ForgetWindowMessages(HWND hwnd);
// Moves every timer's due time by `delta_ms`, when the layer clock switches
// between the system and the virtual clock.
void ShiftTimers(std::int64_t delta_ms);

// The layer clock in milliseconds (64-bit, so it never wraps inside the core;
// GetTickCount is its low 32 bits).
std::uint64_t LayerNowMs();
bool VirtualClockOn();
// Moves the virtual clock on to `ms` when that is later (GetMessage waiting).
void AdvanceVirtualClockTo(std::uint64_t ms);

// The screen backend, borrowed: it must stay alive while attached. nullptr
// detaches; window_backend() is nullptr while none is attached.
void AttachWindowBackend(WindowBackend* backend);
WindowBackend* window_backend();

// Cursor and icon handles back to the system resource ids they stand for
// (IDC_ARROW's 32512 and so on); 0 for a handle of neither.
WORD CursorResourceId(HCURSOR cursor);
WORD IconResourceId(HICON icon);

}  // namespace plat
