/*
 * Runs the engine's one print job, from the choice of printer to the end of the document.
 * StartPrintJob fills g_job, shows the progress dialog, installs the abort procedure, maps report
 * units to the sheet and opens the first page. The drawing calls and NextPrintPage then go through
 * MayDraw, which lets waiting messages run and checks the job again, because such a message may
 * cancel or end it. EndPrintJob closes the document, and CleanUp releases what the job holds and
 * clears g_job.
 */
#include "report/print_job.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quil::report {
namespace {

constexpr char kEngineModule[] = "QUILBASE";
constexpr char kPrintingTemplate[] = "PRINTING";

// The progress dialog's controls.
constexpr int kDocumentId = 101;
constexpr int kPrinterId = 102;
constexpr int kPortId = 103;
constexpr int kPageLabelId = 104;
constexpr int kPageCounterId = 105;

constexpr int kAllPagesFirst = 1;
constexpr int kAllPagesLast = 65534;
// One above kAllPagesLast, so it cannot be mistaken for a page that can be chosen.
constexpr UINT kNoPageChosen = 0xFFFF;
constexpr DWORD kAskFlags = PD_RETURNDC | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
// PD_RETURNDEFAULT takes the default printer without showing a dialog.
constexpr DWORD kDefaultPrinterFlags = PD_RETURNDC | PD_RETURNDEFAULT;

// This is also the value of white, so a shape asked for with a white fill is drawn hollow.
constexpr COLORREF kOutlineOnly = 0x00FFFFFF;
constexpr int kScreenDpi = 96;
constexpr int kMaxBitmapSide = 32767;

// The page label and the page counter are given WS_CHILD alone: they start hidden, and
// WM_INITDIALOG shows them when the job has kShowPageCounter.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DialogItem kPrintingItems[] = {
    {"STATIC", "", -1, kChild | SS_GRAYFRAME, 3, 5, 140, 58},
    {"STATIC", "Output :", -1, kChild | SS_RIGHT, 6, 14, 28, 10},
    {"STATIC", "", kDocumentId, kChild | SS_LEFT, 37, 14, 102, 10},
    {"STATIC", "Printer :", -1, kChild | SS_RIGHT, 6, 30, 28, 10},
    {"STATIC", "", kPrinterId, kChild | SS_LEFT, 37, 30, 102, 10},
    {"STATIC", "Port :", -1, kChild | SS_RIGHT, 6, 46, 28, 10},
    {"STATIC", "", kPortId, kChild | SS_LEFT, 37, 46, 54, 10},
    {"STATIC", "Page", kPageLabelId, WS_CHILD | SS_RIGHT, 98, 46, 19, 10},
    {"STATIC", "", kPageCounterId, WS_CHILD | SS_LEFT, 119, 46, 20, 10},
    {"BUTTON", "&Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 53, 68, 40, 14},
};
constexpr DialogTemplate kPrintingDialog = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
                                            23,
                                            30,
                                            146,
                                            85,
                                            "Printing",
                                            "Helv",
                                            8,
                                            kPrintingItems,
                                            std::size(kPrintingItems),
                                            nullptr};

// The one job of the engine. Cleared to its defaults when a job ends or
// fails to start.
struct Job {
  // From before the print dialog until the start has finished, and while the
  // end runs: a message dispatched meanwhile cannot start or end a job.
  bool starting = false;
  bool ending = false;
  HDC dc;  // Set while a job is active.
  HWND owner;
  // Read before any dialog is shown, and used by RestoreOwner to decide between enabling the owner
  // and leaving it disabled.
  bool owner_was_enabled = false;
  HWND dialog;
  // Must outlive the dialog window, which calls it until it is destroyed.
  LONG dialog_proc = 0;
  DWORD options = 0;
  // Set by a dialog command or a quit message. It stays set until the job is cleared, so drawing
  // does not begin again.
  bool aborted = false;
  // The printing offset in device pixels. It is the viewport origin, and is taken off again where
  // a call draws in MM_TEXT.
  POINT offset;
  SIZE page;       // Report units.
  SIZE printable;  // Device pixels.
  int first_page = kAllPagesFirst;
  int last_page = kAllPagesLast;
  int page_counter = 0;
  // Both blocks come from the print dialog and belong to the job, which frees them in CleanUp.
  HGLOBAL dev_mode;
  HGLOBAL dev_names;
  std::uint32_t serial = 0;
};

