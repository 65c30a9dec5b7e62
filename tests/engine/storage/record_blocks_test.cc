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
  // The first record alone, then blocks twice as large each time up to 64
  // KiB: 1 + 1 + 2 + ... + 4096 records, then 4369 a block.
  EXPECT_LE(SystemReads() - before, 16u);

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
    EXPECT_LE(SystemReads() - start, 16u);
  }
  EXPECT_EQ(std::vector<std::string>(backwards.rbegin(), backwards.rend()), names);

  // Records far apart are read one by one, never a block each; so are a
  // record and the next one (a key found, then the row after it).
  ReadAhead ahead(*store_);
  std::uint64_t start = SystemReads();
  for (const int record : {7000, 100, 9000, 3, 5000, 5001, 200, 201})
    ASSERT_TRUE(store_->GoRecord(record).ok());
  EXPECT_EQ(SystemReads() - start, 8u);
  EXPECT_EQ(store_->GetDisplay("NAME"), "200");
}

TEST_F(RecordBlocksTest, WritesDuringAWalkAreSeen) {
  std::unique_ptr<TableStore> other = OpenStore();
  ReadAhead ahead(*store_);
  // Up to record 40: the block holds records 33 to 64 now.
  ASSERT_TRUE(store_->GoRecord(1).ok());
  while (store_->current_record() < 40)
    ASSERT_TRUE(store_->Skip(1).ok());
  // Another object on the same file, then the walking store itself.
  ASSERT_TRUE(other->GoRecord(50).ok());
  ASSERT_TRUE(other->PutRaw("NAME", "OTHER").ok());
  ASSERT_TRUE(other->RewriteCurrent().ok());
  while (store_->current_record() < 50)
    ASSERT_TRUE(store_->Skip(1).ok());
  EXPECT_EQ(store_->GetDisplay("NAME"), "OTHER");
  while (store_->current_record() < 55)
    ASSERT_TRUE(store_->Skip(1).ok());
  ASSERT_TRUE(store_->PutRaw("NAME", "OWN").ok());
  ASSERT_TRUE(store_->WriteRecord(60).ok());
  ASSERT_TRUE(store_->GoRecord(55).ok());
  while (store_->current_record() < 60)
    ASSERT_TRUE(store_->Skip(1).ok());
  EXPECT_EQ(store_->GetDisplay("NAME"), "OWN");
}

TEST_F(RecordBlocksTest, ATransactionSeesItsOwnRowsAndNotThemAfterARollback) {
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  session().set_in_transaction(true);
  ASSERT_TRUE(store_->JoinJournal(journal).ok());
  // The transaction's changes are made by calls, as the exports make them.
  const auto call = [&](auto&& work) {
    CallScope scope(user_);
    work();
    EXPECT_TRUE(scope.Finish().ok()) << TakeWarnings();
  };
  call([&] {
    ASSERT_TRUE(store_->GoRecord(5).ok());
    ASSERT_TRUE(store_->PutRaw("NAME", "TX").ok());
    ASSERT_TRUE(store_->RewriteCurrent().ok());
    Append(*store_, "ADDED");
  });
  call([&] {
    const std::vector<std::string> names = Walk(*store_);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kRows + 1));
    EXPECT_EQ(names[4], "TX");
    EXPECT_EQ(names.back(), "ADDED");
  });
  call([&] {
    journal.Rollback();
    session().set_in_transaction(false);
  });
  store_->LeaveJournal();
  call([&] {
    const std::vector<std::string> names = Walk(*store_);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(names[4], "4");
  });
  EXPECT_EQ(TakeWarnings(), "");
}

// Another program's commit between two calls: the next call reads the
// record again, though the block the last call read holds it. Inside
// calls, a call that finds the directory's change counter moved drops
// every page no transaction holds (as DropCleanPages does here), which
// makes the file a new generation; outside them nothing is kept from one
// walk to the next.
TEST_F(RecordBlocksTest, AnotherProgramsChangeBetweenCallsIsSeen) {
  for (const bool in_calls : {true, false}) {
    SCOPED_TRACE(in_calls ? "inside calls" : "outside calls");
    // The NAME of record `to`, walked to from record `from` in one call.
    const auto walk = [&](int from, int to) {
      std::unique_ptr<CallScope> call = in_calls ? std::make_unique<CallScope>(user_) : nullptr;
      ReadAhead ahead(*store_);
      EXPECT_TRUE(store_->GoRecord(from).ok());
      while (store_->current_record() < to)
        EXPECT_TRUE(store_->Skip(1).ok());
      return store_->GetDisplay("NAME");
    };
    ASSERT_EQ(walk(1, 5), "4");  // The block holds records 5 to 8 now.
    std::string bytes = test::ReadFile(Path("T.DBF"));
    const std::size_t sixth = store_->header_length() + 5 * store_->record_length() + 1;
    const std::string name = in_calls ? "LATER " : "5     ";
    bytes.replace(sixth, 6, name);
    test::WriteFile(Path("T.DBF"), bytes);
    if (in_calls) DropCleanPages();
    EXPECT_EQ(walk(5, 6), in_calls ? "LATER" : "5");
  }
}

}  // namespace
}  // namespace quil::storage
