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

inline std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace quil::cli
