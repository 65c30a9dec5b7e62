// The condition compiler: expression text into atoms, predicate text into
// two typed expressions and an operator, condition text into entries.
//
// The text is outside input. Every position is checked against the text's
// end before it is read, no step recurses, and a malformed text ends in a
// message, never in a partly trusted result: the caller clears what was
// appended before the failure.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "query/condition.h"
#include "query/messages.h"
#include "query/numbers.h"

namespace quil::query {
namespace {

using schema::ColumnDef;
using schema::ColumnType;
using schema::TableDef;

// The blanks of the condition language: those of every text, and DEL.
bool IsConditionBlank(char c) {
  return IsBlank(c) || c == '\x7F';
}
bool IsComparison(char c) {
  return c == '<' || c == '=' || c == '>' || c == '~';
}
// Where a number or a column name ends.
bool IsSeparator(char c) {
  return IsConditionBlank(c) || IsComparison(c) || c == '(' || c == ')' || c == '*' || c == '+' ||
         c == '-' || c == '/';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool StartsName(char c) {
  return IsLetter(c) || c == '#' || c == '_';
}
bool IsNameCharacter(char c) {
  return IsLetter(c) || IsDigit(c) || c == '#' || c == '.' || c == '_';
}

std::size_t SkipConditionBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsConditionBlank(text[at]))
    ++at;
  return at;
}

Status SyntaxError(std::string_view text, std::size_t at, std::string_view message) {
  return SyntaxErrorIn("expression", text, at, message);
}

bool IsArithmetic(const Atom& atom) {
  return atom.kind == AtomKind::kOperator && atom.op != '(' && atom.op != ')';
}

// The visible column named `name` (plain, or "Table.Column" where the first
// match counts) and its place in the definition's column list.
struct FoundColumn {
  const ColumnDef* column = nullptr;
  std::size_t number = 0;
};

bool IsVisible(const TableDef& table, const ColumnDef& column) {
  // Visibility is known only when the definition carries a TableObject; without one every column
  // counts as visible.
  const auto* object = dynamic_cast<const TableObject*>(table.table_object());
  return object == nullptr || object->IsVisible(column);
}

// Hidden columns neither match nor make a name ambiguous. With two visible columns called Id,
// plain "Id" is refused while "Calls.Id" takes the first qualified match. No match is not an error
// here: the result is OK with a null column, and the caller words the message. The number counts
// hidden columns too, because it is the place in the full column list.
StatusOr<FoundColumn> FindVisibleColumn(const TableDef& table, std::string_view name) {
  const bool qualified = name.find('.') != std::string_view::npos;
  FoundColumn found;
  int matches = 0;
  const auto& columns = table.columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnDef& column = *columns[i];
    if (!IsVisible(table, column)) continue;
    const bool match = qualified ? EqualsIgnoreCase(column.QualifiedName(), name)
                                 : EqualsIgnoreCase(column.name(), name);
    if (!match) continue;
    if (qualified) return FoundColumn{&column, i};
    if (++matches == 1) found = FoundColumn{&column, i};
  }
  if (matches > 1) return Status::InvalidInput(Fill(msg::kAmbiguousColumn, "name", name));
  return found;
}

// One expression of a predicate text: from a start position up to the end
// of the text or the first comparison character outside ^ literals.
class ExpressionCompiler {
 public:
  ExpressionCompiler(const TableDef& table, std::string_view text) : table_(table), text_(text) {}
  // The expression ends at `end` of a longer `whole` (a set expression's
  // value): failures quote `whole` and count in it.
  ExpressionCompiler(const TableDef& table, std::string_view whole, std::size_t end)
      : table_(table), text_(whole.substr(0, end)), shown_(whole) {}

  // The expression starting at `start`; *end is where it stopped (the end of
  // the text or a comparison character).
  StatusOr<Expression> Compile(std::size_t start, std::size_t* end) {
    // This must come before Tokenise: Literal looks for the closing "^" without checking that
    // there is one. Both passes stop at the same place, the first comparison character outside
    // literals, so what is checked is what gets read.
    QUIL_RETURN_IF_ERROR(CheckLiteralsAndParentheses(start));
    Expression out;
    std::size_t at = start;
    QUIL_RETURN_IF_ERROR(Tokenise(at, out));
    *end = at;
    QUIL_RETURN_IF_ERROR(DecideType(out, at));
    return out;
  }

