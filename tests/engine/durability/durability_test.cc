// Changes that survive crashes and full disks: durability_child runs a
// change on a small catalog and dies after each of its file changes in turn,
// or has each of its file calls fail in turn as a full disk does; a fresh
// process then opens the catalog and must find exactly the state before the
// change or exactly the state after it -- through the engine (by the primary
// key and by the NAME index), through quil check, and through dbfread for
// the data file.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_snapshot.h"
#include "tests/support/independent_readers.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace quil::test {
namespace {

namespace fs = std::filesystem;

struct ChildRun {
  int status = -1;
  std::string result;  // "ok" or "failed"; empty when the child died.
  bool fired = false;
  long changes = 0;
  std::vector<std::string> reports;
  bool kept = false;  // A failed commit left the transaction in progress.
  std::string seen;   // The catalog as the child saw it after its work.
};

ChildRun RunChild(const std::string& args) {
  const CommandRun run = RunCommand(std::string(DURABILITY_CHILD) + " " + args + " 2>/dev/null");
  ChildRun child;
  child.status = run.status;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line) && line != "--") {
    if (line.starts_with("result ")) child.result = line.substr(7);
    if (line.starts_with("fired ")) child.fired = line == "fired 1";
    if (line.starts_with("changes ")) child.changes = std::stol(line.substr(8));
    if (line.starts_with("report ")) child.reports.push_back(line.substr(7));
    if (line.starts_with("kept ")) child.kept = line == "kept 1";
  }
  for (; std::getline(lines, line);)
    child.seen += line + "\n";
  return child;
}

// The catalog as a new process sees it (which recovers it first when a
// process died in the middle of a commit).
std::string Dump(const fs::path& dir) {
  const CommandRun run = RunCommand(std::string(DURABILITY_CHILD) + " dump " +
                                    ShellQuoted(dir.string()) + " 2>/dev/null");
  return run.status == 0 ? run.out : "dump failed: " + run.out;
}

CommandRun QuilCheck(const fs::path& dir) {
  return RunCommand(std::string(QUIL_BINARY) + " check " + ShellQuoted((dir / "SHOP.SC").string()) +
                    " 2>&1");
}

std::string DataFileRows(const fs::path& dir) {
  const ReaderOutput read = RunIndependentReader("dbfread", (dir / "ITEMS.DBF").string());
  return read.exit_code == 0 ? read.out : "dbfread failed: " + read.out;
}

void CopyDirectory(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

class DurabilityTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunCommand(std::string(DURABILITY_CHILD) + " make " + ShellQuoted(pristine_.string()))
                  .status,
              0);
    // The states before and after the work, each as every reader sees it.
    CopyDirectory(pristine_, work_);
    old_ = Dump(work_);
    old_rows_ = DataFileRows(work_);
    const ChildRun clean =
        RunChild(std::string("run ") + GetParam() + " " + work_.string() + " none write 0");
    ASSERT_EQ(clean.result, "ok") << testing::PrintToString(clean.reports);
    new_ = Dump(work_);
    new_rows_ = DataFileRows(work_);
    ASSERT_EQ(clean.seen, new_);
    // A reindex changes no row: its old and new states read the same.
    if (std::string(GetParam()) != "reindex") {
      ASSERT_NE(old_, new_);
    }
    ASSERT_NE(old_.find("records 60\n"), std::string::npos) << old_;
    changes_ = clean.changes;
    ASSERT_GT(changes_, 0);
  }

  // The files of work_ hold the state before or after the work, for every
  // reader; returns which (true: after).
  bool ExpectOldOrNew(const std::string& what) {
    SCOPED_TRACE(what);
    const std::string seen = Dump(work_);
    const bool is_new = seen == new_;
    EXPECT_TRUE(is_new || seen == old_) << seen;
    const CommandRun check = QuilCheck(work_);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("No faults"), std::string::npos) << check.out;
    EXPECT_EQ(DataFileRows(work_), is_new ? new_rows_ : old_rows_);
    return is_new;
  }

  TempDir dir_;
  const fs::path pristine_ = dir_.path() / "pristine";
  const fs::path work_ = dir_.path() / "work";
  std::string old_, new_, old_rows_, new_rows_;
  long changes_ = 0;
};

