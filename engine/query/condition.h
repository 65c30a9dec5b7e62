// The condition language: expressions (numbers, ^ literals, column
// references, arithmetic), predicates (expression, comparison operator,
// expression) and conditions (predicates joined by .AND. / .OR., grouped by
// parentheses). A text is compiled once against a table definition into a
// list of entries and then evaluated on the current row of a table handle,
// or of a cursor tree (RESTRICT), as often as needed.
//
//   Condition condition;
//   StatusOr<std::size_t> end = CompileCondition(session, table, "(Qty > 5)", 0, condition);
//   StatusOr<bool> passes = EvaluateCondition(session, open, condition);
//
// Evaluation. There is no precedence between .AND. and .OR.: entries are
// taken left to right (A .OR. B .AND. C is (A or B) and C), and every
// predicate is evaluated. Compiling and evaluating are iterative, so
// nesting is bounded only by the length of the text.
//
// Failures. Compiling and evaluating never change a row. A failure with one
// entry carries it as its message; one with two (a predicate's syntax error
// and "Syntax error in RESTRICT expression.", an invalid date and the date
// reader's reason) has added the first to the session and returns kReported
// with the second as its message -- the form Chain and EngineCall
// expect. A compile failure leaves the entries compiled before it in the
// condition, for its owner to clear.
//
// Day numbers. Dates take part in arithmetic and comparisons as the Julian
// day numbers of the table store's typed date operations (frame/dates.h);
// no date is day 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "query/cursor.h"
#include "query/open_table.h"
#include "schema/schema.h"

namespace quil::query {

// ---- Compiled form ------------------------------------------------------------

enum class AtomKind : std::uint8_t { kNumber = 0, kText = 1, kOperator = 2, kColumn = 3 };

// One element of a compiled expression.
struct Atom {
  AtomKind kind = AtomKind::kNumber;
  // A text literal that followed a sign; it has no further effect.
  bool minus = false;
  double number = 0;  // kNumber.
  std::string text;   // kText, without its "^" characters.
  char op = 0;        // kOperator: one of ( ) + - * /
  // kColumn: the column, and its 0-based place in the table definition's
  // column list (the table handle's binding of the same number).
  const schema::ColumnDef* column = nullptr;
  std::size_t column_number = 0;
};

// A compiled expression: its atoms in text order and its type, a column
// type code decided from the atoms (a Date column makes it Date; otherwise
// an arithmetic operator Numeric; otherwise the type of the last column;
// otherwise Character for a text literal and Numeric for a number).
struct Expression {
  std::vector<Atom> atoms;
  schema::ColumnType type = schema::ColumnType::kNumeric;
};

// Left side, comparison operator (one or two of < = > ~; empty when the
// text had none) and right side (empty without an operator).
struct Predicate {
  Expression left;
  std::string op;
  Expression right;

  bool has_operator() const { return !op.empty(); }
};

enum class EntryKind : std::uint8_t { kPredicate = 0, kMarker = 1 };
enum class Marker : std::uint8_t { kAnd = 0, kOr = 1, kOpen = 2, kClose = 3 };

struct ConditionEntry {
  EntryKind kind = EntryKind::kPredicate;
  Marker marker = Marker::kAnd;  // kMarker only.
  Predicate predicate;           // kPredicate only.
};

// A compiled condition: the entries of one condition text. An empty
// condition is true. As a Restriction it is what a cursor tree applies to
// every row it fetches (RESTRICT); a table handle keeps the condition of its
// WHERE calls in the same slot.
class Condition : public Restriction {
 public:
  static constexpr std::uint16_t kGrowthStep = 10;

  Condition() = default;

  std::vector<ConditionEntry>& entries() { return entries_; }
  const std::vector<ConditionEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

  // A deep copy: every expression's atoms and literals duplicated.
  std::unique_ptr<Restriction> Clone() const override;
  // Evaluates on the row `cursor` stands on, columns read from the base
  // cursors of its tree. A failure's entries are added to the session of the
  // cursor's owner; the result is then kReported with no message (the
  // cursor adds "Error evaluating condition.").
  StatusOr<bool> Test(BaseCursor& cursor) override;