 private:
  // Before any token: every "^" has its partner and the parentheses outside
  // literals balance, over the expression's extent.
  Status CheckLiteralsAndParentheses(std::size_t start) const {
    std::size_t open_literal = std::string_view::npos;
    std::size_t depth = 0;
    std::size_t first_unclosed = 0;
    for (std::size_t i = start; i < text_.size(); ++i) {
      const char c = text_[i];
      if (open_literal != std::string_view::npos) {
        if (c == '^') open_literal = std::string_view::npos;
        continue;
      }
      if (c == '^') {
        open_literal = i;
      } else if (IsComparison(c)) {
        break;
      } else if (c == '(') {
        if (depth++ == 0) first_unclosed = i;
      } else if (c == ')') {
        if (depth == 0) return Error(i, msg::kUnbalancedParentheses);
        --depth;
      }
    }
    if (open_literal != std::string_view::npos) {
      return Error(open_literal, msg::kUnterminatedLiteral);
    }
    if (depth > 0) return Error(first_unclosed, msg::kUnbalancedParentheses);
    return Status::Ok();
  }

  Status Tokenise(std::size_t& at, Expression& out) {
    bool want_operand = true;
    bool sign_seen = false;
    bool negate = false;
    std::size_t sign_at = 0;
    for (;;) {
      at = SkipConditionBlanks(text_, at);
      if (at >= text_.size() || IsComparison(text_[at])) break;
      const char c = text_[at];
      const bool number_follows =
          at + 1 < text_.size() && (IsDigit(text_[at + 1]) || text_[at + 1] == '.');
      if (c == '-' && want_operand && !number_follows) {
        // A sign before something other than a number written directly
        // after it: it negates a number that follows after blanks, marks a
        // literal, and is refused before a column or a group.
        if (!sign_seen) sign_at = at;
        sign_seen = true;
        negate = !negate;
        ++at;
        continue;
      }
      if (c == '(' || c == ')' || c == '+' || c == '-' || c == '*' || c == '/') {
        if (c == '-' && want_operand) {
          QUIL_RETURN_IF_ERROR(Number(at, negate, out));
        } else {
          QUIL_RETURN_IF_ERROR(Operator(at, want_operand, sign_seen, sign_at, out));
          ++at;
          continue;
        }
      } else if (c == '^' || IsDigit(c) || c == '.' || StartsName(c)) {
        if (!want_operand) return Error(at, msg::kOperandNotHere);
        if (c == '^') {
          Literal(at, sign_seen, out);
        } else if (StartsName(c)) {
          if (sign_seen) return Error(sign_at, msg::kSignNotBeforeNumber);
          QUIL_RETURN_IF_ERROR(Column(at, out));
        } else {
          QUIL_RETURN_IF_ERROR(Number(at, negate, out));
        }
      } else {
        return Error(at, Fill(msg::kCharacterOutsideLanguage, "character", std::string(1, c)));
      }
      want_operand = false;
      sign_seen = false;
      negate = false;
    }
    if (want_operand) return Error(at, msg::kOperandExpectedAtEnd);
    return Status::Ok();
  }

  // "(" ")" "+" "-" "*" "/" at `at`, each where it may stand.
  Status Operator(std::size_t at, bool& want_operand, bool sign_seen, std::size_t sign_at,
                  Expression& out) const {
    const char c = text_[at];
    if (c == '(') {
      if (!want_operand) return Error(at, msg::kOpenNotHere);
      if (sign_seen) return Error(sign_at, msg::kSignNotBeforeNumber);
    } else if (c == ')') {
      if (want_operand) return Error(at, msg::kCloseNotHere);
    } else {
      if (want_operand) return Error(at, msg::kOperatorNotHere);
      want_operand = true;
    }
    Atom atom;
    atom.kind = AtomKind::kOperator;
    atom.op = c;
    out.atoms.push_back(std::move(atom));
    return Status::Ok();
  }

  void Literal(std::size_t& at, bool after_sign, Expression& out) const {
    // The check before tokenising found the partner.
    const std::size_t close = text_.find('^', at + 1);
    Atom atom;
    atom.kind = AtomKind::kText;
    atom.minus = after_sign;
    // The text between the two "^" is taken as it stands, blanks included. For "^ab^" at position
    // 0 the partner is at 3 and the length is 2; "^^" gives an empty text. There is no way to
    // write a "^" inside a literal.
    atom.text = std::string(text_.substr(at + 1, close - at - 1));
    out.atoms.push_back(std::move(atom));
    at = close + 1;
  }

