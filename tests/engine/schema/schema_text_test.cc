// The schema text: the listing of a catalog using every column type matches
// a hand-written file exactly (spacing, CR LF), through the schema layer
// and through DB_WRITESCHEMATEXTFILE; the printed listing's lines,
// DB_PRINTSCHEMATEXT on a printer DC whose document the caller started, and
// its page breaks, read back from the drawing log of the printed pages.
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
#include "tests/support/scoped_upcalls.h"
#include "tests/support/temp_dir.h"

namespace quil::schema {
namespace {

// The listing of the sales catalog, written by hand: names padded to 41
// characters after three spaces, then each type's words.
constexpr std::string_view kSalesSchema =
    "Schema For Catalog \"SALES\"\r\n"
    "==========================\r\n"
    "\r\n"
    "Tables\r\n"
    "======\r\n"
    "\r\n"
    "CUSTOMER   (data in CUSTOMER.DBF in Vantor format)\r\n"
    "\r\n"
    "   CUSTNO                                   AutoKey    6\r\n"
    "   NAME                                     Character  30  Default \"none\"\r\n"
    "   BALANCE                                  Numeric    10 2  Default \"0\"\r\n"
    "   JOINED                                   Date     Default \"19930327\"\r\n"
    "   ACTIVE                                   Logical     Default \"T\"\r\n"
    "   NOTES                                    Memo   \r\n"
    "   PHOTO                                    Binary   \r\n"
    "\r\n"
    "   Primary Key (CUSTNO)\r\n"
    "\r\n"
    "   Index (NAME + JOINED)\r\n"
    "\r\n"
    "PRODUCT   (data in PRODUCT.DBF in Vantor format)\r\n"
    "\r\n"
    "   PRODNO                                   Character   8\r\n"
    "   PRICE                                    Numeric    8 2\r\n"
    "\r\n"
    "   Primary Key (PRODNO)\r\n"
    "\r\n"
    "ORDERS   (data in ORDERS.DBF in Vantor format)\r\n"
    "\r\n"
    "   ORDNO                                    Numeric    6 0\r\n"
    "   LINE                                     Numeric    3 0\r\n"
    "   CUSTNO                                   Numeric    6 0\r\n"
    "   PRODNO                                   Character   8\r\n"
    "   QTY                                      Numeric    5 0  Default \"1\"\r\n"
    "\r\n"
    "   Primary Key (ORDNO + LINE)\r\n"
    "\r\n"
    "   Foreign Key (CUSTNO) references CUSTOMER\r\n"
    "   Foreign Key (PRODNO) references PRODUCT\r\n"
    "\r\n"
    "   Index (PRODNO + QTY)\r\n"
    "\r\n"
    "SHIPMENT   (data in SHIPMENT.DBF in Vantor format)\r\n"
    "\r\n"
    "   ORDNO                                    Numeric    6 0\r\n"
    "   LINE                                     Numeric    3 0\r\n"
    "   SHIPNO                                   Numeric    4 0\r\n"
    "   SHIPPED                                  Date   \r\n"
    "\r\n"
    "   Primary Key (ORDNO + LINE + SHIPNO)\r\n"
    "\r\n"
    "   Foreign Key (ORDNO + LINE) references ORDERS\r\n"
    "\r\n"
    "   Index (SHIPPED)\r\n"
    "\r\n"
    "BIGORDER   (Derived Table)\r\n"
    "\r\n"
    "\r\n";

// The text cases use this fixture directly and SchemaPrintTest derives from it, so dir_ exists
// before that class's constructor names a print directory inside it and is still there while that
// class's destructor runs.
class SchemaTextTest : public test::SessionTest {
 protected:
  // The sales catalog, read from its file and loaded by this session.
  CatalogRecord& LoadSales() {
    quil::test::WriteFile(dir_.file("sales.sc"), test::SalesLayout().bytes());
    // Reading gives a handle to the catalog; making it a loaded catalog of the session is the
    // separate Append step below. The exports look a catalog up by name and refuse one that is not
    // loaded, so both steps are needed before they can succeed.
    StatusOr<Handle> read = ReadCatalog(session(), "SALES", dir_.file("sales.sc"));
    // An ASSERT_ macro returns without a value and would not compile in a function that returns a
    // reference, so this check is an EXPECT_ that adds the status message to the failure.
    EXPECT_TRUE(read.ok()) << read.status().message();
    session().loaded_catalogs().Append(read.value());
    return *frame::GlobalHandles().Find<CatalogRecord>(read.value());
  }

