// The index reader on small NDX and NTX files built byte by byte: a healthy
// tree reads with its entries in order and no problem; each damaged copy
// breaks one rule, and the first problem the reader reports names it.
#include "dbcheck/index_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quil::dbcheck {
namespace {

// Builds index files as strings in memory and checks what ReadIndex makes of them. Ndx and Ntx
// turn lists of pages into file bytes through two little-endian writers, and HealthyNdx and
// HealthyNtx use them for one sound tree per format. The damage tests hand such a tree to
// ExpectFirstProblems, which spoils a fresh copy for each case. The damages are written at
// absolute byte offsets, so changing the page layout or the healthy trees means reworking those
// offsets and the expected messages as well.
void PutU16(std::string& b, std::size_t at, std::uint32_t value) {
  b[at] = static_cast<char>(value & 0xFF);
  b[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
// The low half goes first: 0x00010002 is stored as the bytes 02 00 01 00.
void PutU32(std::string& b, std::size_t at, std::uint32_t value) {
  PutU16(b, at, value & 0xFFFF);
  PutU16(b, at + 2, value >> 16);
}

// One entry in either format, laid out as child (4 bytes), record (4 bytes), key (4 bytes). A
// child of 0 marks a leaf entry, which works because offset 0 of the file belongs to the header
// and never to a tree page.
struct Item {
  std::uint32_t child = 0;
  std::uint32_t record = 0;
  std::string key;  // Four characters; empty for a branch page's last entry.
};

constexpr std::uint16_t kKeyLength = 4;

// NDX, key length 4 (entry size 12, 42 keys per page): `pages` are pages 1
// to n, each given as its entries (a branch page's last entry included);
// the key count is the number of entries, one less for a branch page.
std::string Ndx(const std::vector<std::vector<Item>>& pages, std::uint32_t root) {
  // One page more than given, for the header. Everything starts as zero, and the healthy cases
  // rely on it: the reserved fields, the byte that ends the expression and bytes 2 and 3 of each
  // page are never written.
  std::string b((pages.size() + 1) * kNdxPageSize, '\0');
  PutU32(b, 0, root);
  PutU32(b, 4, static_cast<std::uint32_t>(pages.size() + 1));
  PutU16(b, 12, kKeyLength);
  // A page has 512 - 4 = 508 bytes for entries, and 508 / 12 leaves room for 42 whole ones.
  PutU16(b, 14, 42);
  PutU16(b, 18, 12);
  b.replace(24, 4, "NAME");
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::size_t at = (p + 1) * kNdxPageSize;
    // Only the first entry's child decides the kind of page, so a page must not mix leaf and
    // branch entries. An empty page counts as a leaf with 0 keys.
    const bool branch = !pages[p].empty() && pages[p][0].child != 0;
    PutU16(b, at, static_cast<std::uint32_t>(pages[p].size() - (branch ? 1 : 0)));
    // Runs over the branch page's last entry too, although the count leaves it out: its child is a
    // real subtree. Its empty key leaves the key bytes zero.
    for (std::size_t i = 0; i < pages[p].size(); ++i) {
      const std::size_t entry = at + 4 + i * 12;
      PutU32(b, entry, pages[p][i].child);
      PutU32(b, entry + 4, pages[p][i].record);
      b.replace(entry + 8, pages[p][i].key.size(), pages[p][i].key);
    }
  }
  return b;
}

// Two leaves under a root branch page: AAAA BBBB | CCCC DDDD.
std::string HealthyNdx() {
  // The root is page 3. Its key BBBB repeats the greatest key of page 1 and carries record 0,
  // while its last entry leads to page 2 without a key.
  return Ndx({{{0, 1, "AAAA"}, {0, 2, "BBBB"}},
              {{0, 3, "CCCC"}, {0, 4, "DDDD"}},
              {{1, 0, "BBBB"}, {2, 0, ""}}},
             3);
}

// NTX, key length 4 (item size 12, 70 items per page): page n at offset
// 1024 x n, each given as its items (a branch page's last item included),
// with the identity offset table.
std::string Ntx(const std::vector<std::vector<Item>>& pages, std::uint32_t root) {
  std::string b((pages.size() + 1) * kNtxPageSize, '\0');
  PutU16(b, 0, 6);
  PutU16(b, 2, 1);
  PutU32(b, 4, root);
  PutU16(b, 12, kKeyLength + 8);
  PutU16(b, 14, kKeyLength);
  PutU16(b, 18, 70);
  // Half of the 70 items per page; the reader reports any other value.
  PutU16(b, 20, 35);
  b.replace(22, 4, "NAME");
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::size_t at = (p + 1) * kNtxPageSize;
    const bool branch = !pages[p].empty() && pages[p][0].child != 0;
    PutU16(b, at, static_cast<std::uint32_t>(pages[p].size() - (branch ? 1 : 0)));
    // Writes 71 slots, one more than the 70 items, for a branch page's last item. The count and
    // the slots take 2 + 71 x 2 = 144 bytes, which is why the items begin at 144.
    for (std::size_t i = 0; i <= 70; ++i)
      PutU16(b, at + 2 + 2 * i, static_cast<std::uint32_t>(144 + i * 12));
    for (std::size_t i = 0; i < pages[p].size(); ++i) {
      const std::size_t item = at + 144 + i * 12;
      PutU32(b, item, pages[p][i].child);
      PutU32(b, item + 4, pages[p][i].record);
      b.replace(item + 8, pages[p][i].key.size(), pages[p][i].key);
    }
  }
  return b;
}

// AAAA | BBBB | CCCC: a root at 3072 holding BBBB between two leaves.
std::string HealthyNtx() {
  // Children and root are byte offsets here, not page numbers. Unlike in the NDX tree, the branch
  // item BBBB is an entry of its own with record 2 and is repeated in no leaf.
  return Ntx({{{0, 1, "AAAA"}}, {{0, 3, "CCCC"}}, {{1024, 2, "BBBB"}, {2048, 0, ""}}}, 3072);
}

std::vector<std::uint32_t> Records(const IndexTree& tree) {
  std::vector<std::uint32_t> records;
  for (const IndexEntry& entry : tree.entries)
    records.push_back(entry.record);
  return records;
}

struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
  std::string problem;  // The first one reported.
};

