// Row changes on the shared workload (workload.h), the engine through its
// exports against SQLite doing the same work on the same rows:
//
//   Load        DB_ADDROW of the 200,000 rows into the empty table, both
//               indexes maintained, against one prepared INSERT per row.
//   Rewrite     20,000 rows found by key (DB_GETFIRSTROWWHERE "KEY = n")
//               whose indexed code is rewritten (DB_UPDATEROW "CODE =
//               ^...^"), against one prepared UPDATE ... WHERE key = ? each.
//   UpdateRows  DB_UPDATEROWS "QTY >= 40000" with "QTY = QTY + 1" (about
//               10 % of the rows), against the same UPDATE statement.
//   DeletePack  every 10th row found by key and deleted (DB_DELETEROW),
//               then DB_PACK, against DELETE ... WHERE key = ? each and
//               VACUUM.
//
// The engine's row changes run as a program calls them, each in the
// implicit transaction the call makes; SQLite does each benchmark's changes
// in one transaction (synchronous off), which is the cheapest it has. Every
// iteration starts from a fresh copy of the table, made outside the timing.
#include <cstdint>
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

constexpr int kRewrites = 20'000;

// ---- Load ------------------------------------------------------------------------

void BM_Load_engine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<EngineWorkload> work = MakeEngineWorkload("load_engine", false);
    state.ResumeTiming();
    work->Load();
    state.PauseTiming();
    Require(work->RowCount() == kWorkloadRows, "the load");
    work.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWorkloadRows);
}

void BM_Load_sqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteWorkload> work = MakeSqliteWorkload("load_sqlite", false);
    state.ResumeTiming();
    work->Load();
    state.PauseTiming();
    Require(work->RowCount() == kWorkloadRows, "the load");
    work.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWorkloadRows);
}

// ---- Rewrite -----------------------------------------------------------------------

void BM_Rewrite_engine(benchmark::State& state) {
  std::vector<std::string> conditions, expressions;
  for (int i = 0; i < kRewrites; ++i) {
    conditions.push_back("KEY = " + std::to_string(SpreadKey(i)));
    expressions.push_back("CODE = ^" + RewrittenCode(i) + "^");
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<EngineWorkload> work = MakeEngineWorkload("rewrite_engine", true);
    state.ResumeTiming();
    for (int i = 0; i < kRewrites; ++i) {
      std::uint8_t found = 0;
      Require(
          DB_GETFIRSTROWWHERE(work->user(), work->table(), conditions[i].c_str(), &found) == 1 &&
              found == 1,
          "DB_GETFIRSTROWWHERE");
      Require(DB_UPDATEROW(work->user(), work->table(), expressions[i].c_str()) == 1,
              "DB_UPDATEROW");
    }
    state.PauseTiming();
    work.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRewrites);
}

void BM_Rewrite_sqlite(benchmark::State& state) {
  std::vector<std::string> codes;
  for (int i = 0; i < kRewrites; ++i)
    codes.push_back(RewrittenCode(i));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteWorkload> work = MakeSqliteWorkload("rewrite_sqlite", true);
    state.ResumeTiming();
    work->Exec("BEGIN");
    sqlite3_stmt* update = nullptr;
    Require(sqlite3_prepare_v2(work->db(), "UPDATE work SET code = ? WHERE key = ?", -1, &update,
                               nullptr) == SQLITE_OK,
            "prepare");
    for (int i = 0; i < kRewrites; ++i) {
      sqlite3_bind_text(update, 1, codes[i].data(), static_cast<int>(codes[i].size()),
                        SQLITE_STATIC);
      sqlite3_bind_int(update, 2, SpreadKey(i));
      Require(sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(work->db()) == 1, "UPDATE");
      sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    work->Exec("COMMIT");
    state.PauseTiming();
    work.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRewrites);
}

// ---- UpdateRows --------------------------------------------------------------------

void BM_UpdateRows_engine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<EngineWorkload> work = MakeEngineWorkload("update_rows_engine", true);
    state.ResumeTiming();
    Require(DB_UPDATEROWS(work->user(), work->table(), "QTY >= 40000", "QTY = QTY + 1") == 1,
            "DB_UPDATEROWS");
    state.PauseTiming();
    work.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWorkloadRows / 10);
}

void BM_UpdateRows_sqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteWorkload> work = MakeSqliteWorkload("update_rows_sqlite", true);
    state.ResumeTiming();
    work->Exec("BEGIN; UPDATE work SET qty = qty + 1 WHERE qty >= 40000; COMMIT;");
    state.PauseTiming();
    work.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWorkloadRows / 10);
}

// ---- DeletePack --------------------------------------------------------------------

void BM_DeletePack_engine(benchmark::State& state) {
  std::vector<std::string> conditions;
  for (std::int32_t key = 10; key <= kWorkloadRows; key += 10)
    conditions.push_back("KEY = " + std::to_string(key));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<EngineWorkload> work = MakeEngineWorkload("delete_engine", true);
    state.ResumeTiming();
    for (const std::string& condition : conditions) {
      std::uint8_t found = 0;
      Require(DB_GETFIRSTROWWHERE(work->user(), work->table(), condition.c_str(), &found) == 1 &&
                  found == 1,
              "DB_GETFIRSTROWWHERE");
      Require(DB_DELETEROW(work->user(), work->table(), &found) == 1, "DB_DELETEROW");
    }
    Require(DB_PACK(work->user(), work->table()) == 1, "DB_PACK");
    state.PauseTiming();
    Require(work->RowCount() == kWorkloadRows - kWorkloadRows / 10, "the deletes");
    work.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWorkloadRows / 10);
}

void BM_DeletePack_sqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteWorkload> work = MakeSqliteWorkload("delete_sqlite", true);
    state.ResumeTiming();
    work->Exec("BEGIN");
    sqlite3_stmt* erase = nullptr;
    Require(sqlite3_prepare_v2(work->db(), "DELETE FROM work WHERE key = ?", -1, &erase, nullptr) ==
                SQLITE_OK,
            "prepare");
    for (std::int32_t key = 10; key <= kWorkloadRows; key += 10) {
      sqlite3_bind_int(erase, 1, key);
      Require(sqlite3_step(erase) == SQLITE_DONE && sqlite3_changes(work->db()) == 1, "DELETE");
      sqlite3_reset(erase);
    }
    sqlite3_finalize(erase);
    work->Exec("COMMIT; VACUUM;");
    state.PauseTiming();
    Require(work->RowCount() == kWorkloadRows - kWorkloadRows / 10, "the deletes");
    work.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWorkloadRows / 10);
}

BENCHMARK(BM_Load_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Rewrite_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Rewrite_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateRows_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateRows_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeletePack_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeletePack_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
