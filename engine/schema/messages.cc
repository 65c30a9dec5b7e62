/*
 * Replaces each "{key}" that has a given value, in one left-to-right pass; inserted values are not
 * scanned again.
 */
#include "schema/messages.h"

namespace quil::schema {

std::string FillNames(std::string_view pattern, std::initializer_list<Placeholder> values) {
  std::string out;
  std::size_t from = 0;
  while (from < pattern.size()) {
    const std::size_t open = pattern.find('{', from);
    if (open == std::string_view::npos) break;
    const std::size_t close = pattern.find('}', open);
    if (close == std::string_view::npos) break;
    const std::string_view key = pattern.substr(open + 1, close - open - 1);
    const Placeholder* match = nullptr;
    for (const Placeholder& value : values) {
      if (value.key == key) match = &value;
    }
    out.append(pattern.substr(from, open - from));
    if (match != nullptr) {
      out.append(match->value);
      from = close + 1;
    } else {
      // An unknown key keeps its brace and scanning resumes right after it, so in "{x{a}" the
      // inner "{a}" is still filled.
      out.push_back('{');
      from = open + 1;
    }
  }
  out.append(pattern.substr(from));
  return out;
}

}  // namespace quil::schema
