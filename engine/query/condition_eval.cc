// The condition evaluator: expressions as numbers or text, predicates by
// the types of their two sides, like, and conditions left to right.
//
// Column values are read on demand from the row being evaluated, through
// the column's binding: a table handle's own bindings, or (for a cursor's
// restriction) bindings made for the base cursor of the tree that holds the
// column. Nothing here writes a row.
#include <algorithm>
#include <array>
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
  explicit HandleColumns(OpenTable& table) : table_(table) {}

  ColumnBinding* Find(const Atom& atom) override {
    auto& bindings = table_.bindings();
    if (atom.column_number < bindings.size() &&
        bindings[atom.column_number].column == atom.column) {
      return &bindings[atom.column_number];
    }
    return table_.BindingOf(*atom.column);
  }

 private:
  OpenTable& table_;
};

// Bindings made for the base cursors of a cursor tree, one per column met,
// kept in `made` from one evaluation to the next.
class CursorColumns final : public ColumnSource {
 public:
  CursorColumns(BaseCursor& cursor, std::vector<std::unique_ptr<ColumnBinding>>& made)
      : cursor_(cursor), made_(made) {}

  ColumnBinding* Find(const Atom& atom) override {
    for (const auto& made : made_) {
      if (made->column == atom.column) return made.get();
    }
    std::optional<ColumnLocation> location = cursor_.LocateColumn(*atom.column);
    if (!location.has_value() || location->cursor == nullptr) return nullptr;
    auto binding = std::make_unique<ColumnBinding>();
    binding->column = atom.column;
    binding->source = location->cursor;
    made_.push_back(std::move(binding));
    return made_.back().get();
  }

 private:
  BaseCursor& cursor_;
  std::vector<std::unique_ptr<ColumnBinding>>& made_;
};

// A stack that lives on the call's own stack up to `N` entries: the
// evaluation of one row allocates nothing for the usual condition.
template <typename T, std::size_t N>
class SmallStack {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& back() { return size_ <= N ? inline_[size_ - 1] : (*spill_)[size_ - N - 1]; }
  T& front() { return inline_[0]; }
  void push_back(const T& value) {
    if (size_ < N) {
      inline_[size_] = value;
    } else {
      if (spill_ == nullptr) spill_ = std::make_unique<std::vector<T>>();
      spill_->push_back(value);
    }
    ++size_;
  }
  void pop_back() {
    if (size_ > N) spill_->pop_back();
    --size_;
  }

