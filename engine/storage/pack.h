// Pack and reindex of an open table store.
//
// Pack removes the rows marked deleted from the data file for good: the
// live rows move down, in their order, over the gaps (in large runs of
// reads and writes), the memo blocks of the rows packed away go back to the
// memo file (dBase IV memo files reuse them), the file ends with 0x1A right
// after the last live row, and every index is rebuilt. A pack that fails
// half-way leaves the rows moved so far moved but the file not yet cut; the
// rows after them are still valid records.
//
// Reindex rebuilds every open index from the data file: each is taken out
// of its slot, created again with its name and key expression and opened
// into the lowest free slot, so indexes in slots 1..n stay in slots 1..n;
// deleted rows are included like any other. The order current before is
// current again, positioned on the current row.
//
// Both rebuild index files outside the journal, so both are refused while
// the table store takes part in a transaction.
#pragma once

#include "frame/frame.h"
#include "storage/table_store.h"

namespace quil::storage {

Status Pack(TableStore& store);
Status Reindex(TableStore& store);

}  // namespace quil::storage
