// The transaction journal: what a transaction's reads see, what rollback
// leaves (the files byte for byte as before, every object's next read in
// line with them), what commit writes, and the journal's own refusals.
#include "storage/journal.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "storage/block_file.h"
#include "storage/dbf_creator.h"
#include "storage/dbf_table.h"
#include "storage/messages.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/message_boxes.h"

namespace quil::storage {
namespace {

using test::FileSnapshot;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string ReadThrough(BlockFile& file, std::int64_t at, std::size_t count) {
  std::vector<std::uint8_t> buffer(count);
  EXPECT_TRUE(file.ReadAt(at, buffer).ok()) << file.status().message();
  return {buffer.begin(), buffer.end()};
}

class JournalTest : public FileTest {
 protected:
  JournalTest() {
    UseVirtualClock(true);
    SetVirtualLocalDateTime(2024, 3, 5, 12, 0, 0);
  }
  ~JournalTest() override { UseVirtualClock(false); }

  // CUST.DBF with three records, and two index stand-ins, in `dir`.
  static void MakeFiles(const test::TempDir& dir) {
    DbfCreator creator(dir.file("CUST"), MemoVariant::kDbase3);
    ASSERT_TRUE(creator.AddColumn("NAME", 'C', 8, 0).ok());
    ASSERT_TRUE(creator.AddColumn("QTY", 'N', 4, 0).ok());
    ASSERT_TRUE(creator.Create().ok());
    DbfTable table;
    ASSERT_TRUE(table.Init(dir.file("CUST")).ok());
    ASSERT_TRUE(table.Open().ok());
    for (const char* name : {"ANNA", "BERT", "CARL"}) {
      table.BlankRecord();
      ASSERT_TRUE(table.PutRaw("NAME", name).ok());
      ASSERT_TRUE(table.PutNumber("QTY", 7).ok());
      ASSERT_TRUE(table.AppendRecord().ok());
    }
    ASSERT_TRUE(table.Close().ok());
    test::WriteFile(dir.file("CUST.NDX"), std::string(1024, 'n'));
    test::WriteFile(dir.file("CUST2.NDX"), "0123456789");
  }

  // The same changes, whether they go through a journal or not.
  static void MakeChanges(DbfTable& table, BlockFile& first, BlockFile& second) {
    ASSERT_TRUE(table.GoRecord(2).ok());
    ASSERT_TRUE(table.PutRaw("NAME", "BRIGITTE").ok());
    ASSERT_TRUE(table.RewriteCurrent().ok());
    table.BlankRecord();
    ASSERT_TRUE(table.PutRaw("NAME", "DORA").ok());
    ASSERT_TRUE(table.AppendRecord().ok());
    ASSERT_TRUE(first.WriteAt(512, Bytes("page one")).ok());
    ASSERT_TRUE(first.WriteAt(512, Bytes("PAGE")).ok());  // The same region again.
    ASSERT_TRUE(first.AppendAt(Bytes("new page"), 0).ok());
    ASSERT_TRUE(second.Truncate(4).ok());
    ASSERT_TRUE(second.AppendAt(Bytes("xy"), 0).ok());
  }
};

TEST_F(JournalTest, RollbackLeavesEveryFileAsItWasAndEveryObjectReadsIt) {
  MakeFiles(dir_);
  DbfTable table;
  ASSERT_TRUE(table.Init(dir_.file("CUST")).ok());
  ASSERT_TRUE(table.Open().ok());
  BlockFile first(dir_.file("CUST.NDX"));
  BlockFile second(dir_.file("CUST2.NDX"));
  ASSERT_TRUE(first.Reset(1).ok());
  ASSERT_TRUE(second.Reset(1).ok());
  const FileSnapshot before = FileSnapshot::Of(dir_.path());

  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  ASSERT_TRUE(table.JoinTransaction(journal).ok());
  ASSERT_TRUE(first.JoinTransaction(journal).ok());
  ASSERT_TRUE(second.JoinTransaction(journal).ok());
  EXPECT_EQ(journal.file_count(), 3);
  const std::uint64_t generation = first.file_generation();
  MakeChanges(table, first, second);

  // Inside the transaction the changes are seen, and only there.
  EXPECT_EQ(FileSnapshot::Of(dir_.path()), before);
  StatusOr<std::uint32_t> count = table.RecordCount();
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(count.value(), 4u);
  ASSERT_TRUE(table.GoRecord(2).ok());
  EXPECT_EQ(table.GetRaw("NAME"), "BRIGITTE");
  EXPECT_EQ(ReadThrough(first, 510, 10), "nnPAGE one");
  EXPECT_EQ(ReadThrough(second, 0, 7), std::string("0123xy\0", 7));
  StatusOr<std::uint64_t> size = second.FileSize();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value(), 6u);

