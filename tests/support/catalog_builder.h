// Catalogs for tests, defined and written through the definition exports
// from a short description, as a program makes its catalog (every member
// has a default, so designated initialisers name only what matters):
//
//   const std::string failed = test::WriteCatalog(user_, "SHOP", dir_.file("SHOP.SC"),
//       {{.name = "CUST", .file = "CUST.DBF", .index = "CU",
//         .columns = {{"CUSTNO", QXType_Character, 4}, {"NAME", QXType_Character, 10}},
//         .primary_key = "CUSTNO"}});
//   ASSERT_EQ(failed, "") << what the session reported;
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/include/quilbase.h"

namespace quil::test {

struct ColumnSpec {
  std::string name{};
  int type = QXType_Character;
  std::int16_t width = 0;
  std::int16_t decimals = 0;
  std::string default_text{};
  std::int32_t id = 0;  // 0: the column's position in its table, counting from 1.
};

struct ForeignKeySpec {
  std::string columns{};  // "A + B".
  std::string referenced_table{};
  std::int16_t options = 0;  // QXFK_...
};

struct TableSpec {
  std::string name{};
  std::string file{};
  std::string index = "IX";
  std::uint16_t format = QXFormat_dBase4 + 256 * QXIndex_NDX;
  std::vector<ColumnSpec> columns{};
  std::string primary_key{};  // Empty: none defined.
  std::vector<ForeignKeySpec> foreign_keys{};
  std::vector<std::string> indexes{};  // Column lists.
  // The engine's defaults: cut, error, error.
  std::int16_t character_overflows = 3;
  std::int16_t numeric_overflows = 1;
  std::int16_t conversion_errors = 1;
  std::string previous_extension{};
};

// Creates catalog `name` with its file at `file` (which must not exist),
// defines `tables` in order and writes the catalog. Returns "" when every
// call succeeded, else the call that failed ("DB_DEFINECOLUMN NAME of
// CUST"); the session's warnings say why.
std::string WriteCatalog(QXUSER user, const std::string& name, const std::string& file,
                         const std::vector<TableSpec>& tables);

}  // namespace quil::test
