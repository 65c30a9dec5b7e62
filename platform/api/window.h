// The window core: window classes, windows with their procedures and extra
// bytes, message sending and posting, the per-process message queue, timers
// and the cursor state. No widget is involved here: a window is a record of
// ours, and the widgets that show windows on a screen attach to these
// records from elsewhere in the layer.
#pragma once

#include "platform/api/messages.h"
#include "platform/api/types.h"

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended window styles.
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;

inline constexpr int CW_USEDEFAULT = -32768;  // The 16-bit 0x8000.

// WM_SIZE's WPARAM.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// Offsets of GetWindowWord / GetWindowLong beyond the extra bytes.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWW_HINSTANCE = -6;
inline constexpr int GWW_HWNDPARENT = -8;
inline constexpr int GWW_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
// The pointer-sized slot of GetWindowLongPtr / SetWindowLongPtr, where a
// window keeps its state object (0 until set).
inline constexpr int GWLP_USERDATA = -21;
// Offsets of GetClassWord / GetClassLong.
inline constexpr int GCW_HBRBACKGROUND = -10;
inline constexpr int GCW_HCURSOR = -12;
inline constexpr int GCW_HICON = -14;
inline constexpr int GCL_WNDPROC = -24;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// PeekMessage flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// System colour indexes (a class background may be an index + 1).
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // A brush, or a system colour index + 1.
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};

// What WM_CREATE and WM_NCCREATE carry in their LPARAM.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

// Window classes. Class names compare without regard to case; registering a
// name twice fails (returns 0).
QUIL_PLATFORM_EXPORT ATOM RegisterClass(const WNDCLASS* window_class);
QUIL_PLATFORM_EXPORT BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
QUIL_PLATFORM_EXPORT BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name,
                                       WNDCLASS* window_class);

// Windows. CreateWindow sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, then
// WM_PARENTNOTIFY to the parent of a child, then shows a WS_VISIBLE window
// (WM_SHOWWINDOW). FALSE from WM_NCCREATE destroys the window with
// WM_NCDESTROY alone; -1 from WM_CREATE destroys it as DestroyWindow does;
// either way no handle is returned. CW_USEDEFAULT in x or width gives an
// overlapped window a default position or size (y or height are then
// ignored) and a child or pop-up 0. For a child window `menu` carries the
// child's id; for any other window `parent` names its owner.
//
// DestroyWindow destroys the windows the window owns, hides it, sends
// WM_DESTROY to it and then to its children (parents before children), then
// WM_NCDESTROY to the children before the window itself (children first).
// Its timers die with it and messages posted to it are dropped. A window may
// destroy itself from inside its own procedure; afterwards its handle fails
// IsWindow, and a handle is never reused for 16 destructions of its slot.
QUIL_PLATFORM_EXPORT HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                                       int y, int width, int height, HWND parent, HMENU menu,
                                       HINSTANCE instance, void* param);
QUIL_PLATFORM_EXPORT HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name,
                                         DWORD style, int x, int y, int width, int height,
                                         HWND parent, HMENU menu, HINSTANCE instance, void* param);
QUIL_PLATFORM_EXPORT BOOL DestroyWindow(HWND hwnd);
QUIL_PLATFORM_EXPORT BOOL IsWindow(HWND hwnd);
QUIL_PLATFORM_EXPORT HWND GetParent(HWND hwnd);
QUIL_PLATFORM_EXPORT int GetDlgCtrlID(HWND hwnd);
QUIL_PLATFORM_EXPORT int GetClassName(HWND hwnd, LPSTR buffer, int size);
// The default processing of a message: WM_CLOSE destroys the window;
// WM_PAINT validates it (painting nothing) and WM_ERASEBKGND fills it with
// its class background; WM_SETCURSOR lets a child's parent choose first and
// then sets the class cursor of the window under the pointer; WM_CTLCOLOR
// answers with the window colours; WM_SETREDRAW switches drawing off and on;
// WM_SYSCOMMAND SC_CLOSE closes; an Alt+letter WM_SYSCHAR goes to the
// top-level window as SC_KEYMENU, which beeps (no window has a menu); Alt+F4
// closes the top-level window.
QUIL_PLATFORM_EXPORT LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

QUIL_PLATFORM_EXPORT WORD GetWindowWord(HWND hwnd, int offset);
QUIL_PLATFORM_EXPORT WORD SetWindowWord(HWND hwnd, int offset, WORD value);
QUIL_PLATFORM_EXPORT LONG GetWindowLong(HWND hwnd, int offset);
QUIL_PLATFORM_EXPORT LONG SetWindowLong(HWND hwnd, int offset, LONG value);
QUIL_PLATFORM_EXPORT WORD GetClassWord(HWND hwnd, int offset);
QUIL_PLATFORM_EXPORT LONG GetClassLong(HWND hwnd, int offset);
QUIL_PLATFORM_EXPORT WORD SetClassWord(HWND hwnd, int offset, WORD value);
QUIL_PLATFORM_EXPORT LONG SetClassLong(HWND hwnd, int offset, LONG value);
// GWLP_USERDATA holds a pointer-sized value; any other offset is passed on to
// GetWindowLong / SetWindowLong.
QUIL_PLATFORM_EXPORT LONG_PTR GetWindowLongPtr(HWND hwnd, int offset);
QUIL_PLATFORM_EXPORT LONG_PTR SetWindowLongPtr(HWND hwnd, int offset, LONG_PTR value);

