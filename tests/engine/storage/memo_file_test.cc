// MemoFile, both layouts: texts of every length that matters read back
// exactly and never disturb their neighbours, where texts go when they are
// rewritten, and how stored lines are split and joined.
#include "storage/memo_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/dbf_format.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/dbf_bytes.h"

namespace quil::storage {
namespace {

// Block numbers times this size give byte offsets in the file. Block 0 holds the header, so texts
// start at block 1 and 0 is free to mean "no text".
constexpr std::size_t kBlock = 512;

// A text of `length` characters without spaces, different for each `seed`.
std::string TextOf(std::size_t length, char seed) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    // Stepping by 7, which shares no factor with 26, runs through all the letters in every 26
    // characters, and i / 26 shifts the next run by one. With seed 0, position 0 is 'A', position
    // 1 is 'H' and position 26 is 'B', so a misplaced or repeated piece shows up in a comparison.
    text[i] = static_cast<char>('A' + (seed + i * 7 + i / 26) % 26);
  }
  return text;
}

struct Variant {
  const char* name;
  std::uint8_t version;
};
// Tests of behaviour common to both layouts loop over this table. Tests of one layout name its
// version directly.
constexpr Variant kVariants[] = {{"dBase III", dbf::kVersionMemo3},
                                 {"dBase IV", dbf::kVersionMemo4}};

class MemoFileTest : public FileTest {
 protected:
  // A new, empty memo file for `version`, opened as the table store opens it.
  void OpenNew(MemoFile& memo, std::uint8_t version) {
    ASSERT_TRUE(MemoFile::Create(Path("T"), version, "T").ok());
    ASSERT_TRUE(memo.Init(Path("T"), version).ok());
    ASSERT_TRUE(memo.Open().ok());
    memo.SetLineWidth(MemoFile::kStoreLineWidth);
  }
  // Writes `text` replacing the one at `old_first`; returns its first block.
  std::uint32_t Put(MemoFile& memo, std::string_view text, std::uint32_t old_first = 0) {
    // An old_first of 0 means there is no earlier text to replace. A failed write also returns 0,
    // the same value as an empty text, but the expectation has recorded the failure by then.
    memo.SetText(text);
    StatusOr<std::uint32_t> first = memo.WriteMemo(old_first);
    EXPECT_TRUE(first.ok()) << TakeWarnings();
    return first.ok() ? first.value() : 0;
  }
  std::string Get(MemoFile& memo, std::uint32_t first) {
    // Reading replaces the lines that memo holds, so the result comes from the file and not from
    // what Put left in memory.
    EXPECT_TRUE(memo.ReadMemo(first).ok()) << TakeWarnings();
    return memo.JoinedText();
  }
  // Reads the file past the open MemoFile, so the byte checks see what has reached the file.
  std::string OnDisk() { return test::ReadFile(Path("T.DBT")); }
  // The bytes of blocks [first, first + count) as they are on disk now.
  std::string Blocks(std::uint32_t first, std::uint32_t count) {
    const std::string bytes = OnDisk();
    const std::size_t at = std::size_t{first} * kBlock;
    // The guard is needed because substr throws when the start lies beyond the end. A range that
    // begins inside the file but runs past its end comes back shortened.
    return at >= bytes.size() ? "" : bytes.substr(at, std::size_t{count} * kBlock);
  }
};

// The lengths around every block boundary once each 250-character line has
// its CR LF: 505 characters are 511 bytes, 506 are 512, 1012 are 1022.
constexpr std::size_t kLengths[] = {0, 1, 249, 250, 251, 505, 506, 507, 1011, 1012};

