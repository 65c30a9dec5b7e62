#include "report/print_run.h"

#include "report/layout.h"
#include "report/print_job.h"
#include "report/report_record.h"

namespace quil::report {
namespace {

bool InRange(const Report& report, int page) {
  return report.first_page <= page && page <= report.last_page;
}

// The items of the requested page, in the order they were placed. A draw
// that fails (the job was cancelled) stops the page and the report.
void DrawPage(Report& report) {
  for (std::size_t i = 0; i < report.output.size(); ++i) {
    const OutputItem& item = report.output[i];
    if (item.layout_page != report.requested_page) continue;
    if (!item.object->Draw(report, item.text, item.x, item.y)) {
      report.run.aborted = true;
      report.run.finished = true;
      return;
    }
  }
}

}  // namespace

bool PrintReport(Report& report, std::int16_t first_page_number) {
  const int copies = StartPrintJob(report.parent, report.dialog_text, kShowPageCounter,
                                   report.page_width, report.page_height, true);
  if (copies <= 0) return false;
  // A message dispatched while printing may end the job and start another;
  // this run ends only its own.
  const std::uint32_t job = PrintJobSerial();
  report.first_page_number = first_page_number;
  report.first_page = PrintFirstPage(report.parent);
  report.last_page = PrintLastPage(report.parent);
  while (NextPage(report)) {
  }
  if (PrintJobSerial() == job) EndPrintJob(report.parent);
  return true;
}

bool NextPage(Report& report) {
  if (report.run.finished || report.run.aborted) return false;
  // The first sheet is started with the job.
  if (report.first_page <= report.requested_page && report.requested_page < report.last_page) {
    NextPrintPage(report.parent);
  }
  ++report.requested_page;
  report.output.DropBefore(report.requested_page);
  if (!LayOut(report)) return false;
  if (InRange(report, report.requested_page)) DrawPage(report);
  return report.requested_page <= report.last_page;
}

}  // namespace quil::report