// Only the first problem is compared, since one damage may lead to further reports. The identity
// offset table is asked for in both formats because one of the NTX cases depends on it.
void ExpectFirstProblems(const std::string& healthy, IndexFormat format,
                         const std::vector<Damage>& damages) {
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // A fresh copy each time, so that damages do not add up.
    std::string bytes = healthy;
    d.apply(bytes);
    const IndexTree tree = ReadIndex(FileBytes(bytes), format, {.identity_offsets = true});
    // Guards front(), which must not be called on an empty vector. A failure here leaves this
    // function, so the damages after it are not tried.
    ASSERT_FALSE(tree.problems.empty());
    EXPECT_EQ(tree.problems.front(), d.problem);
  }
}

TEST(IndexFileReader, AHealthyNdxTreeReadsInKeyOrderWithoutProblems) {
  const IndexTree tree = ReadIndex(FileBytes(HealthyNdx()), IndexFormat::kNdx);
  EXPECT_EQ(tree.problems, std::vector<std::string>{});
  EXPECT_TRUE(tree.walked);
  EXPECT_EQ(tree.header.expression, "NAME");
  // The root's entries add nothing to the list: they hold copies of keys, and the records come
  // from the leaves alone.
  EXPECT_EQ(Records(tree), (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(tree.entries[2].key, "CCCC");
  EXPECT_EQ(tree.entries[2].page, 2u);
  // Counts levels, root and leaves, whereas the one-depth messages further down count the root as
  // 0 and call a leaf right below it depth 1.
  EXPECT_EQ(tree.depth, 2);
  // The header page is left out, though the header's own count of 4 includes it.
  EXPECT_EQ(tree.pages, 3);
}

// Offsets are page x 512, then 4 bytes, then 12 per entry. So 3 * 512 + 4 + 12 is the child of the
// root's second entry, and 3 * 512 + 4 + 11 is the last key byte of its first, turning BBBB into
// BBBA.
TEST(IndexFileReader, EachBrokenNdxRuleIsTheFirstProblem) {
  ExpectFirstProblems(
      HealthyNdx(), IndexFormat::kNdx,
      {
          {"a partial page", [](auto& b) { b.pop_back(); },
           "the file is 2047 bytes long, not a header and whole pages"},
          {"reserved field", [](auto& b) { b[20] = 1; },
           "the header's reserved fields at 8 and 20 are not zero"},
          {"expression not ended",
           [](auto& b) { b.replace(24, kNdxPageSize - 24, std::string(kNdxPageSize - 24, 'X')); },
           "the key expression is not ended by a zero byte at offset 511 at the latest"},
          {"entry size", [](auto& b) { PutU16(b, 18, 16); },
           "the header's entry size is 16, a key length of 4 needs 12"},
          {"keys per page", [](auto& b) { PutU16(b, 14, 41); },
           "the header's keys per page is 41, an entry size of 12 needs 42"},
          {"page count past the file", [](auto& b) { PutU32(b, 4, 5); },
           "the header counts 5 pages, the file holds 4"},
          {"root outside", [](auto& b) { PutU32(b, 0, 4); },
           "the root page 4 lies outside the file"},
          {"a page reached twice", [](auto& b) { PutU32(b, 3 * 512 + 4 + 12, 1); },
           "page 1 is reached a second time"},
          {"bytes 2-3 of a page", [](auto& b) { b[2 * 512 + 3] = 1; },
           "page 2 has bytes other than zero at 2 and 3"},
          {"branch key not its subtree's greatest", [](auto& b) { b[3 * 512 + 4 + 11] = 'A'; },
           "branch page 3 entry 1 holds \"BBBA\", not the greatest key of its subtree \"BBBB\""},
          {"an empty leaf below the root", [](auto& b) { PutU16(b, 512, 0); },
           "leaf page 1 below the root holds no key"},
          {"a branch page with one child", [](auto& b) { PutU16(b, 3 * 512, 0); },
           "branch page 3 has one child only"},
          {"keys descend in a leaf",
           [](auto& b) {
             // Swaps the two keys of page 2 but leaves the records in place, so the message pairs
             // DDDD with record 3 and CCCC with record 4.
             b.replace(2 * 512 + 4 + 8, 4, "DDDD");
             b.replace(2 * 512 + 16 + 8, 4, "CCCC");
           },
           "keys out of order: \"DDDD\" (record 3) comes before \"CCCC\" (record 4, page 2)"},
      });
}

// Leaves at two depths still make a tree every key is found in; the engine
// never writes one, so the rule is asked for, in both formats.
TEST(IndexFileReader, LeavesAtTwoDepthsBreakOnlyTheOneDepthRule) {
  // `problems` is the full list expected when one leaf depth is asked for; without that option
  // both files must read clean.
  struct Case {
    const char* name;
    IndexFormat format;
    std::string bytes;
    std::vector<std::string> problems;
  };
  // In both trees the root leads to leaf 1 directly and to leaves 2 and 3 through page 4. The NTX
  // pages are the same ones named by offset, so page 4 is 4096 and the root 5120.
  const std::vector<Case> cases = {
      {"NDX",
       IndexFormat::kNdx,
       Ndx({{{0, 1, "AAAA"}, {0, 2, "BBBB"}},
            {{0, 3, "CCCC"}, {0, 4, "DDDD"}},
            {{0, 5, "EEEE"}},
            {{2, 0, "DDDD"}, {3, 0, ""}},
            {{1, 0, "BBBB"}, {4, 0, ""}}},
           5),
       {"leaf page 2 lies at depth 2, other leaves at 1",
        "leaf page 3 lies at depth 2, other leaves at 1"}},
      {"NTX",
       IndexFormat::kNtx,
       Ntx({{{0, 1, "AAAA"}},
            {{0, 3, "CCCC"}},
            {{0, 5, "EEEE"}},
            {{2048, 4, "DDDD"}, {3072, 0, ""}},
            {{1024, 2, "BBBB"}, {4096, 0, ""}}},
           5120),
       {"leaf the page at 2048 lies at depth 2, other leaves at 1",
        "leaf the page at 3072 lies at depth 2, other leaves at 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IndexTree plain = ReadIndex(FileBytes(c.bytes), c.format);
    EXPECT_EQ(plain.problems, std::vector<std::string>{});
    EXPECT_EQ(Records(plain), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    const IndexTree strict = ReadIndex(FileBytes(c.bytes), c.format, {.one_leaf_depth = true});
    // Compares the whole list, so each of the two deeper leaves must be reported, in key order,
    // and nothing else.
    EXPECT_EQ(strict.problems, c.problems);
  }
}

TEST(IndexFileReader, AHealthyNtxTreeReadsInOrderWithoutProblems) {
  const IndexTree tree =
      ReadIndex(FileBytes(HealthyNtx()), IndexFormat::kNtx, {.identity_offsets = true});
  EXPECT_EQ(tree.problems, std::vector<std::string>{});
  EXPECT_EQ(Records(tree), (std::vector<std::uint32_t>{1, 2, 3}));
  // BBBB, the second entry in order, sits in the root itself, and an NTX page is named by its byte
  // offset.
  EXPECT_EQ(tree.entries[1].page, 3072u);
  EXPECT_EQ(tree.header.half_page, 35u);
}

// Items start 144 bytes into a page: 3072 + 152 is the key of the root's first item, and 3072 +
// 156 the child of its second, which is the last child.
TEST(IndexFileReader, EachBrokenNtxRuleIsTheFirstProblem) {
  ExpectFirstProblems(
      HealthyNtx(), IndexFormat::kNtx,
      {
          {"signature", [](auto& b) { PutU16(b, 0, 7); },
           "the header's signature is not that of an NTX index"},
          {"expression past offset 278", [](auto& b) { b.replace(22, 280, std::string(280, 'X')); },
           "the key expression is not ended by a zero byte at offset 278 at the latest"},
          {"free page", [](auto& b) { PutU32(b, 8, 4096); },
           "the header's free page offset is 4096, not 0"},
          {"items per page", [](auto& b) { PutU16(b, 18, 68); },
           "the header's items per page is 68, a key length of 4 needs 70"},
          {"half page", [](auto& b) { PutU16(b, 20, 30); },
           "the header's half page is 30, 70 items per page need 35"},
          {"root not a page", [](auto& b) { PutU32(b, 4, 1000); },
           "the root page at 1000 is not a page of the file"},
          {"offset table not the engine's", [](auto& b) { PutU16(b, 1024 + 2, 156); },
           "the page at 1024 places item 0 at 156, not at 144"},
          {"an empty leaf below the root", [](auto& b) { PutU16(b, 2048, 0); },
           "the page at 2048 holds no key"},
          {"a branch page without its last child", [](auto& b) { PutU32(b, 3072 + 156, 0); },
           "the branch page at 3072 has no last child"},
          {"a branch key above the keys after it",
           [](auto& b) { b.replace(3072 + 152, 4, "ZZZZ"); },
           "keys out of order: \"ZZZZ\" (record 2) comes before \"CCCC\" (record 3, page 2048)"},
      });
}

// Other programs may permute the offset table, which the format allows: the
// reader follows it unless told to insist on the engine's own.
TEST(IndexFileReader, APermutedNtxOffsetTableIsFollowed) {
  std::string bytes = HealthyNtx();
  // Both slots change, so that the table still names each place once.
  PutU16(bytes, 1024 + 2, 156);  // Item 0 in the second slot, and back.
  PutU16(bytes, 1024 + 4, 144);
  // The item must be copied to 156 before its old place is cleared. The zeros left at 144 show
  // whether the table was followed: a reader that ignored it would not find AAAA there.
  bytes.replace(1024 + 156, 12, bytes.substr(1024 + 144, 12));
  bytes.replace(1024 + 144, 12, std::string(12, '\0'));
  const IndexTree followed = ReadIndex(FileBytes(bytes), IndexFormat::kNtx);
  EXPECT_EQ(followed.problems, std::vector<std::string>{});
  EXPECT_EQ(Records(followed), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(followed.entries[0].key, "AAAA");
  const IndexTree strict =
      ReadIndex(FileBytes(bytes), IndexFormat::kNtx, {.identity_offsets = true});
  ASSERT_FALSE(strict.problems.empty());
  EXPECT_EQ(strict.problems.front(), "the page at 1024 places item 0 at 156, not at 144");
}

}  // namespace
}  // namespace quil::dbcheck
