// A session's transaction over the storage files: what its reads see and
// what other sessions see, what rollback leaves (every file -- data, memo,
// index, binary column -- byte for byte as before, every object's next read
// in line with it), what commit writes, a call failing inside it, and a
// commit failing at any write.
#include "storage/journal.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/memory.h"
#include "platform/api/test_hooks.h"
#include "storage/binary_column_file.h"
#include "storage/block_file.h"
#include "storage/dbf_creator.h"
#include "storage/messages.h"
#include "storage/page_cache.h"
#include "storage/table_store.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/fault_files.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/index_checker.h"

namespace quil::storage {
namespace {

using test::FileSnapshot;

class JournalTest : public FileTest {
 protected:
  JournalTest() {
    UseVirtualClock(true);
    SetVirtualLocalDateTime(2024, 3, 5, 12, 0, 0);
  }
  ~JournalTest() override {
    if (JournalOf(session()).active()) (void)End(false);
    UseVirtualClock(false);
  }

  // CUST: a dBase IV table with a memo column and three rows, one NDX index
  // on NAME, and a binary-column file with a value, in `dir`.
  static void MakeFiles(const test::TempDir& dir) {
    DbfCreator creator(dir.file("CUST"), MemoVariant::kDbase4);
    ASSERT_TRUE(creator.AddColumn("NAME", 'C', 8, 0).ok());
    ASSERT_TRUE(creator.AddColumn("NOTE", 'M', 10, 0).ok());
    ASSERT_TRUE(creator.AddColumn("PIC", 'C', 12, 0).ok());
    ASSERT_TRUE(creator.Create().ok());
    BinaryColumnFile binary;
    binary.Assign(frame::kNoHandle, dir.file("CUST.DBF"));
    ASSERT_TRUE(binary.Create(7).ok());
    StatusOr<std::unique_ptr<TableStore>> store =
        TableStore::OpenTable(dir.file("CUST"), IndexFormat::kNdx);
    ASSERT_TRUE(store.ok());
    for (const char* name : {"ANNA", "BERT", "CARL"}) {
      store.value()->BlankRecord();
      ASSERT_TRUE(store.value()->PutRaw("NAME", name).ok());
      ASSERT_TRUE(store.value()->PutMemoText("NOTE", std::string(700, name[0])).ok());
      ASSERT_TRUE(store.value()->AppendRecord().ok());
    }
    ASSERT_TRUE(store.value()->CreateIndex(dir.file("CUST"), "NAME").ok());
    ASSERT_TRUE(store.value()->Close().ok());
  }

  void Begin() {
    ASSERT_TRUE(JournalOf(session()).Begin().ok());
    session().set_in_transaction(true);
  }
  // Commits (or rolls back) inside a call, as DB_COMMITWORK does.
  Status End(bool commit) {
    CallScope scope(user_);
    Status outcome;
    if (commit) {
      outcome = JournalOf(session()).Commit();
    } else {
      JournalOf(session()).Rollback();
    }
    if (!JournalOf(session()).active()) session().set_in_transaction(false);
    (void)scope.Finish();
    return outcome;
  }
  // One engine call: `work` inside a call scope, finished when it succeeds.
  static Status Call(frame::Handle user, const std::function<Status()>& work) {
    CallScope scope(user);
    QUIL_RETURN_IF_ERROR(work());
    return scope.Finish();
  }

  // Changes of every kind to every file of the table: a rewritten row with
  // a longer memo text (its blocks move in the dBase IV free list), a new
  // row with a memo, a deleted row, a new binary value and counter, all
  // through the index.
  static Status MakeChanges(TableStore& store, BinaryColumnFile& binary) {
    QUIL_RETURN_IF_ERROR(store.GoRecord(2));
    QUIL_RETURN_IF_ERROR(store.PutRaw("NAME", "BRIGITTE"));
    QUIL_RETURN_IF_ERROR(store.PutMemoText("NOTE", std::string(1500, 'L')));
    QUIL_RETURN_IF_ERROR(store.WriteRecord(2));
    store.BlankRecord();
    QUIL_RETURN_IF_ERROR(store.PutRaw("NAME", "DORA"));
    QUIL_RETURN_IF_ERROR(store.PutMemoText("NOTE", "short"));
    BinaryReference reference;
    const std::vector<std::uint8_t> value(1000, 0x5A);
    QUIL_RETURN_IF_ERROR(binary.AddData(value, &reference));
    const auto stored = BinaryColumnFile::EncodeReference(reference);
    QUIL_RETURN_IF_ERROR(
        store.PutRaw("PIC", std::string(reinterpret_cast<const char*>(stored.data()), 12)));
    QUIL_RETURN_IF_ERROR(store.AppendRecord());
    binary.set_auto_key(binary.auto_key() + 1);
    QUIL_RETURN_IF_ERROR(binary.WriteHeader());
    QUIL_RETURN_IF_ERROR(store.GoRecord(1));
    return store.DeleteCurrent();
  }

