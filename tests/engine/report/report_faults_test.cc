// What a report run must survive: calls made from inside it (a program's
// function, a message the print job dispatches, the print dialog), Cancel,
// a quit message, and the column values that used to break it -- memo
// columns, qualified names, unknown columns, long function texts, dates
// with a format that is no date picture.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/print_job.h"
#include "tests/engine/report/report_fixture.h"

namespace quil::report::test {
namespace {

using Pages = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

const std::vector<ColumnSpec> kItems = {{"Number", QXType_Numeric, 5, 0},
                                        {"Name", QXType_Character, 20, 0}};

std::vector<std::string> Rows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i)
    rows.push_back("Number = " + std::to_string(i) + ", Name = ^Item " + std::to_string(i) + "^");
  return rows;
}

// What the functions called from inside a run do and see; they take no
// context.
struct Inside {
  QXREPORT other = 0;  // A report to print or free from inside.
  QXREPORT self = 0;   // The report that is printing.
  HWND parent;         // Its print job's owner.
  int calls = 0;       // Rows the function was called for.
  int cancel_at = 0;   // Press Cancel at this call.
  int16_t nested_result = -1;
  int16_t destroy_result = -1;
  bool parent_enabled_inside = true;
};
Inside g_inside;

int16_t PrintOtherReport(QXUSER, QXTABLE, char* text) {
  if (++g_inside.calls == 1) g_inside.nested_result = RPT_PRINTREPORT(g_inside.other, 1);
  std::strcpy(text, "row");
  return 1;
}

int16_t FreeTheRunningReport(QXUSER, QXTABLE, char* text) {
  if (++g_inside.calls == 1) {
    g_inside.destroy_result = RPT_DESTROY(g_inside.self);
    g_inside.nested_result = RPT_PRINTREPORT(g_inside.self, 1);
  }
  std::strcpy(text, "row");
  return 1;
}

int16_t LookAtTheOwner(QXUSER, QXTABLE, char* text) {
  ++g_inside.calls;
  g_inside.parent_enabled_inside = IsWindowEnabled(g_inside.parent) != FALSE;
  std::strcpy(text, "row");
  return 1;
}

// Cancel as a person presses it: a command posted to the printing dialog,
// which the print job's abort procedure dispatches.
int16_t PressCancel(QXUSER, QXTABLE, char* text) {
  if (++g_inside.calls == g_inside.cancel_at) {
    PostMessage(ProgressDialog(), WM_COMMAND, IDCANCEL, 0);
  }
  std::strcpy(text, "row");
  return 1;
}

// 500 bytes without a terminator.
int16_t FillTheWholeBuffer(QXUSER, QXTABLE, char* text) {
  std::memset(text, 'w', 500);
  return 1;
}

class ReportFaultTest : public ReportTest {
 protected:
  ReportFaultTest() { g_inside = Inside{}; }

  QXREPORT DetailsWith(QXREPORTUSERFUNC function, HWND parent = HWND()) {
    const QXREPORT report = NewReport(parent);
    Size(report, QXRPT_Detail, 20);
    const LOGFONT font = Font();
    int16_t ok = 1;
    EXPECT_EQ(RPT_ADDUSERFUNC(report, QXRPT_Detail, function, 0, 0, 200, 20, DT_SINGLELINE, kBlack,
                              &font, &ok),
              1);
    Column(report, QXRPT_Detail, "Name", "Asis", 300, 0);
    OpenItems(report);
    g_inside.self = report;
    g_inside.parent = parent;
    return report;
  }
};

// A second print while one runs gets no job, shows no dialog, and does not
// end the job that runs.
TEST_F(ReportFaultTest, APrintFromInsideARunIsRefusedAndLeavesTheRunAlone) {
  MakeItems(kItems, "Number", Rows(60));
  g_inside.other = NewReport();
  const QXREPORT report = DetailsWith(&PrintOtherReport);
  const PrintedDocument document = Print(report);
  EXPECT_EQ(g_inside.nested_result, 0);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_FALSE(document.aborted);
  const Pages pages = PageTexts(document);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].back(), "Item 60");
}