// Window procedures as 32-bit tokens. GWL_WNDPROC and GCL_WNDPROC read and
// take tokens, never addresses: a program subclasses a window with
// SetWindowLong(hwnd, GWL_WNDPROC, MakeProcToken(&MyProc)) and passes the
// previous token to CallWindowProc. MakeProcToken gives the same token for the
// same procedure every time; CallWindowProc with an unknown token returns 0
// and calls nothing.
QUIL_PLATFORM_EXPORT LONG MakeProcToken(WNDPROC proc);
QUIL_PLATFORM_EXPORT LRESULT CallWindowProc(LONG proc_token, HWND hwnd, UINT message, WPARAM wparam,
                                            LPARAM lparam);

QUIL_PLATFORM_EXPORT BOOL SetWindowText(HWND hwnd, LPCSTR text);
QUIL_PLATFORM_EXPORT int GetWindowText(HWND hwnd, LPSTR buffer, int size);
QUIL_PLATFORM_EXPORT int GetWindowTextLength(HWND hwnd);
QUIL_PLATFORM_EXPORT BOOL ShowWindow(HWND hwnd, int command);
QUIL_PLATFORM_EXPORT BOOL IsWindowVisible(HWND hwnd);
QUIL_PLATFORM_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable);
QUIL_PLATFORM_EXPORT BOOL IsWindowEnabled(HWND hwnd);
// Position and size: a child's in its parent's client coordinates, any other
// window's on the screen. WM_MOVE and WM_SIZE follow a change of either.
QUIL_PLATFORM_EXPORT BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
QUIL_PLATFORM_EXPORT BOOL GetWindowRect(HWND hwnd, RECT* rect);  // On the screen.
QUIL_PLATFORM_EXPORT BOOL GetClientRect(HWND hwnd, RECT* rect);  // From (0, 0).

// Messages. SendMessage calls the window's procedure at once and returns its
// result; PostMessage queues the message for GetMessage / PeekMessage.
QUIL_PLATFORM_EXPORT LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
QUIL_PLATFORM_EXPORT BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
QUIL_PLATFORM_EXPORT void PostQuitMessage(int exit_code);
// Waits for the next message (WM_TIMER ticks included); returns 0 for
// WM_QUIT. `filter_first` and `filter_last` of 0 take every message.
QUIL_PLATFORM_EXPORT BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_first, UINT filter_last);
// Returns at once: TRUE with the next message when there is one.
QUIL_PLATFORM_EXPORT BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_first, UINT filter_last,
                                      UINT remove);
QUIL_PLATFORM_EXPORT LRESULT DispatchMessage(const MSG* msg);
// Posts the characters a WM_KEYDOWN types as WM_CHAR (a WM_SYSKEYDOWN's as
// WM_SYSCHAR), each with the key's lParam; see input.h. Returns TRUE.
QUIL_PLATFORM_EXPORT BOOL TranslateMessage(const MSG* msg);

// Waiting messages come out in this order: posted messages (oldest first),
// then WM_QUIT once PostQuitMessage has been called, then input from the
// screen (keys and mouse, oldest first), then WM_PAINT for a visible window
// with an update region (screen.h), then due timers. A non-null `hwnd`
// filter takes the messages of that window and of its descendants. A
// WM_PAINT taken is not taken again until the window is dispatched its
// paint or invalidated anew, so a loop that takes without dispatching ends.
//
// Timers. A timer posts WM_TIMER to its window (or calls `proc`) each time
// its interval has passed on the layer's clock; at most one WM_TIMER of a
// timer waits in the queue at a time, as on the original. The ticks keep to
// the timer's own period however late the queue is read. A window timer's id
// is the caller's (at most 0xFFFF, since it travels in WPARAM; setting it again
// restarts the timer); a timer without a window gets a fresh id, which
// SetTimer returns.
QUIL_PLATFORM_EXPORT UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc);
QUIL_PLATFORM_EXPORT BOOL KillTimer(HWND hwnd, UINT id);

// Cursors: state only in the core (which cursor is current, the wait-cursor
// count); a screen backend shows it.
inline const LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(32512);
inline const LPCSTR IDC_IBEAM = reinterpret_cast<LPCSTR>(32513);
inline const LPCSTR IDC_WAIT = reinterpret_cast<LPCSTR>(32514);
inline const LPCSTR IDC_CROSS = reinterpret_cast<LPCSTR>(32515);
inline const LPCSTR IDC_SIZEWE = reinterpret_cast<LPCSTR>(32644);
inline const LPCSTR IDC_SIZENS = reinterpret_cast<LPCSTR>(32645);
inline const LPCSTR IDI_APPLICATION = reinterpret_cast<LPCSTR>(32512);
inline const LPCSTR IDI_HAND = reinterpret_cast<LPCSTR>(32513);
inline const LPCSTR IDI_QUESTION = reinterpret_cast<LPCSTR>(32514);
inline const LPCSTR IDI_EXCLAMATION = reinterpret_cast<LPCSTR>(32515);
inline const LPCSTR IDI_ASTERISK = reinterpret_cast<LPCSTR>(32516);
QUIL_PLATFORM_EXPORT HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
QUIL_PLATFORM_EXPORT HICON LoadIcon(HINSTANCE instance, LPCSTR name);
QUIL_PLATFORM_EXPORT HCURSOR SetCursor(HCURSOR cursor);
QUIL_PLATFORM_EXPORT HCURSOR GetCursor();
// Raises (TRUE) or lowers (FALSE) the cursor's display count and returns the
// new count; the cursor shows while the count is 0 or more.
QUIL_PLATFORM_EXPORT int ShowCursor(BOOL show);
