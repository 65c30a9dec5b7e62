// Keyboard and mouse: virtual keys, the key and mouse messages' parameters,
// the focus and the mouse capture, the key state, message hooks and beeps.
//
// Input reaches a program as the original delivers it: key and mouse
// messages wait in the queue behind the posted messages, GetMessage hands
// them out, TranslateMessage turns a key-down into WM_CHAR (WM_SYSCHAR with
// Alt) and DispatchMessage sends them through the window's procedure chain,
// so a subclass procedure sees every key before the control does.
#pragma once

#include "platform/api/messages.h"
#include "platform/api/types.h"

inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSELAST = 0x0209;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;

// Virtual keys. Letters and digits are their upper-case ASCII codes.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt.
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;  // Page Up.
inline constexpr int VK_NEXT = 0x22;   // Page Down.
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SELECT = 0x29;
inline constexpr int VK_PRINT = 0x2A;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_HELP = 0x2F;
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_F24 = 0x87;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
// The punctuation keys, by their place on a US keyboard.
inline constexpr int VK_OEM_1 = 0xBA;  // ;:
inline constexpr int VK_OEM_PLUS = 0xBB;
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;
inline constexpr int VK_OEM_2 = 0xBF;  // /?
inline constexpr int VK_OEM_3 = 0xC0;  // `~
inline constexpr int VK_OEM_4 = 0xDB;  // [{
inline constexpr int VK_OEM_5 = 0xDC;  // \|
inline constexpr int VK_OEM_6 = 0xDD;  // ]}
inline constexpr int VK_OEM_7 = 0xDE;  // '"
inline constexpr int VK_OEM_8 = 0xDF;  // Any other key that types a character.

// The LPARAM of key messages: repeat count in the low word; scan code in
// bits 16-23; these flags above it.
inline constexpr DWORD KF_EXTENDED = 0x01000000;
inline constexpr DWORD KF_ALTDOWN = 0x20000000;
inline constexpr DWORD KF_REPEAT = 0x40000000;  // The key was down before.
inline constexpr DWORD KF_UP = 0x80000000;      // The key is being released.

// The WPARAM of mouse messages: which buttons and keys are down.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_NCHITTEST results (the low word of WM_SETCURSOR's LPARAM).
inline constexpr int HTERROR = -2;
inline constexpr int HTTRANSPARENT = -1;
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTSYSMENU = 3;
inline constexpr int HTHSCROLL = 6;
inline constexpr int HTVSCROLL = 7;
inline constexpr int HTBORDER = 18;

// WM_SYSCOMMAND's WPARAM.
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// The focus: the window that receives the keyboard's messages. SetFocus
// sends WM_KILLFOCUS to the window losing it (wParam: the window gaining it;
// GetFocus already names that one) and then WM_SETFOCUS to the new one
// (wParam: the previous), and returns the previous. A window that is hidden,
// disabled or destroyed while it has the focus loses it: to its parent when
// it is a child being hidden or destroyed, to nobody otherwise.
QUIL_PLATFORM_EXPORT HWND SetFocus(HWND hwnd);
QUIL_PLATFORM_EXPORT HWND GetFocus();

// The capture: while a window holds it, every mouse message goes to it, in
// its client coordinates, wherever the pointer is. Disabling, hiding or
// destroying the window releases it.
QUIL_PLATFORM_EXPORT HWND SetCapture(HWND hwnd);
QUIL_PLATFORM_EXPORT void ReleaseCapture();
QUIL_PLATFORM_EXPORT HWND GetCapture();

// The state of a key (or mouse button) as of the input message the program
// took last: negative (bit 15 set) while down; bit 0 toggles at every press
// (Caps Lock's light). GetAsyncKeyState gives the state now, ahead of what
// the queue still holds; its bit 0 says the key was pressed since the last
// call.
QUIL_PLATFORM_EXPORT int GetKeyState(int virtual_key);
QUIL_PLATFORM_EXPORT int GetAsyncKeyState(int virtual_key);

// Message hooks. A WH_GETMESSAGE hook sees every message GetMessage or
// PeekMessage is about to return (lParam: the MSG, which it may change, e.g.
// into WM_NULL to swallow it; wParam: PM_REMOVE or PM_NOREMOVE) before the
// program does, newest hook first; a hook passes the message on with
// CallNextHookEx.
using HHOOK = Handle16<struct HhookTag>;
using HTASK = Handle16<struct HtaskTag>;  // The process: always nullptr here.
using HOOKPROC = LRESULT (*)(int code, WPARAM wparam, LPARAM lparam);
inline constexpr int WH_MSGFILTER = -1;
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int HC_ACTION = 0;
QUIL_PLATFORM_EXPORT HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE instance,
                                            HTASK task);
QUIL_PLATFORM_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook);
QUIL_PLATFORM_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);

// A beep (MessageBeep(0) is the one the programs use). Tests see beeps
// through SetBeepHook (test_hooks.h); with a display the speaker sounds.
QUIL_PLATFORM_EXPORT void MessageBeep(UINT type);
