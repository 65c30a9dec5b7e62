// Adding, updating and deleting rows through the exports on one table:
// set expressions in both modes, the primary-key check, the buffer calls,
// and the many-row calls under a condition.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "tests/engine/query/row_changes_fixture.h"

namespace quil::query::test {
namespace {

using schema::ColumnType;
using Rows = RowChangesTest::Rows;
using Entries = std::vector<std::string>;

// Exercises row changes on small tables, chiefly ITEMS, which the fixture defines, creates and
// opens for each test. A typical test adds rows, moves the cursor to one by condition and makes
// the call, then compares the error entries with an exact list and the table, dumped as text in
// its current order, with the rows expected. A dump runs the cursor off the last row, so a test
// moves to a row again before a call that needs one. In a refusal's entries the cause comes first
// and the exported call last.
const std::string kAddFailed = "Error in \"DB_AddRow\" for table \"ITEMS\".";
const std::string kUpdateFailed = "Error in \"DB_UpdateRow\" for table \"ITEMS\".";
const std::string kAddViolates =
    "Adding row to the \"ITEMS\" table would violate referential integrity restrictions.";
const std::string kUpdateViolates =
    "Updating row in the \"ITEMS\" table would violate referential integrity restrictions.";

// ITEMS: CODE C(6) primary key, NAME C(12) default "none", QTY N(6)
// default 0, DUE D, PAID L; an index on QTY.
class ItemsTest : public RowChangesTest {
 protected:
  // The definition is held by reference, so the table has to be added in the initialiser list.
  // Columns precede the key and the index that name them, the files are made from the finished
  // definition, and opening comes last because it needs the files.
  ItemsTest() : items_def_(NamedTable("ITEMS", "IX")) {
    Column(items_def_, "CODE", ColumnType::kCharacter, 6);
    Column(items_def_, "NAME", ColumnType::kCharacter, 12, 0, "none");
    // With this default an add without QTY dumps as 0, while DUE has none and dumps as nothing:
    // CODE = A1 alone gives A1|none|0||F.
    Column(items_def_, "QTY", ColumnType::kNumeric, 6, 0, "0");
    Column(items_def_, "DUE", ColumnType::kDate);
    Column(items_def_, "PAID", ColumnType::kLogical, 0, 0, "F");
    PrimaryKey(items_def_, "CODE");
    // Lets a test walk the table in the order of a column that its own update changes.
    Index(items_def_, "QTY");
    CreateFiles(items_def_);
    items_ = Open(items_def_);
  }

  // A1 Smith 5, A2 Jones 7, A3 Brown 9.
  void AddThree() {
    // The table must not hold these keys yet, or the adds are refused. A1 alone gets a date, so
    // the other rows dump with an empty field.
    Add(items_, "CODE = A1, NAME = ^Smith^, QTY = 5, DUE = 19930101");
    Add(items_, "CODE = A2, NAME = ^Jones^, QTY = 7");
    Add(items_, "CODE = A3, NAME = ^Brown^, QTY = 9");
  }

