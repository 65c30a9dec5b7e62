// The table store: opening, moves in physical and index order with deleted
// rows hidden, key search, index slots and order, the upkeep of every open
// index on every row written, memo columns, the read cache and
// transactions (what a rollback leaves, what a commit writes).
#include "storage/table_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/journal.h"
#include "storage/messages.h"
#include "storage/page_cache.h"
#include "tests/engine/storage/table_store_fixture.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/independent_readers.h"

namespace quil::storage {
namespace {

using test::FileSnapshot;

constexpr IndexFormat kFormats[] = {IndexFormat::kNdx, IndexFormat::kNtx};

// ---- Opening ----------------------------------------------------------------

TEST_F(TableStoreTest, OpenTableGivesAStoreInNoOrderWithItsAliasAndMemoWidth) {
  MakeTable(/*memo=*/true);
  SetDeletedRowsShown(true);
  StatusOr<std::unique_ptr<TableStore>> store =
      TableStore::OpenTable(Path("t"), IndexFormat::kNtx);  // Any letter case finds T.DBF.
  ASSERT_TRUE(store.ok()) << TakeWarnings();
  TableStore& t = *store.value();
  EXPECT_EQ(t.alias(), "T");
  EXPECT_EQ(t.current_order(), TableStore::kNoOrder);
  EXPECT_EQ(t.index_format(), IndexFormat::kNtx);
  ASSERT_NE(t.memo(), nullptr);
  EXPECT_EQ(t.memo()->line_width(), 250);
  EXPECT_EQ(t.memo()->state(), MemoFile::State::kOpen);
  EXPECT_FALSE(DeletedRowsShown());
}

TEST_F(TableStoreTest, AliasIsTheUpperCaseFileNameOfAtMostTenCharacters) {
  DbfCreator creator(Path("longname1234"), MemoVariant::kDbase3);
  ASSERT_TRUE(creator.AddColumn("NAME", 'C', 6, 0).ok());
  ASSERT_TRUE(creator.Create().ok());
  StatusOr<std::unique_ptr<TableStore>> store =
      TableStore::OpenTable(Path("longname1234"), IndexFormat::kNdx);
  ASSERT_TRUE(store.ok()) << TakeWarnings();
  EXPECT_EQ(store.value()->alias(), "LONGNAME12");
}

TEST_F(TableStoreTest, OpenTableRefusals) {
  struct Case {
    const char* what;
    bool make_table;
    bool remove_memo;
    std::uint32_t free_space;
    StatusCode code;
    std::string warnings;
  };
  const Case kCases[] = {
      {"no data file", false, false, 0, StatusCode::kReported,
       "Storage fault 2 in file \"" + Path("T.DBF") + "\": the file does not exist."},
      {"memo columns without their memo file", true, true, 0, StatusCode::kReported,
       "Storage fault 2 in file \"" + Path("T.DBT") + "\": the file does not exist."},
      {"less free memory than the store's record", true, false, 1162, StatusCode::kOutOfMemory, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path("T.DBF"));
    std::filesystem::remove(Path("T.DBT"));
    if (c.make_table) MakeTable(/*memo=*/true);
    if (c.remove_memo) std::filesystem::remove(Path("T.DBT"));
    SetFreeSpaceCap(c.free_space);
    StatusOr<std::unique_ptr<TableStore>> store =
        TableStore::OpenTable(Path("T"), IndexFormat::kNdx);
    SetFreeSpaceCap(0);
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.status().code(), c.code);
    if (c.code == StatusCode::kOutOfMemory) {
      EXPECT_EQ(store.status().message(), "Out of memory.");
    }
    EXPECT_EQ(TakeWarnings(), c.warnings);
  }
}

// ---- Moves ------------------------------------------------------------------

// Seven rows; in NAME order: ANN 2, BOB 4, CAT 3, DAN 1, EVE 5, FAY 6, GUS 7.
constexpr const char* kNames[] = {"DAN", "ANN", "CAT", "BOB", "EVE", "FAY", "GUS"};

enum class OpKind { kTop, kBottom, kSkip };
struct Op {
  OpKind kind;
  int n = 0;
};

struct MoveCase {
  const char* what;
  int rows;               // The first `rows` of kNames.
  std::set<int> deleted;  // Record numbers.
  bool indexed;           // NAME order, else physical.
  std::vector<Op> ops;
  std::int32_t record;  // Current afterwards.
  bool at_end;
  bool at_start;
};

TEST_F(TableStoreTest, MovesSetTheFlagsAtBothEndsAndPassOverDeletedRows) {
  const Op top{OpKind::kTop};
  const Op bottom{OpKind::kBottom};
  const auto skip = [](int n) { return Op{OpKind::kSkip, n}; };
  const MoveCase kCases[] = {
      {"empty table, go top", 0, {}, false, {top}, 0, true, true},
      {"empty table, go top by index", 0, {}, true, {top}, 0, true, true},
      {"empty table, skip", 0, {}, false, {skip(1)}, 0, true, true},
      {"every row deleted, go top", 5, {1, 2, 3, 4, 5}, false, {top}, 5, true, true},
      {"every row deleted, go top by index", 5, {1, 2, 3, 4, 5}, true, {top}, 5, true, true},
      {"every row deleted, go bottom", 5, {1, 2, 3, 4, 5}, false, {bottom}, 1, true, true},
      {"every row deleted, go bottom by index", 5, {1, 2, 3, 4, 5}, true, {bottom}, 2, true, true},
      {"go top passes a deleted record 1", 5, {1}, false, {top}, 2, false, false},
      {"go top by index passes a deleted first entry", 5, {2}, true, {top}, 4, false, false},
      {"go bottom by index passes a deleted last entry", 5, {5}, true, {bottom}, 1, false, false},
      {"skip +1 from the last row", 5, {}, false, {bottom, skip(1)}, 5, true, false},
      {"skip -1 from the first row", 5, {}, false, {top, skip(-1)}, 1, false, true},
      {"skip +1 from the last entry", 5, {}, true, {bottom, skip(1)}, 5, true, false},
      {"skip -1 from the first entry", 5, {}, true, {top, skip(-1)}, 2, false, true},
      // The last entry (EVE) is deleted: the end leaves its row current.
      {"skip +1 from the last visible entry", 5, {5}, true, {bottom, skip(1)}, 5, true, false},
      // BOB and DAN deleted: five entries from ANN is FAY, not GUS.
      {"skip +5 counts deleted entries", 7, {4, 1}, true, {top, skip(5)}, 6, false, false},
      {"skip +5 landing on a deleted row goes on",
       7,
       {4, 1, 6},
       true,
       {top, skip(5)},
       7,
       false,
       false},
      {"skip -4 counts deleted entries", 7, {4, 1}, true, {bottom, skip(-4)}, 3, false, false},
      {"skip past the end by index", 7, {}, true, {top, skip(10)}, 7, true, false},
      {"skip past the start by index", 7, {}, true, {bottom, skip(-10)}, 2, false, true},
      {"skip -3 in physical order lands on a deleted row and goes back",
       7,
       {4},
       false,
       {bottom, skip(-3)},
       3,
       false,
       false},
      {"skip +9 in physical order past the end", 7, {}, false, {top, skip(9)}, 7, true, false},
      {"skip +1 in physical order over the deleted last rows",
       7,
       {6, 7},
       false,
       {top, skip(4), skip(1)},
       7,
       true,
       false},
  };
  for (const MoveCase& c : kCases) {
    SCOPED_TRACE(c.what);
    MakeTable();
    std::unique_ptr<TableStore> store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < c.rows; ++i)
      Append(*store, kNames[i], "", i, c.deleted.count(i + 1) != 0);
    if (c.indexed) {
      ASSERT_TRUE(store->CreateIndex(Path("T1"), "NAME").ok()) << TakeWarnings();
    } else {
      ASSERT_TRUE(store->SetOrder(0).ok());
    }
    for (const Op& op : c.ops) {
      switch (op.kind) {
        case OpKind::kTop: ASSERT_TRUE(store->GoTop().ok()); break;
        case OpKind::kBottom: ASSERT_TRUE(store->GoBottom().ok()); break;
        case OpKind::kSkip: ASSERT_TRUE(store->Skip(op.n).ok()); break;
      }
    }
    EXPECT_EQ(store->current_record(), c.record);
    EXPECT_EQ(store->at_end(), c.at_end);
    EXPECT_EQ(store->at_start(), c.at_start);
    EXPECT_EQ(TakeWarnings(), "");
  }
}

