/*
 * Gives each report test a clean world and turns the report exports into checked helper calls. The
 * constructor empties the process-wide logs, points printing at a folder under the test's own
 * directory and answers the print dialog with answer_; the destructor undoes this. A test usually
 * goes from MakeItems to NewReport, adds sections and objects, binds the table with OpenItems and
 * ends in Print, whose document PageTexts reduces to texts. Messages and printed documents gather
 * in shared lists, and a Take call both reads and empties its list.
 */
#include "tests/engine/report/report_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace quil::report::test {
namespace {

// The error procedure takes no context, so what it keeps is the process's.
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}
// Runs as the error procedure of reports made by NewReport; the text is copied, so the caller's
// buffer need not outlive the call.
void KeepMessage(const char* text) {
  Messages().emplace_back(text);
}

}  // namespace

ReportTest::ReportTest() : SessionTest("REPORTS", quil::test::Delivery::kReported) {
  Messages().clear();
  quil::test::DeliveredReports::Clear();
  setenv("QUIL_PRINT_DIR", dir_.file("print").c_str(), 1);
  LogPrintedPages(true);
  // Throws away documents logged before this test, so that they cannot be counted as its own.
  TakePrintedDocuments();
  answer_.printer = kPdfPrinterDevice;
  // The hook reads answer_ when the dialog is asked for, so a test may change the page range at
  // any time before Print. It captures this, which is why the destructor has to remove it.
  SetPrintDlgHook([this](const PrintDlgCall&) {
    ++dialogs_;
    return answer_;
  });
}

// Reports go before windows because a report may have been given one of the windows as its parent.
ReportTest::~ReportTest() {
  for (QXREPORT report : reports_)
    RPT_DESTROY(report);
  for (HWND window : windows_)
    DestroyWindow(window);
  SetPrintDlgHook(nullptr);
  LogPrintedPages(false);
  TakePrintedDocuments();
  unsetenv("QUIL_PRINT_DIR");
  Messages().clear();
  quil::test::DeliveredReports::Clear();
}

// The ASSERT macros leave only this function, not the test: after a failure here the test body
// still runs on, with a table that may be missing or half filled.
void ReportTest::MakeItems(const std::vector<ColumnSpec>& columns, const char* primary_key,
                           const std::vector<std::string>& rows, const char* table_name) {
  // Every catalog made here has the same name, so the one before must be unloaded first.
  if (catalogs_ > 0) {
    ASSERT_EQ(DB_UNLOADCATALOG(user_, "SHOP"), 1) << testing::PrintToString(TakeDelivered());
  }
  // The counter is raised before use, so the first folder is "catalog1"; the snapshot test looks
  // for its files under that name.
  const std::filesystem::path folder = dir_.path() / ("catalog" + std::to_string(++catalogs_));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "SHOP.SC").string();
  quil::test::TableSpec spec{
      .name = table_name, .file = "ITEMS.DBF", .index = "ITEMS", .columns = columns};
  if (primary_key != nullptr) spec.primary_key = primary_key;
  // WriteCatalog answers with an error text, and an empty one means success.
  ASSERT_EQ(quil::test::WriteCatalog(user_, "SHOP", file, {spec}), "")
      << testing::PrintToString(TakeDelivered());
  ASSERT_EQ(DB_LOADCATALOG(user_, "SHOP", file.c_str()), 1);
  ASSERT_EQ(DB_OPENCATALOG(user_, "SHOP"), 1) << testing::PrintToString(TakeDelivered());
  const QXTABLE items = DB_OPENTABLE(user_, table_name);
  ASSERT_NE(items, 0);
  for (const std::string& row : rows) {
    ASSERT_EQ(DB_ADDROW(user_, items, row.c_str()), 1)
        << row << testing::PrintToString(TakeDelivered());
  }
  ASSERT_EQ(DB_CLOSETABLE(user_, items), 1);
}

