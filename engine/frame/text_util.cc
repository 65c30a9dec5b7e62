#include "frame/text_util.h"

#include <cstring>

namespace quil {

std::string Fill(std::string_view pattern, std::string_view key, std::string_view value) {
  std::string placeholder = "{";  // Appended: GCC 12 warns falsely on "{" + ... at -O3.
  placeholder.append(key).append("}");
  // Built anew rather than replaced in place: a value that itself holds the
  // placeholder is never filled again.
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = pattern.find(placeholder); at != std::string_view::npos;
       at = pattern.find(placeholder, from)) {
    out.append(pattern.substr(from, at - from));
    out.append(value);
    from = at + placeholder.size();
  }
  out.append(pattern.substr(from));
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void CopyOut(std::string_view text, char* out, std::size_t room) {
  if (out == nullptr || room == 0) return;
  const std::size_t n = text.size() < room - 1 ? text.size() : room - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace quil
