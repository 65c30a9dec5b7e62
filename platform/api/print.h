// Printing: the print dialog (PrintDlg with its PRINTDLG, DEVMODE and
// DEVNAMES records), printer device contexts, the document and page calls,
// the abort procedure and the printer escapes, with the classic names and
// values.
//
// A printer DC takes a screen DC's place in every GDI call: text, fonts,
// lines, shapes, bitmaps and mapping modes draw on the page being printed,
// in device pixels of 300 dots per inch, with (0, 0) at the top left corner
// of the printable area. GetDeviceCaps reports the printable area (HORZRES,
// VERTRES), 300 for LOGPIXELSX and LOGPIXELSY, and DT_RASPRINTER. The DC
// keeps its attributes, selected objects and mapping from page to page.
//
// Where the pages go. Every document is made as a PDF file at 300 dots per
// inch. The PDF printer ("PDF File") writes it into the print folder -- the
// directory QUIL_PRINT_DIR names, by default "quil-print" in the temporary
// directory -- as "<document name>-<n>.pdf" with the first n that names no
// existing file, so nothing is ever overwritten; the document name is kept
// to letters, digits, '-', '_' and '.'. A PDF file chosen in the print
// dialog gets the pages under the name chosen. A system printer (CUPS)
// receives the finished file at EndDoc; AbortDoc sends nothing. The default
// printer is the system's default printer when the layer has a display and
// the system has one, the PDF printer otherwise.
#pragma once

#include "platform/api/types.h"

// -------------------------------------------------------- Print dialog ----

// PRINTDLG flags.
inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_COLLATE = 0x00000010;
inline constexpr DWORD PD_PRINTTOFILE = 0x00000020;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_NOWARNING = 0x00000080;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNIC = 0x00000200;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
inline constexpr DWORD PD_SHOWHELP = 0x00000800;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
inline constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

// The size of the record on the original platform; PrintDlg takes it as
// well as sizeof(PRINTDLG), so programs that write the classic number work.
inline constexpr DWORD kClassicPrintDlgSize = 52;

// What PrintDlg reads and fills in. hDevMode and hDevNames are global memory
// blocks (memory.h): given, they describe the printer to start from and are
// replaced; PrintDlg hands back new ones that the caller frees with
// GlobalFree, as it deletes hDC with DeleteDC. The page fields count from
// 1; nFromPage and nToPage are the range chosen when Flags has PD_PAGENUMS.
// The hook and custom-template fields of the original are not offered.
struct PRINTDLG {
  DWORD lStructSize = 0;
  HWND hwndOwner;  // Disabled while the dialog runs, as a modal dialog's owner is.
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;  // PD_RETURNDC: the printer DC; PD_RETURNIC: an information DC.
  DWORD Flags = 0;
  UINT nFromPage = 0;
  UINT nToPage = 0;
  UINT nMinPage = 0;
  UINT nMaxPage = 0;
  UINT nCopies = 0;  // The copies the program makes itself.
  HINSTANCE hInstance;
  LPARAM lCustData = 0;
};

// DEVMODE's fields, orientations and paper sizes.
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_DUPLEX = 0x00001000;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr std::int16_t DMORIENT_PORTRAIT = 1;
inline constexpr std::int16_t DMORIENT_LANDSCAPE = 2;
inline constexpr std::int16_t DMPAPER_LETTER = 1;
inline constexpr std::int16_t DMPAPER_LEGAL = 5;
inline constexpr std::int16_t DMPAPER_A3 = 8;
inline constexpr std::int16_t DMPAPER_A4 = 9;
inline constexpr std::int16_t DMPAPER_A5 = 11;
inline constexpr std::int16_t DMPAPER_USER = 256;  // dmPaperLength x dmPaperWidth.
inline constexpr std::int16_t DMDUP_SIMPLEX = 1;
inline constexpr std::int16_t DMDUP_VERTICAL = 2;
inline constexpr std::int16_t DMDUP_HORIZONTAL = 3;
inline constexpr int CCHDEVICENAME = 32;

// The printer's settings, in the original's 68-byte layout of 16-bit
// fields. Lengths are tenths of a millimetre; dmFields says which fields
// hold a value.
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSpecVersion = 0x030A;
  WORD dmDriverVersion = 0;
  WORD dmSize = 68;
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  std::int16_t dmOrientation = DMORIENT_PORTRAIT;
  std::int16_t dmPaperSize = DMPAPER_A4;
  std::int16_t dmPaperLength = 0;
  std::int16_t dmPaperWidth = 0;
  std::int16_t dmScale = 100;
  std::int16_t dmCopies = 1;  // The copies the printer makes.
  std::int16_t dmDefaultSource = 0;
  std::int16_t dmPrintQuality = 300;
  std::int16_t dmColor = 2;
  std::int16_t dmDuplex = DMDUP_SIMPLEX;
  std::int16_t dmYResolution = 300;
  std::int16_t dmTTOption = 0;
};
static_assert(sizeof(DEVMODE) == 68, "DEVMODE keeps the classic 68-byte layout");

