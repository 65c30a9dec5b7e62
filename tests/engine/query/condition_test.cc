// The condition language and the WHERE calls: every operator and type
// pairing, like patterns, case rules, literals, dates in the user's format,
// the order of .AND. and .OR., the messages of compiling and evaluating, the
// index a condition is searched in, and the WHERE calls' state -- through
// the exports where a program would see it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "storage/storage.h"
#include "tests/engine/query/query_fixture.h"

namespace quil::query::test {
namespace {

using schema::ColumnType;
using schema::TableDef;

using Entries = std::vector<std::string>;

constexpr std::string_view kFirstError = "Error in \"DB_GetFirstRowWhere\".";

// The syntax-error form of an expression.
std::string SyntaxForm(std::string_view text, int position, std::string_view message) {
  return "Syntax error in expression\r\n\r\n\"" + std::string(text) + "\"\r\n\r\nat position " +
         std::to_string(position) + ": " + std::string(message);
}

struct Item {
  const char* number;
  const char* code;
  const char* name;
  const char* qty;
  const char* price;
  const char* due;  // YYYYMMDD or "".
  bool paid;
  const char* notes;
};

// Five rows chosen so that each kind of comparison tells rows apart: codes
// that share prefixes and differ in case, names that differ in case only,
// negative and zero quantities, an empty date.
constexpr Item kItems[] = {
    {"1", "12", "Goldsmith", "5", "10.5", "19930101", true, "urgent call"},
    {"2", "123", "SMITH", "-3", "2", "19921231", false, ""},
    {"3", "12A", "smithers", "12", "0", "", false, "call back"},
    {"4", "ABC", "Jones", "0", "99.99", "19930115", false, ""},
    {"5", "abc", "jones", "100", "5", "19930102", true, ""},
};

// ITEMS and PLAIN hold the same rows. ITEMS has a primary key on NUMBER and
// indexes on CODE, QTY and DUE; PLAIN has no index, so every search in it
// scans.
class ConditionTest : public QueryTest {
 protected:
  ConditionTest() : items_(Table("ITEMS", "ITEMS.DBF")), plain_(Table("PLAIN", "PLAIN.DBF")) {
    for (TableDef* table : {&items_, &plain_}) {
      Column(*table, "NUMBER", ColumnType::kCharacter, 6);
      Column(*table, "CODE", ColumnType::kCharacter, 10);
      Column(*table, "NAME", ColumnType::kCharacter, 20);
      Column(*table, "QTY", ColumnType::kNumeric, 8);
      Column(*table, "PRICE", ColumnType::kNumeric, 8, 2);
      Column(*table, "DUE", ColumnType::kDate);
      Column(*table, "PAID", ColumnType::kLogical);
      Column(*table, "NOTES", ColumnType::kMemo);
      Column(*table, "SEQ", ColumnType::kAutoKey, 6);
    }
    PrimaryKey(items_, "NUMBER");
    Index(items_, "CODE");
    Index(items_, "QTY");
    Index(items_, "DUE");
    CreateFiles(items_);
    CreateFiles(plain_);
    items_handle_ = Open(items_);
    plain_handle_ = Open(plain_);
    for (QXTABLE table : {items_handle_, plain_handle_}) {
      for (const Item& item : kItems)
        Add(table, item);
    }
    EXPECT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "MM/DD/YY"), 1);
    TakeEntries();
  }

  void Add(QXTABLE table, const Item& item) {
    ASSERT_EQ(DB_BUFFERCLEAR(user_, table), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "NUMBER", item.number), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "CODE", item.code), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "NAME", item.name), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "QTY", item.qty), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "PRICE", item.price), 1);
    if (*item.due != '\0') {
      ASSERT_EQ(DB_PUTDATE(user_, table, "DUE", item.due), 1);
    }
    ASSERT_EQ(DB_PUTLOGICAL(user_, table, "PAID", item.paid ? 1 : 0), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table, "NOTES", item.notes), 1);
    AddBufferedRow(table);
  }

  std::string Number(QXTABLE table) {
    char text[256] = "?";
    EXPECT_EQ(DB_GETTEXT(user_, table, "NUMBER", text), 1);
    return text;
  }

  // The NUMBERs of the rows that satisfy `condition`, in the walk's order,
  // separated by blanks: first and next rows, or last and previous rows.
  // Any failure is returned as "fail" (its entries stay for the caller).
  std::string Found(QXTABLE table, const char* condition, bool forward = true) {
    std::string numbers;
    std::uint8_t found = 0;
    auto first = forward ? DB_GETFIRSTROWWHERE : DB_GETLASTROWWHERE;
    auto next = forward ? DB_GETNEXTROWWHERE : DB_GETPREVROWWHERE;
    if (first(user_, table, condition, &found) != 1) return "fail";
    for (int guard = 0; found == 1 && guard < 20; ++guard) {
      if (!numbers.empty()) numbers += ' ';
      numbers += Number(table);
      if (next(user_, table, &found) != 1) return "fail";
    }
    return numbers;
  }

  // Found in both tables and both directions, which must agree; the forward
  // result.
  std::string FoundEverywhere(const char* condition) {
    const std::string forward = Found(items_handle_, condition);
    EXPECT_EQ(Found(plain_handle_, condition), forward) << "scanning";
    std::string backward = Found(items_handle_, condition, /*forward=*/false);
    std::string reversed;
    for (std::size_t end = backward.size(); end > 0;) {
      const std::size_t blank = backward.rfind(' ', end - 1);
      const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
      if (!reversed.empty()) reversed += ' ';
      reversed += backward.substr(start, end - start);
      end = blank == std::string::npos ? 0 : blank;
    }
    EXPECT_EQ(reversed, forward) << "backwards";
    return forward;
  }

  struct Case {
    const char* condition;
    const char* rows;
  };

  void ExpectRows(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.condition);
      EXPECT_EQ(FoundEverywhere(c.condition), c.rows);
      EXPECT_EQ(TakeEntries(), Entries{});
    }
  }

  // The condition compiled against ITEMS for the helpers below the
  // exports; must compile.
  Condition Compiled(std::string_view text) {
    Condition condition;
    const std::string enclosed = "(" + std::string(text) + ")";
    StatusOr<std::size_t> end = CompileCondition(session(), items_, enclosed, 0, condition);
    EXPECT_TRUE(end.ok()) << end.status().message();
    return condition;
  }

  TableDef& items_;
  TableDef& plain_;
  QXTABLE items_handle_ = 0;
  QXTABLE plain_handle_ = 0;
};

