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
#include <string_view>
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
  std::string default_text;  // What an empty field of an import gives it (ReadDefaults).
};

// Every visible column of `table` in its order, or nullopt after the
// engine's report.
std::optional<std::vector<TableColumn>> VisibleColumns(QXUSER user, QXTABLE table);

// The column named `name` (plain or "Table.Column", letter case ignored),
// or nullptr with `error` set: 'Column "Age" does not exist in table
// "Customer".' or the ambiguity of a plain name two columns share.
const TableColumn* FindColumn(const std::vector<TableColumn>& columns, const std::string& name,
                              const std::string& table, std::string* error);

// Every column's default_text; the table must stand on a row (the engine
// asks that of DB_GETDEFAULT_POS). False after the engine's report.
bool ReadDefaults(QXUSER user, QXTABLE table, std::vector<TableColumn>* columns);

// How a Binary column's value reads as text: its size ("(12 bytes)", for
// people) or its bytes as hexadecimal digits (for a file that is read
// back).
enum class BinaryForm { kSize, kHex };

// The value of `column` in the row the table stands on: Character text
// without the field's trailing blanks, Numeric and AutoKey text without
// blanks around it, a Date as YYYYMMDD ("" for none), a Logical as stored,
// a Memo whole (of any length), a Binary as `binary` says ("" when empty).
// nullopt after the engine's report.
std::optional<std::string> ReadCell(QXUSER user, QXTABLE table, const TableColumn& column,
                                    BinaryForm binary);

// Hexadecimal digits of bytes, two per byte, and back (nullopt for text
// that is not an even number of hexadecimal digits).
std::string HexOf(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::string_view digits);

}  // namespace quil::cli
