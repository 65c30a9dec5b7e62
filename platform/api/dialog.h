// Dialogs and message boxes: dialog templates in dialog units, modal and
// modeless dialogs with their dialog procedures, the dialog keyboard
// interface, the dialog-item calls, and MessageBox.
//
// A dialog is a window of the dialog class (or of a program's class whose
// procedure is DefDlgProc) with its controls made from a template. Its
// dialog procedure sees every message first: TRUE means handled (the result
// then comes from DWL_MSGRESULT, except for the messages that return their
// own value: WM_INITDIALOG, WM_CTLCOLOR, WM_COMPAREITEM, WM_VKEYTOITEM,
// WM_CHARTOITEM), FALSE leaves it to the default processing.
#pragma once

#include <cstddef>

#include "platform/api/messages.h"
#include "platform/api/types.h"
#include "platform/api/window.h"

// ------------------------------------------------------------ Templates ----

// Dialog styles: the low bits of a template's style, beside the WS_ ones.
inline constexpr DWORD DS_ABSALIGN = 0x01;   // x, y on the screen, not in the owner's client area.
inline constexpr DWORD DS_SYSMODAL = 0x02;   // Kept, not acted on.
inline constexpr DWORD DS_LOCALEDIT = 0x20;  // Kept, not acted on.
inline constexpr DWORD DS_SETFONT = 0x40;    // The template names a font (implied by font_face).
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_NOIDLEMSG = 0x100;  // The modal loop sends no WM_ENTERIDLE.

// One control of a template. Positions and sizes are dialog units: a
// quarter of the template font's average character width across, an eighth
// of its height down. The control gets `style` | WS_CHILD (WS_VISIBLE is
// the template's to give); `text` is its caption, or for an SS_ICON static
// the name of the icon (LoadIcon of the dialog's instance).
struct DialogItem {
  LPCSTR class_name = nullptr;  // "BUTTON", "EDIT", "STATIC", ... or a program's class.
  LPCSTR text = nullptr;        // nullptr: "".
  int id = -1;                  // -1 for controls nobody addresses (labels, frames).
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

// A dialog template: the dialog's style, its client area's position (in the
// owner's client area, or on the screen with DS_ABSALIGN or without an
// owner) and size in dialog units, its caption, its font, its controls in
// creation (and Tab) order and, optionally, a window class of the
// program's whose procedure passes what it does not handle to DefDlgProc and
// which has at least DLGWINDOWEXTRA extra bytes.
struct DialogTemplate {
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  LPCSTR caption = nullptr;    // nullptr: none.
  LPCSTR font_face = nullptr;  // nullptr: the system font; point_size is then ignored.
  int point_size = 0;
  const DialogItem* items = nullptr;
  std::size_t item_count = 0;
  LPCSTR class_name = nullptr;  // nullptr: the layer's dialog class.
};

// A dialog's window bytes (GetWindowLong): the result of the message the
// dialog procedure handled last, its procedure token, and a value of the
// program's own. A program's dialog class needs DLGWINDOWEXTRA extra bytes.
inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_DLGPROC = 4;
inline constexpr int DWL_USER = 8;
inline constexpr int DLGWINDOWEXTRA = 30;

// Dialog messages. DM_GETDEFID answers MAKELONG(id, DC_HASDEFID), or 0 when
// the dialog has no default push button.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// WM_ENTERIDLE's wParam: the owner of a modal dialog hears WM_ENTERIDLE
// (lParam the dialog) each time the dialog's loop finds nothing to do.
inline constexpr WPARAM MSGF_DIALOGBOX = 0;

// A dialog procedure: the same shape as a window procedure, answering TRUE
// or FALSE.
using DLGPROC = WNDPROC;

// ------------------------------------------------------ Procedure instances ----

// A procedure instance is the procedure's 32-bit token (window.h): the same
// procedure always has the same one, so freeing an instance leaves the token
// working for the windows that still use it. Every call below that takes a
// procedure takes a token or a plain function.
QUIL_PLATFORM_EXPORT LONG MakeProcInstance(WNDPROC proc, HINSTANCE instance);
QUIL_PLATFORM_EXPORT void FreeProcInstance(LONG proc_instance);

// -------------------------------------------------------------- Dialogs ----

// CreateDialog makes a modeless dialog from the template registered under
// `name` for `instance` (resources.h): the window (hidden), its controls
// (each told the template font with WM_SETFONT), then WM_INITDIALOG to the
// procedure (wParam the first control with WS_TABSTOP, lParam `init`);
// TRUE from it gives that control the focus. The dialog shows afterwards
// when the template's style has WS_VISIBLE. nullptr when the template is
// unknown or a window cannot be made.
QUIL_PLATFORM_EXPORT HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
QUIL_PLATFORM_EXPORT HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner,
                                       LONG proc_instance);
QUIL_PLATFORM_EXPORT HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner,
                                            DLGPROC proc, LPARAM init);
QUIL_PLATFORM_EXPORT HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner,
                                            LONG proc_instance, LPARAM init);
QUIL_PLATFORM_EXPORT HWND CreateDialogIndirect(HINSTANCE instance, const DialogTemplate* dialog,
                                               HWND owner, DLGPROC proc);
QUIL_PLATFORM_EXPORT HWND CreateDialogIndirectParam(HINSTANCE instance,
                                                    const DialogTemplate* dialog, HWND owner,
                                                    DLGPROC proc, LPARAM init);

