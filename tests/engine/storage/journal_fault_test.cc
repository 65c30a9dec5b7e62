// Fail every write of a commit in turn: the commit names the failing file,
// the transaction stays in progress and consistent, and committing again
// finishes the job with exactly the bytes the changes make without a journal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/block_file.h"
#include "storage/journal.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/fault_files.h"
#include "tests/support/file_snapshot.h"

namespace quil::storage {
namespace {

using test::FileSnapshot;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Changes to two files, of every kind a journal keeps: overwrites, appends
// past the end, a write of the same region twice, and a cut.
void MakeChanges(BlockFile& data, BlockFile& index) {
  ASSERT_TRUE(data.WriteAt(3, Bytes("abc")).ok());
  ASSERT_TRUE(data.AppendAt(std::vector<std::uint8_t>(5000, 'z'), 0).ok());
  ASSERT_TRUE(data.WriteAt(3, Bytes("ABC")).ok());
  ASSERT_TRUE(index.Truncate(512).ok());
  ASSERT_TRUE(index.WriteAt(600, Bytes("page")).ok());
  ASSERT_TRUE(index.WriteAt(0, Bytes("root")).ok());
}

void MakeFiles(const test::TempDir& dir) {
  test::WriteFile(dir.file("T.DBF"), std::string(100, 'd'));
  test::WriteFile(dir.file("T.NDX"), std::string(2048, 'i'));
}

using JournalFaultTest = FileTest;

TEST_F(JournalFaultTest, ACommitFailingAtAnyWriteCanBeCommittedAgain) {
  test::TempDir direct;
  MakeFiles(direct);
  {
    BlockFile data(direct.file("T.DBF"));
    BlockFile index(direct.file("T.NDX"));
    ASSERT_TRUE(data.Reset(1).ok());
    ASSERT_TRUE(index.Reset(1).ok());
    MakeChanges(data, index);
  }
  const FileSnapshot expected = FileSnapshot::Of(direct.path());

  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(testing::Message() << "write " << fail_at << " fails");
    MakeFiles(dir_);
    BlockFile data(Path("T.DBF"));
    BlockFile index(Path("T.NDX"));
    ASSERT_TRUE(data.Reset(1).ok());
    ASSERT_TRUE(index.Reset(1).ok());
    Journal& journal = JournalOf(session());
    ASSERT_TRUE(journal.Begin().ok());
    ASSERT_TRUE(data.JoinTransaction(journal).ok());
    ASSERT_TRUE(index.JoinTransaction(journal).ok());
    MakeChanges(data, index);
    Status committed;
    bool fired = false;
    {
      CallScope scope(user_);  // As an export commits.
      test::ScopedWriteFault fault(fail_at);
      committed = journal.Commit();
      fired = fault.fired();
    }
    if (!fired) {
      ASSERT_TRUE(committed.ok()) << committed.message();
      ASSERT_GT(fail_at, 1) << "the commit wrote nothing";
      EXPECT_EQ(FileSnapshot::Of(dir_.path()), expected);
      break;
    }
    ASSERT_FALSE(committed.ok());
    const std::string failed_file =
        committed.message().find("T.NDX") != std::string::npos ? Path("T.NDX") : Path("T.DBF");
    EXPECT_EQ(committed.message(), "Error writing file \"" + failed_file +
                                       "\" - disk full. Transaction has been rolled back.");
    EXPECT_TRUE(journal.active());
    // What the transaction reads is still what it wrote.
    std::vector<std::uint8_t> head(7);
    ASSERT_TRUE(data.ReadAt(0, head).ok());
    EXPECT_EQ(std::string(head.begin(), head.end()), "dddABCd");
    ASSERT_TRUE(journal.Commit().ok()) << journal.message();
    const FileSnapshot after = FileSnapshot::Of(dir_.path());
    ASSERT_EQ(after, expected) << FileSnapshot::Diff(expected, after);
    TakeWarnings();
  }
}

}  // namespace
}  // namespace quil::storage
