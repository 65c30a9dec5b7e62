// NtxIndex: the bytes of new files and builds, the zero-filled numeric keys,
// pages whose offset tables other programs permuted, rows without an entry,
// deleting every key and damaged files. What NTX shares with NDX is in
// index_file_test.cc.
#include "storage/ntx_index.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/storage/index_fixture.h"
#include "tests/support/dbf_bytes.h"
#include "tests/support/index_checker.h"

namespace quil::storage {
namespace {

using test::CheckNtx;
using test::U16;
using test::U32;

// Checks the NTX index both through its calls and through the raw bytes it leaves on disk. A test
// builds or updates an index for table T, then either compares bytes at computed offsets or lets
// CheckNtx walk the tree and report a problem, the entries and the depth. The offsets rest on
// 1024-byte pages with the header at 0, so the first tree page is at 1024. Two tests go the other
// way: they let the index go out of scope, rewrite its bytes by hand and open the file again.
class NtxTest : public IndexTest {
 protected:
  std::unique_ptr<NtxIndex> MakeNtx(const CompiledKey& key) { return Make<NtxIndex>(key); }
  std::string File() const { return FileOf("T", ".NTX"); }
  std::string Bytes() const { return test::ReadFile(File()); }
  // Numbers are stored low byte first, so the loop starts at the highest byte: 00 0C 00 00 gives
  // 0x0C00, which is 3072. The cast keeps a byte above 127 from being sign-extended into the
  // higher bits.
  static std::uint32_t U32At(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
  }
  static std::uint16_t U16At(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
  }
  // A page with the identity offset table for `max` items of `size` bytes.
  static std::string IdentityTable(int max, int size) {
    std::string table;
    // There are max + 1 offsets, because the child to the right of the last key needs an item of
    // its own. The items start after the 2-byte count and the table, at 2 + 2 * (max + 1) = 2 *
    // max + 4. For max 50 and size 18 the offsets run 104, 122, up to 1004.
    for (int i = 0; i <= max; ++i)
      table += U16(static_cast<std::uint16_t>(2 * max + 4 + i * size));
    return table;
  }
};

TEST_F(NtxTest, ANewIndexIsAHeaderAndAnEmptyRootPage) {
  struct Case {
    CompiledKey key;
    std::uint16_t key_length, decimals, max, half;
  };
  // An item is the key plus 8 bytes for the child page and the record number. For C 10 that is 18
  // bytes: 104 + 51 * 18 = 1022 fits a page, while 51 items would need 106 + 52 * 18 = 1042. The
  // maximum is even, so half is exact: 43 items of 21 bytes would fit for N 10,2, yet 42 is
  // expected.
  const Case kCases[] = {
      {KeyOf('C', 10), 10, 0, 50, 25},    {KeyOf('N', 6), 6, 0, 62, 31},
      {KeyOf('N', 10, 2), 13, 2, 42, 21},  // Decimals widen the key by decimals + 1.
      {KeyOf('D', 8), 8, 0, 54, 27},      {KeyOf('C', 194), 194, 0, 4, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.key.type << c.key.length);
    auto index = MakeNtx(c.key);
    // The root offset is at byte 4, the item size at 12 and the items per page at 18; the damage
    // test below patches these same places.
    std::string header = U16(6) + U16(1) + U32(1024) + U32(0) + U16(c.key_length + 8) +
                         U16(c.key_length) + U16(c.decimals) + U16(c.max) + U16(c.half) + "K";
    header.resize(1024, '\0');
    std::string root = U16(0) + IdentityTable(c.max, c.key_length + 8);
    root.resize(1024, '\0');
    EXPECT_EQ(Bytes(), header + root);
  }
}

// With 194 characters an item takes 202 bytes and four keys need 12 + 5 * 202 = 1022 bytes; with
// 195 they need 1027, more than a page. N 190,4 is refused by the same limit, since its key widens
// to 190 + 4 + 1 = 195.
TEST_F(NtxTest, CreateRefusesKeysThatLeaveFewerThanFourItemsPerPage) {
  NtxIndex index;
  EXPECT_EQ(index.Create(Path("T"), "K", KeyOf('C', 195)).message(),
            "An index key may have at most 194 characters.");
  EXPECT_EQ(index.Create(Path("T"), "K", KeyOf('N', 190, 4)).message(),
            "An index key may have at most 194 characters.");
  EXPECT_EQ(index.Create(Path("T"), std::string(257, 'A'), KeyOf('C', 4)).message(),
            "An index key expression may have at most 256 characters.");
}

TEST_F(NtxTest, NumericKeysAreRightAlignedWithZeros) {
  auto index = MakeNtx(KeyOf('N', 10, 2));  // Key length 13.
  for (const auto& [record, text] : std::vector<std::pair<std::uint32_t, std::string>>{
           {1, "    123.45"}, {2, "      0.50"}, {3, "   -200.00"}}) {
    ASSERT_TRUE(index->UpdateKey(record, text, true).ok());
  }
  const test::IndexWalk walk = CheckNtx(File());
  ASSERT_EQ(walk.problem, "");
  // The minus sign stays where the number had it, behind the filled zeros, and sorts below '0', so
  // record 3 comes first.
  const std::vector<test::IndexEntry> expected = {
      {"000000-200.00", 3}, {"0000000000.50", 2}, {"0000000123.45", 1}};
  EXPECT_EQ(walk.entries, expected);
  EXPECT_EQ(index->Seek("123.45").value(), 1u);
  EXPECT_EQ(index->Seek("    123.45").value(), 1u);
}

// Kept as the format has it: the minus sign compares as a character, so
// negative numbers do not order by value (other programs read these keys
// the same way).
TEST_F(NtxTest, NegativeNumbersDoNotOrderByValue) {
  auto index = MakeNtx(KeyOf('N', 6));
  // The keys become 0000-1, 0000-2, 000042 and 000007, so -1 stands before -2 and both before 7.
  IndexTest::BuildFrom(*index, {{1, "    -1"}, {2, "    -2"}, {3, "    42"}, {4, "     7"}});
  EXPECT_EQ(Forward(*index), (std::vector<std::uint32_t>{1, 2, 4, 3}));
}

// The example of the format: 100 items, 50 per page: leaves of 50 and 49
// keys, the 51st item in the root.
TEST_F(NtxTest, ABuildOf100ItemsMakesTwoLeavesAndARootWithTheFiftyFirst) {
  auto index = MakeNtx(KeyOf('C', 10));
  std::vector<std::pair<std::uint32_t, std::string>> rows;
  for (int i = 1; i <= 100; ++i)
    rows.emplace_back(i, NumberText(i, 10));
  BuildFrom(*index, rows);
  const std::string b = Bytes();
  ASSERT_EQ(b.size(), 4u * 1024);
  EXPECT_EQ(U32At(b, 4), 3072u);  // The root: the last page written.
  EXPECT_EQ(U16At(b, 1024), 50);
  EXPECT_EQ(U16At(b, 2048), 49);
  // Item 0 of the root lies behind the count and the 51 table entries, at 3072 + 104. It holds the
  // left leaf, record 51 and its key.
  const std::size_t item0 = 3072 + 2 * 50 + 4;
  EXPECT_EQ(b.substr(3072, 2), U16(1));
  EXPECT_EQ(b.substr(item0, 18), U32(1024) + U32(51) + NumberText(51, 10));
  // Item 1 has no key, as the root's count is 1; only its child field matters, and it leads to the
  // leaf with the keys above the 51st.
  EXPECT_EQ(U32At(b, item0 + 18), 2048u);
  const test::IndexWalk walk = CheckNtx(File());
  EXPECT_EQ(walk.problem, "");
  EXPECT_EQ(walk.entries.size(), 100u);
  EXPECT_EQ(Forward(*index).size(), 100u);
}

// Levels of n items whose page count the fixed-point rule would never
// settle (n + 1 a multiple of m + 1 on the leaf level, n a multiple of m + 1
// on a branch level) build like the others.
TEST_F(NtxTest, BuildsOfOneTwoAndThreeLevelsPassTheChecker) {
  struct Case {
    char type;
    std::uint16_t length;
    int rows;
    int depth;
  };
  // The row counts sit on the capacity limits. With 50 keys per page, one level holds 50, two hold
  // 51 * 51 - 1 = 2600 and three hold 51 * 51 * 51 - 1 = 132650, so 2601 rows need a third level
  // and 150000 a fourth.
  const Case kCases[] = {
      {'C', 10, 0, 1},   {'C', 10, 1, 1},    {'C', 10, 50, 1},   {'C', 10, 51, 2},
      {'C', 10, 101, 2}, {'C', 10, 2600, 2}, {'C', 10, 2601, 3}, {'C', 10, 5201, 3},
      {'N', 6, 5000, 3}, {'D', 8, 3000, 2},  {'D', 8, 4000, 3},  {'C', 10, 150000, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.rows);
    auto index = MakeNtx(KeyOf(c.type, c.length));
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    for (int i = 1; i <= c.rows; ++i) {
      // The remainder is taken first, then halved, so remainders 4 and 5 both give the value 2.
      const int value = (i * 7919) % (c.rows + 1) / 2;  // Shuffled, with equal keys.
      // Days stop at 28 so that each date exists, and a larger value gives a later date. Value 400
      // is day offset 8, month offset 2 and year offset 1: 19010309.
      rows.emplace_back(i, c.type == 'D'
                               ? std::to_string(19000101 + value % 28 + 100 * (value / 28 % 12) +
                                                10000 * (value / 336))
                               : NumberText(value, c.length));
    }
    BuildFrom(*index, rows);
    const test::IndexWalk walk = CheckNtx(File());
    EXPECT_EQ(walk.problem, "");
    EXPECT_EQ(walk.entries.size(), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(walk.depth, c.depth);
    // Entries with equal keys must follow each other by ascending record number.
    for (std::size_t i = 1; i < walk.entries.size(); ++i) {
      if (walk.entries[i].key == walk.entries[i - 1].key) {
        EXPECT_LT(walk.entries[i - 1].record, walk.entries[i].record);
      }
    }
  }
}

TEST_F(NtxTest, ARewrittenRowWithoutAnEntryGetsOne) {
  auto index = MakeNtx(KeyOf('C', 4));
  ASSERT_TRUE(index->UpdateKey(1, "BBBB", true).ok());
  ASSERT_TRUE(index->UpdateKey(2, "AAAA", false).ok());
  // Record 3 has no entry under the old key ZZZZ either; the new key must go in all the same.
  ASSERT_TRUE(index->UpdateKeyForRecord(3, "ZZZZ", "CCCC", false).ok());
  EXPECT_EQ(Forward(*index), (std::vector<std::uint32_t>{2, 1, 3}));
  const std::string before = Bytes();
  ASSERT_TRUE(index->UpdateKey(1, "BBBB", false).ok());  // Unchanged: nothing is written.
  EXPECT_EQ(Bytes(), before);
}

// Other programs permute a page's offset table when they change
// it; item i is where the table says, not at its identity place.
TEST_F(NtxTest, PagesWithPermutedOffsetTablesReadInOrder) {
  {
    auto index = MakeNtx(KeyOf('C', 10));
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    for (int i = 1; i <= 400; ++i)
      rows.emplace_back(i, NumberText(i, 10));
    BuildFrom(*index, rows);
  }
  std::string b = Bytes();
  const int max = 50;
  const int size = 18;
  std::mt19937 random(7);
  // The header page is skipped; the tree pages start at 1024.
  for (std::size_t page = 1024; page < b.size(); page += 1024) {
    std::vector<int> order(max + 1);
    for (int i = 0; i <= max; ++i)
      order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    // Item i moves to slot order[i]; the table follows it.
    std::string moved = b.substr(page, 1024);
    for (int i = 0; i <= max; ++i) {
      // The source is an offset in the whole file, the target one within the page, which is also
      // what the table stores. Reading from b and writing to moved keeps a later item from being
      // copied out of a slot already overwritten. If order[0] is 3, item 0 goes from 104 to 104 +
      // 54 = 158.
      const std::size_t from = page + 2 * max + 4 + static_cast<std::size_t>(i) * size;
      const std::size_t to = 2 * max + 4 + static_cast<std::size_t>(order[i]) * size;
      moved.replace(to, size, b.substr(from, size));
      moved.replace(2 + 2 * static_cast<std::size_t>(i), 2, U16(static_cast<std::uint16_t>(to)));
    }
    b.replace(page, 1024, moved);
  }
  test::WriteFile(File(), b);
  ASSERT_EQ(CheckNtx(File(), /*identity_tables=*/false).problem, "");
  // The strict check has to fail here, which proves that the shuffle really left tables out of
  // identity order.
  ASSERT_NE(CheckNtx(File()).problem, "");

  auto index = Reopen<NtxIndex>(KeyOf('C', 10));
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 1; i <= 400; ++i)
    expected.push_back(i);
  EXPECT_EQ(Forward(*index), expected);
  EXPECT_EQ(index->Seek(NumberText(123, 10)).value(), 123u);
  // Changed pages are written with the identity table.
  for (int i = 401; i <= 460; ++i)
    ASSERT_TRUE(index->UpdateKey(i, NumberText(i, 10), true).ok());
  ASSERT_TRUE(index->RemoveKey(200, NumberText(200, 10)).ok());
  // Pages that the updates did not touch still have their permuted tables, so the strict check
  // cannot be used. The entries are 400 + 60 - 1 = 459.
  const test::IndexWalk walk = CheckNtx(File(), /*identity_tables=*/false);
  EXPECT_EQ(walk.problem, "");
  EXPECT_EQ(walk.entries.size(), 459u);
}

TEST_F(NtxTest, DeletingEveryKeyLeavesAnEmptyRootAndNoKeylessPage) {
  auto index = MakeNtx(KeyOf('C', 10));
  std::vector<std::pair<std::uint32_t, std::string>> rows;
  // With 97 different keys, each is shared by 30 or 31 records, so a removal must find the entry
  // by record number as well as by key.
  for (int i = 1; i <= 3000; ++i)
    rows.emplace_back(i, NumberText(i % 97, 10));
  BuildFrom(*index, rows);
  std::mt19937 random(3);
  std::vector<int> order(3000);
  for (int i = 0; i < 3000; ++i)
    order[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), random);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const int record = order[n];
    ASSERT_TRUE(index->RemoveKey(record, NumberText(record % 97, 10)).ok());
    if (n % 500 == 0) {
      SCOPED_TRACE(n);
      const test::IndexWalk walk = CheckNtx(File());
      ASSERT_EQ(walk.problem, "");
      ASSERT_EQ(walk.entries.size(), 3000 - n - 1);
    }
  }
  const test::IndexWalk walk = CheckNtx(File());
  EXPECT_EQ(walk.problem, "");
  EXPECT_TRUE(walk.entries.empty());
  // On an empty index, navigation succeeds with record 0 and both end flags are set.
  EXPECT_EQ(index->Navigate(IndexFile::kFirst).value(), 0u);
  EXPECT_TRUE(index->at_end() && index->at_start());
}

