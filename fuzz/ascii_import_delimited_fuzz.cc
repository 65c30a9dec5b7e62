// DB_IMPORTASCIIDELIMITED on any file, the first byte the delimiter (a
// blank selects the fixed widths through the delimited call).
#include <cstddef>
#include <cstdint>

#include "ascii_import_fuzz.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  quil::fuzz::ImportOnce(data + 1, size - 1, static_cast<char>(data[0]));
  return 0;
}
