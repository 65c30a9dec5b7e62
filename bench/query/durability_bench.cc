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
//   LoadKeyOnlyOneTransaction  the 200,000 rows in one transaction into a
//                      table with the primary key's index only;
//                      LoadKeyOnlyOneTransactionRelaxed the same relaxed.
//   PeakMemoryLoad     1,000,000 rows in one transaction (both indexes),
//                      each side in a child process of its own; the counter
//                      peak_bytes is the child's peak resident size (VmHWM),
//                      start_bytes its resident size when it began.
//
// Every iteration starts from a fresh copy of the table, made outside the
// timing.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include "bench/query/workload.h"

namespace {

using quil::bench::EngineWorkload;
using quil::bench::Indexes;
using quil::bench::kWorkloadRows;
using quil::bench::MakeEngineWorkload;
using quil::bench::MakeSqliteWorkload;
using quil::bench::Require;
using quil::bench::RewrittenCode;
using quil::bench::RowStream;
using quil::bench::Scratch;
using quil::bench::SpreadKey;
using quil::bench::SqliteWorkload;
using quil::bench::Sync;
using quil::bench::WorkloadRow;
using quil::bench::WorkloadRows;

constexpr int kPerCallRows = 20'000;
constexpr int kPerCallChanges = 5'000;
constexpr int kRewrites = 20'000;
constexpr int kDeletes = 18'000;

enum class Mode { kPerCall, kOneTransaction };

// Runs `work` on a fresh engine table per iteration.
void TimeEngine(benchmark::State& state, bool filled, bool durable, int items,
                const std::function<void(EngineWorkload&)>& work,
                Indexes indexes = Indexes::kKeyAndCode) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<EngineWorkload> table =
        MakeEngineWorkload("durability_engine", filled, kWorkloadRows, indexes);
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
                const std::function<void(SqliteWorkload&)>& work,
                Indexes indexes = Indexes::kKeyAndCode) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteWorkload> db =
        MakeSqliteWorkload("durability_sqlite", filled, Sync::kOff, kWorkloadRows, indexes);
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

// Binds `row` to INSERT INTO work VALUES(?, ?, ?, ?, ?); the texts are not
// copied, so `row` must outlive the step.
void BindRow(sqlite3_stmt* insert, const WorkloadRow& row) {
  sqlite3_bind_int(insert, 1, row.key);
  sqlite3_bind_text(insert, 2, row.code.data(), static_cast<int>(row.code.size()), SQLITE_STATIC);
  sqlite3_bind_text(insert, 3, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
  sqlite3_bind_int(insert, 4, row.qty);
  sqlite3_bind_text(insert, 5, row.due.data(), static_cast<int>(row.due.size()), SQLITE_STATIC);
}

void SqliteLoad(SqliteWorkload& db, int rows, Mode mode) {
  SqliteInTransaction(
      db, mode, "INSERT INTO work VALUES(?, ?, ?, ?, ?)",
      [](sqlite3_stmt* insert, int i) {
        BindRow(insert, WorkloadRows()[static_cast<std::size_t>(i)]);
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

// ---- The load with the primary key's index only ------------------------------------

void BM_LoadKeyOnlyOneTransaction_engine(benchmark::State& state) {
  TimeEngine(
      state, false, true, kWorkloadRows,
      [](EngineWorkload& t) { EngineLoad(t, kWorkloadRows, Mode::kOneTransaction); },
      Indexes::kKeyOnly);
}
void BM_LoadKeyOnlyOneTransaction_sqlite(benchmark::State& state) {
  TimeSqlite(
      state, false, true, kWorkloadRows,
      [](SqliteWorkload& db) { SqliteLoad(db, kWorkloadRows, Mode::kOneTransaction); },
      Indexes::kKeyOnly);
}

void BM_LoadKeyOnlyOneTransactionRelaxed_engine(benchmark::State& state) {
  TimeEngine(
      state, false, false, kWorkloadRows,
      [](EngineWorkload& t) { EngineLoad(t, kWorkloadRows, Mode::kOneTransaction); },
      Indexes::kKeyOnly);
}
void BM_LoadKeyOnlyOneTransactionRelaxed_sqlite(benchmark::State& state) {
  TimeSqlite(
      state, false, false, kWorkloadRows,
      [](SqliteWorkload& db) { SqliteLoad(db, kWorkloadRows, Mode::kOneTransaction); },
      Indexes::kKeyOnly);
}

// ---- Peak memory of a million-row load --------------------------------------------
//
// Each side loads in a child of its own, so that neither sees the other's
// heap, nor the rows and caches the parent holds from earlier benchmarks
// except as its starting size. The child resets its high-water mark first
// (clear_refs 5; start_bytes says what it began with, the pages it shares
// with the parent), streams the rows instead of holding them, and reports
// its VmHWM through a pipe. It ends with _exit so that the parent's exit
// handlers (the scratch directory's removal among them) run only in the
// parent.

constexpr int kPeakRows = 1'000'000;

struct ChildMemory {
  std::uint64_t start_bytes = 0;
  std::uint64_t peak_bytes = 0;
};

// The value of `field` ("VmRSS", "VmHWM") in /proc/self/status, in bytes.
std::uint64_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) != 0) continue;
    return std::stoull(line.substr(field.size() + 1)) * 1024;  // Given in kB.
  }
  Require(false, "reading /proc/self/status");
  return 0;
}

