// NdxIndex: the bytes of new files and splits, seeks, equal keys, keys kept
// by value, bulk builds (no branch page with one child), files other
// programs write, damaged files, a failing header write, and the return to
// the file's bytes after a rollback.
#include "storage/ndx_index.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/dialog.h"
#include "storage/journal.h"
#include "tests/engine/storage/index_fixture.h"
#include "tests/support/dbf_bytes.h"
#include "tests/support/fault_files.h"
#include "tests/support/index_checker.h"
#include "tests/support/message_boxes.h"

namespace quil::storage {
namespace {

using test::CheckNdx;
using test::U16;
using test::U32;

class NdxTest : public IndexTest {
 protected:
  std::unique_ptr<NdxIndex> MakeNdx(const CompiledKey& key) { return Make<NdxIndex>(key); }
  std::string File() const { return FileOf("T", ".NDX"); }
  std::string Bytes() const { return test::ReadFile(File()); }
  static std::string Page(const std::string& bytes, std::uint32_t page) {
    return bytes.substr(std::size_t{page} * 512, 512);
  }
  static int KeysIn(const std::string& page) {
    return static_cast<std::uint8_t>(page[0]) | static_cast<std::uint8_t>(page[1]) << 8;
  }
};

TEST_F(NdxTest, ANewIndexIsAHeaderAndOneEmptyLeaf) {
  struct Case {
    char type;
    std::uint16_t length;
    std::uint16_t key_length, max_keys, key_type, entry_size;
  };
  const Case kCases[] = {
      {'C', 10, 10, 25, 0, 20}, {'C', 4, 4, 42, 0, 12},
      {'N', 10, 8, 31, 1, 16},  // Kept by value: 8 bytes whatever the column's width.
      {'F', 6, 8, 31, 1, 16},   {'D', 8, 8, 31, 1, 16},
      {'L', 1, 1, 42, 0, 12},  // A logical key is a character key.
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.type << c.length);
    auto index = MakeNdx(KeyOf(c.type, c.length));
    std::string expected = U32(1) + U32(2) + U32(0) + U16(c.key_length) + U16(c.max_keys) +
                           U16(c.key_type) + U16(c.entry_size) + U32(0) + "K";
    expected.resize(1024, '\0');
    EXPECT_EQ(Bytes(), expected);
  }
}

TEST_F(NdxTest, CreateRefusesKeysAPageCannotHold) {
  NdxIndex index;
  EXPECT_EQ(index.Create(Path("T"), "K", KeyOf('C', 245)).message(),
            "An index key may have at most 244 characters.");
  EXPECT_TRUE(index.Create(Path("T"), "K", KeyOf('C', 244)).ok());
  EXPECT_EQ(index.Create(Path("T"), "K", KeyOf('C', 0)).message(),
            "An index key needs at least one column.");
  EXPECT_EQ(index.Create(Path("T"), std::string(242, 'A'), KeyOf('C', 4)).message(),
            "An index key expression may have at most 241 characters.");
}

// Entry size 12 gives 42 keys per page: the 43rd splits the leaf into 21
// and 22 keys under a new root.
TEST_F(NdxTest, The43rdKeyOfALeafSplitsItInto21And22UnderANewRoot) {
  auto index = MakeNdx(KeyOf('C', 4));
  for (int i = 1; i <= 43; ++i) {
    ASSERT_TRUE(index->UpdateKey(static_cast<std::uint32_t>(i), NumberText(i, 4), true).ok());
  }
  const std::string bytes = Bytes();
  ASSERT_EQ(bytes.size(), 4u * 512);
  EXPECT_EQ(bytes.substr(0, 8), U32(3) + U32(4));  // Root 3, four pages.
  EXPECT_EQ(KeysIn(Page(bytes, 1)), 21);
  EXPECT_EQ(KeysIn(Page(bytes, 2)), 22);
  const std::string root = Page(bytes, 3);
  EXPECT_EQ(root.substr(0, 4 + 2 * 12),
            U16(1) + U16(0) + U32(1) + U32(0) + "  21" + U32(2) + U32(0) + "  43");
  const test::IndexWalk walk = CheckNdx(File());
  EXPECT_EQ(walk.problem, "");
  EXPECT_EQ(walk.entries.size(), 43u);
}

TEST_F(NdxTest, SeekFindsTheFirstKeyNotLessThanTheText) {
  auto index = MakeNdx(KeyOf('C', 6));
  BuildFrom(*index, {{1, "JONES"}, {2, "SMITH"}, {3, "SMYTHE"}, {4, "ADAMS"}, {5, "SMITH"}});
  struct Case {
    const char* text;
    std::uint32_t result;   // 0: no entry matched.
    std::uint32_t current;  // The entry the index stands on.
    bool at_end;
  };
  const Case kCases[] = {
      {"SMI", 2, 2, false},  // The first key beginning with SMI.
      {"SMITH", 2, 2, false},     {"SMITH ", 2, 2, false},
      {"SMITH    ", 2, 2, false},                     // Longer than the key, but only by spaces.
      {"SMITHSON", 0, 3, false},                      // Longer: SMITH is less than it.
      {"SMJ", 0, 3, false},       {"", 4, 4, false},  // The empty text begins every key.
      {"A", 4, 4, false},         {"B", 0, 1, false},
      {"ZZZ", 0, 0, true},  // Greater than every key.
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    StatusOr<std::uint32_t> found = index->Seek(c.text);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), c.result);
    EXPECT_EQ(index->current_record(), c.current);
    EXPECT_EQ(index->at_end(), c.at_end);
  }
}

