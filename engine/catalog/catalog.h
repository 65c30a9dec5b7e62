// The catalog module, schema half: the schema records and their definition
// operations, the system catalog file, schema text, indexes of loaded
// catalogs and catalogs being defined.
#pragma once

#include "catalog/catalog_file.h"  // ReadCatalog, WriteCatalogFile, CatalogFileBytes.
#include "catalog/catalog_open.h"  // OpenCatalog, CreateTableFiles, ... (quil_catalog_open).
#include "catalog/catalogs.h"      // CreateCatalog, WriteCatalog, ReleaseCatalog, checks.
#include "catalog/define_ops.h"    // StartCatalog, AddBaseTable, ..., CheckConsistency.
#include "catalog/file_names.h"    // DataFileName, IndexFileName.
#include "catalog/index_ops.h"     // CreateIndex, DropIndex, IndexKeyExpression.
#include "catalog/messages.h"      // The module's fixed texts.
#include "catalog/schema.h"        // CatalogRecord, TableDef, ColumnDef, IndexDef, ...
#include "catalog/schema_text.h"   // SchemaText, WriteSchemaTextFile.
// Not here on purpose: field_bytes.h -- the catalog file's byte helpers are
// the reader's and writer's own.
