// Texts of catalog opening and previous-release conversion. Code and tests
// both use these names, so a changed text changes in one place. "{...}"
// marks where schema::FillNames() puts a name.
#pragma once

#include <string_view>

namespace quil::catalog::msg {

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
// Our own: a commit step that failed (its cause is the file layer's code).
inline constexpr std::string_view kCommitFailed =
    "Error {code} replacing \"{target}\" by \"{temporary}\"; the files are as they were.";

// Previous-release conversion.
inline constexpr std::string_view kOldTableFileMissing = "Table file \"{file}\" is missing.";
inline constexpr std::string_view kSeekError = "Seek Error reading file.";
inline constexpr std::string_view kFileReadError = "File read error.";
inline constexpr std::string_view kInvalidColumnTypeOld = "Invalid column type.";
inline constexpr std::string_view kErrorConvertingOldTable =
    "Error converting old format table to dBase format.";

}  // namespace quil::catalog::msg