  Status Number(std::size_t& at, bool negate, Expression& out) const {
    const std::size_t start = at;
    std::size_t i = text_[at] == '-' ? at + 1 : at;
    for (; i < text_.size() && !IsSeparator(text_[i]); ++i) {
      if (!IsDigit(text_[i]) && text_[i] != '.') {
        return Error(i, Fill(msg::kInvalidNumericCharacter, "character", text_.substr(i, 1)));
      }
    }
    const std::string_view token = text_.substr(start, i - start);
    const std::optional<double> value = ReadNumber(token);
    if (!value.has_value()) {
      return Error(start, Fill(msg::kInvalidNumber, "token", token));
    }
    Atom atom;
    atom.kind = AtomKind::kNumber;
    atom.number = negate ? -*value : *value;
    out.atoms.push_back(std::move(atom));
    at = i;
    return Status::Ok();
  }

  Status Column(std::size_t& at, Expression& out) const {
    const std::size_t start = at;
    std::size_t i = at;
    for (; i < text_.size() && !IsSeparator(text_[i]); ++i) {
      if (!IsNameCharacter(text_[i])) {
        return Error(i, Fill(msg::kInvalidColumnCharacter, "character", text_.substr(i, 1)));
      }
    }
    const std::string_view name = text_.substr(start, i - start);
    StatusOr<FoundColumn> found = FindVisibleColumn(table_, name);
    if (!found.ok()) return Error(start, found.status().message());
    if (found.value().column == nullptr) {
      return Error(start, Fill(msg::kExpressionColumnUnknown, "name", name));
    }
    const ColumnDef& column = *found.value().column;
    if (column.type() == ColumnType::kBinary) {
      return Error(start, Fill(msg::kBinaryInExpression, "name", column.name()));
    }
    Atom atom;
    atom.kind = AtomKind::kColumn;
    atom.column = &column;
    atom.column_number = found.value().number;
    out.atoms.push_back(std::move(atom));
    at = i;
    return Status::Ok();
  }

  // The type by the order of precedence of its atoms, after the checks of
  // mixed sides; `at` is where the expression stopped.
  Status DecideType(Expression& expression, std::size_t at) const {
    bool date_column = false;
    bool arithmetic = false;
    bool text_literal = false;
    bool number = false;
    bool other_column = false;  // Neither Date nor Numeric.
    const ColumnDef* last_column = nullptr;
    for (const Atom& atom : expression.atoms) {
      switch (atom.kind) {
        case AtomKind::kNumber: number = true; break;
        case AtomKind::kText: text_literal = true; break;
        case AtomKind::kOperator: arithmetic = arithmetic || IsArithmetic(atom); break;
        case AtomKind::kColumn:
          last_column = atom.column;
          if (atom.column->type() == ColumnType::kDate) {
            date_column = true;
          } else if (atom.column->type() != ColumnType::kNumeric) {
            other_column = true;
          }
          break;
      }
    }
    if (arithmetic && text_literal) return Error(at, msg::kMixedNumeric);
    if (date_column && (text_literal || other_column)) {
      return Error(at, msg::kDateExpression);
    }
    if (date_column) {
      expression.type = ColumnType::kDate;
    } else if (arithmetic) {
      expression.type = ColumnType::kNumeric;
    } else if (last_column != nullptr) {
      expression.type = last_column->type();
    } else if (text_literal) {
      expression.type = ColumnType::kCharacter;
    } else if (number) {
      expression.type = ColumnType::kNumeric;
    } else {
      return Error(at, msg::kTypeUndetermined);
    }
    return Status::Ok();
  }

  Status Error(std::size_t at, std::string_view message) const {
    if (shown_.empty()) return SyntaxError(text_, at, message);
    return SyntaxErrorIn("set expression", shown_, at, message);
  }

  const TableDef& table_;
  std::string_view text_;
  std::string_view shown_;  // Empty: text_ itself.
};

bool IsKnownComparison(std::string_view op) {
  return op == "=" || op == "<>" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "~";
}

bool HasColumn(const Expression& expression) {
  for (const Atom& atom : expression.atoms) {
    if (atom.kind == AtomKind::kColumn) return true;
  }
  return false;
}