TEST_F(NdxTest, ASeekPastEveryKeyStepsBackToTheLastEntry) {
  auto index = MakeNdx(KeyOf('C', 2));
  BuildFrom(*index, {{1, "AA"}, {2, "BB"}});
  ASSERT_EQ(index->Seek("CC").value(), 0u);
  EXPECT_TRUE(index->at_end());
  EXPECT_EQ(index->Navigate(IndexFile::kNext).value(), 0u);
  EXPECT_TRUE(index->at_end());
  EXPECT_EQ(index->Navigate(IndexFile::kPrevious).value(), 2u);
}

// Numbers by value: -5 before 3 both after a build and after row-by-row
// inserts (a text or unsigned comparison of the doubles gets this wrong).
TEST_F(NdxTest, NumericKeysOrderByValueBuiltOrInsertedOneByOne) {
  const std::vector<std::pair<std::uint32_t, std::string>> rows = {
      {1, "      3"}, {2, "     -5"}, {3, "   0.25"}, {4, "-10.5"},
      {5, "1e3"},     {6, ""},        {7, "  -0.25"}, {8, "    -0"}};
  const std::vector<std::uint32_t> expected = {4, 2, 7, 6, 8, 3, 1, 5};
  {
    auto index = MakeNdx(KeyOf('N', 7));
    BuildFrom(*index, rows);
    EXPECT_EQ(Forward(*index), expected);
  }
  {
    auto index = MakeNdx(KeyOf('N', 7));
    for (const auto& [record, key] : rows)
      ASSERT_TRUE(index->UpdateKey(record, key, true).ok());
    EXPECT_EQ(Forward(*index), expected);
    EXPECT_EQ(index->Seek("-5").value(), 2u);
    EXPECT_EQ(index->Seek("-5.000").value(), 2u);  // Equal texts by value.
    EXPECT_EQ(index->Seek("-1").value(), 0u);
    EXPECT_EQ(index->current_record(), 7u);
  }
  const test::IndexWalk walk = CheckNdx(File());
  EXPECT_EQ(walk.problem, "");
  ASSERT_EQ(walk.entries.size(), 8u);
  EXPECT_EQ(test::NdxNumber(walk.entries[0].key), -10.5);
}

TEST_F(NdxTest, ANumericKeyTextThatIsNotANumberIsFault207) {
  auto index = MakeNdx(KeyOf('N', 6));
  for (const char* text : {"12a", "1.2.3", "- 5", "1e", "***", "5 "}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(index->UpdateKey(1, text, true).ok());
    EXPECT_EQ(index->status_code(), 207);
    EXPECT_EQ(TakeWarnings(),
              "Storage fault 207 in file \"" + File() + "\": Invalid floating point operation.");
  }
  EXPECT_EQ(Forward(*index), std::vector<std::uint32_t>{});
}

