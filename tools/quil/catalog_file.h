// The facts of a system catalog file that the engine's interface does not
// hand out: each table's index base name, data and index format,
// previous-format extension, overflow and conversion settings, column ids,
// foreign-key options and a derived table's relational expression. quil
// reads them (never writes) for `schema --full` and `tables`; everything
// else it learns through the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quil::cli {

struct ColumnFacts {
  std::int16_t type = 0;
  std::string name;
  std::uint32_t id = 0;
  std::string default_text;
};

struct ForeignKeyFacts {
  std::string columns;
  std::uint16_t options = 0;
  std::string referenced_table;
};

struct TableFacts {
  std::uint16_t kind = 0;  // 1 base table, 2 derived table.
  std::uint16_t format = 0;
  std::string name;
  std::string index_name;
  std::string file_name;
  std::string previous_extension;
  std::string expression;
  std::int16_t character_overflows = 0;
  std::int16_t numeric_overflows = 0;
  std::int16_t conversion_errors = 0;
  std::vector<ColumnFacts> columns;
  std::vector<ForeignKeyFacts> foreign_keys;
};

struct CatalogFacts {
  std::string name;
  std::vector<TableFacts> tables;
};

// Reads the catalog file at `path` (Windows-1252); nullopt when it cannot be
// read or is not a catalog of the current layout.
std::optional<CatalogFacts> ReadCatalogFacts(const std::string& path);

}  // namespace quil::cli
