// Memo files from anywhere: the input is written as a .DBT file and read in
// both layouts -- the text at each of the first blocks and the block counts
// the writer relies on -- with the line width taken from the first byte. A
// damaged file must end in a status or a fault, never in a crash or a read
// outside the file; the sanitizers judge.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_support.h"

namespace {

const std::string& Directory() {
  static const std::string directory = quil::fuzz::ScratchDirectory("qdbt");
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string table_path = Directory() + "/F";
  std::ofstream(table_path + ".DBT", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const int width = size > 0 ? data[0] % 260 : 70;
  quil::storage::CallScope scope;
  for (std::uint8_t version : {std::uint8_t{0x83}, std::uint8_t{0x8B}}) {
    quil::storage::MemoFile memo;
    if (!memo.Init(table_path, version).ok() || !memo.Open().ok()) continue;
    memo.SetLineWidth(width);
    const std::uint32_t blocks = static_cast<std::uint32_t>(size / 512 + 2);
    for (std::uint32_t first = 0; first <= blocks && first < 64; ++first) {
      if (memo.ReadMemo(first).ok()) {
        for (int i = 0; i < memo.LineCount(); ++i)
          (void)memo.GetLine(i);
        (void)memo.JoinedText();
      }
      (void)memo.BlockCount(first);
    }
    (void)memo.Close();
  }
  return 0;
}
