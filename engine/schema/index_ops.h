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

// DB_CREATEINDEX from its arguments: the checks of the names, the lookups,
// then CreateIndexOn.
Status CreateIndex(frame::Session& session, OptionalText catalog, OptionalText table,
                   OptionalText index_name, OptionalText columns);

Status DropIndex(OptionalText catalog, OptionalText table, OptionalText index_name);

}  // namespace quil::schema
