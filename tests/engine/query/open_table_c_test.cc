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
#include "tests/support/catalog_builder.h"
#include "tests/support/independent_readers.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_session.h"

namespace {

using quil::test::DeliveredReports;

// Sets up a catalog that is already open, so that a test can begin with DB_OPENTABLE. The checks
// in the constructor are EXPECTs, since gtest's ASSERT macros cannot be used in a constructor;
// after a failed step the test body still runs.
class OpenTableCTest : public testing::Test {
 protected:
  OpenTableCTest() {
    // The names are out of alphabetical order on purpose: the primary key gives Carl, Anna, Bert
    // and the NAME index Anna, Bert, Carl, so the two walks cannot be confused.
    const std::string request =
        R"({"spec": "NUMBER C(6); NAME C(10); AMOUNT N(9,2); SINCE D; ACTIVE L; NOTES M",
      "rows": [["000001", "Carl", 0, "date:2000-02-29", true, ""],
               ["000002", "Anna", 12.5, "date:2024-03-05", true, "a memo"],
               ["000003", "Bert", -3, "date:1999-12-31", false, ""]]})";
    const auto written =
        quil::test::RunIndependentReader("write-dbf", dir_.file("CUST.DBF"), request);
    EXPECT_EQ(written.exit_code, 0) << written.out;

    const std::string catalog_file = dir_.file("SHOP.SC");
    // The columns repeat the types and widths of the file written above and must be changed
    // together with them. The format value combines two choices, the table format and the index
    // kind multiplied by 256.
    const quil::test::TableSpec cust = {.name = "CUST",
                                        .file = "CUST.DBF",
                                        .index = "CU",
                                        .format = QXFormat_dBase3 + 256 * QXIndex_NDX,
                                        .columns = {{"NUMBER", QXType_Character, 6},
                                                    {"NAME", QXType_Character, 10},
                                                    {"AMOUNT", QXType_Numeric, 9, 2},
                                                    {"SINCE", QXType_Date},
                                                    {"ACTIVE", QXType_Logical},
                                                    {"NOTES", QXType_Memo}},
                                        .primary_key = "NUMBER",
                                        .indexes = {"NAME"}};
    EXPECT_EQ(quil::test::WriteCatalog(user_, "SHOP", catalog_file, {cust}), "")
        << DeliveredReports::TakeText();
    EXPECT_EQ(DB_LOADCATALOG(user_, "SHOP", catalog_file.c_str()), 1)
        << DeliveredReports::TakeText();
    EXPECT_EQ(DB_OPENCATALOG(user_, "SHOP"), 1) << DeliveredReports::TakeText();
    // Drops what the setup reported, so that a later Take() returns only what the test's own calls
    // caused.
    DeliveredReports::Clear();
  }

  std::string Text(QXTABLE table, const char* column) {
    char text[256] = "?";
    EXPECT_EQ(DB_GETTEXT(user_, table, column, text), 1) << DeliveredReports::TakeText();
    return text;
  }

  std::vector<std::string> Names(QXTABLE table) {
    std::vector<std::string> names;
    // The _C variants store found as sixteen bits, which is why it is an int16_t here and a
    // uint8_t in the test body.
    int16_t found = 0;
    EXPECT_EQ(DB_GETFIRSTROW_C(user_, table, &found), 1);
    while (found == 1) {
      names.push_back(Text(table, "NAME"));
      EXPECT_EQ(DB_GETNEXTROW_C(user_, table, &found), 1);
    }
    return names;
  }

  // The order of the members matters. The recorder is in place before the session starts, user_ is
  // read from a session that already exists, and on destruction the session ends before the
  // temporary directory goes.
  quil::test::MessageBoxRecorder boxes_;
  quil::test::TempDir dir_;
  quil::test::TestSession session_{"SHOP", quil::test::Delivery::kReported};
  QXUSER user_ = session_.user();
};

using Strings = std::vector<std::string>;

