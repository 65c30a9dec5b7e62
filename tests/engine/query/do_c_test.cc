// DB_DO through the C interface: each command on a table the session has
// not opened (opened for the command and closed again) and on one it holds
// open, the report of each way a command can fail, and transactions begun
// and ended by commands that span several commands.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "tests/engine/query/c_catalog.h"

namespace quil::query::test {
namespace {

using quil::test::WriteFile;
using Strings = std::vector<std::string>;

const TableSpec kCalls = {.name = "Calls",
                          .file = "CALLS.DBF",
                          .index = "CA",
                          .columns = {{"Number", QXType_Numeric, 4},
                                      {"Status", QXType_Character, 8, 0, "Open"},
                                      {"Qty", QXType_Numeric, 4}},
                          .primary_key = "Number",
                          .indexes = {"Status"}};

// The rows as Number|Status|Qty, DB_GETTEXT's texts.
const Strings kStart = {"   1|Open|   1", "   2|Open|   2", "  42|Open|   3"};

// Gives each test a catalog with the three rows of kStart in a closed table. Tests run commands
// through DB_DO, then read the table with Stored and the reports with TakeDelivered.
class DoTest : public CCatalogTest {
 protected:
  // Uses EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
  // constructor.
  DoTest() {
    MakeCatalog({kCalls});
    DB_SETNOTIFYWINDOW(user_, HWND{});
    const QXTABLE calls = Open("Calls");
    // Status is left out on purpose; the "Open" in kStart comes from the column's default.
    Add(calls, "Number = 1, Qty = 1");
    Add(calls, "Number = 2, Qty = 2");
    Add(calls, "Number = 42, Qty = 3");
    // The table must be closed again, or DB_DO would work through this handle and Stored could not
    // open the table.
    EXPECT_EQ(DB_CLOSETABLE(user_, calls), 1);
    (void)TakeDelivered();
  }

  // The rows as stored, through a handle of its own. DB_OPENTABLE fails on
  // a table the session holds open, so this also shows that DB_DO closed
  // the handle it opened.
  Strings Stored() {
    const QXTABLE calls = DB_OPENTABLE(user_, "Calls");
    EXPECT_NE(calls, 0) << testing::PrintToString(TakeDelivered());
    // A marker row instead of an empty list, as an empty list is the right answer after "DELETE
    // Calls".
    if (calls == 0) return {"(not opened)"};
    Strings rows = Rows(calls, {"Number", "Status", "Qty"});
    // Closing lets the next command, or the next call of Stored, find the table unopened again.
    EXPECT_EQ(DB_CLOSETABLE(user_, calls), 1);
    return rows;
  }

