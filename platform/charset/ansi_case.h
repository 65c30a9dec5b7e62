// Windows-1252 letter case, one byte at a time, for the layer's own
// comparisons (file names) and for AnsiUpper / AnsiLower. Written out rather
// than taken from the C library, whose answer depends on the process locale.
#pragma once

#include <string_view>

namespace plat {

constexpr unsigned char AnsiUpperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  // Accented small letters 0xE0-0xFE sit 0x20 above their capitals; 0xF7 is
  // the division sign, not a letter.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // s with caron.
    case 0x9C: return 0x8C;  // oe ligature.
    case 0x9E: return 0x8E;  // z with caron.
    case 0xFF: return 0x9F;  // y with diaeresis.
    default: return c;
  }
}

constexpr unsigned char AnsiLowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// Whether `a` and `b` are the same Windows-1252 text apart from letter case.
constexpr bool AnsiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AnsiUpperByte(static_cast<unsigned char>(a[i])) !=
        AnsiUpperByte(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace plat
