// The body of the ASCII import fuzz targets: the input becomes a file that
// DB_IMPORTASCII or DB_IMPORTASCIIDELIMITED reads into "Calls" (every
// importable column type, a key, an index, a child table's foreign key)
// inside a transaction that is rolled back after it. Whatever the bytes,
// the call ends, and after the rollback the rows are those of the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "command_world.h"

namespace quil::fuzz {

// `delimiter` blank: the fixed-width call.
inline void ImportOnce(const std::uint8_t* data, std::size_t size, char delimiter) {
  const CommandWorld& world = TheCommandWorld();
  static const std::string start = Dump(world.user, world.calls);
  std::FILE* out = std::fopen("in.txt", "wb");
  if (out == nullptr) __builtin_trap();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) __builtin_trap();
  std::fclose(out);
  if (DB_BEGINWORK(world.user) != 1) __builtin_trap();
  if (delimiter == ' ') {
    (void)DB_IMPORTASCII(world.user, world.calls, "in.txt");
  } else {
    (void)DB_IMPORTASCIIDELIMITED(world.user, world.calls,
                                  static_cast<std::int16_t>(static_cast<unsigned char>(delimiter)),
                                  "in.txt");
  }
  if (DB_ROLLBACKWORK(world.user) != 1) __builtin_trap();
  if (Dump(world.user, world.calls) != start) __builtin_trap();
}

}  // namespace quil::fuzz
