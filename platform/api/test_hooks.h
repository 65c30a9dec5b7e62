// What tests use to drive the layer without a person or a clock: a hook that
// answers message boxes, a virtual clock, faults injected into the file API,
// and a cap on the free-memory figure. Programs never call these.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/api/types.h"

// Message boxes. While a hook is set, MessageBox calls it instead of showing a
// box and returns its answer. Passing an empty function removes the hook.
struct MessageBoxCall {
  HWND owner;
  std::string text;  // Windows-1252, as the caller passed it.
  std::string caption;
  UINT flags = 0;
};
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
QUIL_PLATFORM_EXPORT void SetMessageBoxHook(MessageBoxHook hook);

// The print dialog. While a hook is set, PrintDlg (without PD_RETURNDEFAULT)
// calls it instead of showing the dialog, with the owner already disabled,
// and takes its answer as a person's choice in the dialog. Passing an empty
// function removes the hook.
struct PrintDlgCall {
  HWND owner;
  bool owner_enabled = false;  // Whether the owner was enabled before the dialog.
  DWORD flags = 0;
  UINT from_page = 0;
  UINT to_page = 0;
  UINT min_page = 0;
  UINT max_page = 0;
  UINT copies = 0;
};
struct PrintDlgAnswer {
  bool cancel = false;
  // A page range (PD_PAGENUMS), kept inside the dialog's minimum and
  // maximum page; 0 and 0 print all pages.
  UINT from_page = 0;
  UINT to_page = 0;
  // The printer: "" the default one, "PDF File" the PDF printer, or a system
  // printer's name (one the system-printer hook lists, under a test).
  std::string printer;
  std::string pdf_file;  // Not empty: print to this PDF file (UTF-8 path).
  UINT copies = 1;
};
using PrintDlgHook = std::function<PrintDlgAnswer(const PrintDlgCall&)>;
QUIL_PLATFORM_EXPORT void SetPrintDlgHook(PrintDlgHook hook);

// System printers stand-in. While set, `printers` are the system's printers
// (the first is the default one when the layer has a display) and a document
// ended on one of them is handed to `spool` as its finished PDF file, which
// the layer removes after the call, instead of going to CUPS. `spool`
// returns whether the printer took the job. An empty function goes back to
// CUPS.
struct SpooledJob {
  std::string printer;
  std::string title;     // The document's name.
  std::string pdf_path;  // The finished file, there while `spool` runs.
  int copies = 1;        // Copies the printer makes (PD_USEDEVMODECOPIES).
  int duplex = 1;        // DEVMODE's dmDuplex: 1 one-sided, 2 and 3 two-sided.
};
using SpoolHook = std::function<bool(const SpooledJob&)>;
QUIL_PLATFORM_EXPORT void SetSystemPrinterHook(std::vector<std::string> printers, SpoolHook spool);

// Global memory blocks alive (memory.h), for leak checks.
QUIL_PLATFORM_EXPORT int LiveGlobalBlockCount();

// The virtual clock. While it is on, GetTickCount and GetLocalDateTime read
// it instead of the system, and AdvanceVirtualClock moves time on, making due
// timers fire. GetMessage never blocks on real time: on an empty queue it
// moves the virtual clock on to the next timer that could answer it, and when
// nothing could ever arrive it says so on standard error and returns 0 as for
// WM_QUIT instead of hanging. Switching the clock keeps every timer's
// remaining time. SetVirtualLocalDateTime sets the date and time the virtual
// clock shows now (an impossible date is ignored); turning the clock on
// without it starts from the system's local time.
QUIL_PLATFORM_EXPORT void UseVirtualClock(bool on);
QUIL_PLATFORM_EXPORT void AdvanceVirtualClock(DWORD milliseconds);
QUIL_PLATFORM_EXPORT void SetVirtualLocalDateTime(int year, int month, int day, int hour,
                                                  int minute, int second);

// File faults. The n-th call (counting from 1 across all files, from the
// moment the fault is armed) of the named kind fails with `code`; later calls
// succeed again. Arming a count of 0 disarms. FileFaultFired says whether the
// armed call was reached.
// Positioned transfers count as reads and writes, FileSetSize as a
// truncate, FileFlushData and DirFlush as flushes; kReserve is FileReserve.
enum class FileOp { kOpen, kCreate, kRead, kWrite, kRename, kDelete, kTruncate, kFlush, kReserve };
QUIL_PLATFORM_EXPORT void ArmFileFault(FileOp op, int nth, int code);
QUIL_PLATFORM_EXPORT bool FileFaultFired(FileOp op);
QUIL_PLATFORM_EXPORT void DisarmFileFaults();

// A crash in the middle of things: the process ends at once (as by kill -9,
// nothing written afterwards, nothing cleaned up) right after the n-th call
// that changes a file or a directory -- a write, a size change, a create, a
// rename, a delete -- counted from the moment it is armed. 0 disarms.
QUIL_PLATFORM_EXPORT void ArmFileCrash(int nth);
// The calls that changed a file or a directory since the process started,
// and those that committed data to disk (FileFlush, FileFlushData,
// DirFlush): what crash tests count their way through, and what benchmarks
// report.
QUIL_PLATFORM_EXPORT long FileChangeCount();
QUIL_PLATFORM_EXPORT long FileFlushCount();

// A cap on GetFreeSpace, in bytes; 0 removes it.
QUIL_PLATFORM_EXPORT void SetFreeSpaceCap(DWORD bytes);

// Beeps. While a hook is set, MessageBeep calls it (with its type) instead
// of sounding; an empty function removes it.
using BeepHook = std::function<void(UINT)>;
QUIL_PLATFORM_EXPORT void SetBeepHook(BeepHook hook);

// Whether the layer has a display to show windows and boxes on. The core has
// none; a screen backend reports its own.
QUIL_PLATFORM_EXPORT bool HasDisplay();