// A crash after the n-th file change, for every n: once the commit point
// is passed every later crash leaves the new state, before it the old one.
TEST_P(DurabilityTest, ACrashAfterAnyWriteLeavesTheOldStateOrTheNew) {
  bool passed_commit = false;
  for (long n = 1; n <= changes_; ++n) {
    CopyDirectory(pristine_, work_);
    const ChildRun child = RunChild(std::string("run ") + GetParam() + " " + work_.string() +
                                    " crash write " + std::to_string(n));
    EXPECT_TRUE(child.result.empty()) << "change " << n << " of " << changes_ << ": not killed";
    const bool is_new = ExpectOldOrNew("crash after change " + std::to_string(n));
    EXPECT_FALSE(passed_commit && !is_new && old_ != new_)
        << "change " << n << ": back to the old state";
    passed_commit = passed_commit || is_new;
    if (HasFailure()) return;
  }
  EXPECT_TRUE(passed_commit);
}

// Whether the directory's commit log says a commit is being put into the
// files (its header's state word).
bool LogSaysApplying(const fs::path& dir) {
  const std::string log = ReadFile(dir / ".qxlog");
  if (log.size() < 44) return false;
  const auto byte = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(log[at]));
  };
  return (byte(40) | byte(41) << 8 | byte(42) << 16 | byte(43) << 24) == 1;
}

// A process killed while it puts a committed change into the files: a
// command that only reads refuses the catalog as needing work and changes
// no byte (the log included) rather than read half-changed files; the next
// opening that writes finishes the commit.
TEST_P(DurabilityTest, AReadingCommandRefusesACommitLeftHalfAppliedAndChangesNothing) {
  long applying = 0;
  for (long n = 1; n <= changes_ && applying == 0; ++n) {
    CopyDirectory(pristine_, work_);
    (void)RunChild(std::string("run ") + GetParam() + " " + work_.string() + " crash write " +
                   std::to_string(n));
    if (LogSaysApplying(work_)) applying = n;
  }
  if (applying == 0) GTEST_SKIP() << GetParam() << ": no crash leaves a commit half applied";
  SCOPED_TRACE("crash after change " + std::to_string(applying));
  const FileSnapshot before = FileSnapshot::Of(work_, /*with_log=*/true);
  const CommandRun check = QuilCheck(work_);
  EXPECT_NE(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("a process left a commit unfinished"), std::string::npos) << check.out;
  const FileSnapshot after = FileSnapshot::Of(work_, /*with_log=*/true);
  EXPECT_EQ(before, after) << FileSnapshot::Diff(before, after);
  EXPECT_TRUE(ExpectOldOrNew("after a writing opening"));
}

// A directory no writer has used since its log was removed: a reading
// command makes no log there (nor changes any other byte).
TEST(ReadingTest, AReadingCommandMakesNoCommitLog) {
  TempDir dir;
  ASSERT_EQ(RunCommand(std::string(DURABILITY_CHILD) + " make " + ShellQuoted(dir.dir())).status,
            0);
  ASSERT_TRUE(fs::remove(dir.path() / ".qxlog"));
  const FileSnapshot before = FileSnapshot::Of(dir.path(), /*with_log=*/true);
  const CommandRun check = QuilCheck(dir.path());
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("No faults"), std::string::npos) << check.out;
  const FileSnapshot after = FileSnapshot::Of(dir.path(), /*with_log=*/true);
  EXPECT_EQ(before, after) << FileSnapshot::Diff(before, after);
}

