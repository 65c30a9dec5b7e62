// Moves, counts, row references, DB_SETORDER and the table-handle checks,
// through the exports on tables opened by the record's own open steps.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/query/query_fixture.h"

namespace quil::query::test {
namespace {

using schema::ColumnType;
using schema::TableDef;

// CUST: NUMBER C(6) primary key, NAME C(10), JOINED D; an index on NAME +
// JOINED. Rows are added out of key order.
class NavigationTest : public QueryTest {
 protected:
  // Only the definition is built here. The files are created later, in OpenWithRows or by the test
  // itself, so a test can first add indexes to cust_ with Index().
  NavigationTest() : cust_(Table("CUST", "CUST.DBF")) {
    Column(cust_, "NUMBER", ColumnType::kCharacter, 6);
    Column(cust_, "NAME", ColumnType::kCharacter, 10);
    Column(cust_, "JOINED", ColumnType::kDate);
    PrimaryKey(cust_, "NUMBER");
  }

  // Creates the files, so it is called once per test. The rows go in as 3, 1, 2, so the order of
  // adding (Carol, Alice, Bob) differs from the key order (Alice, Bob, Carol) and from the JOINED
  // order (Bob, Alice, Carol). NAME order and key order give the same list, so only JOINED can
  // show that an index other than the primary key is in use.
  QXTABLE OpenWithRows() {
    CreateFiles(cust_);
    const QXTABLE table = Open(cust_);
    AddCustomer(table, "000003", "Carol", "20240301");
    AddCustomer(table, "000001", "Alice", "20240105");
    AddCustomer(table, "000002", "Bob", "20231231");
    return table;
  }

  void AddCustomer(QXTABLE table, const char* number, const char* name, const char* joined) {
    // Starts from a cleared buffer so that no value of the row added before carries over. A
    // failing ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_EQ(DB_BUFFERCLEAR(user_, table), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "NUMBER", number), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "NAME", name), 1);
    ASSERT_EQ(DB_PUTDATE(user_, table, "JOINED", joined), 1);
    AddBufferedRow(table);
  }

  std::string Text(QXTABLE table, const char* column) {
    // The call is given no buffer size, so the array has to be large enough for the text by
    // itself. The "?" tells a value that was never stored from an empty one.
    char text[256] = "?";
    EXPECT_EQ(DB_GETTEXT(user_, table, column, text), 1);
    return text;
  }

  // The names of all rows, first to last or last to first.
  std::vector<std::string> Walk(QXTABLE table, bool forward = true) {
    std::vector<std::string> names;
    std::uint8_t found = 0;
    // The export pairs share one signature, so a single loop serves both directions.
    auto first = forward ? DB_GETFIRSTROW : DB_GETLASTROW;
    auto next = forward ? DB_GETNEXTROW : DB_GETPREVROW;
    EXPECT_EQ(first(user_, table, &found), 1);
    // Running off the end is not an error: the move still returns 1 and only found drops to 0,
    // which ends the loop. On an empty table the first move already gives 0 and the list stays
    // empty.
    while (found == 1) {
      names.push_back(Text(table, "NAME"));
      EXPECT_EQ(next(user_, table, &found), 1);
    }
    return names;
  }

