// The definition operations: every way a schema record comes to be, used
// alike by the definition exports (a program defining a new catalog) and by
// the catalog-file reader, so a file is accepted only if each definition in
// it passes the checks a program's own would.
//
// Each operation makes its checks in a fixed order and fails with the first
// one's message; a failed operation leaves the catalog as it was, except that
// key columns named before a missing one stay in a primary key. No operation
// adds warning entries itself: a failure's message is the entry, and the
// caller adds it (with any "Error in" entry after it).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "frame/frame.h"
#include "schema/records.h"

namespace quil::schema {

// A text argument that may be absent (a null pointer from a program) as
// well as empty; several checks tell the two apart.
using OptionalText = std::optional<std::string_view>;
inline OptionalText TextArg(const char* text) {
  return text == nullptr ? std::nullopt : OptionalText(text);
}

// Fills a new catalog record: the name (1 to 8 DOS file-name characters),
// the version stamp, zeroed reserved bytes, and the catalog file's name
// split into directory (at most 98 characters) and file part (at most 12).
Status StartCatalog(CatalogRecord& catalog, OptionalText name, std::string_view file_name);

// Adds a base table. REQUIRES: `catalog` is in the handle space.
StatusOr<TableDef*> AddBaseTable(CatalogRecord& catalog, OptionalText table_name,
                                 OptionalText file_name, OptionalText index_name,
                                 std::uint16_t format, OptionalText previous_extension);

// Adds a derived table defined by a relational expression: the query
// layer, which owns relational expressions, builds its columns, keys and
// prototype cursor (frame/upcalls.h, build_derived_table), or the call fails
// with the expression's messages. REQUIRES: `catalog` is in the handle space.
StatusOr<TableDef*> AddDerivedTable(CatalogRecord& catalog, OptionalText table_name,
                                    OptionalText expression);

// Adds a column of type code `type` (1 to 7, ColumnType).
Status AddColumn(TableDef& table, OptionalText name, int type, std::int16_t width,
                 std::int16_t decimals, OptionalText default_text, std::uint32_t id);

// Sets the primary key from a column list ("A + B", SplitColumnList) and
// finds or makes the index that supports it.
Status SetPrimaryKey(TableDef& table, std::string_view columns);

// Adds a foreign key on a column list referring to the primary key of the
// table `referenced`, with the referential options (kUpdateCascade, ...).
// The referenced table need not exist yet: the consistency check looks.
Status AddForeignKey(TableDef& table, OptionalText columns, OptionalText referenced,
                     std::uint16_t options);

// Adds a user-defined index on a column list, unless an index of the table
// already has those columns as its leading key columns (then nothing is
// added, and `index_name` is not recorded). Only DB_CREATEINDEX gives a
// name.
Status AddIndex(TableDef& table, std::string_view index_name, std::string_view columns);

// The rules a catalog must meet before it is written: every base table has
// a primary key, and every foreign key refers to an existing table whose
// columns it names, without nulls in a key column. Derived tables are
// skipped.
Status CheckConsistency(const CatalogRecord& catalog);

}  // namespace quil::schema
