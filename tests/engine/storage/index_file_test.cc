// What both index formats do alike, run on each (the walk of index_file.h):
// seeks, equal keys, navigation and its flags, finding a row's entry, the
// return to the remembered entry after writes, rewrites that change nothing,
// a missing file, and forgetting a rolled-back split. The byte layouts,
// damaged files and each format's own rules are in ndx_index_test.cc and
// ntx_index_test.cc.
#include "storage/index_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "storage/journal.h"
#include "tests/engine/storage/index_fixture.h"
#include "tests/support/index_checker.h"

namespace quil::storage {
namespace {

// What the tests need to know of each format.
template <typename T>
struct Format;

template <>
struct Format<NdxIndex> {
  static test::IndexWalk Check(const std::string& file) { return test::CheckNdx(file); }
  static int KeysPerLeaf(const NdxIndex& index) { return index.max_keys(); }
  static constexpr std::uint32_t kEmptyRoot = 1;  // Page 1.
  // The first split of the root leaf: the new leaf is page 2, the root page 3.
  static constexpr std::uint32_t kRootAfterFirstSplit = 3;
};

template <>
struct Format<NtxIndex> {
  static test::IndexWalk Check(const std::string& file) { return test::CheckNtx(file); }
  static int KeysPerLeaf(const NtxIndex& index) { return index.max_items(); }
  static constexpr std::uint32_t kEmptyRoot = 1024;  // Offsets.
  static constexpr std::uint32_t kRootAfterFirstSplit = 3072;
};

template <typename T>
class IndexFileTest : public IndexTest {
 protected:
  std::unique_ptr<T> MakeIndex(const CompiledKey& key) { return Make<T>(key); }
  std::string File() const { return FileOf("T", ExtensionOf<T>()); }
  std::string Bytes() const { return test::ReadFile(File()); }
  test::IndexWalk Check() const { return Format<T>::Check(File()); }
};

class FormatNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, NdxIndex> ? "Ndx" : "Ntx";
  }
};

using Formats = testing::Types<NdxIndex, NtxIndex>;
TYPED_TEST_SUITE(IndexFileTest, Formats, FormatNames);

// On a single leaf, and with many keys between (branch keys in both
// formats, and in NTX branch items that are entries themselves).
TYPED_TEST(IndexFileTest, SeekFindsTheFirstKeyNotLessThanTheText) {
  struct Expect {
    std::uint32_t result;   // 0: no entry matched.
    std::uint32_t current;  // The entry the index stands on.
    bool at_end;
  };
  struct Case {
    const char* text;
    Expect few;   // The five rows alone.
    Expect many;  // With M6 .. M300 besides.
  };
  const Case kCases[] = {
      {"SMI", {2, 2, false}, {2, 2, false}},  // The first key beginning with SMI.
      {"SMITH", {2, 2, false}, {2, 2, false}},
      {"SMITH ", {2, 2, false}, {2, 2, false}},
      {"SMITH    ", {2, 2, false}, {2, 2, false}},  // Longer than the key, but only by spaces.
      {"SMITHSON", {0, 3, false}, {0, 3, false}},   // Longer: SMITH is less than it.
      {"SMJ", {0, 3, false}, {0, 3, false}},
      {"", {4, 4, false}, {4, 4, false}},  // The empty text begins every key.
      {"A", {4, 4, false}, {4, 4, false}},
      {"B", {0, 1, false}, {0, 1, false}},
      {"M150", {0, 2, false}, {150, 150, false}},
      {"M1500", {0, 2, false}, {0, 151, false}},
      {"ZZZ", {0, 0, true}, {0, 0, true}},  // Greater than every key.
  };
  for (const bool many : {false, true}) {
    SCOPED_TRACE(many ? "with branch keys" : "one leaf");
    auto index = this->MakeIndex(KeyOf('C', 6));
    std::vector<std::pair<std::uint32_t, std::string>> rows = {
        {1, "JONES"}, {2, "SMITH"}, {3, "SMYTHE"}, {4, "ADAMS"}, {5, "SMITH"}};
    for (int i = 6; many && i <= 300; ++i)
      rows.emplace_back(i, "M" + std::to_string(i));
    this->BuildFrom(*index, rows);
    if (many) {
      ASSERT_GT(this->Check().depth, 1);
    }
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.text);
      const Expect& e = many ? c.many : c.few;
      StatusOr<std::uint32_t> found = index->Seek(c.text);
      ASSERT_TRUE(found.ok());
      EXPECT_EQ(found.value(), e.result);
      EXPECT_EQ(index->current_record(), e.current);
      EXPECT_EQ(index->at_end(), e.at_end);
    }
  }
}

