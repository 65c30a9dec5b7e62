// Pack and reindex of an open table store.
//
// Pack removes the rows marked deleted from the data file for good: the
// live rows, in their order, make a new data file ending with 0x1A right
// after the last of them, the memo blocks of the rows packed away go back to
// the memo file (dBase IV memo files reuse them), and every index is
// rebuilt from its own order for the rows that stay. The new files replace
// the old ones in one commit: a pack that fails, or a process that dies
// during one, leaves the table as it was before it.
//
// Reindex rebuilds every open index from the data file: each is taken out
// of its slot, created again with its name and key expression and opened
// into the lowest free slot, so indexes in slots 1..n stay in slots 1..n;
// deleted rows are included like any other. The order current before is
// current again, positioned on the current row.
//
// Both replace whole files, so both need the table's files to themselves
// (refused while another program has the directory open) and are refused
// while the table store takes part in a session's transaction.
#pragma once

#include "frame/frame.h"
#include "storage/table_store.h"

namespace quil::storage {

Status Pack(TableStore& store);
Status Reindex(TableStore& store);

}  // namespace quil::storage
