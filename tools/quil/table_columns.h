// The visible columns of an open table as quil reads them through the C
// interface, and lookup of a column by the name a person typed.
//
// Two position lists meet here: the value calls (DB_GETTEXT_POS and its
// sisters) and DB_COLUMNNAME count the visible columns, while DB_COLUMNPOS,
// DB_COLUMNTYPE and DB_COLUMNWIDTH count the definition's position list,
// which on a derived table with a PROJECT also holds the hidden columns.
// Each column keeps both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quilbase.h"

namespace quil::cli {

struct TableColumn {
  std::string name;       // As stored ("number").
  std::string qualified;  // "srvca.number".
  std::int16_t visible_position = 0;
  std::int16_t definition_position = 0;
  std::int16_t type = 0;
  std::int16_t width = 0;
};

// Every visible column of `table` in its order, or nullopt after the
// engine's report.
std::optional<std::vector<TableColumn>> VisibleColumns(QXUSER user, QXTABLE table);

// The column named `name` (plain or "Table.Column", letter case ignored),
// or nullptr with `error` set: 'Column "Age" does not exist in table
// "Customer".' or the ambiguity of a plain name two columns share.
const TableColumn* FindColumn(const std::vector<TableColumn>& columns, const std::string& name,
                              const std::string& table, std::string* error);

}  // namespace quil::cli