// ---- Operators and types -------------------------------------------------------------

TEST_F(ConditionTest, ComparesCharacterSidesAsTextIgnoringCase) {
  ExpectRows({
      {"NAME = ^smith^", "2"},
      {"NAME = ^SMITH^", "2"},
      {"NAME <> ^jones^", "1 2 3"},
      {"NAME < ^H^", "1"},
      {"NAME <= ^JONES^", "1 4 5"},
      {"NAME > ^smith^", "3"},
      {"NAME >= ^SMITH^", "2 3"},
      // Trailing blanks of a literal do not count.
      {"NAME = ^smith   ^", "2"},
      {"CODE = ^abc^", "4 5"},
      {"^abc^ = CODE", "4 5"},
      // Memo on either side compares as text.
      {"NOTES = ^URGENT CALL^", "1"},
      {"NOTES > ^b^", "1 3"},
      {"CODE = NAME", ""},
  });
}

TEST_F(ConditionTest, ComparesCharacterWithNumbersAsNumbers) {
  ExpectRows({
      // The left text as a number.
      {"NUMBER = 2", "2"},
      {"NUMBER >= 4", "4 5"},
      {"NUMBER < QTY", "1 3 5"},
      // The right text as a number.
      {"QTY = ^12^", "3"},
      {"QTY > NUMBER", "1 3 5"},
      {"SEQ = ^3^", "3"},
  });
}

TEST_F(ConditionTest, ComparesNumbersWithArithmetic) {
  ExpectRows({
      {"QTY = -3", "2"},
      {"QTY < 0", "2"},
      {"QTY <> 0", "1 2 3 5"},
      {"QTY * 2 > PRICE + 1", "3 5"},
      {"PRICE = 10.5", "1"},
      {"PRICE = 99.99", "4"},
      {"QTY + 1 * 2 = 7", "1"},
      {"100 - QTY - 1 = 94", "1"},
      {"QTY / 4 / 5 = 5", "5"},
      {"QTY - PRICE < 0", "1 2 4"},
      {"SEQ = 4", "4"},
      {"SEQ * 10 >= QTY", "1 2 3 4"},
  });
}

TEST_F(ConditionTest, ComparesDatesAsDayNumbers) {
  ExpectRows({
      // A literal is read in the user's default format, MM/DD/YY here.
      {"DUE > ^01/01/93^", "4 5"},
      {"DUE = ^01/01/93^", "1"},
      {"^01/02/93^ < DUE", "4"},
      {"DUE + 7 > ^01/01/93^", "1 2 4 5"},
      {"DUE - 1 = ^12/31/92^", "1"},
      {"DUE >= DUE + 1", ""},
      // No date is day 0.
      {"DUE > 0", "1 2 4 5"},
      {"0 < DUE", "1 2 4 5"},
      {"DUE = 0", "3"},
      {"DUE = ^^", "3"},
      {"QTY < DUE", "1 2 4 5"},
      {"SEQ < DUE", "1 2 4 5"},
  });
}

TEST_F(ConditionTest, ReadsDateLiteralsInTheFormatSetForTheUser) {
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
  ExpectRows({
      {"DUE = ^15.01.1993^", "4"},
      // The row without a date is day 0.
      {"DUE < ^01.01.1993^", "2 3"},
  });
}

TEST_F(ConditionTest, ComparesLogicalColumnsWithOneLetter) {
  ExpectRows({
      {"PAID = ^Y^", "1 5"},
      {"PAID = ^t^", "1 5"},
      {"PAID = ^n^", "2 3 4"},
      {"PAID <> ^n^", "1 5"},
      // Every letter other than T, t, Y and y is false.
      {"PAID = ^x^", "2 3 4"},
  });
}

