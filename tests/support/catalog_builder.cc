/*
 * Turns table descriptions into a catalog file through the engine's DB_ calls. WriteCatalog
 * creates the catalog, has DefineTable add the tables in the order given, and writes the file
 * last. The first call that fails ends the work, and its name travels back as the result, so after
 * a failed definition nothing is written.
 */
#include "tests/support/catalog_builder.h"

namespace quil::test {
namespace {

// Defines one table; "" or the call that failed.
std::string DefineTable(QXUSER user, QXCATALOG catalog, const TableSpec& spec) {
  // Ends the failure texts, as in "DB_DEFINEPK CUSTNO of CUST".
  const std::string of = " of " + spec.name;
  const QXTABLEDEF table =
      DB_DEFINETABLE(user, catalog, spec.name.c_str(), spec.file.c_str(), spec.index.c_str(),
                     static_cast<int16_t>(spec.format), spec.previous_extension.c_str());
  if (table == 0) return "DB_DEFINETABLE " + spec.name;
  // Counts every column, also those with an id of their own: ids 0, 7, 0 in the spec are defined
  // as 1, 7, 3.
  std::int32_t position = 0;
  for (const ColumnSpec& column : spec.columns) {
    ++position;
    const std::int32_t id = column.id != 0 ? column.id : position;
    if (DB_DEFINECOLUMN(user, table, column.name.c_str(), static_cast<int16_t>(column.type),
                        column.width, column.decimals, column.default_text.c_str(), id) != 1)
      return "DB_DEFINECOLUMN " + column.name + of;
  }
  // Keys and indexes name columns by their text, so they follow the column loop.
  if (!spec.primary_key.empty() && DB_DEFINEPK(user, table, spec.primary_key.c_str()) != 1)
    return "DB_DEFINEPK " + spec.primary_key + of;
  for (const ForeignKeySpec& key : spec.foreign_keys) {
    if (DB_DEFINEFK(user, table, key.columns.c_str(), key.referenced_table.c_str(), key.options) !=
        1)
      return "DB_DEFINEFK " + key.columns + of;
  }
  for (const std::string& index : spec.indexes) {
    if (DB_DEFINEINDEX(user, table, index.c_str()) != 1) return "DB_DEFINEINDEX " + index + of;
  }
  // The three settings are sent for every table, even when the spec keeps its defaults 3, 1, 1.
  if (DB_SETCHARACTEROVERFLOWS(user, table, spec.character_overflows) != 1)
    return "DB_SETCHARACTEROVERFLOWS" + of;
  if (DB_SETNUMERICOVERFLOWS(user, table, spec.numeric_overflows) != 1)
    return "DB_SETNUMERICOVERFLOWS" + of;
  if (DB_SETCONVERSIONERRORS(user, table, spec.conversion_errors) != 1)
    return "DB_SETCONVERSIONERRORS" + of;
  return "";
}

}  // namespace

std::string WriteCatalog(QXUSER user, const std::string& name, const std::string& file,
                         const std::vector<TableSpec>& tables) {
  const QXCATALOG catalog = DB_CREATECATALOG(user, name.c_str(), file.c_str());
  if (catalog == 0) return "DB_CREATECATALOG " + name;
  for (const TableSpec& table : tables) {
    if (std::string failed = DefineTable(user, catalog, table); !failed.empty()) return failed;
  }
  if (DB_WRITECATALOG(user, catalog) != 1) return "DB_WRITECATALOG " + name;
  return "";
}

}  // namespace quil::test
