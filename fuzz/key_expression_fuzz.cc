// Key expressions from index headers and catalogs: compiled against a fixed
// set of columns, and, when they compile, evaluated on a row. The sanitizers
// judge.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "storage/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quil::storage::KeyField;
  static const std::vector<KeyField> kFields = {
      {"NAME", 'C', 20, 0, 1},   {"AMOUNT", 'N', 10, 2, 21}, {"DUE", 'D', 8, 0, 31},
      {"ACTIVE", 'L', 1, 0, 39}, {"CITY", 'C', 12, 0, 40},   {"NOTES", 'M', 10, 0, 52},
      {"", 'C', 3, 0, 62}};
  static const std::vector<std::uint8_t> kRow(65, 'x');
  const std::string_view expression(reinterpret_cast<const char*>(data), size);
  quil::storage::BlockFile owner;
  quil::StatusOr<quil::storage::CompiledKey> key =
      quil::storage::CompileKey(expression, kFields, owner);
  if (key.ok()) (void)quil::storage::EvaluateKey(key.value(), kRow);
  return 0;
}