// For dBase III the two end markers add to the stored bytes: 505 characters give 511 + 2 = 513 and
// need a second block, while 1012 give 1022 + 2 = 1024 and fill two blocks exactly.
TEST_F(MemoFileTest, TextsOfEveryLengthReadBackAndKeepTheirNeighbours) {
  for (const Variant& v : kVariants) {
    for (std::size_t length : kLengths) {
      SCOPED_TRACE(testing::Message() << v.name << ", " << length << " characters");
      MemoFile memo;
      OpenNew(memo, v.version);
      const std::string text = TextOf(length, 1);
      const std::string neighbour_text = TextOf(300, 2);
      const std::uint32_t first = Put(memo, text);
      const std::uint32_t neighbour = Put(memo, neighbour_text);
      EXPECT_EQ(first == 0, length == 0);
      EXPECT_EQ(Get(memo, first), text);
      EXPECT_EQ(Get(memo, neighbour), neighbour_text);
      // The neighbour fits in one block, so this snapshot covers all of it, including the bytes
      // behind its end that a read would not notice changing.
      const std::string neighbour_blocks = Blocks(neighbour, 1);  // 306 or 312 bytes.
      // An empty text has no block to look into, hence the test for 0. The line count is rounded
      // up: 251 characters make (251 + 249) / 250 = 2 lines and 255 stored bytes, with the markers
      // right after them.
      if (v.version == dbf::kVersionMemo3 && first != 0) {
        // Both end markers, inside the text's own blocks.
        const std::size_t stored = length + 2 * ((length + 249) / 250);
        const std::string own = Blocks(first, neighbour - first);
        ASSERT_GE(own.size(), stored + 2);
        EXPECT_EQ(own.substr(stored, 2), "\x1A\x1A");
      }
      // Each rewrite may move the text, so the returned block is carried into the next one. For
      // length 1 the first rewrite has 1 / 2 = 0 characters, which sets this to 0, and the
      // following Put then stores a new text.
      std::uint32_t at = first;
      for (std::size_t new_length : {length / 2, length, length + 300}) {
        SCOPED_TRACE(testing::Message() << "rewritten with " << new_length);
        const std::string new_text = TextOf(new_length, 3);
        at = Put(memo, new_text, at);
        EXPECT_EQ(Get(memo, at), new_text);
        EXPECT_EQ(Blocks(neighbour, 1), neighbour_blocks);
        EXPECT_EQ(Get(memo, neighbour), neighbour_text);
      }
      ASSERT_TRUE(memo.Close().ok());
    }
  }
  EXPECT_EQ(TakeWarnings(), "");
}

TEST_F(MemoFileTest, ATextIsStoredAsLinesOfTwoHundredAndFiftyWithCrLf) {
  MemoFile memo;
  OpenNew(memo, dbf::kVersionMemo3);
  const std::string text = TextOf(600, 0);
  EXPECT_EQ(Put(memo, text), 1u);
  // These lines are the ones SetText made; nothing has been read back yet. 600 characters split
  // into 250, 250 and 100.
  ASSERT_EQ(memo.LineCount(), 3);
  EXPECT_EQ(memo.GetLine(2), text.substr(500));
  // The three lines take 606 bytes and the markers 2 more, so the text fills blocks 1 and 2, and
  // the header names block 3 as the next free one.
  std::string expected = test::U32(3) + std::string(4, '\0') + "T";
  expected.resize(kBlock, '\0');
  expected += text.substr(0, 250) + "\r\n" + text.substr(250, 250) + "\r\n" + text.substr(500) +
              "\r\n\x1A\x1A";
  expected.resize(3 * kBlock, '\0');
  EXPECT_EQ(OnDisk(), expected);
  EXPECT_EQ(Get(memo, 1), text);
  // The length counts the text without its line ends: 600, not the 606 bytes stored for the lines.
  EXPECT_EQ(memo.JoinedLength(), 600u);
}

TEST_F(MemoFileTest, AnEmptyTextIsBlockZeroAndWritesNothing) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    MemoFile memo;
    OpenNew(memo, v.version);
    const std::uint32_t first = Put(memo, "some text");
    const std::string before = OnDisk();
    EXPECT_EQ(Put(memo, "", first), 0u);
    EXPECT_EQ(OnDisk(), before);  // Neither rewritten nor freed.
    // Block 0 must read as an empty text; taking it as a real block number would return the
    // header's bytes.
    EXPECT_EQ(Get(memo, 0), "");
  }
}

TEST_F(MemoFileTest, StoredLineBreaksEndLinesAndAreNotReturned) {
  MemoFile memo;
  OpenNew(memo, dbf::kVersionMemo3);
  const std::uint32_t first = Put(memo, "first line\r\nsecond\nthird");
  ASSERT_TRUE(memo.ReadMemo(first).ok());
  ASSERT_EQ(memo.LineCount(), 2);
  EXPECT_EQ(memo.GetLine(0), "first line");
  // A lone LF neither ends a line nor survives the reading, so the two words around it run
  // together. CR LF does end a line.
  EXPECT_EQ(memo.GetLine(1), "secondthird");
  EXPECT_EQ(memo.last_terminator(), MemoFile::kHardReturn);
}

