// The report run through the exports: rows walked into detail bands, page
// headers and footers, group breaks, totals, page numbers and ranges, bands
// that do not fit, bands side by side -- read back from the drawing log of
// each printed page and from the PDF file with pdftotext.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/report/report_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/pdf_pages.h"

namespace quil::report::test {
namespace {

using Pages = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

const std::vector<ColumnSpec> kNumberedItems = {{"Number", QXType_Numeric, 5, 0},
                                                {"Name", QXType_Character, 20, 0}};

std::vector<std::string> NumberedRows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i)
    rows.push_back("Number = " + std::to_string(i) + ", Name = ^Item " + std::to_string(i) + "^");
  return rows;
}

// The listing every paging test prints: a page header of 40 units, details
// of 20, a report footer of 20 and a page footer of 30 on a page of 1000,
// so a page holds 46 details.
constexpr int kDetailsPerPage = 46;

class ReportRunTest : public ReportTest {
 protected:
  QXREPORT Listing(HWND parent = HWND()) {
    const QXREPORT report = NewReport(parent);
    Size(report, QXRPT_PageHeader, 40);
    Size(report, QXRPT_Detail, 20);
    Size(report, QXRPT_ReportFooter, 20);
    Size(report, QXRPT_PageFooter, 30);
    Text(report, QXRPT_PageHeader, "Head", 0, 0);
    Column(report, QXRPT_Detail, "Name", "Asis", 0, 0);
    Text(report, QXRPT_ReportFooter, "The end", 0, 0);
    Text(report, QXRPT_PageFooter, "Foot", 0, 0);
    return report;
  }

  // What the listing prints for `rows` numbered rows: a report footer that
  // does not fit goes alone to a page of its own, without a page header.
  static Pages ListingPages(int rows) {
    Pages pages{{"Head"}};
    int details = 0;
    for (int i = 1; i <= rows; ++i) {
      if (details == kDetailsPerPage) {
        pages.back().push_back("Foot");
        pages.push_back({"Head"});
        details = 0;
      }
      pages.back().push_back("Item " + std::to_string(i));
      ++details;
    }
    if (details == kDetailsPerPage) {
      pages.back().push_back("Foot");
      pages.push_back({});
    }
    pages.back().push_back("The end");
    pages.back().push_back("Foot");
    return pages;
  }
};

