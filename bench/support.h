// What every engine benchmark stands on: a scratch directory per run, set-up
// failures that end the run, one generator, the SQLite side's database and
// the benchmark session.
//
//   const std::filesystem::path dir = bench::Scratch("restructure");
//   std::uint64_t x = 88172645463325252ull;
//   const std::uint64_t n = bench::Next(x);
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <sqlite3.h>

#include "frame/frame.h"
#include "include/quilbase.h"

namespace quil::bench {

// Aborts with "bench: <what> failed" on standard error unless `ok`: a
// benchmark whose set-up failed measures nothing.
void Require(bool ok, const char* what);
// The same for a status, with its message.
void Check(const Status& status);

// A fresh, empty directory `name` below this run's scratch directory
// ($TMPDIR/qbench.XXXXXX, /tmp without TMPDIR; made on first use). The
// scratch directory and all below it are removed when the program ends
// normally (return from main or exit()), because a run leaves hundreds of
// megabytes there; set QUIL_BENCH_KEEP=1 to keep it for a person to look at.
// A run that aborts leaves it, and so does a child that ends with _exit().
std::filesystem::path Scratch(const std::string& name);

// xorshift64 on `state`: the same sequence on every run and machine, so the
// engine and SQLite get the same rows.
inline std::uint64_t Next(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// The two SQLite references of a comparison. BM_<Work>_sqlite runs with
// synchronous=FULL and does its reads inside one read transaction;
// BM_<Work>_sqliteoff is the synchronous=OFF reference the benchmarks
// first compared with (bench/ratios.py prints a ratio for each).
enum class Sync { kFull, kOff };
// "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;" (or OFF).
const char* SyncPragmas(Sync sync);
// The benchmark name of `work`'s SQLite side in `sync`: "BM_<work>_sqlite"
// or "BM_<work>_sqliteoff".
std::string SqliteName(const char* work, Sync sync);

// The SQLite side of a comparison: a database at `path` (":memory:" too)
// with `pragmas` run first. A statement that fails ends the run.
class SqliteDb {
 public:
  explicit SqliteDb(const std::string& path, const char* pragmas = "PRAGMA synchronous=OFF");
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  sqlite3* get() const { return db_; }
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);

 private:
  sqlite3* db_ = nullptr;
};

// The benchmark session, started on first use: failures go to standard
// error, not to a box; there is no busy window; the default date picture
// is YYYYMMDD.
QXUSER BenchSession();

}  // namespace quil::bench
