// Printer DCs and their documents: StartDoc, StartPage, EndPage, EndDoc,
// AbortDoc, the abort procedure, the printer escapes, and the record of
// printed documents.
//
// Rules the code below keeps:
//   1. A document's PDF file exists under its final name from StartDoc on;
//      the PDF printer's names are reserved with O_EXCL, so no document ever
//      replaces another file.
//   2. A document that does not end by EndDoc (AbortDoc, the abort
//      procedure's FALSE, DeleteDC during it) leaves no file behind, and a
//      system printer receives nothing of it.
//   3. The abort procedure may dispatch messages that end the document or
//      delete the DC: after calling it, the DC and the document are looked
//      up again by handle and job number, never through a kept pointer.
//   4. Every document that began is recorded once in the printed-documents
//      list when it ends, however it ends.
// Tested in tests/platform/print/print_job_test.cc.
#include "platform/print/print_dc.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/api/charset.h"
#include "platform/api/gdi_test_hooks.h"
#include "platform/gdi/gdi_state.h"
#include "platform/print/printer.h"

namespace plat {
namespace {

enum class DocState { kIdle, kOpen, kInPage };

// The paint target of a printer DC: the sheet being printed while a page is
// open, nothing otherwise.
class PrinterTarget final : public PaintTarget {
 public:
  PrinterTarget(PrinterChoice printer, std::unique_ptr<PageDevice> device, bool info_only)
      : printer_(std::move(printer)),
        device_(std::move(device)),
        facts_(device_->Facts()),
        info_only_(info_only) {}

  QImage* Pixels() override { return nullptr; }
  QPainter* Begin() override {
    return state == DocState::kInPage ? device_->BeginDrawing() : nullptr;
  }
  void End() override { device_->EndDrawing(); }
  SIZE Extent() override {
    return SIZE{facts_.printable.right - facts_.printable.left,
                facts_.printable.bottom - facts_.printable.top};
  }
  DeviceCaps Caps() const override {
    DeviceCaps caps;
    caps.width = facts_.printable.right - facts_.printable.left;
    caps.height = facts_.printable.bottom - facts_.printable.top;
    caps.dpi_x = kPrinterDpi;
    caps.dpi_y = kPrinterDpi;
    caps.bits_pixel = 24;
    caps.technology = DT_RASPRINTER;
    return caps;
  }

  const PrinterChoice& printer() const { return printer_; }
  PageDevice& device() { return *device_; }
  const PageFacts& facts() const { return facts_; }
  bool info_only() const { return info_only_; }

  // The document's state, kept by the calls below.
  DocState state = DocState::kIdle;
  int job = 0;  // Job number of the open document; 0 when idle.
  std::string document;
  std::string path;            // The PDF file being written.
  bool reserved_file = false;  // The path is one the print folder handed out.
  std::string last_path;       // The file the last ended document wrote.
  int pages = 0;
  ABORTPROC abort_proc = nullptr;
  bool record_pages = false;  // Made while LogPrintedPages was on.

