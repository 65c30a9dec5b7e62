// Small text helpers shared by the engine's modules.
#pragma once

#include <string>
#include <string_view>

namespace quil {

// `pattern` with every "{key}" replaced by `value`.
std::string Fill(std::string_view pattern, std::string_view key, std::string_view value);

// Case-insensitive equality for the engine's names (ASCII letters only:
// names of users, catalogs, tables, columns and files).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Copies at most `room - 1` bytes of `text` and a terminator into `out`; does
// nothing for a null `out` or a `room` of 0.
void CopyOut(std::string_view text, char* out, std::size_t room);

// The text behind a caller's pointer; a null pointer reads as "".
inline std::string_view TextIn(const char* text) {
  return text == nullptr ? "" : text;
}

}  // namespace quil