 private:
  std::array<T, N> inline_{};
  std::unique_ptr<std::vector<T>> spill_;  // Made only past N entries.
  std::size_t size_ = 0;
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
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <typename T>
bool Compares(std::string_view op, const T& a, const T& b) {
  switch (op.size()) {
    case 1:
      if (op[0] == '=') return a == b;
      if (op[0] == '<') return a < b;
      if (op[0] == '>') return a > b;
      return false;
    case 2:
      if (op == "<>") return a != b;
      if (op == "<=") return a <= b;
      if (op == ">=") return a >= b;
      return false;
    default: return false;
  }
}

bool IsLike(std::string_view op) {
  return op.size() == 1 && op[0] == '~';
}

bool Compares(std::string_view op, int order) {
  return Compares(op, order, 0);
}

bool IsTrueLetter(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// The day numbers the language works with are whole numbers.
double WholeDays(double value) {
  return std::round(value);
}

Status Refuse(std::string_view text) {
  return Status::InvalidInput(std::string(text));
}

class Evaluator {
 public:
  Evaluator(frame::Session& session, ColumnSource& columns)
      : session_(session), columns_(columns) {}

  StatusOr<bool> Condition(const query::Condition& condition) {
    // A condition of one predicate is that predicate's value.
    if (condition.entries().size() == 1 &&
        condition.entries().front().kind == EntryKind::kPredicate) {
      return Predicate(condition.entries().front().predicate);
    }
    // One level per open group: the result so far and the connective that
    // joins the next value to it.
    struct Level {
      bool result = true;
      Marker pending = Marker::kAnd;
    };
    SmallStack<Level, 8> levels;
    levels.push_back(Level{});
    const auto join = [&levels](bool value) {
      Level& level = levels.back();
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
        case Marker::kOpen: levels.push_back(Level{}); break;
        case Marker::kClose: {
          if (levels.size() < 2) return Refuse(msg::kConditionalClause);
          const bool value = levels.back().result;
          levels.pop_back();
          join(value);
          break;
        }
        default: return Refuse(msg::kConditionalClause);
      }
    }
    if (levels.size() != 1) return Refuse(msg::kConditionalClause);
    return levels.front().result;
  }

  StatusOr<bool> Predicate(const query::Predicate& predicate) {
    const std::string_view op = predicate.op;
    if (std::optional<bool> quick = ColumnAgainstLiteral(predicate); quick.has_value()) {
      return *quick;
    }
    if (IsLike(op)) return Like(predicate);
    const ColumnType left = predicate.left.type;
    const ColumnType right = predicate.right.type;
    if (left == ColumnType::kLogical) return Logical(predicate);
    if (IsCharacterLike(left) && IsCharacterLike(right)) {
      StatusOr<std::string_view> a = Text(predicate.left, left_scratch_);
      if (!a.ok()) return a.status();
      StatusOr<std::string_view> b = Text(predicate.right, right_scratch_);
      if (!b.ok()) return b.status();
      return Compares(op, CompareIgnoringCase(a.value(), b.value()));
    }
    if (IsCharacterLike(left) && IsNumberLike(right)) {
      StatusOr<double> a = TextAsNumber(predicate.left, left_scratch_);
      if (!a.ok()) return a.status();
      StatusOr<double> b = Number(predicate.right);
      if (!b.ok()) return b.status();
      return Compares(op, a.value(), b.value());
    }
    if (IsNumberLike(left) && IsCharacterLike(right)) {
      StatusOr<double> a = Number(predicate.left);
      if (!a.ok()) return a.status();
      StatusOr<double> b = TextAsNumber(predicate.right, right_scratch_);
      if (!b.ok()) return b.status();
      return Compares(op, a.value(), b.value());
    }
    if (IsNumberLike(left) && IsNumberLike(right)) {
      QUIL_ASSIGN_OR_RETURN(double a, Number(predicate.left));
      QUIL_ASSIGN_OR_RETURN(double b, Number(predicate.right));
      return Compares(op, a, b);
    }
    const bool days = left == ColumnType::kDate || right == ColumnType::kDate;
    if (!days) return Refuse(msg::kConditionalClause);  // Refused when compiled.
    QUIL_ASSIGN_OR_RETURN(double a, Number(predicate.left));
    QUIL_ASSIGN_OR_RETURN(double b, Number(predicate.right));
    return Compares(op, WholeDays(a), WholeDays(b));
  }

  // The most common predicate -- one stored Character or Numeric column
  // against one literal -- decided on the row's bytes in place, with the
  // same outcome as the general way below; nothing when the predicate is
  // of another form or its column not simply stored (the null row, a
  // field of another type), so that the general way decides it.
  std::optional<bool> ColumnAgainstLiteral(const query::Predicate& predicate) {
    if (predicate.left.atoms.size() != 1 || predicate.right.atoms.size() != 1) return std::nullopt;
    const Atom& column = predicate.left.atoms.front();
    const Atom& literal = predicate.right.atoms.front();
    if (column.kind != AtomKind::kColumn) return std::nullopt;
    if (literal.kind != AtomKind::kText && literal.kind != AtomKind::kNumber) return std::nullopt;
    const ColumnType type = column.column->type();
    if (type == ColumnType::kDate) return DateAgainstLiteral(predicate, column, literal);
    const bool text = type == ColumnType::kCharacter;
    if (!text && !IsNumberLike(type)) return std::nullopt;
    ColumnBinding* binding = columns_.Find(column);
    if (binding == nullptr || binding->source->null_row()) return std::nullopt;
    const storage::ColumnDescriptor* field = FieldOf(*binding);
    if (field == nullptr || field->type != (text ? 'C' : 'N')) return std::nullopt;
    const std::string_view stored =
        storage::DbfTable::FieldBytes(*field, binding->source->table_file()->record());
    const std::string_view op = predicate.op;
    if (text) {
      // Character against a text literal: text with text, like included.
      if (literal.kind != AtomKind::kText) return std::nullopt;
      const std::string_view subject = TrimTrailingSpaces(stored);
      const std::string_view value = TrimmedLiteral(literal);
      if (IsLike(op)) {
        std::optional<LikePattern>& pattern = literal.reading.like;
        if (!pattern.has_value()) pattern.emplace(value);
        return pattern->Matches(subject, value);
      }
      return Compares(op, CompareIgnoringCase(subject, value));
    }
    // A number against a number, or a text literal already read as one.
    if (IsLike(op)) return std::nullopt;
    double value = literal.number;
    if (literal.kind == AtomKind::kText) {
      if (!literal.reading.number_read || !literal.reading.number.has_value()) return std::nullopt;
      value = *literal.reading.number;
    }
    return Compares(op, storage::DbfTable::ParseNumber(stored), value);
  }

  // A stored Date column against a number or a text literal already read
  // as a date: day numbers compared in place, the general way's outcome,
  // for a field that holds a whole date or no date; nothing otherwise.
  std::optional<bool> DateAgainstLiteral(const query::Predicate& predicate, const Atom& column,
                                         const Atom& literal) {
    if (IsLike(predicate.op)) return std::nullopt;
    std::optional<double> value;
    if (literal.kind == AtomKind::kNumber) value = literal.number;
    if (literal.kind == AtomKind::kText) value = KeptLiteralDay(literal);
    if (!value.has_value()) return std::nullopt;
    ColumnBinding* binding = columns_.Find(column);
    if (binding == nullptr || binding->source->null_row()) return std::nullopt;
    const storage::ColumnDescriptor* field = FieldOf(*binding);
    if (field == nullptr || field->type != 'D') return std::nullopt;
    const std::string_view stored =
        storage::DbfTable::FieldBytes(*field, binding->source->table_file()->record());
    double day = 0;
    if (storage::DbfTable::DateShownAsStored(stored)) {
      day = DayNumberOf(stored);
    } else if (!TrimSpaces(stored).empty()) {
      return std::nullopt;
    }
    return Compares(predicate.op, WholeDays(day), WholeDays(*value));
  }

  // The day of a text literal when an earlier row has read it in the
  // session's picture this year; nothing before that, so that the general
  // way reads it (and reports a literal that is no date).
  std::optional<double> KeptLiteralDay(const Atom& literal) {
    if (TrimmedLiteral(literal).empty()) return 0.0;
    const LiteralReading& reading = literal.reading;
    if (!reading.day_read || reading.day_picture != session_.default_date_format() ||
        (!reading.day_any_year && reading.day_year != frame::ThisYear())) {
      return std::nullopt;
    }
    return reading.day;
  }

  // A text literal without its trailing blanks, worked out once.
  static std::string_view TrimmedLiteral(const Atom& literal) {
    LiteralReading& reading = literal.reading;
    if (!reading.trimmed_read) {
      reading.trimmed_length = TrimTrailingSpaces(literal.text).size();
      reading.trimmed_read = true;
    }
    return std::string_view(literal.text).substr(0, reading.trimmed_length);
  }

  // Atoms left to right, "*" and "/" before "+" and "-", equal ranks left
  // to right, parentheses first: two stacks instead of recursion.
  StatusOr<double> Number(const Expression& expression) {
    if (expression.atoms.size() == 1 && expression.atoms.front().kind != AtomKind::kOperator) {
      return AtomNumber(expression.atoms.front());
    }
    SmallStack<double, 16> values;
    SmallStack<char, 16> operators;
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
        if (operators.empty()) return Refuse(msg::kPartialCalc);
        operators.pop_back();
      } else {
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
    if (values.size() != 1) return Refuse(msg::kPartialCalc);
    return values.front();
  }

  // The first operand decides: a literal's text or a column's text form,
  // trailing blanks removed. Opening parentheses before it are passed over.
  // The text is a view of the literal, of the row, or of `scratch`.
  StatusOr<std::string_view> Text(const Expression& expression, std::string& scratch) {
    if (expression.atoms.empty()) return Refuse(msg::kAtomListEmpty);
    for (const Atom& atom : expression.atoms) {
      switch (atom.kind) {
        case AtomKind::kText: return TrimTrailingSpaces(atom.text);
        case AtomKind::kColumn: {
          ColumnBinding* binding = columns_.Find(atom);
          if (binding == nullptr) return Refuse(msg::kMissingColumn);
          StatusOr<std::string_view> text = TextViewOf(*binding, scratch);
          if (!text.ok()) return text.status();
          return TrimTrailingSpaces(text.value());
        }
        case AtomKind::kOperator:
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

  static Status Apply(SmallStack<double, 16>& values, SmallStack<char, 16>& operators) {
    const char op = operators.back();
    operators.pop_back();
    if (values.size() < 2) return Refuse(msg::kPartialCalc);
    const double right = values.back();
    values.pop_back();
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
      case AtomKind::kText: return LiteralDay(atom);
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
        return static_cast<double>(DayNumberOf(date));
      }
      case ColumnType::kMemo:
      case ColumnType::kLogical: return 0.0;
      case ColumnType::kCharacter:
      case ColumnType::kBinary: break;
    }
    return Refuse(msg::kRealFromCharacter);
  }

  // A literal read as a date in the session's default picture.
  StatusOr<double> LiteralDay(const Atom& literal) {
    const std::string_view text = TrimTrailingSpaces(literal.text);
    if (text.empty()) return 0.0;
    const std::string& picture = session_.default_date_format();
    LiteralReading& reading = literal.reading;
    if (reading.day_read && reading.day_picture == picture && reading.day_any_year) {
      return reading.day;
    }
    // Two-digit years read against the clock's year, so such a reading is
    // kept for one year only.
    const int this_year = frame::ThisYear();
    if (reading.day_read && reading.day_picture == picture && reading.day_year == this_year) {
      return reading.day;
    }
    StatusOr<std::string> date = frame::ParseDate(text, picture, this_year);
    if (!date.ok()) {
      // Built by concatenation: text and picture are the caller's.
      session_.AddWarning("\"" + std::string(text) + "\" is not a valid date in format " + picture +
                          ".");
      return Status::Reported(date.status().message());
    }
    reading.day = static_cast<double>(DayNumberOf(date.value()));
    reading.day_picture = picture;
    reading.day_year = this_year;
    // A year the clock decides (two digits read within a window around it,
    // or none written) comes out a century later when read a century on;
    // a literal read the same way names its year itself.
    StatusOr<std::string> later = frame::ParseDate(text, picture, this_year + 100);
    reading.day_any_year = later.ok() && later.value() == date.value();
    reading.day_read = true;
    return reading.day;
  }

  StatusOr<double> TextAsNumber(const Expression& expression, std::string& scratch) {
    StatusOr<std::string_view> text = Text(expression, scratch);
    if (!text.ok()) return text.status();
    const std::string_view trimmed = TrimSpaces(text.value());
    const std::optional<double> number = NumberOfText(expression, trimmed);
    if (!number.has_value()) {
      return Status::InvalidInput(Fill(msg::kCharacterNotNumeric, "text", trimmed));
    }
    return *number;
  }

  // `trimmed` (the text of `expression`) as a number; a literal that
  // decides the expression's text is read once.
  static std::optional<double> NumberOfText(const Expression& expression,
                                            std::string_view trimmed) {
    const Atom* literal = nullptr;
    for (const Atom& atom : expression.atoms) {
      if (atom.kind == AtomKind::kOperator && atom.op == '(') continue;
      if (atom.kind == AtomKind::kText) literal = &atom;
      break;
    }
    if (literal == nullptr) return ReadNumber(trimmed);
    LiteralReading& reading = literal->reading;
    if (!reading.number_read) {
      reading.number = ReadNumber(trimmed);
      reading.number_read = true;
    }
    return reading.number;
  }

  StatusOr<bool> Logical(const query::Predicate& predicate) {
    StatusOr<std::string_view> a = Text(predicate.left, left_scratch_);
    if (!a.ok()) return a.status();
    StatusOr<std::string_view> b = Text(predicate.right, right_scratch_);
    if (!b.ok()) return b.status();
    // An empty value (a logical column's empty default) is false.
    if (a.value().size() > 1 || b.value().size() > 1) return Refuse(msg::kLogicalValue);
    if (predicate.right.type != ColumnType::kCharacter) return Refuse(msg::kLogicalCompare);
    const bool x = !a.value().empty() && IsTrueLetter(a.value().front());
    const bool y = !b.value().empty() && IsTrueLetter(b.value().front());
    if (predicate.op == "=") return x == y;
    if (predicate.op == "<>") return x != y;
    return Refuse(msg::kLogicalOperators);
  }

  StatusOr<bool> Like(const query::Predicate& predicate) {
    StatusOr<std::string_view> pattern = Text(predicate.right, right_scratch_);
    if (!pattern.ok()) return pattern.status();
    StatusOr<std::optional<std::string_view>> subject = LikeSubject(predicate.left);
    if (!subject.ok()) return subject.status();
    if (!subject.value().has_value()) return false;
    if (predicate.right.atoms.size() == 1 &&
        predicate.right.atoms.front().kind == AtomKind::kText) {
      std::optional<LikePattern>& kept = predicate.right.atoms.front().reading.like;
      if (!kept.has_value()) kept.emplace(pattern.value());
      return kept->Matches(*subject.value(), pattern.value());
    }
    return LikeMatches(*subject.value(), pattern.value());
  }

  // The left side of a like as text (a view of the row or of the left
  // scratch text); nothing for a date side of day 0, which matches no
  // pattern.
  StatusOr<std::optional<std::string_view>> LikeSubject(const Expression& left) {
    if (IsCharacterLike(left.type)) {
      StatusOr<std::string_view> text = Text(left, left_scratch_);
      if (!text.ok()) return text.status();
      return std::optional<std::string_view>(text.value());
    }
    QUIL_ASSIGN_OR_RETURN(double number, Number(left));
    if (IsNumberLike(left.type)) {
      int decimals = 0;
      for (const Atom& atom : left.atoms) {
        if (atom.kind == AtomKind::kColumn)
          decimals = std::max<int>(decimals, atom.column->decimals());
      }
      if (decimals == 0) decimals = 4;
      left_scratch_ = storage::DbfTable::FormatNumber(number, decimals);
      return std::optional<std::string_view>(left_scratch_);
    }
    if (left.type != ColumnType::kDate) return Refuse(msg::kConditionalClause);
    const double day = WholeDays(number);
    if (day == 0) return std::optional<std::string_view>();
    const std::string date =
        std::fabs(day) < 1e9 ? DateStringOfDayNumber(static_cast<std::int32_t>(day)) : "";
    if (date.empty()) return Refuse(msg::kDateToJulian);
    StatusOr<std::string> shown = frame::FormatDate(date, session_.default_date_format());
    if (!shown.ok()) {
      std::string reason = shown.status().message();
      if (!reason.empty() && reason.back() == '.') reason.pop_back();
      return Status::InvalidInput(Fill(msg::kDateConversion, "reason", reason));
    }
    left_scratch_ = std::move(shown).value();
    return std::optional<std::string_view>(left_scratch_);
  }

  frame::Session& session_;
  ColumnSource& columns_;
  // Where a side's text lives when it is not the literal or the row's bytes.
  std::string left_scratch_;
  std::string right_scratch_;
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
  std::string scratch;
  StatusOr<std::string_view> text = Evaluator(session, columns).Text(expression, scratch);
  if (!text.ok()) return text.status();
  return std::string(text.value());
}

StatusOr<bool> Condition::Test(BaseCursor& cursor) {
  const frame::Handle user =
      cursor.owner() != nullptr ? cursor.owner()->user() : storage::CurrentUser();
  frame::Session* session = frame::FindSession(user);
  if (session == nullptr) return Status::Reported();
  if (bound_to_ != &cursor) {
    tree_bindings_.clear();
    bound_to_ = &cursor;
  }
  CursorColumns columns(cursor, tree_bindings_);
  StatusOr<bool> passes = Evaluator(*session, columns).Condition(*this);
  if (passes.ok()) return passes;
  return frame::Chain(*session, passes.status(), Status::Reported());
}

namespace {

// Whether `text` matches `piece` (no "*" in it) character by character.
bool PieceMatches(std::string_view text, std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] != '?' && UpperAscii(piece[i]) != UpperAscii(text[i])) return false;
  }
  return true;
}

