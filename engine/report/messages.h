// Texts the report writer shows to people. Code and tests both use these
// names, so a changed text changes in one place. "{function}" is the
// calling function's name as its messages spell it ("RPT_AddText").
#pragma once

#include <string_view>

namespace quil::report::msg {

inline constexpr std::string_view kCaption = "Report Warning";

// The report calls.
inline constexpr std::string_view kInvalidReportHandle = "{function}: Invalid report handle.";
inline constexpr std::string_view kInitOutOfMemory = "RPT_Init: Out of memory.";
inline constexpr std::string_view kInvalidSectionCode = "{function}: Invalid section code.";
inline constexpr std::string_view kOutOfMemory = "{function}: Out of Memory.";
inline constexpr std::string_view kNoBreakBefore =
    "RPT_SetBreakBefore: Page breaks cannot be set for Page Headers or Page Footers";
inline constexpr std::string_view kNoBreakAfter =
    "RPT_SetBreakAfter: Page breaks cannot be set for Page Headers or Page Footers";
inline constexpr std::string_view kTooManyGroups =
    "RPT_CreateGroup: Maximum number of groups already created.";
inline constexpr std::string_view kTextIsNil = "RPT_AddText: Text is nil.";
inline constexpr std::string_view kColumnNameIsNil = "{function}: Column name is NIL.";
// Our own: a report that is printing, or whose call is showing a message, is
// not freed or printed from the messages dispatched meanwhile.
inline constexpr std::string_view kReportInUse =
    "{function}: The report is in use and cannot be freed or printed now.";
// Our own: a name longer than its field is refused rather than cut.
inline constexpr std::string_view kColumnNameTooLong =
    "{function}: Column name is longer than 81 characters.";

// The run.
inline constexpr std::string_view kDatabaseError = "Database error running report";
inline constexpr std::string_view kDatabaseErrorPrepare = "Database error running report.";
inline constexpr std::string_view kDatabaseErrorDetail = "Database error running report - ";
inline constexpr std::string_view kDatabaseNotOpen = "database not open.";
inline constexpr std::string_view kInvalidMemoryHandle = "invalid memory handle";
inline constexpr std::string_view kNotNumeric =
    "Database value \"{value}\" is not a valid numeric item for a report sum.";

}  // namespace quil::report::msg
