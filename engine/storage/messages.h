// Texts this module shows to people. Code and tests both use these names, so a
// changed text changes in one place. The date errors, month names and weekday
// names are not here: they come from the companion library's text table.
#pragma once

#include <string_view>

namespace quil::storage::msg {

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
inline constexpr std::string_view kInvalidUserHandle = "Invalid user handle.";

}  // namespace quil::storage::msg