// The n-th call of a kind failing as a full disk does, for every n of
// every kind: a call that reports success leaves the new state, one that
// reports failure the old one -- for the process itself and for the next --
// with a message that says so.
TEST_P(DurabilityTest, AFailedFileCallLeavesTheOldStateAndIsReported) {
  for (const char* op : {"write", "flush", "truncate", "reserve", "create", "rename"}) {
    for (int n = 1; n < 1000; ++n) {
      SCOPED_TRACE(testing::Message() << op << " " << n);
      CopyDirectory(pristine_, work_);
      const ChildRun child = RunChild(std::string("run ") + GetParam() + " " + work_.string() +
                                      " fault " + op + " " + std::to_string(n));
      ASSERT_EQ(child.status, 0);
      if (!child.fired) break;
      if (child.result == "ok") {
        EXPECT_EQ(child.seen, new_);
        EXPECT_TRUE(ExpectOldOrNew("after a success"));
      } else {
        EXPECT_EQ(child.seen, old_);
        ASSERT_FALSE(child.reports.empty());
        // What the message says became of the transaction is true.
        const std::string& said = child.reports.front();
        if (child.kept) {
          EXPECT_EQ(said.find("rolled back"), std::string::npos) << said;
        } else {
          EXPECT_EQ(said.find("still in progress"), std::string::npos) << said;
        }
        EXPECT_TRUE(!ExpectOldOrNew("after a failure") || old_ == new_);
      }
      if (HasFailure()) return;
    }
  }
}

// A transaction of every kind of change -- rows added, updated and deleted,
// memos and pictures written, keys of both indexes moved -- taken back:
// every file is byte for byte as before, and the process sees the old rows.
TEST(RollbackTest, EveryFileIsAsItWasBefore) {
  TempDir dir;
  ASSERT_EQ(RunCommand(std::string(DURABILITY_CHILD) + " make " + ShellQuoted(dir.dir())).status,
            0);
  const std::string old = Dump(dir.path());
  const FileSnapshot before = FileSnapshot::Of(dir.path());
  const ChildRun child = RunChild("run rollback " + dir.dir() + " none write 0");
  ASSERT_EQ(child.result, "ok") << testing::PrintToString(child.reports);
  const FileSnapshot after = FileSnapshot::Of(dir.path());
  EXPECT_EQ(before, after) << FileSnapshot::Diff(before, after);
  EXPECT_EQ(child.seen, old);
}

// The table files of a directory with their bytes: what a restructure
// replaces (the catalog file, the log and the next definitions aside).
std::map<std::string, std::string> TableFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == ".qxlog" || name.starts_with("SHOP.")) continue;
    files[name] = ReadFile(entry.path());
  }
  return files;
}

// Opening the catalog after its definitions changed (a column widened, one
// added, an index added) restructures the table files: a crash after any
// file change leaves the old files, which the next opening restructures, or
// the new ones; a failed file call leaves the old files and says so.
class RestructureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunCommand(std::string(DURABILITY_CHILD) + " make " + ShellQuoted(pristine_.string()))
                  .status,
              0);
    old_files_ = TableFiles(pristine_);
    CopyDirectory(pristine_, work_);
    const ChildRun clean = RunChild("run restructure " + work_.string() + " none write 0");
    ASSERT_EQ(clean.result, "ok") << testing::PrintToString(clean.reports);
    new_ = Dump(work_);
    ASSERT_EQ(clean.seen, new_);
    ASSERT_NE(new_.find("|blue\n"), std::string::npos) << new_;
    new_files_ = TableFiles(work_);
    changes_ = clean.changes;
  }

  // The catalog opens as restructured, with every file whole.
  void ExpectRestructuredAndWhole() {
    EXPECT_EQ(Dump(work_), new_);
    EXPECT_EQ(TableFiles(work_), new_files_);
    const CommandRun check = QuilCheck(work_);
    EXPECT_EQ(check.status, 0) << check.out;
  }

  TempDir dir_;
  const fs::path pristine_ = dir_.path() / "pristine";
  const fs::path work_ = dir_.path() / "work";
  std::string new_;
  std::map<std::string, std::string> old_files_, new_files_;
  long changes_ = 0;
};

