// Printers as the layer knows them: the PDF printer, system printers by
// name, the default one, their DEVMODE and DEVNAMES facts, and the print
// folder with the file names it hands out.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/api/charset.h"
#include "platform/api/gdi_test_hooks.h"
#include "platform/print/printer.h"

namespace plat {
namespace {

// Counted in UTF-8 bytes, without the number and ".pdf" that NumberedPdfFile adds.
constexpr std::size_t kMaxStemLength = 64;
// Far more than anyone keeps; past it a name is refused rather than looped.
constexpr int kMaxFileNumber = 1000000;

// The four-iterator std::equal returns false for texts of different lengths, so a prefix never
// matches. The casts matter because tolower is undefined for negative values, which Windows-1252
// letters above 127 would be where char is signed.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Slashes, colons and spaces fail this test, so a document name cannot lead out of the print
// folder.
bool KeptInFileName(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

// The error_code overload does not throw: a missing or unreadable path simply gives false.
bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

PrinterChoice PdfPrinter() {
  return PrinterChoice{};
}

// The name is kept twice: UTF-8 for the queue a job is sent to, Windows-1252 for the device text
// that goes into DEVNAMES and DEVMODE.
PrinterChoice SystemPrinter(const std::string& name) {
  PrinterChoice printer;
  printer.kind = PrinterKind::kSystem;
  printer.system_name = name;
  printer.device = AnsiFromUtf8(name);
  printer.paper.paper = DMPAPER_A4;
  return printer;
}

PrinterChoice DefaultPrinter() {
  PrinterChoice printer = PdfPrinter();
  if (HasDisplay()) {
    const std::string name = DefaultSystemPrinterName();
    if (!name.empty()) printer = SystemPrinter(name);
  }
  // Set last, because SystemPrinter returns a fresh choice in which the flag is false.
  printer.is_default = true;
  return printer;
}

std::optional<PrinterChoice> PrinterNamed(std::string_view device, std::string_view output) {
  if (SameTextIgnoringCase(device, kPdfPrinterDevice)) {
    PrinterChoice printer = PdfPrinter();
    const std::string path = Utf8FromAnsi(output);
    // PrinterOutput gives the print folder as the output of the folder printer, so getting that
    // text back must keep kPdfFolder. The text is compared as well as tested as a directory
    // because the folder may not exist until the first document is printed. Any other non-empty
    // path is taken as the file to write.
    if (!path.empty() && path != PrintFolderPath() && !IsDirectory(path)) {
      printer.kind = PrinterKind::kPdfFile;
      printer.pdf_file = path;
    }
    return printer;
  }
  const std::string name = Utf8FromAnsi(device);
  for (const std::string& system : SystemPrinterNames()) {
    if (system == name) {
      PrinterChoice printer = SystemPrinter(system);
      printer.is_default = system == DefaultSystemPrinterName();
      return printer;
    }
  }
  return std::nullopt;
}

std::string PrinterOutput(const PrinterChoice& printer) {
  switch (printer.kind) {
    case PrinterKind::kPdfFolder: return AnsiFromUtf8(PrintFolderPath());
    case PrinterKind::kPdfFile: return AnsiFromUtf8(printer.pdf_file);
    case PrinterKind::kSystem: return "CUPS";
  }
  return "";
}

void ApplyDevMode(const DEVMODE& mode, PrinterChoice* printer) {
  // A field counts only when its dmFields bit is set and its value is usable; otherwise the
  // printer keeps what it had. With DM_PAPERSIZE set and dmPaperSize 0, an A4 printer stays A4.
  if ((mode.dmFields & DM_PAPERSIZE) != 0 && mode.dmPaperSize > 0) {
    printer->paper.paper = mode.dmPaperSize;
  }
  if ((mode.dmFields & DM_PAPERWIDTH) != 0 && mode.dmPaperWidth > 0) {
    printer->paper.width_mm10 = mode.dmPaperWidth;
  }
  if ((mode.dmFields & DM_PAPERLENGTH) != 0 && mode.dmPaperLength > 0) {
    printer->paper.length_mm10 = mode.dmPaperLength;
  }
  if ((mode.dmFields & DM_ORIENTATION) != 0) {
    printer->paper.landscape = mode.dmOrientation == DMORIENT_LANDSCAPE;
  }
  if ((mode.dmFields & DM_COPIES) != 0 && mode.dmCopies > 0) {
    printer->device_copies = mode.dmCopies;
  }
  if ((mode.dmFields & DM_DUPLEX) != 0 && mode.dmDuplex >= DMDUP_SIMPLEX &&
      mode.dmDuplex <= DMDUP_HORIZONTAL) {
    printer->duplex = mode.dmDuplex;
  }
}

DEVMODE DevModeOf(const PrinterChoice& printer) {
  DEVMODE mode;
  std::strncpy(mode.dmDeviceName, printer.device.c_str(), CCHDEVICENAME - 1);
  mode.dmFields =
      DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_DUPLEX | DM_YRESOLUTION;
  mode.dmOrientation = printer.paper.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode.dmPaperSize = printer.paper.paper;
  // Only a custom sheet reports its measures; for other papers the code alone tells the size, even
  // if ApplyDevMode stored a width and length.
  if (printer.paper.paper == DMPAPER_USER) {
    mode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    mode.dmPaperLength = printer.paper.length_mm10;
    mode.dmPaperWidth = printer.paper.width_mm10;
  }
  // The upper limit keeps the count well within 16 bits, so the cast cannot change it.
  mode.dmCopies = static_cast<std::int16_t>(std::clamp(printer.device_copies, 1, 9999));
  mode.dmDuplex = printer.duplex;
  mode.dmPrintQuality = kPrinterDpi;
  mode.dmYResolution = kPrinterDpi;
  return mode;
}

std::string PrintFolderPath() {
  const char* setting = std::getenv("QUIL_PRINT_DIR");
  if (setting != nullptr && *setting != '\0') return setting;
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  return (temp / "quil-print").string();
}

// Each run of unwanted bytes becomes one underscore, and none is put at the start: "Report: May
// 2024" gives "Report_May_2024". A name with nothing left, such as "...", gives "document".
std::string FileStemFor(std::string_view document_name) {
  const std::string utf8 = Utf8FromAnsi(document_name);
  std::string stem;
  for (char c : utf8) {
    if (KeptInFileName(c)) {
      stem += c;
    } else if (!stem.empty() && stem.back() != '_') {
      stem += '_';
    }
    // Tested after each byte, so the stem stops at exactly 64; the trimming below can still
    // shorten it.
    if (stem.size() >= kMaxStemLength) break;
  }
  // No hidden files and no "." or ".." names: dots and underscores at the
  // ends go.
  const auto trimmed = [](char c) { return c == '_' || c == '.'; };
  while (!stem.empty() && trimmed(stem.back()))
    stem.pop_back();
  const auto first = std::find_if_not(stem.begin(), stem.end(), trimmed);
  stem.erase(stem.begin(), first);
  return stem.empty() ? "document" : stem;
}

namespace {

bool MakeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // create_directories reports no error for a folder that already exists, so success is judged by
  // the error and the directory test, not by its return value.
  return !error && IsDirectory(folder);
}

std::string NumberedPdfFile(const std::string& folder, const std::string& stem, int n) {
  return (std::filesystem::path(folder) / (stem + "-" + std::to_string(n) + ".pdf")).string();
}

}  // namespace

// Numbers are tried from 1 upwards: with "Report-1.pdf" and "Report-2.pdf" present, the result is
// "Report-3.pdf". The empty file belongs to the caller, which must remove it if the document comes
// to nothing, as StartDoc and EndDocument do.
std::optional<std::string> ReservePdfFile(const std::string& folder,
                                          std::string_view document_name) {
  if (!MakeFolder(folder)) return std::nullopt;
  const std::string stem = FileStemFor(document_name);
  for (int n = 1; n <= kMaxFileNumber; ++n) {
    const std::string path = NumberedPdfFile(folder, stem, n);
    // O_EXCL makes the name ours, or tells that somebody has it already; a
    // link of that name counts as taken too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Other errors, such as a folder without write permission, would most likely recur for every
    // number, so the search ends at once.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::string SuggestedPdfFile() {
  const std::string folder = PrintFolderPath();
  MakeFolder(folder);
  std::error_code error;
  int n = 1;
  // This only looks and creates nothing, so the name is a suggestion and not a reservation. If the
  // check itself fails, exists returns false and the loop stops at that number.
  while (n < kMaxFileNumber && std::filesystem::exists(NumberedPdfFile(folder, "print", n), error))
    ++n;
  return NumberedPdfFile(folder, "print", n);
}

}  // namespace plat

std::string PrintFolder() {
  return plat::PrintFolderPath();
}