// The one operand of an expression of one operand in parentheses, or
// nullptr when it has operators.
const Atom* SoleOperand(const Expression& expression) {
  const Atom* operand = nullptr;
  for (const Atom& atom : expression.atoms) {
    if (atom.kind == AtomKind::kOperator) {
      if (IsArithmetic(atom)) return nullptr;
      continue;
    }
    if (operand != nullptr) return nullptr;
    operand = &atom;
  }
  return operand;
}

// The rules of like, reported at the operator.
Status CheckLike(std::string_view text, std::size_t op_at, const Predicate& predicate) {
  // Counts atoms, parentheses included, so a pattern written as "(^Sm*^)" has three and is
  // refused. The left side may be a longer expression but needs a column somewhere.
  const auto& right = predicate.right.atoms;
  if (right.size() != 1) return SyntaxError(text, op_at, msg::kLikeSingleValue);
  const Atom& pattern = right.front();
  const bool character_column =
      pattern.kind == AtomKind::kColumn && pattern.column->type() == ColumnType::kCharacter;
  if (pattern.kind != AtomKind::kText && !character_column) {
    return SyntaxError(text, op_at, msg::kLikeCharacterRight);
  }
  if (!HasColumn(predicate.left)) return SyntaxError(text, op_at, msg::kLikeColumnLeft);
  if (predicate.left.type == ColumnType::kLogical) {
    return SyntaxError(text, op_at, msg::kLikeLogical);
  }
  return Status::Ok();
}

// What the comparison of logical values allows, decided before any row is
// read: a logical value only on the left, against one character of text,
// with "=" or "<>".
Status CheckLogical(const Predicate& predicate) {
  const bool left_logical = predicate.left.type == ColumnType::kLogical;
  if (predicate.right.type == ColumnType::kLogical && !left_logical) {
    return Status::InvalidInput(std::string(msg::kLogicalOnRight));
  }
  if (!left_logical || predicate.op == "~") return Status::Ok();
  const Atom* operand = SoleOperand(predicate.right);
  if (operand != nullptr && operand->kind == AtomKind::kText &&
      TrimTrailingSpaces(operand->text).size() != 1) {
    return Status::InvalidInput(std::string(msg::kLogicalValue));
  }
  if (predicate.right.type != ColumnType::kCharacter) {
    return Status::InvalidInput(std::string(msg::kLogicalCompare));
  }
  if (predicate.op != "=" && predicate.op != "<>") {
    return Status::InvalidInput(std::string(msg::kLogicalOperators));
  }
  return Status::Ok();
}

StatusOr<Predicate> CompilePredicateText(const TableDef& table, std::string_view text) {
  if (IsBlankCondition(text)) return Status::InvalidInput(std::string(msg::kExpressionEmpty));
  ExpressionCompiler compiler(table, text);
  Predicate predicate;
  std::size_t at = 0;
  QUIL_ASSIGN_OR_RETURN(Expression left, compiler.Compile(0, &at));
  predicate.left = std::move(left);
  if (at >= text.size()) return predicate;
  if (!IsComparison(text[at])) return SyntaxError(text, at, msg::kComparisonExpected);

  const std::size_t op_at = at;
  predicate.op.push_back(text[at++]);
  if (at < text.size() && IsComparison(text[at])) predicate.op.push_back(text[at++]);
  QUIL_ASSIGN_OR_RETURN(Expression right, compiler.Compile(at, &at));
  predicate.right = std::move(right);
  if (at < text.size()) return SyntaxError(text, at, msg::kSecondComparison);
  if (!IsKnownComparison(predicate.op)) {
    return SyntaxError(text, op_at, Fill(msg::kUnknownComparison, "operator", predicate.op));
  }
  if (predicate.op == "~") QUIL_RETURN_IF_ERROR(CheckLike(text, op_at, predicate));
  QUIL_RETURN_IF_ERROR(CheckLogical(predicate));
  return predicate;
}

// ---- Conditions --------------------------------------------------------------------