TEST_F(RestructureTest, ACrashAfterAnyWriteLeavesTheOldFilesOrTheNew) {
  for (long n = 1; n <= changes_; ++n) {
    SCOPED_TRACE(testing::Message() << "crash after change " << n << " of " << changes_);
    CopyDirectory(pristine_, work_);
    const ChildRun child =
        RunChild("run restructure " + work_.string() + " crash write " + std::to_string(n));
    EXPECT_TRUE(child.result.empty()) << "not killed";
    ExpectRestructuredAndWhole();
    if (HasFailure()) return;
  }
}

TEST_F(RestructureTest, AFailedFileCallLeavesTheOldFilesAndIsReported) {
  for (const char* op : {"write", "flush", "truncate", "reserve", "create", "rename"}) {
    for (int n = 1; n < 1000; ++n) {
      SCOPED_TRACE(testing::Message() << op << " " << n);
      CopyDirectory(pristine_, work_);
      const ChildRun child =
          RunChild("run restructure " + work_.string() + " fault " + op + " " + std::to_string(n));
      ASSERT_EQ(child.status, 0);
      if (!child.fired) break;
      if (child.result == "ok") {
        EXPECT_EQ(child.seen, new_);
      } else {
        EXPECT_FALSE(child.reports.empty());
        // Before the replacement the old files are untouched; after it (an
        // index build failed) the new data files stand, and the next
        // opening builds the missing index.
        const std::map<std::string, std::string> files = TableFiles(work_);
        if (files != old_files_) {
          for (const char* name : {"ITEMS.DBF", "ITEMS.DBT", "ITEMS.DBB"}) {
            EXPECT_EQ(files.at(name), new_files_.at(name)) << name;
          }
        }
      }
      // Whatever happened, the next opening finishes the work.
      ExpectRestructuredAndWhole();
      if (HasFailure()) return;
    }
  }
}

// The rows of the dump's section for `order`, each a line.
std::vector<std::string> RowsInOrder(const std::string& dump, const std::string& order) {
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  std::string line;
  bool in = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("order ")) {
      in = line == "order " + order;
      continue;
    }
    if (in && !line.starts_with("records ")) rows.push_back(line);
  }
  return rows;
}

// QTY of row `id` of a dump, or -1 when the row is not there.
int QuantityOf(const std::vector<std::string>& rows, int id) {
  for (const std::string& row : rows) {
    if (std::stoi(row.substr(0, row.find('|'))) != id) continue;
    const std::size_t name_end = row.find('|', row.find('|') + 1);
    return std::stoi(row.substr(name_end + 1, row.find('|', name_end + 1) - name_end - 1));
  }
  return -1;
}

