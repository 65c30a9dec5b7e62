// The body of the index fuzz targets, one per format: the input is written
// as an index file, opened as the table store opens it, walked from both
// ends, searched, and changed (a few entries added, moved and removed). A
// damaged file must end in a status or a fault, never in a crash, a hang or
// a read outside the file; the sanitizers judge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"

namespace quil::fuzz {

// A fresh directory per process, for the file under test.
inline const std::string& IndexFuzzDirectory() {
  static const std::string directory = ScratchDirectory("qidx");
  return directory;
}

// At most this many steps per walk: a damaged tree may lead to one page from
// many places.
inline constexpr int kMaxIndexFuzzSteps = 3000;

inline void WalkIndex(storage::IndexFile& index, int first, int next) {
  StatusOr<std::uint32_t> r = index.Navigate(first);
  for (int step = 0; step < kMaxIndexFuzzSteps && r.ok() && r.value() != 0; ++step)
    r = index.Navigate(next);
}

// `Index` is NdxIndex or NtxIndex, `extension` its file's (".NDX"); the key
// is compiled as type `key_type` with the header's key length.
template <typename Index>
int FuzzIndexFile(const std::uint8_t* data, std::size_t size, const char* extension,
                  char key_type) {
  using storage::IndexFile;
  const std::string path = IndexFuzzDirectory() + "/F";
  std::ofstream(path + extension, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Index index;
  if (!index.Init(path).ok()) return 0;
  storage::CompiledKey key;
  key.type = key_type;
  key.length = index.key_length();
  if (!index.SetKey(key).ok() || !index.Open().ok()) return 0;

  WalkIndex(index, IndexFile::kFirst, IndexFile::kNext);
  WalkIndex(index, IndexFile::kLast, IndexFile::kPrevious);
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
  WalkIndex(index, IndexFile::kFirst, IndexFile::kNext);
  (void)index.Close();
  return 0;
}

}  // namespace quil::fuzz
