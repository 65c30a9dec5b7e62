// Durable commits on the shared workload (workload.h): the engine with its
// commit log flushed at every commit (the default) against SQLite with
// synchronous=FULL, each call or statement its own transaction or all of
// them in one; and both relaxed (QUIL_SETDURABILITY 0 against
// synchronous=OFF):
//
//   LoadPerCall        DB_ADDROW of 20,000 rows into the empty table, each
//                      call committed, against one INSERT per autocommit
//                      transaction. (20,000, not 200,000: a flushed commit
//                      costs about a millisecond on either side.)
//   LoadPerCallRelaxed the same for all 200,000 rows, nothing flushed.
//   LoadOneTransaction the 200,000 rows between DB_BEGINWORK and
//                      DB_COMMITWORK, against BEGIN ... COMMIT.
//   RewritePerCall     5,000 rows found by key whose indexed code is
//                      rewritten, each DB_UPDATEROW committed, against
//                      autocommit UPDATE ... WHERE key = ?.
//   RewriteOneTransaction  20,000 such rewrites in one transaction.
//   DeletePerCall      5,000 rows found by key and deleted (DB_DELETEROW),
//                      against autocommit DELETE ... WHERE key = ?.
//   DeleteOneTransaction   18,000 such deletes in one transaction.
//   Pack               DB_PACK after 10 % of the rows were deleted, against
//                      VACUUM tuned.
//
// Every iteration starts from a fresh copy of the table, made outside the
// timing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/query/workload.h"

namespace {

using quil::bench::EngineWorkload;
using quil::bench::kWorkloadRows;
using quil::bench::MakeEngineWorkload;
using quil::bench::MakeSqliteWorkload;
using quil::bench::Require;
using quil::bench::RewrittenCode;
using quil::bench::SpreadKey;
using quil::bench::SqliteWorkload;
using quil::bench::WorkloadRows;

constexpr int kPerCallRows = 20'000;
constexpr int kPerCallChanges = 5'000;
constexpr int kRewrites = 20'000;
constexpr int kDeletes = 18'000;

enum class Mode { kPerCall, kOneTransaction };

// Runs `work` on a fresh engine table per iteration.
void TimeEngine(benchmark::State& state, bool filled, bool durable, int items,
                const std::function<void(EngineWorkload&)>& work) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<EngineWorkload> table = MakeEngineWorkload("durability_engine", filled);
    Require(QUIL_SETDURABILITY(table->user(), durable ? 1 : 0) == 1, "QUIL_SETDURABILITY");
    state.ResumeTiming();
    work(*table);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * items);
}

void TimeSqlite(benchmark::State& state, bool filled, bool durable, int items,
                const std::function<void(SqliteWorkload&)>& work) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteWorkload> db = MakeSqliteWorkload("durability_sqlite", filled);
    db->Exec(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    state.ResumeTiming();
    work(*db);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * items);
}

// ---- The engine's side ------------------------------------------------------------

void EngineInTransaction(EngineWorkload& table, Mode mode, const std::function<void()>& work) {
  if (mode == Mode::kOneTransaction) Require(DB_BEGINWORK(table.user()) == 1, "DB_BEGINWORK");
  work();
  if (mode == Mode::kOneTransaction) Require(DB_COMMITWORK(table.user()) == 1, "DB_COMMITWORK");
}

void EngineLoad(EngineWorkload& table, int rows, Mode mode) {
  EngineInTransaction(table, mode, [&] {
    for (int i = 0; i < rows; ++i) {
      Require(
          DB_ADDROW(
              table.user(), table.table(),
              quil::bench::AddRowExpression(WorkloadRows()[static_cast<std::size_t>(i)]).c_str()) ==
              1,
          "DB_ADDROW");
    }
  });
}

void EngineFind(EngineWorkload& table, int i) {
  const std::string condition = "KEY = " + std::to_string(SpreadKey(i));
  std::uint8_t found = 0;
  Require(DB_GETFIRSTROWWHERE(table.user(), table.table(), condition.c_str(), &found) == 1 &&
              found == 1,
          "DB_GETFIRSTROWWHERE");
}