TEST_F(ConditionTest, MatchesLikePatternsWholeIgnoringCase) {
  ExpectRows({
      {"CODE ~ ^12*^", "1 2 3"},
      {"CODE ~ ^12^", "1"},
      {"CODE ~ ^12?^", "2 3"},
      {"CODE ~ ^12a^", "3"},
      {"CODE ~ ^AbC^", "4 5"},
      {"CODE ~ ^*^", "1 2 3 4 5"},
      {"NAME ~ ^*smith^", "1 2"},
      {"NAME ~ ^*smith*^", "1 2 3"},
      {"NAME ~ ^s?ith*^", "2 3"},
      {"NAME ~ ^?ones^", "4 5"},
      {"NAME ~ NAME", "1 2 3 4 5"},
      {"NOTES ~ ^*call*^", "1 3"},
      // Numbers are written with the columns' decimals, 4 without any.
      {"QTY ~ ^1*^", "3 5"},
      {"QTY ~ ^12^", ""},
      {"QTY ~ ^12.0000^", "3"},
      {"QTY ~ ^-3.*^", "2"},
      {"PRICE ~ ^10.50^", "1"},
      {"PRICE + QTY ~ ^15.50^", "1"},
      // Dates in the user's format; a row without a date matches nothing.
      {"DUE ~ ^01/*^", "1 4 5"},
      {"DUE ~ ^*^", "1 2 4 5"},
      {"DUE ~ ^12/31/92^", "2"},
  });
}