  schema::TableDef& items_def_;
  QXTABLE items_ = 0;
};

// ---- DB_ADDROW: literal mode ----------------------------------------------------------

struct AddCase {
  // In literal mode an unquoted value is the text itself, read by the column's type. Commas
  // separate items except between carets, and column names match in either case, with or without
  // the table name.
  const char* set_expression;
  const char* row;  // CODE|NAME|QTY|DUE|PAID
};

const AddCase kAdds[] = {
    {"CODE = A1, NAME = ^Smith, John^, QTY = 5", "A1|Smith, John|5||F"},
    // Blanks may follow a ^ literal's closing "^".
    {"NAME=^x^  , CODE=A1", "A1|x|0||F"},
    {"code = A1, Items.Qty = -12, DUE = 19930101, PAID = y", "A1|none|-12|19930101|T"},
    // A trailing "," ends the list; an empty value is the default.
    {"CODE = A1, NAME = , PAID = no,", "A1|none|0||F"},
    {"CODE = ^A,1^", "A,1|none|0||F"},
};

TEST_F(ItemsTest, AddRowTakesEachValueByTheColumnsType) {
  for (const AddCase& c : kAdds) {
    SCOPED_TRACE(c.set_expression);
    EXPECT_EQ(DB_ADDROW(user_, items_, c.set_expression), 1) << Joined(TakeEntries());
    EXPECT_EQ(Dump(items_), (Rows{c.row}));
    // A null condition deletes every row, which frees the key A1 for the next case.
    EXPECT_EQ(DB_DELETEROWS(user_, items_, nullptr), 1);
  }
}

struct RefusedAdd {
  const char* set_expression;
  Entries entries;
};

// The syntax-error form of a set expression.
std::string SetSyntax(std::string_view text, int position, std::string_view message) {
  return "Syntax error in set expression\r\n\r\n\"" + std::string(text) + "\"\r\n\r\nat position " +
         std::to_string(position) + ": " + std::string(message);
}

const std::string kAfterLiteral =
    "\",\" or the end of the set expression expected after the closing ^.";

const RefusedAdd kRefusedAdds[] = {
    {"CODE = A1, Smith",
     {SetSyntax("CODE = A1, Smith", 12, "\"=\" expected in set expression."), kAddFailed}},
    {"CODE = A1, COLOR = red",
     {"Column \"COLOR\" does not exist in table \"ITEMS\" or is an ambiguous column reference.",
      kAddFailed}},
    {"CODE = ^A1",
     {SetSyntax("CODE = ^A1", 8, "Closing ^ character expected in set expression."), kAddFailed}},
    // Nothing but blanks may follow a literal: the rest would be lost.
    {"CODE = A1, NAME = ^x^^y^",
     {SetSyntax("CODE = A1, NAME = ^x^^y^", 22, kAfterLiteral), kAddFailed}},
    {"CODE = A1, NAME = ^x^ garbage",
     {SetSyntax("CODE = A1, NAME = ^x^ garbage", 22, kAfterLiteral), kAddFailed}},
    {"NAME = ^x^ + ^y^, CODE = A1",
     {SetSyntax("NAME = ^x^ + ^y^, CODE = A1", 11, kAfterLiteral), kAddFailed}},
    {"", {"A values expression must be specified when adding a row to a table.", kAddFailed}},
    {"  ", {"A values expression must be specified when adding a row to a table.", kAddFailed}},
    {"CODE = A1, QTY = 5x",
     {"\"AddRow\": Invalid numeric data.", "Error in \"DB_AddRow\".", kAddFailed}},
    // A primary-key column with no value fails even though its default
    // would give one.
    {"NAME = Smith", {"One of the columns of the Primary Key is empty.", kAddViolates, kAddFailed}},
    {"CODE = , NAME = Smith",
     {"One of the columns of the Primary Key is empty.", kAddViolates, kAddFailed}},
};

TEST_F(ItemsTest, AddRowRefusesAMalformedSetExpressionAndAddsNothing) {
  for (const RefusedAdd& c : kRefusedAdds) {
    SCOPED_TRACE(c.set_expression);
    EXPECT_EQ(DB_ADDROW(user_, items_, c.set_expression), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
    EXPECT_EQ(Dump(items_), Rows{});
  }
}

TEST_F(ItemsTest, AddRowRefusesAKeyThatIsTakenButNotOneThatWasDeleted) {
  AddThree();
  EXPECT_EQ(DB_ADDROW(user_, items_, "CODE = A2"), 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{"Primary Key value \"A2\" is not unique.", kAddViolates, kAddFailed}));
  // A key that begins with a taken one is another key.
  Add(items_, "CODE = A");
  GoTo(items_, "CODE = ^A1^");
  std::uint8_t found = 0;
  ASSERT_EQ(DB_DELETEROW(user_, items_, &found), 1);
  Add(items_, "CODE = A1, NAME = ^again^");
  EXPECT_EQ(Dump(items_), (Rows{"A|none|0||F", "A1|again|0||F", "A2|Jones|7||F", "A3|Brown|9||F"}));
}

// ---- DB_BUFFERADD and DB_BUFFERUPDATE -----------------------------------------------------

TEST_F(ItemsTest, BufferAddNeedsEveryPrimaryKeyColumnPut) {
  ASSERT_EQ(DB_BUFFERCLEAR(user_, items_), 1);
  EXPECT_EQ(DB_BUFFERADD(user_, items_), 0);
  EXPECT_EQ(TakeEntries(), (Entries{"One of the columns of the Primary Key is empty.", kAddViolates,
                                    "Error in \"DB_BufferAdd\"."}));
  // Goes into the buffer as the refused add left it, with no second clear. The columns not put get
  // their defaults, giving B1|none|0||F.
  ASSERT_EQ(DB_PUTTEXT(user_, items_, "CODE", "B1"), 1);
  EXPECT_EQ(DB_BUFFERADD(user_, items_), 1) << Joined(TakeEntries());
  EXPECT_EQ(Dump(items_), (Rows{"B1|none|0||F"}));
}

TEST_F(ItemsTest, AnAutoKeyPrimaryKeyNeedsNoPut) {
  schema::TableDef& log = NamedTable("LOG", "LGX");
  Column(log, "ID", ColumnType::kAutoKey, 4);
  Column(log, "TEXT", ColumnType::kCharacter, 8);
  PrimaryKey(log, "ID");
  CreateFiles(log);
  const QXTABLE table = Open(log);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(DB_BUFFERCLEAR(user_, table), 1);
    EXPECT_EQ(DB_BUFFERADD(user_, table), 1) << Joined(TakeEntries());
  }
  EXPECT_EQ(Dump(table), (Rows{"1|", "2|"}));
  EXPECT_EQ(DB_ADDROW(user_, table, "ID = 3, TEXT = x"), 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{"Column \"ID\" is an auto key column and will derive its value automatically.",
                     "Error in \"DB_AddRow\" for table \"LOG\"."}));
  Add(table, "TEXT = x");
  EXPECT_EQ(Dump(table), (Rows{"1|", "2|", "3|x"}));
}

