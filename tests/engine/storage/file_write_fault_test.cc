// Fail every write in turn while data and memo files are written inside a
// call: whatever write fails, the call's changes reach the files whole or
// not at all -- every appended row or none, both memo rewrites or neither,
// the old texts readable either way -- and a failure is said.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/block_file.h"
#include "storage/dbf_creator.h"
#include "storage/dbf_table.h"
#include "storage/memo_file.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/dbf_bytes.h"
#include "tests/support/fault_files.h"

namespace quil::storage {
namespace {

using FileWriteFaultTest = FileTest;

// Rebuilds the little-endian 32-bit record count at header bytes 4 to 7, highest byte first: 28 00
// 00 00 gives 40. The cast keeps a byte of 0x80 or more from being sign-extended. The text must
// hold at least 8 bytes.
std::uint32_t StoredCount(const std::string& file) {
  std::uint32_t count = 0;
  for (int i = 3; i >= 0; --i)
    count = count << 8 | static_cast<std::uint8_t>(file[4 + i]);
  return count;
}

TEST_F(FileWriteFaultTest, AppendsFailingAtAnyWriteLeaveAHeaderThatCountsOnlyWholeRecords) {
  const std::string empty = test::DbfBuilder().Column("NAME", 'C', 300 - 45).Bytes();
  // There is no upper bound: the loop ends on the first pass whose fault never fires. If a full
  // run makes 5 writes, passes 1 to 5 each lose one and pass 6 must succeed.
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(testing::Message() << "write " << fail_at << " fails");
    test::WriteFile(Path("T.DBF"), empty);
    bool fired = false;
    Status finished;
    {
      DbfTable table;
      ASSERT_TRUE(table.Init(Path("T")).ok());
      ASSERT_TRUE(table.Open().ok());
      // Order matters here. The table is opened before the fault is armed, and on leaving the
      // block the fault goes first, then the scope, then the table, so the scope ends while its
      // table still exists.
      CallScope scope(user_);
      test::ScopedWriteFault fault(fail_at);
      for (int row = 0; row < 40 && finished.ok(); ++row) {
        table.BlankRecord();
        ASSERT_TRUE(table.PutRaw("NAME", "row " + std::to_string(row)).ok());
        finished = table.AppendRecord();
      }
      // A call that failed does not finish: its scope takes it back.
      if (finished.ok()) finished = scope.Finish();
      fired = fault.fired();
    }
    // Read only after the block, when an unfinished scope has already taken its appends back.
    const std::string bytes = test::ReadFile(Path("T.DBF"));
    DbfTable reread;
    ASSERT_TRUE(reread.Init(Path("T")).ok());
    ASSERT_TRUE(reread.Open().ok());
    if (finished.ok()) {
      ASSERT_EQ(reread.known_count(), 40u);
      EXPECT_EQ(StoredCount(bytes), 40u);
      // Records count from 1 but the names from 0, so record 1 holds "row 0" and record 40 "row
      // 39".
      for (std::uint32_t n = 1; n <= 40; ++n) {
        ASSERT_TRUE(reread.GoRecord(static_cast<std::int32_t>(n)).ok());
        EXPECT_EQ(reread.GetDisplay("NAME"), "row " + std::to_string(n - 1));
      }
    } else {
      EXPECT_EQ(bytes, empty);  // Rolled back: the file as it was.
      EXPECT_NE(TakeWarnings() + finished.message(), "");
    }
    TakeWarnings();
    if (!fired) {
      EXPECT_TRUE(finished.ok());
      break;
    }
  }
}

TEST_F(FileWriteFaultTest, ACreateFailingAtAnyWriteSaysSo) {
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(testing::Message() << "write " << fail_at << " fails");
    DbfCreator creator(Path("T"), MemoVariant::kDbase4);
    ASSERT_TRUE(creator.AddColumn("NOTES", 'M', 10, 0).ok());
    // Armed after the column is added, so the writes counted are those of Create.
    test::ScopedWriteFault fault(fail_at);
    const Status created = creator.Create();
    if (!fault.fired()) {
      ASSERT_TRUE(created.ok());
      // Without a single write the loop would end on its first pass having tested no failure.
      ASSERT_GT(fail_at, 1);
      break;
    }
    EXPECT_FALSE(created.ok());
    // Compares the whole list, so a second entry for the same failure would fail too.
    EXPECT_EQ(TakeWarnings(), "Disk write error");
  }
}

TEST_F(FileWriteFaultTest, MemoWritesFailingAtAnyWriteNeverTouchANeighbour) {
  for (const std::uint8_t version : {std::uint8_t{0x83}, std::uint8_t{0x8B}}) {
    for (int fail_at = 1;; ++fail_at) {
      // A uint8_t would stream as a character; as an int, 0x83 prints as 131.
      SCOPED_TRACE(testing::Message() << "version " << int{version} << ", write " << fail_at);
      ASSERT_TRUE(MemoFile::Create(Path("T"), version, "T").ok());
      MemoFile memo;
      ASSERT_TRUE(memo.Init(Path("T"), version).ok());
      ASSERT_TRUE(memo.Open().ok());
      memo.SetLineWidth(MemoFile::kStoreLineWidth);
      memo.SetText(std::string(700, 'a'));
      const std::uint32_t first = memo.WriteMemo(0).value();
      memo.SetText("the neighbour");
      // Written straight after the first memo, so a rewrite that overruns its space has something
      // to damage.
      const std::uint32_t neighbour = memo.WriteMemo(0).value();
      const std::string before = test::ReadFile(Path("T.DBT"));
      bool fired = false;
      Status finished;
      std::uint32_t last = 0;
      {
        CallScope scope(user_);
        test::ScopedWriteFault fault(fail_at);
        memo.SetText(std::string(300, 'b'));
        StatusOr<std::uint32_t> shorter = memo.WriteMemo(first);
        // Starts as a copy of the first result, so a failed shorter rewrite skips the longer one
        // and still reaches the status below.
        StatusOr<std::uint32_t> longer = shorter;
        if (shorter.ok()) {
          memo.SetText(std::string(2000, 'c'));
          // Continues from the block the first rewrite returned, as a rewrite may move the memo.
          // At 2000 characters the text is longer than the 700 and the 300 before it.
          longer = memo.WriteMemo(shorter.value());
        }
        finished = longer.status();
        if (finished.ok()) {
          last = longer.value();
          finished = scope.Finish();
        }
        fired = fault.fired();
      }
      // Uses the memo object that did the writing, so its own state must agree with the file after
      // a rollback as well.
      ASSERT_TRUE(memo.ReadMemo(neighbour).ok());
      EXPECT_EQ(memo.JoinedText(), "the neighbour");
      if (finished.ok()) {
        ASSERT_TRUE(memo.ReadMemo(last).ok());
        EXPECT_EQ(memo.JoinedText(), std::string(2000, 'c'));
      } else {
        // Nothing of the rewrites reached the file: the old text is whole.
        EXPECT_EQ(test::ReadFile(Path("T.DBT")), before);
        ASSERT_TRUE(memo.ReadMemo(first).ok());
        EXPECT_EQ(memo.JoinedText(), std::string(700, 'a'));
      }
      ASSERT_TRUE(memo.Close().ok());
      TakeWarnings();
      if (!fired) break;
    }
  }
}

}  // namespace
}  // namespace quil::storage
