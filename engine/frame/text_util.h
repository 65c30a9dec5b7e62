// Small text helpers shared by the engine's modules.
//
// Two kinds of blank stand around the engine's texts, and the names say
// which one a helper means:
//   - a space (' ') pads the fields, keys and values of the files; the
//     ...Spaces helpers take off spaces and nothing else;
//   - a blank is a space or a control character (codes 0 to 32), what may
//     stand around a caller's names and expressions; the ...Blanks helpers
//     take off all of them.
// The Trim... helpers return a view into their argument; the Without...
// helpers take and return an owned string.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quil {

// ---- Placeholders

// `pattern` with every "{key}" replaced by `value`.
std::string Fill(std::string_view pattern, std::string_view key, std::string_view value);

// `pattern` with each "{key}" replaced by its value, in one pass, so a value
// that itself looks like a placeholder is never filled again. A "{...}" with
// no value is kept as it stands.
struct Placeholder {
  std::string_view key;
  std::string_view value;
};
std::string FillNames(std::string_view pattern, std::initializer_list<Placeholder> values);

// ---- Letter case (ASCII letters only: names of users, catalogs, tables,
// columns, indexes and files, and the words of the engine's languages)

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string UpperAscii(std::string_view text);

// ---- Spaces

std::string_view TrimLeadingSpaces(std::string_view text);
std::string_view TrimTrailingSpaces(std::string_view text);
std::string_view TrimSpaces(std::string_view text);
std::string WithoutTrailingSpaces(std::string text);
// True for an empty text too.
bool IsAllSpaces(std::string_view text);

// ---- Blanks: spaces and control characters

constexpr bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
// The position of the first character from `at` on that is not a blank, or
// the text's size.
std::size_t SkipBlanks(std::string_view text, std::size_t at);
std::string_view TrimTrailingBlanks(std::string_view text);
std::string_view TrimBlanks(std::string_view text);
std::string WithoutTrailingBlanks(std::string text);

// ---- Caller's buffers

// Copies at most `room - 1` bytes of `text` and a terminator into `out`; does
// nothing for a null `out` or a `room` of 0.
void CopyOut(std::string_view text, char* out, std::size_t room);

// The text behind a caller's pointer; a null pointer reads as "".
inline std::string_view TextIn(const char* text) {
  return text == nullptr ? "" : text;
}

}  // namespace quil
