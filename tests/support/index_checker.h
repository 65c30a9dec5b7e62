// Test support: walks whole NDX and NTX files straight from their bytes and
// reports the first rule they break, independently of the engine's reader
// (nothing here includes engine code).
//
//   const test::IndexWalk walk = test::CheckNdx(dir.file("T.NDX"));
//   ASSERT_EQ(walk.problem, "");
//   EXPECT_EQ(walk.entries.size(), 3000u);
//
// What the walk checks:
// - NDX: header fields (root and page count in range, key length, entry size
//   = key length + 8 rounded up to 4, keys per page = 504 div entry size, key
//   type 0 or 1 with 8-byte keys for 1, expression ended by 0x00); every
//   page reached from the root lies in the file and below the page count and
//   is reached once; a page holds at most the keys per page; every branch
//   page has at least two children; branch entry i (below the last) carries
//   the greatest key of its subtree; keys along the leaves never descend
//   (numbers and dates by value); no record appears twice.
// - NTX: header fields (signature 6, version 1, item size = key length + 8,
//   items per page = 1020 div (key length + 10) - 1 made even, half of it,
//   root a page in the file, expression ended by 0x00); each page read through
//   its own offset table; every page but an empty root holds a key; branch
//   items lead to pages in the file, each reached once; the in-order walk
//   never descends; no record appears twice. With `identity_tables`, also
//   that every page carries the identity offset table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quil::test {

struct IndexEntry {
  std::string key;  // As stored (NDX numbers: the 8 bytes of the double).
  std::uint32_t record = 0;
  bool operator==(const IndexEntry&) const = default;
};

struct IndexWalk {
  std::string problem;              // Empty when the file keeps every rule.
  std::vector<IndexEntry> entries;  // In index order.
  int depth = 0;                    // Pages on the longest path from the root.
  int pages = 0;                    // Pages reached.
  std::uint16_t key_length = 0;
  bool numeric = false;  // NDX key type 1.
  std::string expression;
};

IndexWalk CheckNdx(const std::string& path);
IndexWalk CheckNtx(const std::string& path, bool identity_tables = true);

// The value of an NDX numeric key as stored.
double NdxNumber(const std::string& stored);

}  // namespace quil::test