 private:
  PrinterChoice printer_;
  std::unique_ptr<PageDevice> device_;
  PageFacts facts_;
  bool info_only_;
};

struct PrintLog {
  bool log_pages = false;
  std::vector<PrintedDocument> documents;
  int next_job = 1;
};

PrintLog& Log() {
  static PrintLog log;
  return log;
}

// The printer DC behind `dc` and its target, or nullptrs.
struct Printer {
  DeviceContext* dc = nullptr;
  PrinterTarget* target = nullptr;
};

Printer FindPrinter(HDC dc) {
  DeviceContext* record = FindDc(dc);
  if (record == nullptr || record->kind != DcKind::kPrinter) return {};
  auto* target = dynamic_cast<PrinterTarget*>(record->target.get());
  if (target == nullptr) return {};
  return Printer{record, target};
}

int NextJobNumber() {
  PrintLog& log = Log();
  const int job = log.next_job;
  log.next_job = log.next_job >= 0x7FFF ? 1 : log.next_job + 1;
  return job;
}

void RemoveFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

// The DC's drawing of this document, page by page, for the record.
std::vector<std::vector<DrawCall>> TakePages(DeviceContext& dc, int pages) {
  std::vector<std::vector<DrawCall>> out(static_cast<std::size_t>(pages));
  for (DrawCall& call : dc.log) {
    if (call.page >= 1 && call.page <= pages) {
      out[static_cast<std::size_t>(call.page - 1)].push_back(std::move(call));
    }
  }
  dc.log.clear();
  return out;
}

// Sends an ended document where its printer puts pages: a system printer
// gets the file, which then goes; a PDF stays where it is.
bool Deliver(PrinterTarget& target) {
  if (target.printer().kind != PrinterKind::kSystem) return true;
  SpooledJob job;
  job.printer = target.printer().system_name;
  job.title = Utf8FromAnsi(target.document);
  job.pdf_path = target.path;
  job.copies = target.printer().device_copies;
  job.duplex = target.printer().duplex;
  if (!SpoolToSystemPrinter(job)) {
    std::fprintf(stderr, "Print: the pages of \"%s\" stay in %s\n", job.title.c_str(),
                 job.pdf_path.c_str());
    return false;
  }
  RemoveFile(target.path);
  return true;
}

// Ends the open document: written and delivered when `finish`, otherwise
// thrown away (rule 2). Records it (rule 4). Returns whether the pages
// reached their place.
bool EndDocument(DeviceContext& dc, PrinterTarget& target, bool finish) {
  dc.page = 0;
  const bool closed = target.device().Close();
  bool delivered = false;
  if (finish && closed && target.pages > 0) {
    delivered = Deliver(target);
  } else {
    // Nothing of an unfinished document, and no empty file, stays behind.
    RemoveFile(target.path);
  }
  PrintedDocument record;
  record.name = target.document;
  record.device = target.printer().device;
  record.pages = target.pages;
  record.aborted = !finish;
  const bool kept = delivered && target.printer().kind != PrinterKind::kSystem;
  if (kept) record.path = target.path;
  if (target.record_pages) record.page_calls = TakePages(dc, target.pages);
  Log().documents.push_back(std::move(record));
  target.last_path = kept ? target.path : std::string();
  target.state = DocState::kIdle;
  target.job = 0;
  target.path.clear();
  target.reserved_file = false;
  const bool empty = target.pages == 0;
  target.pages = 0;
  return !finish || empty || delivered;
}

// Where a document's file goes: the program's output file, the chosen PDF
// file, or a new name in the print folder (a system printer's file waits
// there until it is sent).
std::optional<std::string> DocumentPath(const PrinterTarget& target, const DOCINFO& info,
                                        bool* reserved) {
  *reserved = false;
  if (info.lpszOutput != nullptr && *info.lpszOutput != '\0') {
    return Utf8FromAnsi(info.lpszOutput);
  }
  if (target.printer().kind == PrinterKind::kPdfFile) return target.printer().pdf_file;
  *reserved = true;
  return ReservePdfFile(PrintFolderPath(), info.lpszDocName == nullptr ? "" : info.lpszDocName);
}

}  // namespace

HDC MakePrinterDc(const PrinterChoice& printer, bool info_only) {
  std::unique_ptr<PageDevice> device = MakePageDevice(printer);
  if (device == nullptr) return nullptr;
  auto target = std::make_unique<PrinterTarget>(printer, std::move(device), info_only);
  PrinterTarget* kept = target.get();
  const HDC dc = AddDc(DcKind::kPrinter, nullptr, std::move(target));
  DeviceContext* record = FindDc(dc);
  if (record == nullptr) return nullptr;
  if (Log().log_pages) {
    record->logging = true;
    kept->record_pages = true;
  }
  return dc;
}

HDC CreatePrinterDc(LPCSTR device, LPCSTR output, const void* init) {
  if (device == nullptr) return nullptr;
  std::optional<PrinterChoice> printer = PrinterNamed(device, output == nullptr ? "" : output);
  if (!printer) return nullptr;
  if (init != nullptr) ApplyDevMode(*static_cast<const DEVMODE*>(init), &*printer);
  return MakePrinterDc(*printer, false);
}

}  // namespace plat

int StartDoc(HDC dc, const DOCINFO* info) {
  const plat::Printer p = plat::FindPrinter(dc);
  if (p.target == nullptr || info == nullptr || p.target->info_only() ||
      p.target->state != plat::DocState::kIdle) {
    return SP_ERROR;
  }
  bool reserved = false;
  const std::optional<std::string> path = plat::DocumentPath(*p.target, *info, &reserved);
  if (!path) return SP_ERROR;
  const std::string name = info->lpszDocName == nullptr ? "" : info->lpszDocName;
  if (!p.target->device().Open(*path, Utf8FromAnsi(name))) {
    if (reserved) plat::RemoveFile(*path);
    return SP_ERROR;
  }
  p.target->state = plat::DocState::kOpen;
  p.target->job = plat::NextJobNumber();
  p.target->document = name;
  p.target->path = *path;
  p.target->reserved_file = reserved;
  p.target->pages = 0;
  if (p.target->record_pages) p.dc->log.clear();
  return p.target->job;
}