TEST_F(TableStoreTest, ForwardAndBackwardWalksHideDeletedRowsInBothOrders) {
  MakeTable();
  std::unique_ptr<TableStore> store = OpenStore();
  for (int i = 0; i < 7; ++i)
    Append(*store, kNames[i], "", i, i == 3 || i == 4);  // BOB and EVE deleted.
  ASSERT_TRUE(store->SetOrder(0).ok());
  EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{1, 2, 3, 6, 7}));
  EXPECT_EQ(Backward(*store), (std::vector<std::int32_t>{7, 6, 3, 2, 1}));
  ASSERT_TRUE(store->CreateIndex(Path("T1"), "NAME").ok());
  EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{2, 3, 1, 6, 7}));
  EXPECT_EQ(Backward(*store), (std::vector<std::int32_t>{7, 6, 1, 3, 2}));
  // Shown, deleted rows are rows like any other.
  SetDeletedRowsShown(true);
  EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{2, 4, 3, 1, 5, 6, 7}));
  SetDeletedRowsShown(false);
}

TEST_F(TableStoreTest, GoRecordTakesAnExplicitNumberEvenWhenDeletedAndRefusesOthers) {
  MakeTable();
  std::unique_ptr<TableStore> store = OpenStore();
  Append(*store, "ANN", "", 1, /*deleted=*/true);
  ASSERT_TRUE(store->GoRecord(1).ok());
  EXPECT_EQ(store->current_record(), 1);
  EXPECT_TRUE(store->deleted());
  const Status refused = store->GoRecord(-5);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(TakeWarnings(),
            "Storage fault 1002 in file \"" + Path("T.DBF") + "\": invalid record number.");
}

