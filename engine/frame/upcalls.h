// Upcalls: every call a lower layer makes into a higher one, declared in one
// place. Calls go down, never up -- except these, where the work a lower
// layer starts belongs to a layer above it (ending a session closes its
// tables; defining a derived table parses with the query layer).
//
// Each module's Start() fills its part and nothing else fills them: library
// start (engine/quilbase.cc) runs every Start() in layer order before the
// first session, and the tests, benchmarks and fuzz targets run the same
// start, so what a call does never depends on which call ran first or which
// objects a program linked.
#pragma once

#include <functional>
#include <string_view>

#include "frame/handle_space.h"
#include "frame/status.h"

// Records of a higher layer that some calls pass through; the frame only
// names them.
namespace quil::schema {
class CatalogRecord;
class TableDef;
}  // namespace quil::schema

namespace quil::frame {

class Session;

struct Upcalls {
  // ---- Ending a session (DB_EXIT), in the order it makes them.

  // Query: closes and frees the record behind a table handle of the session.
  std::function<void(Session& session, Handle table)> close_table;
  // Catalog: releases a loaded catalog no other session holds -- closes
  // every table handle on its tables and destroys it, unless an opening of
  // it is in progress (the opening destroys it when it ends).
  std::function<void(Session& session, Handle catalog)> release_loaded_catalog;
  // Schema: destroys a catalog the session defined and never wrote.
  std::function<void(Session& session, Handle catalog)> release_defined_catalog;
  // Storage: rolls back the session's open transaction.
  std::function<void(Session& session)> roll_back;

  // ---- What the schema layer asks.

  // Query: whether `user` holds a table handle on `table`.
  std::function<bool(Handle user, const schema::TableDef& table)> holds_table_open;
  // Query: builds the new derived definition `table` from `expression` over
  // the tables of `catalog` (DB_DEFINEDERIVEDTABLE, catalog loading).
  std::function<Status(schema::CatalogRecord& catalog, schema::TableDef& table,
                       std::string_view expression)>
      build_derived_table;

  // ---- What the query layer asks.

  // Catalog: DB_DO's table-open step -- a new table handle on the table
  // named `name` in an open catalog, listed in the session's open tables.
  std::function<StatusOr<Handle>(Session& session, std::string_view name)> open_table_named;

  // Whether every call above is filled; library start checks it.
  bool complete() const;
};

// The process's upcalls: filled by the modules' Start()s, read by the
// layers below them.
Upcalls& TheUpcalls();

}  // namespace quil::frame