Job g_job;
// Kept outside Job so that the numbers go on rising when g_job is cleared. The first started job
// gets 1, which leaves 0 to mean no job.
std::uint32_t g_last_serial = 0;
HINSTANCE g_engine = nullptr;

// False as soon as EndPrintJob has begun, so calls made from messages dispatched during the end
// are refused.
bool IsJobOf(HWND owner) {
  return g_job.dc && !g_job.ending && owner == g_job.owner;
}

// The owner as it was before the job: a dialog that prints with the main
// window as its parent keeps the main window disabled under its own modal
// loop.
void RestoreOwner() {
  if (g_job.owner) EnableWindow(g_job.owner, g_job.owner_was_enabled ? TRUE : FALSE);
}

void DisableOwner() {
  if (g_job.owner) EnableWindow(g_job.owner, FALSE);
}

void CountSheet() {
  // The count goes on without a dialog; only its display depends on one.
  ++g_job.page_counter;
  if ((g_job.options & kShowPageCounter) != 0 && g_job.dialog) {
    SetDlgItemInt(g_job.dialog, kPageCounterId, static_cast<UINT>(g_job.page_counter), FALSE);
  }
}

// The owner gets its state back before the dialog goes, so that the
// activation passes from the dialog to the owner (a disabled owner cannot
// take it, and without a window manager the keys would then go nowhere).
void CloseProgressDialog(HWND dialog) {
  RestoreOwner();
  DestroyWindow(dialog);
}

// Closes the dialog, deletes the DC and frees the printer's records.
void CleanUp() {
  const HWND dialog = g_job.dialog;
  // Cleared before the window is destroyed, so that messages handled meanwhile do not find a
  // handle that is going away.
  g_job.dialog = nullptr;
  if (dialog) {
    CloseProgressDialog(dialog);
  } else {
    // With no dialog, because it could not be made or a command has closed it, the owner still has
    // to get its state back.
    RestoreOwner();
  }
  if (g_job.dc) DeleteDC(g_job.dc);
  if (g_job.dev_mode) GlobalFree(g_job.dev_mode);
  if (g_job.dev_names) GlobalFree(g_job.dev_names);
  // Freed after the window has gone, since destroying the window still calls the procedure.
  if (g_job.dialog_proc != 0) FreeProcInstance(g_job.dialog_proc);
  g_job = Job{};
}

BOOL PrintingDialogProc(HWND dialog, UINT message, WPARAM /*wparam*/, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG:
      DisableOwner();
      if ((g_job.options & kShowPageCounter) != 0) {
        // Uses the parameter because g_job.dialog is not set yet: ShowProgressDialog stores it
        // after CreateDialog has returned.
        ShowWindow(GetDlgItem(dialog, kPageLabelId), SW_SHOW);
        ShowWindow(GetDlgItem(dialog, kPageCounterId), SW_SHOW);
      }
      return TRUE;
    case WM_COMMAND:
      // The control's id is not looked at, so each command cancels, including the one
      // IsDialogMessage makes of the Escape key. The window closes at once, but the job lives on,
      // marked as aborted, until it is ended.
      g_job.aborted = true;
      g_job.dialog = nullptr;
      CloseProgressDialog(dialog);
      return TRUE;
    case WM_DESTROY: RestoreOwner(); return TRUE;
  }
  return FALSE;
}

