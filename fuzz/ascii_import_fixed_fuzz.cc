// DB_IMPORTASCII on any file: fields of the column widths.
#include <cstddef>
#include <cstdint>

#include "ascii_import_fuzz.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quil::fuzz::ImportOnce(data, size, ' ');
  return 0;
}
