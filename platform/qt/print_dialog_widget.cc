// The print dialog on a screen: Qt's print dialog (the system's printers
// through CUPS, and print to a PDF file), run in the layer's own loop as the
// message box is, so that the program's posted messages and timers go on
// while the person chooses.
#include <algorithm>
#include <cstdio>
#include <functional>

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/api/input.h"
#include "platform/api/window.h"
#include "platform/core/core.h"
#include "platform/gdi/paint_bridge.h"
#include "platform/print/printer.h"
#include "platform/qt/qt_peer.h"

namespace plat {
namespace {

// Carries a print request through Qt's dialog and back. A single QPrinter holds the state: it is
// loaded with the starting printer, copies and collation before the dialog is built on it, and it
// is read back into a DialogAnswer only after the dialog is accepted. In between, a nested message
// loop waits for the finished signal to store a result code. Page limits and a valid starting
// range are set on the way in, and a dialog that is not accepted gives an answer marked as
// cancelled.
QWidget* ParentWidget(HWND owner) {
  HWND top = owner;
  // An owner that is a child window is traded for its nearest ancestor without WS_CHILD; the climb
  // also stops at a child that has no parent.
  while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD) != 0 && GetParent(top))
    top = GetParent(top);
  const QtPeer* peer = PeerOf(top);
  return peer == nullptr ? nullptr : peer->widget();
}

// The printer the dialog opens on.
void StartOn(const PrinterChoice& start, QPrinter* printer) {
  if (start.kind == PrinterKind::kSystem) {
    printer->setPrinterName(QString::fromStdString(start.system_name));
  } else {
    printer->setOutputFormat(QPrinter::PdfFormat);
    // A choice that is neither a system printer nor a PDF file has no path of its own, so a
    // suggested one is filled in.
    const std::string file =
        start.kind == PrinterKind::kPdfFile ? start.pdf_file : SuggestedPdfFile();
    printer->setOutputFileName(QString::fromStdString(file));
  }
  printer->setPageOrientation(start.paper.landscape ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
}

// Page range and selection are offered unless the caller's PD_NO flags rule them out.
QAbstractPrintDialog::PrintDialogOptions OptionsFor(DWORD flags) {
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                     QAbstractPrintDialog::PrintShowPageSize |
                                                     QAbstractPrintDialog::PrintCollateCopies;
  if ((flags & PD_NOPAGENUMS) == 0) options |= QAbstractPrintDialog::PrintPageRange;
  if ((flags & PD_NOSELECTION) == 0) options |= QAbstractPrintDialog::PrintSelection;
  return options;
}

// The sheet the person chose, as DEVMODE says it.
PaperChoice PaperOf(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  PaperChoice paper;
  paper.landscape = layout.orientation() == QPageLayout::Landscape;
  const int windows_id = layout.pageSize().windowsId();
  // A size with a Windows number below DMPAPER_USER keeps that number: A4 is 9 and stays 9. Other
  // sizes are given by their measurements.
  if (windows_id > 0 && windows_id < DMPAPER_USER) {
    paper.paper = static_cast<std::int16_t>(windows_id);
  } else {
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    paper.paper = DMPAPER_USER;
    // The shorter side is the width whichever way the sheet is turned, since landscape is kept
    // apart. A sheet of 200 by 120 mm gives 1200 and 2000 tenths.
    paper.width_mm10 = static_cast<std::int16_t>(std::min(size.width(), size.height()) * 10);
    paper.length_mm10 = static_cast<std::int16_t>(std::max(size.width(), size.height()) * 10);
  }
  return paper;
}

// Long-side binding is DMDUP_VERTICAL; Qt's automatic mode falls to simplex along with none.
std::int16_t DuplexOf(const QPrinter& printer) {
  switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: return DMDUP_VERTICAL;
    case QPrinter::DuplexShortSide: return DMDUP_HORIZONTAL;
    default: return DMDUP_SIMPLEX;
  }
}

DialogAnswer AnswerOf(const QPrinter& printer) {
  DialogAnswer answer;
  if (printer.printRange() == QPrinter::PageRange) {
    answer.from_page = static_cast<UINT>(std::max(1, printer.fromPage()));
    answer.to_page = static_cast<UINT>(std::max(printer.fromPage(), printer.toPage()));
  }
  answer.selection = printer.printRange() == QPrinter::Selection;
  answer.collate = printer.collateCopies();
  answer.copies = static_cast<UINT>(std::max(1, printer.copyCount()));
  const QString file = printer.outputFileName();
  // A file name alone is enough to count as printing to a file, even if the output format is not
  // PDF.
  if (printer.outputFormat() == QPrinter::PdfFormat || !file.isEmpty()) {
    answer.printer = PdfPrinter();
    answer.printer.kind = PrinterKind::kPdfFile;
    answer.printer.pdf_file = file.toStdString();
  } else {
    answer.printer = SystemPrinter(printer.printerName().toStdString());
  }
  // Set last, so that the sheet and duplex chosen in the dialog replace those the printer record
  // came with.
  answer.printer.paper = PaperOf(printer);
  answer.printer.duplex = DuplexOf(printer);
  return answer;
}

}  // namespace

DialogAnswer RunScreenPrintDialog(const PrintDlgCall& call, const PrinterChoice& start,
                                  const std::function<void(QDialog*)>& opened) {
  EnsureQtApplication();
  QPrinter printer(QPrinter::HighResolution);
  StartOn(start, &printer);
  const int low = static_cast<int>(std::clamp<UINT>(call.min_page, 1, 0xFFFF));
  // The upper limit is never below the lower: limits of 5 and 3 become 5 and 5, and 0 and 0 become
  // 1 and 1.
  const int high =
      static_cast<int>(std::clamp<UINT>(call.max_page, static_cast<UINT>(low), 0xFFFF));
  printer.setCopyCount(static_cast<int>(std::max(1u, call.copies)));
  printer.setCollateCopies((call.flags & PD_COLLATE) != 0);
  QPrintDialog dialog(&printer, ParentWidget(call.owner));
  dialog.setOptions(OptionsFor(call.flags));
  dialog.setMinMax(low, high);
  // A range is preset only if it lies wholly within the limits: with 1 to 10, pages 3 to 12 are
  // ignored, not trimmed.
  if ((call.flags & PD_PAGENUMS) != 0 && call.from_page >= static_cast<UINT>(low) &&
      call.to_page <= static_cast<UINT>(high) && call.from_page <= call.to_page) {
    printer.setFromTo(static_cast<int>(call.from_page), static_cast<int>(call.to_page));
    dialog.setPrintRange(QAbstractPrintDialog::PageRange);
  }
  dialog.setWindowModality(Qt::ApplicationModal);
  // Qt's Rejected is 0 and Accepted is 1, so -1 can stand for a dialog still open.
  int result = -1;
  QObject::connect(&dialog, &QDialog::finished, &dialog, [&result](int code) {
    result = code;
    PostMessage(nullptr, WM_NULL, 0, 0);  // Wakes the loop below.
  });
  dialog.open();
  std::function<void()> on_first_idle;
  if (opened) on_first_idle = [&] { opened(&dialog); };
  RunNestedLoop([&] { return result >= 0; }, on_first_idle,
                "PrintDlg: no message can arrive; cancelling the print dialog\n");
  dialog.hide();
  // A result still at -1, when the loop ended without a choice, counts as a cancel too.
  if (result != QDialog::Accepted) {
    DialogAnswer cancelled;
    cancelled.cancel = true;
    return cancelled;
  }
  return AnswerOf(printer);
}

}  // namespace plat