TEST_F(ConditionTest, LikeHandlesPatternsCharacterByCharacter) {
  struct LikeCase {
    const char* subject;
    const char* pattern;
    bool matches;
  };
  const std::string many_a(200, 'a');
  const LikeCase kCases[] = {
      {"", "", true},
      {"", "*", true},
      {"", "?", false},
      {"a", "", false},
      {"abc", "a*c", true},
      {"abc", "a*b", false},
      {"abc", "*b*", true},
      {"abc", "???", true},
      {"abc", "????", false},
      {"abc", "**c", true},
      {"aXbXc", "a*X*c", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*x", false},
      {"a*c", "a*c", true},
      {"Straße", "STRAßE", true},
      // Only a to z fold: the bytes of other letters must be equal.
      {"\xE9", "\xC9", false},
      {many_a.c_str(), "*a*a*a*a*a*a*b", false},
      {many_a.c_str(), "*a*a*a*a*a*a*", true},
  };
  for (const LikeCase& c : kCases) {
    SCOPED_TRACE(std::string(c.subject).substr(0, 20) + " ~ " + c.pattern);
    EXPECT_EQ(LikeMatches(c.subject, c.pattern), c.matches);
  }
}

// ---- .AND., .OR. and groups --------------------------------------------------------

TEST_F(ConditionTest, TakesConnectivesLeftToRightAndGroupsAsWritten) {
  ExpectRows({
      // (A or B) and C, not A or (B and C), which would add row 3.
      {"QTY > 0 .OR. QTY < 0 .AND. PAID = ^T^", "1 5"},
      {"( QTY > 0 .OR. QTY < 0 ) .AND. PAID = ^T^", "1 5"},
      {"QTY > 0 .OR. ( QTY < 0 .AND. PAID = ^T^ )", "1 3 5"},
      {"( ( QTY > 0 .OR. QTY < 0 ) .AND. PAID = ^T^ )", "1 5"},
      {"QTY = 0 .AND. ( CODE = ^123^ .OR. NAME = ^jones^ )", "4"},
      {"((QTY = 5))", "1"},
      {"QTY = 5 .OR. QTY = 12 .OR. QTY = 0", "1 3 4"},
      {"QTY > 0 .AND. QTY < 100 .AND. PAID = ^F^", "3"},
      // A connective right after a number ends the number.
      {"QTY = 5.AND. PAID = ^T^", "1"},
      {"QTY = 5 .or. QTY = 0 .Or. QTY = -3", "1 2 4"},
      {"QTY = 5 .and. PAID = ^T^", "1"},
      // Connectives inside a literal are text.
      {"NAME = ^a .OR. b^ .OR. QTY = 0", "4"},
      {"(QTY = 5) .aNd. (PAID = ^T^)", "1"},
  });
}

// ---- Compile failures --------------------------------------------------------------

TEST_F(ConditionTest, ExpressionFailuresNameThePositionWhereTheCompilerStopped) {
  struct FailCase {
    const char* text;
    int position;  // 0: the message stands alone.
    std::string message;
  };
  const FailCase kCases[] = {
      {"", 0, "Unexpected end of expression (expression is empty)."},
      {"   ", 0, "Unexpected end of expression (expression is empty)."},
      {"QTY = ^5", 7, "^ symbol expected (unterminated literal string)."},
      {"(QTY = 1", 1, "unbalanced parentheses."},
      {"QTY) = 1", 4, "unbalanced parentheses."},
      {"QTY + = 1", 7, "unexpected end of expression - operand expected."},
      {"QTY (1) = 1", 5, "cannot use ( here - operator expected."},
      {"() = 1", 2, "cannot use ) here - operand expected."},
      {"* QTY = 1", 1, "cannot use an operator here - operand expected."},
      {"QTY 5 = 1", 5, "cannot use an operand here - operator expected."},
      {"QTY ^a^ = 1", 5, "cannot use an operand here - operator expected."},
      {"QTY = 1x2", 8, "x is an invalid numeric character."},
      {"QTY = 1.2.3", 7, "1.2.3 is an invalid number."},
      {"QTY = .", 7, ". is an invalid number."},
      {"NA$ME = 1", 3, "$ is an invalid character for a column name."},
      {"NOPE = 1", 1, "column \"NOPE\" does not exist in specified table."},
      {"QTY = $5", 7, "$ cannot be used in an expression."},
      {"QTY ! 1", 5, "! cannot be used in an expression."},
      {"QTY * ^x^ > 1", 11,
       "Mixed numeric expressions must not contain character literals (i.e. ^ symbols)."},
      {"DUE - NAME = 1", 12, "Date expressions must contain date columns and numeric values only."},
      {"QTY = - NAME", 7, "a sign can only stand before a number or a ^ literal."},
      {"QTY 1", 5, "cannot use an operand here - operator expected."},
      {"QTY =< 1", 5, "\"=<\" is not a valid comparison operator."},
      {"QTY = 1 = 2", 9, "only one comparison operator can be used in a predicate."},
      {"NAME ~ (^a^)", 6,
       "Predicates containing the Like (~) operator must have only a single value on the "
       "right-hand-side of the operator."},
      {"NAME ~ QTY", 6,
       "Predicates containing the Like (~) operator must have a character column or a "
       "character literal on the right-hand-side of the operator."},
      {"^a^ ~ ^a^", 5,
       "Predicates containing the Like (~) operator must have at least one column on the "
       "left-hand-side of the operator."},
      {"PAID ~ ^T^", 6,
       "Predicates containing the Like (~) operator cannot have a logical column on the "
       "left-hand-side of the operator."},
      {"PAID = ^Yes^", 0,
       "Invalid logical value - logicals must contain \"T\", \"t\", \"Y\" or \"y\" for TRUE, "
       "or \"F\", \"f\", \"N\" or \"n\" for FALSE."},
      {"PAID > ^T^", 0, "Only the operators \"=\" and \"<>\" can be used with logical values."},
      {"PAID = 1", 0, "Logical columns must be compared with a character literal."},
      // A Logical right side has no defined comparison: refused here.
      {"NAME = PAID", 0,
       "A logical column can only be compared on the left-hand-side of the operator."},
      {"QTY > PAID", 0,
       "A logical column can only be compared on the left-hand-side of the operator."},
  };
  for (const FailCase& c : kCases) {
    SCOPED_TRACE(c.text);
    StatusOr<Predicate> predicate = CompilePredicate(session(), items_, c.text);
    ASSERT_FALSE(predicate.ok());
    EXPECT_EQ(predicate.status().message(),
              c.position == 0 ? c.message : SyntaxForm(c.text, c.position, c.message));
  }
  EXPECT_EQ(TakeEntries(), Entries{});
}

TEST_F(ConditionTest, PredicateWithoutOperatorIsOneExpression) {
  StatusOr<Predicate> predicate = CompilePredicate(session(), items_, "QTY * 2");
  ASSERT_TRUE(predicate.ok()) << predicate.status().message();
  EXPECT_FALSE(predicate.value().has_operator());
  EXPECT_EQ(predicate.value().left.atoms.size(), 3U);
  EXPECT_EQ(predicate.value().left.type, ColumnType::kNumeric);
  EXPECT_TRUE(predicate.value().right.atoms.empty());
}

TEST_F(ConditionTest, ExpressionTypeFollowsTheAtoms) {
  struct TypeCase {
    const char* text;
    ColumnType type;
  };
  const TypeCase kCases[] = {
      {"DUE", ColumnType::kDate},       {"QTY + DUE", ColumnType::kDate},
      {"1 + 2", ColumnType::kNumeric},  {"NAME", ColumnType::kCharacter},
      {"(PAID)", ColumnType::kLogical}, {"NOTES", ColumnType::kMemo},
      {"SEQ", ColumnType::kAutoKey},    {"^x^", ColumnType::kCharacter},
      {"5", ColumnType::kNumeric},      {"CODE + QTY", ColumnType::kNumeric},
  };
  for (const TypeCase& c : kCases) {
    SCOPED_TRACE(c.text);
    StatusOr<Predicate> predicate = CompilePredicate(session(), items_, c.text);
    ASSERT_TRUE(predicate.ok()) << predicate.status().message();
    EXPECT_EQ(predicate.value().left.type, c.type);
  }
}

TEST_F(ConditionTest, ConditionFailuresReportTheirMessagesAndFoundZero) {
  struct FailCase {
    const char* condition;
    Entries entries;
  };
  const std::string restrict_syntax = "Syntax error in RESTRICT expression.";
  const std::string error_in(kFirstError);
  const std::vector<FailCase> kCases = {
      {"QTY = $5",
       {SyntaxForm("QTY = $5", 7, "$ cannot be used in an expression."), restrict_syntax,
        error_in}},
      {"QTY * ^x^ > 1",
       {SyntaxForm("QTY * ^x^ > 1", 11,
                   "Mixed numeric expressions must not contain character literals (i.e. ^ "
                   "symbols)."),
        restrict_syntax, error_in}},
      {"QTY = 1 .AND. PAID = ^Yes^",
       {"Invalid logical value - logicals must contain \"T\", \"t\", \"Y\" or \"y\" for TRUE, "
        "or \"F\", \"f\", \"N\" or \"n\" for FALSE.",
        restrict_syntax, error_in}},
      {"QTY", {"Conditional operator expected in RESTRICT expression.", error_in}},
      {"QTY = 1 .AND.", {"\"(\" or column name expected in RESTRICT expression.", error_in}},
      {"QTY = 1 .AND. ()", {"\"(\" or column name expected in RESTRICT expression.", error_in}},
      {"(QTY = 1) (QTY = 2)",
       {"\")\" or conditional operator (\".and.\", \".or.\") expected in RESTRICT expression.",
        error_in}},
      {"(QTY = 1) XOR (QTY = 2)",
       {"\"XOR\" is not a valid conditional operator in RESTRICT expression.", error_in}},
      {"(QTY = 1", {"Unbalanced parentheses in RESTRICT expression (missing \")\").", error_in}},
      // A "^" without its partner is named, at its place, not the ")" it hides.
      {"QTY = ^5",
       {"Syntax error in condition\r\n\r\n\"QTY = ^5\"\r\n\r\nat position 7: ^ symbol expected "
        "(unterminated literal string).",
        error_in}},
      {"(QTY = 1) .AND. (NAME = ^x)",
       {"Syntax error in condition\r\n\r\n\"(QTY = 1) .AND. (NAME = ^x)\"\r\n\r\nat position "
        "25: ^ symbol expected (unterminated literal string).",
        error_in}},
      {"QTY = 1) .OR. (QTY = 2",
       {"Unbalanced parentheses in RESTRICT expression (missing \"(\").", error_in}},
      // A connective the predicate scan does not know stays in the
      // predicate, where it reads as a second operand.
      {"QTY = 5 .aNd. PAID = ^T^",
       {SyntaxForm("QTY = 5 .aNd. PAID = ^T^", 9,
                   "cannot use an operand here - operator expected."),
        restrict_syntax, error_in}},
      // Parentheses in a condition always group: no arithmetic ones.
      {"(QTY + 1) * 2 = 12", {"Conditional operator expected in RESTRICT expression.", error_in}},
  };
  for (const FailCase& c : kCases) {
    SCOPED_TRACE(c.condition);
    std::uint8_t found = 7;
    EXPECT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, c.condition, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(TakeEntries(), c.entries);
    // The failed condition is not kept: the next call walks every row.
    ASSERT_EQ(DB_GETFIRSTROW(user_, items_handle_, &found), 1);
    EXPECT_EQ(DB_GETNEXTROWWHERE(user_, items_handle_, &found), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Number(items_handle_), "2");
  }
}

// ---- Evaluation failures -------------------------------------------------------------

TEST_F(ConditionTest, EvaluationFailuresStopTheSearchWithTheirMessages) {
  StatusOr<std::string> parsed = frame::ParseDate("13/45/93", "MM/DD/YY", 2024);
  ASSERT_FALSE(parsed.ok());
  const std::string error_in(kFirstError);
  struct FailCase {
    const char* condition;
    Entries entries;
  };
  const std::vector<FailCase> kCases = {
      {"QTY / 0 > 1", {"Division by zero in expression.", error_in}},
      {"QTY / QTY > 0 .AND. QTY / 0 > 1", {"Division by zero in expression.", error_in}},
      // Both sides must be one character.
      {"PAID = CODE",
       {"Invalid logical value - logicals must contain \"T\", \"t\", \"Y\" or \"y\" for TRUE, "
        "or \"F\", \"f\", \"N\" or \"n\" for FALSE.",
        error_in}},
      {"NAME = 5",
       {"Could not convert character value \"Goldsmith\" to a numeric value.", error_in}},
      {"QTY = NAME",
       {"Could not convert character value \"Goldsmith\" to a numeric value.", error_in}},
      {"NAME < DUE",
       {"Cannot get a real number from a column that is not of a numeric type.", error_in}},
      {"DUE = ^13/45/93^",
       {"\"13/45/93\" is not a valid date in format MM/DD/YY.", parsed.status().message(),
        error_in}},
  };
  for (const FailCase& c : kCases) {
    SCOPED_TRACE(c.condition);
    std::uint8_t found = 7;
    EXPECT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, c.condition, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
}

// A failure on a later row ends the walk there: row 4 has QTY 0.
TEST_F(ConditionTest, NextRowFailsWhereTheConditionCannotBeEvaluated) {
  std::uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, "QTY / QTY = 1", &found), 1);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(Number(items_handle_), "1");
  ASSERT_EQ(DB_GETNEXTROWWHERE(user_, items_handle_, &found), 1);
  ASSERT_EQ(DB_GETNEXTROWWHERE(user_, items_handle_, &found), 1);
  EXPECT_EQ(Number(items_handle_), "3");
  found = 7;
  EXPECT_EQ(DB_GETNEXTROWWHERE(user_, items_handle_, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{"Division by zero in expression.", "Error in \"DB_GetNextRowWhere\"."}));
}