void EngineRewrite(EngineWorkload& table, int count, Mode mode) {
  EngineInTransaction(table, mode, [&] {
    for (int i = 0; i < count; ++i) {
      EngineFind(table, i);
      const std::string set = "CODE = ^" + RewrittenCode(i) + "^";
      Require(DB_UPDATEROW(table.user(), table.table(), set.c_str()) == 1, "DB_UPDATEROW");
    }
  });
}

void EngineDelete(EngineWorkload& table, int count, Mode mode) {
  EngineInTransaction(table, mode, [&] {
    for (int i = 0; i < count; ++i) {
      EngineFind(table, i);
      std::uint8_t found = 0;
      Require(DB_DELETEROW(table.user(), table.table(), &found) == 1, "DB_DELETEROW");
    }
  });
}

// ---- SQLite's side -------------------------------------------------------------------

void SqliteInTransaction(SqliteWorkload& db, Mode mode, const char* sql,
                         const std::function<void(sqlite3_stmt*, int)>& bind, int count) {
  if (mode == Mode::kOneTransaction) db.Exec("BEGIN");
  sqlite3_stmt* statement = nullptr;
  Require(sqlite3_prepare_v2(db.db(), sql, -1, &statement, nullptr) == SQLITE_OK, "prepare");
  for (int i = 0; i < count; ++i) {
    bind(statement, i);
    Require(sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db.db()) == 1, sql);
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  if (mode == Mode::kOneTransaction) db.Exec("COMMIT");
}

