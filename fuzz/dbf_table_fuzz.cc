// Data files from anywhere: the input is written as a .DBF file, opened and
// read from end to end -- every record, every column in every form -- then
// counted again. A damaged file must end in a status or a fault, never in a
// crash or a read outside the file; the sanitizers judge.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_support.h"

namespace {

const std::string& Directory() {
  static const std::string directory = quil::fuzz::ScratchDirectory("qdbf");
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string table_path = Directory() + "/F";
  std::ofstream(table_path + ".DBF", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  quil::storage::CallScope scope;  // Through the page cache, as the exports read.
  quil::storage::DbfTable table;
  if (!table.Init(table_path).ok() || !table.Open().ok()) return 0;
  const int columns = table.column_count();
  for (std::int32_t move : {quil::storage::DbfTable::kFirst, quil::storage::DbfTable::kLast}) {
    (void)table.GoRecord(move);
  }
  for (std::uint32_t n = 1; n <= table.known_count() && n <= 2000; ++n) {
    if (!table.GoRecord(static_cast<std::int32_t>(n)).ok() || table.at_end()) break;
    for (int c = 1; c <= columns; ++c) {
      (void)table.GetRaw(c);
      (void)table.GetDisplay(c);
      (void)table.GetNumber(c);
      (void)table.GetDate(c);
      (void)table.GetLogical(c);
      (void)table.FindColumn(table.ColumnName(c));
    }
  }
  (void)table.GoRecord(quil::storage::DbfTable::kPrevious);
  (void)table.RecordCount();
  (void)table.Close();
  return 0;
}