QXREPORT ReportTest::NewReport(HWND parent) {
  const QXREPORT report = RPT_INIT(KeepMessage, parent);
  EXPECT_NE(report, 0);
  // Recorded before the page size is set, so the report is destroyed with the test even if that
  // call fails.
  reports_.push_back(report);
  EXPECT_EQ(RPT_SETPAGESIZE(report, kPageWidth, kPageHeight, 0, 0), 1);
  return report;
}

void ReportTest::OpenItems(QXREPORT report, const char* table) {
  ASSERT_EQ(RPT_OPENCATALOG(report, user_, "SHOP", table), 1)
      << testing::PrintToString(TakeDelivered());
}

HWND ReportTest::MakeWindow() {
  WNDCLASS window_class;
  window_class.lpfnWndProc = &DefWindowProc;
  window_class.lpszClassName = "ReportTestWindow";
  RegisterClass(&window_class);
  const HWND window = CreateWindow("ReportTestWindow", "Desk", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                   nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(window);
  windows_.push_back(window);
  return window;
}

void ReportTest::Text(QXREPORT report, int16_t section, const char* text, int16_t x, int16_t y,
                      int16_t width, int16_t height) {
  const LOGFONT font = Font();
  // The object calls do nothing when the flag is 0, so it starts at 1. A flag per call keeps one
  // failed object from silencing the next.
  int16_t ok = 1;
  EXPECT_EQ(RPT_ADDTEXT(report, section, text, x, y, width, height, DT_SINGLELINE | DT_NOCLIP,
                        kBlack, &font, &ok),
            1)
      << text;
  EXPECT_EQ(ok, 1);
}

void ReportTest::Column(QXREPORT report, int16_t section, const char* column, const char* format,
                        int16_t x, int16_t y, int16_t width) {
  const LOGFONT font = Font();
  int16_t ok = 1;
  EXPECT_EQ(RPT_ADDDBCOL(report, section, column, format, x, y, width, 20,
                         DT_SINGLELINE | DT_NOCLIP, kBlack, &font, &ok),
            1)
      << column;
  EXPECT_EQ(ok, 1);
}

// Takes the height first, since most bands use the default width; the export wants the width
// first.
void ReportTest::Size(QXREPORT report, int16_t section, int16_t height, int16_t width) {
  EXPECT_EQ(RPT_SETSECTIONSIZE(report, section, width, height), 1);
}

PrintedDocument ReportTest::Print(QXREPORT report, int16_t first_page_number) {
  TakePrintedDocuments();
  RPT_PRINTREPORT(report, first_page_number);
  std::vector<PrintedDocument> printed = TakePrintedDocuments();
  EXPECT_EQ(printed.size(), 1u);
  // Without a document the expectation above has already failed, and an empty one lets the caller
  // carry on.
  return printed.empty() ? PrintedDocument{} : std::move(printed.front());
}

std::vector<std::vector<std::string>> ReportTest::PageTexts(const PrintedDocument& document) {
  std::vector<std::vector<std::string>> pages;
  for (const std::vector<DrawCall>& calls : document.page_calls) {
    // A page gets its entry even if it draws no text, so the index of an entry is still the index
    // of its page.
    std::vector<std::string>& texts = pages.emplace_back();
    for (const DrawCall& call : calls) {
      if (call.op == "DrawText") texts.push_back(call.text);
    }
  }
  return pages;
}

std::vector<std::string> ReportTest::FolderFiles() const {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code argument a folder that does not exist yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "print", error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ReportTest::TakeMessages() {
  return std::exchange(Messages(), {});
}

std::vector<std::string> ReportTest::TakeDelivered() {
  return quil::test::DeliveredReports::Take();
}

LOGFONT ReportTest::Font(int points, const char* face) {
  LOGFONT font;
  font.lfHeight = static_cast<int16_t>(points);
  font.lfWeight = FW_NORMAL;
  // Stops at LF_FACESIZE - 1 characters, which keeps the last place for the terminator.
  for (int i = 0; face[i] != '\0' && i < LF_FACESIZE - 1; ++i)
    font.lfFaceName[i] = face[i];
  return font;
}

}  // namespace quil::report::test