// Sets VmHWM back to the present resident size.
void ResetPeak() {
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  clear_refs.close();
  Require(clear_refs.good(), "resetting the peak resident size");
}

// Runs `load` in a child and returns its memory; ends the run when the child
// fails.
ChildMemory MeasureInChild(const std::function<void()>& load) {
  int fds[2];
  Require(pipe(fds) == 0, "pipe");
  std::fflush(nullptr);  // Nothing buffered may be written twice.
  const pid_t child = fork();
  Require(child >= 0, "fork");
  if (child == 0) {
    close(fds[0]);
    ResetPeak();
    ChildMemory memory;
    memory.start_bytes = StatusBytes("VmRSS");
    load();
    memory.peak_bytes = StatusBytes("VmHWM");
    const bool sent = write(fds[1], &memory, sizeof memory) == sizeof memory;
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  ChildMemory memory;
  const bool received = read(fds[0], &memory, sizeof memory) == sizeof memory;
  close(fds[0]);
  int status = 0;
  Require(waitpid(child, &status, 0) == child, "waitpid");
  Require(received && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the child's load");
  return memory;
}

void ReportMemory(benchmark::State& state, const ChildMemory& memory) {
  state.counters["peak_bytes"] = static_cast<double>(memory.peak_bytes);
  state.counters["start_bytes"] = static_cast<double>(memory.start_bytes);
  state.SetItemsProcessed(state.iterations() * kPeakRows);
}

void BM_PeakMemoryLoad_engine(benchmark::State& state) {
  ChildMemory memory;
  for (auto _ : state) {
    const std::filesystem::path dir = Scratch("peak_engine");
    memory = MeasureInChild([&] {
      EngineWorkload table(dir, false);
      Require(QUIL_SETDURABILITY(table.user(), 1) == 1, "QUIL_SETDURABILITY");
      RowStream rows;
      Require(DB_BEGINWORK(table.user()) == 1, "DB_BEGINWORK");
      for (int i = 0; i < kPeakRows; ++i) {
        const std::string set = quil::bench::AddRowExpression(rows.Next());
        Require(DB_ADDROW(table.user(), table.table(), set.c_str()) == 1, "DB_ADDROW");
      }
      Require(DB_COMMITWORK(table.user()) == 1, "DB_COMMITWORK");
      Require(table.RowCount() == kPeakRows, "the million-row load");
    });
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  ReportMemory(state, memory);
}

void BM_PeakMemoryLoad_sqlite(benchmark::State& state) {
  ChildMemory memory;
  for (auto _ : state) {
    const std::filesystem::path dir = Scratch("peak_sqlite");
    memory = MeasureInChild([&] {
      SqliteWorkload db(dir, false);
      db.Exec("PRAGMA synchronous=FULL");
      RowStream rows;
      WorkloadRow row;
      SqliteInTransaction(
          db, Mode::kOneTransaction, "INSERT INTO work VALUES(?, ?, ?, ?, ?)",
          [&](sqlite3_stmt* insert, int) {
            row = rows.Next();
            BindRow(insert, row);
          },
          kPeakRows);
      Require(db.RowCount() == kPeakRows, "the million-row load");
    });
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  ReportMemory(state, memory);
}

}  // namespace

// First, while the parent holds the least for the children to start from;
// on real time, since the parent's own CPU time is only the fork and wait.
BENCHMARK(BM_PeakMemoryLoad_engine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PeakMemoryLoad_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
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
BENCHMARK(BM_LoadKeyOnlyOneTransaction_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadKeyOnlyOneTransaction_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadKeyOnlyOneTransactionRelaxed_engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadKeyOnlyOneTransactionRelaxed_sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