// ---- Key search ----------------------------------------------------------------

TEST_F(TableStoreTest, FindKeyLandsOnTheKeyOrTheNextGreaterOne) {
  struct Case {
    const char* key;
    bool result;
    bool found;  // An entry matched.
    std::int32_t record;
    bool at_end;
  };
  const Case kCases[] = {
      {"BOB", true, true, 4, false},
      {"BO", true, true, 4, false},    // A shorter text finds the first key it begins.
      {"BZ", false, false, 3, false},  // No match: the next greater key, CAT.
      {"DAN", false, true, 1, false},  // Matches only a deleted row.
      {"ZZZ", false, false, 7, true},  // Past every key: the last row, at the end.
  };
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    MakeTable();
    std::unique_ptr<TableStore> store = OpenStore(format);
    for (int i = 0; i < 7; ++i)
      Append(*store, kNames[i], "", i, i == 0);  // DAN deleted.
    ASSERT_TRUE(store->CreateIndex(Path("T1"), "NAME").ok()) << TakeWarnings();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.key);
      StatusOr<bool> result = store->FindKey(c.key);
      ASSERT_TRUE(result.ok()) << TakeWarnings();
      EXPECT_EQ(result.value(), c.result);
      EXPECT_EQ(store->found(), c.found);
      EXPECT_EQ(store->current_record(), c.record);
      EXPECT_EQ(store->at_end(), c.at_end);
    }
  }
}

TEST_F(TableStoreTest, SeekWithoutAMatchGoesToTheLastRowAtTheEnd) {
  MakeTable();
  std::unique_ptr<TableStore> store = OpenStore();
  for (int i = 0; i < 7; ++i)
    Append(*store, kNames[i]);
  ASSERT_TRUE(store->CreateIndex(Path("T1"), "NAME").ok());
  ASSERT_TRUE(store->Seek("BZ").ok());
  EXPECT_FALSE(store->found());
  EXPECT_EQ(store->current_record(), 7);
  EXPECT_TRUE(store->at_end());
  ASSERT_TRUE(store->Seek("CAT").ok());
  EXPECT_TRUE(store->found());
  EXPECT_EQ(store->current_record(), 3);
  // The index stands on the entry found: the next row is the next key.
  ASSERT_TRUE(store->Skip(1).ok());
  EXPECT_EQ(store->current_record(), 1);
}

TEST_F(TableStoreTest, FindKeyWithoutAnIndexFailsWithItsMessage) {
  MakeTable();
  std::unique_ptr<TableStore> store = OpenStore();
  Append(*store, "ANN");
  StatusOr<bool> result = store->FindKey("ANN");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(TakeWarnings(), "Error searching index for key value.");
}

// ---- Index slots and order ------------------------------------------------------

class IndexSlotsTest : public TableStoreTest {
 protected:
  // T with the seven rows, and index files A (NAME) and B (CITY+NAME).
  std::unique_ptr<TableStore> StoreWithTwoIndexFiles(IndexFormat format) {
    MakeTable();
    std::unique_ptr<TableStore> store = OpenStore(format);
    const char* const kCities[] = {"OSLO", "ROME", "BERN", "LIMA", "ROME", "BERN", "OSLO"};
    for (int i = 0; i < 7; ++i)
      Append(*store, kNames[i], kCities[i], i);
    EXPECT_TRUE(store->CreateIndex(Path("A"), "NAME").ok()) << TakeWarnings();
    EXPECT_TRUE(store->CreateIndex(Path("B"), "CITY + NAME").ok()) << TakeWarnings();
    return store;
  }
};

TEST_F(IndexSlotsTest, OpenIndexesFillsSlotsInListOrderAndTheFirstBecomesCurrent) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(format);
    ASSERT_TRUE(store->OpenIndexes(Path("B") + ", " + Path("A")).ok()) << TakeWarnings();
    ASSERT_EQ(store->open_index_count(), 2);
    EXPECT_EQ(store->index(1)->short_name(), "B");
    EXPECT_EQ(store->index(2)->short_name(), "A");
    EXPECT_EQ(store->current_order(), 1);
    EXPECT_EQ(store->current_index(), store->index(1));
    // CITY+NAME order: BERN CAT 3, BERN FAY 6, LIMA BOB 4, OSLO DAN 1, ...
    EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{3, 6, 4, 1, 7, 2, 5}));
    ASSERT_TRUE(store->OpenIndexes(Path("A")).ok());
    EXPECT_EQ(store->open_index_count(), 1);
    EXPECT_EQ(store->index(1)->short_name(), "A");
  }
}

TEST_F(IndexSlotsTest, OpenIndexesStopsAtTheFirstIndexThatCannotBeOpened) {
  std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(IndexFormat::kNdx);
  EXPECT_FALSE(store->OpenIndexes(Path("A") + ", " + Path("NONE") + "," + Path("B")).ok());
  EXPECT_EQ(TakeWarnings(),
            "Storage fault 2 in file \"" + Path("NONE.NDX") + "\": the file does not exist.");
  EXPECT_EQ(store->open_index_count(), 1);
  EXPECT_EQ(store->index(1)->short_name(), "A");
}

