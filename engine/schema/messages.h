// Texts the schema layer shows to people. Code and tests both use these
// names, so a changed text changes in one place. "{...}" marks where Fill()
// or FillNames() (frame/text_util.h) puts a name.
#pragma once

#include <string_view>

namespace quil::schema::msg {

// Start catalog.
inline constexpr std::string_view kCatalogNameMissing =
    "Name of the Catalog has not been specified.";
// The limit is kCatalogNameSize (9) less the terminator; a change of that size has to be repeated
// in this text.
inline constexpr std::string_view kCatalogNameLength =
    "Catalog name must be at least 1 and not more than 8 characters in length.";
inline constexpr std::string_view kCatalogNameCharacters =
    "Catalog name must contain only valid DOS file-name characters.";
// Our own: the catalog file name's parts have fields of 98 and 12 characters.
inline constexpr std::string_view kCatalogDirectoryTooLong =
    "Catalog \"{catalog}\" - the directory of the catalog file \"{file}\" is longer than 98 "
    "characters.";
// The limit is kFileNameSize (13) less the terminator. Only the part after the last separator
// counts: for "C:\DATA\SALES.CAT" that is "SALES.CAT", 9 characters.
inline constexpr std::string_view kCatalogFilePartTooLong =
    "Catalog \"{catalog}\" - the name of the catalog file \"{file}\" without its directory is "
    "longer than 12 characters.";

// Add base table.
inline constexpr std::string_view kTableNameMissing = "Table Name must be specified.";
inline constexpr std::string_view kTableFileMissing = "Table File Name must be specified.";
// The same 13-byte field size, kFileNameSize, gives the 12 here; any extension counts towards it.
inline constexpr std::string_view kTableFileLength =
    "Table File Name must be 1 to 12 characters in length.";
inline constexpr std::string_view kTableFilePath = "Table File Name should not contain a path.";
inline constexpr std::string_view kIndexNameMissing = "Index Name must be specified.";
// Shorter than the stored field: kIndexBaseNameSize (9) holds 8 characters and a terminator, and 3
// of the 8 are kept for the index number, which leaves 5.
inline constexpr std::string_view kIndexNameLength =
    "Index Name must be 1 to 5 characters in length.";
inline constexpr std::string_view kIndexNamePath = "Index Name should not contain a path.";
inline constexpr std::string_view kIndexNameExtension =
    "Index Name should not contain an extension.";
// The data format is the low byte of the table's format word and the index format the high byte:
// 0x0205 holds data format 5 (kFormatDbase4) and index format 2 (kIndexNtx).
inline constexpr std::string_view kInvalidDataFormat = "Invalid data format in Table \"{table}\".";
inline constexpr std::string_view kDataFormatNotSupported =
    "File format not yet supported in Table \"{table}\".";
inline constexpr std::string_view kIndexFormatNotSupported =
    "Index format not yet supported in Table \"{table}\".";
// Concerns the high byte of the format word. Only the table is named, so the rejected code does
// not appear in the text.
inline constexpr std::string_view kInvalidIndexFormat =
    "Invalid index format in Table \"{table}\".";
inline constexpr std::string_view kTableExists = "Table \"{table}\" already exists in the Catalog.";
// Takes "{file}", not "{table}": a key that does not occur in the pattern is ignored by FillNames,
// and the braces would then be shown to the user.
inline constexpr std::string_view kTableFileExists =
    "A table with file name \"{file}\" already exists in the Catalog.";
// Our own: names longer than their stored fields are refused, never cut.
inline constexpr std::string_view kTableNameTooLong =
    "Table \"{table}\" - a table name must not be more than 40 characters in length.";
// The limit is kExtensionSize (4) less the terminator.
inline constexpr std::string_view kExtensionTooLong =
    "Table \"{table}\" - the previous-format file extension must not be more than 3 characters "
    "in length.";

// Add derived table.
inline constexpr std::string_view kDerivedNameMissing =
    "Table Name must be specified for a new table.";
inline constexpr std::string_view kDerivedExpressionMissing =
    "Derived table must specify a relational expression.";
// The inner quotation marks are part of the text; with no braces in it, FillNames would return it
// unchanged.
inline constexpr std::string_view kSetOrderInExpression =
    "\"Set Order\" is not valid in a relational expression. Use the \"DB_SetOrder\" function "
    "after the table has been opened.";

// Add column.
inline constexpr std::string_view kColumnNameMissing =
    "Name not specified when creating column for table \"{table}\".";
inline constexpr std::string_view kTooManyDecimals =
    "Column \"{column}\" has too many decimals to fit in the specified width.";
// FillNames fills both names in one pass, so a column name that itself contains "{table}" is shown
// as it is and not expanded.
inline constexpr std::string_view kColumnExists =
    "Column \"{column}\" already exists in table \"{table}\".";
// A default is stored in a field of kNameSize (41), as names are, so at most 40 characters fit
// beside the terminator.
inline constexpr std::string_view kDefaultTooLarge =
    "The default value for column \"{column}\" is too large.";
// Valid type codes are 1 to 7 (IsColumnType); ColumnDef::Make returns nullptr for a code outside
// them.
inline constexpr std::string_view kInvalidColumnType =
    "Column \"{column}\" has an invalid column type.";
// The Id is ColumnDef::id(), the 32-bit number stored after the name in the column's record, not
// the column's position in the table.
inline constexpr std::string_view kColumnIdExists =
    "Creating column \"{column}\" with the same Id as a column already in the table.";
// Our own, as for table names.
inline constexpr std::string_view kColumnNameTooLong =
    "Column \"{column}\" - a column name must not be more than 40 characters in length.";

// Set primary key.
inline constexpr std::string_view kPrimaryKeyExists =
    "Table \"{table}\" already has a Primary Key.";
inline constexpr std::string_view kPrimaryKeyColumnMissing =
    "Column \"{column}\" in PK does not exist in the table \"{table}\".";

// Add foreign key.
inline constexpr std::string_view kForeignKeyColumnsMissing =
    "Foreign Key column names in table \"{table}\" have not been specified.";
inline constexpr std::string_view kForeignKeyReferenceMissing =
    "Foreign Key references table in table \"{table}\" has not been specified.";
// In the bits of ForeignKeyDef::options this is kUpdateSetDefault (2) without kNullsAllowed (64):
// a word of 2 has the conflict, 66 does not.
inline constexpr std::string_view kForeignKeyUpdateDefault =
    "Foreign Key for table \"{table}\" specifies nulls not allowed and Primary Key updates to set "
    "the Foreign Key to its default. These two options are not compatible.";
// The deletion counterpart: kDeleteSetDefault (16) without kNullsAllowed (64), so 16 has the
// conflict and 80 does not.
inline constexpr std::string_view kForeignKeyDeleteDefault =
    "Foreign Key for table \"{table}\" specifies nulls not allowed and Primary Key deletions to "
    "set the Foreign Key to its default. These two options are not compatible.";
inline constexpr std::string_view kForeignKeyColumnMissing =
    "Column \"{column}\" in FK does not exist in the table \"{table}\".";
// Our own: the referenced table's name has a field of 40 characters, and the
// joined column names one of 41 per column plus 1 (the catalog file's B - 1).
inline constexpr std::string_view kForeignKeyReferenceTooLong =
    "Foreign Key for table \"{table}\" references a table name of more than 40 characters.";
// Names that each fit can still be too long together: joined by " + " as in JoinColumnNames, three
// names of 40 characters make 126, while the field for three columns is 3 * 41 + 1 = 124.
inline constexpr std::string_view kForeignKeyNamesTooLong =
    "Foreign Key for table \"{table}\" has column names that are too long to be stored together "
    "in the system catalog.";

// Add index and make index.
inline constexpr std::string_view kIndexOnDerivedTable =
    "Indexes can not be created on derived tables (\"{table}\").";
// "{column}" is the name as asked for, since no column record exists to take it from; "{table}" is
// the table that was searched.
inline constexpr std::string_view kIndexColumnMissing =
    "Column \"{column}\" in index does not exist in the table \"{table}\".";
inline constexpr std::string_view kKeyColumnTooWide =
    "Column \"{column}\" is too wide to be part of a key or index.";
inline constexpr std::string_view kKeyTooWide = "Btree key width in table \"{table}\" is too wide.";

// Consistency check.
inline constexpr std::string_view kNoPrimaryKey = "Table \"{table}\" does not have a Primary Key.";
// "{table}" owns the foreign key and "{referenced}" is the name it points to. Swapped values
// compile without complaint and blame the wrong table.
inline constexpr std::string_view kReferencedTableMissing =
    "Foreign Key in table \"{table}\" is referencing a table that does not exist "
    "(\"{referenced}\").";
// One shared column is enough; the two keys need not be equal. The nulls option is the
// kNullsAllowed bit (64).
inline constexpr std::string_view kNullableKeyInPrimaryKey =
    "Foreign Key in table \"{table}\" has the nulls allowable integrity option but contains a "
    "column which is also part of the Primary Key. This is only permitted  if nulls are not "
    "allowed.";
// Needs three values, and "{column}" is the one looked for in "{referenced}", not in "{table}". A
// value left out stays visible as its placeholder.
inline constexpr std::string_view kReferencedColumnMissing =
    "Foreign Key in table \"{table}\" has column \"{column}\" that does not exist in referenced "
    "table \"{referenced}\".";

// Column lookup by name.
inline constexpr std::string_view kAmbiguousColumn =
    "Column name \"{name}\" is ambiguous (two or more columns in the table have the same name. "
    "Use the \"TableName . ColumnName\" format.";

// Reading the catalog file.
inline constexpr std::string_view kCannotFindCatalog =
    "Cannot find system catalog \"{catalog}\" in file \"{file}\".";
// Layouts are told apart by the version stamp: the current one is 38530, 152 (kVersionStamp), and
// the previous release's begins with 38529 (kPreviousVersionWord).
inline constexpr std::string_view kOldCatalogFormat =
    "Database system catalog \"{file}\" is in an old Vantor format. It must be converted.";
// Also about the version stamp, but unlike the text before it this one offers no conversion.
inline constexpr std::string_view kNotACatalog =
    "Database system catalog \"{file}\" is not a catalog - incorrect version number.";
inline constexpr std::string_view kWrongCatalog =
    "The file \"{file}\" does not contain the system catalog for \"{catalog}\".";
// The "(6)" is fixed text and not a placeholder, so it is the same in every message made from this
// constant.
inline constexpr std::string_view kDerivedWithoutExpression = "Error reading system catalog (6).";
inline constexpr std::string_view kErrorReadingCatalog = "Error reading system catalog.";
// Our own: a table record of a kind other than base (1) or derived (2).
inline constexpr std::string_view kUnknownTableKind =
    "Error reading system catalog - table \"{table}\" is of an unknown kind ({kind}).";
inline constexpr std::string_view kShortRead = "Error reading file - end of file or disk error.";
// FillNames appends values as text, so a numeric code has to be converted to a string before it is
// passed for "{code}".
inline constexpr std::string_view kReadError = "Error {code} reading file.";

// Writing the catalog file.
inline constexpr std::string_view kShortWrite = "Error writing to file - disk error or disk full.";
inline constexpr std::string_view kWriteError = "Error {code} writing to file.";
// Our own: a text whose length word cannot hold it.
inline constexpr std::string_view kTextTooLongToStore =
    "Table \"{table}\" has a text that is too long to be stored in the system catalog.";

// Definition exports.
inline constexpr std::string_view kCatalogFileExists = "Catalog file \"{file}\" already exists.";
inline constexpr std::string_view kErrorCreatingCatalogFile =
    "Error creating catalog file \"{file}\".";
inline constexpr std::string_view kErrorInForTable =
    "Error in \"{function}\" for table \"{table}\".";
inline constexpr std::string_view kErrorInForDerivedTable =
    "Error in \"{function}\" for derived table \"{table}\".";

// DB_CREATEINDEX and DB_DROPINDEX.
inline constexpr std::string_view kMustSpecifyCatalog =
    "\"{function}\" must specify a catalog name.";
// "{function}" stays open in this group because CreateIndex and DropIndex both take a catalog, a
// table and an index name.
inline constexpr std::string_view kMustSpecifyTable = "\"{function}\" must specify a table name.";
inline constexpr std::string_view kMustSpecifyIndex = "\"{function}\" must specify an index name.";
// Of the two operations only CreateIndex has a columns argument.
inline constexpr std::string_view kMustSpecifyColumns =
    "\"{function}\" must specify a column expression.";
// FindLoadedCatalog searches the catalogs of all registered sessions and ignores letter case, so a
// catalog loaded by another session counts as loaded.
inline constexpr std::string_view kCatalogNotLoaded = "Catalog \"{catalog}\" has not been loaded.";
// CatalogRecord::FindTable ignores letter case too, so a different spelling of capitals alone does
// not lead to a missing table.
inline constexpr std::string_view kTableNotInCatalog =
    "Table \"{table}\" does not exist in catalog \"{catalog}\".";
// The function's name is written out here, unlike in the texts with "{function}", because the rule
// it states belongs to index creation alone.
inline constexpr std::string_view kCreateIndexOnOpenTable =
    "Error in \"DB_CreateIndex\". Table \"{table}\" is already open. An index can only be created "
    "on a closed table.";
// Our own: an index is dropped only while no session holds its table open.
inline constexpr std::string_view kDropIndexOnOpenTable =
    "Error in \"DB_DropIndex\". Table \"{table}\" is open. An index can only be dropped from a "
    "closed table.";
// Our own: an index name has a field of 40 characters.
inline constexpr std::string_view kIndexNameTooLong =
    "\"{function}\" - an index name must not be more than 40 characters in length.";

// Index key expression.
inline constexpr std::string_view kMemoInIndex =
    "Memo columns cannot be used in index expressions.";
inline constexpr std::string_view kBinaryInIndex =
    "Binary columns cannot be used in index expressions.";
// Character, Logical, Numeric, AutoKey and Date have a key form, and Memo and Binary have their
// own texts above. A type added to ColumnType needs a decision in IndexKeyExpression as well.
inline constexpr std::string_view kUnsupportedInIndex =
    "Unsupported column type used in index expression.";
// The longest expression is 255 characters. "STR()" adds 5 to a field name of up to 10, so 16 such
// Numeric columns with 15 plus signs make 16 * 15 + 15 = 255 and fit; a 17th does not.
inline constexpr std::string_view kIndexExpressionTooLong = "Index expression too long.";

// Schema text.
inline constexpr std::string_view kSchemaCatalogNotOpen =
    "The catalog \"{catalog}\" is not currently open.";
inline constexpr std::string_view kPrintedCatalogMissing =
    "The catalog \"{catalog}\" does not exist.";
// Our own: the text file could not be made or written.
inline constexpr std::string_view kErrorCreatingSchemaText =
    "Error creating schema text file \"{file}\".";
inline constexpr std::string_view kErrorWritingSchemaText =
    "Error writing schema text file \"{file}\".";

// The catalog lock (our own texts).
inline constexpr std::string_view kCatalogBusyHere =
    "Catalog file \"{file}\" is being opened or written by another user. Try again when that has "
    "finished.";
// "{file}" is the lock file's name here, whereas in the text before it is the catalog file's.
inline constexpr std::string_view kLockFileError =
    "Error {code} opening the lock file \"{file}\" of the catalog.";

}  // namespace quil::schema::msg