  quil::test::TempDir dir_;
};

// The comparison covers the whole text, blank lines included. Each section of a table ends in a
// blank line, so BIGORDER, which has neither columns nor keys, is its heading, a blank line, no
// column lines and one more blank line.
TEST_F(SchemaTextTest, TheListingOfEveryTypeMatchesTheHandWrittenFile) {
  EXPECT_EQ(SchemaText(LoadSales()), kSalesSchema);
}

TEST_F(SchemaTextTest, TheExportWritesTheListingToTheFile) {
  LoadSales();
  const std::string file = dir_.file("schema.txt");
  // The listing is shorter than these 5000 characters, so leftover x's would show after it if the
  // export wrote over the old file without cutting it first.
  quil::test::WriteFile(file, std::string(5000, 'x'));  // Truncated, not appended to.
  // The catalog was loaded as "SALES" and is asked for as "sales": the lookup by name ignores
  // case.
  ASSERT_EQ(DB_WRITESCHEMATEXTFILE(user_, "sales", file.c_str()), 1);
  EXPECT_EQ(quil::test::ReadFile(file), kSalesSchema);
  EXPECT_TRUE(TakeEntries().empty());
}

// The two refusals are taken in the order the export meets them: first the catalog, then the file.
// TakeEntries empties the log, so the second comparison sees just the message of the second call.
TEST_F(SchemaTextTest, TheExportRefusesACatalogNotLoadedAndAFileItCannotMake) {
  EXPECT_EQ(DB_WRITESCHEMATEXTFILE(user_, "SALES", dir_.file("schema.txt").c_str()), 0);
  EXPECT_EQ(TakeEntries(),
            std::vector<std::string>{"The catalog \"SALES\" is not currently open."});
  // With the catalog loaded, the next call gets past the lookup and fails at the file instead.
  LoadSales();
  // No directory "none" is made in the temporary directory, so the file cannot be created there.
  const std::string file = dir_.file("none/schema.txt");
  EXPECT_EQ(DB_WRITESCHEMATEXTFILE(user_, "SALES", file.c_str()), 0);
  EXPECT_EQ(TakeEntries(),
            std::vector<std::string>{"Error creating schema text file \"" + file + "\"."});
}

TEST(SchemaText, ATitleIsUnderlinedToItsLength) {
  test::TestCatalog catalog;  // SALES: 26 characters.
  const std::string text = SchemaText(*catalog);
  // The first 56 characters are the title, its CR LF, the underline and its CR LF: 26 + 2 + 26 +
  // 2. The title's 26 are 19 up to the opening quote and 7 for SALES with its quotes.
  EXPECT_EQ(text.substr(0, 56), "Schema For Catalog \"SALES\"\r\n" + std::string(26, '=') + "\r\n");
}

// Both forms of a column line share the name field and differ in how they set the width, so each
// case gives the two texts side by side.
TEST(SchemaText, ColumnLinesOfTheTextFileAndOfThePrintedListing) {
  struct Case {
    ColumnType type;
    std::int16_t width, decimals;
    std::string_view default_text;
    std::string_view text, printed;  // After the name field.
  };
  // In the text file a Numeric or AutoKey width follows four spaces whatever its digits; in print
  // it is aligned to the right, so a width of 8 gets five spaces where 10 gets four. Types without
  // a width end in three spaces, and a default brings two more of its own, which makes the five in
  // "Logical     Default". An empty default adds nothing.
  constexpr Case kCases[] = {
      {ColumnType::kNumeric, 8, 2, "0", "Numeric    8 2  Default \"0\"",
       "Numeric     8.2  Default \"0\""},
      {ColumnType::kCharacter, 5, 0, "", "Character   5", "Character   5"},
      {ColumnType::kCharacter, 254, 0, "a b", "Character 254  Default \"a b\"",
       "Character 254  Default \"a b\""},
      {ColumnType::kAutoKey, 6, 0, "", "AutoKey    6", "AutoKey     6"},
      {ColumnType::kDate, 0, 0, "", "Date   ", "Date   "},
      {ColumnType::kLogical, 0, 0, "F", "Logical     Default \"F\"", "Logical     Default \"F\""},
      {ColumnType::kMemo, 0, 0, "m", "Memo     Default \"m\"", "Memo     Default \"m\""},
      {ColumnType::kBinary, 0, 0, "b", "Binary   ", "Binary   "},  // No default listed.
  };
  test::TestCatalog catalog;
  TableDef& table = catalog.Base("T", "T.DBF");
  std::uint32_t id = 1;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // The id is one digit for these eight cases, which keeps the name at 7 characters. A tenth
    // case would make it 8 and the 34 spaces below one too many.
    const std::string name = "AMOUNT" + std::to_string(id);  // 7 characters.
    ASSERT_TRUE(
        AddColumn(table, name, static_cast<int>(c.type), c.width, c.decimals, c.default_text, id++)
            .ok());
    // The cases share one table, so the column just added is the last one.
    const ColumnDef& column = *table.columns().back();
    // Three spaces, 7 characters of name and 34 spaces put the type at offset 44, the same place
    // as padding the name to 41.
    const std::string field = "   " + name + std::string(34, ' ');
    EXPECT_EQ(column.SchemaTextLine(), field + std::string(c.text));
    EXPECT_EQ(column.PrintedSchemaLine(), field + std::string(c.printed));
  }
}

TEST(SchemaText, ANameOf40CharactersKeepsOneSpaceBeforeItsType) {
  test::TestCatalog catalog;
  TableDef& table = catalog.Base("T", "T.DBF");
  const std::string name(40, 'N');
  // Type 3 is the date type, as the expected line shows. The name leaves 41 - 40 = 1 space of
  // padding, so the type still stands apart from it.
  ASSERT_TRUE(AddColumn(table, name, 3, 0, 0, "", 1).ok());
  EXPECT_EQ(table.columns()[0]->SchemaTextLine(), "   " + name + " Date   ");
}

// A derived table's columns come from the tables of its expression; its key
// lists name those tables.
TEST(SchemaText, ADerivedTablesKeyListsAreQualified) {
  test::TestCatalog catalog;
  TableDef& orders = catalog.Base("ORDERS", "ORDERS.DBF");
  catalog.Column(orders, "ORDNO", ColumnType::kNumeric, 6);
  catalog.Column(orders, "QTY", ColumnType::kNumeric, 5);
  // The upcall that builds a derived table is replaced for the life of this object, so the case
  // needs no evaluation of the expression.
  quil::test::ScopedUpcalls upcalls;
  // The expression text is ignored: the lambda fills the derived table with copies of the columns
  // of ORDERS and then sets its keys, which name those columns and so must come after them.
  upcalls->build_derived_table = [&](CatalogRecord&, TableDef& derived, std::string_view) {
    for (const auto& column : orders.columns()) {
      // Each copy is made with ORDERS as its table, not the derived one. That is where the
      // qualifier comes from: the key list reads ORDERS.ORDNO and not BIG.ORDNO.
      derived.AppendColumn(ColumnDef::Make(orders, column->type(), column->name(), column->width(),
                                           column->decimals(), "", column->id()));
    }
    QUIL_RETURN_IF_ERROR(SetPrimaryKey(derived, "ORDNO"));
    // The catalog has no table X; the listing needs just the name that the key refers to.
    return AddForeignKey(derived, "QTY", "X", 0);
  };
  StatusOr<TableDef*> derived = AddDerivedTable(*catalog, "BIG", "RESTRICT (ORDERS, QTY > 9)");
  ASSERT_TRUE(derived.ok()) << derived.status().message();
  const std::string text = SchemaText(*catalog);
  const std::string_view expected =
      "BIG   (Derived Table)\r\n"
      "\r\n"
      "   ORDNO                                    Numeric    6 0\r\n"
      "   QTY                                      Numeric    5 0\r\n"
      "\r\n"
      "   Primary Key (ORDERS.ORDNO)\r\n"
      "\r\n"
      "   Foreign Key (ORDERS.QTY) references X\r\n"
      "\r\n";
  // A text shorter than the expected ending would make the subtraction below wrap around and
  // substr throw, so the length is checked first. BIG was added last, which puts its listing at
  // the end.
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

using Lines = std::vector<std::string>;

// The printed lines of a name: three spaces, the name padded to 41.
std::string Field(const std::string& name) {
  // The name must not be longer than 41 characters, or the unsigned subtraction wraps around.
  // CUSTNO, with 6, gets 35 spaces, so its type starts at offset 44.
  return "   " + name + std::string(41 - name.size(), ' ');
}

// The printed listing on the PDF printer, its pages' drawing logged.
class SchemaPrintTest : public SchemaTextTest {
 protected:
  // The print directory and the page log are settings of the whole process, not of one test.
  // Taking the documents here drops any that were logged before this test, so that Printed returns
  // just its own pages.
  SchemaPrintTest() {
    setenv("QUIL_PRINT_DIR", dir_.file("print").c_str(), 1);
    LogPrintedPages(true);
    TakePrintedDocuments();
  }
  // This undoes the constructor's settings while the base class still holds dir_; otherwise later
  // tests would go on logging and printing into a directory that is gone.
  ~SchemaPrintTest() override {
    LogPrintedPages(false);
    TakePrintedDocuments();
    unsetenv("QUIL_PRINT_DIR");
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
    // The callback may end the page and start another, as a page break does, so the EndPage below
    // closes whichever page is current by then.
    print(dc);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    std::vector<Lines> pages;
    // The log is read after the document has ended. Its pages are put into one list in drawing
    // order, and a page with no drawing still gives an entry, an empty list of lines.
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
    // The height of a line includes the external leading, and the division drops a partial line. A
    // page 3020 units high with lines of 50 gives 60, and the function returns 59.
    const int lines = GetDeviceCaps(dc, VERTRES) / (metrics.tmHeight + metrics.tmExternalLeading);
    DeleteDC(dc);
    return lines - 1;
  }
};

// A blank line is printed as one space, not as an empty string. In print a table ends with two
// such lines, one closing its last section and one after the table.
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
  // With no columns and no keys, the heading is followed by its blank line, the one closing the
  // empty column section and the one after the table.
  EXPECT_EQ(tables[4], (Lines{"BIGORDER   (Derived Table)", " ", " ", " "}));
}

TEST_F(SchemaPrintTest, TheExportDrawsEveryLineFromTheFifthLineOfTheFirstPage) {
  CatalogRecord& sales = LoadSales();
  const std::vector<Lines> pages =
      Printed([&](HDC dc) { EXPECT_EQ(DB_PRINTSCHEMATEXT(user_, "sales", dc), 1); });
  // The layout of the tables is checked in the test above; here the same lines, joined in catalog
  // order, must reach the page without loss or change.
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
  // This export words its refusal differently from DB_WRITESCHEMATEXTFILE, which says that the
  // catalog is not currently open.
  EXPECT_EQ(TakeEntries(), Lines{"The catalog \"NONE\" does not exist."});
  // One page with no lines: the caller had already started it, and the refused export drew nothing
  // on it.
  EXPECT_EQ(pages, (std::vector<Lines>{{}}));
  // User 0 has no session whose log could take the message, so it comes as a message box. The
  // count of one also shows that the refusal before it raised no box.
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
  // The second table is itself five lines long: heading, space, column and two spaces. With
  // exactly five left it still moves on, so six is the smallest remainder that keeps it on the
  // first page.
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
    // The second table ends its page, so its heading is five lines from the end, whether the page
    // starts with it or with the first table.
    EXPECT_EQ(pages[c.second_on_page][pages[c.second_on_page].size() - 5],
              "SECOND   (data in SECOND.DBF in dBase format)");
  }
}

}  // namespace
}  // namespace quil::schema