TEST_F(IndexSlotsTest, AnIndexBeyondTheSixtyFourthIsOpenedButNotKept) {
  std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(IndexFormat::kNdx);
  std::string list = Path("A");
  for (int i = 2; i <= 65; ++i)
    list += "," + Path(i % 2 == 0 ? "B" : "A");
  ASSERT_TRUE(store->OpenIndexes(list).ok()) << TakeWarnings();
  EXPECT_EQ(store->open_index_count(), TableStore::kMaxIndexes);
}

TEST_F(IndexSlotsTest, SetOrderPositionsOnTheCurrentRowOrGoesToTheFirstRow) {
  std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(IndexFormat::kNdx);
  ASSERT_TRUE(store->SetOrder(0).ok());
  EXPECT_EQ(store->current_index(), nullptr);
  ASSERT_TRUE(store->GoToRow(3).ok());  // CAT
  ASSERT_TRUE(store->SetOrder(1).ok());
  EXPECT_EQ(store->current_record(), 3);
  ASSERT_TRUE(store->Skip(1).ok());
  EXPECT_EQ(store->current_record(), 1);  // DAN follows CAT by NAME.
  ASSERT_TRUE(store->SetOrder(2).ok());
  ASSERT_TRUE(store->Skip(-1).ok());
  EXPECT_EQ(store->current_record(), 4);  // LIMA BOB comes before OSLO DAN.

  // Without a current row the table goes to the index's first row.
  ASSERT_TRUE(store->OpenIndexes(Path("A")).ok());
  std::unique_ptr<TableStore> fresh = OpenStore();
  ASSERT_TRUE(fresh->OpenIndexes(Path("B") + "," + Path("A")).ok());
  ASSERT_TRUE(fresh->SetOrder(2).ok());
  EXPECT_EQ(fresh->current_record(), 2);  // ANN

  // An empty slot gives physical order; a number outside 0..64 is refused.
  ASSERT_TRUE(fresh->SetOrder(7).ok());
  EXPECT_EQ(fresh->current_order(), 0);
  for (int n : {-1, 65}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(fresh->SetOrder(n).ok());
    EXPECT_EQ(fresh->current_order(), 0);
  }
}

// Switching the order back and forth on every row, in an index with equal
// keys: each move in either index goes on from the current row's own entry
// (the switch places the index there without searching, the move finds it).
TEST_F(IndexSlotsTest, MovesAfterSwitchingOrdersGoOnFromTheCurrentRowsEntry) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(format);
    ASSERT_TRUE(store->CreateIndex(Path("C"), "CITY").ok()) << TakeWarnings();  // Slot 3.
    const std::vector<std::int32_t> by_city = Forward(*store);
    ASSERT_TRUE(store->SetOrder(1).ok());
    const std::vector<std::int32_t> by_name = Forward(*store);
    const auto after = [](const std::vector<std::int32_t>& order, std::int32_t record) {
      const auto at = std::find(order.begin(), order.end(), record);
      return at + 1 == order.end() ? 0 : *(at + 1);
    };
    const auto before = [](const std::vector<std::int32_t>& order, std::int32_t record) {
      const auto at = std::find(order.begin(), order.end(), record);
      return at == order.begin() ? 0 : *(at - 1);
    };
    ASSERT_TRUE(store->SetOrder(3).ok());
    ASSERT_TRUE(store->GoTop().ok());
    for (std::int32_t record = by_city.front(); record != 0; record = after(by_city, record)) {
      SCOPED_TRACE(record);
      ASSERT_EQ(store->current_record(), record);
      // A step away in NAME order and back (backwards for the last name).
      const int away = after(by_name, record) != 0 ? 1 : -1;
      ASSERT_TRUE(store->SetOrder(1).ok());
      ASSERT_TRUE(store->Skip(away).ok());
      EXPECT_EQ(store->current_record(),
                away > 0 ? after(by_name, record) : before(by_name, record));
      ASSERT_TRUE(store->Skip(-away).ok());
      EXPECT_EQ(store->current_record(), record);
      ASSERT_TRUE(store->SetOrder(3).ok());
      ASSERT_TRUE(store->Skip(1).ok());
      if (after(by_city, record) == 0) {
        EXPECT_TRUE(store->at_end());
      }
    }
  }
}

TEST_F(IndexSlotsTest, GoToRowPositionsTheIndexOnTheRowsEntry) {
  std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(IndexFormat::kNtx);
  ASSERT_TRUE(store->SetOrder(1).ok());
  ASSERT_TRUE(store->GoToRow(5).ok());  // EVE
  ASSERT_TRUE(store->Skip(1).ok());
  EXPECT_EQ(store->current_record(), 6);  // FAY
  // A number outside the records changes nothing.
  ASSERT_TRUE(store->GoToRow(99).ok());
  EXPECT_EQ(store->current_record(), 6);
}

