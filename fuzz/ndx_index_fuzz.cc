// NDX files from anywhere, through the body both index formats share
// (index_file_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entry.h"
#include "index_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The key type comes from the header's kind of key, as a compiled key of
  // the matching kind would give it.
  const bool by_value = size > 16 && data[16] == 1;
  const char type = by_value ? (size > 20 && data[20] % 2 == 1 ? 'D' : 'N') : 'C';
  return quil::fuzz::FuzzIndexFile<quil::storage::NdxIndex>(data, size, ".NDX", type);
}