 private:
  std::vector<ConditionEntry> entries_;
};

// ---- Compiling -----------------------------------------------------------------

// Compiles the condition that starts at `start` of `text` (blanks, then its
// "(") into `into`, appending entries. Column names are resolved among the
// visible columns of `table` (plain or "Table.Column"). Returns the position
// just after the condition's own closing ")"; whatever follows is the
// caller's.
StatusOr<std::size_t> CompileCondition(frame::Session& session, const schema::TableDef& table,
                                       std::string_view text, std::size_t start, Condition& into);

// Compiles one predicate: "Qty * 2 > Price + 1". A text without comparison
// operator gives its left expression only. Failures carry the syntax-error
// form "Syntax error in expression\r\n\r\n"{text}"\r\n\r\nat position
// {n}: {message}" (n is 1-based in `text`), or "Unexpected end of expression
// (expression is empty)." for a blank text.
StatusOr<Predicate> CompilePredicate(frame::Session& session, const schema::TableDef& table,
                                     std::string_view text);

// The value of a set expression in expression mode: one expression, "Qty +
// 1" or "^Smith^", compiled as CompilePredicate compiles a left side. A
// comparison operator in the text is refused.
StatusOr<std::unique_ptr<Expression>> CompileValueExpression(frame::Session& session,
                                                             const OpenTable& table,
                                                             std::string_view text);
// The same for the value that is `whole`[start, end) -- a set expression's
// item -- with failures quoting `whole` and counting their positions in it.
StatusOr<std::unique_ptr<Expression>> CompileValueExpression(frame::Session& session,
                                                             const OpenTable& table,
                                                             std::string_view whole,
                                                             std::size_t start, std::size_t end);

// The position of the "^" in `text` from `from` on that opens a literal
// without a closing "^", or npos.
std::size_t UnterminatedLiteral(std::string_view text, std::size_t from);

// The syntax-error form of the engine's languages, for a failure at 0-based
// `at` of `text`: "Syntax error in {what}\r\n\r\n"{text}"\r\n\r\nat
// position {at + 1}: {message}" ({what}: "expression", "set expression",
// "condition", "command").
Status SyntaxErrorIn(std::string_view what, std::string_view text, std::size_t at,
                     std::string_view message);

// ---- Evaluating ------------------------------------------------------------------

// The condition on the row `table` stands on; an empty condition is true.
StatusOr<bool> EvaluateCondition(frame::Session& session, OpenTable& table,
                                 const Condition& condition);
// An expression as a number: literals read as dates in the session's default
// date picture give their day number (an empty literal 0), Numeric and
// AutoKey columns their value, Date columns their day number, Memo and
// Logical columns 0; a Character column fails. A division by zero fails.
StatusOr<double> EvaluateNumber(frame::Session& session, OpenTable& table,
                                const Expression& expression);
// An expression as text: its first operand, a literal's text or a column's
// text form (dates YYYYMMDD), trailing blanks removed; a number fails with
// "Character atom expected.".
StatusOr<std::string> EvaluateText(frame::Session& session, OpenTable& table,
                                   const Expression& expression);

// Like: `subject` matched whole by `pattern`, where "*" matches any run of
// characters (none too) and "?" exactly one, ignoring the case of the
// letters a to z.
bool LikeMatches(std::string_view subject, std::string_view pattern);

// Whether `text` holds nothing but the condition language's blanks: spaces,
// control characters and DEL. Such a condition is empty.
bool IsBlankCondition(std::string_view text);

// Julian day numbers and date strings "YYYYMMDD": 0 for no date (empty or
// blank text, or a text that is no date) and back ("" for 0 and numbers
// without a four-digit-year date).
std::int32_t DayNumberOf(std::string_view date_string);
std::string DateStringOfDayNumber(std::int32_t day);

// ---- Index choice ---------------------------------------------------------------------

// An index whose key range holds every row that can satisfy a condition, and
// the key prefix of that range (at most 255 characters).
struct IndexChoice {
  const schema::IndexDef* index = nullptr;  // nullptr: no index fits; scan.
  std::string key;
};

// The index for `condition` on `table` (for a derived table, its primary
// table) walking in `order` (nullptr: no order, any index of the table
// whose first key column fits). No index for a condition with .OR.;
// otherwise the first predicate "column = literal" or "column ~ literal"
// (the literal not starting with "*") on a column of the base table that
// the order, or the table's first index led by that column, can serve, and
// whose rows the key range holds without fail: a text literal on a
// Character column when the key part has no letters (comparisons ignore
// case, the index does not), a number on a Numeric or AutoKey column with
// "=" (the key is the number as the column stores it), a date literal on a
// Date column with "=" (the key is its date string). For "~" the key is the
// literal up to its first "*" or "?". Every row of the range must still
// pass the whole condition.
IndexChoice ChooseIndex(frame::Session& session, const schema::TableDef& table,
                        const schema::IndexDef* order, const Condition& condition);

// ---- Conditional navigation (the WHERE calls) --------------------------------------

// DB_GETFIRSTROWWHERE (kFirst) and DB_GETLASTROWWHERE (kLast): compiles
// `condition` (written without its enclosing parentheses; blank: none) into
// the handle, chooses its index under the handle's order and fetches the
// first or last satisfying row. *found says whether one was reached. A
// condition that fails to compile leaves the handle with no condition.
Status FetchFirstWhere(frame::Session& session, OpenTable& table, std::string_view condition,
                       FetchMode mode, bool* found);
// DB_GETNEXTROWWHERE (kNext) and DB_GETPREVROWWHERE (kPrevious): the next
// or previous satisfying row from the current one, under the handle's
// condition, where index and key as the last first/last call left them.
Status FetchNextWhere(frame::Session& session, OpenTable& table, FetchMode mode, bool* found);

// The compiled condition a table handle keeps, or nullptr when it has none.
const Condition* ConditionOf(OpenTable& table);

}  // namespace quil::query
