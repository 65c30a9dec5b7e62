// Storage files against SQLite on the same work, at file level: scanning a
// data file, page lookups the way an index descends (one call per lookup),
// appends and memo texts written in one call, and a transaction of record
// rewrites. SQLite runs on a file with synchronous=OFF, as the engine never
// asks the system to flush. bench/ratios.py pairs BM_X_engine with
// BM_X_sqlite and prints the ratio.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/support.h"
#include "frame/frame.h"
#include "storage/storage.h"

namespace {

namespace storage = quil::storage;
using quil::bench::Check;
using quil::bench::Next;

// Times each storage operation twice, once through the engine's storage classes and once through
// SQLite, with the same counts and random seeds on both sides so that the item rates can be
// compared. MakeTable and FillSqlite lay down the rows before the timed part, and PathOf keeps the
// files in one scratch directory. The record scan and the record rewrites share the table from
// ScanTable, so the rewrites may change QTY but must leave the number of records alone. On the
// engine side an iteration runs inside a CallScope, which the writing benchmarks end with Finish
// where SQLite commits.
constexpr int kRecords = 100'000;
constexpr std::uint64_t kIndexBytes = 64ull << 20;  // As a large index file.
constexpr int kLookupDepth = 5;                     // Pages read per lookup.

std::string PathOf(const std::string& name) {
  static const std::filesystem::path directory = quil::bench::Scratch("files");
  return (directory / name).string();
}

// A table of NAME C(40), QTY N(10,2), NOTES M with `records` rows.
void MakeTable(const std::string& path, int records) {
  // All columns are added before Create, and the table is then opened by the same path. With
  // `records` at 0 the loop is skipped and an empty table is left, which the append benchmark
  // starts from.
  storage::DbfCreator creator(path, storage::MemoVariant::kDbase3);
  Check(creator.AddColumn("NAME", 'C', 40, 0));
  Check(creator.AddColumn("QTY", 'N', 10, 2));
  Check(creator.AddColumn("NOTES", 'M', 10, 0));
  Check(creator.Create());
  storage::DbfTable table;
  Check(table.Init(path));
  Check(table.Open());
  storage::CallScope scope;
  for (int i = 0; i < records; ++i) {
    table.BlankRecord();
    Check(table.PutRaw("NAME", "customer " + std::to_string(i)));
    // The row with i = 3 gets 1.50, and the last of 100,000 gets 49999.50, eight characters that
    // fit N(10,2).
    Check(table.PutNumber("QTY", i * 0.5));
    Check(table.PutRaw("NOTES", "0"));
    Check(table.AppendRecord());
  }
  Check(scope.Finish());
}

const std::string& ScanTable() {
  // The static is filled by the first call, so the table is built once per run however often the
  // library enters the benchmarks to settle on an iteration count.
  static const std::string path = [] {
    const std::string p = PathOf("SCAN");
    MakeTable(p, kRecords);
    return p;
  }();
  return path;
}

// The same rows in SQLite.
class SqliteDb : public quil::bench::SqliteDb {
 public:
  explicit SqliteDb(const std::string& name) : quil::bench::SqliteDb(PathOf(name)) {}
};

// Starts from an empty table on each call, even when the database file already holds one, and
// numbers the rows from 0 in k. With 0 records it only recreates the table.
void FillSqlite(SqliteDb& db, int records) {
  db.Exec("DROP TABLE IF EXISTS t");
  db.Exec("CREATE TABLE t(k INTEGER PRIMARY KEY, name TEXT, qty REAL, notes TEXT)");
  db.Exec("BEGIN");
  sqlite3_stmt* insert = db.Prepare("INSERT INTO t VALUES(?, ?, ?, '')");
  for (int i = 0; i < records; ++i) {
    sqlite3_bind_int(insert, 1, i);
    const std::string name = "customer " + std::to_string(i);
    // SQLITE_TRANSIENT makes SQLite copy the text, because `name` is destroyed at the end of the
    // pass while the binding stays on the statement.
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 3, i * 0.5);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  db.Exec("COMMIT");
}

void BM_RecordScan_engine(benchmark::State& state) {
  storage::DbfTable table;
  Check(table.Init(ScanTable()));
  Check(table.Open());
  for (auto _ : state) {
    storage::CallScope scope;
    double sum = 0;
    // The iteration before left the table at its end, so each one has to go back to the first
    // record.
    Check(table.GoRecord(storage::DbfTable::kFirst));
    while (!table.at_end()) {
      sum += table.GetNumber(2);
      Check(table.GoRecord(storage::DbfTable::kNext));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RecordScan_sqlite(benchmark::State& state) {
  SqliteDb db("scan.db");
  FillSqlite(db, kRecords);
  sqlite3_stmt* select = db.Prepare("SELECT qty FROM t");
  for (auto _ : state) {
    double sum = 0;
    while (sqlite3_step(select) == SQLITE_ROW)
      sum += sqlite3_column_double(select, 0);
    // A reset after SQLITE_DONE puts the query back at its first row for the next iteration.
    sqlite3_reset(select);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(select);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Five 512-byte pages per lookup, each lookup one call: the first pages are
// the same every time (the root and the levels under it), the last ones
// spread over the file.
void BM_PageLookup_engine(benchmark::State& state) {
  const std::string path = PathOf("LOOKUP.NDX");
  // The file is filled once and reused by later entries. It holds filler bytes and no index, so
  // only plain block reads make sense on it.
  if (!std::filesystem::exists(path)) {
    storage::BlockFile file(path);
    Check(file.Rewrite(512));
    std::vector<std::uint8_t> chunk(1 << 20, 0x5A);
    // A chunk of 1 MiB covers 2,048 blocks, so `at` goes 0, 2048, 4096 and so on, and 64 writes
    // fill the 131,072 blocks.
    for (std::uint64_t at = 0; at < kIndexBytes / 512; at += chunk.size() / 512) {
      Check(file.WriteAt(static_cast<std::int64_t>(at), chunk));
    }
  }
  storage::BlockFile file(path);
  Check(file.Reset(512));
  std::vector<std::uint8_t> page(512);
  std::uint64_t x = 88172645463325252u;
  const std::uint64_t pages = kIndexBytes / 512;
  for (auto _ : state) {
    storage::CallScope scope;
    std::uint64_t span = 1;
    // The span grows to 64, 4,096 and 262,144 blocks. The third already exceeds the file's
    // 131,072, so from there on std::min lets the draw fall on the whole file and keeps it inside.
    for (int level = 0; level < kLookupDepth; ++level) {
      span *= 64;
      const std::uint64_t block = Next(x) % std::min(span, pages);
      Check(file.ReadAt(static_cast<std::int64_t>(block), page));
      benchmark::DoNotOptimize(page.data());
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PageLookup_sqlite(benchmark::State& state) {
  SqliteDb db("lookup.db");
  FillSqlite(db, 1'000'000);
  sqlite3_stmt* select = db.Prepare("SELECT name FROM t WHERE k = ?");
  std::uint64_t x = 88172645463325252u;
  for (auto _ : state) {
    sqlite3_bind_int64(select, 1, static_cast<sqlite3_int64>(Next(x) % 1'000'000));
    sqlite3_step(select);
    // The text pointer is valid only until the statement is reset, so it is used first.
    benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  state.SetItemsProcessed(state.iterations());
}

constexpr int kAppends = 1000;

void BM_AppendRecords_engine(benchmark::State& state) {
  const std::string path = PathOf("APPEND");
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration appends to a new, empty table; otherwise the file would grow from one
    // iteration to the next. Making and opening it stay outside the timing.
    MakeTable(path, 0);
    storage::DbfTable table;
    Check(table.Init(path));
    Check(table.Open());
    state.ResumeTiming();
    storage::CallScope scope;
    for (int i = 0; i < kAppends; ++i) {
      table.BlankRecord();
      Check(table.PutRaw("NAME", "customer"));
      Check(table.PutNumber("QTY", i));
      Check(table.AppendRecord());
    }
    Check(scope.Finish());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

void BM_AppendRecords_sqlite(benchmark::State& state) {
  SqliteDb db("append.db");
  for (auto _ : state) {
    state.PauseTiming();
    FillSqlite(db, 0);
    // k is left out, so SQLite assigns it. The statement is prepared after FillSqlite has made the
    // table and finalized before the next iteration drops it.
    sqlite3_stmt* insert = db.Prepare("INSERT INTO t(name, qty, notes) VALUES('customer', ?, '')");
    state.ResumeTiming();
    db.Exec("BEGIN");
    for (int i = 0; i < kAppends; ++i) {
      sqlite3_bind_int(insert, 1, i);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    db.Exec("COMMIT");
    sqlite3_finalize(insert);
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

constexpr int kMemos = 500;

void BM_MemoWrite_engine(benchmark::State& state) {
  const std::string path = PathOf("MEMO");
  const std::string text(1000, 'm');
  for (auto _ : state) {
    state.PauseTiming();
    Check(storage::MemoFile::Create(path, 0x83, "MEMO"));
    storage::MemoFile memo;
    Check(memo.Init(path, 0x83));
    Check(memo.Open());
    state.ResumeTiming();
    storage::CallScope scope;
    for (int i = 0; i < kMemos; ++i) {
      memo.SetText(text);
      benchmark::DoNotOptimize(memo.WriteMemo(0).ok());
    }
    Check(scope.Finish());
  }
  state.SetItemsProcessed(state.iterations() * kMemos);
}

void BM_MemoWrite_sqlite(benchmark::State& state) {
  SqliteDb db("memo.db");
  const std::string text(1000, 'm');
  for (auto _ : state) {
    state.PauseTiming();
    FillSqlite(db, 0);
    sqlite3_stmt* insert = db.Prepare("INSERT INTO t(name, qty, notes) VALUES('', 0, ?)");
    state.ResumeTiming();
    db.Exec("BEGIN");
    for (int i = 0; i < kMemos; ++i) {
      // SQLITE_STATIC avoids a copy; `text` outlives the statement.
      sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    db.Exec("COMMIT");
    sqlite3_finalize(insert);
  }
  state.SetItemsProcessed(state.iterations() * kMemos);
}

constexpr int kRewrites = 100;

// One transaction of record rewrites spread over the table, committed.
void BM_TransactionCommit_engine(benchmark::State& state) {
  storage::DbfTable table;
  Check(table.Init(ScanTable()));
  Check(table.Open());
  // Declared outside the loop, so each iteration goes on to other records instead of repeating the
  // first hundred.
  std::uint64_t x = 88172645463325252u;
  for (auto _ : state) {
    // One call: its transaction is committed when the scope finishes.
    storage::CallScope scope;
    for (int i = 0; i < kRewrites; ++i) {
      // Records count from 1, so the draw of 0 to 99,999 becomes 1 to 100,000. From the same seed
      // SQLite updates k = record - 1, which is the same row.
      Check(table.GoRecord(static_cast<std::int32_t>(1 + Next(x) % kRecords)));
      Check(table.PutNumber("QTY", i));
      Check(table.RewriteCurrent());
    }
    Check(scope.Finish());
  }
  state.SetItemsProcessed(state.iterations() * kRewrites);
}

void BM_TransactionCommit_sqlite(benchmark::State& state) {
  SqliteDb db("commit.db");
  FillSqlite(db, kRecords);
  sqlite3_stmt* update = db.Prepare("UPDATE t SET qty = ? WHERE k = ?");
  std::uint64_t x = 88172645463325252u;
  for (auto _ : state) {
    db.Exec("BEGIN");
    for (int i = 0; i < kRewrites; ++i) {
      sqlite3_bind_int(update, 1, i);
      sqlite3_bind_int64(update, 2, static_cast<sqlite3_int64>(Next(x) % kRecords));
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    db.Exec("COMMIT");
  }
  sqlite3_finalize(update);
  state.SetItemsProcessed(state.iterations() * kRewrites);
}

// Registered in this order, the scan reads the shared table before the rewrites change it. Page
// lookups keep the default nanoseconds, being far shorter than the others.
BENCHMARK(BM_RecordScan_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordScan_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLookup_engine);
BENCHMARK(BM_PageLookup_sqlite);
BENCHMARK(BM_AppendRecords_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendRecords_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoWrite_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoWrite_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactionCommit_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactionCommit_sqlite)->Unit(benchmark::kMillisecond);

}  // namespace
