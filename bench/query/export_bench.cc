// Delimited export of the shared workload (workload.h): the engine's
// DB_EXPORTASCIIDELIMITED of the 200,000 rows in the table's order, against
// SQLite reading the same rows in key order inside one read transaction and
// writing the same lines (the engine's text forms: numbers right-aligned to
// their width, trailing blanks removed, fields joined by ",", CR LF) with
// one buffered stream. Both files are compared once, outside the timing, so
// that the two sides do the same work. SQLite runs at synchronous=FULL
// (BM_ExportDelimited_sqlite) and at synchronous=OFF (..._sqliteoff).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/query/workload.h"

namespace {

using quil::bench::EngineWorkload;
using quil::bench::kWorkloadRows;
using quil::bench::MakeEngineWorkload;
using quil::bench::MakeSqliteWorkload;
using quil::bench::Require;
using quil::bench::SqliteName;
using quil::bench::SqliteWorkload;
using quil::bench::Sync;

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

// The SQLite side: every row in key order written as the engine writes it.
void SqliteExport(sqlite3* db, const std::filesystem::path& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  Require(out != nullptr, "the export file");
  Require(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "BEGIN");
  sqlite3_stmt* select = nullptr;
  Require(sqlite3_prepare_v2(db, "SELECT key, code, name, qty, due FROM work ORDER BY key", -1,
                             &select, nullptr) == SQLITE_OK,
          "the SELECT");
  char line[128];
  while (sqlite3_step(select) == SQLITE_ROW) {
    const int length = std::snprintf(line, sizeof line, "%8lld,%s,%s,%8lld,%s\r\n",
                                     sqlite3_column_int64(select, 0),
                                     reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                                     reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                                     sqlite3_column_int64(select, 3),
                                     reinterpret_cast<const char*>(sqlite3_column_text(select, 4)));
    Require(length > 0 && std::fwrite(line, 1, static_cast<std::size_t>(length), out) ==
                              static_cast<std::size_t>(length),
            "a write");
  }
  sqlite3_finalize(select);
  Require(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "COMMIT");
  Require(std::fclose(out) == 0, "the close");
}

void EngineExport(const EngineWorkload& work, const std::filesystem::path& file) {
  Require(DB_EXPORTASCIIDELIMITED(work.user(), work.table(), ',', file.c_str()) == 1,
          "DB_EXPORTASCIIDELIMITED");
}

// Both sides once: the same bytes, a line per row.
void CheckSameFiles() {
  static const bool checked = [] {
    std::unique_ptr<EngineWorkload> engine = MakeEngineWorkload("export_check_engine", true);
    std::unique_ptr<SqliteWorkload> sqlite =
        MakeSqliteWorkload("export_check_sqlite", true, Sync::kFull);
    const std::filesystem::path engine_file = engine->directory() / "engine.txt";
    const std::filesystem::path sqlite_file = engine->directory() / "sqlite.txt";
    EngineExport(*engine, engine_file);
    SqliteExport(sqlite->db(), sqlite_file);
    const std::string written = Contents(engine_file);
    Require(LineCount(written) == static_cast<std::size_t>(kWorkloadRows), "a line per row");
    Require(written == Contents(sqlite_file), "the same lines from both sides");
    return true;
  }();
  (void)checked;
}

void BM_ExportDelimited_engine(benchmark::State& state) {
  CheckSameFiles();
  std::unique_ptr<EngineWorkload> work = MakeEngineWorkload("export_engine", true);
  const std::filesystem::path file = work->directory() / "out.txt";
  for (auto _ : state)
    EngineExport(*work, file);
  state.SetItemsProcessed(state.iterations() * kWorkloadRows);
}

void ExportDelimitedSqlite(benchmark::State& state, Sync sync) {
  CheckSameFiles();
  std::unique_ptr<SqliteWorkload> work = MakeSqliteWorkload("export_sqlite", true, sync);
  const std::filesystem::path file = quil::bench::Scratch("export_sqlite_out") / "out.txt";
  for (auto _ : state)
    SqliteExport(work->db(), file);
  state.SetItemsProcessed(state.iterations() * kWorkloadRows);
}

BENCHMARK(BM_ExportDelimited_engine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportDelimitedSqlite, full, Sync::kFull)
    ->Name(SqliteName("ExportDelimited", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportDelimitedSqlite, off, Sync::kOff)
    ->Name(SqliteName("ExportDelimited", Sync::kOff))
    ->Unit(benchmark::kMillisecond);

}  // namespace