// The first place at or after `from` where `piece` matches, or npos.
std::size_t FindPiece(std::string_view subject, std::string_view piece, std::size_t from) {
  if (piece.size() > subject.size()) return std::string_view::npos;
  const std::size_t last = subject.size() - piece.size();
  if (piece.empty()) return from <= subject.size() ? from : std::string_view::npos;
  const char first = piece.front();
  for (std::size_t at = from; at <= last; ++at) {
    if (first != '?' && UpperAscii(first) != UpperAscii(subject[at])) continue;
    if (PieceMatches(subject.substr(at), piece)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

LikePattern::LikePattern(std::string_view pattern) {
  const std::size_t first_star = pattern.find('*');
  if (first_star == std::string_view::npos) {
    head = {0, pattern.size()};
    return;
  }
  has_star = true;
  const std::size_t last_star = pattern.rfind('*');
  head = {0, first_star};
  tail = {last_star + 1, pattern.size() - last_star - 1};
  for (std::size_t at = first_star + 1; at < last_star;) {
    const std::size_t star = pattern.find('*', at);
    if (star > at) middle.push_back({at, star - at});
    at = star + 1;
  }
}

bool LikePattern::Matches(std::string_view subject, std::string_view pattern) const {
  // The first piece must begin the subject and the last end it; every piece
  // between goes at its first place after the one before, which leaves the
  // most room for the rest, so no other placing can match where this one
  // fails.
  const auto piece = [pattern](const Piece& p) { return pattern.substr(p.at, p.length); };
  if (!has_star) return subject.size() == head.length && PieceMatches(subject, piece(head));
  if (head.length + tail.length > subject.size()) return false;
  if (!PieceMatches(subject, piece(head))) return false;
  if (!PieceMatches(subject.substr(subject.size() - tail.length), piece(tail))) return false;
  const std::string_view between =
      subject.substr(head.length, subject.size() - head.length - tail.length);
  std::size_t at = 0;
  for (const Piece& p : middle) {
    const std::size_t found = FindPiece(between, piece(p), at);
    if (found == std::string_view::npos) return false;
    at = found + p.length;
  }
  return true;
}

bool LikeMatches(std::string_view subject, std::string_view pattern) {
  return LikePattern(pattern).Matches(subject, pattern);
}

std::int32_t DayNumberOf(std::string_view date_string) {
  const std::string_view text = TrimSpaces(date_string);
  if (text.size() != 8) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  const int year = frame::YearOf(text);
  const int month = frame::MonthOf(text);
  const int day = frame::DayOf(text);
  if (!frame::IsStorageDate(year, month, day)) return 0;
  return std::max(frame::JulianDayNumber(year, month, day), std::int32_t{0});
}

std::string DateStringOfDayNumber(std::int32_t day) {
  if (day < frame::kFirstJulianDay || day > frame::kLastJulianDay) return {};
  const frame::CalendarDate date = frame::DateOfJulianDay(day);
  if (date.year < 1 || date.year > 9999) return {};
  const std::string text = frame::DateStringOfJulianDay(day);
  return text == "00000000" ? std::string() : text;
}

}  // namespace quil::query