TEST_F(ItemsTest, BufferUpdateWritesThePutsOverTheCurrentRow) {
  AddThree();
  GoTo(items_, "CODE = ^A2^");
  ASSERT_EQ(DB_PUTTEXT(user_, items_, "NAME", "Jonas"), 1);
  EXPECT_EQ(DB_BUFFERUPDATE(user_, items_), 1) << Joined(TakeEntries());
  // The first update left the cursor on A2, so this asks to rename A2 to A3, which is taken. The
  // refusal must not undo the NAME already written.
  ASSERT_EQ(DB_PUTTEXT(user_, items_, "CODE", "A3"), 1);
  EXPECT_EQ(DB_BUFFERUPDATE(user_, items_), 0);
  // The key check's entries are the whole report.
  EXPECT_EQ(TakeEntries(), (Entries{"Primary Key value \"A3\" is not unique.", kUpdateViolates}));
  EXPECT_EQ(Dump(items_), (Rows{"A1|Smith|5|19930101|F", "A2|Jonas|7||F", "A3|Brown|9||F"}));
}

// ---- DB_UPDATEROW: expression mode ------------------------------------------------------

struct UpdateCase {
  // In expression mode a value is evaluated on the row, so text needs carets and a bare word is a
  // column: NAME = CODE stores A1.
  const char* set_expression;
  const char* row;  // Row A1 afterwards.
};

// DUE + 31 adds days, turning 1 January into 1 February. CODE = ^A1^ gives the row the key it
// already has, so the uniqueness check must not count the row against itself.
const UpdateCase kUpdates[] = {
    {"QTY = QTY + 1", "A1|Smith|6|19930101|F"},
    // Later items see what earlier ones wrote.
    {"QTY = 7, QTY = QTY * 2", "A1|Smith|14|19930101|F"},
    {"NAME = ^Jones, Ann^", "A1|Jones, Ann|5|19930101|F"},
    {"NAME = CODE", "A1|A1|5|19930101|F"},
    {"DUE = DUE + 31", "A1|Smith|5|19930201|F"},
    {"DUE = ^19940101^, PAID = ^Y^", "A1|Smith|5|19940101|T"},
    {"CODE = ^A1^, QTY = -3", "A1|Smith|-3|19930101|F"},
};

TEST_F(ItemsTest, UpdateRowEvaluatesEachValueOnTheRow) {
  AddThree();
  for (const UpdateCase& c : kUpdates) {
    SCOPED_TRACE(c.set_expression);
    GoTo(items_, "CODE = ^A1^");
    EXPECT_EQ(DB_UPDATEROW(user_, items_, c.set_expression), 1) << Joined(TakeEntries());
    GoTo(items_, "CODE = ^A1^");
    EXPECT_EQ(Dump(items_)[0], c.row);
    // The dump left the cursor past the last row, and the update below needs a current one.
    GoTo(items_, "CODE = ^A1^");
    // Restores what AddThree stored, so QTY + 1 gives 6 whatever case ran before.
    ASSERT_EQ(DB_UPDATEROW(user_, items_, "QTY = 5, NAME = ^Smith^, DUE = ^19930101^, PAID = ^F^"),
              1);
  }
}

