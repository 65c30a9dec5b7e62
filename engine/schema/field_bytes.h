// Little-endian numbers and fixed-size text fields of the catalog file,
// appended to and taken from byte strings (no struct casts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quil::schema {

inline void PutU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

inline void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// `text` and zeros up to `size` bytes. The definition operations refuse
// texts that leave no room for the terminator; should one arrive anyway, the
// field keeps its size and its terminator.
inline void PutText(std::string& out, std::string_view text, std::size_t size) {
  const std::size_t kept = text.size() < size ? text.size() : size - 1;
  out.append(text.substr(0, kept));
  out.append(size - kept, '\0');
}

inline std::uint16_t GetU16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t GetU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(GetU16(bytes)) |
         (static_cast<std::uint32_t>(GetU16(bytes + 2)) << 16);
}

// The text of a field: its bytes up to the first zero, or all of them when
// there is none.
inline std::string GetText(const unsigned char* bytes, std::size_t size) {
  const void* zero = std::memchr(bytes, 0, size);
  const std::size_t length =
      zero == nullptr ? size
                      : static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes);
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace quil::schema
