// The window core's interface for the rest of the layer: record lookup, the
// layer's own window classes, procedure tokens, the backend attachment and
// the pieces the core's files share (the queue forgets a destroyed window,
// timers follow a clock switch). Programs use platform/platform.h instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// The live top-level windows, in handle-table order.
std::vector<HWND> TopLevelWindows();
// The top-level window at the top of `hwnd`'s parent chain (itself when it
// is one); nullptr for a window that is not alive.
HWND TopLevelOf(HWND hwnd);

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
// Waits as GetMessage does on an empty queue until a message may have
// arrived (the screen's events, the next timer; on the virtual clock, time
// moves on to the next timer). False when nothing can ever arrive, so a
// modal loop can end instead of hanging.
bool WaitForNextMessage();
// The nested loop of a modal box or dialog that Qt runs: dispatches the
// program's messages until `done()` holds, calling `on_first_idle` (when
// given) the first time the queue runs dry. A WM_QUIT goes back on the queue
// for the program's own loop and ends this one. False when the loop ended
// before `done()`: on a quit, or when no message can ever arrive (then
// `stuck_note` goes to standard error).
bool RunNestedLoop(const std::function<bool()>& done, const std::function<void()>& on_first_idle,
                   const char* stuck_note);

// The screen backend, borrowed: it must stay alive while attached. nullptr
// detaches; window_backend() is nullptr while none is attached.
void AttachWindowBackend(WindowBackend* backend);
WindowBackend* window_backend();

// Cursor and icon handles back to the system resource ids they stand for
// (IDC_ARROW's 32512 and so on); 0 for a handle of neither.
WORD CursorResourceId(HCURSOR cursor);
WORD IconResourceId(HICON icon);
// ShowCursor's display count (the cursor shows while it is 0 or more).
int CursorDisplayCount();
// A program's cursors and icons: LoadCursor and LoadIcon ask the resource
// tables (platform/resources, which define these two) for the key of an
// instance's resource, 0 when it has none, and give each key one handle.
// The key behind such a handle, 0 for a system cursor or icon.
std::uint32_t FindProgramCursor(HINSTANCE instance, LPCSTR name);
std::uint32_t FindProgramIcon(HINSTANCE instance, LPCSTR name);
std::uint32_t ProgramCursorKey(HCURSOR cursor);
std::uint32_t ProgramIconKey(HICON icon);

// The layer above the core: its own window classes (the standard controls)
// and the painting side's view of update regions. The core starts it the
// first time a window class is registered or looked up, so no program needs
// an explicit start call. Defined with the controls.
void StartWindowLayer();

// Input from a screen backend. Key and mouse messages wait in a queue of
// their own, taken after the posted messages (so the WM_CHAR that
// TranslateMessage posts comes before the next key). The detail travels with
// the message: the characters a key-down types (Windows-1252; the keyboard
// layout is the screen's), and the modifier keys at that moment, which
// become GetKeyState's state when the program takes the message.
struct InputDetail {
  std::string chars;
  bool shift = false;
  bool control = false;
  bool alt = false;
};
// Posts a key or mouse message; consecutive mouse moves to one window with
// the same buttons merge into the latest, as on the original.
void PostInputMessage(const MSG& msg, const InputDetail& detail);
// The detail of the input message taken last, if `msg` is that message.
const InputDetail* TakenInputDetail(const MSG& msg);
// GetAsyncKeyState's view: a key went down or up just now.
void NoteAsyncKey(int virtual_key, bool down);
// GetKeyState's view, as the queue hands out `msg` with `detail`.
void NoteTakenInput(const MSG& msg, const InputDetail* detail);
// Runs the WH_GETMESSAGE hooks on a message GetMessage or PeekMessage is
// about to return.
void RunGetMessageHooks(MSG* msg, UINT remove);
// The characters a key-down types on a US keyboard with the current key
// state, for key messages that did not come from a screen (a program's or a
// test's own WM_KEYDOWN).
std::string CharsForKey(int virtual_key);

// Focus and capture when a window goes away: `hwnd` is being hidden,
// disabled or destroyed. A focus inside it moves to `successor` (nullptr:
// nobody); a capture inside it is released.
void MoveFocusOutOf(HWND hwnd, HWND successor);
void ReleaseCaptureInside(HWND hwnd);
// The window is out of the table: forget it without messages.
void ForgetFocusAndCapture(HWND hwnd);
// A modal dialog or message box has ended (its owner's top-level window
// `owner_top` enabled again): the focus goes back to `before`, which had it
// when the modal began, unless something moved it to a window of its own
// meanwhile (nowhere, or `owner_top` itself, does not count). Either way the
// window with the focus (else `owner_top`) is made the active one on the
// screen, so the keys reach it without a click.
void ReturnFocusAfterModal(HWND before, HWND owner_top);

// Update regions. InvalidateWindow is InvalidateRect without the children;
// InvalidateUnder invalidates what a window covers of its parent (it moved
// or was hidden). NextWindowToPaint is the first visible window (parents
// first) with a region not handed out, inside `filter` when one is given.
void InvalidateWindow(HWND hwnd, const RECT* rect, bool erase);
void InvalidateUnder(const WindowRecord& window);
void InvalidateTree(HWND hwnd);
bool GetUpdateBounds(HWND hwnd, RECT* bounds, bool* erase);
void ValidateWindow(HWND hwnd);
HWND NextWindowToPaint(HWND filter);
void MarkPaintHandedOut(HWND hwnd);
// Sends WM_PAINT now (UpdateWindow, DispatchMessage); afterwards a region
// the procedure left alone is validated, so it is not painted for ever.
LRESULT SendPaint(HWND hwnd);

// The non-client edges of a window of that style, with the original's frame
// metrics (WindowBackend::FrameInsets of the Qt screen answers with these).
RECT StandardFrameInsets(DWORD style, DWORD ex_style);
// The screen position of a window's client area's top-left corner.
POINT ClientOriginOnScreen(HWND hwnd);

// WM_SETREDRAW's default: switches drawing of the window off or back on. A
// window whose drawing is off gets no WM_PAINT; its region waits.
void SetRedraw(HWND hwnd, bool on);

}  // namespace plat
