// Small text helpers of the quil command: spaces off either end, ASCII upper
// case. (The command includes only public headers, so it keeps its own.)
#pragma once

#include <string>
#include <string_view>

namespace quil::cli {

inline std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  return text;
}

inline std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

inline std::string_view Trim(std::string_view text) {
  return TrimRight(TrimLeft(text));
}

// The text with every control character (codes 0 to 31 and 127) written
// as \xHH, so that data never reaches a terminal as an escape sequence;
// line feeds (and tabs) are kept when `keep_line_breaks`.
inline std::string Printable(std::string_view text, bool keep_line_breaks) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = keep_line_breaks && (c == '\n' || c == '\t');
    if ((byte < 32 || byte == 127) && !kept) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

inline std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace quil::cli
