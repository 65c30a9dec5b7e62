// NdxIndex: the bytes of new files and splits, keys kept by value, bulk
// builds (no branch page with one child), deletions, rewritten rows without
// an entry, files other programs write, damaged files and a failing header
// write. What NDX shares with NTX is in index_file_test.cc.
#include "storage/ndx_index.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/dialog.h"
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

// The rest of what rewrites do is in index_file_test.cc.
TEST_F(NdxTest, ARewrittenRowWithoutAnEntryStaysWithoutOne) {
  auto index = MakeNdx(KeyOf('C', 4));
  for (int i = 1; i <= 60; ++i)
    ASSERT_TRUE(index->UpdateKey(i, NumberText(i % 13, 4), true).ok());
  const std::string before = Bytes();
  ASSERT_TRUE(index->UpdateKey(99, "ABCD", false).ok());
  ASSERT_TRUE(index->UpdateKeyForRecord(98, "ABCD", "EFGH", false).ok());
  EXPECT_EQ(Bytes(), before);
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
  EXPECT_EQ(after.size(), before.size());      // No page was added.
  EXPECT_EQ(Page(after, 3), Page(before, 3));  // The emptied leaf: unreachable, not reused.
  EXPECT_EQ(KeysIn(Page(after, 4)), 1);        // The root lost the entry for it.
  const test::IndexWalk walk = CheckNdx(File());
  EXPECT_EQ(walk.problem, "");
  EXPECT_EQ(walk.entries.size(), 84u);
  EXPECT_EQ(Forward(*index)[1], 85u);
}

// A root left with one child gives way to it: the whole tree loses a level,
// so every leaf keeps one depth.
TEST_F(NdxTest, ARootLeftWithOneChildGivesWayToIt) {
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

}  // namespace
}  // namespace quil::storage
