// The schema module: the schema records and their definition operations,
// the system catalog file, schema text, indexes of loaded catalogs, catalogs
// being defined, and the lock that keeps two processes from opening or
// writing one catalog file at once. Nothing here opens a table: the query
// layer reads tables through these records, and the catalog layer above it
// opens catalogs.
#pragma once

#include "schema/catalog_file.h"  // ReadCatalog, WriteCatalogFile, CatalogFileBytes.
#include "schema/catalog_lock.h"  // CatalogLock: the lock across processes.
#include "schema/catalogs.h"      // CreateCatalog, WriteCatalog, ReleaseCatalog, checks.
#include "schema/define_ops.h"    // StartCatalog, AddBaseTable, ..., CheckConsistency.
#include "schema/file_names.h"    // DataFileName, IndexFileName.
#include "schema/index_ops.h"     // CreateIndex, DropIndex, IndexKeyExpression.
#include "schema/messages.h"      // The module's fixed texts.
#include "schema/records.h"       // CatalogRecord, TableDef, ColumnDef, IndexDef, ...
#include "schema/schema_text.h"   // SchemaText, WriteSchemaTextFile, PrintSchemaText.
// Not here on purpose: field_bytes.h -- the catalog file's byte helpers are
// the reader's and writer's own.

namespace quil::schema {

// The schema layer's part of library start (frame/upcalls.h): ending a
// session destroys the catalogs it defined and never wrote.
void Start();

}  // namespace quil::schema