// Called before every drawing operation (QueryAbort) and by the printer
// while it finishes a sheet: lets the task's pending messages run, so that
// windows repaint and Cancel is seen. A quit message is put back on the
// queue for the program's own loop, and ends the printing.
BOOL AbortProc(HDC /*dc*/, int /*code*/) {
  MSG message;
  while (!g_job.aborted && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      g_job.aborted = true;
      break;
    }
    // Gives the dialog its keyboard handling. A message it has taken must not be dispatched a
    // second time.
    if (g_job.dialog && IsDialogMessage(g_job.dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  return g_job.aborted ? FALSE : TRUE;
}

// The names DEVNAMES holds at `offset`, or "".
std::string DevName(WORD offset) {
  const auto* names = static_cast<const char*>(GlobalLock(g_job.dev_names));
  if (names == nullptr) return {};
  const DWORD size = GlobalSize(g_job.dev_names);
  std::string out;
  // Both the offset and the search stay within the block: in a block of 64 bytes, an offset of 40
  // reads at most 24, even if no NUL follows.
  if (offset < size) out.assign(names + offset, strnlen(names + offset, size - offset));
  GlobalUnlock(g_job.dev_names);
  return out;
}

void ShowProgressDialog(std::string_view document) {
  const LONG proc = MakeProcInstance(&PrintingDialogProc, g_engine);
  const HWND dialog = CreateDialog(g_engine, kPrintingTemplate, g_job.owner, proc);
  if (!dialog) {
    FreeProcInstance(proc);
    // The job goes on without a progress dialog; g_job.dialog stays null and its users test for
    // that.
    return;
  }
  g_job.dialog = dialog;
  g_job.dialog_proc = proc;
  std::string device;
  std::string port;
  if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(g_job.dev_names))) {
    const DEVNAMES copy = *names;
    GlobalUnlock(g_job.dev_names);
    device = DevName(copy.wDeviceOffset);
    port = DevName(copy.wOutputOffset);
  }
  SetDlgItemText(dialog, kDocumentId, std::string(document).c_str());
  SetDlgItemText(dialog, kPrinterId, device.c_str());
  SetDlgItemText(dialog, kPortId, port.c_str());
  ShowWindow(dialog, SW_SHOW);
  DisableOwner();
}

// Report units fill the printable area: the sheet less the printing offset
// on every side.
void MapReportUnits() {
  const HDC dc = g_job.dc;
  POINT offset;
  // A printer that does not answer this escape is treated as having no offset.
  if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset) <= 0) offset = POINT{};
  g_job.offset = offset;
  g_job.printable =
      SIZE{GetDeviceCaps(dc, HORZRES) - 2 * offset.x, GetDeviceCaps(dc, VERTRES) - 2 * offset.y};
  // The mode comes first, because the extents are ignored in the fixed mapping modes. With 4800
  // pixels across, an offset of 100 and a page 2300 units wide, 4600 pixels are printable, and
  // unit 1000 falls on pixel 1000 * 4600 / 2300 + 100 = 2100.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, g_job.page.cx, g_job.page.cy);
  SetViewportOrg(dc, offset.x, offset.y);
  SetViewportExt(dc, g_job.printable.cx, g_job.printable.cy);
}

// Report units to device pixels and back, for sizes.
int DeviceWidth(int units) {
  // For lengths, not positions, as no origin is added. MulDiv rounds to the nearest whole number
  // and gives -1 for a divisor of 0, hence the test.
  return g_job.page.cx == 0 ? 0 : MulDiv(units, g_job.printable.cx, g_job.page.cx);
}
int DeviceHeight(int units) {
  return g_job.page.cy == 0 ? 0 : MulDiv(units, g_job.printable.cy, g_job.page.cy);
}
int ReportHeight(int pixels) {
  return g_job.printable.cy == 0 ? 0 : MulDiv(pixels, g_job.page.cy, g_job.printable.cy);
}
int ReportWidth(int pixels) {
  return g_job.printable.cx == 0 ? 0 : MulDiv(pixels, g_job.page.cx, g_job.printable.cx);
}

