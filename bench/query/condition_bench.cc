// Searches on the shared workload (workload.h), the engine through its
// exports against SQLite doing the same work on the same rows, reads inside
// one read transaction:
//
//   KeyLookup   100,000 DB_GETFIRSTROWWHERE "KEY = n" (the primary key's
//               index range) reading CODE, against a prepared SELECT code
//               ... WHERE key = ? each.
//   KeyLookupQuoted  the same with "KEY = ^n^", as the programs write it.
//   NameScan    DB_GETFIRSTROWWHERE "NAME ~ ^*Smith Jones*^" and
//               DB_GETNEXTROWWHERE to the end (a scan of every row) reading
//               KEY, against SELECT key ... WHERE name LIKE '%Smith Jones%'.
//   DueScan     DB_GETFIRSTROWWHERE "DUE > ^19981231^" and DB_GETNEXTROWWHERE
//               to the end (a scan of every row, a tenth of them found)
//               reading KEY, against SELECT key ... WHERE due > '19981231'.
//   CodeWalk    every row in CODE order (DB_SETORDER "CODE", then
//               DB_GETFIRSTROWWHERE and DB_GETNEXTROWWHERE with no
//               condition) reading CODE and KEY, against SELECT code, key
//               ... ORDER BY code over its index.
//   CodeWalkLarge  the same over the large workload of 1,000,000 rows.
//
// Each SQLite side runs twice (bench/support.h): BM_X_sqlite at
// synchronous=FULL, BM_X_sqliteoff at synchronous=OFF, both reading inside
// one transaction.
//
// The searches change nothing, so every benchmark of a side shares one
// filled table.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/query/workload.h"

namespace {

using quil::bench::EngineWorkload;
using quil::bench::kLargeWorkloadRows;
using quil::bench::kWorkloadRows;
using quil::bench::MakeEngineWorkload;
using quil::bench::MakeSqliteWorkload;
using quil::bench::Require;
using quil::bench::SqliteName;
using quil::bench::SqliteWorkload;
using quil::bench::Sync;

constexpr int kLookups = 100'000;
constexpr const char* kNamePart = "Smith Jones";
// Dates are stored YYYYMMDD, the session's default picture.
constexpr const char* kDueAfter = "19981231";

// The key of the i-th lookup: spread over the table.
std::int32_t LookupKey(int i) {
  return 1 + static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919) % kWorkloadRows);
}

EngineWorkload& Engine(int rows = kWorkloadRows) {
  if (rows == kLargeWorkloadRows) {
    static const std::unique_ptr<EngineWorkload> large =
        MakeEngineWorkload("search_engine_large", true, kLargeWorkloadRows);
    return *large;
  }
  static const std::unique_ptr<EngineWorkload> work = MakeEngineWorkload("search_engine", true);
  return *work;
}

// The filled SQLite database of `rows` rows in `sync`, one per pair, made on
// first use.
SqliteWorkload& Sqlite(Sync sync, int rows = kWorkloadRows) {
  static std::map<std::pair<Sync, int>, std::unique_ptr<SqliteWorkload>> made;
  std::unique_ptr<SqliteWorkload>& db = made[{sync, rows}];
  if (db == nullptr) {
    const std::string name =
        std::string("search_") + (sync == Sync::kFull ? "full_" : "off_") + std::to_string(rows);
    db = MakeSqliteWorkload(name, true, sync, rows);
  }
  return *db;
}

sqlite3_stmt* Prepare(SqliteWorkload& db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  Require(sqlite3_prepare_v2(db.db(), sql, -1, &statement, nullptr) == SQLITE_OK, sql);
  return statement;
}

// The rows a scan is expected to find, counted once in the workload.
std::int64_t NameMatches() {
  static const std::int64_t count = [] {
    std::int64_t n = 0;
    for (const auto& row : quil::bench::WorkloadRows())
      n += row.name.find(kNamePart) != std::string::npos ? 1 : 0;
    return n;
  }();
  return count;
}

// The rows due after kDueAfter, counted once in the workload.
std::int64_t DueMatches() {
  static const std::int64_t count = [] {
    std::int64_t n = 0;
    for (const auto& row : quil::bench::WorkloadRows())
      n += row.due > kDueAfter ? 1 : 0;
    return n;
  }();
  return count;
}

