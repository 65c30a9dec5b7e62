// Test support: walks whole NDX and NTX files straight from their bytes and
// reports the first rule they break, independently of the engine's reader:
// the walk is tools/dbcheck's index reader (index_file.h lists its rules),
// which quil check reads through as well, and nothing here includes engine
// code.
//
//   const test::IndexWalk walk = test::CheckNdx(dir.file("T.NDX"));
//   ASSERT_EQ(walk.problem, "");
//   EXPECT_EQ(walk.entries.size(), 3000u);
//
// Beyond the layout rules, every leaf lies at the same depth, every entry
// names a record other than 0 and no record appears twice. NTX pages must carry the identity offset
// table the engine writes unless `identity_tables` is false.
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
