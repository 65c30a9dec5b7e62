// Texts the frame shows to people. Code and tests both use these names, so a
// changed text changes in one place.
#pragma once

#include <string_view>

namespace quil::frame::msg {

// Message boxes.
inline constexpr std::string_view kRdbmsCaption = "RDBMS";
// The function name is appended directly, as in "QUILPREV : DB_OPENTABLE"; with an empty name the
// caption is just this prefix.
inline constexpr std::string_view kInvalidUserCaptionPrefix = "QUILPREV : ";
// Shown for handle 0 and for a handle that is not in the user list.
inline constexpr std::string_view kInvalidUserHandle = "Invalid User handle.";
// Shown when the user list still holds the handle but the handle space has no session record
// behind it.
inline constexpr std::string_view kUserRecordGone =
    "Invalid user handle - possible memory problem.";
inline constexpr std::string_view kInvalidSessionCode = "Invalid Session Code.";
inline constexpr std::string_view kUserHasSession = "User \"{id}\" already has a session.";
inline constexpr std::string_view kInvalidUserId =
    "Attempt to add a User with an invalid User ID - ID must be no more than 8 alphanumeric "
    "characters.";
// Start shows this in a box because no session exists yet to take a warning. It differs from the
// next text only in the capital M.
inline constexpr std::string_view kOutOfMemoryStart = "Out of Memory.";
inline constexpr std::string_view kOutOfMemory = "Out of memory.";
inline constexpr std::string_view kHeapErrorCaption = "Heap Error";
// HeapReportText fills these five fields by the names in braces, not by the labels before them:
// "free" goes to MemAvail and "largest" to MaxAvail. Rename a field in both places.
inline constexpr std::string_view kHeapReport =
    "Limit={limit}, Block={block}, List={list}, MemAvail={free}, MaxAvail={largest}";

// Warning entries.
inline constexpr std::string_view kNoErrors = "Call to DB_Warning but no errors have occurred.";
// FatalError fills in the number, so 12 reads "FATAL ERROR 12 - " and so on.
inline constexpr std::string_view kFatalError =
    "FATAL ERROR {number} - please contact Vantor Technical Support.";
inline constexpr std::string_view kErrorIn = "Error in \"{function}\".";
inline constexpr std::string_view kInvalidCatalogHandle =
    "Invalid catalog handle or the catalog has been closed.";
inline constexpr std::string_view kInvalidTableDefHandle = "Invalid table handle.";
inline constexpr std::string_view kInvalidTableHandle =
    "Error in \"{function}\" - invalid table handle or table is not open.";
inline constexpr std::string_view kDirectoryInvalid = "Directory \"{directory}\" is invalid.";
inline constexpr std::string_view kInvalidDateFormat = "INvalid date format - ";
inline constexpr std::string_view kDateFormatTooLong =
    "A date format may have at most 255 characters.";

// ---- Dates. The date errors, month names and weekday names are not here:
// they come from the companion library's text table.

// Date pictures. "{picture}" is replaced by the picture as the caller gave it.
inline constexpr std::string_view kUnbalancedQuotes =
    "Unbalanced quote symbols (^) in date format string \"{picture}\".";
inline constexpr std::string_view kNoDateSymbols =
    "Date format string \"{picture}\" does not contain any date format symbols.";
// "{upper}" and "{lower}" are the letter of the broken run in both cases.
inline constexpr std::string_view kSymbolsNotContiguous =
    "Date format string \"{picture}\" must have contiguous \"{upper}\", \"{lower}\" symbols.";
inline constexpr std::string_view kAmbiguousPicture =
    "Date format string \"{picture}\" may produce ambiguous dates (e.g. does 111 = 1 11 or 11 1). "
    "Use multiple \"D\" or \"M\" symbols or some delimiting text between the symbols.";

// Reading a date through a picture.
inline constexpr std::string_view kInvalidYear = "Invalid year.";

// The date exports.
inline constexpr std::string_view kDateFormatEmpty = "Date format string is empty.";
inline constexpr std::string_view kDateEmpty = "Date is empty.";
inline constexpr std::string_view kInvalidDateFormatPrefix = "Invalid date format - ";
// The answer of a date export to an invalid user handle, after the box.
inline constexpr std::string_view kDateCallInvalidUser = "Invalid user handle.";

// Busy notification.
inline constexpr std::string_view kDatabaseBusy = "The database is busy.";

}  // namespace quil::frame::msg