TYPED_TEST(IndexFileTest, ASeekPastEveryKeyStepsBackToTheLastEntry) {
  auto index = this->MakeIndex(KeyOf('C', 2));
  this->BuildFrom(*index, {{1, "AA"}, {2, "BB"}});
  ASSERT_EQ(index->Seek("CC").value(), 0u);
  EXPECT_TRUE(index->at_end());
  EXPECT_EQ(index->Navigate(IndexFile::kNext).value(), 0u);
  EXPECT_TRUE(index->at_end());
  EXPECT_EQ(index->Navigate(IndexFile::kPrevious).value(), 2u);
}

TYPED_TEST(IndexFileTest, EqualKeysStandInTheOrderTheirEntriesWereMade) {
  auto index = this->MakeIndex(KeyOf('C', 3));
  for (std::uint32_t record : {5u, 2u, 9u})
    ASSERT_TRUE(index->UpdateKey(record, "DUP", true).ok());
  ASSERT_TRUE(index->UpdateKey(1, "AAA", true).ok());
  ASSERT_TRUE(index->UpdateKey(3, "DUP", true).ok());
  EXPECT_EQ(this->Forward(*index), (std::vector<std::uint32_t>{1, 5, 2, 9, 3}));
  EXPECT_EQ(this->Backward(*index), (std::vector<std::uint32_t>{3, 9, 2, 5, 1}));
  // A key change moves the entry after the equal keys of its new key.
  ASSERT_TRUE(index->UpdateKeyForRecord(5, "DUP", "AAA", false).ok());
  ASSERT_TRUE(index->UpdateKeyForRecord(1, "AAA", "DUP", false).ok());
  EXPECT_EQ(this->Forward(*index), (std::vector<std::uint32_t>{5, 2, 9, 3, 1}));
}

TYPED_TEST(IndexFileTest, EqualKeysStandInTheOrderTheirEntriesWereMadeAcrossSplits) {
  auto index = this->MakeIndex(KeyOf('C', 10));
  std::vector<std::uint32_t> expected;
  for (std::uint32_t record = 1; record <= 400; ++record) {
    const std::uint32_t scrambled = (record * 37) % 401;
    ASSERT_TRUE(index->UpdateKey(scrambled, scrambled % 3 == 0 ? "SAME" : "OTHER", true).ok());
  }
  for (std::uint32_t record = 1; record <= 400; ++record) {
    const std::uint32_t scrambled = (record * 37) % 401;
    if (scrambled % 3 != 0) expected.push_back(scrambled);
  }
  for (std::uint32_t record = 1; record <= 400; ++record) {
    const std::uint32_t scrambled = (record * 37) % 401;
    if (scrambled % 3 == 0) expected.push_back(scrambled);
  }
  EXPECT_EQ(this->Forward(*index), expected);
  std::vector<std::uint32_t> reversed(expected.rbegin(), expected.rend());
  EXPECT_EQ(this->Backward(*index), reversed);
  const test::IndexWalk walk = this->Check();
  EXPECT_EQ(walk.problem, "");
  EXPECT_GT(walk.depth, 1);
}

