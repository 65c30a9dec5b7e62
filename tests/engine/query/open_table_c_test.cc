// End to end through the C interface only, as a program uses the engine: a
// dBase file another program wrote (python3-dbf) is named by a new catalog,
// the catalog is written, loaded and opened, and the table is walked in its
// primary-key and index orders, read with every typed call, and found again
// by a row reference after it was closed and opened again.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quilbase.h"
#include "tests/support/independent_readers.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"

namespace {

std::string delivered;  // What the warning procedure received last.
// The engine calls back through a plain function pointer without a context argument, so the text
// has to land in a file-level string. Each call replaces the previous text, which lets the test
// compare one whole message.
void KeepWarnings(const char* text) {
  delivered = text;
}

class OpenTableCTest : public testing::Test {
 protected:
  OpenTableCTest() {
    // The rows run Carl, Anna, Bert by NUMBER but Anna, Bert, Carl by NAME, so a walk in the wrong
    // order shows. The spec must agree with kColumns below, because the catalog describes a file
    // it did not create.
    const std::string request =
        R"({"spec": "NUMBER C(6); NAME C(10); AMOUNT N(9,2); SINCE D; ACTIVE L; NOTES M",
      "rows": [["000001", "Carl", 0, "date:2000-02-29", true, ""],
               ["000002", "Anna", 12.5, "date:2024-03-05", true, "a memo"],
               ["000003", "Bert", -3, "date:1999-12-31", false, ""]]})";
    const auto written =
        quil::test::RunIndependentReader("write-dbf", dir_.file("CUST.DBF"), request);
    EXPECT_EQ(written.exit_code, 0) << written.out;

    user_ = DB_INIT("SHOP", 0);
    EXPECT_NE(user_, 0);
    DB_SETWARNINGPROC(user_, KeepWarnings);
    const std::string catalog_file = dir_.file("SHOP.SC");
    const QXCATALOG catalog = DB_CREATECATALOG(user_, "SHOP", catalog_file.c_str());
    const QXTABLEDEF table = DB_DEFINETABLE(user_, catalog, "CUST", "CUST.DBF", "CU",
                                            QXFormat_dBase3 + 256 * QXIndex_NDX, nullptr);
    struct Column {
      const char* name;
      int16_t type, width, decimals;
    };
    const Column kColumns[] = {
        {"NUMBER", QXType_Character, 6, 0}, {"NAME", QXType_Character, 10, 0},
        {"AMOUNT", QXType_Numeric, 9, 2},   {"SINCE", QXType_Date, 0, 0},
        {"ACTIVE", QXType_Logical, 0, 0},   {"NOTES", QXType_Memo, 0, 0}};
    int32_t id = 0;
    for (const Column& column : kColumns) {
      EXPECT_EQ(DB_DEFINECOLUMN(user_, table, column.name, column.type, column.width,
                                column.decimals, "", ++id),
                1);
    }
    EXPECT_EQ(DB_DEFINEPK(user_, table, "NUMBER"), 1);
    EXPECT_EQ(DB_DEFINEINDEX(user_, table, "NAME"), 1);
    // The columns, key and index have to be defined before this write, because the load on the
    // next line reads the definitions back from the same file.
    EXPECT_EQ(DB_WRITECATALOG(user_, catalog), 1) << delivered;
    EXPECT_EQ(DB_LOADCATALOG(user_, "SHOP", catalog_file.c_str()), 1) << delivered;
    EXPECT_EQ(DB_OPENCATALOG(user_, "SHOP"), 1) << delivered;
    delivered.clear();
  }
  // Members are destroyed after this body, so the session ends while dir_ still exists.
  ~OpenTableCTest() override { DB_EXIT(user_); }

  std::string Text(QXTABLE table, const char* column) {
    char text[256] = "?";
    EXPECT_EQ(DB_GETTEXT(user_, table, column, text), 1) << delivered;
    return text;
  }

  // Walks in whatever order is current on the table, through the calls that report found as a
  // 16-bit value; the test body uses the 8-bit ones. found starts at 0, so a first call that sets
  // nothing yields an empty list.
  std::vector<std::string> Names(QXTABLE table) {
    std::vector<std::string> names;
    int16_t found = 0;
    EXPECT_EQ(DB_GETFIRSTROW_C(user_, table, &found), 1);
    while (found == 1) {
      names.push_back(Text(table, "NAME"));
      EXPECT_EQ(DB_GETNEXTROW_C(user_, table, &found), 1);
    }
    return names;
  }

  quil::test::MessageBoxRecorder boxes_;
  quil::test::TempDir dir_;
  QXUSER user_ = 0;
};

