// Snapshot tables, DB_IMPORTFROM and DB_IMPORTROW through the exports.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/api/file.h"
#include "tests/engine/query/relational_fixture.h"

namespace quil::query::test {
namespace {

using testing::HasSubstr;
using Strings = std::vector<std::string>;

// Creates snapshot tables from relational expressions, fills them by import and checks
// definitions, rows and files through the exports. The working order is create, open, import:
// creating only defines the table, the first open makes its files, and an import needs the open
// handle. Calls run on the fixture's session in user_; Delivered() supplies the messages that
// failures leave, while Kind and Exists tell whether a table is defined and whether its files are
// on disk. The format constant packs the data format into the low byte and the index format, times
// 256, above it.
constexpr uint16_t kDbase4Ndx = QXFormat_dBase4 + 256 * QXIndex_NDX;

class SnapshotTest : public RelationalTest {
 protected:
  // Probes by opening for reading, and closes at once so that no handle stays on a file the engine
  // may still need to open or delete. A failed open leaves nothing to close and counts as absent,
  // whatever the cause.
  bool Exists(const char* name) {
    HFILE file;
    if (FileOpen(dir_.file(name), OF_READ, &file) != kDosOk) return false;
    FileClose(file);
    return true;
  }
  int16_t Kind(const char* table) {
    // The result of the call is dropped, so a failed lookup that writes nothing leaves this 0. The
    // tests read 0 as "no such table" and 1 as a defined table, with or without files.
    int16_t kind = 0;
    (void)DB_TABLETYPE(user_, table, &kind);
    return kind;
  }
};

// Works on its own copy, so the caller's rows keep their walk order and their number column. A row
// must have at least one column, because pop_back on an empty one is undefined.
Rows WithoutLastColumn(Rows rows) {
  for (Row& row : rows)
    row.pop_back();
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST_F(SnapshotTest, ASnapshotOfAJoinIsATableOnDiskThatOutlivesTheSession) {
  Load(DuplicatesData());
  // Defines the table only; the rows of the join come with DB_IMPORTFROM below.
  ASSERT_EQ(DB_CREATESNAPSHOTTABLE(user_, "SHOP", "SNAPJOIN", "CALLS NJOIN CUST", kDbase4Ndx), 1)
      << Delivered();
  EXPECT_EQ(Kind("@@@QX@@5"), 0);  // The work table is gone.
  EXPECT_EQ(Kind("SNAPJOIN"), 1);
  EXPECT_FALSE(Exists("SNAPJOIN.DBF"));  // Files come with the first open.
  QXTABLE snapshot = Open("SNAPJOIN");
  ASSERT_NE(snapshot, 0);
  // A join has no primary key of its own: the rows are numbered.
  EXPECT_EQ(ColumnNames(snapshot),
            (Strings{"CALLNO", "TOPIC", "QTY", "CUSTNO", "NAME", "CITY", "QX_RowNo"}));
  ASSERT_EQ(DB_IMPORTFROM(user_, snapshot, "SHOP", "CALLS NJOIN CUST"), 1) << Delivered();
  EXPECT_EQ(Kind("@@@QX@@5"), 0);
  // The index file name is the first five letters of the table name and a three-digit number:
  // SNAPJOIN gives SNAPJ001, which keeps to eight characters.
  for (const char* file : {"SNAPJOIN.DBF", "SNAPJOIN.dbb", "SNAPJ001.NDX"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(Exists(file));
  }
  // The select list follows the snapshot's column order, since rows are compared position by
  // position. The query has no QX_RowNo, so that column is taken off the snapshot's rows before
  // comparing.
  const Rows expected =
      Sorted(Query("SELECT CALLS.CALLNO, CALLS.TOPIC, CALLS.QTY, CUST.CUSTNO, CUST.NAME, CUST.CITY "
                   "FROM CALLS JOIN CUST ON CALLS.CUSTNO = CUST.CUSTNO"));
  // Kept unsorted: the numbering check below and the comparison in the second session both depend
  // on the order of the walk.
  const Rows rows = Walk(snapshot);
  EXPECT_EQ(WithoutLastColumn(rows), expected);
  // Numbering starts at 1 and follows the walk, so rows[0] ends in "1".
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].back(), std::to_string(i + 1));
  ASSERT_EQ(DB_CLOSETABLE(user_, snapshot), 1);

  // A new session defines the snapshot again (a loaded catalog keeps it in
  // memory only) and opens the files the first session left, rows and all.
  DB_EXIT(user_);
  // The new handle must replace the old one in user_, because Kind and the calls below work on
  // that member.
  user_ = DB_INIT("RELX", 0);
  ASSERT_NE(user_, 0);
  ASSERT_EQ(DB_LOADCATALOG(user_, "SHOP", CatalogFile().c_str()), 1) << Delivered();
  ASSERT_EQ(DB_OPENCATALOG(user_, "SHOP"), 1) << Delivered();
  ASSERT_EQ(DB_CREATESNAPSHOTTABLE(user_, "SHOP", "SNAPJOIN", "CALLS NJOIN CUST", kDbase4Ndx), 1)
      << Delivered();
  snapshot = Open("SNAPJOIN");
  ASSERT_NE(snapshot, 0);
  // Nothing is imported in this session, so equal rows, with the same numbers in the same order,
  // can only come from the files already there.
  EXPECT_EQ(Walk(snapshot), rows);
}

TEST_F(SnapshotTest, EraseDeletesASnapshotsFilesAndKeepsItsDefinition) {
  Load(DuplicatesData());
  ASSERT_EQ(DB_CREATESNAPSHOTTABLE(user_, "SHOP", "SNAPJOIN", "CUST LOJOIN CALLS", kDbase4Ndx), 1)
      << Delivered();
  const QXTABLE snapshot = Open("SNAPJOIN");
  ASSERT_EQ(DB_IMPORTFROM(user_, snapshot, "SHOP", "CUST LOJOIN CALLS"), 1) << Delivered();
  ASSERT_TRUE(Exists("SNAPJOIN.DBF"));
  // The table is still open here; the erase has to close it itself before the files can go.
  ASSERT_EQ(DB_ERASESNAPSHOTTABLE(user_, "SNAPJOIN"), 1) << Delivered();
  for (const char* file : {"SNAPJOIN.DBF", "SNAPJOIN.dbb", "SNAPJ001.NDX"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(Exists(file));
  }
  uint8_t found = 0;
  EXPECT_EQ(DB_GETFIRSTROW(user_, snapshot, &found), 0);  // The handle was closed.
  EXPECT_EQ(Kind("SNAPJOIN"), 1);
  // Called only for its effect: it takes what the failed read left, so that old messages don't mix
  // with those of later steps.
  Delivered();

  // An ordinary table is closed and keeps its files.
  const QXTABLE cust = Open("CUST");
  // Succeeds for an ordinary table too, but only as a close: the handle goes dead while CUST.DBF
  // stays.
  ASSERT_EQ(DB_ERASESNAPSHOTTABLE(user_, "CUST"), 1);
  EXPECT_TRUE(Exists("CUST.DBF"));
  EXPECT_EQ(DB_GETFIRSTROW(user_, cust, &found), 0);
  Delivered();
  EXPECT_EQ(DB_ERASESNAPSHOTTABLE(user_, "NOPE"), 0);
  EXPECT_THAT(Delivered(),
              HasSubstr("Error in \"DB_EraseSnapshotTable\". Table does not exist in catalog."));
}

TEST_F(SnapshotTest, ASnapshotTakesOverTheKeyWhenItIsVisible) {
  Load(DuplicatesData());
  ASSERT_EQ(
      DB_CREATESNAPSHOTTABLE(user_, "SHOP", "OSLO", "CUST RESTRICT ( CITY = ^Oslo^ )", kDbase4Ndx),
      1)
      << Delivered();
  QXTABLE oslo = Open("OSLO");
  // CUSTNO is among the chosen columns and serves as the key, so no QX_RowNo is added. This is
  // also what makes a repeated import collide.
  EXPECT_EQ(ColumnNames(oslo), (Strings{"CUSTNO", "NAME", "CITY"}));
  ASSERT_EQ(DB_IMPORTFROM(user_, oslo, "SHOP", "CUST RESTRICT ( CITY = ^Oslo^ )"), 1)
      << Delivered();
  EXPECT_EQ(Walk(oslo), (Rows{{"C001", "Anna", "Oslo"}, {"C003", "Anna", "Oslo"}}));
  // A second import meets the first duplicate key; nothing more is added.
  EXPECT_EQ(DB_IMPORTFROM(user_, oslo, "SHOP", "CUST RESTRICT ( CITY = ^Oslo^ )"), 0);
  // Stored once because three checks read the same text: the duplicate value, the failed row and
  // the export that gave up.
  const std::string failure = Delivered();
  EXPECT_THAT(failure, HasSubstr("\"C001\" is not unique"));
  EXPECT_THAT(failure, HasSubstr("Error adding row."));
  EXPECT_THAT(failure, HasSubstr("Error in \"DB_ImportFrom\"."));
  EXPECT_EQ(Walk(oslo).size(), 2U);
  // A failed import must also drop its work table, not just a successful one.
  EXPECT_EQ(Kind("@@@QX@@5"), 0);

  // Without its key column the snapshot numbers its rows.
  ASSERT_EQ(
      DB_CREATESNAPSHOTTABLE(user_, "SHOP", "NAMES", "CUST PROJECT ( NAME, CITY )", kDbase4Ndx), 1)
      << Delivered();
  const QXTABLE names = Open("NAMES");
  EXPECT_EQ(ColumnNames(names), (Strings{"NAME", "CITY", "QX_RowNo"}));
}

TEST_F(SnapshotTest, ValuesAreCopiedAsTheyAreDatesIncluded) {
  Load(DuplicatesData());
  // A value that set-expression syntax would split, and dates that a
  // two-digit default picture would move to another century.
  const QXTABLE items = Open("ITEMS");
  // The value goes in field by field through the row buffer: clear, put the texts, then add. This
  // route does not parse the caret and the comma in "a^b,c".
  ASSERT_EQ(DB_BUFFERCLEAR(user_, items), 1);
  ASSERT_EQ(DB_PUTTEXT(user_, items, "ITEMNO", "I09"), 1);
  ASSERT_EQ(DB_PUTTEXT(user_, items, "LABEL", "a^b,c"), 1);
  ASSERT_EQ(DB_BUFFERADD(user_, items), 1) << Delivered();
  const QXTABLE events = Open("EVENTS");
  ASSERT_EQ(DB_ADDROW(user_, events, "EVNO = ^E1^, DAY = ^18991231^"), 1) << Delivered();
  ASSERT_EQ(DB_ADDROW(user_, events, "EVNO = ^E2^, DAY = ^^"), 1) << Delivered();
  // Must follow the adds above, which write DAY as YYYYMMDD. Under this picture 31 December 1899
  // is "31.12.99", so a copy made through text could come back as 1999.
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YY"), 1);

  ASSERT_EQ(DB_CREATESNAPSHOTTABLE(user_, "SHOP", "SNAPI", "ITEMS", kDbase4Ndx), 1);
  const QXTABLE snap_items = Open("SNAPI");
  // The import takes its own expression, narrower than the one that defined the snapshot: the
  // columns must fit, the choice of rows may differ.
  ASSERT_EQ(DB_IMPORTFROM(user_, snap_items, "SHOP", "ITEMS RESTRICT ( ITEMNO = ^I09^ )"), 1)
      << Delivered();
  EXPECT_EQ(Walk(snap_items), (Rows{{"I09", "a^b,c"}}));

  ASSERT_EQ(DB_CREATESNAPSHOTTABLE(user_, "SHOP", "SNAPE", "EVENTS", kDbase4Ndx), 1);
  const QXTABLE snap_events = Open("SNAPE");
  ASSERT_EQ(DB_IMPORTFROM(user_, snap_events, "SHOP", "EVENTS"), 1) << Delivered();
  uint8_t found = 0;
  // The return value says that the call worked, found says whether there is a row; the read below
  // needs both.
  ASSERT_EQ(DB_GETFIRSTROW(user_, snap_events, &found), 1);
  ASSERT_EQ(found, 1);
  // A four-digit year is needed to check the century: under DD.MM.YY, 1899 and 1999 look alike.
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "YYYYMMDD"), 1);
  char date[32] = "?";
  ASSERT_EQ(DB_GETDATE(user_, snap_events, "DAY", date), 1) << Delivered();
  EXPECT_STREQ(date, "18991231");
  ASSERT_EQ(DB_GETNEXTROW(user_, snap_events, &found), 1);
  ASSERT_EQ(DB_GETDATE(user_, snap_events, "DAY", date), 1) << Delivered();
  // The buffer still held "18991231" from the first row, so an empty string shows that the call
  // wrote the empty date.
  EXPECT_STREQ(date, "");
  // The caller's picture is back after the import.
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YY"), 1);
  ASSERT_EQ(DB_GETFIRSTROW(user_, snap_events, &found), 1);
  ASSERT_EQ(DB_GETDATE(user_, snap_events, "DAY", date), 1);
  EXPECT_STREQ(date, "31.12.99");
}

TEST_F(SnapshotTest, ImportRowCopiesTheSourceRowByColumnName) {
  Load(DuplicatesData());
  // The columns are in the opposite order to CUST, where NAME comes before CITY, so a copy by
  // position would swap the two values.
  ASSERT_EQ(
      DB_CREATESNAPSHOTTABLE(user_, "SHOP", "PEOPLE", "CUST PROJECT ( CITY, NAME )", kDbase4Ndx),
      1);
  const QXTABLE people = Open("PEOPLE");
  const QXTABLE cust = Open("CUST");
  EXPECT_EQ(DB_IMPORTROW(user_, people, cust), 0);  // The source stands on no row yet.
  EXPECT_THAT(Delivered(),
              HasSubstr("Error in \"DB_ImportRow\". Before importing data from a table row, you "
                        "must move the table cursor"));
  uint8_t found = 0;
  ASSERT_EQ(DB_GETLASTROW(user_, cust, &found), 1);
  ASSERT_EQ(DB_IMPORTROW(user_, people, cust), 1) << Delivered();
  // Emil is the last CUST row. His number is 1, so the refused import before it added no row and
  // used up no number.
  EXPECT_EQ(Walk(people), (Rows{{"Emil", "Bergen", "1"}}));
}

// One refused create: the arguments in call order and a part of the message it must leave.
struct CreateFailure {
  const char* catalog;
  const char* table;
  const char* expression;
  uint16_t format;
  const char* message;
};

TEST_F(SnapshotTest, CreateFailuresLeaveNoTableBehind) {
  // The first three cases leave one argument empty each. In 3 + 256 the low part is the refused
  // data format. The case that creates CUST fails because that table already exists.
  const CreateFailure kCases[] = {
      {"", "S", "CUST", kDbase4Ndx, "\"DB_CreateSnapshotTable\" must specify a catalog name."},
      {"SHOP", "", "CUST", kDbase4Ndx, "\"DB_CreateSnapshotTable\" must specify a table name."},
      {"SHOP", "S", "", kDbase4Ndx,
       "\"DB_CreateSnapshotTable\" must specify a relational expression."},
      {"SHOP", "S", "CUST", 3 + 256,
       "\"DB_CreateSnapshotTable\" - Data Format must be QXFormat_dBase3 or QXFormat_dBase4."},
      {"NOPE", "S", "CUST", kDbase4Ndx, "Catalog \"NOPE\" has not been loaded."},
      {"SHOP", "S", "CUST NJOIN ITEMS", kDbase4Ndx,
       "Invalid relational expression in \"DB_CreateSnapshotTable\"."},
      {"SHOP", "CUST", "ITEMS", kDbase4Ndx, "Error in \"DB_CreateSnapshotTable\"."},
      // Two columns named NAME.
      {"SHOP", "S", "CUST PRODUCT CUST", kDbase4Ndx, "Error in \"DB_CreateSnapshotTable\"."},
  };
  for (const CreateFailure& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(DB_CREATESNAPSHOTTABLE(user_, c.catalog, c.table, c.expression, c.format), 0);
    // Taking the messages in each round also keeps one case's text from satisfying the next.
    EXPECT_THAT(Delivered(), HasSubstr(c.message));
    // Neither the target nor the work table may stay defined, even when the expression was
    // accepted and a later step failed.
    EXPECT_EQ(Kind("S"), 0);
    EXPECT_EQ(Kind("@@@QX@@5"), 0);
  }
}

}  // namespace
}  // namespace quil::query::test
