// The condition evaluator: expressions as numbers or text, predicates by
// the types of their two sides, like, and conditions left to right.
//
// Column values are read on demand from the row being evaluated, through
// the column's binding: a table handle's own bindings, or (for a cursor's
// restriction) bindings made for the base cursor of the tree that holds the
// column. Nothing here writes a row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/base_cursor.h"
#include "query/column_values.h"
#include "query/condition.h"
#include "query/messages.h"
#include "query/numbers.h"
#include "storage/storage.h"

namespace quil::query {
namespace {

using schema::ColumnType;

// Where an evaluation finds the binding of a column atom.
class ColumnSource {
 public:
  virtual ~ColumnSource() = default;
  // nullptr when the row being evaluated has no such column.
  virtual ColumnBinding* Find(const Atom& atom) = 0;
};

// The bindings of a table handle: the atom's number is its binding's.
class HandleColumns final : public ColumnSource {
 public:
  // The table is kept by reference, so it must outlive this object. The entry points below build
  // both for a single call.
  explicit HandleColumns(OpenTable& table) : table_(table) {}

  ColumnBinding* Find(const Atom& atom) override {
    auto& bindings = table_.bindings();
    // Both tests are needed: the number must lie inside this table's bindings, and the binding
    // there must be for the very same column object. If either fails, the table is searched by
    // column instead of trusting the position.
    if (atom.column_number < bindings.size() &&
        bindings[atom.column_number].column == atom.column) {
      return &bindings[atom.column_number];
    }
    return table_.BindingOf(*atom.column);
  }

 private:
  OpenTable& table_;
};

// Bindings made for the base cursors of a cursor tree, one per column met.
class CursorColumns final : public ColumnSource {
 public:
  // The bindings live as long as this object, which Condition::Test creates anew for each call, so
  // none is carried over to the next test.
  explicit CursorColumns(BaseCursor& cursor) : cursor_(cursor) {}

  ColumnBinding* Find(const Atom& atom) override {
    // A column named twice in one condition gets the binding made the first time. The scan is
    // linear over the distinct columns met so far.
    for (const auto& made : made_) {
      if (made->column == atom.column) return made.get();
    }
    std::optional<ColumnLocation> location = cursor_.LocateColumn(*atom.column);
    // A column the tree cannot place yields nullptr, which the evaluator turns into a missing
    // column error. The failure is not remembered, so another atom for that column asks the tree
    // again.
    if (!location.has_value() || location->cursor == nullptr) return nullptr;
    auto binding = std::make_unique<ColumnBinding>();
    binding->column = atom.column;
    binding->source = location->cursor;
    made_.push_back(std::move(binding));
    return made_.back().get();
  }