// The job is `owner`'s and its abort procedure lets it print. The procedure
// dispatches messages, which may end the job: it is looked at again after.
bool MayDraw(HWND owner) {
  if (!IsJobOf(owner) || g_job.aborted) return false;
  const HDC dc = g_job.dc;
  if (!QueryAbort(dc, 0)) return false;
  // A different DC means that this job has ended and another has begun for the same owner while
  // messages ran.
  return IsJobOf(owner) && g_job.dc == dc && !g_job.aborted;
}

// A pen value holds the style in its low word and the width in its high word: 0x00030002 is style
// 2 with width 3. Styles from 5 up, PS_NULL among them, are drawn solid.
int PenStyle(DWORD pen) {
  const int style = static_cast<int>(pen & 0xFFFF);
  return style >= 5 ? PS_SOLID : style;
}
int PenWidth(DWORD pen) {
  return static_cast<int>(pen >> 16);
}

bool PrintShape(HWND owner, RECT rect, DWORD pen_style, COLORREF fill, bool ellipse) {
  if (!MayDraw(owner)) return false;
  const HDC dc = g_job.dc;
  // The outline is black whatever the fill. The pen's width is in report units, as the job's
  // mapping is in force.
  const HPEN pen = CreatePen(PenStyle(pen_style), PenWidth(pen_style), RGB(0, 0, 0));
  const bool hollow = fill == kOutlineOnly;
  const HBRUSH brush = hollow ? HBRUSH(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(fill);
  const HPEN old_pen = SelectObject(dc, pen);
  const HBRUSH old_brush = SelectObject(dc, brush);
  const BOOL drawn = ellipse ? Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom)
                             : Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  // The old objects go back first, because a pen or brush must not be deleted while it is
  // selected. The stock brush is not ours to delete.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  if (!hollow) DeleteObject(brush);
  return drawn != FALSE;
}

// The bitmap as a packed DIB at the display's colour depth.
struct PackedDib {
  std::vector<BYTE> info;  // BITMAPINFO with its colour table.
  std::vector<BYTE> bits;
  int width = 0;
  int height = 0;
};

bool PackBitmap(HBITMAP bitmap, PackedDib& out) {
  BITMAP facts;
  if (GetObject(bitmap, sizeof facts, &facts) == 0 || facts.bmWidth <= 0 || facts.bmHeight <= 0) {
    return false;
  }
  const HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
  // Depths between the classic ones are rounded up, and anything above 8 bits becomes 24, which
  // needs no colour table. Four planes of 1 bit give 4 bits and 16 colours.
  const int bits = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
  const int colours = bits == 24 ? 0 : 1 << bits;
  // Header fields not set below stay 0, which for the compression means plain BI_RGB pixels.
  out.info.assign(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * static_cast<std::size_t>(colours),
                  0);
  auto* info = reinterpret_cast<BITMAPINFO*>(out.info.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = facts.bmWidth;
  info->bmiHeader.biHeight = facts.bmHeight;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bits);
  // Rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes and are stored in 16.
  const std::size_t row = (static_cast<std::size_t>(facts.bmWidth) * bits + 31) / 32 * 4;
  out.bits.assign(row * static_cast<std::size_t>(facts.bmHeight), 0);
  // Fills the pixels and, for 8 bits or fewer, the colour table behind the header as well.
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(facts.bmHeight), out.bits.data(),
                             info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  out.width = facts.bmWidth;
  out.height = facts.bmHeight;
  return rows > 0;
}

}  // namespace

// Has to run before the first job: it sets g_engine and registers the template that
// ShowProgressDialog asks for by name.
bool RegisterPrintingDialog() {
  g_engine = RegisterModule(kEngineModule);
  return g_engine && RegisterDialogTemplate(g_engine, kPrintingTemplate, &kPrintingDialog);
}

