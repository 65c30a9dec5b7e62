// How windows sit on the screen: system metrics, positions and z-order,
// coordinate conversion, update regions (what WM_PAINT is about) and window
// scroll bars.
#pragma once

#include "platform/api/messages.h"
#include "platform/api/types.h"

// Extended style: the frame of a modal dialog.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;

// System metrics. Frame and control sizes are those of the original on a VGA
// screen, so the client areas the programs lay out keep their sizes; the
// screen itself is the real one (or the headless one).
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYKANJIWINDOW = 18;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_DEBUG = 22;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXICONSPACING = 38;
inline constexpr int SM_CYICONSPACING = 39;
inline constexpr int SM_MENUDROPALIGNMENT = 40;
inline constexpr int SM_PENWINDOWS = 41;
inline constexpr int SM_DBCSENABLED = 42;
inline constexpr int SM_CMETRICS = 43;
// An unknown index gives 0.
QUIL_PLATFORM_EXPORT int GetSystemMetrics(int index);

// SetWindowPos. HWND_TOP puts the window first (on top) among its siblings
// and HWND_BOTTOM last; any other `insert_after` puts it just below that
// sibling. HWND_BOTTOM is not the classic 1, which could be a live window's
// handle here: it is a value no window handle ever takes.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = HWND(0xF000);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
QUIL_PLATFORM_EXPORT BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width,
                                       int height, UINT flags);

// Client coordinates of `hwnd` to the screen's and back.
QUIL_PLATFORM_EXPORT void ClientToScreen(HWND hwnd, POINT* point);
QUIL_PLATFORM_EXPORT void ScreenToClient(HWND hwnd, POINT* point);
// The visible window under a screen point (the deepest child), or nullptr;
// ChildWindowFromPoint looks only at `parent` and its direct children
// (client coordinates of `parent`), hidden and disabled ones included.
QUIL_PLATFORM_EXPORT HWND WindowFromPoint(POINT point);
QUIL_PLATFORM_EXPORT HWND ChildWindowFromPoint(HWND parent, POINT point);

// Update regions. Invalidating adds to the part of the client area a
// window must paint (nullptr: all of it; `erase`: WM_ERASEBKGND first); the
// queue makes a WM_PAINT for a visible window whose region is not empty,
// after the posted and input messages and before timers, parents before
// their children. Invalidating a window invalidates the children it covers
// unless it has WS_CLIPCHILDREN; a null `hwnd` invalidates every top-level
// window. BeginPaint empties the region, as ValidateRect does. UpdateWindow
// sends WM_PAINT at once (to the window, then its children) where the region
// is not empty. A WM_PAINT dispatched to a procedure that validates nothing
// validates the region afterwards, so a forgotten BeginPaint cannot make the
// window paint for ever.
QUIL_PLATFORM_EXPORT void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
QUIL_PLATFORM_EXPORT void ValidateRect(HWND hwnd, const RECT* rect);
QUIL_PLATFORM_EXPORT void UpdateWindow(HWND hwnd);
// Scrolls the client area (or `scroll` of it) by (dx, dy) inside `clip`
// (nullptr: all of it): the window's picture moves, a pending update region
// moves with it, and the part left uncovered is invalidated and erased, so
// the next WM_PAINT paints only that. Scrolling the whole client area also
// moves the children by (dx, dy).
QUIL_PLATFORM_EXPORT void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll,
                                       const RECT* clip);
// The bounds of the update region, FALSE when it is empty. `rect` may be
// nullptr; `erase` is not acted on (BeginPaint erases).
QUIL_PLATFORM_EXPORT BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);

// Scroll bars: a window's own (SB_HORZ, SB_VERT, shown by WS_HSCROLL and
// WS_VSCROLL) or a scroll-bar control itself (SB_CTL). An empty range
// (min == max) hides a window's scroll bar and clears its style bit; a range
// shows it again. The position is clamped to the range. Moving a scroll bar
// sends WM_HSCROLL or WM_VSCROLL (wParam the code; lParam low word the
// position for SB_THUMBPOSITION and SB_THUMBTRACK, high word the control,
// 0 for a window's own bar) and leaves the position to the program.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;
inline constexpr WPARAM SB_LINEUP = 0;
inline constexpr WPARAM SB_LINELEFT = 0;
inline constexpr WPARAM SB_LINEDOWN = 1;
inline constexpr WPARAM SB_LINERIGHT = 1;
inline constexpr WPARAM SB_PAGEUP = 2;
inline constexpr WPARAM SB_PAGELEFT = 2;
inline constexpr WPARAM SB_PAGEDOWN = 3;
inline constexpr WPARAM SB_PAGERIGHT = 3;
inline constexpr WPARAM SB_THUMBPOSITION = 4;
inline constexpr WPARAM SB_THUMBTRACK = 5;
inline constexpr WPARAM SB_TOP = 6;
inline constexpr WPARAM SB_LEFT = 6;
inline constexpr WPARAM SB_BOTTOM = 7;
inline constexpr WPARAM SB_RIGHT = 7;
inline constexpr WPARAM SB_ENDSCROLL = 8;
// Returns the previous position (0 for a bad window or bar).
QUIL_PLATFORM_EXPORT int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
QUIL_PLATFORM_EXPORT int GetScrollPos(HWND hwnd, int bar);
QUIL_PLATFORM_EXPORT void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
QUIL_PLATFORM_EXPORT void GetScrollRange(HWND hwnd, int bar, int* min, int* max);
QUIL_PLATFORM_EXPORT void ShowScrollBar(HWND hwnd, int bar, BOOL show);
