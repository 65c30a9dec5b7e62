// The relational-expression parser: "Calls NJOIN Customers PROJECT ( Name,
// Phone )", "srvca RESTRICT ( Number = ^42^ )", "( A PRODUCT B ) DIFFERENCE
// C". It reads the text left to right and hands every step to a sink, which
// builds whatever it is building (the derived table definitions of
// derived_tables.cc; a plain syntax check for the fuzz target):
//
//   expression = operand { application }
//   operand    = table-name | "(" expression ")"
//   application = "RESTRICT" "(" condition ")"
//               | "PROJECT" "(" column { "," column } ")"
//               | binary-operator operand
//
// Operators associate to the left: A op1 B op2 C is (A op1 B) op2 C. Words
// (table names and operator keywords) are runs of letters, digits, "-" and
// "_"; keywords ignore letter case. The extent of a RESTRICT's condition is
// the sink's to decide, because only the condition compiler knows where a
// condition ends.
//
// Failures. A syntax error is "Syntax error at posn {n}: {message}" with n
// the 1-based position of the offending character (one past the end for
// the end of the text). A sink's failure is returned as the sink gave it.
// Of the thirteen operators, the six whose rows the engine does not define
// (UNION, DIVIDE, INNERJOIN, ROJOIN, FULLOUTERJOIN, ORDER) are refused at
// their keyword rather than giving a table with no rows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"

namespace quil::query {

// The relational operators, numbered 1 to 13 in the order of the keyword
// table (relational_parser.cc).
enum class RelationalOperator : int {
  kRestrict = 1,
  kProject = 2,
  kProduct = 3,
  kUnion = 4,
  kDifference = 5,
  kIntersect = 6,
  kDivide = 7,
  kNaturalJoin = 8,
  kInnerJoin = 9,
  kLeftOuterJoin = 10,
  kRightOuterJoin = 11,
  kFullOuterJoin = 12,
  kOrder = 13,
};

// Whether the engine gives rows for the operator.
bool IsDefinedOperator(RelationalOperator op);

// What the parser builds with. Operands are the sink's own numbers.
class RelationalSink {
 public:
  using Operand = std::size_t;
  virtual ~RelationalSink() = default;

  // The operand for a table name; NotFound for an unknown table (the parser
  // gives the message), any other failure as it is.
  virtual StatusOr<Operand> Table(std::string_view name) = 0;
  // RESTRICT on `operand` with the condition that starts at `start` of
  // `text` (blanks, then "("): the new operand into *result, and the
  // position just after the condition's ")".
  virtual StatusOr<std::size_t> Restrict(Operand operand, std::string_view text, std::size_t start,
                                         Operand* result) = 0;
  // PROJECT on `operand` keeping the named columns (trimmed, in text
  // order, at least one). A failure's message gets the syntax-error form
  // at the list's position.
  virtual StatusOr<Operand> Project(Operand operand, const std::vector<std::string>& columns) = 0;
  // A binary operator that IsDefinedOperator accepts.
  virtual StatusOr<Operand> Binary(RelationalOperator op, Operand left, Operand right) = 0;
};

// Parentheses nest at most this deep; deeper text is refused.
inline constexpr int kMaxRelationalNesting = 64;

// Parses `text` into `sink`; the operand of the whole expression.
StatusOr<RelationalSink::Operand> ParseRelational(std::string_view text, RelationalSink& sink);

// Where the parenthesised text that starts at `start` (blanks, then "(")
// ends: just after its matching ")", ^ literals skipped. NotFound when
// there is no "(" there or no matching ")". Used where a condition is only
// to be passed over, not compiled.
StatusOr<std::size_t> SkipParenthesised(std::string_view text, std::size_t start);

}  // namespace quil::query