// Returns the number of copies, at least 1, when the job has started, and otherwise one of the
// kJob codes with g_job cleared, except that a job already active is left as it is.
int StartPrintJob(HWND owner, std::string_view document, DWORD options, int page_width,
                  int page_height, bool ask) {
  if (g_job.dc || g_job.starting || g_job.ending) return kJobAlreadyActive;
  g_job = Job{};
  g_job.starting = true;
  g_job.owner = owner;
  g_job.owner_was_enabled = owner && IsWindowEnabled(owner);

  PRINTDLG dialog;
  dialog.lStructSize = kClassicPrintDlgSize;
  dialog.hwndOwner = owner;
  if (ask) {
    dialog.Flags = kAskFlags;
    dialog.nFromPage = kNoPageChosen;
    dialog.nToPage = kNoPageChosen;
    dialog.nMinPage = kAllPagesFirst;
    dialog.nMaxPage = kAllPagesLast;
    dialog.nCopies = 1;
  } else {
    dialog.Flags = kDefaultPrinterFlags;
  }
  if (!PrintDlg(&dialog) || !dialog.hDC) {
    // The job has not taken these over yet and has not disabled the owner, so they are freed here
    // and not by CleanUp.
    if (dialog.hDC) DeleteDC(dialog.hDC);
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    g_job = Job{};
    return kJobCancelled;
  }
  // From here on the job owns the handles, and every failure below must go through CleanUp.
  g_job.dc = dialog.hDC;
  g_job.dev_mode = dialog.hDevMode;
  g_job.dev_names = dialog.hDevNames;
  // Without a chosen range the job keeps its defaults, pages 1 to 65534.
  if ((dialog.Flags & PD_PAGENUMS) != 0) {
    g_job.first_page = static_cast<int>(dialog.nFromPage);
    g_job.last_page = static_cast<int>(dialog.nToPage);
  }
  g_job.options = options;
  g_job.page = SIZE{page_width, page_height};

  ShowProgressDialog(document);
  // Has to be in place before StartDoc, so that the document can be cancelled from its beginning.
  if (SetAbortProc(g_job.dc, &AbortProc) <= 0) {
    CleanUp();
    return kJobNoAbortProc;
  }
  MapReportUnits();
  const std::string name(document);
  DOCINFO info;
  info.lpszDocName = name.c_str();
  if (StartDoc(g_job.dc, &info) <= 0) {
    CleanUp();
    return kJobDocumentRefused;
  }
  if (StartPage(g_job.dc) <= 0) {
    // The document was opened, so it has to be closed before its DC is deleted.
    EndDoc(g_job.dc);
    CleanUp();
    return kJobFirstSheetRefused;
  }
  g_job.starting = false;
  // Only a job that has fully started uses up a number.
  g_job.serial = ++g_last_serial;
  CountSheet();
  return std::max(1, static_cast<int>(dialog.nCopies));
}

HWND ProgressDialog() {
  return g_job.dc ? g_job.dialog : HWND();
}

// Gives 0 while a job is still starting, so a number other than 0 belongs to a job whose first
// page has been opened.
std::uint32_t PrintJobSerial() {
  return g_job.dc && !g_job.starting ? g_job.serial : 0;
}

bool NextPrintPage(HWND owner) {
  if (!MayDraw(owner)) return false;
  const HDC dc = g_job.dc;
  // The printer may reset the mapping at the end of a sheet.
  const int mode = GetMapMode(dc);
  POINT viewport_org, window_org;
  SIZE viewport_ext, window_ext;
  GetViewportOrgEx(dc, &viewport_org);
  GetViewportExtEx(dc, &viewport_ext);
  GetWindowOrgEx(dc, &window_org);
  GetWindowExtEx(dc, &window_ext);
  // EndPage can run the abort procedure and with it other code, so the job is checked again before
  // its DC is used.
  if (EndPage(dc) < 0 || !IsJobOf(owner) || g_job.dc != dc) return false;
  // The mode goes first, for the extents could not be set in a fixed mode.
  SetMapMode(dc, mode);
  SetWindowOrgEx(dc, window_org.x, window_org.y, nullptr);
  SetWindowExtEx(dc, window_ext.cx, window_ext.cy, nullptr);
  SetViewportOrgEx(dc, viewport_org.x, viewport_org.y, nullptr);
  SetViewportExtEx(dc, viewport_ext.cx, viewport_ext.cy, nullptr);
  if (StartPage(dc) <= 0) return false;
  CountSheet();
  return true;
}