void SqliteLoad(SqliteWorkload& db, int rows, Mode mode) {
  SqliteInTransaction(
      db, mode, "INSERT INTO work VALUES(?, ?, ?, ?, ?)",
      [](sqlite3_stmt* insert, int i) {
        const quil::bench::WorkloadRow& row = WorkloadRows()[static_cast<std::size_t>(i)];
        sqlite3_bind_int(insert, 1, row.key);
        sqlite3_bind_text(insert, 2, row.code.data(), static_cast<int>(row.code.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, row.name.data(), static_cast<int>(row.name.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, row.qty);
        sqlite3_bind_text(insert, 5, row.due.data(), static_cast<int>(row.due.size()),
                          SQLITE_STATIC);
      },
      rows);
}

void SqliteRewrite(SqliteWorkload& db, int count, Mode mode) {
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i)
    codes.push_back(RewrittenCode(i));
  SqliteInTransaction(
      db, mode, "UPDATE work SET code = ? WHERE key = ?",
      [&](sqlite3_stmt* update, int i) {
        sqlite3_bind_text(update, 1, codes[static_cast<std::size_t>(i)].data(), 10, SQLITE_STATIC);
        sqlite3_bind_int(update, 2, SpreadKey(i));
      },
      count);
}

void SqliteDelete(SqliteWorkload& db, int count, Mode mode) {
  SqliteInTransaction(
      db, mode, "DELETE FROM work WHERE key = ?",
      [](sqlite3_stmt* remove, int i) { sqlite3_bind_int(remove, 1, SpreadKey(i)); }, count);
}

// ---- The pairs ------------------------------------------------------------------------

void BM_LoadPerCall_engine(benchmark::State& state) {
  TimeEngine(state, false, true, kPerCallRows,
             [](EngineWorkload& t) { EngineLoad(t, kPerCallRows, Mode::kPerCall); });
}
void BM_LoadPerCall_sqlite(benchmark::State& state) {
  TimeSqlite(state, false, true, kPerCallRows,
             [](SqliteWorkload& db) { SqliteLoad(db, kPerCallRows, Mode::kPerCall); });
}

void BM_LoadPerCallRelaxed_engine(benchmark::State& state) {
  TimeEngine(state, false, false, kWorkloadRows,
             [](EngineWorkload& t) { EngineLoad(t, kWorkloadRows, Mode::kPerCall); });
}
void BM_LoadPerCallRelaxed_sqlite(benchmark::State& state) {
  TimeSqlite(state, false, false, kWorkloadRows,
             [](SqliteWorkload& db) { SqliteLoad(db, kWorkloadRows, Mode::kPerCall); });
}

void BM_LoadOneTransaction_engine(benchmark::State& state) {
  TimeEngine(state, false, true, kWorkloadRows,
             [](EngineWorkload& t) { EngineLoad(t, kWorkloadRows, Mode::kOneTransaction); });
}
void BM_LoadOneTransaction_sqlite(benchmark::State& state) {
  TimeSqlite(state, false, true, kWorkloadRows,
             [](SqliteWorkload& db) { SqliteLoad(db, kWorkloadRows, Mode::kOneTransaction); });
}

void BM_RewritePerCall_engine(benchmark::State& state) {
  TimeEngine(state, true, true, kPerCallChanges,
             [](EngineWorkload& t) { EngineRewrite(t, kPerCallChanges, Mode::kPerCall); });
}
void BM_RewritePerCall_sqlite(benchmark::State& state) {
  TimeSqlite(state, true, true, kPerCallChanges,
             [](SqliteWorkload& db) { SqliteRewrite(db, kPerCallChanges, Mode::kPerCall); });
}

void BM_RewriteOneTransaction_engine(benchmark::State& state) {
  TimeEngine(state, true, true, kRewrites,
             [](EngineWorkload& t) { EngineRewrite(t, kRewrites, Mode::kOneTransaction); });
}
void BM_RewriteOneTransaction_sqlite(benchmark::State& state) {
  TimeSqlite(state, true, true, kRewrites,
             [](SqliteWorkload& db) { SqliteRewrite(db, kRewrites, Mode::kOneTransaction); });
}

void BM_DeletePerCall_engine(benchmark::State& state) {
  TimeEngine(state, true, true, kPerCallChanges,
             [](EngineWorkload& t) { EngineDelete(t, kPerCallChanges, Mode::kPerCall); });
}
void BM_DeletePerCall_sqlite(benchmark::State& state) {
  TimeSqlite(state, true, true, kPerCallChanges,
             [](SqliteWorkload& db) { SqliteDelete(db, kPerCallChanges, Mode::kPerCall); });
}

void BM_DeleteOneTransaction_engine(benchmark::State& state) {
  TimeEngine(state, true, true, kDeletes,
             [](EngineWorkload& t) { EngineDelete(t, kDeletes, Mode::kOneTransaction); });
}
void BM_DeleteOneTransaction_sqlite(benchmark::State& state) {
  TimeSqlite(state, true, true, kDeletes,
             [](SqliteWorkload& db) { SqliteDelete(db, kDeletes, Mode::kOneTransaction); });
}

// Pack after 10 % of the rows were deleted (the deletes untimed): DB_PACK
// with its commit flushed, against VACUUM tuned (synchronous OFF, the
// journal in memory, exclusive locking, a 256 MiB cache).
constexpr int kPackDeletes = kWorkloadRows / 10;

void BM_Pack_engine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<EngineWorkload> table = MakeEngineWorkload("pack_engine", true);
    Require(QUIL_SETDURABILITY(table->user(), 0) == 1, "QUIL_SETDURABILITY");
    EngineDelete(*table, kPackDeletes, Mode::kOneTransaction);
    Require(QUIL_SETDURABILITY(table->user(), 1) == 1, "QUIL_SETDURABILITY");
    state.ResumeTiming();
    Require(DB_PACK(table->user(), table->table()) == 1, "DB_PACK");
    state.PauseTiming();
    Require(table->RowCount() == kWorkloadRows - kPackDeletes, "the pack");
    table.reset();
    state.ResumeTiming();
  }
}

void BM_Pack_sqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteWorkload> db = MakeSqliteWorkload("pack_sqlite", true);
    db->Exec(
        "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA locking_mode=EXCLUSIVE;"
        "PRAGMA cache_size=-262144;");
    SqliteDelete(*db, kPackDeletes, Mode::kOneTransaction);
    state.ResumeTiming();
    db->Exec("VACUUM");
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Pack_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pack_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPerCall_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPerCall_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPerCallRelaxed_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPerCallRelaxed_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadOneTransaction_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadOneTransaction_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RewritePerCall_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RewritePerCall_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RewriteOneTransaction_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RewriteOneTransaction_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeletePerCall_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeletePerCall_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeleteOneTransaction_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeleteOneTransaction_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
