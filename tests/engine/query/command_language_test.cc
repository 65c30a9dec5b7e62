// The command language of DB_DO as text: what each command reads into, and
// the message of each way a command can be malformed.
#include "query/command_language.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quil::query {
namespace {

// One line per command: kind, then the parts it carries, each in brackets
// so that blanks at their ends show: "UPDATE [Calls] restrict[ A = 1 ]
// set[B = 2]".
std::string Render(const Command& command) {
  // The leading blank lives in each part, so parts can be appended in a row with no separator
  // logic. Both views are copied into std::string because a string_view can't be joined to a
  // string with +.
  const auto part = [](std::string_view name, std::string_view text) {
    return " " + std::string(name) + "[" + std::string(text) + "]";
  };
  std::string out;
  // Kinds that carry a table break and go on to the shared tail below; the transaction kinds
  // return at once.
  switch (command.kind) {
    case CommandKind::kUpdate: out = "UPDATE"; break;
    case CommandKind::kDelete: out = "DELETE"; break;
    case CommandKind::kImportFixed: out = "IMPORT COLUMNS"; break;
    case CommandKind::kImportDelimited:
      // The delimiter is a single char, so it is widened to a one-character string first. It is
      // written here, ahead of the table, which is why an expected text reads "IMPORT DELIMITED
      // by[;] [Calls] file[...]".
      out = "IMPORT DELIMITED" + part("by", std::string(1, command.delimiter));
      break;
    // Work statements have no table to show. Leaving through break instead of return would add an
    // empty " []" and the result would no longer be plain "BEGIN".
    case CommandKind::kBeginWork: return "BEGIN";
    case CommandKind::kCommitWork: return "COMMIT";
    case CommandKind::kRollbackWork: return "ROLLBACK";
  }
  out += " [" + command.table + "]";
  // Presence is tested, not length: a missing condition leaves the part out, while one that is
  // present but empty would show as "restrict[]". The two must stay distinct, since a command
  // without RESTRICT takes every row.
  if (command.condition) out += part("restrict", *command.condition);
  // Chosen by kind, so an UPDATE whose expression came out empty still shows "set[]" and fails the
  // comparison instead of looking like a command with no set part.
  if (command.kind == CommandKind::kUpdate) out += part("set", command.set_expression);
  // Chosen by content, whatever the kind: a file name that turns up in a DELETE would be seen, and
  // an import that lost its name would lack the part its row expects.
  if (!command.file.empty()) out += part("file", command.file);
  return out;
}

struct ParseCase {
  // Names the row in a failure report; it takes no part in the comparison.
  std::string_view what;
  // A view carries its own length, so a row can hold a zero byte. The last row of kCommands passes
  // 17 explicitly (12 for "DELETE Calls", 1 for the zero, 4 for "junk"); built from the bare
  // literal, the view would stop at 12 and the row would test nothing new.
  std::string_view text;
  // The expected output of Render, not command text. Blanks inside the brackets count: "( Number =
  // ^42^ )" must give "[ Number = ^42^ ]", and "SET(Qty = 0)" must give "[Qty = 0]".
  std::string_view command;
};

constexpr ParseCase kCommands[] = {
    {"update with a condition", "UPDATE Calls RESTRICT ( Number = ^42^ ) SET ( Status = ^Closed^ )",
     "UPDATE [Calls] restrict[ Number = ^42^ ] set[ Status = ^Closed^ ]"},
    {"keywords in any case", "update calls restrict ( number = 1 ) set ( qty = qty + 1 )",
     "UPDATE [calls] restrict[ number = 1 ] set[ qty = qty + 1 ]"},
    {"update of every row", "UPDATE Calls SET(Qty = 0)", "UPDATE [Calls] set[Qty = 0]"},
    {"a ) inside a ^ literal belongs to the text", "UPDATE Calls SET (Status = ^x)y^)",
     "UPDATE [Calls] set[Status = ^x)y^]"},
    {"delete of every row", "DELETE Calls", "DELETE [Calls]"},
    {"delete with a condition", "delete Calls restrict(Status = ^Open^)",
     "DELETE [Calls] restrict[Status = ^Open^]"},
    {"table words take # and _ and digits", "DELETE #Calls_2", "DELETE [#Calls_2]"},
    {"delimited import", "INSERT INTO Calls FROM ASCII FILE c:\\data\\calls.txt DELIMITED BY ;",
     "IMPORT DELIMITED by[;] [Calls] file[c:\\data\\calls.txt]"},
    {"delimiter without a blank before it", "INSERT INTO T FROM ASCII FILE t.txt DELIMITED BY|",
     "IMPORT DELIMITED by[|] [T] file[t.txt]"},
    {"fixed-width import", "insert into Calls from ascii file calls.txt by columns",
     "IMPORT COLUMNS [Calls] file[calls.txt]"},
    {"file names take every character from 33 to 128",
     "INSERT INTO T FROM ASCII FILE ../in(1)^,\x80.txt BY COLUMNS",
     "IMPORT COLUMNS [T] file[../in(1)^,\x80.txt]"},
    {"blanks around", "  BEGIN   WORK  ", "BEGIN"},
    {"tabs and line ends are blanks too", "\tCOMMIT\tWORK\r\n", "COMMIT"},
    {"rollback", "rollback Work", "ROLLBACK"},
    {"a zero byte ends the text", std::string_view("DELETE Calls\0junk", 17), "DELETE [Calls]"},
};

TEST(CommandLanguageParse, EachCommandReadsIntoItsParts) {
  for (const ParseCase& c : kCommands) {
    // Lasts for one pass of the loop, so a failure below is reported with its own row's name.
    SCOPED_TRACE(c.what);
    StatusOr<Command> command = ParseCommand(c.text);
    // Must come before value(), which needs a successful parse. A failed ASSERT leaves the whole
    // test, so rows after the first one that doesn't parse are not run.
    ASSERT_TRUE(command.ok()) << command.status().message();
    // An EXPECT lets the loop go on, so several wrong readings can show up in one run.
    EXPECT_EQ(Render(command.value()), c.command);
  }
}

struct ErrorCase {
  std::string_view what;
  std::string_view text;
  // The complete message, compared character for character. Positions count from 1: in "UPDATE
  // Calls SET (Status = ^x)" the opening "^" is character 28, and in "UPDATE Calls SET ( )" the
  // "(" is character 18.
  std::string_view message;
};

// Where a message quotes the rest of the text, the starting point matters. After "INSERT Calls"
// the wrong word is already consumed, so the quote begins at " FROM"; after "DELETE Calls" the
// unexpected word is still included, as in "RESTRICTED (Number = 1)". "BEGIN TRANSACTION"
// therefore quotes nothing. A parenthesized text ends at the first ")" outside a literal: "((A =
// 1))" closes after "1", and the second ")" stands where SET is expected.
constexpr ErrorCase kErrors[] = {
    // The first word.
    {"empty", "", "No command has been specified."},
    {"blanks only", "   ", "No command has been specified."},
    {"no word at the start", "(UPDATE Calls SET (A = 1))", "No command has been specified."},
    {"unknown command", "SELECT * FROM Calls", "\"SELECT\" is not a valid database command."},
    // UPDATE.
    {"update without table", "UPDATE", "Table name expected in \"UPDATE\" command."},
    {"set without parentheses", "UPDATE Calls SET Status = ^x^",
     "( expected in \"UPDATE\" command."},
    {"set not closed", "UPDATE Calls SET (Status = ^x^", ") expected in \"UPDATE\" command."},
    // A "^" without its partner is what hides the ")".
    {"a literal left open hides the )", "UPDATE Calls SET (Status = ^x)",
     "Syntax error in command\r\n\r\n\"UPDATE Calls SET (Status = ^x)\"\r\n\r\nat position 28: "
     "^ symbol expected (unterminated literal string)."},
    {"set empty", "UPDATE Calls SET ( )",
     "Syntax error in command\r\n\r\n\"UPDATE Calls SET ( )\"\r\n\r\nat position 18: a set "
     "expression (column = value, ...) is expected between \"(\" and \")\"."},
    {"restrict empty in update", "UPDATE Calls RESTRICT () SET (A = 1)",
     "Syntax error in command\r\n\r\n\"UPDATE Calls RESTRICT () SET (A = 1)\"\r\n\r\nat "
     "position 23: a condition is expected between \"(\" and \")\" (without RESTRICT the command "
     "takes every row)."},
    {"restrict without parentheses", "UPDATE Calls RESTRICT Number = 1 SET (Qty = 1)",
     "( expected in \"UPDATE\" command."},
    {"restrict not closed", "UPDATE Calls RESTRICT (Number = 1 SET (Qty = 1",
     ") expected in \"UPDATE\" command."},
    {"set missing", "UPDATE Calls (Qty = 1)", "\"SET\" expected in \"UPDATE\" command."},
    {"set missing after restrict", "UPDATE Calls RESTRICT (Number = 1)",
     "\"SET\" expected in \"UPDATE\" command."},
    {"a condition with parentheses of its own", "UPDATE Calls RESTRICT ((A = 1)) SET (B = 2)",
     "\"SET\" expected in \"UPDATE\" command."},
    {"text after the update", "UPDATE Calls SET (Qty = 1) extra",
     "\"extra\" is not a valid database command."},
    // DELETE.
    {"delete without table", "DELETE", "Table name expected in \"DELETE\" command."},
    {"delete with a non-word table", "DELETE ^Calls^",
     "Table name expected in \"DELETE\" command."},
    {"restrict without condition", "DELETE Calls RESTRICT", "( expected in \"DELETE\" command."},
    {"restrict not closed in delete", "DELETE Calls RESTRICT (Number = 1",
     ") expected in \"DELETE\" command."},
    // An empty condition would delete every row.
    {"restrict empty", "DELETE Calls RESTRICT ( )",
     "Syntax error in command\r\n\r\n\"DELETE Calls RESTRICT ( )\"\r\n\r\nat position 23: a "
     "condition is expected between \"(\" and \")\" (without RESTRICT the command takes every "
     "row)."},
    // Without the end check these two would delete every row.
    {"mistyped restrict", "DELETE Calls RESTRICTED (Number = 1)",
     "\"RESTRICTED (Number = 1)\" is not a valid database command."},
    {"another word for restrict", "DELETE Calls WHERE (Number = 1)",
     "\"WHERE (Number = 1)\" is not a valid database command."},
    // INSERT.
    {"into missing", "INSERT Calls FROM ASCII FILE c.txt BY COLUMNS",
     "\" FROM ASCII FILE c.txt BY COLUMNS\" is not a valid database command."},
    {"insert without table", "INSERT INTO", "Table name expected in \"INSERT INTO\" command."},
    {"from missing", "INSERT INTO Calls ASCII FILE c.txt BY COLUMNS",
     "\" FILE c.txt BY COLUMNS\" is not a valid database command."},
    {"ascii missing", "INSERT INTO Calls FROM TEXT FILE c.txt BY COLUMNS",
     "\"ASCII\" keyword expected in \"INSERT INTO\" command."},
    {"file missing", "INSERT INTO Calls FROM ASCII c.txt BY COLUMNS",
     "\"FILE\" keyword expected in \"INSERT INTO\" command."},
    {"file name missing", "INSERT INTO Calls FROM ASCII FILE",
     "Filename expected in \"INSERT INTO\" command."},
    {"no format", "INSERT INTO Calls FROM ASCII FILE calls.txt",
     "\"\" is not a valid database command."},
    {"unknown format", "INSERT INTO Calls FROM ASCII FILE calls.txt AS CSV",
     "\" CSV\" is not a valid database command."},
    {"columns missing", "INSERT INTO Calls FROM ASCII FILE calls.txt BY ROWS",
     "\"COLUMNS\" keyword expected in \"INSERT INTO\" command."},
    {"by missing", "INSERT INTO Calls FROM ASCII FILE calls.txt DELIMITED ;",
     "\"BY\" keyword expected in \"INSERT INTO\" command."},
    {"delimiter missing", "INSERT INTO Calls FROM ASCII FILE calls.txt DELIMITED BY  ",
     "Delimiting character expected in \"INSERT INTO\" command."},
    {"delimiter above 128", "INSERT INTO Calls FROM ASCII FILE calls.txt DELIMITED BY \xE9",
     "Invalid delimiter character in \"INSERT INTO\" command."},
    {"two delimiters", "INSERT INTO Calls FROM ASCII FILE calls.txt DELIMITED BY ;;",
     "\";\" is not a valid database command."},
    {"a file name ends below 33", "INSERT INTO T FROM ASCII FILE a\x01.txt BY COLUMNS",
     "\".txt BY COLUMNS\" is not a valid database command."},
    // Transaction statements.
    {"begin alone", "BEGIN", "\"\" is not a valid database command."},
    {"begin transaction", "BEGIN TRANSACTION", "\"\" is not a valid database command."},
    {"commit with more", "COMMIT WORK NOW", "\"NOW\" is not a valid database command."},
    {"rollback alone", "rollback", "\"\" is not a valid database command."},
};

TEST(CommandLanguageParse, MalformedCommandsGiveTheirMessage) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.what);
    StatusOr<Command> command = ParseCommand(c.text);
    // The streamed text is evaluated only when the assertion fails, that is, when a command was
    // produced, so value() is read only when there is one. It shows what the malformed text was
    // taken for.
    ASSERT_FALSE(command.ok()) << Render(command.value());
    // Every row shares this one code, so only the message tells the errors apart. Both checks are
    // EXPECTs, so a wrong code doesn't hide a wrong message.
    EXPECT_EQ(command.status().code(), StatusCode::kInvalidInput);
    EXPECT_EQ(command.status().message(), c.message);
  }
}

}  // namespace
}  // namespace quil::query
