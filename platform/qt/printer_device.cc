// The sheets of a printer DC: a QPrinter writing a PDF file at the printer
// resolution, with the page layout of the chosen printer (a system printer's
// own margins, a quarter of an inch for the PDF printer), drawn through one
// QPainter from Open to Close.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/gdi/paint_bridge.h"
#include "platform/print/printer.h"

namespace plat {
namespace {

QPageSize PageSizeOf(const PaperChoice& paper) {
  if (paper.paper == DMPAPER_USER && paper.width_mm10 > 0 && paper.length_mm10 > 0) {
    return QPageSize(QSizeF(paper.width_mm10 / 10.0, paper.length_mm10 / 10.0),
                     QPageSize::Millimeter);
  }
  const QPageSize::PageSizeId id = QPageSize::id(paper.paper);
  return id == QPageSize::Custom ? QPageSize(QPageSize::A4) : QPageSize(id);
}

// The margins a system printer cannot print on, as its driver tells Qt; the
// PDF printer's quarter inch for a printer the system does not know.
QMarginsF MarginsFor(const PrinterChoice& printer) {
  const QMarginsF quarter_inch(18, 18, 18, 18);  // Points.
  if (printer.kind != PrinterKind::kSystem) return quarter_inch;
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer.system_name));
  if (info.isNull()) return quarter_inch;
  QPrinter probe(info, QPrinter::HighResolution);
  return probe.pageLayout().margins(QPageLayout::Point);
}

class QtPageDevice : public PageDevice {
 public:
  explicit QtPageDevice(const PrinterChoice& printer) : printer_(QPrinter::HighResolution) {
    const QPageLayout layout(
        PageSizeOf(printer.paper),
        printer.paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        MarginsFor(printer), QPageLayout::Point);
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(kPrinterDpi);
    printer_.setFullPage(false);
    printer_.setPageLayout(layout);
    printer_.setCreator(QStringLiteral("quil"));
  }

  PageFacts Facts() const override {
    const QPageLayout layout = printer_.pageLayout();
    const QRect sheet = layout.fullRectPixels(kPrinterDpi);
    const QRect printable = layout.paintRectPixels(kPrinterDpi);
    return PageFacts{SIZE{sheet.width(), sheet.height()},
                     RECT{printable.left(), printable.top(), printable.left() + printable.width(),
                          printable.top() + printable.height()}};
  }

  bool Open(const std::string& path, const std::string& title) override {
    if (painter_.isActive()) return false;
    printer_.setOutputFileName(QString::fromStdString(path));
    printer_.setDocName(QString::fromStdString(title));
    first_pending_ = painter_.begin(&printer_);
    return first_pending_;
  }

  bool BeginSheet() override {
    if (!painter_.isActive()) return false;
    if (first_pending_) {
      first_pending_ = false;
      return true;
    }
    return printer_.newPage();
  }

  QPainter* BeginDrawing() override {
    if (!painter_.isActive()) return nullptr;
    painter_.save();
    ++saved_;
    return &painter_;
  }

  void EndDrawing() override {
    if (saved_ == 0) return;
    --saved_;
    painter_.restore();
  }

  bool Close() override {
    saved_ = 0;
    first_pending_ = false;
    return painter_.isActive() && painter_.end();
  }

 private:
  QPrinter printer_;
  QPainter painter_;
  bool first_pending_ = false;
  int saved_ = 0;
};

}  // namespace

std::unique_ptr<PageDevice> MakePageDevice(const PrinterChoice& printer) {
  EnsureQtApplication();
  return std::make_unique<QtPageDevice>(printer);
}

}  // namespace plat
