#include "bench/support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace quil::bench {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "bench: %s failed\n", what);
  std::abort();
}

void Check(const Status& status) {
  if (status.ok()) return;
  std::fprintf(stderr, "bench: %s\n", status.message().c_str());
  std::abort();
}

namespace {

// Only the exact value "1" keeps the directory; unset, empty or "true" lets it be removed.
bool KeepScratch() {
  const char* keep = std::getenv("QUIL_BENCH_KEEP");
  return keep != nullptr && std::string_view(keep) == "1";
}

// The run's scratch directory, made on construction and removed by the
// destructor, which runs at normal exit as a function-local static's does.
class ScratchRoot {
 public:
  ScratchRoot() {
    // Under TMPDIR when it is set, so that runs side by side keep apart.
    const char* tmpdir = std::getenv("TMPDIR");
    std::string dir =
        std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/qbench.XXXXXX";
    // mkdtemp overwrites the six X's in place, so `dir` must be writable and is copied to path_
    // only afterwards.
    Require(mkdtemp(dir.data()) != nullptr, "mkdtemp");
    path_ = dir;
  }
  ~ScratchRoot() {
    if (KeepScratch()) {
      std::fprintf(stderr, "bench: scratch kept in %s\n", path_.c_str());
      return;
    }
    std::error_code ignored;  // Nothing is left to report a failure to.
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::filesystem::path Scratch(const std::string& name) {
  static const ScratchRoot root;
  const std::filesystem::path dir = root.path() / name;
  // A second call with the same name wipes what the first one left, so names must differ while
  // both are in use. `name` must be relative: an absolute one would replace the root in the join
  // above and be deleted itself.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

const char* SyncPragmas(Sync sync) {
  return sync == Sync::kFull ? "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                             : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF;";
}

std::string SqliteName(const char* work, Sync sync) {
  return std::string("BM_") + work + (sync == Sync::kFull ? "_sqlite" : "_sqliteoff");
}

SqliteDb::SqliteDb(const std::string& path, const char* pragmas) {
  Require(sqlite3_open(path.c_str(), &db_) == SQLITE_OK, "sqlite3_open");
  Exec(pragmas);
}

SqliteDb::~SqliteDb() {
  // Statements from Prepare must be finalized first; otherwise sqlite3_close returns SQLITE_BUSY
  // and leaves the connection open.
  sqlite3_close(db_);
}

void SqliteDb::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return;
  std::fprintf(stderr, "bench: sqlite: %s: %s\n", sql, error != nullptr ? error : "");
  std::abort();
}

sqlite3_stmt* SqliteDb::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  // Compiles only the first statement in `sql`, whose text doubles as the failure message. The
  // caller finalizes the result.
  Require(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK, sql);
  return statement;
}

QXUSER BenchSession() {
  static const QXUSER user = [] {
    const QXUSER u = DB_INIT("BENCH", 0);
    Require(u != 0, "DB_INIT");
    DB_SETNOTIFYWINDOW(u, nullptr);
    DB_SETWARNINGPROC(u, [](const char* text) { std::fprintf(stderr, "engine: %s\n", text); });
    Require(DB_SETDEFAULTDATEFORMAT(u, "") == 1, "DB_SETDEFAULTDATEFORMAT");
    return u;
  }();
  return user;
}

}  // namespace quil::bench