TEST_F(NtxTest, DamagedFilesAreFault1020NotACrash) {
  {
    auto index = MakeNtx(KeyOf('C', 10));
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    for (int i = 1; i <= 100; ++i)
      rows.emplace_back(i, NumberText(i, 10));
    BuildFrom(*index, rows);  // Leaves at 1024 and 2048, root at 3072.
  }
  const std::string good = Bytes();
  // The returned function captures the offset and bytes by value, because it runs after put has
  // returned. The replacement has the length of what it replaces, so the file size stays 4096.
  const auto put = [](std::size_t at, std::string b) {
    return [at, b](std::string& bytes) { bytes.replace(at, b.size(), b); };
  };
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  // The offsets fit the 100-row build: 3072 + 104 is the left child in the root, and 18 bytes
  // further is the right one. 9216 is a multiple of 1024 but lies past the end of the file, and an
  // item at offset 1020 would run to 1038.
  const Damage kDamage[] = {
      {"signature 7", put(0, U16(7))},
      {"item size not key length + 8", put(12, U16(19))},
      {"items per page beyond the page", put(18, U16(80))},
      {"root not on a page boundary", put(4, U32(1000))},
      {"root beyond the file", put(4, U32(9216))},
      {"offset table entry beyond the page", put(3072 + 2, U16(1020))},
      {"child not on a page boundary", put(3072 + 104, U32(1500))},
      {"root page points at itself", put(3072 + 104, U32(3072))},
      {"key count beyond the page", put(1024, U16(60))},
      {"branch item without a child", put(3072 + 104 + 18, U32(0))},
  };
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.what);
    std::string bytes = good;
    d.apply(bytes);
    test::WriteFile(File(), bytes);
    NtxIndex index;
    // Damage may show at opening or only when a page is reached, so each step runs only while the
    // status is good and the first failure is kept.
    Status s = index.Init(Path("T"));
    if (s.ok()) s = index.SetKey(KeyOf('C', 10));
    if (s.ok()) s = index.Open();
    // Going to the first and the last key descends through both children of the root.
    for (int code : {IndexFile::kFirst, IndexFile::kLast}) {
      if (s.ok()) s = index.Navigate(code).status();
    }
    if (s.ok()) s = index.Seek(NumberText(50, 10)).status();
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(index.status_code(), 1020);
    EXPECT_EQ(TakeWarnings(), "Storage fault 1020 in file \"" + File() +
                                  "\": the index file breaks its page layout.");
  }
}

}  // namespace
}  // namespace quil::storage
