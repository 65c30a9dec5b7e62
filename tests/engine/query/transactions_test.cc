// The transaction exports: their messages, what commit and rollback leave
// in the files, and the implicit transaction of the row changes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/query/row_changes_fixture.h"
#include "tests/support/file_snapshot.h"

namespace quil::query::test {
namespace {

using quil::test::FileSnapshot;
using Rows = RowChangesTest::Rows;
using Entries = std::vector<std::string>;

class TransactionTest : public RowChangesTest {
 protected:
  TransactionTest() {
    Build(schema::kUpdateCascade | schema::kDeleteCascade,
          schema::kUpdateCascade | schema::kDeleteCascade);
    AddRows();
    // Pending header writes reach the files, so snapshots compare bytes.
    EXPECT_EQ(DB_BEGINWORK(user_), 1);
    EXPECT_EQ(DB_ROLLBACKWORK(user_), 1);
  }
};

TEST_F(TransactionTest, CallsOutOfTurnFailWithTheirMessages) {
  struct Case {
    const char* what;
    std::int16_t (*call)(QXUSER);
    bool begin_first;
    const char* message;
  };
  const Case cases[] = {
      {"commit without", DB_COMMITWORK, false, "A transaction is not currently in progress."},
      {"rollback without", DB_ROLLBACKWORK, false, "A transaction is not currently in progress."},
      {"begin twice", DB_BEGINWORK, true, "A transaction is already in progress."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.begin_first) {
      ASSERT_EQ(DB_BEGINWORK(user_), 1);
    }
    EXPECT_EQ(c.call(user_), 0);
    EXPECT_EQ(TakeEntries(), (Entries{c.message}));
    EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), c.begin_first ? 1 : 0);
    if (c.begin_first) {
      ASSERT_EQ(DB_ROLLBACKWORK(user_), 1);
    }
  }
  EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), 0);
}

// The durability and page cache extensions take what they document and
// refuse the rest with their messages.
TEST_F(TransactionTest, TheDurabilityAndCacheExtensionsRefuseWhatTheyDoNotTake) {
  EXPECT_EQ(QUIL_SETDURABILITY(user_, 2), 0);
  EXPECT_EQ(TakeEntries(), (Entries{"The durability level must be 0 or 1."}));
  EXPECT_EQ(QUIL_SETPAGECACHESIZE(user_, 63), 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{"The page cache size must be 0 (the default) or at least 64 KiB."}));
  // Taken: a small cache and no flushes still commit and read back.
  EXPECT_EQ(QUIL_SETPAGECACHESIZE(user_, 64), 1);
  EXPECT_EQ(QUIL_SETDURABILITY(user_, 0), 1);
  Add(cust_, "CNO = C5, NAME = ^Eve^");
  EXPECT_EQ(Dump(cust_), (Rows{"C1|Alice", "C12|Bob", "C5|Eve"}));
  EXPECT_EQ(QUIL_SETDURABILITY(user_, 1), 1);
  EXPECT_EQ(QUIL_SETPAGECACHESIZE(user_, 0), 1);
}

// Changes inside a transaction are seen by the session at once; a rollback
// leaves the data and index files byte for byte as they were.
TEST_F(TransactionTest, RollbackLeavesTheFilesAsTheyWere) {
  const FileSnapshot before = FileSnapshot::Of(dir_.path());
  ASSERT_EQ(DB_BEGINWORK(user_), 1);
  Add(cust_, "CNO = C3, NAME = ^Carol^");
  GoTo(cust_, "CNO = ^C1^");
  ASSERT_EQ(DB_UPDATEROW(user_, cust_, "CNO = ^C7^"), 1) << Joined(TakeEntries());
  EXPECT_EQ(Dump(cust_), (Rows{"C12|Bob", "C3|Carol", "C7|Alice"}));
  EXPECT_EQ(Dump(lines_), (Rows{"C12|1|1|washer", "C7|2|1|nut", "C7|2|2|bolt"}));
  ASSERT_EQ(DB_ROLLBACKWORK(user_), 1);
  const FileSnapshot after = FileSnapshot::Of(dir_.path());
  EXPECT_EQ(before, after) << FileSnapshot::Diff(before, after);
  EXPECT_EQ(Dump(cust_), (Rows{"C1|Alice", "C12|Bob"}));
  EXPECT_EQ(Dump(lines_), (Rows{"C1|2|1|nut", "C1|2|2|bolt", "C12|1|1|washer"}));
}

