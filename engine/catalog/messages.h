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

// Previous-release conversion.
inline constexpr std::string_view kOldTableFileMissing = "Table file \"{file}\" is missing.";
inline constexpr std::string_view kSeekError = "Seek Error reading file.";
inline constexpr std::string_view kFileReadError = "File read error.";
inline constexpr std::string_view kInvalidColumnTypeOld = "Invalid column type.";
inline constexpr std::string_view kErrorConvertingOldTable =
    "Error converting old format table to dBase format.";

}  // namespace quil::catalog::msg
