/* The companion utility library (libquiltool.so): the small services the
 * engine and the two programs import from it. Each service keeps the ordinal
 * the programs were written against; QuilToolProc finds one by ordinal.
 *
 * Only what callers pass and rely on is fixed; the wording of the texts, the
 * look of frames and backgrounds, and what attaching, detaching and
 * preparing do are this library's own. */
#pragma once

#include <stdint.h>

#include "platform/api/gdi.h"
#include "platform/api/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Handles are classes of one 16-bit word: returned in a register exactly as
 * the word itself, so the C-linkage services may return them. */
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

#define QUILTOOL_EXPORT __attribute__((visibility("default")))

/* Ordinals of the services. */
enum {
  kQuilToolDrawBitmap = 23,
  kQuilToolStartupRefused = 42,
  kQuilToolShowHelp = 43,
  kQuilToolAddListItem = 52,
  kQuilToolCreateFont = 103,
  kQuilToolSubclassControl = 105,
  kQuilToolDescribeFont = 106,
  kQuilToolDrawFrame = 108,
  kQuilToolPressButton = 109,
  kQuilToolPaintBackground = 113,
  kQuilToolAttachWindow = 120,
  kQuilToolNumberControl = 121,
  kQuilToolDetachWindow = 122,
  kQuilToolPrepareDialog = 131,
  kQuilToolGetText = 197,
};

/* The longest text QuilToolGetText copies, without its terminator. */
#define QUILTOOL_MAX_TEXT 255

/* Text numbers with a meaning (others give an empty text). */
enum {
  kTextFirstDateError = 1, /* 1-9: invalid date strings; 10-18: unparsable dates. */
  kTextLastDateError = 18,
  kTextFirstMonthName = 21,   /* January .. December, first letter capital. */
  kTextFirstWeekdayName = 33, /* Sunday .. Saturday. */
  kTextFirstMonthAbbrev = 41, /* JAN .. DEC, upper case. */
  kTextListFaultTitle = 55,   /* Title of the linked-list fault report. */
  kTextFirstListError = 68,   /* 68-74: item-list container errors. */
  kTextLastListError = 74,
};

/* Ordinal 197: copies text `number` (at most QUILTOOL_MAX_TEXT characters and
 * a terminator) into `buffer`, which must hold 256 bytes. Returns `buffer`. An
 * unknown number gives the empty text. */
QUILTOOL_EXPORT char* QuilToolGetText(char* buffer, int16_t number);

/* Ordinal 23: draws `bitmap` on `button` (through the button's own DC) with
 * the raster operation `rop`. `placement` bit 1 centres it across the
 * button, bit 2 down it (3: centred; 0: the top left corner); `reserved` is
 * 0. The caller keeps (and deletes) the bitmap. */
QUILTOOL_EXPORT void QuilToolDrawBitmap(HWND button, HBITMAP bitmap, int16_t reserved,
                                        int16_t placement, DWORD rop);

/* Ordinal 42: tells the user the program cannot start because the engine
 * refused its session (a task-modal box, owned by `main_window`, which may
 * be 0). */
QUILTOOL_EXPORT void QuilToolStartupRefused(HWND main_window);

/* Ordinal 43: the help window. Help files are text (Windows-1252): a line
 * "@topic Title" starts a topic, "@keywords a, b" gives it keywords, "#"
 * starts a comment line, every other line is the topic's text; the first
 * topic is the contents. `command` 3 (contents) shows the first topic, 257
 * (keyword) the first topic whose keyword or title is `data` (without
 * regard to case; the contents, saying so, when none is), 1 (context) the
 * topic numbered `data` from 1, and 2 (quit) closes the window. The file is
 * looked for as given, then beside the program. There is one help window;
 * it shows the topics in a list, the chosen topic's text (the file's
 * hand-wrapped lines reflowed into paragraphs, lists and indented lines kept),
 * and a keyword to find; Alt and an underlined letter press its buttons and
 * Esc closes it. FALSE (after a message box) when the file cannot be read. */