// ---- Expressions as values ------------------------------------------------------------

TEST_F(ConditionTest, EvaluatesExpressionsOnTheCurrentRow) {
  ASSERT_EQ(DB_GETROWBYREF(user_, items_handle_, "1     "), 1);
  OpenTable& table = Record(items_handle_);
  storage::ScopedCurrentUser current(user_);
  const double day = DayNumberOf("19930101");
  ASSERT_GT(day, 0);
  struct NumberCase {
    const char* text;
    double value;
  };
  const NumberCase kNumbers[] = {
      {"QTY * 2 + 1", 11},    {"(QTY + 1) * 2", 12},
      {"2 + 3 * 4", 14},      {"2 * 3 + 4 * 5", 26},
      {"10 - 4 - 3", 3},      {"8 / 4 / 2", 1},
      {"-2 * -3", 6},         {"QTY - -2", 7},
      {"PRICE / 2", 5.25},    {"((QTY))", 5},
      {"QTY / (QTY - 4)", 5}, {"DUE + 1", day + 1},
      {"^01/01/93^", day},    {"^^", 0},
      {"NOTES", 0},           {"PAID", 0},
      {"SEQ * 100", 100},
  };
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.text);
    StatusOr<std::unique_ptr<Expression>> expression =
        CompileValueExpression(session(), table, c.text);
    ASSERT_TRUE(expression.ok()) << expression.status().message();
    StatusOr<double> value = EvaluateNumber(session(), table, *expression.value());
    ASSERT_TRUE(value.ok()) << value.status().message();
    EXPECT_DOUBLE_EQ(value.value(), c.value);
  }
  struct TextCase {
    const char* text;
    const char* value;  // nullptr: fails with `message`.
    const char* message;
  };
  const TextCase kTexts[] = {
      {"NAME", "Goldsmith", nullptr},
      {"^Smith  ^", "Smith", nullptr},
      {"NOTES", "urgent call", nullptr},
      {"DUE", "19930101", nullptr},
      {"(NAME)", "Goldsmith", nullptr},
      {"5", nullptr, "Character atom expected."},
      // The first atom decides, in its text form; the rest is not read.
      {"QTY + 1", "       5", nullptr},
      {"QTY / 0", "       5", nullptr},
  };
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.text);
    StatusOr<std::unique_ptr<Expression>> expression =
        CompileValueExpression(session(), table, c.text);
    ASSERT_TRUE(expression.ok()) << expression.status().message();
    StatusOr<std::string> value = EvaluateText(session(), table, *expression.value());
    if (c.value != nullptr) {
      ASSERT_TRUE(value.ok()) << value.status().message();
      EXPECT_EQ(value.value(), c.value);
    } else {
      ASSERT_FALSE(value.ok());
      EXPECT_EQ(value.status().message(), c.message);
    }
  }
}

