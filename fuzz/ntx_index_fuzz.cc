// NTX files from anywhere, through the body both index formats share
// (index_file_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entry.h"
#include "index_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Numeric keys (zero-filled) when the header has decimals, else text.
  const char type = size > 16 && data[16] != 0 ? 'N' : 'C';
  return quil::fuzz::FuzzIndexFile<quil::storage::NtxIndex>(data, size, ".NTX", type);
}
