// NTX files from anywhere: the input is written as an .NTX file, opened as
// the table store opens it, walked from both ends, searched, and changed (a
// few entries added, moved and removed). A damaged file must end in a
// status or a fault, never in a crash, a hang or a read outside the file;
// the sanitizers judge.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "storage/storage.h"

namespace {

std::string& Directory() {
  static std::string directory = [] {
    std::string name = "/tmp/qntx.XXXXXX";
    return std::string(mkdtemp(name.data()) != nullptr ? name : "/tmp");
  }();
  return directory;
}

// At most this many steps per walk: a damaged tree may lead to one page from
// many places.
constexpr int kMaxSteps = 3000;

void Walk(quil::storage::IndexFile& index, int first, int next) {
  quil::StatusOr<std::uint32_t> r = index.Navigate(first);
  for (int step = 0; step < kMaxSteps && r.ok() && r.value() != 0; ++step)
    r = index.Navigate(next);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quil::storage::IndexFile;
  const std::string path = Directory() + "/F";
  std::ofstream(path + ".NTX", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  quil::storage::NtxIndex index;
  if (!index.Init(path).ok()) return 0;
  // Numeric keys (zero-filled) when the header has decimals, else text.
  quil::storage::CompiledKey key;
  key.type = size > 16 && data[16] != 0 ? 'N' : 'C';
  key.length = index.key_length();
  if (!index.SetKey(key).ok() || !index.Open().ok()) return 0;

  Walk(index, IndexFile::kFirst, IndexFile::kNext);
  Walk(index, IndexFile::kLast, IndexFile::kPrevious);
  (void)index.Navigate(IndexFile::kCurrent);
  const char* const kKeys[] = {"", "M", "ZZZZZZZZZZ", "  42", "-1.5", "20240305", "a"};
  for (const char* text : kKeys) {
    (void)index.Seek(text);
    (void)index.Navigate(IndexFile::kNext);
    (void)index.FindEntry(3, text);
  }
  (void)index.FindRecord(7);
  for (std::uint32_t record = 1; record <= 40; ++record) {
    (void)index.UpdateKey(record, kKeys[record % 7], /*new_row=*/true);
  }
  (void)index.UpdateKeyForRecord(3, "M", "a", /*new_row=*/false);
  (void)index.UpdateKey(5, "M", /*new_row=*/false);
  (void)index.RemoveKey(8, kKeys[1]);
  Walk(index, IndexFile::kFirst, IndexFile::kNext);
  (void)index.Close();
  return 0;
}
