// dbcheck: the engine's files read from their bytes alone, by code that
// shares nothing with the engine's storage layer. A reader here reports
// what the file says and which rules of its layout it breaks; judging the
// contents against other files (keys against the data file's records,
// counters against the data) is its caller's business.
//
//   files.h         a file held in memory with bounds-checked little-endian
//                   fields; file names found without regard to letter case
//   catalog_file.h  the system catalog file: tables, settings, columns,
//                   keys, indexes and the index list the engine makes
//   index_file.h    NDX and NTX files: header, the tree walked from its
//                   root, the layout rules broken, the entries in order
//
// Readers of other files (data, memo, binary-column) belong here when a
// second user needs them; today only quil check reads those
// (tools/quil/check/table_check.h).
#pragma once

#include "dbcheck/catalog_file.h"  // ReadCatalogFile, CatalogTable.
#include "dbcheck/files.h"         // FileBytes, ReadWholeFile, FindFile.
#include "dbcheck/index_file.h"    // ReadIndex, IndexTree.
