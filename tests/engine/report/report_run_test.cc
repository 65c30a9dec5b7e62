// The report run through the exports: rows walked into detail bands, page
// headers and footers, group breaks, totals, page numbers and ranges, bands
// that do not fit, bands side by side -- read back from the drawing log of
// each printed page and from the PDF file with pdftotext.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/report/report_fixture.h"
#include "tests/support/pdf_pages.h"

namespace quil::report::test {
namespace {

using Pages = std::vector<std::vector<std::string>>;

std::vector<std::string> NumberedRows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) {
    rows.push_back("Number = " + std::to_string(i) + ", Name = ^Item " + std::to_string(i) + "^");
  }
  return rows;
}

const std::vector<ColumnSpec> kNumberedItems = {{"Number", QXType_Numeric, 5, 0},
                                                {"Name", QXType_Character, 20, 0}};

using ReportRunTest = ReportTest;

TEST_F(ReportRunTest, SmokeOneRow) {
  MakeItems(kNumberedItems, "Number", NumberedRows(1));
  const QXREPORT report = NewReport();
  Size(report, QXRPT_PageHeader, 40);
  Size(report, QXRPT_Detail, 20);
  Size(report, QXRPT_PageFooter, 30);
  Text(report, QXRPT_PageHeader, "Items", 0, 0);
  Column(report, QXRPT_Detail, "Name", "Asis", 0, 0);
  Text(report, QXRPT_PageFooter, "End", 0, 0);
  OpenItems(report);
  const PrintedDocument document = Print(report);
  EXPECT_EQ(PageTexts(document), (Pages{{"Items", "Item 1", "End"}}));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(TakeDelivered(), std::vector<std::string>{});
  EXPECT_EQ(quil::test::PdfPageTexts(document.path).size(), 1u) << document.path;
}

}  // namespace
}  // namespace quil::report::test
