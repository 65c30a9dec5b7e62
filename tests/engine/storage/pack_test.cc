// Pack and reindex of a table store: the live rows keep their order and
// get consecutive numbers, the file ends right after them, the memo blocks
// of packed-away rows go back to the memo file, every index is rebuilt in
// its slot, and a rebuilt index is byte for byte a fresh build.
#include "storage/pack.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/journal.h"
#include "tests/engine/storage/table_store_fixture.h"
#include "tests/support/file_snapshot.h"

namespace quil::storage {
namespace {

using test::FileSnapshot;
using test::ReadFile;

// Tests that loop over this repeat the same steps for each index format, since the rows must come
// out the same with either.
constexpr IndexFormat kFormats[] = {IndexFormat::kNdx, IndexFormat::kNtx};
// Record numbers follow this list from 1. It is not alphabetical, so the index on NAME differs
// from the record order: 2, 4, 3, 1, 5, 6, 7.
constexpr const char* kNames[] = {"DAN", "ANN", "CAT", "BOB", "EVE", "FAY", "GUS"};

class PackTest : public TableStoreTest {
 protected:
  // T with the seven rows (those in `deleted` deleted) and the index A on
  // NAME in slot 1.
  std::unique_ptr<TableStore> Store(IndexFormat format, const std::vector<int>& deleted) {
    MakeTable();
    std::unique_ptr<TableStore> store = OpenStore(format);
    for (int i = 0; i < 7; ++i) {
      // The list holds record numbers, which start at 1, while i starts at 0.
      const bool gone = std::find(deleted.begin(), deleted.end(), i + 1) != deleted.end();
      Append(*store, kNames[i], "", i, gone);
    }
    // This is EXPECT because a failing ASSERT returns without a value, which a function with a
    // result cannot do.
    EXPECT_TRUE(store->CreateIndex(Path("A"), "NAME").ok()) << TakeWarnings();
    return store;
  }

  static std::vector<std::string> NamesInRecordOrder(TableStore& store) {
    std::vector<std::string> names;
    StatusOr<std::uint32_t> count = store.RecordCount();
    EXPECT_TRUE(count.ok());
    for (std::uint32_t i = 1; i <= count.value(); ++i) {
      // Going by record number shows where the rows lie in the table, whatever index is active.
      EXPECT_TRUE(store.GoRecord(static_cast<std::int32_t>(i)).ok());
      names.push_back(store.GetDisplay("NAME"));
    }
    return names;
  }
};

TEST_F(PackTest, PackKeepsTheLiveRowsInOrderAndRebuildsTheIndexes) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    // DAN, BOB and EVE go, and records 2, 3, 6 and 7 become 1 to 4.
    std::unique_ptr<TableStore> store = Store(format, {1, 4, 5});
    ASSERT_TRUE(Pack(*store).ok()) << TakeWarnings();
    EXPECT_EQ(NamesInRecordOrder(*store), (std::vector<std::string>{"ANN", "CAT", "FAY", "GUS"}));
    // Header, four records of 15 bytes, the end marker, nothing after it.
    const std::string bytes = ReadFile(Path("T.DBF"));
    // The exact size shows that the file was cut: four rows take 60 bytes and the marker one, so
    // remains of the seven old rows would make it longer.
    ASSERT_EQ(bytes.size(), store->header_length() + 4u * 15u + 1u);
    EXPECT_EQ(bytes.back(), '\x1A');
    // The count is little-endian. The explicit length 4 keeps the zero bytes, at which the literal
    // would otherwise end.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x04\0\0\0", 4));  // The header's count.
    // ANN 1, CAT 2, FAY 3, GUS 4.
    EXPECT_EQ(Checked(format, "A"), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(store->current_order(), 1);
    EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{1, 2, 3, 4}));
  }
}

TEST_F(PackTest, PackWithoutDeletedRowsLeavesTheRecordsAndTheSize) {
  std::unique_ptr<TableStore> store = Store(IndexFormat::kNdx, {});
  const std::string before = ReadFile(Path("T.DBF"));
  ASSERT_TRUE(Pack(*store).ok()) << TakeWarnings();
  const std::string after = ReadFile(Path("T.DBF"));
  // The comparison takes in the header as well as the rows.
  EXPECT_EQ(after, before);
  EXPECT_EQ(Checked(IndexFormat::kNdx, "A"), (std::vector<std::uint32_t>{2, 4, 3, 1, 5, 6, 7}));
}

TEST_F(PackTest, PackOfATableWhoseRowsAreAllDeletedLeavesTheHeaderAndTheEndMarker) {
  std::unique_ptr<TableStore> store = Store(IndexFormat::kNtx, {1, 2, 3, 4, 5, 6, 7});
  ASSERT_TRUE(Pack(*store).ok()) << TakeWarnings();
  const std::string bytes = ReadFile(Path("T.DBF"));
  ASSERT_EQ(bytes.size(), store->header_length() + 1u);
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(Checked(IndexFormat::kNtx, "A"), std::vector<std::uint32_t>{});
  // With no row to stand on, going to the top still succeeds and leaves the table at both ends.
  ASSERT_TRUE(store->GoTop().ok());
  EXPECT_TRUE(store->at_end());
  EXPECT_TRUE(store->at_start());
}

