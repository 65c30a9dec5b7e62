// Read-ahead: a walk reads the data file in large blocks, and still sees
// every change -- its own writes, another object's on the same file, its
// transaction's rows, and another program's between two calls.
#include "storage/record_blocks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/journal.h"
#include "storage/page_cache.h"
#include "tests/engine/storage/table_store_fixture.h"
#include "tests/support/temp_dir.h"

namespace quil::storage {
namespace {

constexpr int kRows = 10000;  // Records of 15 bytes: 150,000 bytes.

class RecordBlocksTest : public TableStoreTest {
 protected:
  RecordBlocksTest() {
    MakeTable();
    store_ = OpenStore();
    for (int i = 0; i < kRows; ++i)
      Append(*store_, std::to_string(i), "", i % 100);
  }

  // NAME of every row from the top, in physical order, inside a ReadAhead.
  std::vector<std::string> Walk(TableStore& store) {
    std::vector<std::string> names;
    ReadAhead ahead(store);
    EXPECT_TRUE(store.GoTop().ok());
    while (!store.at_end()) {
      names.push_back(store.GetDisplay("NAME"));
      EXPECT_TRUE(store.Skip(1).ok());
    }
    return names;
  }

  static std::uint64_t SystemReads() { return CacheCounters().system_reads; }

  std::unique_ptr<TableStore> store_;
};

TEST_F(RecordBlocksTest, AWalkReadsTheDataFileInLargeBlocksAndAJumpReadsOneRecord) {
  // Outside a call every read is the file system's: the counter counts them.
  const std::uint64_t before = SystemReads();
  const std::vector<std::string> names = Walk(*store_);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(names.front(), "0");
  EXPECT_EQ(names.back(), std::to_string(kRows - 1));
  // The first record alone, then 150,000 bytes in blocks of 64 KiB.
  EXPECT_LE(SystemReads() - before, 5u);

  // Backwards, the blocks end at the record asked for.
  std::vector<std::string> backwards;
  {
    const std::uint64_t start = SystemReads();
    ReadAhead ahead(*store_);
    ASSERT_TRUE(store_->GoBottom().ok());
    while (!store_->at_start()) {
      backwards.push_back(store_->GetDisplay("NAME"));
      ASSERT_TRUE(store_->Skip(-1).ok());
    }
    EXPECT_LE(SystemReads() - start, 5u);
  }
  EXPECT_EQ(std::vector<std::string>(backwards.rbegin(), backwards.rend()), names);

  // Records far apart are read one by one, never a block each.
  ReadAhead ahead(*store_);
  const std::uint64_t start = SystemReads();
  for (const int record : {7000, 100, 9000, 3})
    ASSERT_TRUE(store_->GoRecord(record).ok());
  EXPECT_EQ(SystemReads() - start, 4u);
  EXPECT_EQ(store_->GetDisplay("NAME"), "2");
}

TEST_F(RecordBlocksTest, WritesDuringAWalkAreSeen) {
  std::unique_ptr<TableStore> other = OpenStore();
  ReadAhead ahead(*store_);
  ASSERT_TRUE(store_->GoRecord(1).ok());
  ASSERT_TRUE(store_->Skip(1).ok());  // Records 2 onwards are held now.
  // Another object on the same file, then the walking store itself.
  ASSERT_TRUE(other->GoRecord(3).ok());
  ASSERT_TRUE(other->PutRaw("NAME", "OTHER").ok());
  ASSERT_TRUE(other->RewriteCurrent().ok());
  ASSERT_TRUE(store_->Skip(1).ok());
  EXPECT_EQ(store_->GetDisplay("NAME"), "OTHER");
  ASSERT_TRUE(store_->PutRaw("NAME", "OWN").ok());
  ASSERT_TRUE(store_->WriteRecord(4).ok());
  ASSERT_TRUE(store_->GoRecord(3).ok());
  ASSERT_TRUE(store_->Skip(1).ok());
  EXPECT_EQ(store_->GetDisplay("NAME"), "OWN");
}

TEST_F(RecordBlocksTest, ATransactionSeesItsOwnRowsAndNotThemAfterARollback) {
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  ASSERT_TRUE(store_->JoinJournal(journal).ok());
  ASSERT_TRUE(store_->GoRecord(5).ok());
  ASSERT_TRUE(store_->PutRaw("NAME", "TX").ok());
  ASSERT_TRUE(store_->RewriteCurrent().ok());
  Append(*store_, "ADDED");
  std::vector<std::string> names = Walk(*store_);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kRows + 1));
  EXPECT_EQ(names[4], "TX");
  EXPECT_EQ(names.back(), "ADDED");
  journal.Rollback();
  store_->LeaveJournal();
  names = Walk(*store_);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(names[4], "4");
  EXPECT_EQ(TakeWarnings(), "");
}

// Another program changes the file between two calls: the next call reads
// the record again, though the block the last call read holds it -- inside
// calls the page cache notices the change, outside them nothing is kept
// from one walk to the next.
TEST_F(RecordBlocksTest, AnotherProgramsChangeBetweenCallsIsSeen) {
  for (const bool in_calls : {true, false}) {
    SCOPED_TRACE(in_calls ? "inside calls" : "outside calls");
    // The NAME of record `from` + 1, reached from `from` in one call.
    const auto name_after = [&](int from) {
      std::unique_ptr<CallScope> call = in_calls ? std::make_unique<CallScope>() : nullptr;
      ReadAhead ahead(*store_);
      EXPECT_TRUE(store_->GoRecord(from).ok());
      EXPECT_TRUE(store_->Skip(1).ok());
      return store_->GetDisplay("NAME");
    };
    ASSERT_EQ(name_after(3), "3");  // Records 4 onwards are held now.
    std::string bytes = test::ReadFile(Path("T.DBF"));
    const std::size_t fifth = store_->header_length() + 4 * store_->record_length() + 1;
    bytes.replace(fifth, 6, in_calls ? "LATER " : "4     ");
    // Inside calls the page cache tells a change by the size or the time
    // stamp; an appended record changes the size.
    if (in_calls) bytes.insert(bytes.size() - 1, std::string(store_->record_length(), ' '));
    test::WriteFile(Path("T.DBF"), bytes);
    EXPECT_EQ(name_after(4), in_calls ? "LATER" : "4");
  }
}

}  // namespace
}  // namespace quil::storage
