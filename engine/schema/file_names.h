// The names of a table's files, derived from its definition and its
// catalog's directory. A directory that does not end in a separator gets
// "/"; an empty one stays empty, so the name is relative to the current
// directory (never the root).
#pragma once

#include <string>

#include "schema/records.h"

namespace quil::schema {

// The data file: table path (or the catalog's directory) + file name.
std::string DataFileName(const CatalogRecord& catalog, const TableDef& table);

// The index file numbered `number`: index path (or table path, or the
// catalog's directory) + index name + the number in three digits + ".NTX"
// for the NTX format or ".NDX" otherwise, e.g. CUST002.NDX.
std::string IndexFileName(const CatalogRecord& catalog, const TableDef& table, int number);
// The same name without its extension: what the index creators take.
std::string IndexFileStem(const CatalogRecord& catalog, const TableDef& table, int number);

// The previous release's own index file: the same directory, the first 8
// characters of the table name, "." and the number in three digits.
std::string PreviousFormatIndexFileName(const CatalogRecord& catalog, const TableDef& table,
                                        int number);

}  // namespace quil::schema
