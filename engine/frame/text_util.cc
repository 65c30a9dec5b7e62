/*
 * Fills named placeholders in text patterns, and compares, trims and copies text byte by byte. The
 * trimming functions narrow a view without allocating, so their results last only as long as the
 * caller's characters; the owned-string variants measure with those views and then cut.
 */
#include "frame/text_util.h"

#include <cstring>

namespace quil {

std::string Fill(std::string_view pattern, std::string_view key, std::string_view value) {
  return FillNames(pattern, {{key, value}});
}

std::string FillNames(std::string_view pattern, std::initializer_list<Placeholder> values) {
  // Built anew rather than replaced in place: a value that itself holds a
  // placeholder is never filled again.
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
      // The search goes on after a match, so when a key is listed twice the last value wins.
      if (value.key == key) match = &value;
    }
    out.append(pattern.substr(from, open - from));
    if (match != nullptr) {
      out.append(match->value);
      from = close + 1;
    } else {
      // Only the brace is copied and the scan resumes right after it, so a placeholder inside an
      // unmatched one is still found: with b = 1, "{a{b}" gives "{a1".
      out.push_back('{');
      from = open + 1;
    }
  }
  // Keeps the tail, including a '{' that is never closed.
  out.append(pattern.substr(from));
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Equal sizes also keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = UpperAscii(c);
  return out;
}

std::string_view TrimLeadingSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  return text;
}

std::string_view TrimTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

std::string_view TrimSpaces(std::string_view text) {
  return TrimTrailingSpaces(TrimLeadingSpaces(text));
}

std::string WithoutTrailingSpaces(std::string text) {
  // The view points into `text`, so its length is taken before the erase changes the string.
  text.erase(TrimTrailingSpaces(text).size());
  return text;
}

bool IsAllSpaces(std::string_view text) {
  return TrimLeadingSpaces(text).empty();
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at]))
    ++at;
  return at;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  // SkipBlanks stops at the size at the latest, so substr stays in range and an all-blank text
  // gives an empty view.
  return TrimTrailingBlanks(text.substr(SkipBlanks(text, 0)));
}

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(TrimTrailingBlanks(text).size());
  return text;
}

void CopyOut(std::string_view text, char* out, std::size_t room) {
  if (out == nullptr || room == 0) return;
  // Leaves a byte for the terminator: "hello" with a room of 4 becomes "hel".
  const std::size_t n = text.size() < room - 1 ? text.size() : room - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace quil