// The ")" that matches the "(" at `open`, counting parentheses outside ^
// literals; npos when there is none.
std::size_t MatchingClose(std::string_view text, std::size_t open) {
  bool literal = false;
  // The scan starts on the "(" itself, so the depth is 1 before any ")" is met and the unsigned
  // count cannot drop below 0. An unpaired "^" hides every later ")" and yields npos.
  std::size_t depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^') {
      literal = !literal;
    } else if (!literal && c == '(') {
      ++depth;
    } else if (!literal && c == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The connectives as the predicate scan knows them: these spellings only.
bool ConnectiveAt(std::string_view text, std::size_t at) {
  static constexpr std::string_view kSpellings[] = {".AND.", ".and.", ".And.",
                                                    ".OR.",  ".or.",  ".Or."};
  for (std::string_view spelling : kSpellings) {
    // Near the end of the text substr returns fewer characters, which simply do not match. A mixed
    // spelling such as ".aND." is not recognised and stays in the predicate's text.
    if (text.substr(at, spelling.size()) == spelling) return true;
  }
  return false;
}

// Where the predicate starting at `at` ends: the next connective or ")"
// outside ^ literals, npos when neither follows.
std::size_t PredicateEnd(std::string_view text, std::size_t at) {
  bool literal = false;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^') {
      literal = !literal;
    } else if (!literal && (c == ')' || (c == '.' && ConnectiveAt(text, i)))) {
      // In "Qty > 5.5 .AND. Price < 3" the dot in 5.5 starts no connective and is passed over, and
      // the predicate ends at the "." of ".AND.". The position returned is on the connective or
      // ")", which the caller still has to read.
      return i;
    }
  }
  return std::string_view::npos;
}

ConditionEntry MarkerEntry(Marker marker) {
  ConditionEntry entry;
  entry.kind = EntryKind::kMarker;
  entry.marker = marker;
  return entry;
}

Status Refuse(std::string_view text) {
  return Status::InvalidInput(std::string(text));
}

class ConditionCompiler {
 public:
  ConditionCompiler(frame::Session& session, const TableDef& table, std::string_view text,
                    Condition& into)
      : session_(session), table_(table), text_(text), into_(into) {}

  StatusOr<std::size_t> Run(std::size_t start) {
    std::size_t at = SkipConditionBlanks(text_, start);
    if (at >= text_.size() || text_[at] != '(') return Refuse(msg::kRestrictOpenExpected);
    if (MatchingClose(text_, at) == std::string_view::npos) {
      // A "^" without its partner hides every ")" after it: that, not the
      // parentheses, is what is wrong.
      if (const std::size_t open = UnterminatedLiteral(text_, at); open != std::string_view::npos) {
        return SyntaxErrorIn("condition", text_, open, msg::kUnterminatedLiteral);
      }
      return Refuse(msg::kRestrictUnbalanced);
    }
    ++at;
    std::size_t open_groups = 0;
    for (;;) {
      // A term: groups open until a predicate follows.
      for (;;) {
        at = SkipConditionBlanks(text_, at);
        if (at < text_.size() && text_[at] == '(') {
          into_.entries().push_back(MarkerEntry(Marker::kOpen));
          ++open_groups;
          ++at;
          continue;
        }
        break;
      }
      if (at >= text_.size() || text_[at] == ')') return Refuse(msg::kRestrictTermExpected);
      QUIL_RETURN_IF_ERROR(Predicate(at));
      // After a predicate or a group: closings, then the condition's end or
      // a connective.
      for (;;) {
        at = SkipConditionBlanks(text_, at);
        if (at >= text_.size()) return Refuse(msg::kRestrictEndOfText);
        if (text_[at] != ')') break;
        if (open_groups == 0) return at + 1;
        into_.entries().push_back(MarkerEntry(Marker::kClose));
        --open_groups;
        ++at;
      }
      if (text_[at] == '(') return Refuse(msg::kRestrictCloseOrConnective);
      QUIL_RETURN_IF_ERROR(Connective(at));
    }
  }

 private:
  Status Predicate(std::size_t& at) {
    const std::size_t end = PredicateEnd(text_, at);
    if (end == std::string_view::npos) return Refuse(msg::kRestrictMissingClose);
    // The type needs its namespace because this method has the same name and hides it. The
    // compiler sees only the predicate's own slice, so positions in its messages count from the
    // start of the predicate, not of the condition.
    StatusOr<query::Predicate> predicate = CompilePredicateText(table_, text_.substr(at, end - at));
    if (!predicate.ok()) {
      // The detailed message goes to the session first and the general one is returned as
      // reported, which keeps the two in order for whoever adds the second.
      session_.AddWarning(predicate.status().message());
      return Status::Reported(std::string(msg::kRestrictSyntax));
    }
    if (!predicate.value().has_operator()) return Refuse(msg::kRestrictOperatorExpected);
    ConditionEntry entry;
    entry.kind = EntryKind::kPredicate;
    entry.predicate = std::move(predicate).value();
    into_.entries().push_back(std::move(entry));
    // The position stops on the connective or ")" and does not pass it; Run's closing loop reads
    // it next.
    at = end;
    return Status::Ok();
  }

