// Set expressions: the text that names columns and their new values for the
// row changes ("Name = ^Smith, John^, Qty = Qty + 1"), parsed into items,
// and the three ways a value reaches the record buffer.
//
// Syntax. Items are separated by "," characters that stand outside ^
// literals. Each item is a column name (plain or "Table.Column", blanks
// around it ignored), "=", and a value: a ^ literal (its text may hold
// commas and blanks, but no "^"; anything between its closing "^" and the
// next separating "," is ignored) or unquoted text up to the next separating
// "," or the end, trailing blanks removed. A "," followed by blanks only ends
// the list. AutoKey columns cannot be named.
//
// Modes. Literal mode (every add) keeps the text and converts it by the
// column's type when it is written (WriteLiteral). Expression mode (every
// update) compiles the value text, a ^ literal with its "^" characters, as
// an expression of the condition language and evaluates it on the row being
// changed (WriteEvaluated).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "query/condition.h"
#include "query/open_table.h"

namespace quil::query {

enum class SetMode { kLiteral, kExpression };

struct SetItem {
  ColumnBinding* binding = nullptr;
  // Literal mode: the value's text (a ^ literal without its "^"
  // characters). Expression mode: the value as written.
  std::string text;
  // Expression mode: the compiled value.
  std::unique_ptr<Expression> expression;
};

// Parses `text` against the visible columns of `table`. Failures carry
// their message: "Error adding row to "{table}" - "=" expected in set
// expression.", "Column "{name}" does not exist in table "{table}" or is an
// ambiguous column reference.", the auto-key message, "Closing ^ character
// expected in set expression.", "Out of memory." or, in expression mode, the
// expression compiler's messages (already added, kReported).
//
// Every item needs its name's length + 100 bytes of free memory; they are
// weighed together against `free_memory`, one reading of the free memory
// the caller took for the whole call (the reading costs more than parsing
// a row's items).
StatusOr<std::vector<SetItem>> ParseSetExpression(frame::Session& session, OpenTable& table,
                                                  std::string_view text, SetMode mode,
                                                  std::uint64_t free_memory);

// A literal-mode value into its column: Character and Memo as given;
// Numeric parsed as a number ("AddRow": Invalid numeric data."); Date read
// in the session's default date picture; Logical true when it starts with
// T, t, Y or y; Binary: nothing. An empty text writes the column's default
// and leaves the column untouched, as DB_PUTTEXT does.
Status WriteLiteral(frame::Session& session, ColumnBinding& binding, std::string_view text);

// An expression-mode item evaluated on the row `table` stands on (whose
// record buffer holds the values earlier items wrote) into its column:
// Character and Memo take the text value, Numeric the number, Date the
// number as a day number, Logical the first character of the text.
Status WriteEvaluated(frame::Session& session, OpenTable& table, const SetItem& item);

// A value the referential actions carry from one row to another (a
// parent's new key, a column's default), taken whole: Character and Memo as
// text without trailing blanks, Numeric as a number (empty: an empty
// number), Date as its eight characters YYYYMMDD (empty: no date), Logical
// by its first character.
Status WriteWhole(ColumnBinding& binding, std::string_view text);

}  // namespace quil::query