// DialogBox runs a modal dialog: made as CreateDialog makes it, the owner's
// top-level window disabled, the dialog shown, and a loop of its own that
// reads the queue, lets IsDialogMessage act on the dialog's keys and
// dispatches the rest (timers and posted messages of every window included),
// until EndDialog. Then the owner is enabled again (if the dialog disabled
// it), the dialog destroyed, the focus given back to the window that had it
// (whose window is the active one again), and EndDialog's value returned.
// -1 when the dialog cannot be made. WM_QUIT ends the loop with -1 and is
// posted again for the program's own loop; a queue on which nothing can
// ever arrive ends it with -1 too, with a line on standard error.
QUIL_PLATFORM_EXPORT int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
QUIL_PLATFORM_EXPORT int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, LONG proc_instance);
QUIL_PLATFORM_EXPORT int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                                        LPARAM init);
QUIL_PLATFORM_EXPORT int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner,
                                        LONG proc_instance, LPARAM init);
QUIL_PLATFORM_EXPORT int DialogBoxIndirect(HINSTANCE instance, const DialogTemplate* dialog,
                                           HWND owner, DLGPROC proc);
QUIL_PLATFORM_EXPORT int DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* dialog,
                                                HWND owner, DLGPROC proc, LPARAM init);

// Ends a modal dialog with `result` once its procedure returns (the loop
// looks after each message). FALSE for a window that is not a dialog. On a
// modeless dialog it records the result and hides it; DestroyWindow is its
// end.
QUIL_PLATFORM_EXPORT BOOL EndDialog(HWND dialog, int result);

// The dialog class's procedure: the dialog procedure first, then the
// default processing. WM_ERASEBKGND paints the dialog's background (the
// brush its procedure answers WM_CTLCOLOR with CTLCOLOR_DLG, else button face
// for an instance with the three-dimensional look and window colour
// otherwise); WM_CTLCOLOR gives statics and buttons that background;
// WM_PAINT validates; WM_CLOSE posts WM_COMMAND IDCANCEL (a beep when that
// button is disabled); WM_SETFOCUS passes the focus on to the control that
// had it last; DM_GETDEFID and DM_SETDEFID keep the default push button;
// WM_NEXTDLGCTL moves the focus (wParam a control when lParam is TRUE,
// otherwise 0 for the next tab stop and 1 for the previous); WM_GETFONT
// answers the template font.
QUIL_PLATFORM_EXPORT LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The dialog keyboard interface, for a message of the dialog or of one of
// its controls: Tab and Shift+Tab move among the WS_TABSTOP controls (into a
// group of radio buttons at its checked one), the arrow keys within the
// control's WS_GROUP group (checking an automatic radio button they reach),
// Enter presses the focused push button or else the default one (IDOK when
// there is none), Esc sends IDCANCEL, and a letter (with Alt, or alone when
// the focused control takes no characters) presses the button whose caption
// underlines it or moves the focus to the control after the label that
// does. A control keeps the keys its WM_GETDLGCODE asks for. TRUE when the
// message was the dialog's (it has then been handled, translated and
// dispatched); FALSE for any other window's.
QUIL_PLATFORM_EXPORT BOOL IsDialogMessage(HWND dialog, MSG* msg);

// The next (or previous) control after `control` in the dialog's Tab order
// (WS_TABSTOP) or within its group (WS_GROUP), wrapping, among the visible
// and enabled children; `control` itself when no other qualifies, and the
// first (or last) when `control` is nullptr.
QUIL_PLATFORM_EXPORT HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
QUIL_PLATFORM_EXPORT HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// --------------------------------------------------------- Dialog items ----

// The child of `dialog` with `id`, or nullptr.
QUIL_PLATFORM_EXPORT HWND GetDlgItem(HWND dialog, int id);
QUIL_PLATFORM_EXPORT BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
// Copies at most size - 1 characters and a terminator; returns the count.
QUIL_PLATFORM_EXPORT int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
// The number as decimal text ("-" for a negative value when `is_signed`).
QUIL_PLATFORM_EXPORT BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// The control's text read as a 16-bit decimal number (leading and trailing
// blanks allowed, a sign when `is_signed`); 0 with *translated FALSE when it
// is not one or does not fit.
QUIL_PLATFORM_EXPORT UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
QUIL_PLATFORM_EXPORT BOOL CheckDlgButton(HWND dialog, int id, UINT check);
QUIL_PLATFORM_EXPORT UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other button with an id from `first` to
// `last`.
QUIL_PLATFORM_EXPORT BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
QUIL_PLATFORM_EXPORT LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam,
                                                LPARAM lparam);

// The system font's dialog base units: MAKELONG(average character width,
// character height) in pixels.
QUIL_PLATFORM_EXPORT LONG GetDialogBaseUnits();
// Dialog units of `dialog`'s template font to pixels, in place.
QUIL_PLATFORM_EXPORT BOOL MapDialogRect(HWND dialog, RECT* rect);

// --------------------------------------------------------- Message boxes ----

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a modal box and returns the button chosen. With a test hook set (see
// test_hooks.h) the hook answers instead. With no display and no hook, the
// caption and the text go to standard error and the default button answers.
// On a display the box has the flags' buttons (in the classic order), icon
// and default button; while it is open the queue keeps running (timers and
// posted messages are dispatched), the owner's top-level window is disabled,
// and with MB_TASKMODAL or MB_SYSTEMMODAL every enabled top-level window is;
// afterwards exactly those are enabled again, the focus goes back to the
// window that had it and its window is the active one again (with or
// without a window manager). The frame has a caption wide enough for the
// whole caption and a close button, no minimize or maximize button, and
// the buttons plain captions. An owner is asked for the box's background
// with WM_CTLCOLOR (CTLCOLOR_MSGBOX). A null caption reads "Error".
QUIL_PLATFORM_EXPORT int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
