/*
 * Turns a list of "column = value" pairs into items bound to a table's columns, and converts
 * values into the record buffer by column type. Parsing finishes the whole list before anything is
 * written, so a syntax error leaves the buffer as it was. The mode given to ParseSetExpression
 * decides the writer: literal items hold only text, for WriteLiteral, while expression items also
 * hold a compiled expression, which WriteEvaluated dereferences without a check. WriteWhole takes
 * text that never went through the parser. Items point into the table's bindings, so they must not
 * outlive them.
 */
#include "query/set_expression.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "query/column_values.h"
#include "query/messages.h"
#include "query/numbers.h"
#include "storage/storage.h"

namespace quil::query {
namespace {

using schema::ColumnType;

// Free memory each item needs beyond its name.
constexpr std::size_t kItemMemory = 100;

// The position of the next "," from `at` on that stands outside ^ literals,
// or npos.
std::size_t NextSeparator(std::string_view text, std::size_t at) {
  // The scan assumes that `at` lies outside a literal; starting between two "^" would invert the
  // meaning of each one that follows. Only "^" shields a comma, parentheses do not.
  bool in_literal = false;
  for (; at < text.size(); ++at) {
    if (text[at] == '^') {
      in_literal = !in_literal;
    } else if (text[at] == ',' && !in_literal) {
      return at;
    }
  }
  return std::string_view::npos;
}

bool IsTrueLetter(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

Status Refuse(std::string_view text) {
  return Status::InvalidInput(std::string(text));
}

// A failed lookup and a null result give the same message, and the lookup's own status is dropped.
// Callers may therefore use the returned pointer without a null check.
StatusOr<ColumnBinding*> ResolveColumn(OpenTable& table, std::string_view name) {
  StatusOr<ColumnBinding*> found = table.FindBinding(name);
  if (!found.ok() || found.value() == nullptr) {
    return Status::InvalidInput(
        Fill(Fill(msg::kSetColumnUnknown, "name", name), "table", table.table().name()));
  }
  if (found.value()->column->type() == ColumnType::kAutoKey) {
    return Status::InvalidInput(Fill(msg::kAutoKeyColumn, "column", found.value()->column->name()));
  }
  return found;
}

// A value that is one ^ literal for a Numeric column is read as a date (its
// day number); one that is not a date either could only fail on the first
// row with a message about dates, so it is refused here, at its place.
Status CheckNumericLiteral(frame::Session& session, const ColumnBinding& binding,
                           const Expression& value, std::string_view text, std::size_t at) {
  if (binding.column->type() != ColumnType::kNumeric || value.atoms.size() != 1) {
    return Status::Ok();
  }
  // Only a value that is one text atom is judged here; a blank literal passes, and a longer
  // expression is left to evaluation. ^abc^ for a Numeric column is refused, since it reads as no
  // date.
  const Atom& atom = value.atoms.front();
  if (atom.kind != AtomKind::kText || TrimBlanks(atom.text).empty()) return Status::Ok();
  if (frame::ParseDate(TrimBlanks(atom.text), session.default_date_format(), frame::ThisYear())
          .ok()) {
    return Status::Ok();
  }
  return SyntaxErrorIn(
      "set expression", text, at,
      FillNames(msg::kSetLiteralForNumber, {{"text", atom.text},
                                            {"format", session.default_date_format()},
                                            {"column", binding.column->name()}}));
}

// A date string YYYYMMDD (empty: no date) into a Date column, as a value of
// the caller's.
Status WriteDateString(ColumnBinding& binding, std::string_view date) {
  // The mark is cleared only after the store succeeded, so a refused date does not count as a
  // value that was written.
  QUIL_RETURN_IF_ERROR(StoreValue(binding, date));
  binding.untouched = false;
  return Status::Ok();
}

}  // namespace

StatusOr<std::vector<SetItem>> ParseSetExpression(frame::Session& session, OpenTable& table,
                                                  std::string_view text, SetMode mode,
                                                  std::uint64_t free_memory) {
  const auto syntax_error = [text](std::size_t at, std::string_view message) {
    return SyntaxErrorIn("set expression", text, at, message);
  };
  std::vector<SetItem> items;
  // Runs over all items of the list: "Qty = 1, Name = x" needs 103 bytes for the first item and
  // 207 once the second is added.
  std::uint64_t needed = 0;
  std::size_t at = 0;
  for (;;) {
    at = SkipBlanks(text, at);
    const std::size_t equals = text.find('=', at);
    // Reached at least once, so an empty or blank text is refused here too. The search for "="
    // does not stop at commas: "Qty, Name = 5" yields the name "Qty, Name", which then fails as an
    // unknown column.
    if (equals == std::string_view::npos) return syntax_error(at, msg::kSetEqualsExpected);
    const std::string_view name = TrimBlanks(text.substr(at, equals - at));
    needed += name.size() + kItemMemory;
    if (free_memory < needed) return Refuse(msg::kOutOfMemory);
    QUIL_ASSIGN_OR_RETURN(auto* binding, ResolveColumn(table, name));

    SetItem item;
    item.binding = binding;
    at = SkipBlanks(text, equals + 1);
    // Only a "^" that opens the value makes it a literal. One further in belongs to the value's
    // text and matters just to the separator search.
    const bool literal = at < text.size() && text[at] == '^';
    const std::size_t closing = literal ? text.find('^', at + 1) : std::string_view::npos;
    if (literal && closing == std::string_view::npos) {
      return syntax_error(at, msg::kSetClosingCaret);
    }
    // For "Name = ^Smith, John^, Qty = 5" the value starts at 7 and its literal closes at 19, so
    // the search begins at 20 and finds the comma there, not the one at 13 inside the name.
    const std::size_t separator = NextSeparator(text, literal ? closing + 1 : at);
    // The lower bound `at` covers an empty value. In "Qty = , Name = x" the value starts at 6 but
    // the trimmed text before the comma is 5 long; without the bound, end - at would wrap around.
    const std::size_t end =
        std::max(at, TrimTrailingBlanks(text.substr(0, std::min(separator, text.size()))).size());
    if (mode == SetMode::kLiteral) {
      // A literal is the whole value: what follows its closing "^" would
      // otherwise be dropped without a word.
      if (literal && end > closing + 1) return syntax_error(closing + 1, msg::kSetTextAfterLiteral);
      item.text = literal ? text.substr(at + 1, closing - at - 1) : text.substr(at, end - at);
    } else {
      item.text = text.substr(at, end - at);
      // The compiler gets the whole text with the value's bounds instead of a cut-out piece, so
      // positions stay those of the full set expression.
      QUIL_ASSIGN_OR_RETURN(std::unique_ptr<Expression> compiled,
                            CompileValueExpression(session, table, text, at, end));
      QUIL_RETURN_IF_ERROR(CheckNumericLiteral(session, *binding, *compiled, text, at));
      item.expression = std::move(compiled);
    }
    items.push_back(std::move(item));
    if (separator == std::string_view::npos) return items;
    at = separator + 1;
    // "Qty = 1, " ends here with one item, but "Qty = 1,," goes round again and fails for want of
    // an "=".
    if (SkipBlanks(text, at) == text.size()) return items;
  }
}

Status WriteLiteral(frame::Session& session, ColumnBinding& binding, std::string_view text) {
  const ColumnType type = binding.column->type();
  // Tested before the empty text, so a Binary column is not cleared either.
  if (type == ColumnType::kBinary) return Status::Ok();
  if (type == ColumnType::kAutoKey) {
    return Status::InvalidInput(Fill(msg::kAutoKeyColumn, "column", binding.column->name()));
  }
  if (text.empty()) return ClearColumn(binding);
  switch (type) {
    case ColumnType::kNumeric: {
      const std::optional<double> number = ReadNumber(text);
      if (!number.has_value()) return Refuse(msg::kSetInvalidNumeric);
      return PutReal(binding, *number);
    }
    case ColumnType::kDate: return PutDate(session, binding, text);
    // The text is not empty here, so front() is valid. Blanks are not skipped: ^ T^ gives false.
    case ColumnType::kLogical: return PutLogical(binding, IsTrueLetter(text.front()));
    case ColumnType::kCharacter:
    case ColumnType::kMemo:
    case ColumnType::kAutoKey:
    case ColumnType::kBinary: break;
  }
  return PutText(binding, text);
}

Status WriteEvaluated(frame::Session& session, OpenTable& table, const SetItem& item) {
  ColumnBinding& binding = *item.binding;
  switch (binding.column->type()) {
    case ColumnType::kBinary:
    // The expression is not even evaluated for these types, so an error it would raise does not
    // appear.
    case ColumnType::kAutoKey: return Status::Ok();
    case ColumnType::kNumeric: {
      QUIL_ASSIGN_OR_RETURN(double number, EvaluateNumber(session, table, *item.expression));
      return PutReal(binding, number);
    }
    case ColumnType::kDate: {
      QUIL_ASSIGN_OR_RETURN(double number, EvaluateNumber(session, table, *item.expression));
      // Rounds to the nearest whole day, halves away from zero: 100.5 becomes day 101.
      const auto day = static_cast<std::int32_t>(std::lround(number));
      return WriteDateString(binding, DateStringOfDayNumber(day));
    }
    case ColumnType::kLogical: {
      QUIL_ASSIGN_OR_RETURN(std::string value, EvaluateText(session, table, *item.expression));
      return PutLogical(binding, !value.empty() && IsTrueLetter(value.front()));
    }
    case ColumnType::kCharacter:
    case ColumnType::kMemo: break;
  }
  QUIL_ASSIGN_OR_RETURN(std::string value, EvaluateText(session, table, *item.expression));
  return PutText(binding, value);
}

// Unlike WriteLiteral, it trims the text before judging it, so " T" is true for a Logical column,
// and it reads dates as YYYYMMDD whatever the session's date picture is.
Status WriteWhole(ColumnBinding& binding, std::string_view text) {
  switch (binding.column->type()) {
    case ColumnType::kBinary: return Status::Ok();
    case ColumnType::kAutoKey:
      return Status::InvalidInput(Fill(msg::kAutoKeyColumn, "column", binding.column->name()));
    case ColumnType::kNumeric: {
      const std::string_view trimmed = TrimSpaces(text);
      if (trimmed.empty()) {
        // An empty number: the column's blanks, which a foreign key that
        // allows nulls reads as no parent.
        QUIL_RETURN_IF_ERROR(StoreValue(binding, ""));
        binding.untouched = false;
        return Status::Ok();
      }
      const std::optional<double> number = ReadNumber(trimmed);
      if (!number.has_value()) return Refuse(msg::kSetInvalidNumeric);
      return PutReal(binding, *number);
    }
    case ColumnType::kDate: return WriteDateString(binding, TrimSpaces(text));
    case ColumnType::kLogical: {
      const std::string_view trimmed = TrimSpaces(text);
      return PutLogical(binding, !trimmed.empty() && IsTrueLetter(trimmed.front()));
    }
    case ColumnType::kCharacter:
    case ColumnType::kMemo: break;
  }
  const std::string_view value = TrimTrailingBlanks(text);
  if (value.empty()) {
    // An empty value stays empty: PutText would put the column's default
    // in its place.
    QUIL_RETURN_IF_ERROR(StoreValue(binding, ""));
    binding.untouched = false;
    return Status::Ok();
  }
  return PutText(binding, value);
}

}  // namespace quil::query