// Every row prints one detail, in order, however many pages they fill; a
// detail that does not fit ends the page with its footer and starts the
// next with its header.
TEST_F(ReportRunTest, EveryRowPrintsOneDetailOverAsManyPagesAsItNeeds) {
  struct Case {
    const char* what;
    int rows;
  };
  const Case cases[] = {
      {"no rows", 0},
      {"one row", 1},
      {"two rows", 2},
      {"a page full, the report footer on a page of its own", kDetailsPerPage},
      {"three pages", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeItems(kNumberedItems, "Number", NumberedRows(c.rows));
    const QXREPORT report = Listing();
    OpenItems(report);
    const PrintedDocument document = Print(report);
    EXPECT_FALSE(document.aborted);
    EXPECT_EQ(PageTexts(document), ListingPages(c.rows));
    EXPECT_EQ(TakeMessages(), Texts{});
    EXPECT_EQ(TakeDelivered(), Texts{});
  }
}

// What a person reads in the PDF file: every page's words in the order they
// were printed, nothing of one page on another.
TEST_F(ReportRunTest, ThePdfOfAMultiPageReportReadsBackInOrder) {
  MakeItems(kNumberedItems, "Number", NumberedRows(100));
  const QXREPORT report = Listing();
  OpenItems(report);
  const PrintedDocument document = Print(report);
  const std::vector<std::string> pdf = quil::test::PdfPageTexts(document.path);
  const Pages expected = ListingPages(100);
  ASSERT_EQ(pdf.size(), expected.size()) << document.path;
  for (std::size_t page = 0; page < pdf.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    std::size_t at = 0;
    for (const std::string& text : expected[page]) {
      // "Item 1" must not be found inside "Item 10": whole lines only.
      const std::size_t found = pdf[page].find(text + "\n", at);
      ASSERT_NE(found, std::string::npos) << text << " in\n" << pdf[page];
      at = found + text.size();
    }
  }
  EXPECT_EQ(pdf[0].find("Item 47\n"), std::string::npos);
}

// Rows A, B and C whose group column reads x, x, y (or Smith, SMITH, Jones:
// letter case makes no group).
TEST_F(ReportRunTest, GroupBandsPrintWhereTheirColumnChanges) {
  struct Case {
    const char* what;
    const char* kinds[3];
    int16_t kind;  // 1 header, 0 footer.
    Texts texts;
  };
  const Case cases[] = {
      {"a footer shows the last row of its group",
       {"x", "x", "y"},
       0,
       {"A", "B", "Group", "B", "2", "C", "Group", "C", "1", "All", "3"}},
      // A header's total resets right after the header: it shows the rows of
      // the group before.
      {"a header shows the first row of its group",
       {"x", "x", "y"},
       1,
       {"Group", "A", "0", "A", "B", "Group", "C", "2", "C", "All", "3"}},
      {"letter case makes no break",
       {"Smith", "SMITH", "Jones"},
       0,
       {"A", "B", "Group", "B", "2", "C", "Group", "C", "1", "All", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeItems({{"Number", QXType_Numeric, 5, 0},
               {"Name", QXType_Character, 10, 0},
               {"Kind", QXType_Character, 10, 0}},
              "Number",
              {std::string("Number = 1, Name = A, Kind = ") + c.kinds[0],
               std::string("Number = 2, Name = B, Kind = ") + c.kinds[1],
               std::string("Number = 3, Name = C, Kind = ") + c.kinds[2]});
    const QXREPORT report = NewReport();
    const int16_t group = RPT_CREATEGROUP(report, "Kind", c.kind);
    ASSERT_EQ(group, QXRPT_FirstGroup);
    Size(report, QXRPT_Detail, 20);
    Size(report, group, 20);
    Size(report, QXRPT_ReportFooter, 20);
    Column(report, QXRPT_Detail, "Name", "Asis", 0, 0);
    Text(report, group, "Group", 0, 0);
    Column(report, group, "Name", "", 200, 0);
    const LOGFONT font = Font();
    int16_t ok = 1;
    // Rows of the group, and of the report.
    RPT_ADDCOUNT(report, group, "Name", "0 (General)", 400, 0, 100, 20, DT_SINGLELINE, kBlack,
                 &font, group, &ok);
    Text(report, QXRPT_ReportFooter, "All", 0, 0);
    RPT_ADDCOUNT(report, QXRPT_ReportFooter, "Name", "0 (General)", 400, 0, 100, 20, DT_SINGLELINE,
                 kBlack, &font, 0, &ok);
    ASSERT_EQ(ok, 1);
    OpenItems(report);
    EXPECT_EQ(PageTexts(Print(report)), Pages{c.texts});
    EXPECT_EQ(TakeMessages(), Texts{});
  }
}

// The five totals over 1.50, 2.25, an empty amount and 4.00: the empty one
// counts as 0 and is counted.
TEST_F(ReportRunTest, TotalsRunOverTheRowsTheirSectionSees) {
  MakeItems({{"Number", QXType_Numeric, 5, 0}, {"Amount", QXType_Numeric, 8, 2}}, "Number",
            {"Number = 1, Amount = 1.5", "Number = 2, Amount = 2.25", "Number = 3",
             "Number = 4, Amount = 4"});
  const QXREPORT report = NewReport();
  Size(report, QXRPT_Detail, 20);
  Size(report, QXRPT_ReportFooter, 20);
  const LOGFONT font = Font();
  int16_t ok = 1;
  int16_t x = 0;
  for (auto add : {&RPT_ADDSUM, &RPT_ADDCOUNT, &RPT_ADDAVG, &RPT_ADDMIN, &RPT_ADDMAX}) {
    add(report, QXRPT_ReportFooter, "Amount", "0 (General)", x, 0, 100, 20, DT_SINGLELINE, kBlack,
        &font, 0, &ok);
    x = static_cast<int16_t>(x + 120);
  }
  ASSERT_EQ(ok, 1);
  OpenItems(report);
  EXPECT_EQ(PageTexts(Print(report)), (Pages{{"7.75", "4", "1.94", "0.00", "4.00"}}));
  EXPECT_EQ(TakeMessages(), Texts{});
}

// A page footer's count restarts at every page with reset code 2 and runs
// over the whole report with a code the run never raises.
TEST_F(ReportRunTest, ResetCodesRestartTotalsAtPageStartsOrNever) {
  MakeItems(kNumberedItems, "Number", NumberedRows(100));
  const QXREPORT report = Listing();
  const LOGFONT font = Font();
  int16_t ok = 1;
  RPT_ADDCOUNT(report, QXRPT_PageFooter, "Number", "0 (General)", 300, 0, 100, 20, DT_SINGLELINE,
               kBlack, &font, 2, &ok);
  RPT_ADDCOUNT(report, QXRPT_PageFooter, "Number", "0 (General)", 500, 0, 100, 20, DT_SINGLELINE,
               kBlack, &font, 0, &ok);
  ASSERT_EQ(ok, 1);
  OpenItems(report);
  const Pages pages = PageTexts(Print(report));
  ASSERT_EQ(pages.size(), 3u);
  const auto footer = [](const Texts& page) { return Texts(page.end() - 3, page.end()); };
  EXPECT_EQ(footer(pages[0]), (Texts{"Foot", "46", "46"}));
  EXPECT_EQ(footer(pages[1]), (Texts{"Foot", "46", "92"}));
  EXPECT_EQ(footer(pages[2]), (Texts{"Foot", "8", "100"}));
}

TEST_F(ReportRunTest, PageNumbersCountFromTheFirstNumberAndOnlyTheRangeIsDrawn) {
  struct Case {
    const char* what;
    int16_t first_number;
    UINT from, to;
    Texts numbers;
  };
  const Case cases[] = {
      {"all pages from 1", 1, 0, 0, {"1", "2", "3"}},
      {"all pages from 5", 5, 0, 0, {"5", "6", "7"}},
      {"pages 2 to 3: page 1 is laid out, never drawn", 1, 2, 3, {"2", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeItems(kNumberedItems, "Number", NumberedRows(100));
    const QXREPORT report = Listing();
    const LOGFONT font = Font();
    int16_t ok = 1;
    RPT_ADDPAGENUM(report, QXRPT_PageHeader, "0 (General)", 600, 0, 100, 20, DT_SINGLELINE, kBlack,
                   &font, &ok);
    ASSERT_EQ(ok, 1);
    OpenItems(report);
    answer_.from_page = c.from;
    answer_.to_page = c.to;
    const PrintedDocument document = Print(report, c.first_number);
    const Pages pages = PageTexts(document);
    Texts numbers;
    for (const Texts& page : pages)
      numbers.push_back(page.at(1));
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(document.pages, static_cast<int>(c.numbers.size()));
    if (c.from == 2) {
      EXPECT_EQ(pages[0].at(2), "Item 47");
    }
  }
}

// A detail 250 wide on a page 770 wide: three across, then the next line.
TEST_F(ReportRunTest, NarrowDetailsStandSideBySide) {
  MakeItems(kNumberedItems, "Number", NumberedRows(4));
  const QXREPORT report = NewReport();
  Size(report, QXRPT_Detail, 20, 250);
  Column(report, QXRPT_Detail, "Name", "Asis", 0, 0, 200);
  OpenItems(report);
  const PrintedDocument document = Print(report);
  ASSERT_EQ(document.page_calls.size(), 1u);
  std::vector<RECT> places;
  for (const DrawCall& call : document.page_calls[0])
    places.push_back(call.rect);
  ASSERT_EQ(places.size(), 4u);
  const int step = places[1].left - places[0].left;
  EXPECT_GT(step, 0);
  EXPECT_NEAR(places[2].left - places[1].left, step, 1);
  EXPECT_EQ(places[1].top, places[0].top);
  EXPECT_EQ(places[2].top, places[0].top);
  EXPECT_EQ(places[3].left, places[0].left);
  EXPECT_GT(places[3].top, places[0].top);
}

// A value a Sum cannot add ends the layout: the pages drawn so far are
// printed and the document ends normally.
TEST_F(ReportRunTest, ASumOverTextEndsTheLayoutAndTheDocumentNormally) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 60; ++i) {
    rows.push_back("Number = " + std::to_string(i) + ", Name = ^Item " + std::to_string(i) +
                   "^, Qty = " + (i == 60 ? "x" : "1"));
  }
  MakeItems({{"Number", QXType_Numeric, 5, 0},
             {"Name", QXType_Character, 20, 0},
             {"Qty", QXType_Character, 5, 0}},
            "Number", rows);
  const QXREPORT report = Listing();
  const LOGFONT font = Font();
  int16_t ok = 1;
  RPT_ADDSUM(report, QXRPT_Detail, "Qty", "0 (General)", 300, 0, 100, 20, DT_SINGLELINE, kBlack,
             &font, 0, &ok);
  ASSERT_EQ(ok, 1);
  OpenItems(report);
  const PrintedDocument document = Print(report);
  EXPECT_FALSE(document.aborted);
  EXPECT_NE(document.path, "");
  const Pages pages = PageTexts(document);
  ASSERT_GE(pages.size(), 1u);
  EXPECT_EQ(pages[0].front(), "Head");
  EXPECT_EQ(pages[0].back(), "Foot");
  EXPECT_EQ(TakeMessages(),
            Texts{"Database value \"x\" is not a valid numeric item for a report sum."});
}

// A report never bound to a table prints the bands of an empty table, each
// stopping at its first column object.
TEST_F(ReportRunTest, AReportWithoutATableStopsEachBandAtItsFirstColumn) {
  const QXREPORT report = NewReport();
  Size(report, QXRPT_PageHeader, 40);
  Size(report, QXRPT_ReportFooter, 20);
  Text(report, QXRPT_PageHeader, "Head", 0, 0);
  Column(report, QXRPT_PageHeader, "Name", "Asis", 200, 0);
  Text(report, QXRPT_PageHeader, "never", 400, 0);
  Text(report, QXRPT_ReportFooter, "The end", 0, 0);
  EXPECT_EQ(PageTexts(Print(report)), (Pages{{"Head", "The end"}}));
  EXPECT_EQ(TakeMessages(), Texts{});
}

// A page of a grouped report as a person sees it: bands, fonts, lines and
// boxes where they belong, compared with the picture in tests/data that a
// person has looked at (tests/data/README).
TEST_F(ReportRunTest, AGroupedReportPageLooksAsItsReferencePicture) {
  const char* kinds[] = {"Hardware", "Network", "Software"};
  std::vector<std::string> rows;
  for (int i = 1; i <= 45; ++i) {
    rows.push_back("Number = " + std::to_string(i) + ", Name = ^Request " + std::to_string(i) +
                   "^, Kind = " + kinds[(i - 1) / 15] + ", Hours = " + std::to_string(i % 7) +
                   ".5, Done = " + (i % 3 == 0 ? "T" : "F") + ", Due = 199403" +
                   (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1));
  }
  MakeItems({{"Number", QXType_Numeric, 5, 0},
             {"Name", QXType_Character, 20, 0},
             {"Kind", QXType_Character, 10, 0},
             {"Hours", QXType_Numeric, 6, 1},
             {"Done", QXType_Logical, 1, 0},
             {"Due", QXType_Date, 8, 0}},
            "Number", rows);
  const QXREPORT report = NewReport();
  ASSERT_EQ(RPT_SETDLGTEXT(report, "Requests by kind"), 1);
  const int16_t group = RPT_CREATEGROUP(report, "Kind", 1);
  const int16_t totals = RPT_CREATEGROUP(report, "Kind", 0);
  Size(report, QXRPT_ReportHeader, 60);
  Size(report, QXRPT_PageHeader, 40);
  Size(report, QXRPT_Detail, 20);
  Size(report, group, 36);
  Size(report, totals, 30);
  Size(report, QXRPT_PageFooter, 30);
  Size(report, QXRPT_ReportFooter, 40);
  const LOGFONT title = [] {
    LOGFONT font = Font(16, "MS Serif");
    font.lfWeight = FW_BOLD;
    return font;
  }();
  const LOGFONT bold = [] {
    LOGFONT font = Font(10);
    font.lfWeight = FW_BOLD;
    return font;
  }();
  const LOGFONT italic = [] {
    LOGFONT font = Font(9);
    font.lfItalic = 1;
    return font;
  }();
  const LOGFONT body = Font(10);
  constexpr UINT kLine = DT_SINGLELINE | DT_NOCLIP;
  int16_t ok = 1;
  RPT_ADDTEXT(report, QXRPT_ReportHeader, "Support Desk - Requests by Kind", 0, 10, kPageWidth, 40,
              kLine | DT_CENTER, kBlack, &title, &ok);
  RPT_ADDRECT(report, QXRPT_ReportHeader, 0, 0, kPageWidth, 56, 2, PS_SOLID, 0x00FFFFFF, &ok);
  const char* headings[] = {"No.", "Request", "Hours", "Done", "Due"};
  const int16_t columns[] = {0, 70, 330, 440, 540};
  for (int i = 0; i < 5; ++i) {
    RPT_ADDTEXT(report, QXRPT_PageHeader, headings[i], columns[i], 10, 100, 20, kLine, kBlack,
                &bold, &ok);
  }
  RPT_ADDLINE(report, QXRPT_PageHeader, 0, 36, kPageWidth, 36, 1, PS_SOLID, kBlack, &ok);
  RPT_ADDRECT(report, group, 0, 6, kPageWidth, 26, 1, PS_SOLID, RGB(220, 220, 220), &ok);
  RPT_ADDDBCOL(report, group, "Kind", "Upper case", 10, 8, 300, 20, kLine, kBlack, &bold, &ok);
  RPT_ADDDBCOL(report, QXRPT_Detail, "Number", "0 (General)", 0, 0, 50, 20, kLine | DT_RIGHT,
               kBlack, &body, &ok);
  RPT_ADDDBCOL(report, QXRPT_Detail, "Name", "Asis", 70, 0, 250, 20, kLine, kBlack, &body, &ok);
  RPT_ADDDBCOL(report, QXRPT_Detail, "Hours", "#,##0", 330, 0, 80, 20, kLine | DT_RIGHT,
               RGB(0, 0, 160), &body, &ok);
  RPT_ADDDBCOL(report, QXRPT_Detail, "Done", "Yes / No", 440, 0, 80, 20, kLine, kBlack, &body, &ok);
  RPT_ADDDBCOL(report, QXRPT_Detail, "Due", "DD/MM/YYYY", 540, 0, 150, 20, kLine, kBlack, &body,
               &ok);
  RPT_ADDTEXT(report, totals, "Hours of the kind", 70, 4, 250, 20, kLine, kBlack, &italic, &ok);
  RPT_ADDSUM(report, totals, "Hours", "#,##0", 330, 4, 80, 20, kLine | DT_RIGHT, kBlack, &bold,
             totals, &ok);
  RPT_ADDLINE(report, totals, 330, 2, 410, 2, 1, PS_SOLID, kBlack, &ok);
  RPT_ADDLINE(report, QXRPT_PageFooter, 0, 4, kPageWidth, 4, 1, PS_DOT, kBlack, &ok);
  RPT_ADDTEXT(report, QXRPT_PageFooter, "Page", 600, 8, 120, 20, kLine | DT_RIGHT, kBlack, &italic,
              &ok);
  RPT_ADDPAGENUM(report, QXRPT_PageFooter, "0 (General)", 725, 8, 45, 20, kLine, kBlack, &italic,
                 &ok);
  RPT_ADDTEXT(report, QXRPT_ReportFooter, "Requests", 70, 10, 200, 20, kLine, kBlack, &bold, &ok);
  RPT_ADDCOUNT(report, QXRPT_ReportFooter, "Number", "0 (General)", 330, 10, 80, 20,
               kLine | DT_RIGHT, kBlack, &bold, 0, &ok);
  RPT_ADDAVG(report, QXRPT_ReportFooter, "Hours", "#,##0", 440, 10, 80, 20, kLine | DT_RIGHT,
             kBlack, &bold, 0, &ok);
  ASSERT_EQ(ok, 1);
  OpenItems(report);
  const PrintedDocument document = Print(report);
  ASSERT_EQ(document.pages, 2);
  EXPECT_EQ(TakeMessages(), Texts{});
  const QImage page = quil::test::PdfPageImage(document.path, 1, 100);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(quil::test::MatchesReference(page, "report_page.png"));
}

}  // namespace
}  // namespace quil::report::test