  StatusOr<std::unique_ptr<TableStore>> Open() {
    CallScope scope(user_);
    StatusOr<std::unique_ptr<TableStore>> store =
        TableStore::OpenTable(dir_.file("CUST"), IndexFormat::kNdx);
    if (store.ok()) QUIL_RETURN_IF_ERROR(store.value()->OpenIndexes(dir_.file("CUST")));
    (void)scope.Finish();
    return store;
  }

  // The rows in index order, with their memo texts' lengths.
  std::vector<std::string> Rows(TableStore& store) {
    std::vector<std::string> rows;
    CallScope scope(user_);
    EXPECT_TRUE(store.GoTop().ok());
    while (!store.at_end()) {
      StatusOr<std::size_t> length = store.GetMemoLength("NOTE");
      rows.push_back(store.GetDisplay("NAME") + "/" +
                     std::to_string(length.ok() ? length.value() : 0));
      EXPECT_TRUE(store.Skip(1).ok());
    }
    (void)scope.Finish();
    return rows;
  }
};

const std::vector<std::string> kRowsBefore = {"ANNA/700", "BERT/700", "CARL/700"};
const std::vector<std::string> kRowsAfter = {"BRIGITTE/1500", "CARL/700", "DORA/5"};

TEST_F(JournalTest, RollbackLeavesEveryFileAsItWasAndEveryObjectReadsIt) {
  MakeFiles(dir_);
  const FileSnapshot before = FileSnapshot::Of(dir_.path());
  StatusOr<std::unique_ptr<TableStore>> store = Open();
  ASSERT_TRUE(store.ok());
  BinaryColumnFile binary;
  binary.Assign(user_, dir_.file("CUST.DBF"));
  ASSERT_TRUE(Call(user_, [&] { return binary.ReadHeader(); }).ok());
  const std::uint64_t generation = store.value()->file_generation();

  Begin();
  // Over two calls, as a program makes them.
  ASSERT_TRUE(Call(user_, [&] { return MakeChanges(*store.value(), binary); }).ok());
  // The session sees its changes; no file holds them; another session sees
  // what the files hold.
  EXPECT_EQ(Rows(*store.value()), kRowsAfter);
  EXPECT_EQ(FileSnapshot::Of(dir_.path()), before);
  const QXUSER other = DB_INIT("OTHER", 0);
  ASSERT_NE(other, 0);
  {
    CallScope scope(other);
    BlockFile data(dir_.file("CUST.DBF"));
    ASSERT_TRUE(data.Reset(1).ok());
    StatusOr<std::uint64_t> size = data.FileSize();
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value(), test::ReadFile(dir_.file("CUST.DBF")).size());
    // And it may not write while this session's transaction holds them.
    EXPECT_FALSE(data.WriteAt(0, std::vector<std::uint8_t>{3}).ok());
    EXPECT_EQ(data.status_code(), kStatusLocked);
  }
  DB_EXIT(other);