TEST_F(OpenTableCTest, ATableOfAnotherProgramIsWalkedReadAndFoundByReference) {
  QXTABLE table = DB_OPENTABLE(user_, "CUST");
  ASSERT_NE(table, 0) << DeliveredReports::TakeText();
  int32_t count = 0;
  EXPECT_EQ(DB_GETNUMROWS(user_, table, &count), 1);
  EXPECT_EQ(count, 3);

  EXPECT_EQ(Names(table), (Strings{"Carl", "Anna", "Bert"}));  // Primary-key order.
  ASSERT_EQ(DB_SETORDER(user_, table, "Name"), 1) << DeliveredReports::TakeText();
  EXPECT_EQ(Names(table), (Strings{"Anna", "Bert", "Carl"}));

  uint8_t found = 0;
  // The walk before ran past the last row, so the cursor is placed again. In NAME order the first
  // row is Anna, and every value read below is hers.
  ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
  ASSERT_EQ(found, 1);
  Real48 amount{};
  ASSERT_EQ(DB_GETREAL(user_, table, "AMOUNT", &amount), 1);
  // 12.5 has an exact binary form, so comparing for equality is sound.
  EXPECT_EQ(QUIL_REALTODOUBLE(amount), 12.5);
  int32_t whole = 0;
  ASSERT_EQ(DB_GETINT(user_, table, "AMOUNT", &whole), 1);
  // The whole number is rounded, not cut off: 12.5 becomes 13.
  EXPECT_EQ(whole, 13);
  char date[32] = "?";
  ASSERT_EQ(DB_GETDATE(user_, table, "SINCE", date), 1);
  EXPECT_STREQ(date, "20240305");
  // Takes effect on the next read without a move: the same date changes from 20240305 to
  // 05.03.2024.
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
  ASSERT_EQ(DB_GETDATE(user_, table, "SINCE", date), 1);
  EXPECT_STREQ(date, "05.03.2024");
  int16_t active = 0;
  ASSERT_EQ(DB_GETLOGICAL(user_, table, "ACTIVE", &active), 1);
  EXPECT_EQ(active, 1);
  int16_t length = 0;
  ASSERT_EQ(DB_GETTEXTLENGTH(user_, table, "NAME", &length), 1);
  // This is the width of the column, not the four characters of Anna.
  EXPECT_EQ(length, 10);
  // A numeric column reads as text at its full width of nine with two decimals, so 12.50 has four
  // blanks before it.
  EXPECT_EQ(Text(table, "AMOUNT"), "    12.50");
  EXPECT_EQ(Text(table, "NOTES"), "a memo");

  ASSERT_EQ(DB_GETREFSIZE(user_, table), 7);
  // Six characters of the key and the terminating zero. The buffer belongs to the test, so the
  // reference outlives the table handle closed below.
  char reference[7] = "?";
  DB_MAKEROWREF(user_, table, reference);
  EXPECT_STREQ(reference, "000002");
  ASSERT_EQ(DB_CLOSETABLE(user_, table), 1);
  // The old handle is refused once the table is closed, which leaves exactly one report; the table
  // is then opened again under a new handle.
  EXPECT_EQ(DB_GETFIRSTROW(user_, table, &found), 0);
  EXPECT_EQ(DeliveredReports::Take(),
            (Strings{"Error in \"DB_GetFirstRow\" - invalid table handle or table is not open."}));

  table = DB_OPENTABLE(user_, "CUST");
  ASSERT_NE(table, 0) << DeliveredReports::TakeText();
  ASSERT_EQ(DB_GETROWBYREF(user_, table, reference), 1) << DeliveredReports::TakeText();
  EXPECT_EQ(Text(table, "NAME"), "Anna");
  ASSERT_EQ(DB_GETNEXTROW(user_, table, &found), 1);  // On in primary-key order.
  EXPECT_EQ(Text(table, "NAME"), "Bert");
  // No call in the whole run, the refused one included, showed a message box.
  EXPECT_TRUE(boxes_.boxes().empty());
}

}  // namespace
