// Catalogs being defined: made by DB_CREATECATALOG, written (and released)
// by DB_WRITECATALOG, released unwritten when their session ends. A catalog
// being defined is listed in its session's created-catalogs list only, so
// it can be neither opened nor loaded until it is written.
#pragma once

#include "frame/frame.h"
#include "schema/define_ops.h"
#include "schema/records.h"

namespace quil::schema {

// DB_CREATECATALOG's work: refuses a catalog file that exists, starts the
// catalog, creates its file empty and lists the catalog among the session's
// created catalogs. Returns its handle.
StatusOr<Handle> CreateCatalog(frame::Session& session, OptionalText name, OptionalText file_name);

// DB_WRITECATALOG's work: writes the catalog's file (WriteCatalogFile);
// then releases the catalog. On failure the catalog stays defined. A catalog
// that no session is defining (a loaded one) fails the catalog-handle check:
// its file is not rewritten, nor its record destroyed under its users.
Status WriteCatalog(CatalogRecord& catalog);

// Destroys a catalog with everything it owns. A handle that is not a
// catalog's is ignored. The sessions' lists are the caller's to mend.
void DestroyCatalog(Handle catalog);
// Takes the catalog's handle out of every session's created-catalogs list,
// then destroys it.
void ReleaseCatalog(Handle catalog);

// The record behind a catalog handle and a table-definition handle, or the
// checks' messages.
StatusOr<CatalogRecord*> CheckCatalog(Handle catalog);
StatusOr<TableDef*> CheckTableDef(Handle table);

}  // namespace quil::schema