  // "{file}" in `text` becomes the path of the test's input file.
  std::string WithFile(std::string text) const {
    const std::string file = dir_.file("in.txt");
    // Replaces the first "{file}" and leaves text without it unchanged; 6 is the length of that
    // mark. What follows the mark stays, so "{file}missing" becomes the path of in.txt with
    // "missing" joined to it.
    if (const std::size_t at = text.find("{file}"); at != std::string::npos) {
      text.replace(at, 6, file);
    }
    return text;
  }
};

// ---- Each command -------------------------------------------------------------------

struct CommandCase {
  const char* what;
  std::string command;  // "{file}": the input file.
  // Empty for commands that import nothing; the file is written all the same, so no bytes of an
  // earlier case remain.
  std::string file;     // Its bytes.
  Strings rows;         // The table afterwards.
};

// Carets enclose text, and a parenthesis between them does not close the list: ^x)y^ sets Status
// to "x)y". In the delimited file "8;;6" has an empty Status and gets "Open", and its last line
// needs no line end. A fixed-width line has 4 + 8 + 4 characters, so "New" is followed by five
// blanks of its own field and three of the next.
const CommandCase kCommands[] = {
    {"update with a condition",
     "UPDATE Calls RESTRICT ( Number = 42 ) SET ( Status = ^Closed^ )",
     "",
     {"   1|Open|   1", "   2|Open|   2", "  42|Closed|   3"}},
    {"keywords ignore case",
     "update calls restrict ( number = 1 ) set ( qty = qty + 1 )",
     "",
     {"   1|Open|   2", "   2|Open|   2", "  42|Open|   3"}},
    {"update of every row",
     "UPDATE Calls SET (Qty = Qty * 10, Status = ^x)y^)",
     "",
     {"   1|x)y|  10", "   2|x)y|  20", "  42|x)y|  30"}},
    {"delete with a condition", "DELETE Calls RESTRICT (Qty > 1)", "", {"   1|Open|   1"}},
    {"delete of every row", "DELETE Calls", "", {}},
    {"delimited import",
     "INSERT INTO Calls FROM ASCII FILE {file} DELIMITED BY ;",
     "7;New;5\r\n8;;6",
     {"   1|Open|   1", "   2|Open|   2", "   7|New|   5", "   8|Open|   6", "  42|Open|   3"}},
    {"fixed-width import",
     "insert into Calls from ascii file {file} by columns",
     "   7New        5\r\n   8           6\r\n",
     {"   1|Open|   1", "   2|Open|   2", "   7|New|   5", "   8|Open|   6", "  42|Open|   3"}},
};

TEST_F(DoTest, EachCommandWorksOnATableItOpensAndClosesAgain) {
  for (const CommandCase& c : kCommands) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so each starts by emptying the table and adding the three rows
    // afresh. Without the delete, adding Number 1 again would meet the key already there.
    ASSERT_EQ(DB_DO(user_, "DELETE Calls"), 1) << testing::PrintToString(TakeDelivered());
    const QXTABLE calls = Open("Calls");
    for (const char* row : {"Number = 1, Qty = 1", "Number = 2, Qty = 2", "Number = 42, Qty = 3"})
      Add(calls, row);
    // Closed before the command runs, which forces DB_DO to open the table by itself.
    ASSERT_EQ(DB_CLOSETABLE(user_, calls), 1);
    WriteFile(dir_.file("in.txt"), c.file);

    // The string from WithFile is a temporary that lives until the end of this full expression, so
    // its c_str() is valid for the whole call.
    EXPECT_EQ(DB_DO(user_, WithFile(c.command).c_str()), 1)
        << testing::PrintToString(TakeDelivered());
    // Checks two things at once: the rows, and that the command let go of the table, without which
    // Stored could not open it.
    EXPECT_EQ(Stored(), c.rows);
    EXPECT_EQ(TakeDelivered(), Strings{});
  }
}

// A table the session holds open is used as it is: the command's changes
// show through the handle, which stays open.
TEST_F(DoTest, ACommandUsesTheHandleTheSessionHolds) {
  // Stays open through three commands. The update marks rows 1 and 2 as Held, the import adds 9,
  // and the delete removes 2, which leaves 1, 9 and 42.
  const QXTABLE calls = Open("Calls");
  ASSERT_EQ(DB_DO(user_, "UPDATE Calls RESTRICT (Qty < 3) SET (Status = ^Held^)"), 1)
      << testing::PrintToString(TakeDelivered());
  WriteFile(dir_.file("in.txt"), "9;New;9\r\n");
  ASSERT_EQ(
      DB_DO(user_, WithFile("INSERT INTO Calls FROM ASCII FILE {file} DELIMITED BY ;").c_str()), 1)
      << testing::PrintToString(TakeDelivered());
  ASSERT_EQ(DB_DO(user_, "DELETE Calls RESTRICT (Number = 2)"), 1)
      << testing::PrintToString(TakeDelivered());
  // Read through the handle opened before the commands, not through a new one, so it shows that
  // the handle is still valid and sees their changes.
  EXPECT_EQ(Rows(calls, {"Number", "Status", "Qty"}),
            (Strings{"   1|Held|   1", "   9|New|   9", "  42|Open|   3"}));
  EXPECT_EQ(DB_OPENTABLE(user_, "Calls"), 0);  // Still open: a second open is refused.
  // The refused open above delivers a report of its own, with the name of that call in its last
  // entry and not DB_Do.
  const Strings refused = TakeDelivered();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(Entries(refused[0]),
            (Strings{"The table \"Calls\" is already open.", "Error in \"DB_OpenTable\"."}));
  EXPECT_EQ(DB_CLOSETABLE(user_, calls), 1);
}

// ---- Failures -------------------------------------------------------------------------

struct FailureCase {
  const char* what;
  std::string command;
  Strings entries;  // Of the one delivered report; "Error in "DB_Do"." last.
};

// The closing "Error in" entry is left out here and added by the test. Where a command is called
// not valid, the quoted text is what remained unread: "COMMIT WORK NOW" quotes "NOW", while
// "BEGIN" has nothing left and quotes an empty text. For INSERT without INTO the word after it is
// already consumed, so the quote starts at the blank before FROM.
const FailureCase kFailures[] = {
    // Syntax, one of each command at least.
    {"empty", "", {"No command has been specified."}},
    {"blanks", "   \t ", {"No command has been specified."}},
    {"unknown command", "SELECT * FROM Calls", {"\"SELECT\" is not a valid database command."}},
    {"update without table", "UPDATE", {"Table name expected in \"UPDATE\" command."}},
    {"set without parentheses",
     "UPDATE Calls SET Status = ^x^",
     {"( expected in \"UPDATE\" command."}},
    {"set not closed", "UPDATE Calls SET (Status = ^x^", {") expected in \"UPDATE\" command."}},
    {"set missing",
     "UPDATE Calls RESTRICT (Number = 1)",
     {"\"SET\" expected in \"UPDATE\" command."}},
    {"delete without table", "DELETE", {"Table name expected in \"DELETE\" command."}},
    {"restrict not closed",
     "DELETE Calls RESTRICT (Number = 1",
     {") expected in \"DELETE\" command."}},
    {"a mistyped restrict deletes nothing",
     "DELETE Calls RESTRICTED (Number = 1)",
     {"\"RESTRICTED (Number = 1)\" is not a valid database command."}},
    {"insert without into",
     "INSERT Calls FROM ASCII FILE c.txt BY COLUMNS",
     {"\" FROM ASCII FILE c.txt BY COLUMNS\" is not a valid database command."}},
    {"insert without table", "INSERT INTO", {"Table name expected in \"INSERT INTO\" command."}},
    {"insert without ascii",
     "INSERT INTO Calls FROM TEXT FILE c.txt BY COLUMNS",
     {"\"ASCII\" keyword expected in \"INSERT INTO\" command."}},
    {"insert without file",
     "INSERT INTO Calls FROM ASCII c.txt BY COLUMNS",
     {"\"FILE\" keyword expected in \"INSERT INTO\" command."}},
    {"insert without file name",
     "INSERT INTO Calls FROM ASCII FILE",
     {"Filename expected in \"INSERT INTO\" command."}},
    {"insert without format",
     "INSERT INTO Calls FROM ASCII FILE calls.txt",
     {"\"\" is not a valid database command."}},
    {"insert without columns",
     "INSERT INTO Calls FROM ASCII FILE calls.txt BY ROWS",
     {"\"COLUMNS\" keyword expected in \"INSERT INTO\" command."}},
    {"delimited without by",
     "INSERT INTO Calls FROM ASCII FILE calls.txt DELIMITED ;",
     {"\"BY\" keyword expected in \"INSERT INTO\" command."}},
    {"delimited without character",
     "INSERT INTO Calls FROM ASCII FILE calls.txt DELIMITED BY",
     {"Delimiting character expected in \"INSERT INTO\" command."}},
    {"delimiter out of range",
     "INSERT INTO Calls FROM ASCII FILE calls.txt DELIMITED BY \xE9",
     {"Invalid delimiter character in \"INSERT INTO\" command."}},
    {"begin without work", "BEGIN", {"\"\" is not a valid database command."}},
    {"commit with more", "COMMIT WORK NOW", {"\"NOW\" is not a valid database command."}},
    {"rollback without work", "ROLLBACK TRANSACTION", {"\"\" is not a valid database command."}},
    // Tables, conditions and set expressions.
    {"unknown table",
     "UPDATE Nowhere SET (Qty = 1)",
     {"Cannot open table \"Nowhere\" - does not exist in any opened catalog."}},
    {"unknown table to delete from",
     "DELETE Nowhere",
     {"Cannot open table \"Nowhere\" - does not exist in any opened catalog."}},
    {"a set expression naming no column",
     "UPDATE Calls SET (Nothing = 1)",
     {"Column \"Nothing\" does not exist in table \"Calls\" or is an ambiguous column "
      "reference."}},
    {"a key that is not unique",
     "UPDATE Calls RESTRICT (Number = 1) SET (Number = 2)",
     {"Primary Key value \"2\" is not unique.",
      "Updating row in the \"Calls\" table would violate referential integrity restrictions."}},
};

// The cases need no reset between them, because each must leave the table equal to kStart. The
// last one is the strictest: it finds its row and fails on the key while writing it.
TEST_F(DoTest, AFailingCommandDeliversItsCauseAndChangesNothing) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DB_DO(user_, c.command.c_str()), 0);
    const Strings delivered = TakeDelivered();
    // An ASSERT, since delivered[0] is read below. It sits in the test body, so a failure here
    // ends the loop and skips the remaining cases.
    ASSERT_EQ(delivered.size(), 1u) << testing::PrintToString(delivered);
    Strings expected = c.entries;
    expected.push_back("Error in \"DB_Do\".");
    EXPECT_EQ(Entries(delivered[0]), expected);
    // Also proves that a failed command closes the table it opened; a handle left behind would
    // make Stored fail.
    EXPECT_EQ(Stored(), kStart);
  }
}