// The printer's names: three offsets (bytes from the start of the block) to
// zero-terminated texts that follow the record -- the driver, the device
// (the printer's name) and the output (for the PDF printer the print
// folder, for a PDF file its path, for a system printer "CUPS").
inline constexpr WORD DN_DEFAULTPRN = 0x0001;
struct DEVNAMES {
  WORD wDriverOffset = 0;
  WORD wDeviceOffset = 0;
  WORD wOutputOffset = 0;
  WORD wDefault = 0;  // DN_DEFAULTPRN when the printer is the default one.
};

// The names of the PDF printer, in DEVNAMES and for CreateDC.
inline constexpr const char* kPdfPrinterDriver = "PDF";
inline constexpr const char* kPdfPrinterDevice = "PDF File";

// CommDlgExtendedError's codes.
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
inline constexpr DWORD CDERR_MEMLOCKFAILURE = 0x000A;
inline constexpr DWORD PDERR_SETUPFAILURE = 0x1001;
inline constexpr DWORD PDERR_RETDEFFAILURE = 0x1003;
inline constexpr DWORD PDERR_CREATEICFAILURE = 0x100A;
inline constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;

// Shows the print dialog (the Qt print dialog with a display; the test hook
// when one is set; without either, it says so on standard error and answers
// as OK on the default printer, all pages) and returns TRUE when the user
// chose to print. PD_RETURNDEFAULT returns the default printer without a
// dialog and one copy (hDevMode and hDevNames must then be 0). FALSE for Cancel, with
// CommDlgExtendedError 0, or for a failure, with its code. The owner, when
// enabled, is disabled while the dialog runs and enabled again after it; a
// disabled owner stays disabled. The dialog always offers printing to a PDF
// file, which is one of its printers here, so PD_HIDEPRINTTOFILE and
// PD_DISABLEPRINTTOFILE change nothing; PD_NOPAGENUMS and PD_NOSELECTION
// take those choices away.
QUIL_PLATFORM_EXPORT BOOL PrintDlg(PRINTDLG* print_dialog);
// The failure code of the last PrintDlg; 0 after success or Cancel.
QUIL_PLATFORM_EXPORT DWORD CommDlgExtendedError();

// ----------------------------------------------- Documents and pages ----

// Results of the document calls: above 0 on success, negative on failure.
inline constexpr int SP_ERROR = -1;
inline constexpr int SP_APPABORT = -2;  // The abort procedure stopped the document.
inline constexpr int SP_USERABORT = -3;
inline constexpr int SP_OUTOFDISK = -4;
inline constexpr int SP_OUTOFMEMORY = -5;

struct DOCINFO {
  int cbSize = sizeof(DOCINFO);
  LPCSTR lpszDocName = nullptr;  // Names the PDF file the PDF printer writes.
  LPCSTR lpszOutput = nullptr;   // A PDF file to write instead; nullptr for the printer's.
};

// StartDoc begins a document on a printer DC (a job number above 0), StartPage
// and EndPage frame each page, EndDoc finishes the document and sends it
// where the printer puts its pages, AbortDoc ends it with nothing sent and
// no file left. A page call outside its document, StartDoc inside one and
// any of them on a DC that is not a printer's return SP_ERROR. Drawing
// outside a page draws nothing.
QUIL_PLATFORM_EXPORT int StartDoc(HDC dc, const DOCINFO* info);
QUIL_PLATFORM_EXPORT int StartPage(HDC dc);
QUIL_PLATFORM_EXPORT int EndPage(HDC dc);
QUIL_PLATFORM_EXPORT int EndDoc(HDC dc);
QUIL_PLATFORM_EXPORT int AbortDoc(HDC dc);

// The abort procedure: called by EndPage once the page is finished, as the
// spooler did while it sent a page, and by QueryAbort; the code is 0. Its
// FALSE stops the document at EndPage, which then returns SP_APPABORT and
// leaves nothing printed; the later calls of that document return SP_ERROR.
// The procedure may dispatch messages, and these may even delete the DC:
// every call then fails cleanly.
using ABORTPROC = BOOL (*)(HDC dc, int code);
QUIL_PLATFORM_EXPORT int SetAbortProc(HDC dc, ABORTPROC proc);
// The abort procedure's answer (TRUE: go on printing); TRUE when the DC has
// none, FALSE for a DC that is not valid.
QUIL_PLATFORM_EXPORT BOOL QueryAbort(HDC dc, int reserved);

// Printer escapes. QUERYESCSUPPORT asks whether the escape in *(int*)in is
// known; GETPHYSPAGESIZE gives the sheet's size and GETPRINTINGOFFSET the
// top left corner of the printable area on the sheet, both as a POINT in
// device pixels through `out`. Returns above 0 on success, 0 for an escape
// that is not known and on DCs that are not a printer's, SP_ERROR for a DC
// that is not valid.
inline constexpr int QUERYESCSUPPORT = 8;
inline constexpr int GETPHYSPAGESIZE = 12;
inline constexpr int GETPRINTINGOFFSET = 13;
QUIL_PLATFORM_EXPORT int Escape(HDC dc, int escape, int count, const void* in, void* out);

// Printer DCs without the dialog: CreateDC(driver, device, output, DEVMODE)
// with the device of a DEVNAMES -- "PDF File" for the PDF printer (the print
// folder, or a PDF file when `output` names one that is not a directory) or
// a system printer's name. gdi.h's DeleteDC deletes them; a document still
// open is then aborted.
