// The catalog module: catalog opening -- restructuring, converting the
// previous release's tables, creating data files and building missing index
// files. It copies rows through the query layer, so it sits above it.
#pragma once

#include "catalog/catalog_open.h"  // OpenCatalog, CreateTableFiles, BuildMissingIndexes, ...
#include "catalog/messages.h"      // The module's fixed texts.
// Not here on purpose: convert_previous.h and table_rows.h -- how an opening
// copies rows is its own business.