TYPED_TEST(IndexFileTest, NavigationFlagsAtBothEnds) {
  struct Step {
    int code;
    std::uint32_t result;
    bool at_end, at_start;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    std::vector<Step> steps;
  };
  const Case kCases[] = {
      {"empty index",
       {},
       {{IndexFile::kFirst, 0, true, true},
        {IndexFile::kLast, 0, true, true},
        {IndexFile::kNext, 0, true, true},
        {IndexFile::kPrevious, 0, true, true},
        {IndexFile::kCurrent, 0, false, false}}},
      {"three entries",
       {{1, "A"}, {2, "B"}, {3, "C"}},
       {{IndexFile::kNext, 1, false, false},  // From nowhere: the first entry.
        {IndexFile::kPrevious, 0, false, true},
        {IndexFile::kCurrent, 1, false, false},
        {IndexFile::kNext, 2, false, false},
        {IndexFile::kLast, 3, false, false},
        {IndexFile::kNext, 0, true, false},
        {IndexFile::kCurrent, 3, false, false},  // Stayed on the last entry.
        {IndexFile::kPrevious, 2, false, false},
        {IndexFile::kFirst, 1, false, false}}},
      {"one entry",
       {{4, "A"}},
       {{IndexFile::kLast, 4, false, false},
        {IndexFile::kNext, 0, true, false},
        {IndexFile::kPrevious, 0, false, true},
        {IndexFile::kCurrent, 4, false, false}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto index = this->MakeIndex(KeyOf('C', 1));
    this->BuildFrom(*index, c.rows);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "step " << i);
      const Step& s = c.steps[i];
      StatusOr<std::uint32_t> r = index->Navigate(s.code);
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(r.value(), s.result);
      EXPECT_EQ(index->at_end(), s.at_end);
      EXPECT_EQ(index->at_start(), s.at_start);
    }
  }
}

// After a write the index finds its place again from the remembered key and
// record; when that entry is gone it goes on from where it stood.
TYPED_TEST(IndexFileTest, MovesAfterAWriteStartFromTheRememberedEntry) {
  auto index = this->MakeIndex(KeyOf('C', 1));
  this->BuildFrom(*index, {{1, "A"}, {2, "B"}, {3, "B"}, {4, "C"}});
  ASSERT_EQ(index->Seek("B").value(), 2u);
  ASSERT_EQ(index->Navigate(IndexFile::kNext).value(), 3u);
  ASSERT_TRUE(index->UpdateKey(5, "A", true).ok());
  EXPECT_EQ(index->current_record(), 3u);
  EXPECT_EQ(index->Navigate(IndexFile::kNext).value(), 4u);
  ASSERT_EQ(index->Navigate(IndexFile::kPrevious).value(), 3u);
  // The current entry's key changes under it.
  ASSERT_TRUE(index->UpdateKeyForRecord(3, "B", "D", false).ok());
  EXPECT_EQ(index->Navigate(IndexFile::kNext).value(), 4u);
  ASSERT_TRUE(index->Seek("B").ok());
  ASSERT_TRUE(index->UpdateKeyForRecord(2, "B", "D", false).ok());
  EXPECT_EQ(index->Navigate(IndexFile::kPrevious).value(), 5u);
  // The last entry goes while it is current: previous finds the one before,
  // and no end is reported for it.
  ASSERT_TRUE(index->UpdateKey(6, "E", true).ok());
  ASSERT_EQ(index->Navigate(IndexFile::kLast).value(), 6u);
  ASSERT_TRUE(index->RemoveKey(6, "E").ok());
  EXPECT_EQ(index->Navigate(IndexFile::kPrevious).value(), 2u);
  EXPECT_FALSE(index->at_end());
  EXPECT_FALSE(index->at_start());
}