int StartPage(HDC dc) {
  const plat::Printer p = plat::FindPrinter(dc);
  if (p.target == nullptr || p.target->state != plat::DocState::kOpen) return SP_ERROR;
  if (!p.target->device().BeginSheet()) return SP_ERROR;
  p.target->state = plat::DocState::kInPage;
  p.dc->page = ++p.target->pages;
  return 1;
}

int EndPage(HDC dc) {
  const plat::Printer p = plat::FindPrinter(dc);
  if (p.target == nullptr || p.target->state != plat::DocState::kInPage) return SP_ERROR;
  p.target->state = plat::DocState::kOpen;
  p.dc->page = 0;
  const ABORTPROC proc = p.target->abort_proc;
  if (proc == nullptr) return 1;
  const int job = p.target->job;
  const BOOL go_on = proc(dc, 0);
  // The procedure may have ended the document or deleted the DC (rule 3).
  const plat::Printer again = plat::FindPrinter(dc);
  const bool same_document = again.target != nullptr && again.target->job == job;
  if (!go_on) {
    if (same_document) plat::EndDocument(*again.dc, *again.target, false);
    return SP_APPABORT;
  }
  return same_document ? 1 : SP_ERROR;
}

int EndDoc(HDC dc) {
  const plat::Printer p = plat::FindPrinter(dc);
  if (p.target == nullptr || p.target->state == plat::DocState::kIdle) return SP_ERROR;
  return plat::EndDocument(*p.dc, *p.target, true) ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc) {
  const plat::Printer p = plat::FindPrinter(dc);
  if (p.target == nullptr || p.target->state == plat::DocState::kIdle) return SP_ERROR;
  plat::EndDocument(*p.dc, *p.target, false);
  return 1;
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
  const plat::Printer p = plat::FindPrinter(dc);
  if (p.target == nullptr) return SP_ERROR;
  p.target->abort_proc = proc;
  return 1;
}

BOOL QueryAbort(HDC dc, int /*reserved*/) {
  if (plat::FindDc(dc) == nullptr) return FALSE;
  const plat::Printer p = plat::FindPrinter(dc);
  if (p.target == nullptr || p.target->abort_proc == nullptr) return TRUE;
  return p.target->abort_proc(dc, 0);
}

int Escape(HDC dc, int escape, int count, const void* in, void* out) {
  if (plat::FindDc(dc) == nullptr) return SP_ERROR;
  const plat::Printer p = plat::FindPrinter(dc);
  // Other DCs know no printer escape.
  if (p.target == nullptr) return 0;
  const plat::PageFacts& facts = p.target->facts();
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (in == nullptr || count < static_cast<int>(sizeof(int))) return 0;
      const int asked = *static_cast<const int*>(in);
      return asked == QUERYESCSUPPORT || asked == GETPHYSPAGESIZE || asked == GETPRINTINGOFFSET ? 1
                                                                                                : 0;
    }
    case GETPHYSPAGESIZE:
      if (out == nullptr) return SP_ERROR;
      *static_cast<POINT*>(out) = POINT{facts.sheet.cx, facts.sheet.cy};
      return 1;
    case GETPRINTINGOFFSET:
      if (out == nullptr) return SP_ERROR;
      *static_cast<POINT*>(out) = POINT{facts.printable.left, facts.printable.top};
      return 1;
  }
  return 0;
}

void LogPrintedPages(bool on) {
  plat::Log().log_pages = on;
}

std::vector<PrintedDocument> TakePrintedDocuments() {
  std::vector<PrintedDocument> out = std::move(plat::Log().documents);
  plat::Log().documents.clear();
  return out;
}

std::string PrintOutputPath(HDC dc) {
  const plat::Printer p = plat::FindPrinter(dc);
  if (p.target == nullptr) return "";
  return p.target->state == plat::DocState::kIdle ? p.target->last_path : p.target->path;
}