TEST_F(PackTest, PackReturnsTheMemoBlocksOfPackedAwayRows) {
  MakeTable(/*memo=*/true, MemoVariant::kDbase4);
  std::unique_ptr<TableStore> store = OpenStore();
  for (const char* name : {"ANN", "BOB", "CAT"}) {
    // The row is filled first and appended last, so the memo's block number is already in it when
    // it is added.
    store->BlankRecord();
    ASSERT_TRUE(store->PutRaw("NAME", name).ok());
    ASSERT_TRUE(store->PutMemoText("NOTES", std::string("notes of ") + name).ok());
    ASSERT_TRUE(store->AppendRecord().ok());
  }
  ASSERT_TRUE(store->GoToRow(2).ok());
  // The block number is read before the pack, since afterwards row 2 is CAT.
  const std::string bob_block = store->GetRaw("NOTES");
  ASSERT_TRUE(store->DeleteCurrent().ok());
  ASSERT_TRUE(Pack(*store).ok()) << TakeWarnings();
  // BOB's block heads the memo file's free list now.
  const std::string memo = ReadFile(Path("T.DBT"));
  EXPECT_EQ(bob_block, "         2");
  EXPECT_EQ(memo.substr(0, 4), std::string("\x02\0\0\0", 4));
  // CAT moved from row 3 to row 2 and must still lead to its own memo, not to the freed block.
  ASSERT_TRUE(store->GoToRow(2).ok());
  StatusOr<std::string> text = store->GetMemoText("NOTES");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "notes of CAT");
}

TEST_F(PackTest, ReindexKeepsTheSlotsAndTheOrderAndRebuildsTheSameBytes) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> store = Store(format, {3});
    ASSERT_TRUE(store->CreateIndex(Path("B"), "CITY+NAME").ok());
    // Changes after the build make the trees differ from fresh ones.
    for (int i = 0; i < 120; ++i)
      Append(*store, "N" + std::to_string(i * 7919 % 1000), "X", i);
    ASSERT_TRUE(store->SetOrder(1).ok());
    ASSERT_TRUE(store->Close().ok());

    // Fresh builds of the same rows to compare with.
    store = OpenStore(format);
    // These builds see the table as it now stands: the seven first rows and the 120 appended ones.
    ASSERT_TRUE(store->CreateIndex(Path("FRESHA"), "NAME").ok());
    ASSERT_TRUE(store->CreateIndex(Path("FRESHB"), "CITY+NAME").ok());
    // A takes slot 1 and B slot 2. The fresh indexes must no longer be open, as the count of 2
    // below requires.
    ASSERT_TRUE(store->OpenIndexes(Path("A") + "," + Path("B")).ok());
    // With the second slot active, a reindex that fell back to the first would be noticed.
    ASSERT_TRUE(store->SetOrder(2).ok());
    ASSERT_TRUE(store->GoToRow(5).ok());

    ASSERT_TRUE(Reindex(*store).ok()) << TakeWarnings();
    ASSERT_EQ(store->open_index_count(), 2);
    EXPECT_EQ(store->index(1)->short_name(), "A");
    EXPECT_EQ(store->index(2)->short_name(), "B");
    EXPECT_EQ(store->current_order(), 2);
    const std::string extension = ExtensionOf(format);
    EXPECT_EQ(ReadFile(Path("A" + extension)), ReadFile(Path("FRESHA" + extension)));
    EXPECT_EQ(ReadFile(Path("B" + extension)), ReadFile(Path("FRESHB" + extension)));
    // A second reindex changes nothing.
    const FileSnapshot before = FileSnapshot::Of(dir_.path());
    ASSERT_TRUE(Reindex(*store).ok());
    const FileSnapshot after = FileSnapshot::Of(dir_.path());
    EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
  }
}

TEST_F(PackTest, DeletedRowsAreInRebuiltIndexes) {
  std::unique_ptr<TableStore> store = Store(IndexFormat::kNdx, {2, 6});
  // A reindex removes no rows, so records 2 and 6 keep their entries and the order is that of all
  // seven names.
  ASSERT_TRUE(Reindex(*store).ok());
  EXPECT_EQ(Checked(IndexFormat::kNdx, "A"), (std::vector<std::uint32_t>{2, 4, 3, 1, 5, 6, 7}));
}

TEST_F(PackTest, PackAndReindexWaitForTheEndOfATransaction) {
  std::unique_ptr<TableStore> store = Store(IndexFormat::kNdx, {2});
  // The snapshot comes before the transaction, so the last comparison covers the refused calls and
  // the rollback together.
  const FileSnapshot before = FileSnapshot::Of(dir_.path());
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  ASSERT_TRUE(store->JoinJournal(journal).ok());
  const std::string refusal =
      "Table \"T\" cannot be packed or indexed while a transaction is in progress.";
  EXPECT_FALSE(Pack(*store).ok());
  // Taking the warnings also clears them, so each comparison sees the message of one call.
  EXPECT_EQ(TakeWarnings(), refusal);
  EXPECT_FALSE(Reindex(*store).ok());
  EXPECT_EQ(TakeWarnings(), refusal);
  EXPECT_FALSE(store->CreateIndex(Path("C"), "NAME").ok());
  EXPECT_EQ(TakeWarnings(), refusal);
  journal.Rollback();
  store->LeaveJournal();
  // Equal snapshots also mean that the refused CreateIndex left no file for C.
  EXPECT_EQ(FileSnapshot::Of(dir_.path()), before);
  EXPECT_EQ(store->open_index_count(), 1);
}

}  // namespace
}  // namespace quil::storage