TEST_F(ConditionTest, ValueExpressionsRefuseComparisonsAndMisuse) {
  OpenTable& table = Record(items_handle_);
  struct FailCase {
    const char* text;
    std::string message;
  };
  const FailCase kCases[] = {
      {"QTY + 1 = 2",
       SyntaxForm("QTY + 1 = 2", 9, "a value expression cannot contain a comparison operator.")},
      {"", "Unexpected end of expression (expression is empty)."},
      {"QTY +", SyntaxForm("QTY +", 6, "unexpected end of expression - operand expected.")},
  };
  for (const FailCase& c : kCases) {
    SCOPED_TRACE(c.text);
    StatusOr<std::unique_ptr<Expression>> expression =
        CompileValueExpression(session(), table, c.text);
    ASSERT_FALSE(expression.ok());
    EXPECT_EQ(expression.status().message(), c.message);
  }
}

TEST_F(ConditionTest, DivisionByZeroFailsTheNumber) {
  ASSERT_EQ(DB_GETROWBYREF(user_, items_handle_, "4     "), 1);
  OpenTable& table = Record(items_handle_);
  storage::ScopedCurrentUser current(user_);
  StatusOr<std::unique_ptr<Expression>> expression =
      CompileValueExpression(session(), table, "PRICE / QTY");
  ASSERT_TRUE(expression.ok()) << expression.status().message();
  StatusOr<double> value = EvaluateNumber(session(), table, *expression.value());
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(value.status().message(), "Division by zero in expression.");
}

// ---- Index choice ------------------------------------------------------------------------

TEST_F(ConditionTest, ChoosesAnIndexOnlyWhereItsRangeHoldsEveryAnswer) {
  struct IndexCase {
    const char* condition;
    const char* column;  // The leading column of the chosen index; "" for none.
    std::string key;
  };
  const std::vector<IndexCase> kCases = {
      {"NUMBER = ^2^", "NUMBER", "2"},
      {"CODE ~ ^12*^", "CODE", "12"},
      {"CODE ~ ^12?^", "CODE", "12"},
      {"CODE = ^123^", "CODE", "123"},
      {"QTY = 12", "QTY", "      12"},
      {"QTY = -3", "QTY", "      -3"},
      {"PRICE = 10.5", "", ""},
      {"DUE = ^01/02/93^", "DUE", "19930102"},
      // The first predicate that fits decides.
      {"QTY > 1 .AND. CODE ~ ^12*^", "CODE", "12"},
      {"NUMBER = ^2^ .AND. CODE = ^123^", "NUMBER", "2"},
      // Groups do not prevent the choice; .OR. does.
      {"(CODE = ^12^) .AND. QTY > 1", "CODE", "12"},
      {"CODE ~ ^12*^ .OR. QTY = 1", "", ""},
      {"QTY = 1 .AND. (CODE ~ ^12*^ .OR. QTY = 2)", "", ""},
      // Letters compare ignoring case, keys do not.
      {"CODE = ^abc^", "", ""},
      {"CODE ~ ^12a*^", "", ""},
      // A pattern that starts with a wildcard has no key.
      {"CODE ~ ^*12^", "", ""},
      {"CODE ~ ^?12^", "", ""},
      // Only "=" and "~", one column on the left, one literal on the right.
      {"CODE > ^12^", "", ""},
      {"QTY ~ ^12*^", "", ""},
      {"QTY + 0 = 12", "", ""},
      {"CODE = NUMBER", "", ""},
      {"^12^ = CODE", "", ""},
      {"NAME = ^1^", "", ""},
      {"QTY = 123456789", "", ""},
  };
  for (const IndexCase& c : kCases) {
    SCOPED_TRACE(c.condition);
    const Condition condition = Compiled(c.condition);
    const IndexChoice choice = ChooseIndex(session(), items_, nullptr, condition);
    if (*c.column == '\0') {
      EXPECT_EQ(choice.index, nullptr);
      continue;
    }
    ASSERT_NE(choice.index, nullptr);
    ASSERT_FALSE(choice.index->key_columns.empty());
    EXPECT_EQ(choice.index->key_columns.front()->name(), c.column);
    EXPECT_EQ(choice.key, c.key);
  }
  EXPECT_EQ(TakeEntries(), Entries{});
}

