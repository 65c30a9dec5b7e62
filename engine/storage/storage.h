// The storage module: data, memo, index and binary-column files, the
// transactions that make every engine call (or a session's group of calls)
// atomic and durable, and the table store that combines one table's files.
// Schema, query, catalog and report code reach storage only through what
// this header includes.
//
// One engine call runs at a time, driven by the calling program's message
// loop; processes that share files are kept apart by the commit log's locks.
#pragma once

#include "storage/binary_column_file.h"  // BinaryColumnFile: binary values, AutoKey counter.
#include "storage/block_file.h"          // BlockFile, CallScope: the call's transaction.
#include "storage/commit_log.h"          // CommitLog: commit point, recovery, locks.
#include "storage/current_session.h"     // The session storage objects report to.
#include "storage/dbf_creator.h"         // DbfCreator: new data and memo files.
#include "storage/dbf_table.h"           // DbfTable: data files record by record.
#include "storage/index_file.h"          // IndexFile: what both index formats offer.
#include "storage/io_errors.h"           // Status codes, fault codes, their texts.
#include "storage/journal.h"             // Journal: begin, commit, roll back.
#include "storage/key_expression.h"      // CompileKey, EvaluateKey.
#include "storage/memo_file.h"           // MemoFile, both layouts.
#include "storage/ndx_index.h"           // NdxIndex.
#include "storage/ntx_index.h"           // NtxIndex.
#include "storage/pack.h"                // Pack, Reindex of a table store.
#include "storage/page_cache.h"          // Transactions of sessions, exclusive work.
#include "storage/record_blocks.h"       // ReadAhead: walks read the data file in blocks.
#include "storage/table_store.h"         // TableStore: one open table, its indexes.
// Not here on purpose: messages.h -- the module's texts are its own business;
// dbf_format.h and le_bytes.h -- how the files are laid out; index_page.h
// and key_sorter.h -- how index pages are laid out and built.

namespace quil::storage {

// The storage layer's part of library start (frame/upcalls.h): ending a
// session rolls back its transaction.
void Start();

}  // namespace quil::storage
