// The catalog module: the catalog registry -- catalogs loaded per session
// and shared between sessions, their opening, paths, table handles and
// metadata -- and catalog opening: restructuring, converting the previous
// release's tables, creating data files and building missing index files.
// Opening copies rows through the query layer, so the module sits above it.
#pragma once

#include "catalog/catalog_open.h"  // OpenCatalog, CreateTableFiles, BuildMissingIndexes, ...
#include "catalog/messages.h"      // The module's fixed texts.
#include "catalog/registry.h"      // LoadCatalog, OpenCatalogNamed, OpenTableNamed, ...
// Not here on purpose: convert_previous.h and table_rows.h -- how an opening
// copies rows is its own business.

namespace quil::catalog {

// The catalog layer's part of library start (frame/upcalls.h): ending a
// session releases the loaded catalogs nobody else holds, and DB_DO opens
// the tables it names through the registry.
void Start();

}  // namespace quil::catalog
