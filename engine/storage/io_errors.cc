/*
 * Maps a numeric status code to its message text by searching a fixed table, with a generic
 * message carrying the number for codes that are not in it.
 */
#include "storage/io_errors.h"

#include <array>
#include <string_view>
#include <utility>

#include "frame/frame.h"
#include "storage/messages.h"

namespace quil::storage {
namespace {

// The array size must equal the number of rows. If it were larger, the spare entries would be code
// 0 with an empty text, and a lookup of 0 would return that instead of the generic message.
constexpr std::array<std::pair<int, std::string_view>, 34> kTexts = {{
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General protection fault"},
    {998, "Sharing violation - data is locked by another user."},
    {999, "Transaction error."},
}};

}  // namespace

// The scan ends at the first match, so codes should stay unique. Fault codes such as 1008 have no
// row and reach the fallback.
std::string IoErrorText(int code) {
  for (const auto& [number, text] : kTexts) {
    if (number == code) return std::string(text);
  }
  return Fill(msg::kFileIoError, "code", std::to_string(code));
}

}  // namespace quil::storage