  journal.Rollback();
  for (BlockFile* file : std::vector<BlockFile*>{&table, &first, &second})
    file->LeaveTransaction();
  const FileSnapshot after = FileSnapshot::Of(dir_.path());
  EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
  EXPECT_FALSE(journal.active());
  EXPECT_NE(first.file_generation(), generation);

  // Each object reads the file as it is, through its own handle again.
  EXPECT_FALSE(table.in_transaction());
  ASSERT_TRUE(table.GoRecord(4).ok());
  EXPECT_TRUE(table.at_end());
  ASSERT_TRUE(table.GoRecord(2).ok());
  EXPECT_EQ(table.GetRaw("NAME"), "BERT    ");
  EXPECT_EQ(table.known_count(), 3u);
  EXPECT_EQ(ReadThrough(first, 510, 10), "nnnnnnnnnn");
  EXPECT_EQ(ReadThrough(second, 0, 10), "0123456789");
  ASSERT_TRUE(table.Close().ok());
  EXPECT_EQ(FileSnapshot::Of(dir_.path()), before);
  EXPECT_EQ(TakeWarnings(), "");
}

TEST_F(JournalTest, CommitWritesTheSameBytesAsTheChangesWithoutATransaction) {
  test::TempDir direct;
  MakeFiles(direct);
  {
    DbfTable table;
    ASSERT_TRUE(table.Init(direct.file("CUST")).ok());
    ASSERT_TRUE(table.Open().ok());
    BlockFile first(direct.file("CUST.NDX"));
    BlockFile second(direct.file("CUST2.NDX"));
    ASSERT_TRUE(first.Reset(1).ok());
    ASSERT_TRUE(second.Reset(1).ok());
    MakeChanges(table, first, second);
    ASSERT_TRUE(table.Close().ok());
  }
  const FileSnapshot expected = FileSnapshot::Of(direct.path());

  MakeFiles(dir_);
  DbfTable table;
  ASSERT_TRUE(table.Init(dir_.file("CUST")).ok());
  ASSERT_TRUE(table.Open().ok());
  BlockFile first(dir_.file("CUST.NDX"));
  BlockFile second(dir_.file("CUST2.NDX"));
  ASSERT_TRUE(first.Reset(1).ok());
  ASSERT_TRUE(second.Reset(1).ok());
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  for (BlockFile* file : std::vector<BlockFile*>{&table, &first, &second}) {
    ASSERT_TRUE(file->JoinTransaction(journal).ok());
  }
  MakeChanges(table, first, second);
  ASSERT_TRUE(journal.Commit().ok()) << journal.message();
  EXPECT_FALSE(table.in_transaction());
  ASSERT_TRUE(table.Close().ok());
  const FileSnapshot committed = FileSnapshot::Of(dir_.path());
  EXPECT_EQ(committed, expected) << FileSnapshot::Diff(expected, committed);
  EXPECT_EQ(ReadThrough(first, 512, 4), "PAGE");
}

TEST_F(JournalTest, TheSameFileUnderAnotherSpellingIsTheSameFileNumber) {
  test::WriteFile(Path("A.NDX"), "abc");
  BlockFile upper(Path("A.NDX"));
  BlockFile lower(Path("a.ndx"));
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  StatusOr<int> one = journal.Enrol(upper.name(), upper);
  StatusOr<int> two = journal.Enrol(Path("a.NDX"), lower);
  ASSERT_TRUE(one.ok() && two.ok());
  EXPECT_EQ(one.value(), two.value());
  EXPECT_EQ(journal.file_count(), 1);
  journal.Rollback();
}

TEST_F(JournalTest, TheJournalRefusesWithItsOwnMessages) {
  test::WriteFile(Path("A.NDX"), "abc");
  BlockFile file(Path("A.NDX"));
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  struct Case {
    const char* what;
    std::function<Status()> call;
    std::string message;
  };
  std::vector<std::uint8_t> buffer(4);
  std::uint64_t arrived = 0;
  const Case kCases[] = {
      {"empty name", [&] { return journal.Enrol("", file).status(); },
       "Empty file name in transaction."},
      {"missing file", [&] { return journal.Enrol(Path("NONE.NDX"), file).status(); },
       "File \"" + Path("NONE.NDX") + "\" does not exist. Transaction has been rolled back."},
      {"file number 0", [&] { return journal.Seek(0, 0); }, "Transaction file handle is invalid."},
      {"file number past the last", [&] { return journal.Read(1, buffer, &arrived); },
       "Transaction file handle is invalid."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Status s = c.call();
    EXPECT_EQ(s.message(), c.message);
    EXPECT_EQ(journal.message(), c.message);
  }
  journal.Rollback();
}

TEST_F(JournalTest, AFileThatCannotJoinReportsTheJournalsMessageThenTransactionError) {
  BlockFile file(Path("NONE.NDX"));
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  EXPECT_EQ(file.JoinTransaction(journal).code(), StatusCode::kReported);
  EXPECT_EQ(file.status_code(), 999);
  EXPECT_FALSE(file.in_transaction());
  EXPECT_EQ(TakeWarnings(), Entries({"File \"" + Path("NONE.NDX") +
                                         "\" does not exist. Transaction has been rolled back.",
                                     "Transaction error."}));
  journal.Rollback();
}

TEST_F(JournalTest, TheTwoHundredAndFiftyFirstFileIsRefused) {
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  std::vector<std::unique_ptr<BlockFile>> files;
  for (int i = 0; i <= Journal::kMaxFiles; ++i) {
    const std::string name = Path("F" + std::to_string(i) + ".NDX");
    test::WriteFile(name, "x");
    files.push_back(std::make_unique<BlockFile>(name));
    StatusOr<int> number = journal.Enrol(name, *files.back());
    if (i < Journal::kMaxFiles) {
      ASSERT_TRUE(number.ok()) << i;
      EXPECT_EQ(number.value(), i + 1);
    } else {
      EXPECT_EQ(number.status().message(), "Maximum number of files in transaction.");
    }
  }
  journal.Rollback();
}

TEST_F(JournalTest, MemoryTheJournalNeedsIsCheckedFirst) {
  test::WriteFile(Path("A.NDX"), "");
  Journal& journal = JournalOf(session());
  SetFreeSpaceCap(1000);
  EXPECT_EQ(journal.Begin().message(), "Out of memory.");
  EXPECT_FALSE(journal.active());
  SetFreeSpaceCap(0);

  ASSERT_TRUE(journal.Begin().ok());
  BlockFile file(Path("A.NDX"));
  ASSERT_TRUE(file.JoinTransaction(journal).ok());
  const std::vector<std::uint8_t> almost_a_block(Journal::kDataBlockLimit - 10, 'a');
  ASSERT_TRUE(file.WriteAt(0, almost_a_block).ok());
  test::MessageBoxRecorder boxes;
  SetFreeSpaceCap(60000);  // No room for a second data block.
  EXPECT_EQ(file.WriteAt(kCurrentPosition, Bytes("0123456789")).code(), StatusCode::kReported);
  SetFreeSpaceCap(0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Out of memory");
  EXPECT_EQ(boxes.boxes()[0].caption, "Error");
  EXPECT_EQ(boxes.boxes()[0].flags, MB_TASKMODAL | MB_ICONSTOP);
  EXPECT_EQ(TakeWarnings(), Entries({"Out of memory.", "Transaction error."}));
  EXPECT_FALSE(file.journal_ok());
  journal.Rollback();
  EXPECT_EQ(test::ReadFile(Path("A.NDX")), "");
}

TEST_F(JournalTest, AWriteLongerThanADataBlockIsKeptWhole) {
  test::WriteFile(Path("A.NDX"), "");
  BlockFile file(Path("A.NDX"));
  ASSERT_TRUE(file.Reset(1).ok());
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  ASSERT_TRUE(file.JoinTransaction(journal).ok());
  std::vector<std::uint8_t> long_write(200000);
  for (std::size_t i = 0; i < long_write.size(); ++i) {
    long_write[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  }
  ASSERT_TRUE(file.WriteAt(0, long_write).ok());
  std::vector<std::uint8_t> back(long_write.size());
  ASSERT_TRUE(file.ReadAt(0, back).ok());
  EXPECT_EQ(back, long_write);
  ASSERT_TRUE(journal.Commit().ok());
  const std::string on_disk = test::ReadFile(Path("A.NDX"));
  EXPECT_EQ(std::vector<std::uint8_t>(on_disk.begin(), on_disk.end()), long_write);
}

// Many overlapping writes and cuts: every read in between sees what the same
// changes made to a plain buffer, and commit leaves that buffer on disk.
TEST_F(JournalTest, ReadsSeeOverlappingWritesAndCutsInTheOrderMade) {
  std::string model(3000, '.');
  for (std::size_t i = 0; i < model.size(); ++i)
    model[i] = static_cast<char>('a' + i % 26);
  test::WriteFile(Path("A.NDX"), model);
  BlockFile file(Path("A.NDX"));
  ASSERT_TRUE(file.Reset(1).ok());
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  ASSERT_TRUE(file.JoinTransaction(journal).ok());
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    if (next(10) == 0) {
      const std::size_t at = next(static_cast<std::uint32_t>(model.size()) + 1);
      ASSERT_TRUE(file.Truncate(static_cast<std::int64_t>(at)).ok());
      model.resize(at);
    } else {
      const std::size_t at = next(4000);
      const std::string bytes(next(300) + 1, static_cast<char>('A' + step % 26));
      ASSERT_TRUE(file.WriteAt(static_cast<std::int64_t>(at), Bytes(bytes)).ok());
      if (model.size() < at) model.resize(at, '\0');
      model.replace(at, std::min(bytes.size(), model.size() - at), bytes);
      if (model.size() < at + bytes.size()) model.append(bytes.substr(model.size() - at));
    }
    if (model.empty()) continue;
    const std::size_t from = next(static_cast<std::uint32_t>(model.size()));
    const std::size_t count = next(static_cast<std::uint32_t>(model.size() - from)) + 1;
    ASSERT_EQ(ReadThrough(file, static_cast<std::int64_t>(from), count), model.substr(from, count));
  }
  ASSERT_TRUE(journal.Commit().ok());
  EXPECT_EQ(test::ReadFile(Path("A.NDX")), model);
}

TEST_F(JournalTest, AnObjectDestroyedDuringTheTransactionIsForgotten) {
  test::WriteFile(Path("A.NDX"), "abcd");
  Journal& journal = JournalOf(session());
  ASSERT_TRUE(journal.Begin().ok());
  {
    BlockFile file(Path("A.NDX"));
    ASSERT_TRUE(file.Reset(1).ok());
    ASSERT_TRUE(file.JoinTransaction(journal).ok());
    ASSERT_TRUE(file.WriteAt(1, Bytes("XY")).ok());
  }
  ASSERT_TRUE(journal.Commit().ok());  // The changes stay the journal's.
  EXPECT_EQ(test::ReadFile(Path("A.NDX")), "aXYd");
}

TEST_F(JournalTest, EndingTheSessionRollsItsTransactionBack) {
  test::WriteFile(Path("A.NDX"), "abcd");
  const QXUSER other = DB_INIT("OTHER", 0);
  ASSERT_NE(other, 0);
  BlockFile file(Path("A.NDX"));
  ASSERT_TRUE(file.Reset(1).ok());
  {
    frame::Session* session = frame::FindSession(other);
    Journal& journal = JournalOf(*session);
    ASSERT_TRUE(journal.Begin().ok());
    session->set_in_transaction(true);
    ASSERT_TRUE(file.JoinTransaction(journal).ok());
    ASSERT_TRUE(file.WriteAt(0, Bytes("ZZ")).ok());
  }
  DB_EXIT(other);
  EXPECT_FALSE(file.in_transaction());
  EXPECT_EQ(test::ReadFile(Path("A.NDX")), "abcd");
  EXPECT_EQ(ReadThrough(file, 0, 4), "abcd");
}

}  // namespace
}  // namespace quil::storage