TEST_F(IndexSlotsTest, CreateIndexStoresTheExpressionWithoutSpacesAndBecomesCurrent) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(format);
    StatusOr<int> slot = store->CreateIndex(Path("c.idx"), " city + str( qty ) ");
    ASSERT_TRUE(slot.ok()) << TakeWarnings();
    EXPECT_EQ(slot.value(), 3);
    EXPECT_EQ(store->current_order(), 3);
    EXPECT_EQ(store->index(3)->expression(), "city+str(qty)");
    EXPECT_EQ(store->index(3)->short_name(), "C");
    EXPECT_EQ(store->index_key(3)->length, 8);
    // BERN 2 (CAT), BERN 5 (FAY), LIMA 3, OSLO 0, OSLO 6, ROME 1, ROME 4.
    EXPECT_EQ(Checked(format, "C"), (std::vector<std::uint32_t>{3, 6, 4, 1, 7, 2, 5}));
  }
}

TEST_F(IndexSlotsTest, CreateIndexRefusals) {
  std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(IndexFormat::kNdx);
  struct Case {
    const char* what;
    const char* expression;
    std::string warnings;
    std::string message;
  };
  const Case kCases[] = {
      {"empty expression", "  ", "", "An index key needs at least one column."},
      {"a term that names no column", "NAME+ZIP",
       "Storage fault 1006 in file \"" + Path("T.DBF") +
           "\": a key expression names no column of the table.",
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    StatusOr<int> slot = store->CreateIndex(Path("C"), c.expression);
    ASSERT_FALSE(slot.ok());
    EXPECT_EQ(slot.status().message(), c.message);
    EXPECT_EQ(TakeWarnings(), c.warnings);
    EXPECT_EQ(store->open_index_count(), 2);
  }
}

// ---- Index upkeep ----------------------------------------------------------------

TEST_F(IndexSlotsTest, EveryWriteKeepsBothIndexesInOrder) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(format);
    // A new row goes after the equal keys; a changed key moves its entry; a
    // deleted row keeps its entry; an unchanged key leaves it where it is.
    Append(*store, "CAT", "BERN", 8);  // Record 8.
    ASSERT_TRUE(store->GoToRow(2).ok());
    ASSERT_TRUE(store->PutRaw("NAME", "HAL").ok());
    ASSERT_TRUE(store->RewriteCurrent().ok());
    ASSERT_TRUE(store->GoToRow(4).ok());
    ASSERT_TRUE(store->DeleteCurrent().ok());
    ASSERT_TRUE(store->GoToRow(3).ok());
    ASSERT_TRUE(store->PutNumber("QTY", 77).ok());
    ASSERT_TRUE(store->RewriteCurrent().ok());
    EXPECT_EQ(TakeWarnings(), "");
    // NAME: BOB 4, CAT 3, CAT 8, DAN 1, EVE 5, FAY 6, GUS 7, HAL 2.
    EXPECT_EQ(Checked(format, "A"), (std::vector<std::uint32_t>{4, 3, 8, 1, 5, 6, 7, 2}));
    // CITY+NAME: BERN CAT 3, BERN CAT 8, BERN FAY 6, LIMA BOB 4, OSLO DAN 1,
    // OSLO GUS 7, ROME EVE 5, ROME HAL 2.
    EXPECT_EQ(Checked(format, "B"), (std::vector<std::uint32_t>{3, 8, 6, 4, 1, 7, 5, 2}));
    ASSERT_TRUE(store->SetOrder(1).ok());
    EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{3, 8, 1, 5, 6, 7, 2}));
  }
}

// The entry of a rewritten row is found by the key the row has on disk, also
// when another table store on the same files changed the row since this one
// read it.
TEST_F(IndexSlotsTest, ARewriteFindsTheEntryByTheKeyOnDiskNotAStaleCopy) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> first = StoreWithTwoIndexFiles(format);
    std::unique_ptr<TableStore> second = OpenStore(format);
    ASSERT_TRUE(second->OpenIndexes(Path("A") + "," + Path("B")).ok());
    ASSERT_TRUE(first->GoToRow(2).ok());  // ANN, as the first store read it.
    ASSERT_TRUE(second->GoToRow(2).ok());
    ASSERT_TRUE(second->PutRaw("NAME", "ZED").ok());
    ASSERT_TRUE(second->RewriteCurrent().ok());
    ASSERT_TRUE(first->PutRaw("CITY", "WIEN").ok());
    ASSERT_TRUE(first->PutRaw("NAME", "ABE").ok());
    ASSERT_TRUE(first->RewriteCurrent().ok());
    EXPECT_EQ(TakeWarnings(), "");
    // One entry for record 2, under ABE: ABE 2, BOB 4, CAT 3, DAN 1, ...
    EXPECT_EQ(Checked(format, "A"), (std::vector<std::uint32_t>{2, 4, 3, 1, 5, 6, 7}));
    EXPECT_EQ(Checked(format, "B"), (std::vector<std::uint32_t>{3, 6, 4, 1, 7, 5, 2}));
  }
}

