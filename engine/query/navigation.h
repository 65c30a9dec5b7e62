// Navigation of an open table: moves in the table handle's order, the row
// count, row references, and choosing the order (DB_SETORDER's work).
//
// A row reference is the concatenation, over the base tables of the cursor
// tree (left before right, depth first), of each one's primary-key value of
// the current row, each exactly its primary-key width (base_cursor.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "query/cursor.h"
#include "query/open_table.h"

namespace quil::query {

// Fetch in `mode` under the handle's order index; when a row was reached,
// the current key is built again (left empty for derived tables).
Status MoveTo(OpenTable& table, FetchMode mode, bool* found);

// The records of the table file, deleted ones included. Derived tables
// fail with "Operation not allowed on derived tables.".
StatusOr<std::int32_t> RowCount(OpenTable& table);

// The reference size without its terminator.
std::size_t RefSize(OpenTable& table);
// The reference of the current row.
StatusOr<std::string> MakeRowRef(OpenTable& table);
// Positions the cursor tree on the rows `reference` names.
Status GoToRowRef(OpenTable& table, std::string_view reference);

// Sets the order from an expression of column names joined by "+" (empty:
// no explicit order): the first index of the base table whose leading key
// columns are the named ones, in order, becomes the handle's order index
// and the controlling index of that table's cursor.
Status SetOrder(OpenTable& table, std::string_view expression);

}  // namespace quil::query
