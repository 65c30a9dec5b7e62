/*
 * Turns a relational expression into calls on a RelationalSink by recursive descent, keeping no
 * tree of its own. Expression reads one operand and passes it through Application until the text
 * or group ends, and OperandAt calls back into Expression for a parenthesised group. They share
 * the position at_, which moves past each piece as it is read. The sink is called as soon as a
 * step is complete, so a later syntax error leaves it holding operands already made.
 * SkipParenthesised stands apart and only measures a condition.
 */
#include "query/relational_parser.h"

#include <array>
#include <string>
#include <utility>

#include "query/messages.h"

namespace quil::query {
namespace {

using Operand = RelationalSink::Operand;

// The operator words, numbered 1 to 13 in this order: the number is the
// operator's code (RelationalOperator).
constexpr std::array<std::string_view, 13> kRelationalOperators = {
    "RESTRICT", "PROJECT",   "PRODUCT", "UNION",  "DIFFERENCE",    "INTERSECT", "DIVIDE",
    "NJOIN",    "INNERJOIN", "LOJOIN",  "ROJOIN", "FULLOUTERJOIN", "ORDER"};

// 1..13 for an operator word (any letter case), 0 for any other word.
int RelationalOperatorCode(std::string_view word) {
  for (std::size_t i = 0; i < kRelationalOperators.size(); ++i) {
    // The index plus one is cast to RelationalOperator, so the table order must match the enum:
    // "njoin" matches index 7 and gives 8, kNaturalJoin.
    if (EqualsIgnoreCase(word, kRelationalOperators[i])) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The syntax-error form for a failure at 0-based `position`.
std::string RelationalSyntaxError(std::size_t position, std::string_view message) {
  return Fill(Fill(msg::kRelationalSyntaxError, "n", std::to_string(position + 1)), "message",
              message);
}

class Parser {
 public:
  Parser(std::string_view text, RelationalSink& sink) : text_(text), sink_(sink) {}

  StatusOr<Operand> Run() {
    QUIL_ASSIGN_OR_RETURN(Operand whole, Expression(/*nested=*/false));
    SkipBlanks();
    // Expression returns at the end of the text or at a ")": here only a
    // ")" that no "(" opened can be left.
    if (at_ < text_.size()) return Error(msg::kUnexpectedClose);
    return whole;
  }

 private:
  Status Error(std::string_view message) const { return ErrorAt(at_, message); }
  static Status ErrorAt(std::size_t position, std::string_view message) {
    return Status::InvalidInput(RelationalSyntaxError(position, message));
  }

  void SkipBlanks() { at_ = quil::SkipBlanks(text_, at_); }
  bool AtEnd() const { return at_ >= text_.size(); }
  // Requires that AtEnd() is false; there is no bounds check here.
  char Current() const { return text_[at_]; }

  // Returns an empty view, with at_ unmoved, when no word starts here; callers must test for that.
  std::string_view Word() {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsWordCharacter(text_[at_]))
      ++at_;
    return text_.substr(start, at_ - start);
  }

  // expression = operand { application }, up to the end of the text or a
  // ")" (left for the caller).
  StatusOr<Operand> Expression(bool nested) {
    StatusOr<Operand> current = OperandAt(/*left=*/true);
    if (!current.ok()) return current.status();
    for (;;) {
      SkipBlanks();
      if (AtEnd()) {
        if (nested) return Error(msg::kCloseExpected);
        return current;
      }
      if (Current() == ')') return current;
      // Caught before Application, so "A ( B )" is reported as an unexpected "(" rather than as a
      // missing operator.
      if (Current() == '(') return Error(msg::kUnexpectedOpen);
      QUIL_ASSIGN_OR_RETURN(Operand applied, Application(current.value()));
      current = std::move(applied);
    }
  }

  StatusOr<Operand> OperandAt(bool left) {
    SkipBlanks();
    if (AtEnd()) return Error(left ? msg::kUnexpectedEndLeft : msg::kUnexpectedEndRight);
    if (Current() == ')')
      return Error(left ? msg::kUnexpectedCloseLeft : msg::kUnexpectedCloseRight);
    if (Current() == '(') {
      // Bounds the recursion between OperandAt and Expression: 64 open groups are accepted, the
      // 65th is refused. Groups side by side do not add up, because each one gives its level back
      // when it closes.
      if (++depth_ > kMaxRelationalNesting) return Error(msg::kNestedTooDeeply);
      ++at_;
      QUIL_ASSIGN_OR_RETURN(Operand inner, Expression(/*nested=*/true));
      // Expression stops only at the end (refused above) or at ")".
      ++at_;
      --depth_;
      return inner;
    }
    const std::size_t start = at_;
    const std::string_view name = Word();
    if (name.empty()) return ErrorAt(start, msg::kTableNameExpected);
    // Operator words are not reserved here: in operand position "ORDER" is looked up as a table
    // name.
    StatusOr<Operand> table = sink_.Table(name);
    if (!table.ok() && table.status().code() == StatusCode::kNotFound) {
      return ErrorAt(start, Fill(msg::kUnknownTableInExpression, "name", name));
    }
    return table;
  }

  StatusOr<Operand> Application(Operand operand) {
    const std::size_t start = at_;
    const std::string_view word = Word();
    const int code = word.empty() ? 0 : RelationalOperatorCode(word);
    if (code == 0) return ErrorAt(start, msg::kOperatorExpected);
    const auto op = static_cast<RelationalOperator>(code);
    if (!IsDefinedOperator(op)) {
      return ErrorAt(start, Fill(msg::kOperatorNotSupported, "name", word));
    }
    if (op == RelationalOperator::kRestrict) {
      Operand restricted = 0;
      // The sink gets the whole text and an offset, not a substring, so the end it returns can be
      // used directly as the next at_.
      QUIL_ASSIGN_OR_RETURN(std::size_t end, sink_.Restrict(operand, text_, at_, &restricted));
      at_ = end;
      return restricted;
    }
    if (op == RelationalOperator::kProject) return Project(operand);
    // Reads one operand, not an expression, which makes operators associate to the left; a
    // right-hand group needs its own parentheses.
    QUIL_ASSIGN_OR_RETURN(Operand right, OperandAt(/*left=*/false));
    return sink_.Binary(op, operand, right);
  }

  StatusOr<Operand> Project(Operand operand) {
    SkipBlanks();
    if (AtEnd() || Current() != '(') return Error(msg::kProjectListExpected);
    const std::size_t list_start = at_;
    // The first ")" ends the list, so a column name cannot contain one.
    const std::size_t close = text_.find(')', at_);
    if (close == std::string_view::npos) return ErrorAt(text_.size(), msg::kProjectCloseExpected);
    std::string_view list = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    std::vector<std::string> columns;
    // Without this test a blank list would yield one empty name and escape the empty-list error
    // below. For " Name, Phone " the loop yields "Name" and "Phone".
    if (!TrimBlanks(list).empty()) {
      for (;;) {
        const std::size_t comma = list.find(',');
        columns.emplace_back(TrimBlanks(list.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
    }
    if (columns.empty()) return ErrorAt(list_start, msg::kProjectListEmpty);
    StatusOr<Operand> projected = sink_.Project(operand, columns);
    if (!projected.ok() && projected.status().code() == StatusCode::kInvalidInput) {
      return ErrorAt(list_start, projected.status().message());
    }
    return projected;
  }

  std::string_view text_;
  RelationalSink& sink_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

bool IsDefinedOperator(RelationalOperator op) {
  // Without a default label, compilers that check enum switches can point out a newly added
  // operator.
  switch (op) {
    case RelationalOperator::kRestrict:
    case RelationalOperator::kProject:
    case RelationalOperator::kProduct:
    case RelationalOperator::kDifference:
    case RelationalOperator::kIntersect:
    case RelationalOperator::kNaturalJoin:
    case RelationalOperator::kLeftOuterJoin: return true;
    case RelationalOperator::kUnion:
    case RelationalOperator::kDivide:
    case RelationalOperator::kInnerJoin:
    case RelationalOperator::kRightOuterJoin:
    case RelationalOperator::kFullOuterJoin:
    case RelationalOperator::kOrder: break;
  }
  return false;
}

StatusOr<RelationalSink::Operand> ParseRelational(std::string_view text, RelationalSink& sink) {
  return Parser(text, sink).Run();
}

StatusOr<std::size_t> SkipParenthesised(std::string_view text, std::size_t start) {
  std::size_t at = SkipBlanks(text, start);
  if (at >= text.size() || text[at] != '(') return Status::NotFound("");
  int depth = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '^') {
      const std::size_t close = text.find('^', at + 1);
      if (close == std::string_view::npos) return Status::NotFound("");
      // Jumps to the closing ^ so that parentheses inside a literal are not counted: "( a = ^)^ )"
      // from 0 skips the ")" at 7, matches the one at 10 and returns 11.
      at = close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return at + 1;
    }
  }
  return Status::NotFound("");
}

}  // namespace quil::query