// ---- Columns and memo texts -----------------------------------------------------

TEST_F(TableStoreTest, PutDateTextStoresADateOrDayNumberZero) {
  DbfCreator creator(Path("T"), MemoVariant::kDbase3);
  ASSERT_TRUE(creator.AddColumn("DUE", 'D', 8, 0).ok());
  ASSERT_TRUE(creator.Create().ok());
  std::unique_ptr<TableStore> store = OpenStore();
  struct Case {
    const char* text;
    const char* stored;
  };
  const Case kCases[] = {
      {"2024/03/05", "20240305"}, {"20240305", "20240305"}, {"", "00000000"},
      {"2024/02/30", "00000000"}, {"none", "00000000"},     {"        ", "00000000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    store->BlankRecord();
    ASSERT_TRUE(store->PutDateText("DUE", c.text).ok());
    EXPECT_EQ(store->GetRaw("DUE"), c.stored);
  }
}

TEST_F(TableStoreTest, MemoTextsGoToTheMemoFileAndTheColumnKeepsTheirBlock) {
  for (MemoVariant variant : {MemoVariant::kDbase3, MemoVariant::kDbase4}) {
    SCOPED_TRACE(variant == MemoVariant::kDbase3 ? "dBase III" : "dBase IV");
    MakeTable(/*memo=*/true, variant);
    std::unique_ptr<TableStore> store = OpenStore();
    const std::string text(600, 'x');
    store->BlankRecord();
    ASSERT_TRUE(store->PutRaw("NAME", "ANN").ok());
    ASSERT_TRUE(store->PutMemoText("NOTES", text).ok()) << TakeWarnings();
    EXPECT_EQ(store->GetRaw("NOTES"), "         1");
    EXPECT_EQ(store->memo()->LineCount(), 3);
    ASSERT_TRUE(store->AppendRecord().ok());
    store->BlankRecord();  // Another row in the buffer, then back.
    ASSERT_TRUE(store->GoToRow(1).ok());
    StatusOr<std::string> read = store->GetMemoText("notes");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), text);
    StatusOr<std::size_t> length = store->GetMemoLength("NOTES");
    ASSERT_TRUE(length.ok());
    EXPECT_EQ(length.value(), 600u);
    // The empty text is block 0.
    ASSERT_TRUE(store->PutMemoText("NOTES", "").ok());
    EXPECT_EQ(store->GetRaw("NOTES"), "         0");
    store.reset();
  }
}

TEST_F(TableStoreTest, MemoAccessToAColumnThatIsNoMemoColumnIsAFault) {
  MakeTable(/*memo=*/true);
  std::unique_ptr<TableStore> store = OpenStore();
  struct Case {
    const char* column;
    int fault;
    const char* reason;
  };
  const Case kCases[] = {
      {"ZIP", 1003, "no column of that name"},
      {"NAME", 1004, "the column has another type"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.column);
    EXPECT_FALSE(store->GetMemoText(c.column).ok());
    EXPECT_FALSE(store->PutMemoText(c.column, "x").ok());
    const std::string entry = "Storage fault " + std::to_string(c.fault) + " in file \"" +
                              Path("T.DBF") + "\": " + c.reason + ".";
    EXPECT_EQ(TakeWarnings(), Entries({entry, entry}));
  }
}

// ---- The read cache ----------------------------------------------------------

TEST_F(TableStoreTest, ReadCacheSizeFollowsFreeMemoryInWholeRecords) {
  MakeTable();
  std::unique_ptr<TableStore> store = OpenStore();  // Records of 15 bytes.
  struct Case {
    std::uint32_t free;
    std::size_t bytes;
  };
  const Case kCases[] = {
      {0, 32760},     // No cap: 32768 rounded down to whole records.
      {20000, 3615},  // 20000 - 16384 = 3616 -> 241 records.
      {16390, 15},    // Six bytes above the reserve: still one record.
      {1200, 15},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.free);
    SetFreeSpaceCap(c.free);
    store->SetReadCache(true);
    EXPECT_EQ(store->read_cache_bytes(), c.bytes);
    store->SetReadCache(false);
    EXPECT_EQ(store->read_cache_bytes(), 0u);
  }
  SetFreeSpaceCap(0);
}

TEST_F(TableStoreTest, ReadCacheServesRecordsFromOneReadUntilAWrite) {
  MakeTable();
  std::unique_ptr<TableStore> store = OpenStore();
  for (int i = 0; i < 5000; ++i)
    Append(*store, std::to_string(i));
  store->SetReadCache(true);
  // 32760 bytes hold records 1 to 2184 (15 bytes each): one read.
  const std::uint64_t before = CacheCounters().system_reads;
  for (int i = 1; i <= 2184; ++i) {
    ASSERT_TRUE(store->GoRecord(i).ok());
    ASSERT_EQ(store->GetDisplay("NAME"), std::to_string(i - 1));
  }
  EXPECT_EQ(CacheCounters().system_reads - before, 1u);
  ASSERT_TRUE(store->GoRecord(2185).ok());
  EXPECT_EQ(CacheCounters().system_reads - before, 2u);
  // A write empties the cache: the next read sees the new bytes.
  ASSERT_TRUE(store->GoRecord(2190).ok());
  ASSERT_TRUE(store->PutRaw("NAME", "NEW").ok());
  ASSERT_TRUE(store->RewriteCurrent().ok());
  store->BlankRecord();
  ASSERT_TRUE(store->GoRecord(2190).ok());
  EXPECT_EQ(store->GetDisplay("NAME"), "NEW");
  // Past the last record the read reports the end.
  ASSERT_TRUE(store->GoRecord(5001).ok());
  EXPECT_TRUE(store->at_end());
  EXPECT_EQ(store->current_record(), 2190);
}

