// The schema text as `quil schema` prints it (the engine's listing of a
// catalog), read back by `quil create --from`, and the optional lines that
// `quil schema --full` adds for what the listing does not show.
//
// The optional lines form the last group of a table, after its keys and
// indexes, each indented by three spaces like the rest:
//
//   Index Name "CUST"              index base name (1 to 5 characters)
//   Format dBase4 NTX              data format dBase3|dBase4, index format NDX|NTX
//   Previous Extension "DAT"       previous-format data file extension
//   Character Overflows 3          1 error, 2 use the default, 3 cut
//   Numeric Overflows 1            1 error, 2 use the default
//   Conversion Errors 1            1 error, 2 use the default
//   Column Ids 1, 2, 3             one per column, in column order
//   Foreign Key Options 36, 72     one per foreign key, in key order
//   Binary Default Photo "x"       a Binary column's default (the listing shows none)
//   Expression "..."               a derived table's relational expression
//
// Absent lines take defaults: the index name from the data file name, dBase3
// with NDX, no previous extension, the engine's settings 3, 1 and 1, column
// ids 1 to n, foreign-key options 36 (restrict updates and deletes). A
// derived table cannot do without its Expression line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbcheck/catalog_file.h"

namespace quil::cli {

struct SchemaColumn {
  int line = 0;
  std::string name;
  std::int16_t type = 0;  // QXType_...
  std::int16_t width = 0;
  std::int16_t decimals = 0;
  std::string default_text;
};

struct SchemaKey {
  int line = 0;
  std::string columns;           // "A + B", as listed.
  std::string referenced_table;  // Foreign keys only.
};

struct SchemaTable {
  int line = 0;
  std::string name;
  bool derived = false;
  std::string file_name;
  std::vector<SchemaColumn> columns;
  std::optional<SchemaKey> primary_key;
  std::vector<SchemaKey> foreign_keys;
  std::vector<SchemaKey> indexes;
  // The optional lines, with the line each came from.
  std::optional<std::string> index_name;
  std::optional<std::int16_t> format;
  std::optional<std::string> previous_extension;
  std::optional<std::int16_t> character_overflows;
  std::optional<std::int16_t> numeric_overflows;
  std::optional<std::int16_t> conversion_errors;
  std::optional<std::vector<std::int32_t>> column_ids;
  int column_ids_line = 0;
  std::optional<std::vector<std::int16_t>> foreign_key_options;
  int foreign_key_options_line = 0;
  std::vector<std::pair<std::string, std::string>> binary_defaults;
  std::optional<std::string> expression;
};

struct Schema {
  std::string catalog_name;
  std::vector<SchemaTable> tables;
};

struct SchemaError {
  int line = 0;
  std::string message;
};

// Reads a schema text (CR LF or LF lines). Errors name the line they were
// found on; the schema is complete only when there are none.
Schema ParseSchemaText(std::string_view text, std::vector<SchemaError>* errors);

// The engine's listing with each table's optional lines added, from the
// facts of the catalog file the engine's interface does not hand out (index
// base names, formats, settings, column ids, foreign-key options).
std::string FullSchemaText(std::string_view listing, const dbcheck::CatalogFile& facts);

}  // namespace quil::cli
