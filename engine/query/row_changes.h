// Row changes of base tables: adding, updating and deleting rows by set
// expression or from the record buffer, and the many-row update and delete
// under a condition. Every change keeps the primary key unique and applies
// the referential actions that the foreign keys of the catalog's other
// tables declare for their parent rows (integrity.h).
//
// Entries. A failing change adds its entries to the session as it goes and
// returns kReported with the last entry still pending (its message), the
// form Chain and EngineCall expect: the cause first ("Primary Key
// value "7" is not unique."), then the step's own entry ("Adding row to the
// "Orders" table would violate referential integrity restrictions."). The
// exports add their "Error in "DB_AddRow" for table "{table}"." after that;
// callers that run these procedures for their own commands (DB_DO, the
// imports) add theirs.
//
// Transactions. These procedures run in the caller's transaction state.
// The exports DB_UPDATEROW, DB_DELETEROW, DB_DELETEROWS and DB_UPDATEROWS
// wrap them in an implicit transaction (InImplicitTransaction,
// transactions.h), so that a failure part-way, a cascade included, changes
// nothing; DB_DO's UPDATE and DELETE call them without one.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "query/open_table.h"

namespace quil::query {

// One value of an add: a column of the table and its text, taken whole (no
// character of it is read as set-expression syntax) and converted by the
// column's type as a literal-mode set expression converts its values.
struct ColumnValue {
  ColumnBinding* binding = nullptr;
  std::string text;
};

// ---- Adding ------------------------------------------------------------------

// DB_ADDROW's work: parses `set_expression` in literal mode ("Name = ^Smith,
// John^, Qty = 5"), blanks the record buffer, writes the values, fills
// defaults and auto keys, checks the primary key and appends the row.
// Nothing is appended on failure; the record buffer keeps what was written.
Status AddRow(frame::Session& session, OpenTable& table, std::string_view set_expression);
// The same add from values split already (the text imports): `values` name
// columns of `table`; an AutoKey column among them fails with the auto-key
// message.
Status AddRowFromValues(frame::Session& session, OpenTable& table,
                        std::span<const ColumnValue> values);
// The add of a row read back from a file quil wrote (QUIL_ADDROWTEXTS):
// as AddRowFromValues, but an empty text is the column's empty value (not
// its default), with `binary_bytes` a Binary column's text is its bytes, and
// with `keep_auto_keys` an AutoKey column's text is its value (the counter
// goes past it). *failed is the index in `values` of the value
// that was refused, or values.size() when the row as a whole was.
struct RowTexts {
  bool binary_bytes = false;
  bool keep_auto_keys = false;
};
Status AddRowFromTexts(frame::Session& session, OpenTable& table,
                       std::span<const ColumnValue> values, RowTexts how, std::size_t* failed);
// DB_BUFFERADD's work: the record buffer as the caller's puts left it, with
// defaults and auto keys, checked and appended.
Status BufferAdd(frame::Session& session, OpenTable& table);

// ---- Updating ------------------------------------------------------------------

// DB_UPDATEROW's work: the set expression in expression mode ("Qty = Qty +
// 1, Name = ^Smith^") evaluated on the current row and written over it,
// after the key check and the update actions of the foreign keys that name
// this table. The current row is read afresh first, so columns the
// expression does not name keep their stored values.
Status UpdateRow(frame::Session& session, OpenTable& table, std::string_view set_expression);
// DB_BUFFERUPDATE's work: the record buffer over the current row, after the
// key check and the update actions. No defaults are filled.
Status BufferUpdate(frame::Session& session, OpenTable& table);
// DB_UPDATEROWS's work: every row that satisfies `condition` (condition
// language without the enclosing parentheses; empty or blank: every row)
// updated as UpdateRow does. The rows are found before the first one is
// changed, so each satisfying row is updated once, whatever the updates do
// to the order of the walk; a row that no longer satisfies the condition
// when its turn comes (a cascade changed it) is left alone.
// *changed (when given) counts the rows updated, also on a failure part-way.
Status UpdateRows(frame::Session& session, OpenTable& table, std::string_view condition,
                  std::string_view set_expression, std::int32_t* changed = nullptr);

// ---- Deleting ------------------------------------------------------------------

// DB_DELETEROW's work: the delete actions of the foreign keys that name this
// table, then the current row is deleted and the cursor moves to the next
// row. Returns whether it stands on one.
StatusOr<bool> DeleteRow(frame::Session& session, OpenTable& table);
// DB_DELETEROWS's work: every row that satisfies `condition` (empty or
// blank: every row) deleted as DeleteRow does, found before the first is
// deleted. *changed (when given) counts the rows deleted (cascades aside).
Status DeleteRows(frame::Session& session, OpenTable& table, std::string_view condition,
                  std::int32_t* changed = nullptr);

}  // namespace quil::query