using Strings = std::vector<std::string>;

TEST_F(OpenTableCTest, ATableOfAnotherProgramIsWalkedReadAndFoundByReference) {
  QXTABLE table = DB_OPENTABLE(user_, "CUST");
  ASSERT_NE(table, 0) << delivered;
  int32_t count = 0;
  EXPECT_EQ(DB_GETNUMROWS(user_, table, &count), 1);
  EXPECT_EQ(count, 3);

  EXPECT_EQ(Names(table), (Strings{"Carl", "Anna", "Bert"}));  // Primary-key order.
  ASSERT_EQ(DB_SETORDER(user_, table, "Name"), 1) << delivered;
  EXPECT_EQ(Names(table), (Strings{"Anna", "Bert", "Carl"}));

  // Still in NAME order, so this is Anna's row, and the typed reads below all come from it.
  uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
  ASSERT_EQ(found, 1);
  Real48 amount{};
  ASSERT_EQ(DB_GETREAL(user_, table, "AMOUNT", &amount), 1);
  EXPECT_EQ(QUIL_REALTODOUBLE(amount), 12.5);
  int32_t whole = 0;
  // The fraction is rounded, not cut off: 12.5 reads as 13.
  ASSERT_EQ(DB_GETINT(user_, table, "AMOUNT", &whole), 1);
  EXPECT_EQ(whole, 13);
  char date[32] = "?";
  ASSERT_EQ(DB_GETDATE(user_, table, "SINCE", date), 1);
  EXPECT_STREQ(date, "20240305");
  // Until a format is set the date comes as YYYYMMDD; the new default also applies to a table that
  // is already open.
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
  ASSERT_EQ(DB_GETDATE(user_, table, "SINCE", date), 1);
  EXPECT_STREQ(date, "05.03.2024");
  int16_t active = 0;
  ASSERT_EQ(DB_GETLOGICAL(user_, table, "ACTIVE", &active), 1);
  EXPECT_EQ(active, 1);
  int16_t length = 0;
  // This is the defined column width, not the four characters of "Anna".
  ASSERT_EQ(DB_GETTEXTLENGTH(user_, table, "NAME", &length), 1);
  EXPECT_EQ(length, 10);
  // Numeric text is right-aligned to the column width of 9: four blanks and the five characters of
  // 12.50.
  EXPECT_EQ(Text(table, "AMOUNT"), "    12.50");
  EXPECT_EQ(Text(table, "NOTES"), "a memo");

  // Six characters of NUMBER and a terminating zero make 7, the size the buffer needs.
  ASSERT_EQ(DB_GETREFSIZE(user_, table), 7);
  char reference[7] = "?";
  DB_MAKEROWREF(user_, table, reference);
  EXPECT_STREQ(reference, "000002");
  ASSERT_EQ(DB_CLOSETABLE(user_, table), 1);
  EXPECT_EQ(DB_GETFIRSTROW(user_, table, &found), 0);
  EXPECT_EQ(delivered, "Error in \"DB_GetFirstRow\" - invalid table handle or table is not open.");

  table = DB_OPENTABLE(user_, "CUST");
  ASSERT_NE(table, 0) << delivered;
  // The reference came from the closed handle, but it holds the key text, so it finds the row
  // through the new handle too.
  ASSERT_EQ(DB_GETROWBYREF(user_, table, reference), 1) << delivered;
  EXPECT_EQ(Text(table, "NAME"), "Anna");
  ASSERT_EQ(DB_GETNEXTROW(user_, table, &found), 1);  // On in primary-key order.
  EXPECT_EQ(Text(table, "NAME"), "Bert");
  EXPECT_TRUE(boxes_.boxes().empty());
}

}  // namespace