// The print dialog runs a loop of its own: a Print from a message it
// dispatches finds the job already starting.
TEST_F(ReportFaultTest, APrintFromInsideThePrintDialogIsRefused) {
  MakeItems(kItems, "Number", Rows(2));
  const HWND parent = MakeWindow();
  const QXREPORT other = NewReport(parent);
  const QXREPORT report = DetailsWith(&LookAtTheOwner, parent);
  std::vector<HWND> owners;
  int16_t nested = -1;
  SetPrintDlgHook([&](const PrintDlgCall& call) {
    ++dialogs_;
    owners.push_back(call.owner);
    if (dialogs_ == 1) nested = RPT_PRINTREPORT(other, 1);
    return answer_;
  });
  const PrintedDocument document = Print(report);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(owners, std::vector<HWND>{parent});
  EXPECT_EQ(PageTexts(document), (Pages{{"row", "Item 1", "row", "Item 2"}}));
}

// The owner is disabled while the job runs and gets back the state it had:
// a desk dialog printing with the main window as parent leaves the main
// window disabled under the dialog's own modal loop.
TEST_F(ReportFaultTest, TheOwnerGetsBackTheEnabledStateItHadBeforeTheJob) {
  MakeItems(kItems, "Number", Rows(2));
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    const HWND parent = MakeWindow();
    EnableWindow(parent, enabled ? TRUE : FALSE);
    const QXREPORT report = DetailsWith(&LookAtTheOwner, parent);
    Print(report);
    EXPECT_GT(g_inside.calls, 0);
    EXPECT_FALSE(g_inside.parent_enabled_inside);
    EXPECT_EQ(IsWindowEnabled(parent) != FALSE, enabled);
    RPT_CLOSECATALOG(report);
    MakeItems(kItems, "Number", Rows(2));
  }
}

TEST_F(ReportFaultTest, CancelStopsTheDrawingAndAbortsTheDocument) {
  MakeItems(kItems, "Number", Rows(100));
  g_inside.cancel_at = 50;
  const QXREPORT report = DetailsWith(&PressCancel);
  const PrintedDocument document = Print(report);
  EXPECT_TRUE(document.aborted);
  EXPECT_EQ(document.path, "");
  EXPECT_EQ(FolderFiles(), Texts{});
  // Page 1 was drawn before the layout of page 2 met the Cancel.
  EXPECT_LT(g_inside.calls, 100);
  EXPECT_EQ(ProgressDialog(), HWND());
}

// The quit a program's loop is waiting for comes through the job's message
// pump: it stays on the queue, and the printing stops.
TEST_F(ReportFaultTest, AQuitMessageDuringTheRunStaysQueuedAndStopsThePrinting) {
  MakeItems(kItems, "Number", Rows(3));
  const QXREPORT report = DetailsWith(&LookAtTheOwner);
  PostQuitMessage(7);
  const PrintedDocument document = Print(report);
  EXPECT_TRUE(document.aborted);
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7);
}

// A report whose call is running is not freed or printed under it, whether
// the call comes from the program's function or from the error procedure's
// box.
TEST_F(ReportFaultTest, AReportInUseIsNeitherFreedNorPrintedAgain) {
  MakeItems(kItems, "Number", Rows(3));
  const QXREPORT report = DetailsWith(&FreeTheRunningReport);
  const PrintedDocument document = Print(report);
  EXPECT_EQ(g_inside.destroy_result, 0);
  EXPECT_EQ(g_inside.nested_result, 0);
  EXPECT_EQ(TakeMessages(),
            (Texts{"RPT_Destroy: The report is in use and cannot be freed or printed now.",
                   "RPT_PrintReport: The report is in use and cannot be freed or printed now."}));
  EXPECT_EQ(PageTexts(document), (Pages{{"row", "Item 1", "row", "Item 2", "row", "Item 3"}}));
  EXPECT_EQ(RPT_DESTROY(report), 1);
  reports_.clear();
}

QXREPORT g_report_to_free = 0;
int16_t g_free_result = -1;
void FreeFromTheErrorProcedure(const char* /*text*/) {
  g_free_result = RPT_DESTROY(g_report_to_free);
}

TEST_F(ReportFaultTest, TheErrorProcedureCannotFreeTheReportWhoseCallReportsToIt) {
  g_report_to_free = RPT_INIT(&FreeFromTheErrorProcedure, nullptr);
  ASSERT_NE(g_report_to_free, 0);
  int16_t ok = 1;
  EXPECT_EQ(RPT_ADDLINE(g_report_to_free, 9, 0, 0, 1, 1, 1, 0, kBlack, &ok), 0);
  EXPECT_EQ(g_free_result, 0);
  // The refusal, raised inside the error procedure, goes to a box.
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text,
            "RPT_Destroy: The report is in use and cannot be freed or printed now.");
  EXPECT_EQ(RPT_DESTROY(g_report_to_free), 1);
}