// ---- KeyLookup -------------------------------------------------------------------

// `quoted`: the key as a literal, "KEY = ^17^".
void KeyLookups(benchmark::State& state, bool quoted) {
  EngineWorkload& work = Engine();
  for (auto _ : state) {
    std::int64_t found_rows = 0;
    for (int i = 0; i < kLookups; ++i) {
      const std::string key = std::to_string(LookupKey(i));
      const std::string condition = quoted ? "KEY = ^" + key + "^" : "KEY = " + key;
      std::uint8_t found = 0;
      Require(DB_GETFIRSTROWWHERE(work.user(), work.table(), condition.c_str(), &found) == 1,
              "DB_GETFIRSTROWWHERE");
      char code[16];
      Require(DB_GETTEXT(work.user(), work.table(), "CODE", code) == 1, "DB_GETTEXT");
      found_rows += found;
      benchmark::DoNotOptimize(code[0]);
    }
    Require(found_rows == kLookups, "every key found");
  }
}

void BM_KeyLookup_engine(benchmark::State& state) {
  KeyLookups(state, /*quoted=*/false);
}

void BM_KeyLookupQuoted_engine(benchmark::State& state) {
  KeyLookups(state, /*quoted=*/true);
}

// SQLite binds the key as a number either way.
void KeyLookupSqlite(benchmark::State& state, Sync sync) {
  SqliteWorkload& db = Sqlite(sync);
  sqlite3_stmt* select = Prepare(db, "SELECT code FROM work WHERE key = ?");
  for (auto _ : state) {
    db.Exec("BEGIN");
    std::int64_t found_rows = 0;
    for (int i = 0; i < kLookups; ++i) {
      sqlite3_bind_int(select, 1, LookupKey(i));
      if (sqlite3_step(select) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
        ++found_rows;
      }
      sqlite3_reset(select);
    }
    db.Exec("COMMIT");
    Require(found_rows == kLookups, "every key found");
  }
  sqlite3_finalize(select);
}

// ---- NameScan --------------------------------------------------------------------

// Every row that satisfies `condition` by the WHERE calls, reading KEY;
// `expected` rows must be found.
void ScanEngine(benchmark::State& state, const std::string& condition, std::int64_t expected) {
  EngineWorkload& work = Engine();
  for (auto _ : state) {
    std::int64_t rows = 0;
    std::uint8_t found = 0;
    Require(DB_GETFIRSTROWWHERE(work.user(), work.table(), condition.c_str(), &found) == 1,
            "DB_GETFIRSTROWWHERE");
    while (found == 1) {
      std::int32_t key = 0;
      Require(DB_GETINT(work.user(), work.table(), "KEY", &key) == 1, "DB_GETINT");
      benchmark::DoNotOptimize(key);
      ++rows;
      Require(DB_GETNEXTROWWHERE(work.user(), work.table(), &found) == 1, "DB_GETNEXTROWWHERE");
    }
    Require(rows == expected, "the scan's rows");
  }
}

// The same through one SELECT of the key.
void ScanSqlite(benchmark::State& state, Sync sync, const std::string& sql, std::int64_t expected) {
  SqliteWorkload& db = Sqlite(sync);
  sqlite3_stmt* select = Prepare(db, sql.c_str());
  for (auto _ : state) {
    db.Exec("BEGIN");
    std::int64_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(select, 0));
      ++rows;
    }
    sqlite3_reset(select);
    db.Exec("COMMIT");
    Require(rows == expected, "the scan's rows");
  }
  sqlite3_finalize(select);
}

void BM_NameScan_engine(benchmark::State& state) {
  ScanEngine(state, std::string("NAME ~ ^*") + kNamePart + "*^", NameMatches());
}

void NameScanSqlite(benchmark::State& state, Sync sync) {
  ScanSqlite(state, sync, std::string("SELECT key FROM work WHERE name LIKE '%") + kNamePart + "%'",
             NameMatches());
}

// ---- DueScan ---------------------------------------------------------------------

void BM_DueScan_engine(benchmark::State& state) {
  ScanEngine(state, std::string("DUE > ^") + kDueAfter + "^", DueMatches());
}