  // A reference to the definition that Table() returned, so an index added through it is part of
  // what CreateFiles and Open are given afterwards.
  TableDef& cust_;
};

using Names = std::vector<std::string>;

// A walk in the order of adding would give Carol, Alice, Bob, so the expected lists can only come
// from the key. The second walk starts from its own last-row move and does not depend on where the
// first one stopped.
TEST_F(NavigationTest, WalksThePrimaryKeyOrderAfterOpening) {
  const QXTABLE table = OpenWithRows();
  EXPECT_EQ(Walk(table), (Names{"Alice", "Bob", "Carol"}));
  EXPECT_EQ(Walk(table, /*forward=*/false), (Names{"Carol", "Bob", "Alice"}));
  EXPECT_TRUE(TakeEntries().empty());
}

TEST_F(NavigationTest, MovesPastTheEndsSucceedWithFoundZero) {
  const QXTABLE table = OpenWithRows();
  // 7 is neither of the two results, so a found of 0 or 1 must have been stored by the call.
  std::uint8_t found = 7;
  ASSERT_EQ(DB_GETLASTROW(user_, table, &found), 1);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(DB_GETNEXTROW(user_, table, &found), 1);
  EXPECT_EQ(found, 0);
  ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
  ASSERT_EQ(found, 1);
  // Set again because found holds 1 from the move before; the 0 expected next has to be written by
  // DB_GETPREVROW.
  found = 7;
  EXPECT_EQ(DB_GETPREVROW(user_, table, &found), 1);
  EXPECT_EQ(found, 0);
}

TEST_F(NavigationTest, EveryMoveOnAnEmptyTableSucceedsWithFoundZero) {
  CreateFiles(cust_);
  const QXTABLE table = Open(cust_);
  struct Move {
    const char* what;
    int16_t (*call)(QXUSER, QXTABLE, uint8_t*);
  };
  // All four run on one handle in this order, so next and previous are tried when no earlier move
  // has found a row to start from.
  const Move kMoves[] = {{"first", DB_GETFIRSTROW},
                         {"last", DB_GETLASTROW},
                         {"next", DB_GETNEXTROW},
                         {"previous", DB_GETPREVROW}};
  for (const Move& move : kMoves) {
    SCOPED_TRACE(move.what);
    std::uint8_t found = 7;
    EXPECT_EQ(move.call(user_, table, &found), 1);
    EXPECT_EQ(found, 0);
  }
  EXPECT_TRUE(TakeEntries().empty());
}

// The 16-bit twins store 0 or 1 in the whole variable, not one byte of it.
TEST_F(NavigationTest, WideTwinsStoreFoundAsSixteenBits) {
  const QXTABLE table = OpenWithRows();
  struct Move {
    const char* what;
    int16_t (*call)(QXUSER, QXTABLE, int16_t*);
    int16_t found;
  };
  // The order matters: each move starts where the one before it stopped. Previous is tried on the
  // first row and next on the last, which is why those two expect 0.
  const Move kMoves[] = {{"first", DB_GETFIRSTROW_C, 1},
                         {"previous from the first", DB_GETPREVROW_C, 0},
                         {"last", DB_GETLASTROW_C, 1},
                         {"next from the last", DB_GETNEXTROW_C, 0}};
  for (const Move& move : kMoves) {
    SCOPED_TRACE(move.what);
    // Both bytes are non-zero, so a store of only one byte shows. Writing 1 into the low byte
    // alone would leave 0x7F01 instead of 1.
    std::int16_t found = 0x7F7F;
    EXPECT_EQ(move.call(user_, table, &found), 1);
    EXPECT_EQ(found, move.found);
  }
}

TEST_F(NavigationTest, CountsEveryRecordIncludingDeletedOnesThatMovesSkip) {
  const QXTABLE table = OpenWithRows();
  std::uint8_t found = 0;
  // Puts the cursor on Alice, the first row in key order; DeleteCurrent below acts on that row.
  ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
  {
    // The deletion goes straight to the table file beneath the exports, so the test opens and
    // finishes the call scope itself. The braces end the scope before the next export is called.
    storage::CallScope scope(user_);
    ASSERT_TRUE(Record(table).cursor().PrimaryCursor()->table_file()->DeleteCurrent().ok());
    ASSERT_TRUE(scope.Finish().ok());
  }
  std::int32_t count = 0;
  EXPECT_EQ(DB_GETNUMROWS(user_, table, &count), 1);
  EXPECT_EQ(count, 3);
  // Cleared so that the 3 checked next must come from the 16-bit caller's twin and not from the
  // call before it.
  count = 0;
  EXPECT_EQ(DB_GETNUMROWS_C(user_, table, &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Walk(table), (Names{"Bob", "Carol"}));
}

TEST_F(NavigationTest, NumDeletionsAlwaysFailsWithItsWithdrawalMessage) {
  const QXTABLE table = OpenWithRows();
  std::int32_t unused = 0;
  // The table is open and the handle valid, so the failure comes from the export as such. Both
  // variants report the same name, without the _C.
  EXPECT_EQ(DB_GETNUMDELETIONS(user_, table, &unused), 0);
  EXPECT_EQ(DB_GETNUMDELETIONS_C(user_, table, &unused), 0);
  const std::string withdrawn =
      "\"DB_GetNumDeletions\" is no longer supported in Version 1.5 and later.";
  EXPECT_EQ(TakeEntries(), (Names{withdrawn, withdrawn}));
}

// ---- DB_SETORDER -------------------------------------------------------------------

TEST_F(NavigationTest, OrderExpressionPicksTheIndexLeadingWithItsColumns) {
  // Both indexes hold the same two columns in opposite order, so the leading column decides which
  // one fits: NAME first walks Alice, Bob, Carol, and JOINED first walks Bob, Alice, Carol.
  Index(cust_, "NAME + JOINED");
  Index(cust_, "JOINED + NAME");
  const QXTABLE table = OpenWithRows();
  struct Case {
    const char* order;
    Names names;
  };
  // The cases share one open table and their expected walks alternate, so an order left over from
  // the case before would fail the next one. The last case shows that a column may carry its
  // table's name and that the primary key can be asked for again.
  const Case kCases[] = {
      {"Name", {"Alice", "Bob", "Carol"}},
      {" joined ", {"Bob", "Alice", "Carol"}},  // Case and blanks do not matter.
      {"Name + Joined", {"Alice", "Bob", "Carol"}},
      {"JOINED+NAME", {"Bob", "Alice", "Carol"}},
      {"CUST.NUMBER", {"Alice", "Bob", "Carol"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.order);
    ASSERT_EQ(DB_SETORDER(user_, table, c.order), 1) << testing::PrintToString(TakeEntries());
    EXPECT_EQ(Walk(table), c.names);
  }
}

// An empty order clears the handle's choice but leaves the table walking in
// the controlling index in force.
TEST_F(NavigationTest, EmptyOrderKeepsTheControllingIndexInForce) {
  // JOINED is used because its order differs from the primary key's. With an index on NAME, a
  // silent return to the primary key would give the same list and go unnoticed.
  Index(cust_, "JOINED");
  const QXTABLE table = OpenWithRows();
  ASSERT_EQ(DB_SETORDER(user_, table, "Joined"), 1);
  ASSERT_EQ(DB_SETORDER(user_, table, ""), 1);
  // The handle no longer records a chosen index, yet the walk below still follows JOINED. The two
  // are separate state, and a null order behaves like an empty one.
  EXPECT_EQ(Record(table).order_index(), nullptr);
  EXPECT_EQ(Walk(table), (Names{"Bob", "Alice", "Carol"}));
  ASSERT_EQ(DB_SETORDER(user_, table, nullptr), 1);
  EXPECT_EQ(Walk(table), (Names{"Bob", "Alice", "Carol"}));
}

TEST_F(NavigationTest, OrderExpressionFailuresNameTheirCause) {
  // With JOINED + NAME as the only added index, the first case below has the right columns in the
  // wrong order, and the second matches the first column but not the next one.
  Index(cust_, "JOINED + NAME");
  const QXTABLE table = OpenWithRows();
  struct Case {
    const char* order;
    std::string cause;
  };
  // Unknown columns get a message of their own, which quotes the name as the caller spelled it.
  // OTHER.NAME counts as unknown although CUST has a NAME, because the prefix names another table.
  const Case kCases[] = {
      {"Name + Joined",
       "The order expression \"Name + Joined\" cannot be satisfied by an existing index in the "
       "table \"CUST\"."},
      {"Joined + Number",
       "The order expression \"Joined + Number\" cannot be satisfied by an existing index in "
       "the table \"CUST\"."},
      {"Name + Phone",
       "Column \"Phone\" in order specification does not exist in the table \"CUST\"."},
      {"OTHER.NAME",
       "Column \"OTHER.NAME\" in order specification does not exist in the table \"CUST\"."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(DB_SETORDER(user_, table, c.order), 0);
    // Each failure leaves two entries, the cause first and then the export's name. Taking them
    // also empties the list for the next case.
    EXPECT_EQ(TakeEntries(), (Names{c.cause, "Error in \"DB_SetOrder\"."}));
  }
  // The primary-key order still holds.
  EXPECT_EQ(Walk(table), (Names{"Alice", "Bob", "Carol"}));
}

// ---- Row references --------------------------------------------------------------------

TEST_F(NavigationTest, ReferenceIsThePrimaryKeyValueAndSurvivesAReopen) {
  QXTABLE table = OpenWithRows();
  // Six characters of NUMBER plus the terminating zero. The reference buffer below is exactly this
  // size.
  EXPECT_EQ(DB_GETREFSIZE(user_, table), 7);
  std::uint8_t found = 0;
  // Last and then previous lands on Bob, the middle row. A lookup that merely stopped at the first
  // or last row would not pass, and there is still a row to move on to.
  ASSERT_EQ(DB_GETLASTROW(user_, table, &found), 1);
  ASSERT_EQ(DB_GETPREVROW(user_, table, &found), 1);
  char reference[7] = "?";
  DB_MAKEROWREF(user_, table, reference);
  EXPECT_STREQ(reference, "000002");

  // The reference holds the key value and not a handle or a position, so it stays usable with the
  // new handle that the second Open returns.
  Close(table);
  table = Open(cust_);
  ASSERT_EQ(DB_GETROWBYREF(user_, table, reference), 1);
  EXPECT_EQ(Text(table, "NAME"), "Bob");
  EXPECT_EQ(Record(table).current_key(), "000002");
  // Moves go on from the referenced row.
  ASSERT_EQ(DB_GETNEXTROW(user_, table, &found), 1);
  EXPECT_EQ(Text(table, "NAME"), "Carol");
}

TEST_F(NavigationTest, ReferenceOfTwoKeyColumnsHoldsBothAtTheirWidths) {
  TableDef& lines = Table("LINES", "LINES.DBF");
  Column(lines, "ORDERNO", ColumnType::kCharacter, 4);
  Column(lines, "DUE", ColumnType::kDate);
  // QTY is outside the key and adds nothing to the reference size: 4 for ORDERNO, 8 for DUE and 1
  // for the terminating zero make 13.
  Column(lines, "QTY", ColumnType::kNumeric, 5);
  PrimaryKey(lines, "ORDERNO + DUE");
  CreateFiles(lines);
  const QXTABLE table = Open(lines);
  ASSERT_EQ(DB_BUFFERCLEAR(user_, table), 1);
  ASSERT_EQ(DB_PUTTEXT(user_, table, "ORDERNO", "A1"), 1);
  ASSERT_EQ(DB_PUTDATE(user_, table, "DUE", "20240229"), 1);
  ASSERT_EQ(DB_PUTTEXT(user_, table, "QTY", "7"), 1);
  AddBufferedRow(table);

  // A date counts its eight stored characters, not its reported width.
  EXPECT_EQ(DB_GETREFSIZE(user_, table), 13);
  std::uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
  char reference[13] = "?";
  DB_MAKEROWREF(user_, table, reference);
  // A1 is padded to the four characters of ORDERNO, which keeps the date at a fixed place in the
  // reference.
  EXPECT_STREQ(reference, "A1  20240229");
}

TEST_F(NavigationTest, ReferenceFailuresNameTheirCause) {
  const QXTABLE table = OpenWithRows();
  struct Case {
    const char* what;
    const char* reference;
    Names entries;
  };
  // Null and empty share one message. The last reference has the full six characters, so it fails
  // only because no row has that key.
  const Case kCases[] = {
      {"null", nullptr, {"Reference string is empty.", "Error in \"DB_GetRowByRef\"."}},
      {"empty", "", {"Reference string is empty.", "Error in \"DB_GetRowByRef\"."}},
      {"no such key",
       "000009",
       {"Could not find a row in the table that matches the reference.",
        "Error in \"DB_GetRowByRef\"."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DB_GETROWBYREF(user_, table, c.reference), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
}

TEST_F(NavigationTest, MakingAReferenceBeforeAnyMoveLeavesTheBufferEmpty) {
  const QXTABLE table = OpenWithRows();
  // Filled in advance so that the empty string checked below must have been stored by the call.
  // Adding rows does not count as a move: the table has three rows here and still no current one.
  char reference[8] = "garbage";
  DB_MAKEROWREF(user_, table, reference);
  EXPECT_STREQ(reference, "");
  EXPECT_EQ(TakeEntries(),
            (Names{"Error in \"DB_MakeRowRef\". Before making a reference to a row, you must "
                   "move the table cursor to point to a particular row (e.g. by calling one of "
                   "the \"DB_Get...\" routines)."}));
}

// ---- Keyed fetch by prefix --------------------------------------------------------------

TEST_F(NavigationTest, KeyedFetchFindsRowsWhoseKeyBeginsWithAShorterKey) {
  TableDef& codes = Table("CODES", "CODES.DBF");
  Column(codes, "CODE", ColumnType::kCharacter, 3);
  PrimaryKey(codes, "CODE");
  CreateFiles(codes);
  const QXTABLE table = Open(codes);
  // In key order these are AAA, ABC, ABZ, AC and B; the shorter codes are padded to three
  // characters.
  for (const char* code : {"AC", "ABZ", "AAA", "ABC", "B"}) {
    ASSERT_EQ(DB_BUFFERCLEAR(user_, table), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "CODE", code), 1);
    AddBufferedRow(table);
  }
  OpenTable& open = Record(table);
  BaseCursor& cursor = *open.cursor().PrimaryCursor();
  const schema::IndexDef& index = *codes.primary_key_index();
  struct Step {
    FetchMode mode;
    const char* key;
    const char* row;  // nullptr: not found.
  };
  // The steps form one sequence, since next and previous go on from the row found before. From
  // ABC, next gives ABZ; the row after that is AC, which does not begin with AB, so the step finds
  // nothing. Going back from ABC reaches AAA and ends the same way.
  const Step kSteps[] = {
      {FetchMode::kFirst, "AB", "ABC"},    {FetchMode::kNext, "AB", "ABZ"},
      {FetchMode::kNext, "AB", nullptr},   {FetchMode::kLast, "AB", "ABZ"},
      {FetchMode::kPrevious, "AB", "ABC"}, {FetchMode::kPrevious, "AB", nullptr},
      {FetchMode::kFirst, "AC", "AC "},    {FetchMode::kLast, "B", "B  "},
      {FetchMode::kFirst, "AD", nullptr},  {FetchMode::kLast, "A", "AC "},
  };
  storage::CallScope scope(user_);
  for (const Step& step : kSteps) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(step.mode) << " " << step.key);
    bool found = false;
    ASSERT_TRUE(cursor.FetchByKey(step.mode, step.key, index, &found).ok());
    EXPECT_EQ(found, step.row != nullptr);
    if (step.row != nullptr) {
      EXPECT_EQ(cursor.PrimaryKeyValue(), step.row);
      // The fetch runs on the cursor, but the open table's current key has to follow it.
      EXPECT_EQ(open.current_key(), step.row);
    }
  }
}

// ---- Transactions ------------------------------------------------------------------

// Transaction mode marks the table's files as part of the session's
// transaction: a row added while it is on is gone after a rollback.
TEST_F(NavigationTest, TransactionModeEnrolsTheTableFilesInTheJournal) {
  // Gives the table a second index, so that the rollback has an entry to take out there too.
  Index(cust_, "NAME");
  const QXTABLE table = OpenWithRows();
  OpenTable& open = Record(table);
  storage::TableStore& file = *open.cursor().PrimaryCursor()->table_file();
  ASSERT_EQ(DB_BEGINWORK(user_), 1);
  // DB_BEGINWORK alone enrols a table that is already open.
  EXPECT_TRUE(file.in_journal());
  EXPECT_TRUE(open.SetTransactionMode(true).ok());  // Already on: nothing to do.
  AddCustomer(table, "000004", "Dora", "20240401");
  ASSERT_EQ(DB_SETORDER(user_, table, "Name"), 1);
  // Inside the transaction the session sees its own uncommitted row, through the NAME index as
  // well.
  EXPECT_EQ(Walk(table), (Names{"Alice", "Bob", "Carol", "Dora"}));

  ASSERT_EQ(DB_ROLLBACKWORK(user_), 1);
  EXPECT_FALSE(file.in_journal());
  EXPECT_EQ(Walk(table), (Names{"Alice", "Bob", "Carol"}));
  // The count includes deleted records, so 3 means that Dora's record is gone from the table and
  // not just marked as deleted.
  std::int32_t count = 0;
  EXPECT_EQ(DB_GETNUMROWS(user_, table, &count), 1);
  EXPECT_EQ(count, 3);
}

// A table closed while its rows are in the transaction leaves them to the
// end of the transaction: a rollback forgets them, the commit writes them.
TEST_F(NavigationTest, ATableClosedDuringATransactionLeavesItsRowsToItsEnd) {
  struct Case {
    const char* what;
    bool commit;
    Names names;
  };
  // Rollback has to come first. Both cases use the same files and add the same key 000004, so the
  // commit case relies on the rollback having left the table empty.
  const Case kCases[] = {{"rollback", false, {}}, {"commit", true, {"Dora"}}};
  CreateFiles(cust_);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QXTABLE table = Open(cust_);
    ASSERT_EQ(DB_BEGINWORK(user_), 1);
    AddCustomer(table, "000004", "Dora", "20240401");
    // Closed before the transaction ends, so the commit or rollback below works without an open
    // handle for the table. The result is read through a new one.
    Close(table);
    ASSERT_EQ(c.commit ? DB_COMMITWORK(user_) : DB_ROLLBACKWORK(user_), 1);
    table = Open(cust_);
    EXPECT_EQ(Walk(table), c.names);
    Close(table);
  }
}

// ---- Handle checks ----------------------------------------------------------------

TEST_F(NavigationTest, ClosedStaleAndForeignTableHandlesFailTheCheck) {
  const QXTABLE table = OpenWithRows();
  const QXUSER other = DB_INIT("OTHER", 0);
  ASSERT_NE(other, 0);
  DB_ENABLEERRORHANDLING(other, 0);
  std::uint8_t found = 7;
  // Another session's handle is not valid for this one.
  {
    const frame::Handle foreign = table;
    Close(table);
    // None of these is an open table of this session: zero, the handle closed just above, 0xFFFF,
    // and the session's own user handle, which is in use but not for a table.
    std::vector<QXTABLE> handles = {0, foreign, 0xFFFF, user_};
    for (QXTABLE handle : handles) {
      SCOPED_TRACE(handle);
      found = 7;
      EXPECT_EQ(DB_GETFIRSTROW(user_, handle, &found), 0);
      EXPECT_EQ(found, 0);
      EXPECT_EQ(TakeEntries(),
                (Names{"Error in \"DB_GetFirstRow\" - invalid table handle or table is not "
                       "open."}));
    }
  }
  // An open table belongs to the session that opened it: the other session is refused, and
  // DB_GETREFSIZE reports that as size 0.
  const QXTABLE mine = Open(cust_);
  EXPECT_EQ(DB_GETFIRSTROW(other, mine, &found), 0);
  EXPECT_EQ(DB_GETREFSIZE(other, mine), 0);
  DB_EXIT(other);
  // Neither the refused calls nor the end of the other session disturbs the handle for its owner.
  EXPECT_EQ(DB_GETFIRSTROW(user_, mine, &found), 1);
}

TEST_F(NavigationTest, EveryExportChecksTheTableHandleWithItsOwnName) {
  const QXTABLE table = OpenWithRows();
  Close(table);
  struct Call {
    const char* name;
    std::int16_t result;
  };
  std::uint8_t found = 0;
  std::int32_t count = 5;
  char text[64] = "x";
  // The calls run while this array is being filled, and a braced list is evaluated from first to
  // last, so entry i belongs to call i. DB_GetNumDeletions reports the handle here and not its
  // withdrawal, so the handle check comes first.
  const Call kCalls[] = {
      {"DB_GetLastRow", DB_GETLASTROW(user_, table, &found)},
      {"DB_GetNumRows", DB_GETNUMROWS(user_, table, &count)},
      {"DB_GetNumDeletions", DB_GETNUMDELETIONS(user_, table, &count)},
      {"DB_GetRefSize", DB_GETREFSIZE(user_, table)},
      {"DB_GetRowByRef", DB_GETROWBYREF(user_, table, "000001")},
      {"DB_SetOrder", DB_SETORDER(user_, table, "Name")},
      {"DB_GetText", DB_GETTEXT(user_, table, "NAME", text)},
      {"DB_PutText", DB_PUTTEXT(user_, table, "NAME", "x")},
      {"DB_BufferClear", DB_BUFFERCLEAR(user_, table)},
  };
  const std::vector<std::string> entries = TakeEntries();
  // Stops the test on a mismatch, because the loop indexes entries by the position in kCalls.
  ASSERT_EQ(entries.size(), std::size(kCalls));
  for (std::size_t i = 0; i < std::size(kCalls); ++i) {
    SCOPED_TRACE(kCalls[i].name);
    EXPECT_EQ(kCalls[i].result, 0);
    EXPECT_EQ(entries[i], std::string("Error in \"") + kCalls[i].name +
                              "\" - invalid table handle or table is not open.");
  }
  EXPECT_EQ(count, -1);
}

TEST_F(NavigationTest, AnInvalidUserHandleShowsTheBoxAndChangesNothing) {
  const QXTABLE table = OpenWithRows();
  std::uint8_t found = 7;
  EXPECT_EQ(DB_GETFIRSTROW(0, table, &found), 0);
  EXPECT_EQ(found, 0);
  // Without a valid user handle the message goes to a box, whose caption names the export. The
  // valid session gets no entry, as the last check shows.
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Invalid User handle.");
  EXPECT_EQ(boxes_.boxes()[0].caption, "QUILPREV : DB_GetFirstRow");
  EXPECT_TRUE(TakeEntries().empty());
}

}  // namespace
}  // namespace quil::query::test