TEST_F(DoTest, ANullCommandIsNoCommand) {
  // A null pointer must give the same two entries as the empty string in the table above.
  EXPECT_EQ(DB_DO(user_, nullptr), 0);
  const Strings delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(Entries(delivered[0]),
            (Strings{"No command has been specified.", "Error in \"DB_Do\"."}));
}

// An INSERT or a transaction statement calls an export that delivers its
// own report; DB_DO's entry waits and leads the next report delivered.
TEST_F(DoTest, AFailingExportDeliversItsReportAndDoAddsItsEntryForTheNext) {
  struct Case {
    const char* what;
    const char* command;
    Strings delivered;  // The export's own report (the transaction calls
                        // add no "Error in" entry of their own).
  };
  const std::string missing = dir_.file("missing.txt");
  // The first command names a file that no test writes: the path of in.txt with "missing"
  // appended. Its report ends with the name of the import call, as that call delivers it, while
  // the two transaction reports consist of the cause alone.
  const Case cases[] = {
      {"import of a missing file",
       "INSERT INTO Calls FROM ASCII FILE {file}missing BY COLUMNS",
       {"Could not find/open Ascii file \"" + dir_.file("in.txt") + "missing\".",
        "Error in \"DB_ImportAscii\"."}},
      {"commit without a transaction",
       "COMMIT WORK",
       {"A transaction is not currently in progress."}},
      {"rollback without a transaction",
       "rollback work",
       {"A transaction is not currently in progress."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DB_DO(user_, WithFile(c.command).c_str()), 0);
    const Strings first = TakeDelivered();
    ASSERT_EQ(first.size(), 1u) << testing::PrintToString(first);
    EXPECT_EQ(Entries(first[0]), c.delivered);

    // A second failing command makes the waiting entry visible: its report starts with the
    // leftover "Error in" line, then has its own cause and its own closing line. It also uses the
    // leftover up, so the next case's first report begins clean.
    EXPECT_EQ(DB_DO(user_, "NOTHING"), 0);
    const Strings next = TakeDelivered();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(Entries(next[0]),
              (Strings{"Error in \"DB_Do\".", "\"NOTHING\" is not a valid database command.",
                       "Error in \"DB_Do\"."}));
  }
  // One check after the loop is enough here, since none of these commands may add, change or
  // remove a row.
  EXPECT_EQ(Stored(), kStart);
}

TEST_F(DoTest, BeginWorkTwiceFailsTheSecondTime) {
  ASSERT_EQ(DB_DO(user_, "BEGIN WORK"), 1);
  // Lower case on purpose, so the second statement is recognized as the same command and fails
  // because of the running transaction and not its spelling.
  EXPECT_EQ(DB_DO(user_, "begin work"), 0);
  const Strings delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(Entries(delivered[0]), Strings{"A transaction is already in progress."});
  // The refused second begin must leave the first transaction running. Begins do not nest: the
  // single rollback below ends it, and the state is 0 afterwards.
  EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), 1);
  EXPECT_EQ(DB_DO(user_, "ROLLBACK WORK"), 1);
  EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), 0);
}