TEST_F(NdxTest, DateKeysOrderByDateWithBlankAndInvalidDatesFirst) {
  auto index = MakeNdx(KeyOf('D', 8));
  BuildFrom(*index, {{1, "20240305"},
                     {2, "        "},
                     {3, "19991231"},
                     {4, "20240230"},
                     {5, "00000000"},
                     {6, "20240304"}});
  EXPECT_EQ(Forward(*index), (std::vector<std::uint32_t>{2, 4, 5, 3, 6, 1}));
  EXPECT_EQ(index->Seek("2024/03/04").value(), 6u);  // The storage text form.
  EXPECT_EQ(index->Seek("20240304").value(), 6u);
  const test::IndexWalk walk = CheckNdx(File());
  ASSERT_EQ(walk.problem, "");
  EXPECT_EQ(test::NdxNumber(walk.entries[0].key), -1.0);
  EXPECT_EQ(test::NdxNumber(walk.entries.back().key), 2460375.0);  // Julian day of 2024-03-05.
}

// A bulk build that simply fills pages: 3,000 numeric keys (31 per page) fill 97
// leaves, whose last branch page would get one child and no key.
TEST_F(NdxTest, ABuildLeavesNoBranchPageWithFewerThanTwoChildren) {
  for (const int n : {3000, 31 * 32 + 1, 31 * 32 * 33 + 1}) {
    SCOPED_TRACE(n);
    auto index = MakeNdx(KeyOf('N', 6));
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    for (int i = 1; i <= n; ++i)
      rows.emplace_back(i, NumberText(i, 6));
    BuildFrom(*index, rows);
    const test::IndexWalk walk = CheckNdx(File());
    EXPECT_EQ(walk.problem, "");
    EXPECT_EQ(walk.entries.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(Forward(*index).size(), static_cast<std::size_t>(n));
  }
}

TEST_F(NdxTest, BuildsOfOneTwoAndThreeLevelsPassTheChecker) {
  struct Case {
    char type;
    std::uint16_t length;
    int rows;
    int depth;
  };
  const Case kCases[] = {
      {'C', 10, 1, 1},     {'C', 10, 25, 1}, {'C', 10, 26, 2}, {'C', 10, 650, 2}, {'C', 10, 651, 3},
      {'C', 10, 20000, 4}, {'N', 8, 961, 2}, {'N', 8, 993, 3}, {'D', 8, 5000, 3}, {'C', 10, 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.rows);
    auto index = MakeNdx(KeyOf(c.type, c.length));
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    for (int i = 1; i <= c.rows; ++i) {
      // Keys in shuffled order, with equal keys.
      const int value = (i * 7919) % (c.rows + 1) / 2;
      std::string key = c.type == 'D'
                            ? std::to_string(19000101 + value % 28 + 100 * (value / 28 % 12) +
                                             10000 * (value / 336))
                            : NumberText(value, c.length);
      rows.emplace_back(i, key);
    }
    BuildFrom(*index, rows);
    const test::IndexWalk walk = CheckNdx(File());
    EXPECT_EQ(walk.problem, "");
    EXPECT_EQ(walk.entries.size(), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(walk.depth, c.depth);
    // Equal keys stand in record-number order after a build.
    for (std::size_t i = 1; i < walk.entries.size(); ++i) {
      if (walk.entries[i].key == walk.entries[i - 1].key) {
        EXPECT_LT(walk.entries[i - 1].record, walk.entries[i].record);
      }
    }
  }
}

TEST_F(NdxTest, EqualKeysStandInTheOrderTheirEntriesWereMade) {
  auto index = MakeNdx(KeyOf('C', 3));
  for (std::uint32_t record : {5u, 2u, 9u})
    ASSERT_TRUE(index->UpdateKey(record, "DUP", true).ok());
  ASSERT_TRUE(index->UpdateKey(1, "AAA", true).ok());
  ASSERT_TRUE(index->UpdateKey(3, "DUP", true).ok());
  EXPECT_EQ(Forward(*index), (std::vector<std::uint32_t>{1, 5, 2, 9, 3}));
  EXPECT_EQ(Backward(*index), (std::vector<std::uint32_t>{3, 9, 2, 5, 1}));
  // A key change moves the entry after the equal keys of its new key.
  ASSERT_TRUE(index->UpdateKeyForRecord(5, "DUP", "AAA", false).ok());
  ASSERT_TRUE(index->UpdateKeyForRecord(1, "AAA", "DUP", false).ok());
  EXPECT_EQ(Forward(*index), (std::vector<std::uint32_t>{5, 2, 9, 3, 1}));
}

TEST_F(NdxTest, RewritingARowWithItsOwnKeyLeavesTheFileAsItWas) {
  auto index = MakeNdx(KeyOf('C', 4));
  for (int i = 1; i <= 60; ++i)
    ASSERT_TRUE(index->UpdateKey(i, NumberText(i % 13, 4), true).ok());
  const std::string before = Bytes();
  ASSERT_TRUE(index->UpdateKey(7, NumberText(7, 4), false).ok());
  ASSERT_TRUE(index->UpdateKeyForRecord(8, NumberText(8, 4), NumberText(8, 4), false).ok());
  EXPECT_EQ(Bytes(), before);
  // A row without an entry stays without one.
  ASSERT_TRUE(index->UpdateKey(99, "ABCD", false).ok());
  ASSERT_TRUE(index->UpdateKeyForRecord(98, "ABCD", "EFGH", false).ok());
  EXPECT_EQ(Bytes(), before);
  // Changing the key moves the entry.
  ASSERT_TRUE(index->UpdateKeyForRecord(7, NumberText(7, 4), "ZZZZ", false).ok());
  EXPECT_EQ(Backward(*index).front(), 7u);
  ASSERT_TRUE(index->UpdateKey(8, "ZZZZ", false).ok());  // Found by walking.
  EXPECT_EQ(Backward(*index).front(), 8u);
  EXPECT_EQ(CheckNdx(File()).problem, "");
}

TEST_F(NdxTest, ALeafThatLosesItsLastEntryStaysInTheFileAndLeavesItsParent) {
  auto index = MakeNdx(KeyOf('C', 4));  // 42 keys per page.
  std::vector<std::pair<std::uint32_t, std::string>> rows;
  for (int i = 1; i <= 85; ++i)
    rows.emplace_back(i, NumberText(i, 4));  // Leaves of 42, 42, 1.
  BuildFrom(*index, rows);
  ASSERT_TRUE(index->RemoveKey(10, NumberText(10, 4)).ok());  // Room in the first leaf.
  ASSERT_EQ(KeysIn(Page(Bytes(), 3)), 1);
  const std::string before = Bytes();
  ASSERT_TRUE(index->UpdateKeyForRecord(85, NumberText(85, 4), NumberText(1, 4), false).ok());
  const std::string after = Bytes();
  EXPECT_EQ(after.size(), before.size());  // No page was added.
  EXPECT_EQ(KeysIn(Page(after, 3)), 0);    // The emptied leaf, still in the file.
  EXPECT_EQ(KeysIn(Page(after, 4)), 1);    // The root lost the entry for it.
  const test::IndexWalk walk = CheckNdx(File());
  EXPECT_EQ(walk.problem, "");
  EXPECT_EQ(walk.entries.size(), 84u);
  EXPECT_EQ(Forward(*index)[1], 85u);
}

// The path to a branch page with one child is spliced out, so the tree
// keeps no such page after deletions either.
TEST_F(NdxTest, DeletingDownToOneChildSplicesTheBranchPageOut) {
  auto index = MakeNdx(KeyOf('C', 4));
  std::vector<std::pair<std::uint32_t, std::string>> rows;
  for (int i = 1; i <= 84; ++i)
    rows.emplace_back(i, NumberText(i, 4));  // Two full leaves.
  BuildFrom(*index, rows);
  for (int i = 43; i <= 84; ++i)
    ASSERT_TRUE(index->RemoveKey(i, NumberText(i, 4)).ok());
  EXPECT_EQ(Bytes().substr(0, 4), U32(1));  // The first leaf is the root again.
  const test::IndexWalk walk = CheckNdx(File());
  EXPECT_EQ(walk.problem, "");
  EXPECT_EQ(walk.depth, 1);
  EXPECT_EQ(walk.entries.size(), 42u);
}

TEST_F(NdxTest, NavigationFlagsAtBothEnds) {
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
    auto index = MakeNdx(KeyOf('C', 1));
    BuildFrom(*index, c.rows);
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
TEST_F(NdxTest, MovesAfterAWriteStartFromTheRememberedEntry) {
  auto index = MakeNdx(KeyOf('C', 1));
  BuildFrom(*index, {{1, "A"}, {2, "B"}, {3, "B"}, {4, "C"}});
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
}

TEST_F(NdxTest, FindRecordAndFindEntryPositionOnARowsEntry) {
  auto index = MakeNdx(KeyOf('C', 2));
  BuildFrom(*index, {{1, "XX"}, {2, "AB"}, {3, "XX"}, {4, "CD"}});
  EXPECT_TRUE(index->FindRecord(3).value());
  EXPECT_EQ(index->current_record(), 3u);
  EXPECT_EQ(index->Navigate(IndexFile::kPrevious).value(), 1u);
  EXPECT_FALSE(index->FindRecord(9).value());
  EXPECT_TRUE(index->FindEntry(3, "XX").value());
  EXPECT_EQ(index->Navigate(IndexFile::kCurrent).value(), 3u);
  EXPECT_FALSE(index->FindEntry(3, "AB").value());
  EXPECT_EQ(index->Navigate(IndexFile::kCurrent).value(), 3u);  // Did not move.
}

// Other writers store a record number in branch entries and the
// key expression in lower case.
TEST_F(NdxTest, BranchEntriesWithRecordNumbersAndLowerCaseExpressionsRead) {
  {
    auto index = MakeNdx(KeyOf('C', 4));
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    for (int i = 1; i <= 100; ++i)
      rows.emplace_back(i, NumberText(i, 4));
    BuildFrom(*index, rows);
  }
  std::string bytes = Bytes();
  const std::string expression = "  name + city  ";
  bytes.replace(24, expression.size() + 1, expression + '\0');
  const std::size_t root = 4 * 512;  // Leaves 1-3, root 4.
  ASSERT_EQ(bytes.substr(0, 4), U32(4));
  for (int i = 0; i < 3; ++i)
    bytes.replace(root + 4 + 12 * i + 4, 4, U32(7000 + i));
  test::WriteFile(File(), bytes);

  NdxIndex index;
  ASSERT_TRUE(index.Init(Path("T")).ok());
  EXPECT_EQ(index.expression(), "name + city");
  const std::vector<KeyField> fields = {{"NAME", 'C', 2, 0, 1}, {"CITY", 'C', 2, 0, 3}};
  StatusOr<CompiledKey> key = CompileKey(index.expression(), fields, index);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key->columns, (std::vector<std::uint16_t>{1, 2}));
  ASSERT_TRUE(index.SetKey(key.value()).ok());
  ASSERT_TRUE(index.Open().ok());
  EXPECT_EQ(index.Seek("  50").value(), 50u);
  EXPECT_EQ(Forward(index).size(), 100u);
  ASSERT_TRUE(index.UpdateKey(101, " 101", true).ok());
  EXPECT_EQ(Backward(index).front(), 101u);
}

// A branch page with one child and no key, as other programs and the old
// build wrote them: the subtree is found.
TEST_F(NdxTest, ABranchPageWithOneChildIsSearchedAndWalked) {
  const std::string entry_a = U32(0) + U32(1) + "A   ";
  const std::string entry_b = U32(0) + U32(2) + "B   ";
  std::string file = U32(4) + U32(5) + U32(0) + U16(4) + U16(42) + U16(0) + U16(12) + U32(0) + "K";
  file.resize(512, '\0');
  std::string leaf1 = U16(1) + U16(0) + entry_a;
  std::string leaf2 = U16(1) + U16(0) + entry_b;
  std::string lone = U16(0) + U16(0) + U32(2) + U32(0) + "B   ";  // One child, no key.
  std::string root = U16(1) + U16(0) + U32(1) + U32(0) + "A   " + U32(3) + U32(0) + "B   ";
  for (std::string* page : {&leaf1, &leaf2, &lone, &root}) {
    page->resize(512, '\0');
    file += *page;
  }
  test::WriteFile(File(), file);
  auto index = Reopen<NdxIndex>(KeyOf('C', 4));
  EXPECT_EQ(Forward(*index), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(Backward(*index), (std::vector<std::uint32_t>{2, 1}));
  EXPECT_EQ(index->Seek("B").value(), 2u);
}

TEST_F(NdxTest, DamagedFilesAreFault1020NotACrash) {
  {
    auto index = MakeNdx(KeyOf('C', 4));
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    for (int i = 1; i <= 100; ++i)
      rows.emplace_back(i, NumberText(i, 4));
    BuildFrom(*index, rows);
  }
  const std::string good = Bytes();
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  const auto put = [](std::size_t at, std::string b) {
    return [at, b](std::string& bytes) { bytes.replace(at, b.size(), b); };
  };
  const Damage kDamage[] = {
      {"key length 0", put(12, U16(0))},
      {"entry size smaller than key + 8", put(18, U16(11))},
      {"keys per page beyond the page", put(14, U16(60))},
      {"key type 2", put(16, U16(2))},
      {"root beyond the page count", put(0, U32(9))},
      {"page count 1", put(4, U32(1))},
      {"file cut after the header", [](std::string& b) { b.resize(512); }},
      {"root page points at itself", put(4 * 512 + 4, U32(4))},
      {"child beyond the page count", put(4 * 512 + 16, U32(77))},
      {"key count beyond the page", put(1 * 512, U16(300))},
      {"child beyond the end of the file",
       [&](std::string& b) {
         put(4, U32(40))(b);
         put(4 * 512 + 4, U32(30))(b);
       }},
  };
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.what);
    std::string bytes = good;
    d.apply(bytes);
    test::WriteFile(File(), bytes);
    NdxIndex index;
    Status s = index.Init(Path("T"));
    if (s.ok()) s = index.SetKey(KeyOf('C', 4));
    if (s.ok()) s = index.Open();
    // Whatever reads the damage first fails; the rest does not run.
    for (int code : {IndexFile::kFirst, IndexFile::kLast}) {
      if (s.ok()) s = index.Navigate(code).status();
    }
    if (s.ok()) s = index.Seek("  50").status();
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(index.status_code(), 1020);
    EXPECT_EQ(TakeWarnings(), "Storage fault 1020 in file \"" + File() +
                                  "\": the index file breaks its page layout.");
  }
}

TEST_F(NdxTest, InitOfAMissingFileIsFault2) {
  NdxIndex index;
  EXPECT_FALSE(index.Init(Path("NONE")).ok());
  EXPECT_EQ(index.status_code(), 2);
  EXPECT_EQ(TakeWarnings(),
            "Storage fault 2 in file \"" + Path("NONE.NDX") + "\": the file does not exist.");
}

TEST_F(NdxTest, AFailingHeaderWriteInASplitShowsTheIndexingFaultBox) {
  auto index = MakeNdx(KeyOf('C', 4));
  for (int i = 1; i <= 42; ++i)
    ASSERT_TRUE(index->UpdateKey(i, NumberText(i, 4), true).ok());
  test::MessageBoxRecorder boxes;
  {
    // The split writes the new page, the old one, then the header.
    test::ScopedWriteFault fault(3);
    EXPECT_FALSE(index->UpdateKey(43, NumberText(43, 4), true).ok());
    EXPECT_TRUE(fault.fired());
  }
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "A dBase indexing fault has occurred.");
  EXPECT_EQ(boxes.boxes()[0].caption, "Error");
  EXPECT_EQ(boxes.boxes()[0].flags, MB_OK | MB_ICONHAND | MB_TASKMODAL);
  EXPECT_EQ(index->status_code(), 101);
  EXPECT_EQ(TakeWarnings(), Entries({"Disk write error", "Storage fault 101 in file \"" + File() +
                                                             "\": Disk write error."}));
}

