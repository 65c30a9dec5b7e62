// The shared workload of the query benchmarks: 200,000 generated rows, the
// same in every run, in the engine (through the exports only) and in SQLite
// in the same binary.
//
//   engine  table WORK of catalog "W": KEY N(8) primary key, CODE C(10)
//           with an index, NAME C(30), QTY N(8) (negatives too), DUE D;
//   SQLite  table work(key INTEGER, code TEXT, name TEXT, qty INTEGER, due
//           TEXT), a rowid table with a UNIQUE index on key and an index on
//           code.
//
// Row i (0-based) has KEY i + 1; CODE ten letters and digits; NAME two to
// four words of a small vocabulary (so that substring scans find some
// rows); QTY uniform in [-50000, 49999] (QTY >= 40000 holds for about 10 %
// of the rows); DUE a date of 1990 to 1999 as YYYYMMDD.
//
// Each benchmark works on a table of its own: MakeEngineWorkload and
// MakeSqliteWorkload make a fresh one in a fresh directory, empty or with
// every row. A filled engine table is copied from files made once per run
// (the rows appended by DB_ADDROW into an empty table, so the files are
// what a program's adds leave), a filled SQLite database from a file made
// once the same way.
//
// A large workload of 1,000,000 rows (the first 200,000 the same as above,
// in table WORKL of catalog "WL", so that both can be open at once) serves
// the walks whose cost grows with the table: its engine files are
// written directly and its indexes built by the catalog's opening (what
// DB_REINDEX leaves), as loading them through DB_ADDROW would take minutes.
//
// SQLite runs in one of two modes (bench/support.h): synchronous=FULL, the
// reference of BM_X_sqlite, or synchronous=OFF, that of BM_X_sqliteoff.
//
// bench/ratios.py pairs BM_X_engine with BM_X_sqlite and prints the ratio.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "bench/support.h"
#include "include/quilbase.h"

namespace quil::bench {

inline constexpr int kWorkloadRows = 200'000;
inline constexpr int kLargeWorkloadRows = 1'000'000;

// The indexes a workload table keeps up.
enum class Indexes { kKeyAndCode, kKeyOnly };

struct WorkloadRow {
  std::int32_t key = 0;
  std::string code;  // 10 characters.
  std::string name;  // At most 30 characters.
  std::int32_t qty = 0;
  std::string due;  // YYYYMMDD.
};

// The rows, generated once.
const std::vector<WorkloadRow>& WorkloadRows();
// The first `count` rows, generated one at a time (the large workload is
// not kept in memory).
void ForEachWorkloadRow(int count, const std::function<void(const WorkloadRow&)>& each);

// The same rows one at a time, for loads larger than kWorkloadRows that
// should not hold every row in memory: the i-th row returned equals
// WorkloadRows()[i] while i is below kWorkloadRows, and KEY keeps counting
// past it.
class RowStream {
 public:
  WorkloadRow Next();

 private:
  int next_index_ = 0;
  std::uint64_t state_ = 88172645463325252u;
};

// The key of the i-th of a run of changes (i below kWorkloadRows): spread
// over the table, each key once.
std::int32_t SpreadKey(int i);
// The code the i-th rewrite gives its row: "R" and nine digits.
std::string RewrittenCode(int i);

// DB_ADDROW's set expression for a row: "KEY = 1, CODE = ^...^, NAME =
// ^...^, QTY = -5, DUE = 19930101".
std::string AddRowExpression(const WorkloadRow& row);

// The engine's WORK table in a directory of its own, open; closed and its
// catalog unloaded when destroyed.
class EngineWorkload {
 public:
  // `rows` is kWorkloadRows or kLargeWorkloadRows (filled tables only).
  // A table that is not filled may keep the key's index only.
  EngineWorkload(const std::filesystem::path& directory, bool filled, int rows = kWorkloadRows,
                 Indexes indexes = Indexes::kKeyAndCode);
  ~EngineWorkload();
  EngineWorkload(const EngineWorkload&) = delete;
  EngineWorkload& operator=(const EngineWorkload&) = delete;

  QXUSER user() const { return user_; }
  QXTABLE table() const { return table_; }
  const std::filesystem::path& directory() const { return directory_; }

  // Adds every workload row with DB_ADDROW (both indexes maintained).
  void Load();
  // The number of rows (DB_GETNUMROWS).
  std::int32_t RowCount() const;

 private:
  std::filesystem::path directory_;
  QXUSER user_ = 0;
  const char* catalog_;
  QXTABLE table_ = 0;
};

// The SQLite database of the same rows, open; closed when destroyed.
// Pragmas: journal_mode DELETE and synchronous as `sync` says.
class SqliteWorkload {
 public:
  SqliteWorkload(const std::filesystem::path& directory, bool filled, Sync sync = Sync::kOff,
                 int rows = kWorkloadRows, Indexes indexes = Indexes::kKeyAndCode);
  ~SqliteWorkload();
  SqliteWorkload(const SqliteWorkload&) = delete;
  SqliteWorkload& operator=(const SqliteWorkload&) = delete;

  sqlite3* db() const { return db_; }

  // Inserts the first `rows` workload rows in one transaction with one
  // prepared statement.
  void Load(int rows = kWorkloadRows);
  // Runs `sql`; aborts when it fails.
  void Exec(const char* sql) const;
  // SELECT count(*) FROM work.
  std::int64_t RowCount() const;

 private:
  sqlite3* db_ = nullptr;
};

std::unique_ptr<EngineWorkload> MakeEngineWorkload(const std::string& name, bool filled,
                                                   int rows = kWorkloadRows,
                                                   Indexes indexes = Indexes::kKeyAndCode);
std::unique_ptr<SqliteWorkload> MakeSqliteWorkload(const std::string& name, bool filled,
                                                   Sync sync = Sync::kOff, int rows = kWorkloadRows,
                                                   Indexes indexes = Indexes::kKeyAndCode);

}  // namespace quil::bench
