// The printed schema: the printed layout's lines, DB_PRINTSCHEMATEXT on a
// printer DC whose document the caller started, and its page breaks, read
// back from the drawing log of the printed pages.
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "platform/api/gdi_test_hooks.h"
#include "platform/platform.h"
#include "schema/schema.h"
#include "tests/engine/schema/catalog_fixture.h"
#include "tests/engine/schema/sales_catalog.h"
#include "tests/support/temp_dir.h"

namespace quil::schema {
namespace {

using Lines = std::vector<std::string>;

// The printed lines of a name: three spaces, the name padded to 41.
std::string Field(const std::string& name) {
  return "   " + name + std::string(41 - name.size(), ' ');
}

class SchemaPrintTest : public test::SessionTest {
 protected:
  SchemaPrintTest() {
    setenv("QUIL_PRINT_DIR", dir_.file("print").c_str(), 1);
    LogPrintedPages(true);
    TakePrintedDocuments();
  }
  ~SchemaPrintTest() override {
    LogPrintedPages(false);
    TakePrintedDocuments();
    unsetenv("QUIL_PRINT_DIR");
  }

  CatalogRecord& LoadSales() {
    quil::test::WriteFile(dir_.file("sales.sc"), test::SalesLayout().bytes());
    StatusOr<Handle> read = ReadCatalog(session(), "SALES", dir_.file("sales.sc"));
    EXPECT_TRUE(read.ok()) << read.status().message();
    session().loaded_catalogs().Append(read.value());
    return *frame::GlobalHandles().Find<CatalogRecord>(read.value());
  }

  // A document on the PDF printer with its first page started, as the
  // caller of DB_PRINTSCHEMATEXT prepares it; `print` draws into it.
  template <typename Print>
  std::vector<Lines> Printed(Print&& print) {
    const HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterDevice, nullptr, nullptr);
    DOCINFO info;
    info.lpszDocName = "Schema";
    EXPECT_GT(StartDoc(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    print(dc);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    std::vector<Lines> pages;
    for (const PrintedDocument& document : TakePrintedDocuments()) {
      for (const std::vector<DrawCall>& calls : document.page_calls) {
        Lines& lines = pages.emplace_back();
        for (const DrawCall& call : calls)
          lines.push_back(call.text);
      }
    }
    return pages;
  }

  // The lines a page of the PDF printer holds in its DC's own font.
  static int LinesPerPage() {
    const HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterDevice, nullptr, nullptr);
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    const int lines = GetDeviceCaps(dc, VERTRES) / (metrics.tmHeight + metrics.tmExternalLeading);
    DeleteDC(dc);
    return lines - 1;
  }

  quil::test::TempDir dir_;
};

TEST_F(SchemaPrintTest, ATablePrintsItsHeadingColumnsAndKeysWithLinesOfOneSpace) {
  const std::vector<Lines> tables = PrintedSchemaTables(LoadSales());
  ASSERT_EQ(tables.size(), 5u);
  EXPECT_EQ(
      tables[0],
      (Lines{"CUSTOMER   (data in CUSTOMER.DBF in dBase format)", " ",
             Field("CUSTNO") + "AutoKey     6", Field("NAME") + "Character  30  Default \"none\"",
             Field("BALANCE") + "Numeric    10.2  Default \"0\"",
             Field("JOINED") + "Date     Default \"19930327\"",
             Field("ACTIVE") + "Logical     Default \"T\"", Field("NOTES") + "Memo   ",
             Field("PHOTO") + "Binary   ", " ", "   Primary Key (CUSTNO)", " ",
             "   Index (NAME + JOINED)", " ", " "}));
  EXPECT_EQ(tables[4], (Lines{"BIGORDER   (Derived Table)", " ", " ", " "}));
}

TEST_F(SchemaPrintTest, TheExportDrawsEveryLineFromTheFifthLineOfTheFirstPage) {
  CatalogRecord& sales = LoadSales();
  const std::vector<Lines> pages =
      Printed([&](HDC dc) { EXPECT_EQ(DB_PRINTSCHEMATEXT(user_, "sales", dc), 1); });
  Lines expected;
  for (const Lines& table : PrintedSchemaTables(sales))
    expected.insert(expected.end(), table.begin(), table.end());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], expected);
  EXPECT_TRUE(TakeEntries().empty());
}

TEST_F(SchemaPrintTest, TheExportRefusesACatalogThatIsNotLoaded) {
  const std::vector<Lines> pages =
      Printed([&](HDC dc) { EXPECT_EQ(DB_PRINTSCHEMATEXT(user_, "NONE", dc), 0); });
  EXPECT_EQ(TakeEntries(), Lines{"The catalog \"NONE\" does not exist."});
  EXPECT_EQ(pages, (std::vector<Lines>{{}}));
  Printed([&](HDC dc) { EXPECT_EQ(DB_PRINTSCHEMATEXT(0, "SALES", dc), 0); });
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "QUILPREV : DB_PrintSchema");
}

// The first table leaves `left` lines on the first page; the second has
// one column.
TEST_F(SchemaPrintTest, ATableWithFiveLinesLeftStartsOnTheNextPage) {
  const int capacity = LinesPerPage();
  struct Case {
    const char* what;
    int left;
    std::size_t second_on_page;
  };
  const Case cases[] = {{"five lines left", 5, 1}, {"six lines left", 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestCatalog catalog;
    // Heading, a space, the columns, two spaces, from line 5.
    const int columns = capacity - 5 - 4 - c.left;
    ASSERT_GT(columns, 0);
    TableDef& first = catalog.Base("FIRST", "FIRST.DBF");
    for (int i = 0; i < columns; ++i)
      catalog.Column(first, "C" + std::to_string(i), ColumnType::kDate);
    TableDef& second = catalog.Base("SECOND", "SECOND.DBF");
    catalog.Column(second, "ONLY", ColumnType::kDate);
    const std::vector<Lines> pages = Printed([&](HDC dc) { PrintSchemaText(*catalog, dc); });
    ASSERT_EQ(pages.size(), c.second_on_page + 1);
    EXPECT_EQ(pages[0].front(), "FIRST   (data in FIRST.DBF in dBase format)");
    EXPECT_EQ(pages[c.second_on_page][pages[c.second_on_page].size() - 5],
              "SECOND   (data in SECOND.DBF in dBase format)");
  }
}

}  // namespace
}  // namespace quil::schema
