// What the index tests share: a fresh directory with a current session (the
// FileTest world), indexes made for a compiled key without a data file, and
// readers of an index's order through its own navigation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "storage/index_file.h"
#include "storage/ndx_index.h"
#include "storage/ntx_index.h"
#include "tests/engine/storage/file_fixture.h"

namespace quil::storage {

// The extension of each format's files.
template <typename T>
inline const char* ExtensionOf();
template <>
inline const char* ExtensionOf<NdxIndex>() {
  return ".NDX";
}
template <>
inline const char* ExtensionOf<NtxIndex>() {
  return ".NTX";
}

// The compiled form of a key on one column of `type`, `length` wide.
inline CompiledKey KeyOf(char type, std::uint16_t length, std::uint8_t decimals = 0) {
  CompiledKey key;
  key.type = type;
  key.length = length;
  key.decimals = decimals;
  key.columns = {1};
  key.parts = {{1, static_cast<std::uint8_t>(length)}};
  return key;
}

class IndexTest : public FileTest {
 protected:
  // Creates "<dir>/<base>.<ext>" for `key` and opens it.
  template <typename T>
  std::unique_ptr<T> Make(const CompiledKey& key, const std::string& base = "T",
                          const std::string& expression = "K") {
    auto index = std::make_unique<T>();
    EXPECT_TRUE(index->Create(Path(base), expression, key).ok()) << TakeWarnings();
    EXPECT_TRUE(index->Open().ok()) << TakeWarnings();
    return index;
  }

  // Opens an existing index through Init, as the table store does.
  template <typename T>
  std::unique_ptr<T> Reopen(const CompiledKey& key, const std::string& base = "T") {
    auto index = std::make_unique<T>();
    EXPECT_TRUE(index->Init(Path(base)).ok()) << TakeWarnings();
    EXPECT_TRUE(index->SetKey(key).ok()) << TakeWarnings();
    EXPECT_TRUE(index->Open().ok()) << TakeWarnings();
    return index;
  }

  // Builds the whole tree from (record, key text) pairs.
  static void BuildFrom(IndexFile& index,
                        const std::vector<std::pair<std::uint32_t, std::string>>& rows) {
    std::unique_ptr<KeySorter> sorter = index.CreateSorter();
    for (const auto& [record, key] : rows)
      ASSERT_TRUE(sorter->Add(record, key).ok());
    ASSERT_TRUE(index.Build(*sorter).ok());
  }

  // The record numbers in index order, by Navigate from the first entry.
  static std::vector<std::uint32_t> Forward(IndexFile& index) {
    std::vector<std::uint32_t> out;
    StatusOr<std::uint32_t> r = index.Navigate(IndexFile::kFirst);
    while (r.ok() && r.value() != 0) {
      out.push_back(r.value());
      r = index.Navigate(IndexFile::kNext);
    }
    EXPECT_TRUE(r.ok());
    return out;
  }

  // The same, from the last entry backwards.
  static std::vector<std::uint32_t> Backward(IndexFile& index) {
    std::vector<std::uint32_t> out;
    StatusOr<std::uint32_t> r = index.Navigate(IndexFile::kLast);
    while (r.ok() && r.value() != 0) {
      out.push_back(r.value());
      r = index.Navigate(IndexFile::kPrevious);
    }
    EXPECT_TRUE(r.ok());
    return out;
  }

  std::string FileOf(const std::string& base, const char* extension) const {
    return Path(base + extension);
  }
};

// A key text of `width` characters for `n`: right-aligned digits, as a
// numeric column stores them.
inline std::string NumberText(long long n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  }
  return digits;
}

}  // namespace quil::storage