 private:
  BaseCursor& cursor_;
  // Held through unique_ptr so that pointers already returned by Find stay valid when the vector
  // grows.
  std::vector<std::unique_ptr<ColumnBinding>> made_;
};

bool IsCharacterLike(ColumnType type) {
  return type == ColumnType::kCharacter || type == ColumnType::kMemo;
}
bool IsNumberLike(ColumnType type) {
  return type == ColumnType::kNumeric || type == ColumnType::kAutoKey;
}

// Texts compared byte by byte with the letters a to z read as A to Z.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // The bytes are compared unsigned, so values above 127 sort after the ASCII letters even where
    // char is signed.
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal common parts the shorter text comes first: "AB" sorts before "abc", and "AB" equals
  // "ab".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <typename T>
bool Compares(std::string_view op, const T& a, const T& b) {
  if (op == "=") return a == b;
  if (op == "<>") return a != b;
  if (op == "<") return a < b;
  if (op == "<=") return a <= b;
  if (op == ">") return a > b;
  if (op == ">=") return a >= b;
  // An operator not listed above makes the comparison false rather than an error.
  return false;
}

// Turns a three-way result into the answer for an operator by comparing it with 0: order -1 under
// "<=" asks whether -1 <= 0 and gives true.
bool Compares(std::string_view op, int order) {
  return Compares(op, order, 0);
}

bool IsTrueLetter(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// The day numbers the language works with are whole numbers.
double WholeDays(double value) {
  // Halves round away from zero, so day 100.5 becomes 101. Date arithmetic that leaves a fraction
  // can then still equal a whole day.
  return std::round(value);
}

Status Refuse(std::string_view text) {
  return Status::InvalidInput(std::string(text));
}

// Holds only references to the session and the column source, and both must outlive it. Condition
// calls Predicate for each comparison, and Predicate draws its operands from Number or Text. The
// first failing step ends the whole evaluation with its status.
class Evaluator {
 public:
  Evaluator(frame::Session& session, ColumnSource& columns)
      : session_(session), columns_(columns) {}

  // The methods Condition and Predicate hide the types of the same names inside this class, which
  // is why the parameter types are written with query::.
  StatusOr<bool> Condition(const query::Condition& condition) {
    // One level per open group: the result so far and the connective that
    // joins the next value to it.
    struct Level {
      // True joined by "and" leaves the first value of a level unchanged. It also means that a
      // condition or group without entries is true.
      bool result = true;
      Marker pending = Marker::kAnd;
    };
    std::vector<Level> levels(1);
    const auto join = [&levels](bool value) {
      Level& level = levels.back();
      // There is no precedence between the connectives: true or true and false is taken as (true
      // or true) and false, which is false. The value was computed before the join, so a predicate
      // that cannot change the result is still evaluated and its error still ends the evaluation.
      level.result = level.pending == Marker::kAnd ? level.result && value : level.result || value;
    };
    for (const ConditionEntry& entry : condition.entries()) {
      if (entry.kind == EntryKind::kPredicate) {
        QUIL_ASSIGN_OR_RETURN(bool value, Predicate(entry.predicate));
        join(value);
        continue;
      }
      switch (entry.marker) {
        case Marker::kAnd:
        case Marker::kOr: levels.back().pending = entry.marker; break;
        // The connective before the group stays pending in the outer level and is used when the
        // group closes.
        case Marker::kOpen: levels.emplace_back(); break;
        case Marker::kClose: {
          // The outermost level is never closed, so a closing marker without its opening one is
          // refused here.
          if (levels.size() < 2) return Refuse(msg::kConditionalClause);
          // The value is copied before pop_back destroys its level; join then works on the level
          // outside the group.
          const bool value = levels.back().result;
          levels.pop_back();
          join(value);
          break;
        }
        default: return Refuse(msg::kConditionalClause);
      }
    }
    // More than one level left means a group was opened and not closed.
    if (levels.size() != 1) return Refuse(msg::kConditionalClause);
    return levels.front().result;
  }

  StatusOr<bool> Predicate(const query::Predicate& predicate) {
    const std::string_view op = predicate.op;
    // Like is taken out before the types are examined because it reads its right side as text
    // whatever the left side is.
    if (op == "~") return Like(predicate);
    const ColumnType left = predicate.left.type;
    const ColumnType right = predicate.right.type;
    if (left == ColumnType::kLogical) return Logical(predicate);
    if (IsCharacterLike(left) && IsCharacterLike(right)) {
      QUIL_ASSIGN_OR_RETURN(std::string a, Text(predicate.left));
      QUIL_ASSIGN_OR_RETURN(std::string b, Text(predicate.right));
      return Compares(op, CompareIgnoringCase(a, b));
    }
    // With one text side and one numeric side the text is read as a number: "10" against 9
    // compares as 10 > 9, although as text "10" would sort before "9".
    if (IsCharacterLike(left) && IsNumberLike(right)) {
      QUIL_ASSIGN_OR_RETURN(double a, TextAsNumber(predicate.left));
      QUIL_ASSIGN_OR_RETURN(double b, Number(predicate.right));
      return Compares(op, a, b);
    }
    if (IsNumberLike(left) && IsCharacterLike(right)) {
      QUIL_ASSIGN_OR_RETURN(double a, Number(predicate.left));
      QUIL_ASSIGN_OR_RETURN(double b, TextAsNumber(predicate.right));
      return Compares(op, a, b);
    }
    if (IsNumberLike(left) && IsNumberLike(right)) {
      QUIL_ASSIGN_OR_RETURN(double a, Number(predicate.left));
      QUIL_ASSIGN_OR_RETURN(double b, Number(predicate.right));
      return Compares(op, a, b);
    }
    const bool days = left == ColumnType::kDate || right == ColumnType::kDate;
    if (!days) return Refuse(msg::kConditionalClause);  // Refused when compiled.
    // From here at least one side is a date. Number turns date columns and text literals alike
    // into day numbers, so a date can be compared with a literal in the session's date picture.
    QUIL_ASSIGN_OR_RETURN(double a, Number(predicate.left));
    QUIL_ASSIGN_OR_RETURN(double b, Number(predicate.right));
    return Compares(op, WholeDays(a), WholeDays(b));
  }

  // Atoms left to right, "*" and "/" before "+" and "-", equal ranks left
  // to right, parentheses first: two stacks instead of recursion.
  StatusOr<double> Number(const Expression& expression) {
    // For 2 + 3 * 4 - 5 the "*" outranks the waiting "+" and is pushed. The "-" then applies "*"
    // (12) and "+" (14) before it is pushed itself, and the final loop gives 9.
    std::vector<double> values;
    std::vector<char> operators;
    for (const Atom& atom : expression.atoms) {
      if (atom.kind != AtomKind::kOperator) {
        QUIL_ASSIGN_OR_RETURN(double value, AtomNumber(atom));
        values.push_back(value);
        continue;
      }
      const char op = atom.op;
      if (op == '(') {
        operators.push_back(op);
      } else if (op == ')') {
        while (!operators.empty() && operators.back() != '(') {
          QUIL_RETURN_IF_ERROR(Apply(values, operators));
        }
        // The stack ran out before an opening parenthesis was found, so this closing one has no
        // partner.
        if (operators.empty()) return Refuse(msg::kPartialCalc);
        operators.pop_back();
      } else {
        // The >= makes equal ranks run left to right: 8 / 4 / 2 is 1, not 4. An opening
        // parenthesis stops the loop, which keeps operators outside the group waiting.
        while (!operators.empty() && operators.back() != '(' &&
               Rank(operators.back()) >= Rank(op)) {
          QUIL_RETURN_IF_ERROR(Apply(values, operators));
        }
        operators.push_back(op);
      }
    }
    while (!operators.empty()) {
      if (operators.back() == '(') return Refuse(msg::kPartialCalc);
      QUIL_RETURN_IF_ERROR(Apply(values, operators));
    }
    // No operands at all, or operands without an operator between them, leave a count other than
    // one.
    if (values.size() != 1) return Refuse(msg::kPartialCalc);
    return values.front();
  }

  // The first operand decides: a literal's text or a column's text form,
  // trailing blanks removed. Opening parentheses before it are passed over.
  StatusOr<std::string> Text(const Expression& expression) {
    if (expression.atoms.empty()) return Refuse(msg::kAtomListEmpty);
    for (const Atom& atom : expression.atoms) {
      switch (atom.kind) {
        case AtomKind::kText: return WithoutTrailingSpaces(atom.text);
        case AtomKind::kColumn: {
          ColumnBinding* binding = columns_.Find(atom);
          if (binding == nullptr) return Refuse(msg::kMissingColumn);
          QUIL_ASSIGN_OR_RETURN(std::string text, TextOf(*binding));
          return WithoutTrailingSpaces(std::move(text));
        }
        case AtomKind::kOperator:
          // This continue moves the for loop on to the next atom. The other paths return, so atoms
          // after the first operand are never looked at.
          if (atom.op == '(') continue;
          return Refuse(msg::kCharacterAtomExpected);
        case AtomKind::kNumber: return Refuse(msg::kCharacterAtomExpected);
      }
      return Refuse(msg::kInvalidAtom);
    }
    return Refuse(msg::kCharacterAtomExpected);
  }

 private:
  static int Rank(char op) { return op == '*' || op == '/' ? 2 : 1; }

  // Takes the top operator and replaces the two top values by their result. Callers stop at "(",
  // so a parenthesis does not get here.
  static Status Apply(std::vector<double>& values, std::vector<char>& operators) {
    const char op = operators.back();
    operators.pop_back();
    // Every operator needs two operands, so a sign standing alone before a number, as in - 5, is
    // refused.
    if (values.size() < 2) return Refuse(msg::kPartialCalc);
    const double right = values.back();
    values.pop_back();
    // The right operand is already popped, so this refers to the left one, and the result is
    // written over it in place.
    double& left = values.back();
    switch (op) {
      case '+': left += right; break;
      case '-': left -= right; break;
      case '*': left *= right; break;
      case '/':
        if (right == 0) return Refuse(msg::kDivisionByZero);
        left /= right;
        break;
      default: return Refuse(msg::kInvalidAtom);
    }
    return Status::Ok();
  }

  StatusOr<double> AtomNumber(const Atom& atom) {
    switch (atom.kind) {
      case AtomKind::kNumber: return atom.number;
      // A text literal inside a numeric expression is read as a date. Text to be read as a number
      // goes through TextAsNumber instead.
      case AtomKind::kText: return LiteralDay(atom.text);
      case AtomKind::kColumn: return ColumnNumber(atom);
      case AtomKind::kOperator: break;
    }
    return Refuse(msg::kInvalidAtom);
  }

  StatusOr<double> ColumnNumber(const Atom& atom) {
    ColumnBinding* binding = columns_.Find(atom);
    if (binding == nullptr) return Refuse(msg::kMissingColumn);
    switch (atom.column->type()) {
      case ColumnType::kNumeric:
      case ColumnType::kAutoKey: return RealOf(*binding);
      case ColumnType::kDate: {
        QUIL_ASSIGN_OR_RETURN(std::string date, DateOf(*binding));
        // A column without a valid date gives day 0, so it sorts before real dates.
        return static_cast<double>(DayNumberOf(date));
      }
      // These types have no numeric value and count as 0, while a character or binary column is an
      // error.
      case ColumnType::kMemo:
      case ColumnType::kLogical: return 0.0;
      case ColumnType::kCharacter:
      case ColumnType::kBinary: break;
    }
    return Refuse(msg::kRealFromCharacter);
  }

  // A literal read as a date in the session's default picture.
  StatusOr<double> LiteralDay(std::string_view literal) {
    const std::string text = WithoutTrailingSpaces(std::string(literal));
    // A blank literal is day 0, the number DayNumberOf also gives for a missing date, so the two
    // compare equal.
    if (text.empty()) return 0.0;
    const std::string& picture = session_.default_date_format();
    StatusOr<std::string> date = frame::ParseDate(text, picture, frame::ThisYear());
    if (!date.ok()) {
      // Built by concatenation: text and picture are the caller's.
      session_.AddWarning("\"" + text + "\" is not a valid date in format " + picture + ".");
      return Status::Reported(date.status().message());
    }
    return static_cast<double>(DayNumberOf(date.value()));
  }

  StatusOr<double> TextAsNumber(const Expression& expression) {
    QUIL_ASSIGN_OR_RETURN(std::string text, Text(expression));
    // This is a view into the local text, so it may be used only while that string lives; the
    // error message is filled before returning for the same reason.
    const std::string_view trimmed = TrimSpaces(text);
    const std::optional<double> number = ReadNumber(trimmed);
    if (!number.has_value()) {
      return Status::InvalidInput(Fill(msg::kCharacterNotNumeric, "text", trimmed));
    }
    return *number;
  }

  StatusOr<bool> Logical(const query::Predicate& predicate) {
    QUIL_ASSIGN_OR_RETURN(std::string a, Text(predicate.left));
    QUIL_ASSIGN_OR_RETURN(std::string b, Text(predicate.right));
    // An empty value (a logical column's empty default) is false.
    if (a.size() > 1 || b.size() > 1) return Refuse(msg::kLogicalValue);
    // Only the left side is known to be logical here. The right side must be of character type, so
    // two logical columns cannot be compared with each other.
    if (predicate.right.type != ColumnType::kCharacter) return Refuse(msg::kLogicalCompare);
    // Both sides are reduced to truth values before comparing, so T equals y, and F equals an
    // empty value.
    const bool x = !a.empty() && IsTrueLetter(a.front());
    const bool y = !b.empty() && IsTrueLetter(b.front());
    if (predicate.op == "=") return x == y;
    if (predicate.op == "<>") return x != y;
    return Refuse(msg::kLogicalOperators);
  }

  StatusOr<bool> Like(const query::Predicate& predicate) {
    // Text drops trailing blanks, so a pattern ending in blanks matches as if they were not there.
    QUIL_ASSIGN_OR_RETURN(std::string pattern, Text(predicate.right));
    QUIL_ASSIGN_OR_RETURN(std::optional<std::string> subject, LikeSubject(predicate.left));
    if (!subject.has_value()) return false;
    return LikeMatches(*subject, pattern);
  }

  // The left side of a like as text; nothing for a date side of day 0,
  // which matches no pattern.
  StatusOr<std::optional<std::string>> LikeSubject(const Expression& left) {
    if (IsCharacterLike(left.type)) {
      QUIL_ASSIGN_OR_RETURN(std::string text, Text(left));
      return std::optional<std::string>(std::move(text));
    }
    QUIL_ASSIGN_OR_RETURN(double number, Number(left));
    if (IsNumberLike(left.type)) {
      // The number is shown with the largest count of decimals among its columns: columns with 2
      // and 3 decimals give 3. Without any decimals, as with literals alone, 4 are used.
      int decimals = 0;
      for (const Atom& atom : left.atoms) {
        if (atom.kind == AtomKind::kColumn)
          decimals = std::max<int>(decimals, atom.column->decimals());
      }
      if (decimals == 0) decimals = 4;
      return std::optional<std::string>(storage::DbfTable::FormatNumber(number, decimals));
    }
    if (left.type != ColumnType::kDate) return Refuse(msg::kConditionalClause);
    const double day = WholeDays(number);
    if (day == 0) return std::optional<std::string>();
    // The bound keeps the cast within the range of int32_t, since converting a larger double is
    // undefined. Infinity and NaN fail the test too and end as a conversion error.
    const std::string date =
        std::fabs(day) < 1e9 ? DateStringOfDayNumber(static_cast<std::int32_t>(day)) : "";
    if (date.empty()) return Refuse(msg::kDateToJulian);
    StatusOr<std::string> shown = frame::FormatDate(date, session_.default_date_format());
    if (!shown.ok()) {
      std::string reason = shown.status().message();
      // The reason becomes part of another message, so its own full stop is dropped.
      if (!reason.empty() && reason.back() == '.') reason.pop_back();
      return Status::InvalidInput(Fill(msg::kDateConversion, "reason", reason));
    }
    return std::optional<std::string>(std::move(shown).value());
  }

  frame::Session& session_;
  ColumnSource& columns_;
};

}  // namespace

StatusOr<bool> EvaluateCondition(frame::Session& session, OpenTable& table,
                                 const Condition& condition) {
  HandleColumns columns(table);
  return Evaluator(session, columns).Condition(condition);
}

StatusOr<double> EvaluateNumber(frame::Session& session, OpenTable& table,
                                const Expression& expression) {
  HandleColumns columns(table);
  return Evaluator(session, columns).Number(expression);
}

StatusOr<std::string> EvaluateText(frame::Session& session, OpenTable& table,
                                   const Expression& expression) {
  HandleColumns columns(table);
  return Evaluator(session, columns).Text(expression);
}

StatusOr<bool> Condition::Test(BaseCursor& cursor) {
  // The session is looked up by the user of the cursor's owner, and by the current user only when
  // the cursor has no owner.
  const frame::Handle user =
      cursor.owner() != nullptr ? cursor.owner()->user() : storage::CurrentUser();
  frame::Session* session = frame::FindSession(user);
  // Without a session there is no date picture to read literals with and nowhere to put a warning,
  // so the test fails without a message.
  if (session == nullptr) return Status::Reported();
  CursorColumns columns(cursor);
  StatusOr<bool> passes = Evaluator(*session, columns).Condition(*this);
  if (passes.ok()) return passes;
  // A failed evaluation is passed through the session's Chain, so it reaches the caller as an
  // error and not as a row that fails the restriction.
  return frame::Chain(*session, passes.status(), Status::Reported());
}

bool LikeMatches(std::string_view subject, std::string_view pattern) {
  // Greedy with one point of return: the last "*" seen and where in the
  // subject it was last tried, so the work stays within subject x pattern.
  std::size_t s = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (s < subject.size()) {
    // The star is tested first, so a "*" in the pattern is a wildcard even when the subject has a
    // "*" at that place.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = s;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(subject[s]))) {
      ++s;
      ++p;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and retries the pattern after it. For "abcbd"
      // and "a*bd" the try at the first b fails on c, the star grows to "bc", and the rest
      // matches.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  // Stars left over match nothing, so an empty subject matches an empty pattern or one made of
  // stars. A leftover "?" still needs a character and fails.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

std::int32_t DayNumberOf(std::string_view date_string) {
  const std::string_view text = TrimSpaces(date_string);
  // Anything but eight digits, blanks included, is day 0, which callers treat as no date and not
  // as an error.
  if (text.size() != 8) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  const int year = frame::YearOf(text);
  const int month = frame::MonthOf(text);
  const int day = frame::DayOf(text);
  if (!frame::IsStorageDate(year, month, day)) return 0;
  // A negative day number is raised to 0, so the result is never below the value for no date.
  return std::max(frame::JulianDayNumber(year, month, day), std::int32_t{0});
}

std::string DateStringOfDayNumber(std::int32_t day) {
  // The range is checked before the conversion, and an empty string is the one sign of failure
  // callers need to test, here and below.
  if (day < frame::kFirstJulianDay || day > frame::kLastJulianDay) return {};
  const frame::CalendarDate date = frame::DateOfJulianDay(day);
  if (date.year < 1 || date.year > 9999) return {};
  const std::string text = frame::DateStringOfJulianDay(day);
  return text == "00000000" ? std::string() : text;
}

}  // namespace quil::query