TEST_F(ConditionTest, AnOrderIndexServesOnlyItsOwnLeadingColumn) {
  const Condition condition = Compiled("CODE ~ ^12*^");
  const schema::IndexDef* primary = items_.primary_key_index();
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(ChooseIndex(session(), items_, primary, condition).index, nullptr);
  const schema::IndexDef* code = ChooseIndex(session(), items_, nullptr, condition).index;
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(ChooseIndex(session(), items_, code, condition).index, code);
}

// The same rows whether the search runs in an index's key range or scans;
// with a key that sits inside the range and answers that only the whole
// condition can decide.
TEST_F(ConditionTest, IndexedAndScanningSearchesFindTheSameRows) {
  ExpectRows({
      {"CODE ~ ^12*^", "1 2 3"},
      {"CODE ~ ^12?^", "2 3"},
      {"CODE = ^12^", "1"},
      {"CODE = ^123^ .AND. QTY < 0", "2"},
      {"CODE ~ ^12*^ .AND. PAID = ^F^", "2 3"},
      {"CODE ~ ^1*3^", "2"},
      {"CODE ~ ^9*^", ""},
      {"NUMBER = ^4^", "4"},
      {"NUMBER = 4", "4"},
      {"QTY = 12", "3"},
      {"QTY = -3", "2"},
      // Minus zero is stored as zero.
      {"QTY = -0", "4"},
      {"QTY = 7", ""},
      {"DUE = ^01/02/93^", "5"},
      {"DUE = ^01/03/93^", ""},
  });
  std::uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, "CODE ~ ^12*^", &found), 1);
  EXPECT_NE(Record(items_handle_).where_index(), nullptr);
  EXPECT_EQ(Record(items_handle_).where_key(), "12");
  ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, plain_handle_, "CODE ~ ^12*^", &found), 1);
  EXPECT_EQ(Record(plain_handle_).where_index(), nullptr);
}

// A fresh handle has no order index of its own, so a condition on an
// indexed column is walked in that index's key order; the same rows come in
// the handle's order once one is set that the condition cannot use, and a
// scan of the unindexed copy finds them in the order they were added.
TEST_F(ConditionTest, AFreshHandleWalksTheWhereIndexInItsKeyOrder) {
  const Item kSixth = {"6", "1", "Abel", "7", "1", "", true, ""};
  Add(items_handle_, kSixth);
  Add(plain_handle_, kSixth);
  const char* kCondition = "CODE ~ ^1*^ .AND. QTY > 0";
  EXPECT_EQ(Found(items_handle_, kCondition), "6 1 3");
  EXPECT_EQ(Found(items_handle_, kCondition, /*forward=*/false), "3 1 6");
  EXPECT_EQ(Found(plain_handle_, kCondition), "1 3 6");
  ASSERT_EQ(DB_SETORDER(user_, items_handle_, "NUMBER"), 1);
  EXPECT_EQ(Found(items_handle_, kCondition), "1 3 6");
  EXPECT_EQ(Record(items_handle_).where_index(), nullptr);
  EXPECT_EQ(TakeEntries(), Entries{});
}

// The where index only reaches rows of its key range: a row outside it that
// satisfies the rest is never visited, even walking backwards from the end.
TEST_F(ConditionTest, IndexedSearchStaysInsideTheKeyRange) {
  std::uint8_t found = 0;
  ASSERT_EQ(DB_GETLASTROWWHERE(user_, items_handle_, "CODE ~ ^12*^ .AND. QTY >= 0", &found), 1);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(Number(items_handle_), "3");
  ASSERT_EQ(DB_GETPREVROWWHERE(user_, items_handle_, &found), 1);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(Number(items_handle_), "1");
  ASSERT_EQ(DB_GETPREVROWWHERE(user_, items_handle_, &found), 1);
  EXPECT_EQ(found, 0);
}

// ---- The WHERE calls' state -----------------------------------------------------------