// ---- Transactions ---------------------------------------------------------------

class TableStoreTransactionTest : public IndexSlotsTest {
 protected:
  // The session's transaction, as DB_BEGINWORK begins it; its changes are
  // made by calls (Call), and it ends as DB_COMMITWORK or DB_ROLLBACKWORK
  // end it.
  void Begin(TableStore& store) {
    ASSERT_TRUE(JournalOf(session()).Begin().ok());
    session().set_in_transaction(true);
    ASSERT_TRUE(store.JoinJournal(JournalOf(session())).ok());
  }
  template <typename Work>
  void Call(Work&& work) {
    CallScope scope(user_);
    work();
    ASSERT_TRUE(scope.Finish().ok());
  }
  Status End(bool commit) {
    CallScope scope(user_);
    Status outcome;
    if (commit) {
      outcome = JournalOf(session()).Commit();
    } else {
      JournalOf(session()).Rollback();
    }
    session().set_in_transaction(false);
    EXPECT_TRUE(scope.Finish().ok());
    return outcome;
  }

  // Appends two rows, changes a key, deletes a row.
  void MakeChanges(TableStore& store) {
    Append(store, "ABE", "WIEN", 10);
    Append(store, "ZOE", "BERN", 11);
    ASSERT_TRUE(store.GoToRow(3).ok());
    ASSERT_TRUE(store.PutRaw("NAME", "KAI").ok());
    ASSERT_TRUE(store.RewriteCurrent().ok());
    ASSERT_TRUE(store.GoToRow(5).ok());
    ASSERT_TRUE(store.DeleteCurrent().ok());
  }
};

TEST_F(TableStoreTransactionTest, RollbackLeavesTheFilesAsTheyWereAndTheStoreReadsThem) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(format);
    ASSERT_TRUE(store->Close().ok());
    store = OpenStore(format);
    ASSERT_TRUE(store->OpenIndexes(Path("A") + "," + Path("B")).ok());
    // The files were last stamped on 2024-03-05; the transaction runs a day
    // later, so a header written after the rollback would show.
    SetVirtualLocalDateTime(2024, 3, 6, 9, 0, 0);
    const FileSnapshot before = FileSnapshot::Of(dir_.path());
    const std::vector<std::int32_t> by_name = Forward(*store);

    Begin(*store);
    Call([&] { MakeChanges(*store); });
    // Inside, the changes are seen.
    StatusOr<std::uint32_t> inside = store->RecordCount();
    ASSERT_TRUE(inside.ok());
    EXPECT_EQ(inside.value(), 9u);
    EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{8, 2, 4, 1, 6, 7, 3, 9}));
    ASSERT_TRUE(End(false).ok());
    store->LeaveJournal();
    EXPECT_EQ(TakeWarnings(), "");

    const FileSnapshot after = FileSnapshot::Of(dir_.path());
    EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
    StatusOr<std::uint32_t> count = store->RecordCount();
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value(), 7u);
    EXPECT_EQ(Forward(*store), by_name);
    EXPECT_EQ(Backward(*store), std::vector<std::int32_t>(by_name.rbegin(), by_name.rend()));
    StatusOr<bool> found = store->FindKey("ZOE");
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.value());
    ASSERT_TRUE(store->SetOrder(0).ok());
    EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    // Writing after the rollback keeps the indexes valid.
    Append(*store, "AMY", "BERN", 12);
    EXPECT_EQ(Checked(format, "A"), (std::vector<std::uint32_t>{8, 2, 4, 3, 1, 5, 6, 7}));
    ASSERT_TRUE(store->Close().ok());
    SetVirtualLocalDateTime(2024, 3, 5, 12, 0, 0);
  }
}

TEST_F(TableStoreTransactionTest, ClosingAfterARollbackWritesNothing) {
  std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(IndexFormat::kNdx);
  ASSERT_TRUE(store->Close().ok());
  store = OpenStore();
  ASSERT_TRUE(store->OpenIndexes(Path("A") + "," + Path("B")).ok());
  SetVirtualLocalDateTime(2024, 3, 6, 9, 0, 0);
  const FileSnapshot before = FileSnapshot::Of(dir_.path());
  Begin(*store);
  Call([&] {
    ASSERT_TRUE(store->GoToRow(2).ok());
    ASSERT_TRUE(store->PutRaw("CITY", "KIEL").ok());
    ASSERT_TRUE(store->RewriteCurrent().ok());
  });
  ASSERT_TRUE(End(false).ok());
  store->LeaveJournal();
  ASSERT_TRUE(store->Close().ok());
  store.reset();
  const FileSnapshot after = FileSnapshot::Of(dir_.path());
  EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
}