// A memo's length is not read before a row is fetched: every detail shows
// its own memo, one below the other.
TEST_F(ReportFaultTest, MemoColumnsPrintTheirRowsTexts) {
  MakeItems({{"Number", QXType_Numeric, 5, 0}, {"Notes", QXType_Memo, 10, 0}}, "Number",
            {"Number = 1, Notes = ^Short^", "Number = 2, Notes = ^" + std::string(300, 'm') + "^",
             "Number = 3"});
  const QXREPORT report = NewReport();
  Size(report, QXRPT_Detail, 20);
  Column(report, QXRPT_Detail, "Notes", "Asis", 0, 0, 700);
  OpenItems(report);
  const PrintedDocument document = Print(report);
  // The third row's empty memo draws nothing.
  EXPECT_EQ(PageTexts(document), (Pages{{"Short", std::string(300, 'm')}}));
  ASSERT_EQ(document.page_calls.at(0).size(), 2u);
  EXPECT_LT(document.page_calls[0][0].rect.top, document.page_calls[0][1].rect.top);
  EXPECT_EQ(TakeMessages(), Texts{});
  EXPECT_EQ(TakeDelivered(), Texts{});
}

// A qualified name of 81 characters finds its column; an unknown column
// says so once per run, not once per row.
TEST_F(ReportFaultTest, ColumnNamesUpTo81CharactersWorkAndUnknownOnesAreReportedOnce) {
  const std::string table(40, 'T');
  const std::string column(40, 'C');
  const auto make = [&] {
    MakeItems({{"Number", QXType_Numeric, 5, 0}, {column.c_str(), QXType_Character, 10, 0}},
              "Number", {"Number = 1, " + column + " = one", "Number = 2, " + column + " = two"},
              table.c_str());
  };
  make();
  const QXREPORT report = NewReport();
  Size(report, QXRPT_Detail, 20);
  Column(report, QXRPT_Detail, (table + "." + column).c_str(), "Upper case", 0, 0);
  OpenItems(report, table.c_str());
  EXPECT_EQ(PageTexts(Print(report)), (Pages{{"ONE", "TWO"}}));
  EXPECT_EQ(TakeMessages(), Texts{});

  make();
  const QXREPORT unknown = NewReport();
  Size(unknown, QXRPT_Detail, 20);
  Column(unknown, QXRPT_Detail, "Missing", "Asis", 0, 0);
  Text(unknown, QXRPT_Detail, "never", 300, 0);
  OpenItems(unknown, table.c_str());
  Print(unknown);
  EXPECT_EQ(TakeMessages(), Texts{"Database error running report - invalid memory handle"});
}

TEST_F(ReportFaultTest, AFunctionsTextIsTakenToTheBuffersSize) {
  MakeItems(kItems, "Number", Rows(1));
  const QXREPORT report = DetailsWith(&FillTheWholeBuffer);
  const Pages pages = PageTexts(Print(report));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][0], std::string(499, 'w'));
}

// "Asis", the desk's format for every column, is no date picture: dates
// show in the session's default picture.
TEST_F(ReportFaultTest, DatesWithAFormatThatIsNoPictureShowInTheDefaultPicture) {
  MakeItems({{"Number", QXType_Numeric, 5, 0}, {"Due", QXType_Date, 8, 0}}, "Number",
            {"Number = 1, Due = 20240305", "Number = 2"});
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD/MM/YYYY"), 1);
  const QXREPORT report = NewReport();
  Size(report, QXRPT_Detail, 20);
  Column(report, QXRPT_Detail, "Due", "Asis", 0, 0, 150);
  Column(report, QXRPT_Detail, "Due", "Mmm D, YYYY", 200, 0, 150);
  Column(report, QXRPT_Detail, "Due", "", 400, 0, 150);
  OpenItems(report);
  EXPECT_EQ(PageTexts(Print(report)), (Pages{{"05/03/2024", "Mar 5, 2024", "20240305"}}));
  EXPECT_EQ(TakeMessages(), Texts{});
}

}  // namespace
}  // namespace quil::report::test
