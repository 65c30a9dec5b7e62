// Fail every write in turn while data and memo files are written inside a
// call: whatever write fails, the files stay readable, a data file's header
// never counts a record the file lacks, and no memo text loses a byte of
// its neighbours.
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

// Reads the record count at offsets 4 to 7, lowest byte first, by starting at the highest: 28 00
// 00 00 in hex gives 40. The cast keeps bytes of 0x80 and above from being sign-extended. The file
// must have at least 8 bytes.
std::uint32_t StoredCount(const std::string& file) {
  std::uint32_t count = 0;
  for (int i = 3; i >= 0; --i)
    count = count << 8 | static_cast<std::uint8_t>(file[4 + i]);
  return count;
}

TEST_F(FileWriteFaultTest, AppendsFailingAtAnyWriteLeaveAHeaderThatCountsOnlyWholeRecords) {
  const std::string empty = test::DbfBuilder().Column("NAME", 'C', 300 - 45).Bytes();
  // Each round fails one later write, until a round ends without reaching the chosen one. This
  // covers every write without fixing their number in the test.
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(testing::Message() << "write " << fail_at << " fails");
    test::WriteFile(Path("T.DBF"), empty);
    bool fired = false;
    Status finished;
    {
      DbfTable table;
      ASSERT_TRUE(table.Init(Path("T")).ok());
      ASSERT_TRUE(table.Open().ok());
      CallScope scope(user_);
      // Armed after Init and Open, so only the appends and Finish can meet the failure.
      test::ScopedWriteFault fault(fail_at);
      for (int row = 0; row < 40; ++row) {
        table.BlankRecord();
        ASSERT_TRUE(table.PutRaw("NAME", "row " + std::to_string(row)).ok());
        if (!table.AppendRecord().ok()) break;
      }
      finished = scope.Finish();
      fired = fault.fired();
    }
    const std::string bytes = test::ReadFile(Path("T.DBF"));
    const std::size_t header_length = 32 + 32 + 1;
    // The division drops an end marker or a partly written record, leaving whole records of 1 +
    // 255 bytes.
    const std::size_t records = (bytes.size() - header_length) / 256;
    EXPECT_LE(StoredCount(bytes), records);
    DbfTable reread;
    ASSERT_TRUE(reread.Init(Path("T")).ok());
    ASSERT_TRUE(reread.Open().ok());
    for (std::uint32_t n = 1; n <= reread.known_count(); ++n) {
      ASSERT_TRUE(reread.GoRecord(static_cast<std::int32_t>(n)).ok());
      // The file may hold more records than its header counts. Contents are checked only up to
      // that count, where record n holds "row n-1".
      if (n <= StoredCount(bytes)) {
        EXPECT_EQ(reread.GetDisplay("NAME"), "row " + std::to_string(n - 1));
      }
    }
    TakeWarnings();
    if (!fired) {
      EXPECT_TRUE(finished.ok());
      EXPECT_EQ(StoredCount(bytes), 40u);
      break;
    }
    // A failed write must show: either Finish reports it, or the header counts fewer than 40
    // records.
    EXPECT_FALSE(finished.ok() && StoredCount(bytes) == 40u);
  }
}

TEST_F(FileWriteFaultTest, ACreateFailingAtAnyWriteSaysSo) {
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(testing::Message() << "write " << fail_at << " fails");
    DbfCreator creator(Path("T"), MemoVariant::kDbase4);
    ASSERT_TRUE(creator.AddColumn("NOTES", 'M', 10, 0).ok());
    test::ScopedWriteFault fault(fail_at);
    const Status created = creator.Create();
    if (!fault.fired()) {
      ASSERT_TRUE(created.ok());
      // Passing at the first round would mean that no write was counted and the loop had tested
      // nothing.
      ASSERT_GT(fail_at, 1);
      break;
    }
    EXPECT_FALSE(created.ok());
    EXPECT_EQ(TakeWarnings(), "Disk write error");
  }
}

TEST_F(FileWriteFaultTest, MemoWritesFailingAtAnyWriteNeverTouchANeighbour) {
  for (const std::uint8_t version : {std::uint8_t{0x83}, std::uint8_t{0x8B}}) {
    for (int fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(testing::Message() << "version " << int{version} << ", write " << fail_at);
      ASSERT_TRUE(MemoFile::Create(Path("T"), version, "T").ok());
      MemoFile memo;
      ASSERT_TRUE(memo.Init(Path("T"), version).ok());
      ASSERT_TRUE(memo.Open().ok());
      memo.SetLineWidth(MemoFile::kStoreLineWidth);
      // At 512 bytes a block, 700 characters need two blocks, and the next memo is stored after
      // them.
      memo.SetText(std::string(700, 'a'));
      const std::uint32_t first = memo.WriteMemo(0).value();
      memo.SetText("the neighbour");
      const std::uint32_t neighbour = memo.WriteMemo(0).value();
      bool fired = false;
      {
        CallScope scope(user_);
        test::ScopedWriteFault fault(fail_at);
        memo.SetText(std::string(300, 'b'));
        // 300 characters fit in the old place, but the 2000 that follow exceed its 1024 bytes and
        // would run over the neighbour if written there. The second write needs the number
        // returned by the first, so it is skipped if that failed.
        StatusOr<std::uint32_t> shorter = memo.WriteMemo(first);
        if (shorter.ok()) {
          memo.SetText(std::string(2000, 'c'));
          (void)memo.WriteMemo(shorter.value());
        }
        (void)scope.Finish();
        fired = fault.fired();
      }
      // The neighbour is read after the call has finished and the fault is gone, so only bytes
      // damaged earlier could change its text.
      ASSERT_TRUE(memo.ReadMemo(neighbour).ok());
      EXPECT_EQ(memo.JoinedText(), "the neighbour");
      ASSERT_TRUE(memo.Close().ok());
      TakeWarnings();
      if (!fired) break;
    }
  }
}

}  // namespace
}  // namespace quil::storage