void DueScanSqlite(benchmark::State& state, Sync sync) {
  ScanSqlite(state, sync, std::string("SELECT key FROM work WHERE due > '") + kDueAfter + "'",
             DueMatches());
}

// ---- CodeWalk --------------------------------------------------------------------

void CodeWalk(benchmark::State& state, int table_rows) {
  EngineWorkload& work = Engine(table_rows);
  for (auto _ : state) {
    Require(DB_SETORDER(work.user(), work.table(), "CODE") == 1, "DB_SETORDER");
    std::int64_t rows = 0;
    std::uint8_t found = 0;
    Require(DB_GETFIRSTROWWHERE(work.user(), work.table(), "", &found) == 1, "DB_GETFIRSTROWWHERE");
    while (found == 1) {
      char code[16];
      std::int32_t key = 0;
      Require(DB_GETTEXT(work.user(), work.table(), "CODE", code) == 1, "DB_GETTEXT");
      Require(DB_GETINT(work.user(), work.table(), "KEY", &key) == 1, "DB_GETINT");
      benchmark::DoNotOptimize(code[0]);
      benchmark::DoNotOptimize(key);
      ++rows;
      Require(DB_GETNEXTROWWHERE(work.user(), work.table(), &found) == 1, "DB_GETNEXTROWWHERE");
    }
    Require(rows == table_rows, "every row walked");
    Require(DB_SETORDER(work.user(), work.table(), "") == 1, "DB_SETORDER");
  }
}

void BM_CodeWalk_engine(benchmark::State& state) {
  CodeWalk(state, kWorkloadRows);
}

void BM_CodeWalkLarge_engine(benchmark::State& state) {
  CodeWalk(state, kLargeWorkloadRows);
}

void CodeWalkSqlite(benchmark::State& state, Sync sync, int table_rows) {
  SqliteWorkload& db = Sqlite(sync, table_rows);
  sqlite3_stmt* select = Prepare(db, "SELECT code, key FROM work ORDER BY code");
  for (auto _ : state) {
    db.Exec("BEGIN");
    std::int64_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
      benchmark::DoNotOptimize(sqlite3_column_int(select, 1));
      ++rows;
    }
    sqlite3_reset(select);
    db.Exec("COMMIT");
    Require(rows == table_rows, "every row walked");
  }
  sqlite3_finalize(select);
}

BENCHMARK(BM_KeyLookup_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyLookupQuoted_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameScan_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DueScan_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeWalk_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeWalkLarge_engine)->Unit(benchmark::kMillisecond);

// Each SQLite side at synchronous=FULL and OFF.
BENCHMARK_CAPTURE(KeyLookupSqlite, full, Sync::kFull)
    ->Name(SqliteName("KeyLookup", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyLookupSqlite, off, Sync::kOff)
    ->Name(SqliteName("KeyLookup", Sync::kOff))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyLookupSqlite, full, Sync::kFull)
    ->Name(SqliteName("KeyLookupQuoted", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyLookupSqlite, off, Sync::kOff)
    ->Name(SqliteName("KeyLookupQuoted", Sync::kOff))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NameScanSqlite, full, Sync::kFull)
    ->Name(SqliteName("NameScan", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NameScanSqlite, off, Sync::kOff)
    ->Name(SqliteName("NameScan", Sync::kOff))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DueScanSqlite, full, Sync::kFull)
    ->Name(SqliteName("DueScan", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DueScanSqlite, off, Sync::kOff)
    ->Name(SqliteName("DueScan", Sync::kOff))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodeWalkSqlite, full, Sync::kFull, kWorkloadRows)
    ->Name(SqliteName("CodeWalk", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodeWalkSqlite, off, Sync::kOff, kWorkloadRows)
    ->Name(SqliteName("CodeWalk", Sync::kOff))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodeWalkSqlite, full, Sync::kFull, kLargeWorkloadRows)
    ->Name(SqliteName("CodeWalkLarge", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodeWalkSqlite, off, Sync::kOff, kLargeWorkloadRows)
    ->Name(SqliteName("CodeWalkLarge", Sync::kOff))
    ->Unit(benchmark::kMillisecond);

}  // namespace