// ---- Transactions over several commands -------------------------------------------------

struct SpanCase {
  // The statement that ends the transaction, with the rows expected after it.
  const char* end;
  Strings rows;
};

// The rollback first: the commit's changes stay.
const SpanCase kSpans[] = {
    {"ROLLBACK WORK", kStart},
    {"COMMIT WORK", {"   2|Done|   2", "   7|New|   5", "  42|Done|   3"}},
};

TEST_F(DoTest, ATransactionOfSeveralCommandsCommitsOrRollsBackAsOne) {
  // The order of the cases matters. The rollback brings the table back to kStart, from which the
  // commit case has to begin; the other way round, Number 7 would already exist at the second
  // import.
  for (const SpanCase& c : kSpans) {
    SCOPED_TRACE(c.end);
    WriteFile(dir_.file("in.txt"), "7;New;5\r\n");
    // The table is not open here, so each of the next three commands opens and closes it on its
    // own. The transaction has to outlast those closings for the rollback to undo them together.
    ASSERT_EQ(DB_DO(user_, "BEGIN WORK"), 1);
    // Qty is 2 and 3 in rows 2 and 42, so those become Done. With row 1 deleted and 7 imported
    // next, a commit leaves 2, 7 and 42.
    ASSERT_EQ(DB_DO(user_, "UPDATE Calls RESTRICT (Qty > 1) SET (Status = ^Done^)"), 1)
        << testing::PrintToString(TakeDelivered());
    ASSERT_EQ(DB_DO(user_, "DELETE Calls RESTRICT (Number = 1)"), 1)
        << testing::PrintToString(TakeDelivered());
    ASSERT_EQ(
        DB_DO(user_, WithFile("INSERT INTO Calls FROM ASCII FILE {file} DELIMITED BY ;").c_str()),
        1)
        << testing::PrintToString(TakeDelivered());
    ASSERT_EQ(DB_DO(user_, c.end), 1) << testing::PrintToString(TakeDelivered());
    // Checked before the rows are read, so that they are seen with the transaction over and not as
    // its uncommitted state.
    EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), 0);
    EXPECT_EQ(Stored(), c.rows);
    EXPECT_EQ(TakeDelivered(), Strings{});
  }
}