struct RefusedUpdate {
  const char* set_expression;
  Entries entries;
};

const RefusedUpdate kRefusedUpdates[] = {
    {"", {"A values expression must be specified when updating a table row.", kUpdateFailed}},
    {" ", {"A values expression must be specified when updating a table row.", kUpdateFailed}},
    {"QTY", {SetSyntax("QTY", 1, "\"=\" expected in set expression."), kUpdateFailed}},
    // A value is the whole text up to the next "," outside literals, and
    // what the compiler cannot take it refuses at its place.
    {"NAME = ^x^^y^",
     {SetSyntax("NAME = ^x^^y^", 11, "cannot use an operand here - operator expected."),
      kUpdateFailed}},
    {"NAME = ^x^ garbage, QTY = 1",
     {SetSyntax("NAME = ^x^ garbage, QTY = 1", 12,
                "cannot use an operand here - operator expected."),
      kUpdateFailed}},
    {"NAME = ^x^ + ^y^",
     {SetSyntax("NAME = ^x^ + ^y^", 17,
                "Mixed numeric expressions must not contain character literals (i.e. ^ symbols)."),
      kUpdateFailed}},
    {"NAME = , QTY = 1",
     {SetSyntax("NAME = , QTY = 1", 8, "Unexpected end of expression (expression is empty)."),
      kUpdateFailed}},
    // A literal for a Numeric column is read as a date: one that is no date
    // is refused at once, with what the column takes.
    {"NAME = ^x^, QTY = ^abc^",
     {SetSyntax("NAME = ^x^, QTY = ^abc^", 19,
                "\"abc\" is neither a number nor a date in format YYYYMMDD for the Numeric "
                "column \"QTY\" (numbers are written without ^)."),
      kUpdateFailed}},
    {"CODE = ^A2^", {"Primary Key value \"A2\" is not unique.", kUpdateViolates, kUpdateFailed}},
    {"NAME = 5", {"Character atom expected.", "Error in \"DB_UpdateRow\".", kUpdateFailed}},
};