bool EndPrintJob(HWND owner) {
  if (!IsJobOf(owner)) return false;
  // Ending dispatches messages (the abort procedure runs at EndPage); none of
  // them may start or end a job meanwhile.
  g_job.ending = true;
  const HDC dc = g_job.dc;
  if (g_job.aborted) {
    AbortDoc(dc);
  } else {
    EndPage(dc);
  }
  EndDoc(dc);
  // Read before CleanUp clears g_job. The focus is set afterwards, when the owner is enabled again
  // and can take it.
  const HWND focus = g_job.owner_was_enabled ? g_job.owner : HWND();
  CleanUp();
  if (focus) SetFocus(focus);
  return true;
}

bool PrintAborted(HWND owner) {
  // Also true when `owner` has no job, so a loop that tests it stops in that case too.
  return !IsJobOf(owner) || g_job.aborted;
}

int PrintFirstPage(HWND owner) {
  return IsJobOf(owner) ? g_job.first_page : 0;
}

int PrintLastPage(HWND owner) {
  return IsJobOf(owner) ? g_job.last_page : 0;
}

int PrintText(HWND owner, const TextRequest& request) {
  // Empty text returns before MayDraw, so no messages are dispatched for it.
  if (request.text.empty() || !MayDraw(owner)) return 0;
  const HDC dc = g_job.dc;
  POINT corners[2] = {{request.x, request.y},
                      {request.x + request.width, request.y + request.height}};
  // Converted while the report mapping is still in force; after the change to MM_TEXT, units and
  // pixels are the same.
  LPtoDP(dc, corners, 2);
  RECT rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  const int saved = SaveDC(dc);
  // Fonts are sized in real points on the device.
  SetMapMode(dc, MM_TEXT);
  HFONT font;
  // Without a face or a size the text is drawn in the font the DC already has.
  if (!request.face.empty() && request.points != 0) {
    const std::string face(request.face);
    // A negative height asks for the height of the characters without the leading above them: 10
    // points at 600 dots per inch give -83.
    font = CreateFont(-MulDiv(request.points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0,
                      (request.options & kFontBold) != 0 ? FW_BOLD : FW_NORMAL,
                      (request.options & kFontItalic) != 0 ? 1 : 0,
                      (request.options & kFontUnderline) != 0 ? 1 : 0,
                      (request.options & kFontStrikeOut) != 0 ? 1 : 0, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, 0, face.c_str());
    if (!font) {
      RestoreDC(dc, saved);
      return 0;
    }
    SelectObject(dc, font);
  }
  const std::string text(request.text);
  const int length = static_cast<int>(text.size());
  if (request.width == 0 || request.height == 0) {
    // A width or height of 0 means that the text decides: this call draws nothing and sizes the
    // rectangle to fit.
    DrawText(dc, text.c_str(), length, &rect, request.format | DT_CALCRECT);
  }
  // The device position already holds the viewport origin, which MM_TEXT
  // keeps adding.
  rect.left -= g_job.offset.x;
  rect.right -= g_job.offset.x;
  rect.top -= g_job.offset.y;
  rect.bottom -= g_job.offset.y;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, request.color);
  const int height = DrawText(dc, text.c_str(), length, &rect, request.format);
  // Brings back mapping, colours and the former font together, which also frees the new font to be
  // deleted.
  RestoreDC(dc, saved);
  if (font) DeleteObject(font);
  return ReportHeight(height);
}