// UPDATE and DELETE run without an implicit transaction: a failure part-way
// leaves the rows changed before it, unless the caller began one. Here the
// first row (1 -> 43) is rewritten before the second (2 -> 42) meets the key
// of the third.
TEST_F(DoTest, AFailurePartWayKeepsTheRowsBeforeItUnlessRolledBack) {
  // Number becomes 43, 42 and 41 for Qty 1, 2 and 3. The second value meets the key that the third
  // row still holds, and the update stops there, so the third row keeps 42.
  const char* const kUpdate = "UPDATE Calls SET (Number = 44 - Qty)";
  EXPECT_EQ(DB_DO(user_, kUpdate), 0);
  const Strings delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 1u);
  // The update fails within DB_DO itself and not in a separate export, so its closing entry is
  // part of this same report instead of waiting for the next.
  EXPECT_EQ(Entries(delivered[0]),
            (Strings{"Primary Key value \"42\" is not unique.",
                     "Updating row in the \"Calls\" table would violate referential integrity "
                     "restrictions.",
                     "Error in \"DB_Do\"."}));
  // Sorted by the new keys, so the one row that was rewritten, 1 to 43, has moved to the end.
  EXPECT_EQ(Stored(), (Strings{"   2|Open|   2", "  42|Open|   3", "  43|Open|   1"}));

  // Undoes the one change by hand, so that the second half starts from kStart and the same update
  // fails at the same row.
  ASSERT_EQ(DB_DO(user_, "UPDATE Calls RESTRICT (Number = 43) SET (Number = 1)"), 1);
  ASSERT_EQ(DB_DO(user_, "BEGIN WORK"), 1);
  EXPECT_EQ(DB_DO(user_, kUpdate), 0);
  (void)TakeDelivered();
  // Returning 1 shows that the failed update did not end the transaction by itself; the caller
  // still has to do that.
  ASSERT_EQ(DB_DO(user_, "ROLLBACK WORK"), 1);
  // This time the first row's change from 1 to 43 is gone as well, unlike in the run without a
  // transaction.
  EXPECT_EQ(Stored(), kStart);
}

}  // namespace
}  // namespace quil::query::test
