// Relational expressions end to end through the exports: every defined
// operator alone and nested two deep, run on the engine and as the same
// query in SQLite on the same rows, for a data set with duplicates, empty
// tables and one where no join finds a partner; then navigation, column
// metadata and the compiler's messages.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/query/relational_fixture.h"

namespace quil::query::test {
namespace {

using testing::HasSubstr;
using Strings = std::vector<std::string>;

// One engine expression paired with SQL that must give the same rows, equally often, with columns
// in the same order. Duplicates count: with DuplicatesData, CUST PROJECT ( CITY ) gives five rows
// for three cities, while CUST INTERSECT CALLS gives C002 once despite its three calls. Both texts
// must also work on the empty and unmatched data sets, because one list serves all three.
struct AgainstSql {
  const char* expression;
  // A computed column such as COALESCE(CALLS.QTY, '') is compared by value but not by name; plain
  // columns must carry the engine's column names.
  const char* sql;
};

// The join SQL lists the columns as the derived table does: the left
// operand's, then the right's, the referencing table's key columns of the
// link left out (the referenced side's are kept).
const AgainstSql kCases[] = {
    // One operator.
    {"CUST RESTRICT ( CITY = ^Oslo^ )",
     "SELECT CUSTNO, NAME, CITY FROM CUST WHERE CITY = 'Oslo' COLLATE NOCASE"},
    {"CUST RESTRICT ( CUSTNO = ^C002^ )",
     "SELECT CUSTNO, NAME, CITY FROM CUST WHERE CUSTNO = 'C002'"},
    {"CALLS RESTRICT ( QTY > 2 .AND. TOPIC <> ^screen^ )",
     "SELECT CALLNO, CUSTNO, TOPIC, QTY FROM CALLS WHERE QTY > 2 AND TOPIC <> 'screen'"},
    {"CUST PROJECT ( CITY )", "SELECT CITY FROM CUST"},
    {"CUST PRODUCT ITEMS",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, ITEMS.ITEMNO, ITEMS.LABEL FROM CUST, ITEMS"},
    {"CALLS NJOIN CUST",
     "SELECT CALLS.CALLNO, CALLS.TOPIC, CALLS.QTY, CUST.CUSTNO, CUST.NAME, CUST.CITY "
     "FROM CALLS JOIN CUST ON CALLS.CUSTNO = CUST.CUSTNO"},
    {"CUST NJOIN CALLS",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, CALLS.CALLNO, CALLS.TOPIC, CALLS.QTY "
     "FROM CUST JOIN CALLS ON CALLS.CUSTNO = CUST.CUSTNO"},
    {"CUST LOJOIN CALLS",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, CALLS.CALLNO, CALLS.TOPIC, "
     "COALESCE(CALLS.QTY, '') FROM CUST LEFT JOIN CALLS ON CALLS.CUSTNO = CUST.CUSTNO"},
    {"CUST DIFFERENCE CALLS",
     "SELECT CUSTNO, NAME, CITY FROM CUST WHERE NOT EXISTS "
     "(SELECT 1 FROM CALLS WHERE CALLS.CUSTNO = CUST.CUSTNO)"},
    {"CUST INTERSECT CALLS",
     "SELECT CUSTNO, NAME, CITY FROM CUST WHERE EXISTS "
     "(SELECT 1 FROM CALLS WHERE CALLS.CUSTNO = CUST.CUSTNO)"},
    {"CALLS INTERSECT CUST", "SELECT CALLNO, CUSTNO, TOPIC, QTY FROM CALLS"},
    {"CALLS DIFFERENCE NOTES",
     "SELECT CALLNO, CUSTNO, TOPIC, QTY FROM CALLS WHERE NOT EXISTS "
     "(SELECT 1 FROM NOTES WHERE NOTES.CALLNO = CALLS.CALLNO)"},
    // Two deep.
    {"CUST RESTRICT ( CITY = ^Oslo^ ) PROJECT ( NAME )",
     "SELECT NAME FROM CUST WHERE CITY = 'Oslo' COLLATE NOCASE"},
    {"( NOTES NJOIN CALLS ) NJOIN CUST",
     "SELECT NOTES.NOTENO, NOTES.NOTE, CALLS.CALLNO, CALLS.TOPIC, CALLS.QTY, CUST.CUSTNO, "
     "CUST.NAME, CUST.CITY FROM NOTES JOIN CALLS ON NOTES.CALLNO = CALLS.CALLNO "
     "JOIN CUST ON CALLS.CUSTNO = CUST.CUSTNO"},
    {"CUST NJOIN ( CALLS NJOIN NOTES )",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, CALLS.CALLNO, CALLS.TOPIC, CALLS.QTY, "
     "NOTES.NOTENO, NOTES.NOTE FROM CUST JOIN CALLS ON CALLS.CUSTNO = CUST.CUSTNO "
     "JOIN NOTES ON NOTES.CALLNO = CALLS.CALLNO"},
    {"CUST LOJOIN ( CALLS NJOIN NOTES )",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, J.CALLNO, J.TOPIC, COALESCE(J.QTY, ''), "
     "J.NOTENO, J.NOTE FROM CUST LEFT JOIN (SELECT CALLS.CALLNO, CALLS.CUSTNO, CALLS.TOPIC, "
     "CALLS.QTY, NOTES.NOTENO, NOTES.NOTE FROM CALLS JOIN NOTES ON NOTES.CALLNO = "
     "CALLS.CALLNO) AS J ON J.CUSTNO = CUST.CUSTNO"},
    {"CUST RESTRICT ( CITY = ^Bergen^ ) LOJOIN CALLS",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, CALLS.CALLNO, CALLS.TOPIC, "
     "COALESCE(CALLS.QTY, '') FROM CUST LEFT JOIN CALLS ON CALLS.CUSTNO = CUST.CUSTNO "
     "WHERE CUST.CITY = 'Bergen' COLLATE NOCASE"},
    {"( CUST LOJOIN CALLS ) RESTRICT ( CUSTNO = ^C002^ )",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, CALLS.CALLNO, CALLS.TOPIC, "
     "COALESCE(CALLS.QTY, '') FROM CUST LEFT JOIN CALLS ON CALLS.CUSTNO = CUST.CUSTNO "
     "WHERE CUST.CUSTNO = 'C002'"},
    {"( CUST PRODUCT ITEMS ) RESTRICT ( LABEL = ^pen^ )",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, ITEMS.ITEMNO, ITEMS.LABEL FROM CUST, ITEMS "
     "WHERE ITEMS.LABEL = 'pen'"},
    {"CUST PRODUCT ( ITEMS RESTRICT ( LABEL = ^pen^ ) )",
     "SELECT CUST.CUSTNO, CUST.NAME, CUST.CITY, ITEMS.ITEMNO, ITEMS.LABEL FROM CUST, ITEMS "
     "WHERE ITEMS.LABEL = 'pen'"},
    {"CUST DIFFERENCE ( CALLS RESTRICT ( QTY > 2 ) )",
     "SELECT CUSTNO, NAME, CITY FROM CUST WHERE NOT EXISTS "
     "(SELECT 1 FROM CALLS WHERE CALLS.CUSTNO = CUST.CUSTNO AND CALLS.QTY > 2)"},
    {"( CALLS INTERSECT NOTES ) NJOIN CUST",
     "SELECT CALLS.CALLNO, CALLS.TOPIC, CALLS.QTY, CUST.CUSTNO, CUST.NAME, CUST.CITY "
     "FROM CALLS JOIN CUST ON CALLS.CUSTNO = CUST.CUSTNO WHERE EXISTS "
     "(SELECT 1 FROM NOTES WHERE NOTES.CALLNO = CALLS.CALLNO)"},
    {"CALLS NJOIN CUST PROJECT ( CALLNO, NAME )",
     "SELECT CALLS.CALLNO, CUST.NAME FROM CALLS JOIN CUST ON CALLS.CUSTNO = CUST.CUSTNO"},
};

// Holds the comparison shared by the three tests below, which differ only in the rows they load.
class RelationalAgainstSqliteTest : public RelationalTest {
 protected:
  // Runs the whole case list on one data set. Each case compiles a derived table, opens it, runs
  // the SQL, and compares column names, rows and backward navigation. An ASSERT ends the remaining
  // cases too, so it guards what later steps need, whereas an EXPECT lets the next case run.
  void CheckEveryCase(const DataSet& data) {
    Load(data);
    int number = 0;
    for (const AgainstSql& c : kCases) {
      // Names the data set and expression in a failure message, since the cases share the same
      // source lines.
      SCOPED_TRACE(std::string(data.name) + ": " + c.expression);
      // Derived tables stay in the catalog for the whole test, so each case needs its own name:
      // D1, D2 and so on.
      const std::string name = "D" + std::to_string(++number);
      ASSERT_EQ(Derive(name.c_str(), c.expression), "");
      const QXTABLE table = Open(name.c_str());
      ASSERT_NE(table, 0);
      Strings sql_names;
      const Rows expected = Query(c.sql, &sql_names);
      // SQLite names an expression column by its text; compare the rest.
      const Strings names = ColumnNames(table);
      // Must hold before the loop, which indexes both lists with the same counter.
      ASSERT_EQ(names.size(), sql_names.size());
      for (std::size_t i = 0; i < names.size(); ++i) {
        // The bracket marks a computed column, as in the left joins' COALESCE(CALLS.QTY, '').
        if (sql_names[i].find('(') == std::string::npos) {
          EXPECT_EQ(names[i], sql_names[i]);
        }
      }
      const Rows forward = Walk(table);
      // Sorted on both sides because the SQL has no ORDER BY and so promises no order. Sorting
      // keeps repeated rows, so a lost or doubled duplicate still fails.
      EXPECT_EQ(Sorted(forward), Sorted(expected));
      // Backward is the same rows in the reverse order.
      Rows backward = Walk(table, /*backward=*/true);
      std::reverse(backward.begin(), backward.end());
      // Compared unsorted, since here the engine's own order is under test.
      EXPECT_EQ(backward, forward);
      EXPECT_EQ(DB_CLOSETABLE(user_, table), 1);
    }
  }
};

// The left join CUST LOJOIN CALLS gives seven rows here: the six calls with their customers, plus
// C004 with empty call columns.
TEST_F(RelationalAgainstSqliteTest, TablesWithDuplicates) {
  CheckEveryCase(DuplicatesData());
}

// Load adds nothing, so the expressions must still compile and open, and both walks must end at
// once with no rows.
TEST_F(RelationalAgainstSqliteTest, EmptyTables) {
  CheckEveryCase(EmptyData());
}

// With two customers, one item and no calls, NJOIN gives no rows, LOJOIN gives two with empty call
// columns, DIFFERENCE keeps both customers and PRODUCT gives 2 x 1 = 2.
TEST_F(RelationalAgainstSqliteTest, NoMatches) {
  CheckEveryCase(NoMatchData());
}

// ---- Order ----------------------------------------------------------------------------

class RelationalOrderTest : public RelationalTest {};

// Checks the exact sequence, which the SQLite comparison ignores. K0002 comes first although K0001
// is the lower call number, because its customer C001 precedes C002. C004 has no call and is
// missing.
TEST_F(RelationalOrderTest, JoinRowsFollowTheLeftOrderThenTheLinkIndex) {
  Load(DuplicatesData());
  ASSERT_EQ(Derive("J", "CUST NJOIN CALLS PROJECT ( CUSTNO, CALLNO )"), "");
  const QXTABLE table = Open("J");
  // Customers by key; each one's calls in the foreign-key index's order.
  EXPECT_EQ(Walk(table), (Rows{{"C001", "K0002"},
                               {"C002", "K0001"},
                               {"C002", "K0003"},
                               {"C002", "K0005"},
                               {"C003", "K0004"},
                               {"C005", "K0006"}}));
}

// The left-most table CUST has an index on CITY, so the joined rows can follow it. Bergen's C002
// and C005 come first, each with its calls together, and C004 is last with an empty CALLNO because
// the left join keeps it.
TEST_F(RelationalOrderTest, SetOrderOnTheLeftMostTableReordersADerivedTable) {
  Load(DuplicatesData());
  ASSERT_EQ(Derive("J", "CUST LOJOIN CALLS PROJECT ( CITY, CUSTNO, CALLNO )"), "");
  const QXTABLE table = Open("J");
  // Set before Walk, which fetches the first row anew and so reads in the new order.
  ASSERT_EQ(DB_SETORDER(user_, table, "CITY"), 1) << Delivered();
  // Columns in definition order: CUSTNO, CITY, CALLNO.
  EXPECT_EQ(Walk(table), (Rows{{"C002", "Bergen", "K0001"},
                               {"C002", "Bergen", "K0003"},
                               {"C002", "Bergen", "K0005"},
                               {"C005", "Bergen", "K0006"},
                               {"C001", "Oslo", "K0002"},
                               {"C003", "Oslo", "K0004"},
                               {"C004", "Tromso", ""}}));
  // A column of the right operand has no index of the left-most table.
  EXPECT_EQ(DB_SETORDER(user_, table, "CALLNO"), 0);
  EXPECT_THAT(Delivered(), HasSubstr("cannot be satisfied by an existing index"));
}

// ---- Row references --------------------------------------------------------------------

TEST_F(RelationalOrderTest, RowReferencesFindEveryDerivedRowAgain) {
  // Collects a reference to each row on a forward pass and then returns to them from last to
  // first, so each lookup jumps against the reading order. The expressions cover left joins, a
  // difference, an inner join, a product and a derived right operand; for CUST PRODUCT ITEMS that
  // is 5 x 3 = 15 references.
  Load(DuplicatesData());
  const char* const kExpressions[] = {"CUST LOJOIN CALLS", "CUST DIFFERENCE CALLS",
                                      "CALLS NJOIN CUST", "CUST PRODUCT ITEMS",
                                      "CUST LOJOIN ( CALLS NJOIN NOTES )"};
  int number = 0;
  for (const char* expression : kExpressions) {
    SCOPED_TRACE(expression);
    const std::string name = "R" + std::to_string(++number);
    ASSERT_EQ(Derive(name.c_str(), expression), "");
    const QXTABLE table = Open(name.c_str());
    const Rows rows = Walk(table);
    // Without rows the loops below would check nothing and the test would pass.
    ASSERT_FALSE(rows.empty());
    // Asked per table rather than fixed, and used as the length of each stored reference.
    const int16_t size = DB_GETREFSIZE(user_, table);
    std::vector<std::string> references;
    uint8_t found = 0;
    ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
    while (found == 1) {
      // One byte more than the reference size leaves room for a terminator written by the call.
      // The resize below removes it by count, so a size of 12 allocates 13 bytes and keeps 12.
      std::string reference(static_cast<std::size_t>(size) + 1, '\0');
      DB_MAKEROWREF(user_, table, reference.data());
      reference.resize(static_cast<std::size_t>(size));
      references.push_back(reference);
      ASSERT_EQ(DB_GETNEXTROW(user_, table, &found), 1);
    }
    // Both passes must see equally many rows, since references[i] and rows[i] are paired from here
    // on.
    ASSERT_EQ(references.size(), rows.size());
    // Each reference, taken in reverse, gives its row back, and the next
    // row from there is the one that followed it.
    for (std::size_t i = rows.size(); i-- > 0;) {
      SCOPED_TRACE(i);
      // Positions the table on the row, so Current and the following DB_GETNEXTROW start from it.
      ASSERT_EQ(DB_GETROWBYREF(user_, table, references[i].c_str()), 1) << Delivered();
      EXPECT_EQ(Current(table), rows[i]);
      ASSERT_EQ(DB_GETNEXTROW(user_, table, &found), 1);
      // The last row must have no successor. For CUST DIFFERENCE CALLS, whose one row is C004,
      // this is the single step taken.
      EXPECT_EQ(found == 1, i + 1 < rows.size());
      // Guards rows[i + 1] against reading past the end if the engine wrongly finds another row.
      if (found == 1 && i + 1 < rows.size()) {
        EXPECT_EQ(Current(table), rows[i + 1]);
      }
    }
  }
}

// ---- Column metadata -----------------------------------------------------------------

TEST_F(RelationalOrderTest, ColumnCallsCountTheVisibleColumns) {
  // The join alone would show six columns: CALLNO, TOPIC and QTY from CALLS, then three from CUST.
  // PROJECT leaves two, and they keep the join's order although the expression names NAME first.
  Load(DuplicatesData());
  ASSERT_EQ(Derive("P", "CALLS RESTRICT ( QTY > 2 ) NJOIN CUST PROJECT ( NAME, CALLNO )"), "");
  const QXTABLE table = Open("P");
  EXPECT_EQ(DB_NUMCOLUMNS(user_, table), 2);
  EXPECT_EQ(ColumnNames(table), (Strings{"CALLNO", "NAME"}));  // Definition order.
  char qualified[82] = "?";
  // Position 2 is NAME among the visible columns; its qualifier is the base table CUST, not the
  // derived table P.
  ASSERT_EQ(DB_QUALIFIEDCOLUMNNAME(user_, table, 2, qualified), 1);
  EXPECT_STREQ(qualified, "CUST.NAME");
}

// DB_COLUMNPOS counts the definition's position list, as DB_COLUMNTYPE and
// DB_COLUMNWIDTH do: the position it gives answers for the same column
// there, also for a column the PROJECT hides.
TEST_F(RelationalOrderTest, ColumnPositionsAnswerForTheSameColumn) {
  // Looks a column up by name on the open table, then uses the returned position on the definition
  // and in the type and width calls. If they numbered columns differently, the name, type or width
  // would not match.
  Load(DuplicatesData());
  ASSERT_EQ(Derive("P", "CALLS RESTRICT ( QTY > 2 ) NJOIN CUST PROJECT ( NAME, CALLNO )"), "");
  const QXTABLE table = Open("P");
  const QXTABLEDEF definition = DB_QXTABLEHANDLE("P");
  struct Case {
    // The spelling passed to the lookup: one qualified, one in lower case, one hidden by PROJECT.
    const char* name;
    // The name the definition must report at the returned position, without qualifier and in upper
    // case.
    const char* stored;
    int16_t type;
    int16_t width;
  };
  const Case kColumns[] = {
      {"CALLS.CALLNO", "CALLNO", QXType_Character, 5},
      {"name", "NAME", QXType_Character, 10},
      {"QTY", "QTY", QXType_Numeric, 5},  // Hidden by PROJECT.
  };
  for (const Case& c : kColumns) {
    SCOPED_TRACE(c.name);
    // Starts at -1 so that a call that succeeds without setting the position does not pass for a
    // valid one.
    int16_t position = -1;
    ASSERT_EQ(DB_COLUMNPOS(user_, table, c.name, &position), 1);
    char name[41] = "?";
    // If the call leaves the buffer alone, the "?" in it fails the comparison below.
    DB_QXCOLNAME(definition, position, name);
    EXPECT_STREQ(name, c.stored);
    int16_t type = -1;
    int16_t width = -1;
    ASSERT_EQ(DB_COLUMNTYPE(user_, table, position, &type), 1);
    ASSERT_EQ(DB_COLUMNWIDTH(user_, table, position, &width), 1);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(width, c.width);
  }
  // Confirms the lookups reported nothing and empties the store, so the exact match at the end
  // sees only the failed lookup's report.
  EXPECT_EQ(Delivered(), "");
  int16_t position = -1;
  EXPECT_EQ(DB_COLUMNPOS(user_, table, "NOTHING", &position), 0);
  // A failed lookup overwrites the -1 with 0.
  EXPECT_EQ(position, 0);
  EXPECT_EQ(Delivered(), "Error in \"DB_ColumnPos\".");
}

// Shows that a hidden column still takes part in the expression but cannot be read: RESTRICT uses
// QTY before PROJECT leaves only CALLNO and NAME.
TEST_F(RelationalOrderTest, HiddenColumnsCannotBeReadAndDerivedTablesHaveNoRowCount) {
  Load(DuplicatesData());
  ASSERT_EQ(Derive("P", "CALLS RESTRICT ( QTY > 2 ) NJOIN CUST PROJECT ( NAME, CALLNO )"), "");
  const QXTABLE table = Open("P");
  uint8_t found = 0;
  // Moves onto a row first, so that the read below fails because of the hidden column and not for
  // want of a row.
  ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
  ASSERT_EQ(found, 1);
  char text[256] = "";
  // Called only to discard earlier reports, so the check after DB_GETTEXT proves that this read
  // reported something.
  Delivered();
  EXPECT_EQ(DB_GETTEXT(user_, table, "TOPIC", text), 0);  // Hidden by PROJECT.
  EXPECT_NE(Delivered(), "");
  int32_t count = 0;
  EXPECT_EQ(DB_GETNUMROWS(user_, table, &count), 0);
  // Starting from 0 makes the -1 set by the refused call visible.
  EXPECT_EQ(count, -1);
  EXPECT_THAT(Delivered(), HasSubstr("Operation not allowed on derived tables."));
}

// Customer C004 has no calls, so the left join pairs it with one empty row for the whole right
// operand, itself a join of CALLS and NOTES.
TEST_F(RelationalOrderTest, EmptyPartnerColumnsReadTheirDefaults) {
  Load(DuplicatesData());
  ASSERT_EQ(Derive("L", "CUST RESTRICT ( CUSTNO = ^C004^ ) LOJOIN ( CALLS NJOIN NOTES )"), "");
  const QXTABLE table = Open("L");
  uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
  ASSERT_EQ(found, 1);
  // Every column of the derived right operand, not only its left-most
  // table's, is on the empty partner row.
  for (const char* column : {"CALLS.CALLNO", "CALLS.TOPIC", "NOTES.NOTENO", "NOTES.NOTE"}) {
    SCOPED_TRACE(column);
    // The "?" tells an empty value written by the call from a buffer left untouched.
    char text[256] = "?";
    ASSERT_EQ(DB_GETTEXT(user_, table, column, text), 1) << Delivered();
    EXPECT_EQ(Trimmed(text), "");
  }
  // Ends after one row: one customer without partners gives exactly one result row.
  ASSERT_EQ(DB_GETNEXTROW(user_, table, &found), 1);
  EXPECT_EQ(found, 0);
}

// ---- Messages ---------------------------------------------------------------------------

struct MessageCase {
  const char* expression;
  // Matched as part of the delivered text, so surrounding text does not matter.
  const char* message;
};

// Positions count characters from 1, blanks included: in "CUST NJOIN )" the bracket is at 12. A
// text that ends too early is reported one past its length, so "CUST PRODUCT", with 12 characters,
// gives 13. Errors about the columns in a project list point at its opening bracket: "CUST PROJECT
// ( NOPE )" gives 14, not 16 where the name starts.
const MessageCase kMessages[] = {
    {"CUST RESTRICT ( CITY = ^A^ ) (",
     "Syntax error at posn 30: Unexpected \"(\" in relational expression - operator expected."},
    {"CUST PRODUCT",
     "Syntax error at posn 13: Unexpected end of relational expression - right table "
     "expected."},
    {")",
     "Syntax error at posn 1: Unexpected \")\" in relational expression - left table "
     "expected."},
    {"CUST NJOIN )",
     "Syntax error at posn 12: Unexpected \")\" in relational expression - right table "
     "expected."},
    {"( CUST", "Syntax error at posn 7: \")\" expected in relational expression."},
    {"CUST )",
     "Syntax error at posn 6: Unexpected \")\" in relational expression - operator "
     "expected."},
    {"NOPE NJOIN CUST",
     "Syntax error at posn 1: Table Name \"NOPE\" in relational expression does not exist."},
    {"CUST NJOIN , ", "Syntax error at posn 12: Table Name expected in relational expression."},
    {"CUST JOINS ITEMS",
     "Syntax error at posn 6: Relational Operator expected in relational expression."},
    {"CUST NJOIN ITEMS",
     "Attempt to join \"CUST\" to \"ITEMS\" with no linking Foreign or Primary Keys between the "
     "tables."},
    {"CUST union ITEMS",
     "Syntax error at posn 6: Relational Operator \"union\" is not supported in relational "
     "expressions."},
    {"CUST PROJECT NAME",
     "Syntax error at posn 14: Project column list in brackets expected in relational "
     "expression."},
    {"CUST PROJECT ( NAME",
     "Syntax error at posn 20: \")\" expected at end of Project column list."},
    {"CUST PROJECT (  )",
     "Syntax error at posn 14: Project column list must specify at least one column."},
    {"CUST PROJECT ( NOPE )",
     "Syntax error at posn 14: Column \"NOPE\" in project expression does not exist in the "
     "table."},
    {"CUST PRODUCT CUST PROJECT ( NAME )",
     "Syntax error at posn 27: Column \"NAME\" in project expression is ambiguous. Use "
     "\"TableName . ColumnName\" format."},
    {"CUST PROJECT ( NAME ) PROJECT ( CITY )",
     "Syntax error at posn 31: Column \"CITY\" in project expression does not exist in the "
     "table."},
    {"CUST set order ( NAME )",
     "\"Set Order\" is not valid in a relational expression. Use the \"DB_SetOrder\" function "
     "after the table has been opened."},
};

// Loads no rows, since compiling an expression needs only the table definitions.
TEST_F(RelationalOrderTest, CompilerFailuresNameTheirCauseAndAddNothing) {
  for (const MessageCase& c : kMessages) {
    SCOPED_TRACE(c.expression);
    EXPECT_THAT(Derive("BAD", c.expression), HasSubstr(c.message));
  }
  // None of them left a table behind.
  int16_t kind = -1;
  // The failures all used the name BAD, so one lookup at the end covers them; it must fail and set
  // the kind to 0.
  EXPECT_EQ(DB_TABLETYPE(user_, "BAD", &kind), 0);
  EXPECT_EQ(kind, 0);
}

// The qualifier may be written with or without blanks around the dot, as the two names in the list
// show.
TEST_F(RelationalOrderTest, QualifiedProjectNamesPickOneOfTwoSameNamedColumns) {
  Load(DuplicatesData());
  ASSERT_EQ(Derive("Q", "CALLS NJOIN CUST PRODUCT ITEMS PROJECT ( CALLS.CALLNO, ITEMS . LABEL )"),
            "");
  const QXTABLE table = Open("Q");
  EXPECT_EQ(ColumnNames(table), (Strings{"CALLNO", "LABEL"}));
  // Six calls, each with its one customer, times three items gives 18 rows.
  EXPECT_EQ(Walk(table).size(), 18U);
}

// OSLO holds C001 and C003 and can still be joined to CALLS through the link of its base table
// CUST. Their calls are K0002 and K0004, so Anna appears twice, once for each customer.
TEST_F(RelationalOrderTest, ADerivedTableIsAnOperandOfAnother) {
  Load(DuplicatesData());
  // Derived first, because the next expression names OSLO and an unknown table name fails to
  // compile.
  ASSERT_EQ(Derive("OSLO", "CUST RESTRICT ( CITY = ^Oslo^ )"), "");
  ASSERT_EQ(Derive("OSLOCALLS", "OSLO NJOIN CALLS PROJECT ( NAME, CALLNO )"), "");
  const QXTABLE table = Open("OSLOCALLS");
  EXPECT_EQ(Walk(table), (Rows{{"Anna", "K0002"}, {"Anna", "K0004"}}));
}

}  // namespace
}  // namespace quil::query::test