TEST_F(MemoFileTest, ForeignTextsAreSplitAndJoinedByTheReadingRules) {
  struct Case {
    const char* what;
    std::string stored;
    int width;
    std::vector<MemoFile::Line> lines;
  };
  const std::string words = "alpha beta gamma-delta epsilon";
  const Case kCases[] = {
      {"a soft return rejoins words", "hello\x8D\nworld\r\n\x1A\x1A", 70, {{0x0D, "hello world"}}},
      {"no space after a hyphen", "semi-\x8D\ncolon\x1A", 70, {{0x0D, "semi-colon"}}},
      {"a long line breaks after its last space",
       words + "\x1A",
       12,
       {{0x8D, "alpha beta "}, {0x8D, "gamma-delta "}, {0x0D, "epsilon"}}},
      {"no space: after the width",
       std::string(25, 'x') + "\x1A",
       10,
       {{0x8D, std::string(10, 'x')}, {0x8D, std::string(10, 'x')}, {0x0D, std::string(5, 'x')}}},
      {"the end of the file ends the text", "no marker", 70, {{0x0D, "no marker"}}},
      {"empty lines stay", "a\r\n\r\nb\x1A", 70, {{0x0D, "a"}, {0x0D, ""}, {0x0D, "b"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The file is cut right after the stored bytes, so the case without a marker really runs into
    // the end of the file.
    test::WriteFile(Path("T.DBT"),
                    test::Dbt3File(2, {c.stored}).substr(0, kBlock + c.stored.size()));
    MemoFile memo;
    ASSERT_TRUE(memo.Init(Path("T"), dbf::kVersionMemo3).ok());
    ASSERT_TRUE(memo.Open().ok());
    // Splitting happens while reading, so the width has to be set before ReadMemo.
    memo.SetLineWidth(c.width);
    ASSERT_TRUE(memo.ReadMemo(1).ok());
    EXPECT_EQ(memo.lines(), c.lines);
  }
}

TEST_F(MemoFileTest, ALongerDbase3TextMovesOnAndItsOldBlocksStay) {
  MemoFile memo;
  OpenNew(memo, dbf::kVersionMemo3);
  const std::uint32_t first = Put(memo, TextOf(100, 0));
  const std::string old_block = Blocks(first, 1);
  const std::uint32_t moved = Put(memo, TextOf(600, 1), first);
  // The old text takes one block and the new one needs 608 bytes, thus two, so it goes to the next
  // free block. The header then points two blocks further on.
  EXPECT_EQ(moved, first + 1);
  EXPECT_EQ(Blocks(first, 1), old_block);
  EXPECT_EQ(test::ReadFile(Path("T.DBT")).substr(0, 4), test::U32(moved + 2));
  EXPECT_EQ(Put(memo, TextOf(10, 2), moved), moved);  // Shorter: in place.
}

TEST_F(MemoFileTest, ADbase3HeaderPointingAtItselfDoesNotLoseTheHeader) {
  // The header gives 0 as the next free block. Writing there would overwrite the header, so the
  // new text must go behind the existing one, to block 2.
  test::WriteFile(Path("T.DBT"), test::Dbt3File(0, {"old\x1A\x1A"}));
  MemoFile memo;
  ASSERT_TRUE(memo.Init(Path("T"), dbf::kVersionMemo3).ok());
  ASSERT_TRUE(memo.Open().ok());
  const std::uint32_t first = Put(memo, "new");
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(Get(memo, 1), "old");
  EXPECT_EQ(Get(memo, 2), "new");
}

TEST_F(MemoFileTest, Dbase4TextsGiveTheirBlocksBackAndTakeTheFirstRunThatFits) {
  MemoFile memo;
  OpenNew(memo, dbf::kVersionMemo4);
  EXPECT_EQ(OnDisk().size(), 24u);
  const std::uint32_t a = Put(memo, TextOf(600, 0));  // 606 bytes + 8: two blocks.
  EXPECT_EQ(OnDisk().size(), 3 * kBlock);             // Block 0 was completed.
  // 12 bytes of text and line end plus the 8-byte block header fit in one block, which follows the
  // two blocks of the first text.
  const std::uint32_t b = Put(memo, TextOf(10, 1));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 3u);
  // The length passed here counts the text with its line ends, 600 + 3 * 2, without the 8 bytes of
  // the block header.
  EXPECT_EQ(Blocks(a, 1).substr(0, 8), test::Dbt4TextHeader(606));
  // The same length again reuses its own blocks.
  EXPECT_EQ(Put(memo, TextOf(600, 2), a), a);
  // A shorter text takes the front of the freed run; the rest stays free.
  EXPECT_EQ(Put(memo, TextOf(100, 3), a), a);
  // The file header now leads to the free run at block 2. That run's own header names block 4, the
  // end of the file, as the next free place and gives its size as one block.
  EXPECT_EQ(OnDisk().substr(0, 4), test::U32(2));
  EXPECT_EQ(Blocks(2, 1).substr(0, 8), test::U32(4) + test::U32(1));
  // A text that fits no free run goes to the end of the file.
  EXPECT_EQ(Put(memo, TextOf(1000, 4)), 4u);
  EXPECT_EQ(Get(memo, a), TextOf(100, 3));
  EXPECT_EQ(Get(memo, b), TextOf(10, 1));
  EXPECT_EQ(Get(memo, 4), TextOf(1000, 4));
}

TEST_F(MemoFileTest, Dbase4TextsReadUpToTheirLength) {
  // The length of 5 covers "abc" and its CR LF. What follows lies in the same block but must not
  // be read.
  const std::string stored = test::Dbt4TextHeader(5) + "abc\r\nIGNORED";
  test::WriteFile(Path("T.DBT"), test::Dbt4File(2, {stored}));
  MemoFile memo;
  ASSERT_TRUE(memo.Init(Path("T"), dbf::kVersionMemo4).ok());
  ASSERT_TRUE(memo.Open().ok());
  EXPECT_EQ(Get(memo, 1), "abc");
  EXPECT_EQ(memo.BlockCount(1).value(), 1u);
  EXPECT_EQ(memo.BlockCount(0).value(), 0u);  // The header is no text.
}

TEST_F(MemoFileTest, FaultsOfTheMemoFile) {
  test::WriteFile(Path("T.DBT"), test::Dbt4File(2, {"no block header"}));
  MemoFile memo;
  ASSERT_TRUE(memo.Init(Path("T"), dbf::kVersionMemo4).ok());
  ASSERT_TRUE(memo.Open().ok());
  EXPECT_EQ(memo.ReadMemo(1).code(), StatusCode::kReported);
  EXPECT_EQ(memo.status_code(), 1005);
  // The version byte is refused in Init, before the file is opened, although T.DBT exists. Each
  // MemoFile keeps its own status code, while the warnings collect in the order of the calls.
  MemoFile f5;
  EXPECT_EQ(f5.Init(Path("T"), 0xF5).code(), StatusCode::kReported);
  EXPECT_EQ(f5.status_code(), 1007);
  MemoFile missing;
  EXPECT_EQ(missing.Init(Path("NONE"), dbf::kVersionMemo3).code(), StatusCode::kReported);
  EXPECT_EQ(missing.state(), MemoFile::State::kNoFile);
  EXPECT_EQ(
      TakeWarnings(),
      Entries({"Storage fault 1005 in file \"" + Path("T.DBT") +
                   "\": a memo text does not start with its block header.",
               "Storage fault 1007 in file \"" + Path("T.DBT") +
                   "\": its memo layout (version byte F5) cannot be read or written.",
               "Storage fault 2 in file \"" + Path("NONE.DBT") + "\": the file does not exist."}));
}

TEST_F(MemoFileTest, ATextStartingPastTheEndOfTheFileIsAFault) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    MemoFile memo;
    OpenNew(memo, variant.version);
    const std::uint32_t first = Put(memo, "kept");
    EXPECT_EQ(Get(memo, first), "kept");
    // The text lies in block 1, so this asks for block 6, well past the end in both layouts.
    EXPECT_EQ(memo.ReadMemo(first + 5).code(), StatusCode::kReported);
    EXPECT_EQ(memo.status_code(), 1009);
    EXPECT_EQ(TakeWarnings(), Entries({"Storage fault 1009 in file \"" + Path("T.DBT") +
                                       "\": a memo text starts past the end of the memo file."}));
    ASSERT_TRUE(memo.Close().ok());
    // Leaves no T.DBT behind for the other layout's round.
    std::filesystem::remove(Path("T.DBT"));
  }
}

TEST_F(MemoFileTest, LinesAreAppendedOrInsertedByIndex) {
  MemoFile memo;
  // Line editing works in memory, so no Init or Open is needed. Index -1 appends and 0 inserts
  // before "b"; 5 lies beyond the two lines held and changes nothing. GetLine answers an index out
  // of range with an empty text.
  memo.PutLine(-1, "b");
  memo.PutLine(0, "a");
  memo.PutLine(5, "ignored");
  memo.PutLine(-1, "c");
  ASSERT_EQ(memo.LineCount(), 3);
  EXPECT_EQ(memo.JoinedText(), "abc");
  EXPECT_EQ(memo.GetLine(7), "");
}

}  // namespace
}  // namespace quil::storage