// Two table stores on the same files in one transaction (a table opened
// twice by one session): each sees what the other wrote, also the index
// pages and headers the other's splits changed.
TEST_F(TableStoreTransactionTest, TwoStoresOnTheSameFilesInOneTransactionSeeEachOthersWrites) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> first = StoreWithTwoIndexFiles(format);
    std::unique_ptr<TableStore> second = OpenStore(format);
    ASSERT_TRUE(second->OpenIndexes(Path("A") + "," + Path("B")).ok());
    Begin(*first);
    ASSERT_TRUE(second->JoinJournal(JournalOf(session())).ok());
    std::vector<std::uint32_t> expected_a = {2, 4, 3, 1, 5, 6, 7};
    for (int i = 0; i < 150; ++i) {
      TableStore& store = i % 2 == 0 ? *first : *second;
      // Names after every name so far: each goes to the end of index A.
      char name[8];
      std::snprintf(name, sizeof name, "X%04d", i);
      Call([&] { Append(store, name, "OSLO", i); });
      expected_a.push_back(static_cast<std::uint32_t>(8 + i));
    }
    Call([&] {
      ASSERT_TRUE(second->GoToRow(2).ok());
      ASSERT_TRUE(second->PutRaw("NAME", "ZZZ").ok());
      ASSERT_TRUE(second->RewriteCurrent().ok());
    });
    expected_a.erase(expected_a.begin());
    expected_a.push_back(2);
    ASSERT_TRUE(first->SetOrder(1).ok());
    EXPECT_EQ(Forward(*first), std::vector<std::int32_t>(expected_a.begin(), expected_a.end()));
    ASSERT_TRUE(End(true).ok()) << JournalOf(session()).message();
    first->LeaveJournal();
    second->LeaveJournal();
    EXPECT_EQ(TakeWarnings(), "");
    EXPECT_EQ(Checked(format, "A"), expected_a);
    EXPECT_EQ(Checked(format, "B").size(), 157u);
  }
}

TEST_F(TableStoreTransactionTest, CommitWritesTheChangesAndIndependentReadersAcceptThem) {
  for (IndexFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    std::unique_ptr<TableStore> store = StoreWithTwoIndexFiles(format);
    Begin(*store);
    Call([&] { MakeChanges(*store); });
    ASSERT_TRUE(End(true).ok()) << JournalOf(session()).message();
    store->LeaveJournal();
    EXPECT_EQ(TakeWarnings(), "");

    StatusOr<std::uint32_t> count = store->RecordCount();
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value(), 9u);
    // NAME: ABE 8, ANN 2, BOB 4, DAN 1, EVE 5 (deleted), FAY 6, GUS 7, KAI 3, ZOE 9.
    EXPECT_EQ(Checked(format, "A"), (std::vector<std::uint32_t>{8, 2, 4, 1, 5, 6, 7, 3, 9}));
    // CITY+NAME: BERN FAY 6, BERN KAI 3, BERN ZOE 9, LIMA BOB 4, OSLO DAN 1,
    // OSLO GUS 7, ROME ANN 2, ROME EVE 5, WIEN ABE 8.
    EXPECT_EQ(Checked(format, "B"), (std::vector<std::uint32_t>{6, 3, 9, 4, 1, 7, 2, 5, 8}));
    ASSERT_TRUE(store->SetOrder(1).ok());
    EXPECT_EQ(Forward(*store), (std::vector<std::int32_t>{8, 2, 4, 1, 6, 7, 3, 9}));
    ASSERT_TRUE(store->Close().ok());

    // dbfread lists the deleted rows last; the others keep the file's order.
    const std::string live = "  DAN|OSLO|0\n  ANN|ROME|1\n  KAI|BERN|2\n  BOB|LIMA|3\n";
    const std::string rest = "  FAY|BERN|5\n  GUS|OSLO|6\n  ABE|WIEN|10\n  ZOE|BERN|11\n";
    const std::string deleted = "* EVE|ROME|4\n";
    struct Reader {
      const char* tool;
      std::string out;
    };
    const Reader kReaders[] = {
        {"dbfread", "fields NAME,CITY,QTY\n" + live + rest + deleted},
        {"dbf", "fields NAME,CITY,QTY\n" + live + deleted + rest},
        {"xbase", "fields NAME,CITY,QTY\n" + live + deleted + rest},
    };
    for (const Reader& reader : kReaders) {
      SCOPED_TRACE(reader.tool);
      const test::ReaderOutput read = test::RunIndependentReader(reader.tool, Path("T.DBF"));
      EXPECT_EQ(read.exit_code, 0) << read.out;
      EXPECT_EQ(read.out, reader.out);
    }
  }
}

}  // namespace
}  // namespace quil::storage