  ASSERT_TRUE(End(false).ok());
  const FileSnapshot after = FileSnapshot::Of(dir_.path());
  EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
  EXPECT_NE(store.value()->file_generation(), generation);
  EXPECT_EQ(Rows(*store.value()), kRowsBefore);
  ASSERT_TRUE(Call(user_, [&] { return binary.ReadHeader(); }).ok());
  EXPECT_EQ(binary.auto_key(), 7);
  ASSERT_TRUE(Call(user_, [&] { return store.value()->Close(); }).ok());
  EXPECT_EQ(FileSnapshot::Of(dir_.path()), before);
  EXPECT_EQ(TakeWarnings(), "");
}

TEST_F(JournalTest, CommitWritesTheSameBytesAsTheChangesWithoutATransaction) {
  test::TempDir direct;
  MakeFiles(dir_);
  MakeFiles(direct);
  {
    // Outside any call the changes go to the files at once.
    StatusOr<std::unique_ptr<TableStore>> store =
        TableStore::OpenTable(direct.file("CUST"), IndexFormat::kNdx);
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(store.value()->OpenIndexes(direct.file("CUST")).ok());
    BinaryColumnFile binary;
    binary.Assign(user_, direct.file("CUST.DBF"));
    ASSERT_TRUE(binary.ReadHeader().ok());
    ASSERT_TRUE(MakeChanges(*store.value(), binary).ok());
    ASSERT_TRUE(store.value()->WriteHeader().ok());
    ASSERT_TRUE(store.value()->Close().ok());
  }
  StatusOr<std::unique_ptr<TableStore>> store = Open();
  ASSERT_TRUE(store.ok());
  BinaryColumnFile binary;
  binary.Assign(user_, dir_.file("CUST.DBF"));
  Begin();
  ASSERT_TRUE(Call(user_, [&] { return binary.ReadHeader(); }).ok());
  ASSERT_TRUE(Call(user_, [&] { return MakeChanges(*store.value(), binary); }).ok());
  ASSERT_TRUE(End(true).ok());
  EXPECT_FALSE(JournalOf(session()).active());
  ASSERT_TRUE(Call(user_, [&] { return store.value()->Close(); }).ok());
  const FileSnapshot committed = FileSnapshot::Of(dir_.path());
  const FileSnapshot model = FileSnapshot::Of(direct.path());
  EXPECT_EQ(committed, model) << FileSnapshot::Diff(model, committed);
  EXPECT_EQ(test::CheckNdx(dir_.file("CUST.NDX")).problem, "");
}

// A call that fails inside the session's transaction takes back what it
// changed and nothing the calls before it changed.
TEST_F(JournalTest, AFailedCallTakesBackItsOwnChangesOnly) {
  MakeFiles(dir_);
  StatusOr<std::unique_ptr<TableStore>> store = Open();
  ASSERT_TRUE(store.ok());
  Begin();
  ASSERT_TRUE(Call(user_, [&] {
                QUIL_RETURN_IF_ERROR(store.value()->GoRecord(3));
                QUIL_RETURN_IF_ERROR(store.value()->PutRaw("NAME", "CLARA"));
                QUIL_RETURN_IF_ERROR(store.value()->PutMemoText("NOTE", std::string(2000, 'x')));
                return store.value()->WriteRecord(3);
              }).ok());
  EXPECT_FALSE(Call(user_, [&]() -> Status {
                 store.value()->BlankRecord();
                 QUIL_RETURN_IF_ERROR(store.value()->PutRaw("NAME", "EMIL"));
                 QUIL_RETURN_IF_ERROR(store.value()->PutMemoText("NOTE", std::string(900, 'e')));
                 QUIL_RETURN_IF_ERROR(store.value()->AppendRecord());
                 QUIL_RETURN_IF_ERROR(store.value()->GoRecord(1));
                 QUIL_RETURN_IF_ERROR(store.value()->DeleteCurrent());
                 return Status::InvalidInput("the call fails after its writes");
               }).ok());
  EXPECT_EQ(Rows(*store.value()), (std::vector<std::string>{"ANNA/700", "BERT/700", "CLARA/2000"}));
  ASSERT_TRUE(End(true).ok());
  ASSERT_TRUE(Call(user_, [&] { return store.value()->Close(); }).ok());
  store = Open();
  ASSERT_TRUE(store.ok());
  EXPECT_EQ(Rows(*store.value()), (std::vector<std::string>{"ANNA/700", "BERT/700", "CLARA/2000"}));
  EXPECT_EQ(test::CheckNdx(dir_.file("CUST.NDX")).problem, "");
}

// Whatever write of a commit fails (the log's, or a reservation of space
// for the files): the commit says so, no file has changed, and the
// transaction is still there to be committed again -- which then writes
// exactly what the changes make.
TEST_F(JournalTest, ACommitFailingAtAnyWriteChangesNoFileAndCanBeMadeAgain) {
  test::TempDir model_dir;
  MakeFiles(model_dir);
  {
    StatusOr<std::unique_ptr<TableStore>> store =
        TableStore::OpenTable(model_dir.file("CUST"), IndexFormat::kNdx);
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(store.value()->OpenIndexes(model_dir.file("CUST")).ok());
    BinaryColumnFile binary;
    binary.Assign(user_, model_dir.file("CUST.DBF"));
    ASSERT_TRUE(binary.ReadHeader().ok());
    ASSERT_TRUE(MakeChanges(*store.value(), binary).ok());
    ASSERT_TRUE(store.value()->WriteHeader().ok());
    ASSERT_TRUE(store.value()->Close().ok());
  }
  const FileSnapshot model = FileSnapshot::Of(model_dir.path());
  struct Fault {
    const char* name;
    FileOp op;
  };
  for (const Fault fault : {Fault{"write", FileOp::kWrite}, Fault{"flush", FileOp::kFlush},
                            Fault{"reserve", FileOp::kReserve}}) {
    for (int fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(std::string(fault.name) + " " + std::to_string(fail_at));
      test::TempDir dir;
      MakeFiles(dir);
      const FileSnapshot before = FileSnapshot::Of(dir.path());
      StatusOr<std::unique_ptr<TableStore>> store = [&] {
        CallScope scope(user_);
        StatusOr<std::unique_ptr<TableStore>> opened =
            TableStore::OpenTable(dir.file("CUST"), IndexFormat::kNdx);
        if (opened.ok()) {
          EXPECT_TRUE(opened.value()->OpenIndexes(dir.file("CUST")).ok());
        }
        EXPECT_TRUE(scope.Finish().ok());
        return opened;
      }();
      ASSERT_TRUE(store.ok());
      BinaryColumnFile binary;
      binary.Assign(user_, dir.file("CUST.DBF"));
      Begin();
      ASSERT_TRUE(Call(user_, [&] { return binary.ReadHeader(); }).ok());
      ASSERT_TRUE(Call(user_, [&] { return MakeChanges(*store.value(), binary); }).ok());
      bool fired = false;
      {
        test::ScopedFileFault failing(fault.op, fail_at, kDosDiskWriteError);
        const Status committed = End(true);
        fired = failing.fired();
        if (!committed.ok()) {
          // Before the commit point: nothing written, nothing lost.
          EXPECT_TRUE(JournalOf(session()).active());
          const FileSnapshot after = FileSnapshot::Of(dir.path());
          EXPECT_TRUE(after == before) << FileSnapshot::Diff(before, after);
          EXPECT_NE(JournalOf(session()).message().find("the transaction is still in progress"),
                    std::string::npos)
              << JournalOf(session()).message();
        }
        // After it the commit stands; what the failed write missed, the
        // next call finishes from the log before it reads.
      }
      if (JournalOf(session()).active()) {
        ASSERT_TRUE(End(true).ok());
      }
      EXPECT_EQ(Rows(*store.value()), kRowsAfter);
      ASSERT_TRUE(Call(user_, [&] { return store.value()->Close(); }).ok());
      const FileSnapshot committed = FileSnapshot::Of(dir.path());
      EXPECT_TRUE(committed == model) << FileSnapshot::Diff(model, committed);
      (void)TakeWarnings();
      if (!fired) break;
    }
  }
}

TEST_F(JournalTest, BeginNeedsItsMemory) {
  SetFreeSpaceCap(Journal::kBeginMemory - 1);
  EXPECT_FALSE(JournalOf(session()).Begin().ok());
  EXPECT_EQ(JournalOf(session()).message(), msg::kTxOutOfMemory);
  SetFreeSpaceCap(0);
  EXPECT_TRUE(JournalOf(session()).Begin().ok());
  JournalOf(session()).Rollback();
}

TEST_F(JournalTest, EndingTheSessionRollsItsTransactionBack) {
  test::WriteFile(Path("A.NDX"), "abcd");
  const QXUSER other = DB_INIT("OTHER", 0);
  ASSERT_NE(other, 0);
  {
    frame::Session* session = frame::FindSession(other);
    ASSERT_TRUE(JournalOf(*session).Begin().ok());
    session->set_in_transaction(true);
    BlockFile file(Path("A.NDX"));
    ASSERT_TRUE(Call(other, [&] {
                  QUIL_RETURN_IF_ERROR(file.Reset(1));
                  QUIL_RETURN_IF_ERROR(file.WriteAt(0, std::vector<std::uint8_t>{'Z', 'Z'}));
                  return file.Close();
                }).ok());
    EXPECT_TRUE(SessionHasChanges(other));
  }
  DB_EXIT(other);
  EXPECT_FALSE(SessionHasChanges(other));
  EXPECT_EQ(test::ReadFile(Path("A.NDX")), "abcd");
}

}  // namespace
}  // namespace quil::storage
