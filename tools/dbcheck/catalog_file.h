// The system catalog file read from its bytes: every table record with its
// names, formats, settings, columns, keys and user-defined indexes, and the
// index list the engine makes from them when it reads the file (the primary
// key's index first, then the foreign keys', then the user-defined ones,
// each only when no earlier index leads with the same columns).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quil::dbcheck {

// Column type codes of the catalog.
enum ColumnType : int {
  kCharacter = 1,
  kNumeric = 2,
  kDate = 3,
  kAutoKey = 4,
  kMemo = 5,
  kLogical = 6,
  kBinary = 7,
};

struct CatalogColumn {
  int type = 0;
  std::string name;
  uint32_t id = 0;
  int width = 0;  // The data file field's: Date 8, Memo 10, Logical 1, Binary 12.
  int decimals = 0;
  std::string default_text;  // Empty for AutoKey columns, which store none.
};

// A column list of a key or an index: positions in CatalogTable::columns,
// in key order.
struct CatalogIndex {
  std::vector<int> columns;
};

struct CatalogForeignKey {
  std::vector<int> columns;
  uint16_t options = 0;
  std::string referenced_table;
};

struct CatalogTable {
  int kind = 0;          // 1 base table, 2 derived table.
  int data_format = 0;   // 2 dBase III, 5 dBase IV.
  int index_format = 0;  // 1 NDX, 2 NTX.
  std::string name;
  std::string index_name;
  std::string file_name;
  std::string previous_extension;
  std::string expression;  // A derived table's relational expression.
  // Base tables from here on.
  int16_t character_overflows = 0;
  int16_t numeric_overflows = 0;
  int16_t conversion_errors = 0;
  std::vector<CatalogColumn> columns;
  CatalogIndex primary_key;  // No columns: the table has none.
  std::vector<CatalogForeignKey> foreign_keys;
  std::vector<CatalogIndex> user_indexes;  // As stored, in index order.
  std::vector<CatalogIndex> indexes;       // The engine's list: index n is indexes[n - 1].
};

struct CatalogFile {
  std::string name;
  std::string directory;  // Ends in "/" (or is empty for the current one).
  std::vector<CatalogTable> tables;
};

// Reads `path`; on failure returns false with the reason in `error`.
bool ReadCatalogFile(const std::string& path, CatalogFile* catalog, std::string* error);

// The field name of a column in the data file: its first 10 characters in
// upper case.
std::string FieldName(const CatalogColumn& column);

// The key expression the engine writes into an index file over `index`:
// Character and Logical columns by field name, Numeric and AutoKey ones in
// STR(), Date ones in DTOC(), joined by "+".
std::string KeyExpression(const CatalogTable& table, const CatalogIndex& index);

// The index file name of index `number` (1-based): index name, the number
// in three digits, ".NDX" or ".NTX".
std::string IndexFileName(const CatalogTable& table, int number);

}  // namespace quil::dbcheck