// A walk reads the data file in blocks it keeps from call to call; a walk
// of another handle of the session still sees the transaction's changes as
// they are made, and the rows as they were after the rollback.
TEST_F(TransactionTest, AnotherHandlesWalkSeesTheTransactionsRows) {
  for (int i = 100; i < 1000; ++i) {
    const std::string add = "CNO = C" + std::to_string(i) + ", NAME = ^N" + std::to_string(i) + "^";
    Add(cust_, add.c_str());
  }
  const QXTABLE other = Open(Record(cust_).table());
  const Rows before = Dump(other);
  ASSERT_EQ(before.size(), 902u);
  ASSERT_EQ(DB_BEGINWORK(user_), 1);
  GoTo(cust_, "CNO = ^C950^");
  ASSERT_EQ(DB_UPDATEROW(user_, cust_, "NAME = ^Changed^"), 1) << Joined(TakeEntries());
  Add(cust_, "CNO = C99, NAME = ^Added^");
  // Straight to the changed row, which the other handle's last walk read.
  GoTo(other, "CNO = ^C950^");
  char name[16] = "?";
  ASSERT_EQ(DB_GETTEXT(user_, other, "NAME", name), 1);
  EXPECT_STREQ(name, "Changed");
  Rows inside = before;
  *std::find(inside.begin(), inside.end(), "C950|N950") = "C950|Changed";
  inside.insert(std::find(inside.begin(), inside.end(), "C990|N990"), "C99|Added");
  EXPECT_EQ(Dump(other), inside);
  ASSERT_EQ(DB_ROLLBACKWORK(user_), 1);
  EXPECT_EQ(Dump(other), before);
  EXPECT_TRUE(TakeEntries().empty());
}

TEST_F(TransactionTest, CommitKeepsTheChangesAfterTheTablesAreOpenedAgain) {
  ASSERT_EQ(DB_BEGINWORK(user_), 1);
  GoTo(orders_, "ONO = 2");
  std::uint8_t found = 0;
  ASSERT_EQ(DB_DELETEROW(user_, orders_, &found), 1) << Joined(TakeEntries());
  ASSERT_EQ(DB_COMMITWORK(user_), 1) << Joined(TakeEntries());
  EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), 0);
  schema::TableDef& lines = Record(lines_).table();
  Close(lines_);
  lines_ = Open(lines);
  EXPECT_EQ(Dump(lines_), (Rows{"C12|1|1|washer"}));
}

// The implicit transaction of a row change ends with the call; a
// transaction the caller began goes on.
TEST_F(TransactionTest, RowChangesEndOnlyTheirOwnTransaction) {
  GoTo(cust_, "CNO = ^C12^");
  ASSERT_EQ(DB_UPDATEROW(user_, cust_, "NAME = ^Robert^"), 1);
  EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), 0);
  ASSERT_EQ(DB_BEGINWORK(user_), 1);
  ASSERT_EQ(DB_UPDATEROWS(user_, cust_, nullptr, "NAME = ^x^"), 1);
  ASSERT_EQ(DB_DELETEROWS(user_, lines_, "ITEM = ^nut^"), 1);
  EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), 1);
  ASSERT_EQ(DB_ROLLBACKWORK(user_), 1);
  EXPECT_EQ(Dump(cust_), (Rows{"C1|Alice", "C12|Robert"}));
  EXPECT_EQ(Dump(lines_), (Rows{"C1|2|1|nut", "C1|2|2|bolt", "C12|1|1|washer"}));
  EXPECT_TRUE(TakeEntries().empty());
}

}  // namespace
}  // namespace quil::query::test