  Status Connective(std::size_t& at) {
    std::size_t end = at;
    // Takes the whole run of name characters, so a connective needs a blank or "(" after it:
    // ".AND.Price" is read as one word and refused, while ".AND.(" is accepted.
    while (end < text_.size() && IsNameCharacter(text_[end]))
      ++end;
    const std::string_view word = text_.substr(at, end - at);
    if (word.empty()) return Refuse(msg::kRestrictEndOfText);
    // Case is ignored altogether here, which matters after a group's ")". Directly after a
    // predicate only the spellings known to ConnectiveAt can arrive, since the predicate scan does
    // not stop at others.
    if (EqualsIgnoreCase(word, ".AND.")) {
      into_.entries().push_back(MarkerEntry(Marker::kAnd));
    } else if (EqualsIgnoreCase(word, ".OR.")) {
      into_.entries().push_back(MarkerEntry(Marker::kOr));
    } else {
      return Status::InvalidInput(Fill(msg::kRestrictNotConnective, "word", word));
    }
    at = end;
    return Status::Ok();
  }

  frame::Session& session_;
  const TableDef& table_;
  std::string_view text_;
  Condition& into_;
};

}  // namespace

StatusOr<std::size_t> CompileCondition(frame::Session& session, const TableDef& table,
                                       std::string_view text, std::size_t start, Condition& into) {
  return ConditionCompiler(session, table, text, into).Run(start);
}

StatusOr<Predicate> CompilePredicate(frame::Session& /*session*/, const TableDef& table,
                                     std::string_view text) {
  return CompilePredicateText(table, text);
}

StatusOr<std::unique_ptr<Expression>> CompileValueExpression(frame::Session& /*session*/,
                                                             const OpenTable& table,
                                                             std::string_view text) {
  if (IsBlankCondition(text)) return Status::InvalidInput(std::string(msg::kExpressionEmpty));
  ExpressionCompiler compiler(table.table(), text);
  std::size_t at = 0;
  QUIL_ASSIGN_OR_RETURN(Expression expression, compiler.Compile(0, &at));
  if (at < text.size()) return SyntaxError(text, at, msg::kValueComparison);
  return std::make_unique<Expression>(std::move(expression));
}

StatusOr<std::unique_ptr<Expression>> CompileValueExpression(frame::Session& /*session*/,
                                                             const OpenTable& table,
                                                             std::string_view whole,
                                                             std::size_t start, std::size_t end) {
  if (IsBlankCondition(whole.substr(start, end - start))) {
    return SyntaxErrorIn("set expression", whole, start, msg::kExpressionEmpty);
  }
  ExpressionCompiler compiler(table.table(), whole, end);
  std::size_t at = start;
  QUIL_ASSIGN_OR_RETURN(Expression expression, compiler.Compile(start, &at));
  if (at < end) return SyntaxErrorIn("set expression", whole, at, msg::kValueComparison);
  return std::make_unique<Expression>(std::move(expression));
}

std::size_t UnterminatedLiteral(std::string_view text, std::size_t from) {
  std::size_t open = std::string_view::npos;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '^') open = open == std::string_view::npos ? i : std::string_view::npos;
  }
  return open;
}

Status SyntaxErrorIn(std::string_view what, std::string_view text, std::size_t at,
                     std::string_view message) {
  // Built by concatenation: the text itself may hold a "{...}" of the form.
  std::string out = "Syntax error in ";
  out.append(what).append("\r\n\r\n\"").append(text).append("\"\r\n\r\nat position ");
  out.append(std::to_string(at + 1)).append(": ").append(message);
  return Status::InvalidInput(std::move(out));
}

bool IsBlankCondition(std::string_view text) {
  return SkipConditionBlanks(text, 0) == text.size();
}

std::unique_ptr<Restriction> Condition::Clone() const {
  // Built as a Condition so its private entries can be assigned, then returned as the base type.
  // The column pointers inside the atoms still refer to the same table definition as the
  // original's.
  auto copy = std::make_unique<Condition>();
  copy->entries_ = entries_;  // Atoms and literals are values: a deep copy.
  return copy;
}

}  // namespace quil::query
