/*
 * Builds the path names of a table's data and index files by joining the first non-empty directory
 * of a fallback list to a base name, adding a number for index files; the disk is not touched.
 */
#include "schema/file_names.h"

#include <cstdio>
#include <string_view>

namespace quil::schema {
namespace {

std::string WithSeparator(std::string_view directory) {
  std::string out(directory);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  return out;
}

std::string FirstNonEmpty(std::string_view a, std::string_view b, std::string_view c) {
  return WithSeparator(!a.empty() ? a : !b.empty() ? b : c);
}

// Pads to at least three digits: 2 gives "002", while 1000 keeps all four.
std::string ThreeDigits(int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return digits;
}

std::string IndexDirectory(const CatalogRecord& catalog, const TableDef& table) {
  return FirstNonEmpty(table.index_path(), table.table_path(), catalog.directory());
}

}  // namespace

std::string DataFileName(const CatalogRecord& catalog, const TableDef& table) {
  // With both directories empty, the bare file name is returned.
  return FirstNonEmpty(table.table_path(), catalog.directory(), "") + table.file_name();
}

std::string IndexFileStem(const CatalogRecord& catalog, const TableDef& table, int number) {
  return IndexDirectory(catalog, table) + table.index_name() + ThreeDigits(number);
}

std::string IndexFileName(const CatalogRecord& catalog, const TableDef& table, int number) {
  const char* extension = IndexFormat(table.format()) == kIndexNtx ? ".NTX" : ".NDX";
  return IndexFileStem(catalog, table, number) + extension;
}

std::string PreviousFormatIndexFileName(const CatalogRecord& catalog, const TableDef& table,
                                        int number) {
  // Shorter table names are kept whole; CUSTOMERS with number 2 gives CUSTOMER.002.
  return IndexDirectory(catalog, table) + table.name().substr(0, 8) + "." + ThreeDigits(number);
}

}  // namespace quil::schema