// The index keeps its header and path in memory; after a rollback it must
// read them again (a kept root of 3 would point at a page the file no
// longer has).
TEST_F(NdxTest, ARolledBackSplitIsForgottenByTheIndex) {
  auto index = MakeNdx(KeyOf('C', 4));
  for (int i = 1; i <= 42; ++i)
    ASSERT_TRUE(index->UpdateKey(i, NumberText(i, 4), true).ok());
  const std::string before = Bytes();
  ASSERT_EQ(index->Seek("  42").value(), 42u);
  {
    Journal journal;
    ASSERT_TRUE(journal.Begin().ok());
    ASSERT_TRUE(index->JoinTransaction(journal).ok());
    ASSERT_TRUE(index->UpdateKey(43, NumberText(43, 4), true).ok());
    EXPECT_EQ(index->root(), 3u);
    EXPECT_EQ(index->Seek("  43").value(), 43u);
    journal.Rollback();
    index->LeaveTransaction();
  }
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(index->Seek("  43").value(), 0u);
  EXPECT_EQ(index->root(), 1u);
  EXPECT_EQ(Forward(*index).size(), 42u);
  ASSERT_TRUE(index->UpdateKey(44, NumberText(44, 4), true).ok());
  EXPECT_EQ(CheckNdx(File()).problem, "");
}

}  // namespace
}  // namespace quil::storage