bool PrintLine(HWND owner, int x1, int y1, int x2, int y2, DWORD pen_style, COLORREF color) {
  if (!MayDraw(owner)) return false;
  const HDC dc = g_job.dc;
  // The pen value is split as for shapes, but here the caller gives the colour.
  const HPEN pen = CreatePen(PenStyle(pen_style), PenWidth(pen_style), color);
  const HPEN old = SelectObject(dc, pen);
  MoveTo(dc, x1, y1);
  const BOOL drawn = LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
  return drawn != FALSE;
}

bool PrintRectangle(HWND owner, RECT rect, DWORD pen, COLORREF fill) {
  return PrintShape(owner, rect, pen, fill, false);
}

bool PrintEllipse(HWND owner, RECT rect, DWORD pen, COLORREF fill) {
  return PrintShape(owner, rect, pen, fill, true);
}

bool PrintBitmap(HWND owner, HBITMAP bitmap, RECT rect, DWORD options, DWORD rop) {
  if (!MayDraw(owner)) return false;
  const HDC dc = g_job.dc;
  PackedDib dib;
  if (!PackBitmap(bitmap, dib)) return false;
  // The high word of the options holds the flags and the low word the percentage, where 0 counts
  // as 100.
  const DWORD flags = options >> 16;
  const int percent = (options & 0xFFFF) == 0 ? 100 : static_cast<int>(options & 0xFFFF);
  int width = dib.width;
  int height = dib.height;
  if ((flags & kBitmapNaturalSize) == 0) {
    // Keeps the size the bitmap has on a 96 dpi screen: 192 pixels become 1200 on a 600 dpi
    // printer. With kBitmapNaturalSize one bitmap pixel stays one printer pixel.
    width = MulDiv(width, GetDeviceCaps(dc, LOGPIXELSX), kScreenDpi);
    height = MulDiv(height, GetDeviceCaps(dc, LOGPIXELSY), kScreenDpi);
  }
  // A right or bottom edge of 0 means that only the corner is given and the size comes from the
  // bitmap.
  const bool full_rect = rect.right != 0 && rect.bottom != 0;
  const bool in_report_units = (flags & kBitmapReportMapping) != 0;
  int x = rect.left;
  int y = rect.top;
  if (in_report_units) {
    if (full_rect) {
      width = rect.right - rect.left;
      height = rect.bottom - rect.top;
    } else {
      // The report mapping stays on for the drawing, so the pixel size has to be turned into
      // report units.
      width = ReportWidth(width);
      height = ReportHeight(height);
    }
  } else {
    POINT corner{rect.left, rect.top};
    LPtoDP(dc, &corner, 1);
    // Drawn in MM_TEXT, where the viewport origin is added again, as in PrintText.
    x = corner.x - g_job.offset.x;
    y = corner.y - g_job.offset.y;
    if (full_rect) {
      width = DeviceWidth(rect.right - rect.left);
      height = DeviceHeight(rect.bottom - rect.top);
    }
  }
  // Stays 0 when the mapping is left alone, which tells the end of the function that there is
  // nothing to restore.
  const int saved = in_report_units ? 0 : SaveDC(dc);
  if (!in_report_units) SetMapMode(dc, MM_TEXT);
  // A corner left of or above the printable area is moved to its edge; the size stays the same.
  x = std::max(x, 0);
  y = std::max(y, 0);
  // A full rectangle already fixes the size, so the percentage is left out. Otherwise 1200 at 50
  // percent becomes 600, and no side goes above 32767.
  if ((flags & kBitmapPercentage) != 0 && !full_rect) {
    width = std::min(MulDiv(width, percent, 100), kMaxBitmapSide);
    height = std::min(MulDiv(height, percent, 100), kMaxBitmapSide);
  }
  const int rows =
      StretchDIBits(dc, x, y, width, height, 0, 0, dib.width, dib.height, dib.bits.data(),
                    reinterpret_cast<BITMAPINFO*>(dib.info.data()), DIB_RGB_COLORS, rop);
  if (saved != 0) RestoreDC(dc, saved);
  return rows > 0;
}

}  // namespace quil::report