TYPED_TEST(IndexFileTest, FindRecordAndFindEntryPositionOnARowsEntry) {
  auto index = this->MakeIndex(KeyOf('C', 2));
  this->BuildFrom(*index, {{1, "XX"}, {2, "AB"}, {3, "XX"}, {4, "CD"}});
  EXPECT_TRUE(index->FindRecord(3).value());
  EXPECT_EQ(index->current_record(), 3u);
  EXPECT_EQ(index->Navigate(IndexFile::kPrevious).value(), 1u);
  EXPECT_FALSE(index->FindRecord(9).value());
  EXPECT_TRUE(index->FindEntry(3, "XX").value());
  EXPECT_EQ(index->Navigate(IndexFile::kCurrent).value(), 3u);
  EXPECT_FALSE(index->FindEntry(3, "AB").value());
  EXPECT_EQ(index->Navigate(IndexFile::kCurrent).value(), 3u);  // Did not move.
}

TYPED_TEST(IndexFileTest, RewritingARowWithItsOwnKeyLeavesTheFileAsItWas) {
  auto index = this->MakeIndex(KeyOf('C', 4));
  for (int i = 1; i <= 60; ++i)
    ASSERT_TRUE(index->UpdateKey(i, NumberText(i % 13, 4), true).ok());
  const std::string before = this->Bytes();
  ASSERT_TRUE(index->UpdateKey(7, NumberText(7, 4), false).ok());
  ASSERT_TRUE(index->UpdateKeyForRecord(8, NumberText(8, 4), NumberText(8, 4), false).ok());
  EXPECT_EQ(this->Bytes(), before);
  // Changing the key moves the entry.
  ASSERT_TRUE(index->UpdateKeyForRecord(7, NumberText(7, 4), "ZZZZ", false).ok());
  EXPECT_EQ(this->Backward(*index).front(), 7u);
  ASSERT_TRUE(index->UpdateKey(8, "ZZZZ", false).ok());  // Found by walking.
  EXPECT_EQ(this->Backward(*index).front(), 8u);
  EXPECT_EQ(this->Check().problem, "");
}

TYPED_TEST(IndexFileTest, InitOfAMissingFileIsFault2) {
  TypeParam index;
  EXPECT_FALSE(index.Init(this->Path("NONE")).ok());
  EXPECT_EQ(index.status_code(), 2);
  EXPECT_EQ(this->TakeWarnings(), "Storage fault 2 in file \"" +
                                      this->Path(std::string("NONE") + ExtensionOf<TypeParam>()) +
                                      "\": the file does not exist.");
}

// The index keeps its header and path in memory; after a rollback it must
// read them again (a kept root from the split would point at a page the
// file no longer has).
TYPED_TEST(IndexFileTest, ARolledBackSplitIsForgottenByTheIndex) {
  auto index = this->MakeIndex(KeyOf('C', 4));
  const int full = Format<TypeParam>::KeysPerLeaf(*index);
  for (int i = 1; i <= full; ++i)
    ASSERT_TRUE(index->UpdateKey(i, NumberText(i, 4), true).ok());
  const std::string before = this->Bytes();
  ASSERT_EQ(index->Seek(NumberText(full, 4)).value(), static_cast<std::uint32_t>(full));
  const std::uint32_t added = static_cast<std::uint32_t>(full) + 1;
  {
    // A call that fails: its split is taken back.
    CallScope scope;
    ASSERT_TRUE(index->UpdateKey(added, NumberText(added, 4), true).ok());
    EXPECT_EQ(index->root(), Format<TypeParam>::kRootAfterFirstSplit);
    EXPECT_EQ(index->Seek(NumberText(added, 4)).value(), added);
  }
  EXPECT_EQ(this->Bytes(), before);
  EXPECT_EQ(index->Seek(NumberText(added, 4)).value(), 0u);
  EXPECT_EQ(index->root(), Format<TypeParam>::kEmptyRoot);
  EXPECT_EQ(this->Forward(*index).size(), static_cast<std::size_t>(full));
  ASSERT_TRUE(index->UpdateKey(added + 1, NumberText(added + 1, 4), true).ok());
  EXPECT_EQ(this->Check().problem, "");
}

}  // namespace
}  // namespace quil::storage
