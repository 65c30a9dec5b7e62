// PrintDlg: the printer to start from (hDevNames, hDevMode or the default
// one), the person's choice (the test hook, the screen's Qt print dialog, or
// without either the default answer), and what goes back: flags, page
// range, copies, new DEVMODE and DEVNAMES blocks and the printer DC.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/api/input.h"
#include "platform/api/memory.h"
#include "platform/api/print.h"
#include "platform/api/test_hooks.h"
#include "platform/api/window.h"
#include "platform/core/core.h"
#include "platform/print/print_dc.h"
#include "platform/print/printer.h"

namespace plat {
namespace {

DWORD g_last_error = 0;

PrintDlgHook& Hook() {
  static PrintDlgHook hook;
  return hook;
}

BOOL Fail(DWORD code) {
  g_last_error = code;
  return FALSE;
}

// The owner as a modal dialog leaves it: disabled while the dialog runs and
// enabled again afterwards only when it was enabled before, with the focus
// back where it was.
class OwnerDisabled {
 public:
  explicit OwnerDisabled(HWND owner)
      : owner_(owner), focus_(GetFocus()), was_enabled_(owner && IsWindowEnabled(owner)) {
    if (was_enabled_) EnableWindow(owner_, FALSE);
  }
  ~OwnerDisabled() {
    if (was_enabled_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    ReturnFocusAfterModal(focus_, owner_);
  }
  OwnerDisabled(const OwnerDisabled&) = delete;
  OwnerDisabled& operator=(const OwnerDisabled&) = delete;

  bool was_enabled() const { return was_enabled_; }

 private:
  HWND owner_;
  HWND focus_;
  bool was_enabled_;
};

// A global block's bytes as a T, while locked.
template <typename T>
class Locked {
 public:
  explicit Locked(HGLOBAL block) : block_(block) {
    if (GlobalSize(block) >= sizeof(T)) data_ = static_cast<T*>(GlobalLock(block));
  }
  ~Locked() {
    if (data_ != nullptr) GlobalUnlock(block_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  T* get() const { return data_; }

 private:
  HGLOBAL block_;
  T* data_ = nullptr;
};

// A text of a DEVNAMES block at `offset`, cut at the block's end.
std::string NameAt(const BYTE* block, DWORD size, WORD offset) {
  if (offset >= size) return "";
  const char* start = reinterpret_cast<const char*>(block + offset);
  return std::string(start, strnlen(start, size - offset));
}

// The printer the caller's blocks describe; the default one without them.
bool StartingPrinter(const PRINTDLG& pd, PrinterChoice* printer) {
  *printer = DefaultPrinter();
  if (pd.hDevNames) {
    Locked<DEVNAMES> names(pd.hDevNames);
    if (names.get() == nullptr) return Fail(CDERR_MEMLOCKFAILURE);
    const auto* bytes = reinterpret_cast<const BYTE*>(names.get());
    const DWORD size = GlobalSize(pd.hDevNames);
    const std::optional<PrinterChoice> named =
        PrinterNamed(NameAt(bytes, size, names.get()->wDeviceOffset),
                     NameAt(bytes, size, names.get()->wOutputOffset));
    if (!named) return Fail(PDERR_PRINTERNOTFOUND);
    *printer = *named;
  }
  if (pd.hDevMode) {
    Locked<DEVMODE> mode(pd.hDevMode);
    if (mode.get() == nullptr) return Fail(CDERR_MEMLOCKFAILURE);
    ApplyDevMode(*mode.get(), printer);
  }
  return TRUE;
}

// A test hook's answer as the dialog's.
DialogAnswer FromHook(const PrintDlgAnswer& hooked, const PrintDlgCall& call,
                      const PrinterChoice& start) {
  DialogAnswer answer;
  answer.cancel = hooked.cancel;
  answer.copies = std::max(1u, hooked.copies);
  if (hooked.from_page != 0 || hooked.to_page != 0) {
    const UINT low = std::max(1u, call.min_page);
    const UINT high = std::max(low, call.max_page);
    answer.from_page = std::clamp(hooked.from_page, low, high);
    answer.to_page = std::clamp(std::max(hooked.to_page, answer.from_page), low, high);
  }
  answer.printer = start;
  if (!hooked.printer.empty()) {
    const std::optional<PrinterChoice> named = PrinterNamed(hooked.printer, "");
    if (!named) {
      answer.failure = PDERR_PRINTERNOTFOUND;
      return answer;
    }
    answer.printer = *named;
    answer.printer.paper = start.paper;
  }
  if (!hooked.pdf_file.empty()) {
    answer.printer = PdfPrinter();
    answer.printer.kind = PrinterKind::kPdfFile;
    answer.printer.pdf_file = hooked.pdf_file;
    answer.printer.paper = start.paper;
  }
  return answer;
}

// The person's choice: the hook's, the screen dialog's, or with neither the
// default answer (OK, all pages), said on standard error.
DialogAnswer Ask(const PrintDlgCall& call, const PrinterChoice& start) {
  if (Hook()) {
    // A copy, so a hook that removes itself is not destroyed while it runs.
    const PrintDlgHook hook = Hook();
    return FromHook(hook(call), call, start);
  }
  if (HasDisplay()) return RunScreenPrintDialog(call, start);
  std::fprintf(stderr, "Print: printing all pages on %s (%s)\n", start.device.c_str(),
               PrinterOutput(start).c_str());
  DialogAnswer answer;
  answer.printer = start;
  answer.copies = std::max(1u, call.copies);
  return answer;
}

HGLOBAL NewDevMode(const PrinterChoice& printer) {
  const HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
  Locked<DEVMODE> mode(block);
  if (mode.get() == nullptr) return nullptr;
  *mode.get() = DevModeOf(printer);
  return block;
}

HGLOBAL NewDevNames(const PrinterChoice& printer) {
  const std::string driver = printer.kind == PrinterKind::kSystem ? "CUPS" : kPdfPrinterDriver;
  const std::string output = PrinterOutput(printer);
  const std::size_t size =
      sizeof(DEVNAMES) + driver.size() + printer.device.size() + output.size() + 3;
  if (size > 0xFFFF) return nullptr;
  const HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(size));
  Locked<DEVNAMES> names(block);
  if (names.get() == nullptr) return nullptr;
  auto* bytes = reinterpret_cast<BYTE*>(names.get());
  WORD at = sizeof(DEVNAMES);
  const auto put = [&](const std::string& text) {
    const WORD offset = at;
    std::memcpy(bytes + at, text.c_str(), text.size() + 1);
    at = static_cast<WORD>(at + text.size() + 1);
    return offset;
  };
  names.get()->wDriverOffset = put(driver);
  names.get()->wDeviceOffset = put(printer.device);
  names.get()->wOutputOffset = put(output);
  names.get()->wDefault = printer.is_default ? DN_DEFAULTPRN : 0;
  return block;
}

// Hands back the chosen printer: new DEVMODE and DEVNAMES blocks in place
// of the caller's, and the DC it asked for.
BOOL HandBack(PRINTDLG* pd, PrinterChoice printer) {
  const PrinterChoice fallback = DefaultPrinter();
  printer.is_default = printer.kind == fallback.kind && printer.device == fallback.device &&
                       printer.kind != PrinterKind::kPdfFile;
  if (pd->hDevMode) GlobalFree(pd->hDevMode);
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevMode = NewDevMode(printer);
  pd->hDevNames = NewDevNames(printer);
  pd->hDC = nullptr;
  if (!pd->hDevMode || !pd->hDevNames) return Fail(CDERR_MEMALLOCFAILURE);
  if ((pd->Flags & (PD_RETURNDC | PD_RETURNIC)) != 0) {
    pd->hDC = MakePrinterDc(printer, (pd->Flags & PD_RETURNDC) == 0);
    if (!pd->hDC) return Fail(PDERR_CREATEICFAILURE);
  }
  return TRUE;
}

}  // namespace

}  // namespace plat

void SetPrintDlgHook(PrintDlgHook hook) {
  plat::Hook() = std::move(hook);
}

DWORD CommDlgExtendedError() {
  return plat::g_last_error;
}

BOOL PrintDlg(PRINTDLG* pd) {
  plat::g_last_error = 0;
  if (pd == nullptr) return plat::Fail(CDERR_INITIALIZATION);
  if (pd->lStructSize != sizeof(PRINTDLG) && pd->lStructSize != kClassicPrintDlgSize) {
    return plat::Fail(CDERR_STRUCTSIZE);
  }
  if (pd->hwndOwner && !IsWindow(pd->hwndOwner)) return plat::Fail(CDERR_DIALOGFAILURE);
  if ((pd->Flags & PD_RETURNDEFAULT) != 0) {
    if (pd->hDevMode || pd->hDevNames) return plat::Fail(PDERR_RETDEFFAILURE);
    pd->nCopies = 1;
    return plat::HandBack(pd, plat::DefaultPrinter());
  }
  plat::PrinterChoice start;
  if (!plat::StartingPrinter(*pd, &start)) return FALSE;
  PrintDlgCall call;
  call.owner = pd->hwndOwner;
  call.flags = pd->Flags;
  call.from_page = pd->nFromPage;
  call.to_page = pd->nToPage;
  call.min_page = pd->nMinPage;
  call.max_page = pd->nMaxPage;
  call.copies = pd->nCopies;
  plat::DialogAnswer answer;
  {
    const plat::OwnerDisabled owner(pd->hwndOwner);
    call.owner_enabled = owner.was_enabled();
    answer = plat::Ask(call, start);
  }
  if (answer.failure != 0) return plat::Fail(answer.failure);
  if (answer.cancel) return FALSE;
  pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE);
  if (answer.from_page != 0) {
    pd->Flags |= PD_PAGENUMS;
    pd->nFromPage = answer.from_page;
    pd->nToPage = answer.to_page;
  } else if (answer.selection) {
    pd->Flags |= PD_SELECTION;
  }
  if (answer.collate) pd->Flags |= PD_COLLATE;
  // The printer makes the copies only when the program lets it and it can;
  // a PDF file holds one.
  const bool printer_copies =
      (pd->Flags & PD_USEDEVMODECOPIES) != 0 && answer.printer.kind == plat::PrinterKind::kSystem;
  answer.printer.device_copies = printer_copies ? static_cast<int>(answer.copies) : 1;
  pd->nCopies = printer_copies ? 1 : answer.copies;
  return plat::HandBack(pd, answer.printer);
}