TEST_F(ConditionTest, BlankConditionWalksEveryRowAndClearsTheLastOne) {
  const char* const kBlanks[] = {nullptr, "", "   ", "\t"};
  for (const char* blank : kBlanks) {
    SCOPED_TRACE(blank == nullptr ? "null" : "blank");
    std::uint8_t found = 0;
    ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, "QTY = 5", &found), 1);
    ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, blank, &found), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Number(items_handle_), "1");
    EXPECT_EQ(Record(items_handle_).where_index(), nullptr);
    ASSERT_EQ(DB_GETNEXTROWWHERE(user_, items_handle_, &found), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Number(items_handle_), "2");
  }
  EXPECT_EQ(Found(items_handle_, ""), "1 2 3 4 5");
  EXPECT_EQ(Found(items_handle_, nullptr, /*forward=*/false), "5 4 3 2 1");
}

// Without an earlier first-row call the condition list is empty: the next
// and previous calls move exactly as DB_GETNEXTROW and DB_GETPREVROW do,
// also past the ends.
TEST_F(ConditionTest, NextWithoutAConditionWalksLikeNextRow) {
  using Move = std::int16_t (*)(QXUSER, QXTABLE, std::uint8_t*);
  const auto walk = [this](Move next, Move previous) {
    std::string trail;
    std::uint8_t found = 0;
    EXPECT_EQ(DB_GETFIRSTROW(user_, items_handle_, &found), 1);
    const Move kSteps[] = {next, next, next, next, next, previous, previous};
    for (Move step : kSteps) {
      EXPECT_EQ(step(user_, items_handle_, &found), 1);
      trail += found == 1 ? Number(items_handle_) : std::string("-");
    }
    return trail;
  };
  const std::string plain = walk(DB_GETNEXTROW, DB_GETPREVROW);
  EXPECT_EQ(plain.substr(0, 5), "2345-");
  EXPECT_EQ(walk(DB_GETNEXTROWWHERE, DB_GETPREVROWWHERE), plain);
}

TEST_F(ConditionTest, NoSatisfyingRowIsSuccessWithFoundZero) {
  std::uint8_t found = 7;
  EXPECT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, "QTY > 1000", &found), 1);
  EXPECT_EQ(found, 0);
  found = 7;
  EXPECT_EQ(DB_GETLASTROWWHERE(user_, items_handle_, "CODE ~ ^9*^", &found), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(TakeEntries(), Entries{});
}

TEST_F(ConditionTest, WideTwinsStoreFoundAsSixteenBits) {
  struct Move {
    const char* what;
    std::int16_t (*call)(QXUSER, QXTABLE, int16_t*);
    std::int16_t found;
  };
  std::int16_t found = 0x7F7F;
  ASSERT_EQ(DB_GETFIRSTROWWHERE_C(user_, items_handle_, "PAID = ^T^", &found), 1);
  EXPECT_EQ(found, 1);
  const Move kMoves[] = {{"next", DB_GETNEXTROWWHERE_C, 1},
                         {"next past the end", DB_GETNEXTROWWHERE_C, 0},
                         {"previous", DB_GETPREVROWWHERE_C, 1}};
  for (const Move& move : kMoves) {
    SCOPED_TRACE(move.what);
    found = 0x7F7F;
    EXPECT_EQ(move.call(user_, items_handle_, &found), 1);
    EXPECT_EQ(found, move.found);
  }
  found = 0x7F7F;
  ASSERT_EQ(DB_GETLASTROWWHERE_C(user_, items_handle_, "PAID = ^T^", &found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(Number(items_handle_), "5");
  found = 0x7F7F;
  EXPECT_EQ(DB_GETLASTROWWHERE_C(user_, items_handle_, "QTY = ", &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(TakeEntries().back(), "Error in \"DB_GetLastRowWhere\".");
}

// A DB_SETORDER between the calls changes the order of an unindexed walk
// but not a where index already chosen.
TEST_F(ConditionTest, SetOrderLeavesTheWhereIndexAlone) {
  std::uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, "CODE ~ ^12*^", &found), 1);
  const schema::IndexDef* chosen = Record(items_handle_).where_index();
  ASSERT_NE(chosen, nullptr);
  ASSERT_EQ(DB_SETORDER(user_, items_handle_, "QTY"), 1);
  EXPECT_EQ(Record(items_handle_).where_index(), chosen);
  ASSERT_EQ(DB_GETNEXTROWWHERE(user_, items_handle_, &found), 1);
  EXPECT_EQ(Number(items_handle_), "2");
  // Now chosen under the QTY order, which CODE cannot use.
  ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, items_handle_, "CODE ~ ^12*^", &found), 1);
  EXPECT_EQ(Record(items_handle_).where_index(), nullptr);
  // An unindexed walk follows the order: QTY's keys are its stored text.
  EXPECT_EQ(Found(items_handle_, "NAME ~ ^*s*^"), "4 1 2 3 5");
}

TEST_F(ConditionTest, HandleChecksComeFirst) {
  std::uint8_t found = 7;
  EXPECT_EQ(DB_GETFIRSTROWWHERE(user_, 0, "QTY = 5", &found), 0);
  EXPECT_EQ(found, 0);
  found = 7;
  EXPECT_EQ(DB_GETNEXTROWWHERE(user_, 12345, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_FALSE(TakeEntries().empty());
}

}  // namespace
}  // namespace quil::query::test
