// Little-endian words and longs in extra window and class bytes. An offset
// that does not leave room for the whole value inside the bytes reads and
// writes nothing (nullopt), so a program's wrong offset never reaches past
// the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/api/types.h"

namespace plat {

inline bool FitsIn(const std::vector<BYTE>& bytes, int offset, std::size_t size) {
  return offset >= 0 && static_cast<std::size_t>(offset) + size <= bytes.size();
}

inline std::optional<WORD> ReadWord(const std::vector<BYTE>& bytes, int offset) {
  if (!FitsIn(bytes, offset, 2)) return std::nullopt;
  const auto at = static_cast<std::size_t>(offset);
  return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8));
}

// Writes and returns the previous value.
inline std::optional<WORD> WriteWord(std::vector<BYTE>& bytes, int offset, WORD value) {
  const std::optional<WORD> previous = ReadWord(bytes, offset);
  if (!previous) return std::nullopt;
  const auto at = static_cast<std::size_t>(offset);
  bytes[at] = LOBYTE(value);
  bytes[at + 1] = HIBYTE(value);
  return previous;
}

inline std::optional<LONG> ReadLong(const std::vector<BYTE>& bytes, int offset) {
  if (!FitsIn(bytes, offset, 4)) return std::nullopt;
  const auto at = static_cast<std::size_t>(offset);
  const DWORD v = static_cast<DWORD>(bytes[at]) | (static_cast<DWORD>(bytes[at + 1]) << 8) |
                  (static_cast<DWORD>(bytes[at + 2]) << 16) |
                  (static_cast<DWORD>(bytes[at + 3]) << 24);
  return static_cast<LONG>(v);
}

inline std::optional<LONG> WriteLong(std::vector<BYTE>& bytes, int offset, LONG value) {
  const std::optional<LONG> previous = ReadLong(bytes, offset);
  if (!previous) return std::nullopt;
  const auto at = static_cast<std::size_t>(offset);
  const auto v = static_cast<DWORD>(value);
  for (std::size_t i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
  return previous;
}

}  // namespace plat
