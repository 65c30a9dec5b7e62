// Column values of an open table: the typed reads of the row its cursor
// stands on and the writes into the record buffer of the table file that
// holds a column. Nothing written here reaches the file until a row change
// appends or writes the buffer (AppendWithAutoKey, WriteRecord).
//
// Every call takes the column's binding (OpenTable::FindBinding), whose
// source cursor says which table file holds it, so the same calls serve
// base and derived tables. While that cursor stands on the null row of an
// outer join, reads give the column's default value instead.
//
// Failures carry the call's specific message (kInvalidInput and friends)
// or are kReported when the storage layer already added its entry; the
// exports add their "Error in" entry after it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "query/open_table.h"

namespace quil::query {

// ---- Reads -----------------------------------------------------------------

// The text form: the default on the null row; a memo's whole text; a
// date's eight characters YYYYMMDD (empty for no date); the field text as
// the table file gives it for every other type.
StatusOr<std::string> TextOf(ColumnBinding& binding);
// The number rounded to the nearest integer, halves away from zero. A value
// above 2147483647 or below -2147483648 fails; on the null row the default
// read as a whole number (empty: 0).
StatusOr<std::int32_t> IntegerOf(ColumnBinding& binding);
// Numeric and AutoKey columns only; on the null row the default read as a
// number (empty: 0).
StatusOr<double> RealOf(ColumnBinding& binding);
// Date columns only: the date as YYYYMMDD, or empty for no date.
StatusOr<std::string> DateOf(ColumnBinding& binding);
// The date of a Date column through `picture` (the session's default when
// the caller passes it): YYYYMMDD itself for the picture "YYYYMMDD", empty
// for no date.
StatusOr<std::string> FormattedDateOf(ColumnBinding& binding, std::string_view picture);
// Logical columns only.
StatusOr<bool> LogicalOf(ColumnBinding& binding);
// Memo columns: the memo text's length; every other type: its width.
StatusOr<std::size_t> TextLengthOf(ColumnBinding& binding);
// Binary columns only: the value's bytes, and its length (0 for an empty
// column). ValueOf fails for an empty column.
StatusOr<std::vector<std::uint8_t>> BinaryOf(ColumnBinding& binding);
StatusOr<std::uint32_t> BinaryLengthOf(ColumnBinding& binding);

// ---- Writes into the record buffer ----------------------------------------

// A value read by LoadRowValues (the text form, or a Binary column's stored
// bytes) back into its column, whatever the column's type; no checks.
Status StoreValue(ColumnBinding& binding, std::string_view value);

// Text into any column but Date and Binary; AutoKey columns only when
// `check_auto_key` is false (row values written back). An empty text
// writes the default and leaves the column untouched.
Status PutText(ColumnBinding& binding, std::string_view text, bool check_auto_key = true);
// A date in the session's default date picture into a Date column; empty
// writes the default (no date when that is empty too).
Status PutDate(frame::Session& session, ColumnBinding& binding, std::string_view text);
Status PutLogical(ColumnBinding& binding, bool value);
Status PutReal(ColumnBinding& binding, double value);
// The bytes as a new value in the binary column file, and its reference
// into the column.
Status PutBinary(ColumnBinding& binding, std::span<const std::uint8_t> data);
// A given value into an AutoKey column (a row read back from an export, see
// FillDefaultsKeepingAutoKeys).
Status PutAutoKey(ColumnBinding& binding, std::int32_t value);
// The default into a Character, Numeric, Date, Memo or Logical column,
// untouched again; AutoKey and Binary columns are left as they are.
Status ClearColumn(ColumnBinding& binding);
// Blanks the record buffer of every table file of the tree; every binding
// untouched.
void BufferClear(OpenTable& table);

// Before a row is added: every untouched Character, Numeric, Date, Memo and
// Logical column gets its default, every AutoKey column the table's next
// auto key (the counter in the binary column file, read afresh and
// advanced; a counter at 2147483647 is refused rather than wrapped).
// Returns whether an auto key was given.
StatusOr<bool> FillDefaultsAndAutoKeys(OpenTable& table);
// The same, but an AutoKey column given a value (a row read back from an
// export) keeps it, and its table's counter goes past it.
StatusOr<bool> FillDefaultsKeepingAutoKeys(OpenTable& table);
// Appends the record buffers of the tree as a new row; when an auto key
// was given, the binary column file's header with the new counter is
// written first.
Status AppendWithAutoKey(OpenTable& table, bool auto_key_assigned);

}  // namespace quil::query