TEST_F(ItemsTest, UpdateRowRefusesAndChangesNothing) {
  AddThree();
  const Rows before = Dump(items_);
  for (const RefusedUpdate& c : kRefusedUpdates) {
    SCOPED_TRACE(c.set_expression);
    GoTo(items_, "CODE = ^A1^");
    EXPECT_EQ(DB_UPDATEROW(user_, items_, c.set_expression), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
    EXPECT_EQ(Dump(items_), before);
  }
}

// An unquoted value names a column: NAME = Smith copies a column Smith, and
// there is none.
TEST_F(ItemsTest, UpdateRowReadsAnUnquotedValueAsAnExpression) {
  AddThree();
  GoTo(items_, "CODE = ^A1^");
  EXPECT_EQ(DB_UPDATEROW(user_, items_, "NAME = Smith"), 0);
  EXPECT_EQ(
      TakeEntries(),
      (Entries{SetSyntax("NAME = Smith", 8, "column \"Smith\" does not exist in specified table."),
               kUpdateFailed}));
}

// The row buffer may hold puts made since the row was fetched; an update
// names its columns and leaves the others as stored.
TEST_F(ItemsTest, UpdateRowStartsFromTheRowAsStored) {
  AddThree();
  GoTo(items_, "CODE = ^A1^");
  // Leaves an unsaved NAME in the buffer. DB_BUFFERUPDATE would write it; DB_UPDATEROW writes just
  // QTY, so Smith stays.
  ASSERT_EQ(DB_PUTTEXT(user_, items_, "NAME", "stray"), 1);
  EXPECT_EQ(DB_UPDATEROW(user_, items_, "QTY = 1"), 1) << Joined(TakeEntries());
  GoTo(items_, "CODE = ^A1^");
  EXPECT_EQ(Dump(items_)[0], "A1|Smith|1|19930101|F");
}

// ---- DB_DELETEROW ----------------------------------------------------------------------------

TEST_F(ItemsTest, DeleteRowMovesToTheNextRow) {
  AddThree();
  GoTo(items_, "CODE = ^A2^");
  std::uint8_t found = 7;
  ASSERT_EQ(DB_DELETEROW(user_, items_, &found), 1);
  EXPECT_EQ(found, 1);
  char code[8] = "?";
  ASSERT_EQ(DB_GETTEXT(user_, items_, "CODE", code), 1);
  // The text of a C(6) column arrives without padding blanks, so a plain comparison holds.
  EXPECT_STREQ(code, "A3");
  // This variant reports through a 16-bit flag. A3 was the last row, so the delete succeeds but
  // finds no next one.
  std::int16_t wide = 7;
  ASSERT_EQ(DB_DELETEROW_C(user_, items_, &wide), 1);
  EXPECT_EQ(wide, 0);
  EXPECT_EQ(Dump(items_), (Rows{"A1|Smith|5|19930101|F"}));
}

TEST_F(ItemsTest, DeleteRowNeedsARowToStandOn) {
  const std::string refused =
      "Error in \"DB_DeleteRow\". Before deleting a table row, you must move the table cursor "
      "to point to a particular row (e.g. by calling one of the \"DB_Get...\" routines).";
  std::uint8_t found = 7;
  // A newly opened table has no current row until a call moves to one. The refused delete still
  // clears found.
  EXPECT_EQ(DB_DELETEROW(user_, items_, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(TakeEntries(), (Entries{refused, "Error in \"DB_DeleteRow\" for table \"ITEMS\"."}));
  // Past the last row after deleting it: nothing to delete, nothing added.
  AddThree();
  GoTo(items_, "CODE = ^A3^");
  ASSERT_EQ(DB_DELETEROW(user_, items_, &found), 1);
  ASSERT_EQ(found, 0);
  EXPECT_EQ(DB_DELETEROW(user_, items_, &found), 0);
  EXPECT_EQ(TakeEntries(), (Entries{refused, "Error in \"DB_DeleteRow\" for table \"ITEMS\"."}));
  std::int32_t count = 0;
  ASSERT_EQ(DB_GETNUMROWS(user_, items_, &count), 1);
  // The count includes the record of the deleted A3: three rows added, one deleted, still 3.
  EXPECT_EQ(count, 3);
}

// ---- DB_DELETEROWS and DB_UPDATEROWS -------------------------------------------------------

struct ManyCase {
  const char* condition;
  Rows rows;
};

TEST_F(ItemsTest, DeleteRowsDeletesEverySatisfyingRow) {
  const ManyCase cases[] = {
      {"QTY > 5", Rows{"A1|Smith|5|19930101|F"}},
      {"QTY = 7 .OR. CODE = ^A1^", Rows{"A3|Brown|9||F"}},
      {"QTY = 4", Rows{"A1|Smith|5|19930101|F", "A2|Jones|7||F", "A3|Brown|9||F"}},
      {nullptr, Rows{}},
      {"  ", Rows{}},
  };
  for (const ManyCase& c : cases) {
    SCOPED_TRACE(c.condition == nullptr ? "(null)" : c.condition);
    // Adds the same keys in every round, which works because the end of the loop empties the
    // table.
    AddThree();
    // Finding no match is a success too: QTY = 4 returns 1 and deletes nothing.
    EXPECT_EQ(DB_DELETEROWS(user_, items_, c.condition), 1) << Joined(TakeEntries());
    EXPECT_EQ(Dump(items_), c.rows);
    ASSERT_EQ(DB_DELETEROWS(user_, items_, nullptr), 1);
  }
}

// Each satisfying row is updated once, even when the update moves it
// further along the order the walk follows.
TEST_F(ItemsTest, UpdateRowsUpdatesEachSatisfyingRowOnce) {
  AddThree();
  // Makes the walk follow the column being changed. A1 goes from 5 to 15, past 7 and 9, and still
  // meets QTY > 0, so it could come up again; it must end at 15, not 25.
  ASSERT_EQ(DB_SETORDER(user_, items_, "QTY"), 1);
  EXPECT_EQ(DB_UPDATEROWS(user_, items_, "QTY > 0", "QTY = QTY + 10"), 1) << Joined(TakeEntries());
  EXPECT_EQ(Dump(items_), (Rows{"A1|Smith|15|19930101|F", "A2|Jones|17||F", "A3|Brown|19||F"}));
  EXPECT_EQ(DB_UPDATEROWS(user_, items_, "QTY = 17", "NAME = ^seventeen^"), 1)
      << Joined(TakeEntries());
  EXPECT_EQ(Dump(items_), (Rows{"A1|Smith|15|19930101|F", "A2|seventeen|17||F", "A3|Brown|19||F"}));
}

// A failure part-way (the second row's key is taken) changes no row.
TEST_F(ItemsTest, UpdateRowsThatFailsPartWayChangesNothing) {
  AddThree();
  const Rows before = Dump(items_);
  // A3 is a key already, so the change is refused. NAME comes first in the list and must be
  // dropped together with the key.
  EXPECT_EQ(DB_UPDATEROWS(user_, items_, "QTY > 0", "NAME = ^x^, CODE = ^A3^"), 0);
  EXPECT_EQ(TakeEntries(), (Entries{"Primary Key value \"A3\" is not unique.", kUpdateViolates,
                                    "Error in \"DB_UpdateRows\" for table \"ITEMS\"."}));
  EXPECT_EQ(Dump(items_), before);
}

// The set expression is checked before any row is looked at.
TEST_F(ItemsTest, UpdateRowsRefusesAMalformedSetExpressionEvenWithNoRows) {
  EXPECT_EQ(DB_UPDATEROWS(user_, items_, "QTY = 1", "NAME = ^x"), 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{SetSyntax("NAME = ^x", 8, "Closing ^ character expected in set expression."),
                     "Error in \"DB_UpdateRows\" for table \"ITEMS\"."}));
}

// ---- Free-memory guards ---------------------------------------------------------------

// Each call weighs the free memory before it changes anything: 1000 bytes
// for an add or an update, the set expression's items (name length + 100
// each) on top, 500 bytes for a delete.
TEST_F(ItemsTest, CallsShortOfMemoryRefuseAndChangeNothing) {
  AddThree();
  const Rows before = Dump(items_);
  const std::string kOutOfMemory = "Out of memory.";
  struct Case {
    const char* what;
    DWORD free;
    // Held as a function so that the call runs while the cap is in force, not when the cases are
    // built.
    std::function<std::int16_t()> call;
    Entries entries;  // Empty: the call succeeds.
  };
  const Case cases[] = {
      {"add in 999 bytes", 999, [&] { return DB_ADDROW(user_, items_, "CODE = B1"); },
       Entries{kOutOfMemory, kAddFailed}},
      {"add of ten items in 1000 bytes", 1000,
       [&] {
         // CODE weighs 4 + 100 and each of the nine QTY items 3 + 100, together 1031 and so over
         // the cap of 1000.
         return DB_ADDROW(user_, items_,
                          "CODE = B1, QTY = 1, QTY = 2, QTY = 3, QTY = 4, QTY = 5, QTY = 6, "
                          "QTY = 7, QTY = 8, QTY = 9");
       },
       Entries{kOutOfMemory, kAddFailed}},
      {"update in 999 bytes", 999, [&] { return DB_UPDATEROW(user_, items_, "QTY = 1"); },
       Entries{kOutOfMemory, kUpdateFailed}},
      {"delete in 499 bytes", 499,
       [&] {
         std::uint8_t found = 0;
         return DB_DELETEROW(user_, items_, &found);
       },
       Entries{kOutOfMemory, "Error in \"DB_DeleteRow\" for table \"ITEMS\"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GoTo(items_, "CODE = ^A1^");
    // The cap surrounds the call alone, and 0 lifts it. The result is checked afterwards, so a
    // failed assertion can't leave the cap on and the dump isn't held to it.
    SetFreeSpaceCap(c.free);
    const std::int16_t result = c.call();
    SetFreeSpaceCap(0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TakeEntries(), c.entries);
    EXPECT_EQ(Dump(items_), before);
  }
  // One item fits in 1000 bytes.
  SetFreeSpaceCap(1000);
  // Its single item weighs 104, and the 1000 bytes an add asks for are just there, so the limit
  // itself is enough.
  const std::int16_t added = DB_ADDROW(user_, items_, "CODE = B1");
  SetFreeSpaceCap(0);
  EXPECT_EQ(added, 1) << Joined(TakeEntries());
}

}  // namespace
}  // namespace quil::query::test