#define QUILTOOL_HELP_CONTEXT 0x0001
#define QUILTOOL_HELP_QUIT 0x0002
#define QUILTOOL_HELP_CONTENTS 0x0003
#define QUILTOOL_HELP_KEY 0x0101
QUILTOOL_EXPORT BOOL QuilToolShowHelp(const char* help_file, uint16_t command, const char* data);
/* The help window, or 0 while none is open. */
QUILTOOL_EXPORT HWND QuilToolHelpWindow(void);

/* Ordinal 52: adds `text` as an item of the list box. */
QUILTOOL_EXPORT void QuilToolAddListItem(HWND list_box, const char* text);

/* Ordinal 103: a font the caller owns (and deletes), with draft quality and
 * no width, escapement or orientation. */
QUILTOOL_EXPORT HFONT QuilToolCreateFont(int16_t height, int16_t weight, BYTE italic,
                                         BYTE underline, BYTE strike_out, BYTE charset,
                                         BYTE out_precision, BYTE clip_precision,
                                         BYTE pitch_and_family, const char* face);

/* Ordinal 105: subclasses `control` with `proc`. The control's previous
 * procedure token is stored first, as a 32-bit value at byte offset `slot`
 * of `parent`'s extra window bytes, so `proc` can pass messages on to it
 * (CallWindowProc) from its very first message. */
QUILTOOL_EXPORT void QuilToolSubclassControl(HWND parent, HWND control, WNDPROC proc, int16_t slot);

/* Ordinal 106: fills `out` with the font description (the face cut to 31
 * characters). */
QUILTOOL_EXPORT void QuilToolDescribeFont(int16_t height, int16_t width, int16_t escapement,
                                          int16_t orientation, int16_t weight, BYTE italic,
                                          BYTE underline, BYTE strike_out, BYTE charset,
                                          BYTE out_precision, BYTE clip_precision, BYTE quality,
                                          BYTE pitch_and_family, const char* face, LOGFONT* out);

/* Ordinal 108: a frame `width` pixels wide just inside (left, top)-(right,
 * bottom): its top and left edges in `top_left`, its bottom and right edges
 * in `bottom_right` (black and white make it look sunk in). The DC's pen is
 * as it was afterwards. */
QUILTOOL_EXPORT void QuilToolDrawFrame(HDC dc, int16_t left, int16_t top, int16_t right,
                                       int16_t bottom, int16_t width, COLORREF top_left,
                                       COLORREF bottom_right);

/* Ordinal 109: the button acts as clicked: its parent hears WM_COMMAND with
 * BN_CLICKED, and has handled it when the call returns. A disabled button
 * cannot be clicked and does nothing. */
QUILTOOL_EXPORT void QuilToolPressButton(HWND button, int16_t reserved1, int16_t reserved2);

/* Ordinal 113: paints the window's client area through `dc` before text is
 * drawn on it. Style 2 shades it from the window's class background at the
 * top to that colour `shade` percent darker at the bottom; any other style
 * fills it with the class background. */
QUILTOOL_EXPORT void QuilToolPaintBackground(HWND window, HDC dc, int16_t style, int16_t shade);

/* Ordinals 120, 121, 122: the Tab order of a plain window. While a window is
 * attached, Tab and Shift+Tab pressed in it move the focus to the next and
 * the previous of its numbered controls (by number, wrapping, passing over
 * hidden and disabled ones; from a control without a number to the first or
 * the last). The keys are taken before any window procedure sees them, so
 * the order holds whatever the controls do with keys. `capacity` is how many
 * controls the window expects to number (a hint). Detaching forgets the
 * window and its controls' numbers. */
QUILTOOL_EXPORT void QuilToolAttachWindow(HWND window, int16_t capacity);
QUILTOOL_EXPORT void QuilToolNumberControl(HWND control, int16_t number);
QUILTOOL_EXPORT void QuilToolDetachWindow(HWND window);

/* Ordinal 131: prepares a dialog as it initialises: centres it over its
 * owner (on the screen when it has none), kept on the screen. `flags` is 0. */
QUILTOOL_EXPORT void QuilToolPrepareDialog(HWND dialog, int16_t flags);

/* The address of the service with `ordinal`, or a null pointer when there is
 * none. The caller casts it to the service's type. */
QUILTOOL_EXPORT void* QuilToolProc(int ordinal);

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#ifdef __cplusplus
}
#endif
