// Print: the request being typed on one page, through the engine's report
// writer -- a report without a table, whose report header holds the title
// and whose page header holds the labels, the date and time, and the three
// texts. The print dialog lets the user choose the printer.
#include <cstdint>
#include <string>

#include "client/client.h"
#include "client/messages.h"
#include "companion/companion.h"
#include "requests/requests.h"

namespace summona {
namespace {

// DrawText formats of the objects: the report writer's usual single line
// that may run past its box, and a box of its own for the user's texts, in
// which an "&" prints as itself. The problem keeps its line breaks and wraps
// at the box's edge instead of running off the page on one line.
constexpr std::int16_t kLine = DT_SINGLELINE | DT_NOCLIP;  // 288
constexpr std::int16_t kClippedLine = DT_SINGLELINE;       // 32
constexpr std::int16_t kUserLine = kLine | DT_NOPREFIX;
constexpr std::int16_t kUserParagraph = DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX;
constexpr COLORREF kInk = 0;

void ReportError(const char* text) {
  MessageBeep(0);
  MessageBox(nullptr, text, msg::kReportErrorCaption, MB_OK | MB_TASKMODAL | MB_ICONSTOP);
}

LOGFONT PrintFont(bool underline) {
  LOGFONT font;
  QuilToolDescribeFont(12, 0, 0, 0, 700, 0, underline ? 1 : 0, 0, 0, 1, 2, 1, 34, "MS Sans Serif",
                       &font);
  return font;
}

// The objects, in the order they are added; `ok` is the report writer's
// shared success flag, so the chain stops at the first failure.
void AddObjects(QXREPORT report, HWND main, std::int16_t* ok) {
  const LOGFONT underlined = PrintFont(true);
  const LOGFONT plain = PrintFont(false);
  RPT_SETSECTIONSIZE(report, QXRPT_ReportHeader, 770, 25);
  RPT_ADDTEXT(report, QXRPT_ReportHeader, msg::kPrintTitle, 5, 2, 218, 24, kLine, kInk, &underlined,
              ok);
  RPT_SETSECTIONSIZE(report, QXRPT_PageHeader, 770, 255);
  RPT_ADDTEXT(report, QXRPT_PageHeader, msg::kPrintSent, 5, 7, 158, 24, kLine, kInk, &underlined,
              ok);
  RPT_ADDTEXT(report, QXRPT_PageHeader, msg::kPrintFrom, 5, 44, 67, 24, kLine, kInk, &underlined,
              ok);
  RPT_ADDTEXT(report, QXRPT_PageHeader, msg::kPrintCategory, 411, 44, 101, 24, kLine, kInk,
              &underlined, ok);
  RPT_ADDTEXT(report, QXRPT_PageHeader, msg::kPrintDescription, 5, 80, 158, 24, kLine, kInk,
              &underlined, ok);
  RPT_ADDDATE(report, QXRPT_PageHeader, "mm/dd/yy", 187, 7, 132, 24, kLine, kInk, &underlined, ok);
  RPT_ADDTIME(report, QXRPT_PageHeader, "hh:mm am|pm", 384, 7, 118, 24, kClippedLine, kInk,
              &underlined, ok);
  RPT_SETSECTIONSIZE(report, QXRPT_Detail, 770, 1);
  RPT_SETSECTIONSIZE(report, QXRPT_PageFooter, 770, 24);
  RPT_SETDLGTEXT(report, msg::kPrinting);
  // The report writer copies each text, so one string could serve all three.
  const std::string from = FieldText(main, kFromEdit, requests::kMaxFrom);
  const std::string category = FieldText(main, kCategoryEdit);
  const std::string problem = FieldText(main, kProblemEdit, requests::kMaxProblem);
  RPT_ADDTEXT(report, QXRPT_PageHeader, from.c_str(), 91, 44, 239, 24, kUserLine, kInk, &plain, ok);
  RPT_ADDTEXT(report, QXRPT_PageHeader, category.c_str(), 531, 44, 202, 24, kUserLine, kInk, &plain,
              ok);
  RPT_ADDTEXT(report, QXRPT_PageHeader, problem.c_str(), 145, 80, 605, 158, kUserParagraph, kInk,
              &plain, ok);
}

}  // namespace

void PrintRequest(HWND main) {
  const QXREPORT report = RPT_INIT(&ReportError, main);
  if (report == 0) return;
  std::int16_t ok = RPT_SETPAGESIZE(report, 770, 1000, 0, 0) != 0 &&
                    RPT_SETDLGTEXT(report, msg::kPrintingGeneric) != 0;
  if (ok != 0) AddObjects(report, main, &ok);
  if (ok != 0) {
    RPT_PRINTREPORT(report, 1);
    RPT_DROPTABLE(report);
    RPT_CLOSECATALOG(report);
    RPT_EXITDATABASE(report);
  }
  RPT_DESTROY(report);
}

}  // namespace summona
