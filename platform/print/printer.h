// The printing side's records and its seams: what a printer is
// (PrinterChoice), the sheet a printer DC draws on (PageDevice, over QPrinter
// in platform/qt/printer_device.cc), the print folder and its file names,
// the system's printers (CUPS, print/spool.cc) and the screen's print dialog
// (platform/qt/print_dialog_widget.cc). Only forward declarations of Qt
// types appear here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/print.h"
#include "platform/api/test_hooks.h"
#include "platform/api/types.h"

class QDialog;
class QPainter;

namespace plat {

// The resolution of every printer DC: the PDF is made at it, and device
// pixels are its dots.
inline constexpr int kPrinterDpi = 300;
// The PDF printer's unprintable edge: a quarter of an inch on every side.
inline constexpr int kPdfMarginDots = kPrinterDpi / 4;

enum class PrinterKind {
  kPdfFolder,  // The PDF printer: a new file in the print folder per document.
  kPdfFile,    // A PDF file chosen by name.
  kSystem,     // A system printer: the finished PDF goes to it.
};

// The sheet: a DMPAPER_ code, or DMPAPER_USER with its portrait width and
// length in tenths of a millimetre.
struct PaperChoice {
  std::int16_t paper = DMPAPER_A4;
  std::int16_t width_mm10 = 0;
  std::int16_t length_mm10 = 0;
  bool landscape = false;
};

struct PrinterChoice {
  PrinterKind kind = PrinterKind::kPdfFolder;
  std::string device = kPdfPrinterDevice;  // DEVNAMES' device, Windows-1252.
  std::string system_name;                 // kSystem: the queue's name (UTF-8).
  std::string pdf_file;                    // kPdfFile: the path (UTF-8).
  PaperChoice paper;
  int device_copies = 1;  // Copies the printer makes.
  std::int16_t duplex = DMDUP_SIMPLEX;
  bool is_default = false;
};

// The PDF printer, and a system printer by its name.
PrinterChoice PdfPrinter();
PrinterChoice SystemPrinter(const std::string& name);
// The default printer: the system's default one when the layer has a
// display and the system has one, the PDF printer otherwise.
PrinterChoice DefaultPrinter();
// The printer a DEVNAMES device (and output) names; nullopt for none known.
std::optional<PrinterChoice> PrinterNamed(std::string_view device, std::string_view output);
// What DEVNAMES' output says for the printer.
std::string PrinterOutput(const PrinterChoice& printer);
// A DEVMODE's paper, orientation, copies and duplex laid over `printer`.
void ApplyDevMode(const DEVMODE& mode, PrinterChoice* printer);
DEVMODE DevModeOf(const PrinterChoice& printer);

// A page's geometry in device pixels.
struct PageFacts {
  SIZE sheet;      // The whole sheet.
  RECT printable;  // The printable area on the sheet.
};

// The sheets of one printer DC, drawn through one QPainter that lives from
// Open to Close.
class PageDevice {
 public:
  virtual ~PageDevice() = default;
  virtual PageFacts Facts() const = 0;
  // Starts the PDF file at `path` (UTF-8) with its first sheet pending;
  // false when the file cannot be written.
  virtual bool Open(const std::string& path, const std::string& title) = 0;
  // Begins the next sheet: the pending first one, then a new one each time;
  // false when no document is open or the sheet cannot begin.
  virtual bool BeginSheet() = 0;
  // The sheet's painter for one drawing operation, in device pixels with
  // (0, 0) at the printable area's corner, no clip and its state saved;
  // EndDrawing gives the state back. nullptr when no document is open.
  virtual QPainter* BeginDrawing() = 0;
  virtual void EndDrawing() = 0;
  // Writes the rest of the file and closes it; false when that failed.
  virtual bool Close() = 0;
};
std::unique_ptr<PageDevice> MakePageDevice(const PrinterChoice& printer);

// The print folder (QUIL_PRINT_DIR, else "quil-print" in the temporary
// directory) and a new file in it named from the document; the file is made
// (empty) so that nobody else takes the name. nullopt when the folder or the
// file cannot be made.
std::string PrintFolderPath();
std::string FileStemFor(std::string_view document_name);
std::optional<std::string> ReservePdfFile(const std::string& folder,
                                          std::string_view document_name);
// The file the screen's dialog offers for printing to a PDF file: the first
// "print-<n>.pdf" of the print folder that is free (the folder is made).
std::string SuggestedPdfFile();

// The system's printers (the test hook's while it is set), the default one
// ("" for none), and handing a finished PDF to one of them.
std::vector<std::string> SystemPrinterNames();
std::string DefaultSystemPrinterName();
bool SpoolToSystemPrinter(const SpooledJob& job);

// The screen's print dialog, run as a modal dialog of the layer: Cancel, a
// failure, or what the person chose. `opened`, when given, is called once
// with the dialog when it shows and the queue is empty (tests act there).
struct DialogAnswer {
  bool cancel = false;
  DWORD failure = 0;   // A CommDlgExtendedError code.
  UINT from_page = 0;  // 0 and 0: all pages.
  UINT to_page = 0;
  bool selection = false;
  bool collate = false;
  UINT copies = 1;
  PrinterChoice printer;
};
DialogAnswer RunScreenPrintDialog(const PrintDlgCall& call, const PrinterChoice& start,
                                  const std::function<void(QDialog*)>& opened = {});

}  // namespace plat