// Four processes at once on one table: two appending rows one call each,
// one adding to a row's quantity one call each, one doing the same in a
// transaction that first finds the row. No row is lost or doubled, no
// increment is lost, and every file is whole.
TEST(ConcurrencyTest, ProcessesAppendingAndUpdatingAtOnceLoseNothing) {
  TempDir dir;
  ASSERT_EQ(RunCommand(std::string(DURABILITY_CHILD) + " make " + ShellQuoted(dir.dir())).status,
            0);
  constexpr int kAppends = 150, kBumps = 150, kTransactionBumps = 100;
  const std::vector<std::string> works = {
      "append:1000:" + std::to_string(kAppends), "append:2000:" + std::to_string(kAppends),
      "bump:1:" + std::to_string(kBumps), "txbump:2:" + std::to_string(kTransactionBumps)};
  std::vector<std::FILE*> running;
  for (const std::string& work : works) {
    const std::string command = std::string(DURABILITY_CHILD) + " run " + work + " " +
                                ShellQuoted(dir.dir()) + " none write 0 2>/dev/null";
    running.push_back(popen(command.c_str(), "r"));
    ASSERT_NE(running.back(), nullptr);
  }
  for (std::size_t i = 0; i < running.size(); ++i) {
    std::string out;
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), running[i])) > 0)
      out.append(chunk.data(), got);
    EXPECT_EQ(pclose(running[i]), 0) << works[i];
    EXPECT_NE(out.find("result ok\n"), std::string::npos) << works[i] << ":\n"
                                                          << out.substr(0, out.find("--"));
  }

  const std::string dump = Dump(dir.path());
  const std::vector<std::string> by_id = RowsInOrder(dump, "ID");
  const std::vector<std::string> by_name = RowsInOrder(dump, "NAME");
  EXPECT_NE(dump.find("records " + std::to_string(60 + 2 * kAppends) + "\n"), std::string::npos)
      << dump.substr(0, 40);
  // The live rows: 54 old ones and every appended one, each once, in both
  // orders.
  std::set<int> ids;
  for (const std::string& row : by_id)
    ids.insert(std::stoi(row.substr(0, row.find('|'))));
  EXPECT_EQ(ids.size(), by_id.size());
  EXPECT_EQ(by_id.size(), 54u + 2 * kAppends);
  EXPECT_EQ(by_name.size(), by_id.size());
  for (int n = 0; n < kAppends; ++n) {
    EXPECT_EQ(ids.count(1000 + n), 1u) << 1000 + n;
    EXPECT_EQ(ids.count(2000 + n), 1u) << 2000 + n;
  }
  EXPECT_EQ(QuantityOf(by_id, 1), 10 + kBumps);
  EXPECT_EQ(QuantityOf(by_id, 2), 20 + kTransactionBumps);
  const CommandRun check = QuilCheck(dir.path());
  EXPECT_EQ(check.status, 0) << check.out;
  const std::string rows = DataFileRows(dir.path());
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1 + 60 + 2 * kAppends)
      << rows.substr(0, 200);
}

// Pack and reindex need the files to themselves: while another process has
// the catalog open they are refused with a message that says so, and
// change nothing; once it has gone they run.
TEST(ConcurrencyTest, PackAndReindexAreRefusedWhileAnotherProcessHasTheCatalog) {
  TempDir dir;
  ASSERT_EQ(RunCommand(std::string(DURABILITY_CHILD) + " make " + ShellQuoted(dir.dir())).status,
            0);
  const std::map<std::string, std::string> before = TableFiles(dir.path());
  const std::string hold = std::string(DURABILITY_CHILD) + " run hold:3000 " +
                           ShellQuoted(dir.dir()) + " none write 0 2>/dev/null";
  std::FILE* holder = popen(hold.c_str(), "r");
  ASSERT_NE(holder, nullptr);
  std::array<char, 64> line{};
  ASSERT_NE(std::fgets(line.data(), line.size(), holder), nullptr);
  EXPECT_STREQ(line.data(), "holding\n");
  for (const char* work : {"pack", "reindex"}) {
    SCOPED_TRACE(work);
    const ChildRun refused =
        RunChild(std::string("run ") + work + " " + dir.dir() + " none write 0");
    EXPECT_EQ(refused.result, "failed");
    ASSERT_FALSE(refused.reports.empty());
    EXPECT_NE(refused.reports.front().find("Table \"ITEMS\" is in use by another program"),
              std::string::npos)
        << refused.reports.front();
  }
  EXPECT_EQ(TableFiles(dir.path()), before);
  while (std::fgets(line.data(), line.size(), holder) != nullptr) {
  }
  EXPECT_EQ(pclose(holder), 0);
  EXPECT_EQ(RunChild("run pack " + dir.dir() + " none write 0").result, "ok");
}

INSTANTIATE_TEST_SUITE_P(Works, DurabilityTest,
                         testing::Values("add", "update", "transaction", "spill", "relaxed", "pack",
                                         "reindex"));

}  // namespace
}  // namespace quil::test
