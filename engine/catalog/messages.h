// Texts of the catalog registry, the table exports, catalog opening and
// previous-release conversion. Code and tests both use these names, so a
// changed text changes in one place. "{...}" marks where FillNames()
// puts a name.
#pragma once

#include <string_view>

namespace quil::catalog::msg {

// ---- The registry and the table exports.

// DB_LOADCATALOG, DB_OPENCATALOG, DB_CLOSECATALOG, DB_UNLOADCATALOG.
inline constexpr std::string_view kLoadWithoutFile =
    "Attempt to load a catalog without supplying the catalog file name.";
inline constexpr std::string_view kCatalogAlreadyLoaded =
    "Catalog \"{catalog}\" is already loaded.";
inline constexpr std::string_view kCatalogNotLoaded = "Catalog \"{catalog}\" has not been loaded.";
inline constexpr std::string_view kCatalogInUse =
    "Catalog \"{catalog}\" is already open and in use by another user.";
inline constexpr std::string_view kCatalogNotOpen = "Catalog \"{catalog}\" is not open.";
inline constexpr std::string_view kCatalogNotThere =
    "Catalog \"{catalog}\" does not exist or is not open.";
// Our own: a catalog that is being opened (the opening yields while it
// shows its progress) is not unloaded under it.
inline constexpr std::string_view kCatalogBeingOpened =
    "Catalog \"{catalog}\" is being opened and cannot be changed until the opening has finished.";

// The path calls.
inline constexpr std::string_view kNotADirectory = "\"{directory}\" is not a valid directory.";
inline constexpr std::string_view kTablePathAfterOpen =
    "Table \"{table}\" - table paths should be set before the catalog is opened.";
inline constexpr std::string_view kIndexPathAfterOpen =
    "Table \"{table}\" - index paths should be set before the catalog is opened.";
inline constexpr std::string_view kTableNotLoaded =
    "The table \"{table}\" does not exist in any loaded catalog.";
inline constexpr std::string_view kPathForDerived =
    "Table \"{table}\" - you are not allowed to set a path for a derived table.";
inline constexpr std::string_view kCatalogNotLoadedAll =
    "The catalog \"{catalog}\" has not been loaded.";
inline constexpr std::string_view kPathsAfterOpen =
    "Catalog \"{catalog}\" - paths must be set after the catalog has been loaded and before the "
    "catalog has been opened.";
// Our own: the path fields hold 98 characters, and a path is never cut.
inline constexpr std::string_view kPathTooLong =
    "Table \"{table}\" - the directory \"{directory}\" is longer than 98 characters.";

// DB_OPENTABLE and the table-open step.
inline constexpr std::string_view kTableNotInOpenCatalogs =
    "The table \"{table}\" does not exist in any of the opened catalogs.";
inline constexpr std::string_view kCannotOpenTable =
    "Cannot open table \"{table}\" - does not exist in any opened catalog.";
inline constexpr std::string_view kTableAlreadyOpen = "The table \"{table}\" is already open.";
inline constexpr std::string_view kSnapshotCreateError = "Error creating snapshot file.";
inline constexpr std::string_view kIndexingError = "Indexing error opening table";
inline constexpr std::string_view kErrorOpeningTable = "Error opening table.";

// DB_DROPTABLE. Our own: a table another session holds open is not dropped
// from under it.
inline constexpr std::string_view kDropTableHeldOpen =
    "Table \"{table}\" is open in another session and cannot be dropped.";

// Metadata.
inline constexpr std::string_view kColumnOutOfRange =
    "Error in \"{function}\" - column number is out of range.";

// Pack and reindex.
inline constexpr char kPackingTable[] = "Packing Table...";
inline constexpr char kRebuildingIndexes[] = "Rebuilding Indexes...";

// ---- Catalog opening.

// Busy texts.
inline constexpr char kOpeningCatalog[] = "Opening Catalog...";
inline constexpr char kRestructuringDatabase[] = "Restructuring Database...";
inline constexpr char kBuildingIndex[] = "Building index...";
// Our own: a plan reading the rows a restructure would copy.
inline constexpr char kCheckingCatalog[] = "Checking Catalog...";

// Opening.
inline constexpr std::string_view kCouldNotOpenCatalog =
    "Could not open the catalog \"{catalog}\".";
inline constexpr std::string_view kOldBackupMissing =
    "The old system catalog file (.SCO) for this database is missing.";
inline constexpr std::string_view kFullPathRequired = "Full path required.";
inline constexpr std::string_view kExtensionRequired = "File extension required.";
inline constexpr std::string_view kCatalogFileMissing = "System Catalog \"{file}\" is missing.";
inline constexpr std::string_view kErrorWritingBackup =
    "Disk error writing System Catalog \"{file}\".";
inline constexpr std::string_view kBackupDiskFull =
    "Disk error writing System Catalog \"{file}\" - disk full.";
inline constexpr std::string_view kDbaseReadError = "Disk error reading dBase file.";
inline constexpr std::string_view kDbaseFileMissing = "Cannot find the existing dBase file.";
inline constexpr std::string_view kNotADbaseFile = "The existing file is not a dBase file.";
// Our own: a name of the restructure list that does not fit its 98 characters.
inline constexpr std::string_view kRestructureNameTooLong =
    "Table \"{table}\" - the file name \"{file}\" is longer than 98 characters.";
// Our own: only base tables have files to create.
inline constexpr std::string_view kDerivedTableHasNoFiles =
    "Table \"{table}\" is a derived table and has no files of its own.";

// The plan of an opening (catalog_plan.cc): what an opening would do,
// one line each, said without doing it.
inline constexpr std::string_view kPlanNoDataFile =
    "Table \"{table}\" - the data file \"{file}\" is missing: an empty one is made.";
inline constexpr std::string_view kPlanChanged =
    "Table \"{table}\" - its columns changed since the catalog was last opened: its {rows} "
    "rows are copied into a new data file \"{file}\".";
inline constexpr std::string_view kPlanPrevious =
    "Table \"{table}\" - \"{old}\" of the previous release is converted into a new data file "
    "\"{file}\".";
inline constexpr std::string_view kPlanAdoptKept =
    "Table \"{table}\" - the data file \"{file}\" is not in the backup copy; it already has the "
    "catalog's layout and is kept as it is.";
inline constexpr std::string_view kPlanAdoptCopied =
    "Table \"{table}\" - the data file \"{file}\" is not in the backup copy: its {rows} rows are "
    "copied into a new data file laid out as the catalog says (field n into the column with "
    "id n).";
inline constexpr std::string_view kPlanColumnChanged =
    "  Column \"{column}\": {old} becomes {new}; {changed} of {rows} values change.";
inline constexpr std::string_view kPlanColumnDropped =
    "  Column \"{column}\" ({old}) is dropped: its values are lost.";
inline constexpr std::string_view kPlanColumnAdded =
    "  Column \"{column}\" ({new}) is added: every row takes its default.";
inline constexpr std::string_view kPlanCopyFails =
    "  The copy would stop at row {row}, column \"{column}\" (\"{value}\"): {reason} The "
    "opening would then change nothing.";
inline constexpr std::string_view kPlanIndexesRebuilt =
    "Table \"{table}\" - its index files are built again from the data file.";
inline constexpr std::string_view kPlanIndexMissing =
    "Table \"{table}\" - the index file \"{file}\" is missing: it is built from the data file.";
inline constexpr std::string_view kPlanBackupRewritten =
    "Catalog \"{catalog}\" - the backup copy \"{file}\" is written again from the catalog file.";
inline constexpr std::string_view kPlanBackupMissing =
    "Catalog \"{catalog}\" - the backup copy \"{file}\" is missing: it is made from the catalog "
    "file.";
inline constexpr std::string_view kPlanUnfinishedCommit =
    "Directory \"{directory}\" - a process left a commit unfinished there: it is finished "
    "first.";
// A session that reads only opens a catalog only when it needs no work.
inline constexpr std::string_view kReadOnlyNeedsWork =
    "Catalog \"{catalog}\" cannot be opened for reading only: its files need work first.";

// Previous-release conversion.
inline constexpr std::string_view kOldTableFileMissing = "Table file \"{file}\" is missing.";
inline constexpr std::string_view kSeekError = "Seek Error reading file.";
inline constexpr std::string_view kFileReadError = "File read error.";
inline constexpr std::string_view kInvalidColumnTypeOld = "Invalid column type.";
inline constexpr std::string_view kErrorConvertingOldTable =
    "Error converting old format table to dBase format.";

}  // namespace quil::catalog::msg
