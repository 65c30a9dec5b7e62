// Indexes of loaded catalogs: DB_CREATEINDEX's and DB_DROPINDEX's work on
// the definitions in memory, and the key expression an index file is built
// from. The catalog file is not rewritten: a program that wants an index
// kept defines it in the catalog.
#pragma once

#include <string>

#include "frame/frame.h"
#include "schema/define_ops.h"
#include "schema/records.h"

namespace quil::schema {

// The key expression of an index file, from the index's key columns in
// order: Character and Logical columns give their field name, Numeric and
// AutoKey "STR(field)", Date "DTOC(field)", joined by "+"; e.g. A+STR(B).
// Memo and Binary columns, and expressions of 256 characters or more, fail.
StatusOr<std::string> IndexKeyExpression(const IndexDef& index);

// The first loaded catalog named `name` (letter case ignored), searching
// the sessions in registry order and each one's loaded catalogs in order;
// nullptr when none.
CatalogRecord* FindLoadedCatalog(std::string_view name);

// The catalog-side steps of DB_CREATEINDEX once catalog and table are
// found: refuses when the session holds the table open, adds the index (with
// its name) and numbers the table's indexes 1 to n. The index file is built
// the next time the table is opened. A failure of the index itself is added
// to the session's warnings and followed by "Error in "DB_CreateIndex".".
Status CreateIndexOn(frame::Session& session, TableDef& table, std::string_view index_name,
                     std::string_view columns);
// DB_CREATEINDEX from its arguments: the checks of the names, the lookups,
// then CreateIndexOn.
Status CreateIndex(frame::Session& session, OptionalText catalog, OptionalText table,
                   OptionalText index_name, OptionalText columns);

// The catalog-side steps of DB_DROPINDEX once catalog and table are found:
// refuses while any session holds the table open (its cursors read the
// index file); otherwise removes the first index named `index_name`
// (letter case ignored), deletes its file (named by its number before the
// removal) and releases it. Succeeds when no index has the name.
Status DropIndexFrom(const CatalogRecord& catalog, TableDef& table, std::string_view index_name);
Status DropIndex(OptionalText catalog, OptionalText table, OptionalText index_name);

}  // namespace quil::schema
