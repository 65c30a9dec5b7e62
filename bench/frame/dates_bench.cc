// Dates: the engine and SQLite on the same date strings, in one run.
// DayCount against julianday(), FormatDate against strftime(). bench/ratios.py
// pairs BM_X_engine with BM_X_sqlite and prints the ratio.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "frame/frame.h"

namespace {

// The same dates for both sides, made once: Gregorian days from 1583 to 3999
// (where both calendars agree), in the engine's form and in SQLite's.
struct Dates {
  std::vector<std::string> engine;  // "YYYYMMDD"
  std::vector<std::string> iso;     // "YYYY-MM-DD"
};

const Dates& SampleDates() {
  static const Dates dates = [] {
    Dates out;
    std::uint64_t x = 88172645463325252u;  // xorshift64: same sequence on every machine.
    while (out.engine.size() < 10'000) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      const int y = 1583 + static_cast<int>(x % 2417);
      const int m = 1 + static_cast<int>((x >> 16) % 12);
      const int d = 1 + static_cast<int>((x >> 32) % 28);  // Valid in every month.
      char engine[16];
      char iso[16];
      std::snprintf(engine, sizeof engine, "%04d%02d%02d", y, m, d);
      std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
      out.engine.emplace_back(engine);
      out.iso.emplace_back(iso);
    }
    return out;
  }();
  return dates;
}

// One in-memory database and one prepared statement for the SQLite side; only
// the per-date steps are inside the timer.
class SqliteQuery {
 public:
  explicit SqliteQuery(const char* sql) {
    sqlite3_open(":memory:", &db_);
    sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr);
  }
  ~SqliteQuery() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
  }
  SqliteQuery(const SqliteQuery&) = delete;
  SqliteQuery& operator=(const SqliteQuery&) = delete;
  sqlite3_stmt* statement() { return statement_; }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

void BM_DayCount_engine(benchmark::State& state) {
  const auto& dates = SampleDates().engine;
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto& date : dates)
      sum += quil::frame::DayCount(date);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dates.size()));
}

void BM_DayCount_sqlite(benchmark::State& state) {
  const auto& dates = SampleDates().iso;
  SqliteQuery query("SELECT julianday(?)");
  sqlite3_stmt* statement = query.statement();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& date : dates) {
      sqlite3_bind_text(statement, 1, date.data(), static_cast<int>(date.size()), SQLITE_STATIC);
      sqlite3_step(statement);
      sum += sqlite3_column_double(statement, 0);
      sqlite3_reset(statement);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dates.size()));
}

void BM_FormatDate_engine(benchmark::State& state) {
  const auto& dates = SampleDates().engine;
  for (auto _ : state) {
    std::size_t length = 0;
    for (const auto& date : dates) {
      auto text = quil::frame::FormatDate(date, "DD/MM/YYYY");
      length += text.ok() ? text.value().size() : 0;
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dates.size()));
}

void BM_FormatDate_sqlite(benchmark::State& state) {
  const auto& dates = SampleDates().iso;
  SqliteQuery query("SELECT strftime('%d/%m/%Y', ?)");
  sqlite3_stmt* statement = query.statement();
  for (auto _ : state) {
    std::size_t length = 0;
    for (const auto& date : dates) {
      sqlite3_bind_text(statement, 1, date.data(), static_cast<int>(date.size()), SQLITE_STATIC);
      sqlite3_step(statement);
      length += static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
      sqlite3_reset(statement);
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dates.size()));
}

BENCHMARK(BM_DayCount_engine);
BENCHMARK(BM_DayCount_sqlite);
BENCHMARK(BM_FormatDate_engine);
BENCHMARK(BM_FormatDate_sqlite);

}  // namespace
