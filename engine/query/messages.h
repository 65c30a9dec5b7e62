// Texts the query layer shows to people. Code and tests both use these
// names, so a changed text changes in one place.
#pragma once

#include <string_view>

namespace quil::query::msg {

// ---- Cursors, navigation, row references, order -----------------------------

inline constexpr std::string_view kErrorEvaluatingCondition = "Error evaluating condition.";
// ApplyAction gives this when GetFreeSpace(0) is below kActionMemory (500). The test comes after
// the linked rows are listed and before the first is changed, so the foreign key being worked on
// has changed none of its rows. Actions of foreign keys handled earlier for the same parent row
// may already have run.
inline constexpr std::string_view kOutOfMemory = "Out of memory.";
inline constexpr std::string_view kReferenceEmpty = "Reference string is empty.";
inline constexpr std::string_view kNoRowForReference =
    "Could not find a row in the table that matches the reference.";
// The limit is written into the text instead of being a placeholder, so a changed limit needs a
// changed text too. By the wording, 255 characters still pass and 256 is the first length refused.
inline constexpr std::string_view kKeyTooLong = "Key value greater than 255 characters.";
inline constexpr std::string_view kOrderZero = "Attempt to set index order to zero.";
inline constexpr std::string_view kErrorSettingOrder = "Error setting index order.";
inline constexpr std::string_view kNotOnDerived = "Operation not allowed on derived tables.";
inline constexpr std::string_view kNumDeletionsWithdrawn =
    "\"DB_GetNumDeletions\" is no longer supported in Version 1.5 and later.";
// Placeholders are filled by name, without the braces, as in Fill(msg::kLinkedRow, "key", ...).
// This text calls the column {name} while the column value texts call it {column}, so a caller has
// to use the spelling of the text it fills.
inline constexpr std::string_view kOrderColumnUnknown =
    "Column \"{name}\" in order specification does not exist in the table \"{table}\".";
inline constexpr std::string_view kAmbiguousColumn =
    "Column name \"{name}\" is ambiguous (two or more columns in the table have the "
    "same name. Use the \"TableName . ColumnName\" format.";
// {expression} is the order as the caller asked for it. Unlike kOrderColumnUnknown, this is no
// complaint about a name: the columns may all exist and still have no index that gives their
// order.
inline constexpr std::string_view kOrderNotSatisfied =
    "The order expression \"{expression}\" cannot be satisfied by an existing index in the "
    "table \"{table}\".";
// The cursor-on-a-row test: "Error in "{call}". Before {doing that}, " and
// the rest.
inline constexpr std::string_view kNotOnRowLead = "Error in \"{call}\". Before {lead_in}, ";
// Follows kNotOnRowLead directly, so it starts in lower case and without a blank; the lead already
// ends in ", ". With the call DB_DeleteRow and kLeadInDeleting the whole reads: Error in
// "DB_DeleteRow". Before deleting a table row, you must move the table cursor to point to a
// particular row, and so on.
inline constexpr std::string_view kNotOnRowRest =
    "you must move the table cursor to point to a particular row (e.g. "
    "by calling one of the \"DB_Get...\" routines).";
// The lead-ins replace {lead_in} in the middle of a sentence, after "Before ". They therefore have
// no capital and no period, and a new one has to be worded the same way ("doing something").
inline constexpr std::string_view kLeadInRetrieving = "retrieving data from a table row";
inline constexpr std::string_view kLeadInReference = "making a reference to a row";

// ---- Column values ---------------------------------------------------------

inline constexpr std::string_view kColumnUnknown =
    "Column \"{column}\" does not exist in the table.";
inline constexpr std::string_view kPositionOutOfRange = "Column position is out of range.";
inline constexpr std::string_view kClearColumnUnknown =
    "Error in \"DB_ClearColumn\" - column \"{column}\" does not exist in the specified table.";
// A long is 32 bits wide here, so the largest value is 2147483647 and 2147483648 is the first one
// this text describes. kSmallerThanLong is its counterpart at the lower end.
inline constexpr std::string_view kLargerThanLong =
    "Value in column is larger than a long integer.";
// Our counterpart of the upper bound: a value below -2147483648 is refused
// rather than given as some other number.
inline constexpr std::string_view kSmallerThanLong =
    "Value in column is smaller than a long integer.";
inline constexpr std::string_view kDefaultNotNumeric =
    "The column default value \"{default}\" is not a valid numeric value.";
inline constexpr std::string_view kGetRealNotNumeric =
    "Cannot get a numeric value from a column that is not a numeric column.";
inline constexpr std::string_view kGetDateNotDate =
    "Cannot get a date from a column that is not of date type.";
inline constexpr std::string_view kGetDateReadFailed = "Error getting date from column.";
// Concerns a stored date on its way out to the default picture. kDateFormatting is for the other
// direction, a text that was given as a date and does not match the picture.
inline constexpr std::string_view kDateNotFormatted =
    "Date \"{date}\" in column \"{column}\" could not be formatted to the default date format.";
inline constexpr std::string_view kGetLogicalNotLogical =
    "Cannot get a logical value from a column that is not a logical column.";
inline constexpr std::string_view kGetBinaryNotBinary =
    "Cannot get binary data from a column that is not a binary column.";
inline constexpr std::string_view kBinaryEmpty =
    "The column \"{column}\" does not contain binary data - column is empty.";
// 32767 is the largest signed 16-bit number. By the wording a memo of exactly that length still
// has a length to report, and 32768 characters is the first that does not.
inline constexpr std::string_view kMemoTooLongForLength =
    "The memo text in column \"{column}\" is longer than 32767 characters.";
inline constexpr std::string_view kPutTextInDate =
    "Cannot use \"PutText\" in a date column - use \"PutDate\".";
inline constexpr std::string_view kPutTextInBinary =
    "Cannot use \"PutText\" in a binary column - use \"PutBinary\".";
inline constexpr std::string_view kAutoKeyColumn =
    "Column \"{column}\" is an auto key column and will derive its value automatically.";
inline constexpr std::string_view kPutDateNotDate = "Can only use \"PutDate\" on date columns.";
// {reason} ends the text and nothing follows it, so the reason has to bring its own period.
// kDateConversion is the opposite case: there the period stands after the placeholder.
inline constexpr std::string_view kDateFormatting =
    "Error formatting the date \"{text}\" - must be a valid date in the format \"{format}\". "
    "{reason}";
inline constexpr std::string_view kPutLogicalNotLogical =
    "Cannot put a logical value into a column that is not a logical column.";
inline constexpr std::string_view kPutRealNotNumeric =
    "Cannot put a numeric value into a column that is not a numeric column.";
inline constexpr std::string_view kPutBinaryNotBinary =
    "Cannot put binary data into a column that is not a binary column.";
// Speaks of negative lengths, so a length of zero is not covered by this wording.
inline constexpr std::string_view kBinaryLengthNegative =
    "Cannot put binary data of a negative length.";
inline constexpr std::string_view kBinaryDataMissing = "No binary data was given to put.";
inline constexpr std::string_view kMissingBinaryFile = "Missing binary file.";
inline constexpr std::string_view kAutoKeyExhausted =
    "Column \"{column}\" has given out its largest auto key value.";

// ---- Type conversion -------------------------------------------------------

inline constexpr std::string_view kToAutoKey =
    "Restructure of existing data to an AutoKey is not allowed.";
// Names both the value and the column. The fixed texts that follow, such as kDataTooWide or
// kNotDate, name neither and state just the cause, so on their own they do not tell a reader which
// value failed.
inline constexpr std::string_view kConvertingData =
    "Error converting data \"{value}\" in column \"{column}\".";
inline constexpr std::string_view kDataTooWide = "Data is too wide to fit in column.";
inline constexpr std::string_view kMemoTooLongForNumber =
    "Memo data is too long to convert to a numeric value.";
inline constexpr std::string_view kNotNumeric = "Data is not a valid numeric value.";
inline constexpr std::string_view kNotDate = "Cannot convert the data to date format.";
inline constexpr std::string_view kNotLogicalCharacter =
    "Text data is not a valid character for a logical value.";
// Differs from kInvalidNumeric's neighbour kInvalidNumericPeriod in the final period alone. They
// are two separate texts: exchanging one for the other compiles but changes what is shown and what
// an exact comparison finds.
inline constexpr std::string_view kInvalidNumeric = "Invalid numeric value";
inline constexpr std::string_view kInvalidNumericPeriod = "Invalid numeric value.";
// Close to kDataTooWide in meaning but not in wording ("Value is" here, "Data is" there). The
// AutoKey texts kAutoKeyValueTooWide and kAutoKeyDataTooWide make the same distinction, so check
// which one a caller means before merging them.
inline constexpr std::string_view kValueTooWide = "Value is too wide to fit in column.";
inline constexpr std::string_view kDecimalToDate = "Cannot convert a decimal number to a date.";
inline constexpr std::string_view kDecimalToLogical =
    "Cannot convert a decimal number to a logical value.";
inline constexpr std::string_view kInvalidColumnType = "Invalid column type.";
// The picture goes in unquoted, directly before the period. With the picture YYYYMMDD the text
// ends in "default format YYYYMMDD."
inline constexpr std::string_view kDateToDefaultFormat =
    "Error converting date to default format {format}.";
inline constexpr std::string_view kConvertedDateTooWide =
    "Converted date is too wide to fit in column.";
inline constexpr std::string_view kDateToDecimal = "Cannot convert a date to a decimal number.";
// A date turned into a number becomes its Julian day count, and it is the digits of that count,
// not of the written date, that have to fit the column's width.
inline constexpr std::string_view kJulianTooLarge =
    "Converted Julian value is too large to fit in column.";
inline constexpr std::string_view kDateToLogical =
    "Converting a date value to a logical value is not allowed.";
inline constexpr std::string_view kInvalidAutoKey = "Invalid numeric value for AutoKey";
inline constexpr std::string_view kAutoKeyValueTooWide =
    "AutoKey value is too wide to fit in column.";
inline constexpr std::string_view kAutoKeyDataTooWide =
    "AutoKey data is too wide to fit in column.";
inline constexpr std::string_view kLogicalToNumeric =
    "Converting a logical value to a numeric value is not allowed.";
inline constexpr std::string_view kLogicalToDate =
    "Converting a logical value to a date value is not allowed.";
inline constexpr std::string_view kBinaryTooLong =
    "The data in the binary field is too long too fit in the character field.";
// The bound is the byte value 32, the blank, which itself counts as printable. Tab (9), LF (10)
// and CR (13) lie below it, so by this wording even ordinary text with line ends in a binary field
// is refused.
inline constexpr std::string_view kBinaryNotPrintable =
    "The data in the binary field contains non-printable characters (i.e. byte values less "
    "than 32) and cannot be converted to a character or memo field.";
inline constexpr std::string_view kBinaryToNumeric =
    "Converting a binary value to a numeric value is not allowed.";
inline constexpr std::string_view kBinaryToDate =
    "Converting a binary value to a date value is not allowed.";
inline constexpr std::string_view kBinaryToLogical =
    "Converting a binary value to a logical value is not allowed.";

// ---- Row changes and transactions ----------------------------------------------

inline constexpr std::string_view kTxAlreadyInProgress = "A transaction is already in progress.";
inline constexpr std::string_view kTxNotInProgress = "A transaction is not currently in progress.";
// Our own: a session that reads only (QUIL_SETREADONLY) changes nothing.
inline constexpr std::string_view kTxReadOnlySession =
    "The session reads only: no transaction can be begun, and no row changed.";
// The texts of this group name the call and the table but not the cause. The cause has to come
// from an entry of its own, such as kPrimaryKeyNotUnique or kLinkedRow.
inline constexpr std::string_view kAddRowFailed = "Error in \"DB_AddRow\" for table \"{table}\".";
inline constexpr std::string_view kUpdateRowFailed =
    "Error in \"DB_UpdateRow\" for table \"{table}\".";
inline constexpr std::string_view kDeleteRowFailed =
    "Error in \"DB_DeleteRow\" for table \"{table}\".";
// One letter apart from kDeleteRowFailed, in the constant's name as in the text, and with the same
// {table} placeholder. A mix-up would compile and fill without complaint and then name the wrong
// call; kUpdateRowsFailed and kUpdateRowFailed are the same kind of pair.
inline constexpr std::string_view kDeleteRowsFailed =
    "Error in \"DB_DeleteRows\" for table \"{table}\".";
inline constexpr std::string_view kUpdateRowsFailed =
    "Error in \"DB_UpdateRows\" for table \"{table}\".";
// Fills {lead_in} of kNotOnRowLead; it is kept here with the row changes instead of beside the
// other lead-ins above.
inline constexpr std::string_view kLeadInDeleting = "deleting a table row";
// Our own lead-in for an update whose cursor stands on no row.
inline constexpr std::string_view kLeadInUpdating = "updating a table row";
inline constexpr std::string_view kAddToDerived = "Adding rows to derived tables is not allowed.";
inline constexpr std::string_view kUpdateDerived =
    "Updating rows from derived tables is not allowed.";
inline constexpr std::string_view kDeleteDerived =
    "Deleting rows from derived tables is not allowed.";
// Speaks of update operations in general, where kUpdateDerived speaks of updating rows. Both
// refuse a derived table, so the choice between them decides the wording and not the rule.
inline constexpr std::string_view kUpdateRowsDerived =
    "Update operations are not allowed on derived tables.";
inline constexpr std::string_view kAddValuesMissing =
    "A values expression must be specified when adding a row to a table.";
inline constexpr std::string_view kUpdateValuesMissing =
    "A values expression must be specified when updating a table row.";
inline constexpr std::string_view kAddViolates =
    "Adding row to the \"{table}\" table would violate referential integrity restrictions.";
// The restrict action in integrity.cc does not answer with this text. A changed key that still has
// linked rows gets kLinkedRow, which also names the key and the child table.
inline constexpr std::string_view kUpdateViolates =
    "Updating row in the \"{table}\" table would violate referential integrity restrictions.";
// Set expressions: the syntax-error form (SyntaxErrorIn, "set expression")
// carries these.
inline constexpr std::string_view kSetEqualsExpected = "\"=\" expected in set expression.";
// After a literal as in Name = ^Smith^ the next thing may be the comma before another column or
// the end of the text. kSetClosingCaret is for the earlier mistake, a literal whose second ^ never
// comes.
inline constexpr std::string_view kSetTextAfterLiteral =
    "\",\" or the end of the set expression expected after the closing ^.";
// {text} is the content of the ^ literal and {format} the date picture it was tried in. For ^abc^
// given to a Numeric column Qty under YYYYMMDD it starts: "abc" is neither a number nor a date in
// format YYYYMMDD for the Numeric column "Qty".
inline constexpr std::string_view kSetLiteralForNumber =
    "\"{text}\" is neither a number nor a date in format {format} for the Numeric column "
    "\"{column}\" (numbers are written without ^).";
// One text for two causes, a name that matches no column and a name that matches more than one.
// The reader has to look at the table to learn which it was.
inline constexpr std::string_view kSetColumnUnknown =
    "Column \"{name}\" does not exist in table \"{table}\" or is an ambiguous column reference.";
inline constexpr std::string_view kSetClosingCaret =
    "Closing ^ character expected in set expression.";
inline constexpr std::string_view kSetInvalidNumeric = "\"AddRow\": Invalid numeric data.";
// A set-expression value in expression mode is an expression, never a
// predicate: a comparison operator in it is refused with this text.
inline constexpr std::string_view kSetComparison =
    "Column \"{name}\": a set expression value cannot contain a comparison operator.";
// CheckAddedKey gives this at the first primary-key column that has no binding or whose binding is
// still untouched, before any search for duplicates. The test asks whether the column was given a
// value and does not look at the content of that value.
inline constexpr std::string_view kPrimaryKeyEmpty =
    "One of the columns of the Primary Key is empty.";
// RefuseTakenKey fills {key} with the record buffer's key, outer blanks trimmed. A key of several
// columns appears as the stored values run together: with stored widths 4 and 3, a character value
// AB and a numeric 7 show as "AB    7". Added rows can meet this, and updated rows whose key
// changes.
inline constexpr std::string_view kPrimaryKeyNotUnique =
    "Primary Key value \"{key}\" is not unique.";
// LinkedRowMessage fills this for a restrict action. {child} stands in it twice but is filled by a
// single Fill call, so the text depends on that call replacing both. Just the key's trailing
// blanks are trimmed: a numeric 42 stored in width 6 keeps its four leading blanks.
inline constexpr std::string_view kLinkedRow =
    "Row with Primary Key \"{key}\" in table \"{parent}\" has a linked row in table "
    "\"{child}\". Referential integrity rules for table \"{child}\" specify operation not "
    "allowed for linked rows.";
// Given when a foreign key has none of the restrict, cascade and set-default flags for the kind of
// change at hand. ApplyAction tests this before it looks for linked rows, so a parent row without
// any is refused as well. A foreign key with delete flags alone lets deletes through to their
// action but fails a changed parent key.
inline constexpr std::string_view kInvalidIntegrityCode = "Invalid integrity code in FK.";
// ChangeRun::Acquire chains this after the cause when the private handle cannot be made, its
// indexes cannot be opened, or it cannot join the transaction in progress. It names no table and
// ends without a period.
inline constexpr std::string_view kIndexingErrorOpening = "Indexing error opening table";
inline constexpr std::string_view kDeletePhysical = "Error deleting row from physical file.";
// Referential actions that come back to a row they are already changing
// (foreign keys in a cycle) are stopped at this depth instead of recursing
// without end.
inline constexpr std::string_view kActionsTooDeep =
    "Referential actions on table \"{table}\" are nested too deeply (the foreign keys form "
    "a cycle).";

// ---- Command language (DB_DO) -------------------------------------------------

inline constexpr std::string_view kNoCommand = "No command has been specified.";
// {word} is the word found where a command should start. kNoCommand is for the case in which there
// is no word to quote.
inline constexpr std::string_view kNotACommand = "\"{word}\" is not a valid database command.";
// {command} is "UPDATE", "DELETE" or "INSERT INTO".
inline constexpr std::string_view kCommandTableNameExpected =
    "Table name expected in \"{command}\" command.";
// {command} is put between the quotes already in the text, so it is filled bare: UPDATE gives (
// expected in "UPDATE" command.
inline constexpr std::string_view kOpenParenthesisExpected = "( expected in \"{command}\" command.";
inline constexpr std::string_view kCloseParenthesisExpected =
    ") expected in \"{command}\" command.";
// The command is written out here instead of being a placeholder, since SET belongs to UPDATE. The
// INSERT INTO texts below are fixed in the same way.
inline constexpr std::string_view kSetExpected = "\"SET\" expected in \"UPDATE\" command.";
// Carried by the syntax-error form of a command (SyntaxErrorIn, "command"):
// an empty RESTRICT ( ) would change every row without a word, an empty
// SET ( ) has nothing to write.
inline constexpr std::string_view kRestrictConditionEmpty =
    "a condition is expected between \"(\" and \")\" (without RESTRICT the command takes "
    "every row).";
// The counterpart of kRestrictConditionEmpty for SET ( ). It starts in lower case because it
// continues the lead of the syntax-error form.
inline constexpr std::string_view kSetExpressionEmpty =
    "a set expression (column = value, ...) is expected between \"(\" and \")\".";
inline constexpr std::string_view kAsciiExpected =
    "\"ASCII\" keyword expected in \"INSERT INTO\" command.";
inline constexpr std::string_view kFileExpected =
    "\"FILE\" keyword expected in \"INSERT INTO\" command.";
inline constexpr std::string_view kFileNameExpected =
    "Filename expected in \"INSERT INTO\" command.";
inline constexpr std::string_view kColumnsExpected =
    "\"COLUMNS\" keyword expected in \"INSERT INTO\" command.";
inline constexpr std::string_view kByExpected =
    "\"BY\" keyword expected in \"INSERT INTO\" command.";
inline constexpr std::string_view kDelimiterExpected =
    "Delimiting character expected in \"INSERT INTO\" command.";
// For a delimiter that is there but cannot be used; kDelimiterExpected is for one that is absent.
inline constexpr std::string_view kInvalidDelimiter =
    "Invalid delimiter character in \"INSERT INTO\" command.";

// ---- ASCII import and export ---------------------------------------------------

inline constexpr std::string_view kImportIntoDerived =
    "Importing into a derived table is not allowed.";
inline constexpr std::string_view kImportOpenFailed = "Could not find/open Ascii file \"{file}\".";
// A progress text for the busy notification and not a failure, which is why it ends in dots.
inline constexpr std::string_view kImportBusyText = "Importing Ascii file...";
// The file was opened and a later read failed, so rows may have been added by then. With
// kImportOpenFailed no line has been read yet.
inline constexpr std::string_view kImportReadFailed = "Disk error reading Ascii file \"{file}\".";
// Comes after the entries of the failed add, so the cause is found in those. The text does not
// mention the rows added before the failing line, which stay in the table; importing the same file
// again would meet them.
inline constexpr std::string_view kImportAddFailed = "Error adding row from Ascii file \"{file}\".";
inline constexpr std::string_view kExportBinary =
    "Cannot carry out an ASCII export on a table with Binary columns.";
// The layouts have no quoting and no escape, so a line end inside a value would read back as the
// end of the row. The refusal comes before the file is made, which leaves an existing file as it
// was.
inline constexpr std::string_view kExportMemo =
    "Cannot carry out an ASCII export on a table with Memo columns.";
// Covers both ends of an export: the file cannot be made, or the finished temporary file cannot
// replace the target. It can therefore appear after every row was written. kExportWriteFailed
// covers what lies between, a failed write or close.
inline constexpr std::string_view kExportCreateFailed = "Disk write error in Ascii export.";
inline constexpr std::string_view kExportWriteFailed = "Disk error writing Ascii file \"{file}\".";
inline constexpr std::string_view kImportDbaseWithdrawn =
    "\"DB_ImportDbase\" is no longer supported in Version 1.5 and later.";

// ---- Conditions (the condition language, the WHERE calls) ---------------------

// Expressions: the syntax-error form, and the messages it carries.
inline constexpr std::string_view kExpressionSyntax =
    "Syntax error in expression\r\n\r\n\"{expression}\"\r\n\r\nat position {n}: {message}";
// The expression language's text for a missing closing ^; set expressions have kSetClosingCaret
// for the same mistake.
inline constexpr std::string_view kUnterminatedLiteral =
    "^ symbol expected (unterminated literal string).";
// Goes into {message} of kExpressionSyntax, right after "at position {n}: ", hence the lower case.
// The form adds no period, so the message brings its own: at position 5: unbalanced parentheses.
inline constexpr std::string_view kUnbalancedParentheses = "unbalanced parentheses.";
inline constexpr std::string_view kOperandExpectedAtEnd =
    "unexpected end of expression - operand expected.";
// This text and the three after it describe two states. After an operand an operator has to
// follow, so a parenthesis as in 2 (3 or an operand as in 2 3 is out of place. After an operator
// an operand has to follow, so 2 + ) and 2 + * 3 are refused.
inline constexpr std::string_view kOpenNotHere = "cannot use ( here - operator expected.";
inline constexpr std::string_view kCloseNotHere = "cannot use ) here - operand expected.";
inline constexpr std::string_view kOperatorNotHere =
    "cannot use an operator here - operand expected.";
inline constexpr std::string_view kOperandNotHere =
    "cannot use an operand here - operator expected.";
inline constexpr std::string_view kInvalidNumericCharacter =
    "{character} is an invalid numeric character.";
// {token} is the whole number as written, where kInvalidNumericCharacter names the one character
// that does not belong in it.
inline constexpr std::string_view kInvalidNumber = "{token} is an invalid number.";
inline constexpr std::string_view kInvalidColumnCharacter =
    "{character} is an invalid character for a column name.";
inline constexpr std::string_view kExpressionColumnUnknown =
    "column \"{name}\" does not exist in specified table.";
// Our text for a character that belongs to no token of the language.
inline constexpr std::string_view kCharacterOutsideLanguage =
    "{character} cannot be used in an expression.";
// Our text for a sign before anything but a number or a ^ literal, which
// would otherwise be dropped without a word (-Qty read as Qty).
inline constexpr std::string_view kSignNotBeforeNumber =
    "a sign can only stand before a number or a ^ literal.";
inline constexpr std::string_view kMixedNumeric =
    "Mixed numeric expressions must not contain character literals (i.e. ^ symbols).";
// Due + 30 is the permitted kind, a date column and a number. A character column or a ^ literal
// among the operands is what this refuses.
inline constexpr std::string_view kDateExpression =
    "Date expressions must contain date columns and numeric values only.";
inline constexpr std::string_view kTypeUndetermined = "Could not determine expression type.";
// Our text: Binary columns have no value the language can compare.
inline constexpr std::string_view kBinaryInExpression =
    "column \"{name}\" is a binary column and cannot be used in an expression.";

// Predicates.
inline constexpr std::string_view kExpressionEmpty =
    "Unexpected end of expression (expression is empty).";
inline constexpr std::string_view kComparisonExpected = "Comparison operator expected.";
// Our texts: an operator that compares nothing ("=<", "~=") and a second
// comparison ("A = 1 = 2"), which would otherwise yield false or be
// dropped without a word.
inline constexpr std::string_view kUnknownComparison =
    "\"{operator}\" is not a valid comparison operator.";
// A predicate takes exactly one comparison: kComparisonExpected is for none and this for a second.
// Where a plain value is wanted even the first is too many, which kValueComparison and
// kSetComparison say.
inline constexpr std::string_view kSecondComparison =
    "only one comparison operator can be used in a predicate.";
// The sides of ~ follow different rules. The right one is a single character column or literal, so
// Name ~ ^A^ + ^B^ is refused here; the left one may be an expression as long as it holds a column
// (kLikeColumnLeft).
inline constexpr std::string_view kLikeSingleValue =
    "Predicates containing the Like (~) operator must have only a single value on the "
    "right-hand-side of the operator.";
inline constexpr std::string_view kLikeCharacterRight =
    "Predicates containing the Like (~) operator must have a character column or a character "
    "literal on the right-hand-side of the operator.";
inline constexpr std::string_view kLikeColumnLeft =
    "Predicates containing the Like (~) operator must have at least one column on the "
    "left-hand-side of the operator.";
// Our text: like has no meaning for a logical value.
inline constexpr std::string_view kLikeLogical =
    "Predicates containing the Like (~) operator cannot have a logical column on the "
    "left-hand-side of the operator.";
// The eight letters listed are the complete set the text allows, so a 1 or 0 is not a logical
// value. A change to the accepted letters has to be made here too.
inline constexpr std::string_view kLogicalValue =
    "Invalid logical value - logicals must contain \"T\", \"t\", \"Y\" or \"y\" for TRUE, or "
    "\"F\", \"f\", \"N\" or \"n\" for FALSE.";
inline constexpr std::string_view kLogicalCompare =
    "Logical columns must be compared with a character literal.";
// Truth values have no order, so <, > and the like have nothing to compare.
inline constexpr std::string_view kLogicalOperators =
    "Only the operators \"=\" and \"<>\" can be used with logical values.";
// Our text: a logical value compares only as the left side.
inline constexpr std::string_view kLogicalOnRight =
    "A logical column can only be compared on the left-hand-side of the operator.";
inline constexpr std::string_view kValueComparison =
    "a value expression cannot contain a comparison operator.";

// Conditions.
inline constexpr std::string_view kRestrictOpenExpected = "\"(\" expected in RESTRICT expression.";
// The opposite of kRestrictUnbalancedOpen: here a "(" is still open when the text ends, as in (A =
// 1 .OR. B = 2.
inline constexpr std::string_view kRestrictUnbalanced =
    "Unbalanced parentheses in RESTRICT expression (missing \")\").";
// Our text: a ")" that closes the condition before its end ("A = 1) .OR.
// (B = 2"), whose rest would otherwise be dropped without a word.
inline constexpr std::string_view kRestrictUnbalancedOpen =
    "Unbalanced parentheses in RESTRICT expression (missing \"(\").";
inline constexpr std::string_view kRestrictTermExpected =
    "\"(\" or column name expected in RESTRICT expression.";
inline constexpr std::string_view kRestrictMissingClose = "Missing \")\".";
inline constexpr std::string_view kRestrictSyntax = "Syntax error in RESTRICT expression.";
inline constexpr std::string_view kRestrictOperatorExpected =
    "Conditional operator expected in RESTRICT expression.";
// Used where a group may end as well as go on, so it offers ")" beside the connectives.
// kRestrictOperatorExpected names the operator alone.
inline constexpr std::string_view kRestrictCloseOrConnective =
    "\")\" or conditional operator (\".and.\", \".or.\") expected in RESTRICT expression.";
inline constexpr std::string_view kRestrictEndOfText =
    "Unexpected end of text in RESTRICT expression.";
// {word} is quoted as found. The connectives are written with their periods, .and. and .or., so
// another word between periods, such as .xor., is the kind of thing it reports.
inline constexpr std::string_view kRestrictNotConnective =
    "\"{word}\" is not a valid conditional operator in RESTRICT expression.";

// Evaluation.
inline constexpr std::string_view kConditionalClause = "Error in conditional clause.";
// The picture is part of the text because the same digits can be right in one and wrong in
// another. Under YYYYMMDD 19500416 is a date, while 19501316 is not, having no month 13.
inline constexpr std::string_view kInvalidDateLiteral =
    "\"{text}\" is not a valid date in format {format}.";
inline constexpr std::string_view kRealFromCharacter =
    "Cannot get a real number from a column that is not of a numeric type.";
inline constexpr std::string_view kCharacterNotNumeric =
    "Could not convert character value \"{text}\" to a numeric value.";
inline constexpr std::string_view kCharacterAtomExpected = "Character atom expected.";
inline constexpr std::string_view kAtomListEmpty = "Atom list is empty.";
inline constexpr std::string_view kInvalidAtom = "Invalid atom type in atom list";
inline constexpr std::string_view kMissingColumn = "Missing column in table instance.";
inline constexpr std::string_view kPartialCalc = "Attempt to calculate a partial calc record";
inline constexpr std::string_view kDateToJulian = "Error converting date to Julian format.";
// The period after {reason} belongs to this text, so the reason is filled in without one, unlike
// in kDateFormatting.
inline constexpr std::string_view kDateConversion = "Error converting date - {reason}.";
// Our text for a division by zero during evaluation.
inline constexpr std::string_view kDivisionByZero = "Division by zero in expression.";

// ---- Relational expressions, derived tables, snapshots ---------------------------

inline constexpr std::string_view kRelationalSyntaxError = "Syntax error at posn {n}: {message}";
inline constexpr std::string_view kTableNameExpected =
    "Table Name expected in relational expression.";
// The name was readable but matches no table; kTableNameExpected is for a place where no table
// name stands at all.
inline constexpr std::string_view kUnknownTableInExpression =
    "Table Name \"{name}\" in relational expression does not exist.";
inline constexpr std::string_view kOperatorExpected =
    "Relational Operator expected in relational expression.";
// The left and right variants tell on which side of the operator a table is missing: left before
// an operator has been read, right after one. The two kUnexpectedEnd texts split the same way for
// an expression that stops too early.
inline constexpr std::string_view kUnexpectedCloseLeft =
    "Unexpected \")\" in relational expression - left table expected.";
inline constexpr std::string_view kUnexpectedCloseRight =
    "Unexpected \")\" in relational expression - right table expected.";
inline constexpr std::string_view kUnexpectedEndLeft =
    "Unexpected end of relational expression - left table expected.";
inline constexpr std::string_view kUnexpectedEndRight =
    "Unexpected end of relational expression - right table expected.";
inline constexpr std::string_view kCloseExpected = "\")\" expected in relational expression.";
// A table has been read and an operator has to come next, so a second operand opened by "(" cannot
// start here.
inline constexpr std::string_view kUnexpectedOpen =
    "Unexpected \"(\" in relational expression - operator expected.";
// Our text: a ")" that no "(" opened, where an operator may follow.
inline constexpr std::string_view kUnexpectedClose =
    "Unexpected \")\" in relational expression - operator expected.";
inline constexpr std::string_view kProjectListExpected =
    "Project column list in brackets expected in relational expression.";
inline constexpr std::string_view kProjectCloseExpected =
    "\")\" expected at end of Project column list.";
// The name matches columns of more than one joined table, and the TableName . ColumnName form
// settles which is meant. With kProjectColumnUnknown nothing matches, and qualifying the name
// would not help.
inline constexpr std::string_view kProjectAmbiguous =
    "Column \"{name}\" in project expression is ambiguous. Use \"TableName . ColumnName\" format.";
inline constexpr std::string_view kProjectColumnUnknown =
    "Column \"{name}\" in project expression does not exist in the table.";
inline constexpr std::string_view kProjectListEmpty =
    "Project column list must specify at least one column.";
// A join is made through declared keys, so by this text two tables that merely have columns of the
// same name are not linked. {left} and {right} follow the order of the expression.
inline constexpr std::string_view kNoLinkingKey =
    "Attempt to join \"{left}\" to \"{right}\" with no linking Foreign or Primary Keys between "
    "the tables.";
// Our texts: the operators whose rows the engine does not define, and a
// nesting deeper than the parser takes.
inline constexpr std::string_view kOperatorNotSupported =
    "Relational Operator \"{name}\" is not supported in relational expressions.";
inline constexpr std::string_view kNestedTooDeeply = "Relational expression is nested too deeply.";
inline constexpr std::string_view kDerivedTableName = "Derived Table";
// A name and not a sentence for people, like kDerivedTableName before it, so neither has
// placeholders or a period.
inline constexpr std::string_view kDerivedIndexName = "dummy";
inline constexpr std::string_view kCatalogNotOpenForDerived =
    "Error in \"DB_CreateDerivedTable\" - the catalog \"{name}\" does not exist or is not open.";

// Snapshots and import-from.
inline constexpr std::string_view kSnapshotWorkTable = "@@@QX@@5";
inline constexpr std::string_view kRowNumberColumn = "QX_RowNo";
inline constexpr std::string_view kSnapshotCatalogMissing =
    "\"DB_CreateSnapshotTable\" must specify a catalog name.";
inline constexpr std::string_view kSnapshotTableMissing =
    "\"DB_CreateSnapshotTable\" must specify a table name.";
inline constexpr std::string_view kSnapshotExpressionMissing =
    "\"DB_CreateSnapshotTable\" must specify a relational expression.";
inline constexpr std::string_view kSnapshotFormat =
    "\"DB_CreateSnapshotTable\" - Data Format must be QXFormat_dBase3 or QXFormat_dBase4.";
inline constexpr std::string_view kCatalogNotLoaded = "Catalog \"{name}\" has not been loaded.";
inline constexpr std::string_view kSnapshotInvalidExpression =
    "Invalid relational expression in \"DB_CreateSnapshotTable\".";
inline constexpr std::string_view kImportCatalogMissing =
    "\"DB_ImportFrom\" must specify a catalog name.";
inline constexpr std::string_view kImportExpressionMissing =
    "\"DB_ImportFrom\" must specify a relational expression.";
inline constexpr std::string_view kImportInvalidExpression =
    "Invalid relational expression in \"DB_ImportFrom\".";
// Progress text of the import from a relational expression. It has no {file}, since that import
// reads rows of tables; kImportBusyText is the one for text files.
inline constexpr std::string_view kImportingRows = "Importing rows...";
inline constexpr std::string_view kErrorAddingRow = "Error adding row.";
// One more filling for {lead_in} of kNotOnRowLead, giving: Before importing data from a table row,
// you must move the table cursor, and so on.
inline constexpr std::string_view kLeadInImportRow = "importing data from a table row";
inline constexpr std::string_view kEraseSnapshotMissing =
    "Error in \"DB_EraseSnapshotTable\". Table does not exist in catalog.";

// Our own: the arguments of the durability and page cache extensions.
inline constexpr std::string_view kDurabilityLevel = "The durability level must be 0 or 1.";
// 0 is a request for the default and not a size. Otherwise 64 KiB, 65536 bytes, is the smallest
// size accepted, so by this text 1 to 65535 bytes are refused.
inline constexpr std::string_view kPageCacheSize =
    "The page cache size must be 0 (the default) or at least 64 KiB.";

}  // namespace quil::query::msg
