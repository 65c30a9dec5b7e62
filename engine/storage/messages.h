// Texts this module shows to people. Code and tests both use these names, so a
// changed text changes in one place.
#pragma once

#include <string_view>

namespace quil::storage::msg {

// ---- Files: block file, journal, data, memo and binary column files ----------

// The file layer. "{code}" is a status code without a text of its own.
inline constexpr std::string_view kFileIoError = "File I/O error {code}";
// A fault raised through a file object's Error: "{code}" its number,
// "{file}" the file's name, "{reason}" one of the reasons below.
inline constexpr std::string_view kStorageFault =
    "Storage fault {code} in file \"{file}\": {reason}.";
inline constexpr std::string_view kFaultFileNotFound = "the file does not exist";
inline constexpr std::string_view kFaultNotADataFile = "not a data file of a known version";
inline constexpr std::string_view kFaultNoMemoLayout =
    "its memo layout (version byte F5) cannot be read or written";
inline constexpr std::string_view kFaultBadHeader = "the header does not describe the records";
inline constexpr std::string_view kFaultBadIndex = "the index file breaks its page layout";
inline constexpr std::string_view kFaultRecordNumber = "invalid record number";
inline constexpr std::string_view kFaultNoSuchColumn = "no column of that name";
inline constexpr std::string_view kFaultColumnType = "the column has another type";
inline constexpr std::string_view kFaultMemoBlock =
    "a memo text does not start with its block header";
inline constexpr std::string_view kFaultMemoPastEnd =
    "a memo text starts past the end of the memo file";
inline constexpr std::string_view kFaultKeyColumn = "a key expression names no column of the table";
inline constexpr std::string_view kFaultOther = "internal inconsistency";

// Data files. "{column}" is the column's name, "{value}" the refused text.
inline constexpr std::string_view kValueTooWide =
    "Column \"{column}\" cannot hold \"{value}\": it is {width} characters wide.";
inline constexpr std::string_view kNotANumber =
    "Column \"{column}\" cannot hold a number that is not finite.";
inline constexpr std::string_view kBadColumn =
    "Column \"{column}\" cannot be created: type {type}, width {width}, decimals {decimals}.";
inline constexpr std::string_view kTooManyColumns =
    "Table \"{table}\" cannot be created: its records would be longer than 65535 bytes or have "
    "more than 2046 columns.";

// The transaction journal. "{name}" is the file name as the file object
// opened it.
inline constexpr std::string_view kTxAlreadyInProgress = "A transaction is already in progress.";
inline constexpr std::string_view kTxNotInProgress = "A transaction is not currently in progress.";
inline constexpr std::string_view kTxOutOfMemory = "Out of memory.";
inline constexpr std::string_view kTxOutOfMemoryBox = "Out of memory";
inline constexpr std::string_view kTxErrorCaption = "Error";
inline constexpr std::string_view kTxBadFileHandle = "Transaction file handle is invalid.";
inline constexpr std::string_view kTxEmptyName = "Empty file name in transaction.";
inline constexpr std::string_view kTxTooManyFiles = "Maximum number of files in transaction.";
inline constexpr std::string_view kTxEnrolOutOfMemory =
    "Out of memory. Transaction has been rolled back.";
inline constexpr std::string_view kTxFileMissing =
    "File \"{name}\" does not exist. Transaction has been rolled back.";
inline constexpr std::string_view kTxChangeTableOutOfMemory =
    "Not enough memory for this transaction. Transaction has been rolled back.";
inline constexpr std::string_view kTxDataMoveError =
    "Data move error. Transaction has been rolled back.";
inline constexpr std::string_view kTxSeekError =
    "Seek error in file \"{name}\". Transaction has been rolled back.";
inline constexpr std::string_view kTxDiskFull =
    "Error writing file \"{name}\" - disk full. Transaction has been rolled back.";
inline constexpr std::string_view kTxWriteError =
    "Write error in file \"{name}\". Transaction has been rolled back.";
// A session's transaction whose commit failed stays in progress, and no file
// changed: the texts say so instead of a rollback that did not happen.
inline constexpr std::string_view kTxDiskFullKept =
    "Error writing file \"{name}\" - disk full. Nothing was written; the transaction is still "
    "in progress.";
inline constexpr std::string_view kTxWriteErrorKept =
    "Write error in file \"{name}\". Nothing was written; the transaction is still in "
    "progress.";
inline constexpr std::string_view kTxInvalidDataHandle =
    "Invalid transaction data handle. Transaction has been rolled back.";

// The binary column file.
inline constexpr std::string_view kBinFullPathRequired = "Full path required in BinFile.AddData.";
inline constexpr std::string_view kBinInvalidPath = "Invalid path required in BinFile.AddData.";
inline constexpr std::string_view kBinDiskFull = "Disk full.";
inline constexpr std::string_view kBinWriteError = "File error writing binary file.";
inline constexpr std::string_view kBinWriteDiskFull = "File error writing binary file - disk full.";
inline constexpr std::string_view kBinReadError = "File error reading binary file.";
inline constexpr std::string_view kBinUnreachableBlocks = "Unreachable blocks in binary file.";
inline constexpr std::string_view kBinUnexpectedEnd = "Unexpected end of blocks in binary file.";
inline constexpr std::string_view kBinSeekError = "Seek error reading binary file.";
inline constexpr std::string_view kBinMissing = "Missing binary file.";
inline constexpr std::string_view kBinCreateError = "File error creating binary file.";
inline constexpr std::string_view kBinCreateDiskFull =
    "File error creating binary file - disk full.";
// A reference whose blocks lie outside the file or that cannot end.
inline constexpr std::string_view kBinBadReference = "Invalid reference to binary data.";

// ---- end of the files section ------------------------------------------------

// ---- Indexes: key expressions, key sorter, NDX and NTX files ----------------

// The box shown when the header of an NDX file cannot be written while a page
// splits.
inline constexpr std::string_view kIndexingFault = "A dBase indexing fault has occurred.";
inline constexpr std::string_view kIndexingFaultCaption = "Error";
// Create refuses keys and expressions an index file cannot hold. "{limit}"
// is the format's limit.
inline constexpr std::string_view kIndexKeyTooLong =
    "An index key may have at most {limit} characters.";
inline constexpr std::string_view kIndexKeyEmpty = "An index key needs at least one column.";
inline constexpr std::string_view kIndexExpressionTooLong =
    "An index key expression may have at most {limit} characters.";

// ---- end of the indexes section ----------------------------------------------

// ---- Table store, linked list, pack and reindex -------------------------------

// Find key: any failure of the search adds this entry after the cause.
inline constexpr std::string_view kSearchIndexFailed = "Error searching index for key value.";
// Open table: not even the table store's own record fits in memory.
inline constexpr std::string_view kStoreOutOfMemory = "Out of memory.";
// Pack, reindex and create index rebuild index files outside the journal, so
// a rollback could not take them back; they wait for the transaction's end.
// "{table}" is the table's alias.
inline constexpr std::string_view kStoreInTransaction =
    "Table \"{table}\" cannot be packed or indexed while a transaction is in progress.";
// Work that replaces a table's files while another program has them open.
inline constexpr std::string_view kStoreInUse =
    "Table \"{table}\" is in use by another program: packing, reindexing and building "
    "indexes need its files to itself.";
// Create index with every slot taken.
inline constexpr std::string_view kStoreTooManyIndexes =
    "Table \"{table}\" cannot have more than 64 open indexes.";

// A call that may not write (a session that reads only) finds that a
// process left work unfinished in the directory of the files it reads.
inline constexpr std::string_view kUnfinishedCommit =
    "The files in \"{directory}\" hold a commit that a process left unfinished: an opening "
    "that may write finishes it before they can be read.";

// ---- end of the table store section -------------------------------------------

}  // namespace quil::storage::msg
