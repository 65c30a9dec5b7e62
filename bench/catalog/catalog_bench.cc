// Catalog opening, pack and reindex: the engine and SQLite on the same
// generated rows, in one run.
//
//   OpenCatalog     load and open an unchanged catalog of 10 tables (1,000
//                   rows each, two indexes), against opening the SQLite
//                   database and preparing a statement on each table.
//   Restructure     open the catalog after one column of every table was
//                   widened (10 x 10,000 rows copied, indexes rebuilt),
//                   against SQLite's rebuild of each table for a changed
//                   column (create, copy, drop, rename, indexes).
//   Pack            DB_PACK of a 1,000,000-row table with 10% of its rows
//                   marked deleted and two indexes, against VACUUM after
//                   the same rows were deleted.
//   Reindex         DB_REINDEX of that table, against REINDEX.
//
// OpenCatalog and Restructure run SQLite at synchronous=FULL (BM_X_sqlite)
// and at synchronous=OFF (BM_X_sqliteoff); Pack and Reindex at OFF.
//
// bench/ratios.py pairs BM_X_engine with BM_X_sqlite and prints the ratio.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/support.h"
#include "include/quilbase.h"

namespace {

using quil::bench::BenchSession;
using quil::bench::Next;
using quil::bench::Require;
using quil::bench::Scratch;
using quil::bench::SqliteName;
using quil::bench::Sync;

constexpr int kTables = 10;
constexpr int kOpenRows = 1'000;
constexpr int kRestructureRows = 10'000;
constexpr int kPackRows = 1'000'000;

// Row i of every table: ID N(8) = i, NAME C(20) from the generator,
// AMOUNT N(10,2).
struct Row {
  std::string id, name, amount;
};
Row MakeRow(int i, std::uint64_t& x) {
  char name[32];
  std::snprintf(name, sizeof name, "N%015" PRIu64, Next(x) % std::uint64_t{1000000000000000});
  char amount[32];
  std::snprintf(amount, sizeof amount, "%10.2f", static_cast<double>(Next(x) % 10000000) / 100.0);
  char id[16];
  std::snprintf(id, sizeof id, "%8d", i);
  return {id, name, amount};
}

// `prefix` followed by `number` ("T3"); built in a buffer, as string
// concatenation with a literal trips a false -Wrestrict of GCC 12 at -O2.
std::string Named(const char* prefix, int number) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%d", prefix, number);
  return text;
}

// Writes catalog "B" with `tables` tables T0.. (NAME of width `width`).
void WriteCatalog(const std::filesystem::path& dir, int tables, int width) {
  const std::string file = (dir / "B.SC").string();
  std::filesystem::remove(file);
  const QXUSER user = BenchSession();
  const QXCATALOG catalog = DB_CREATECATALOG(user, "B", file.c_str());
  Require(catalog != 0, "DB_CREATECATALOG");
  for (int t = 0; t < tables; ++t) {
    const std::string name = Named("T", t);
    const std::string data = name + ".DBF";
    const std::string index = Named("X", t);
    const QXTABLEDEF def =
        DB_DEFINETABLE(user, catalog, name.c_str(), data.c_str(), index.c_str(), 5 + 256, "");
    Require(def != 0, "DB_DEFINETABLE");
    Require(DB_DEFINECOLUMN(user, def, "ID", QXType_Numeric, 8, 0, "", 1) == 1, "column");
    Require(DB_DEFINECOLUMN(user, def, "NAME", QXType_Character, static_cast<int16_t>(width), 0, "",
                            2) == 1,
            "column");
    Require(DB_DEFINECOLUMN(user, def, "AMOUNT", QXType_Numeric, 10, 2, "", 3) == 1, "column");
    Require(DB_DEFINEPK(user, def, "ID") == 1, "DB_DEFINEPK");
    Require(DB_DEFINEINDEX(user, def, "NAME") == 1, "DB_DEFINEINDEX");
  }
  Require(DB_WRITECATALOG(user, catalog) == 1, "DB_WRITECATALOG");
}

void OpenCatalog(const std::filesystem::path& dir) {
  Require(DB_LOADCATALOG(BenchSession(), "B", (dir / "B.SC").c_str()) == 1, "DB_LOADCATALOG");
  Require(DB_OPENCATALOG(BenchSession(), "B") == 1, "DB_OPENCATALOG");
}
void UnloadCatalog() {
  Require(DB_UNLOADCATALOG(BenchSession(), "B") == 1, "DB_UNLOADCATALOG");
}

// Appends `rows` records to the empty data file the opening made (the
// layout of its header: ID, NAME, AMOUNT; the record count is taken from
// the file size), then deletes the index files so the next opening builds
// them from the data.
void FillTable(const std::filesystem::path& dir, int table, int rows, int width,
               int deleted_every = 0) {
  const std::filesystem::path data = dir / (Named("T", table) + ".DBF");
  std::string bytes;
  {
    std::ifstream in(data, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Require(!bytes.empty() && bytes.back() == 0x1A, "empty data file");
  bytes.pop_back();
  std::uint64_t x = 88172645463325252u + static_cast<std::uint64_t>(table);
  bytes.reserve(bytes.size() +
                static_cast<std::size_t>(rows) * static_cast<std::size_t>(19 + width));
  for (int i = 1; i <= rows; ++i) {
    const Row row = MakeRow(i, x);
    bytes += (deleted_every != 0 && i % deleted_every == 0) ? '*' : ' ';
    bytes += row.id;
    std::string name = row.name;
    name.resize(static_cast<std::size_t>(width), ' ');
    bytes += name;
    bytes += row.amount;
  }
  bytes += '\x1A';
  std::ofstream(data, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::string index = Named("X", table);
  std::filesystem::remove(dir / (index + "001.NDX"));
  std::filesystem::remove(dir / (index + "002.NDX"));
}

// The same rows in SQLite: a rowid table with a UNIQUE index on the key and
// an index on the name, as the engine keeps two index files.
void FillSqlite(sqlite3* db, int table, int rows, int width, int deleted_every = 0) {
  const std::string name = Named("t", table);
  const std::string create = "CREATE TABLE " + name + "(id INTEGER, name CHAR(" +
                             std::to_string(width) + "), amount NUMERIC(10,2));" +
                             "CREATE UNIQUE INDEX " + name + "_id ON " + name + "(id);" +
                             "CREATE INDEX " + name + "_name ON " + name + "(name);";
  Require(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "create");
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, ("INSERT INTO " + name + " VALUES(?, ?, ?)").c_str(), -1, &insert,
                     nullptr);
  std::uint64_t x = 88172645463325252u + static_cast<std::uint64_t>(table);
  for (int i = 1; i <= rows; ++i) {
    const Row row = MakeRow(i, x);
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_text(insert, 2, row.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 3, std::stod(row.amount));
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (deleted_every != 0) {
    const std::string erase =
        "DELETE FROM " + name + " WHERE id % " + std::to_string(deleted_every) + " = 0";
    sqlite3_exec(db, erase.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

sqlite3* OpenSqlite(const std::filesystem::path& file, Sync sync = Sync::kOff) {
  sqlite3* db = nullptr;
  Require(sqlite3_open(file.c_str(), &db) == SQLITE_OK, "sqlite3_open");
  sqlite3_exec(db, quil::bench::SyncPragmas(sync), nullptr, nullptr, nullptr);
  return db;
}

// ---- Opening an unchanged catalog -----------------------------------------------

const std::filesystem::path& OpenDirectory() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = Scratch("open");
    WriteCatalog(d, kTables, 20);
    OpenCatalog(d);
    UnloadCatalog();
    for (int t = 0; t < kTables; ++t)
      FillTable(d, t, kOpenRows, 20);
    OpenCatalog(d);  // Builds the index files.
    UnloadCatalog();
    return d;
  }();
  return dir;
}

void BM_OpenCatalog_engine(benchmark::State& state) {
  const std::filesystem::path& dir = OpenDirectory();
  for (auto _ : state) {
    OpenCatalog(dir);
    state.PauseTiming();
    UnloadCatalog();
    state.ResumeTiming();
  }
}

void OpenCatalogSqlite(benchmark::State& state, Sync sync) {
  const std::filesystem::path file = Scratch("open_sqlite") / "b.db";
  {
    sqlite3* db = OpenSqlite(file);
    for (int t = 0; t < kTables; ++t)
      FillSqlite(db, t, kOpenRows, 20);
    sqlite3_close(db);
  }
  for (auto _ : state) {
    sqlite3* db = OpenSqlite(file, sync);
    for (int t = 0; t < kTables; ++t) {
      sqlite3_stmt* statement = nullptr;
      const std::string sql = "SELECT id, name, amount FROM " + Named("t", t) + " LIMIT 0";
      Require(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK, "prepare");
      sqlite3_step(statement);
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
  }
}

// ---- Restructuring every table ---------------------------------------------------

void BM_Restructure_engine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path dir = Scratch("restructure");
    WriteCatalog(dir, kTables, 20);
    OpenCatalog(dir);
    UnloadCatalog();
    for (int t = 0; t < kTables; ++t)
      FillTable(dir, t, kRestructureRows, 20);
    OpenCatalog(dir);
    UnloadCatalog();
    WriteCatalog(dir, kTables, 30);
    state.ResumeTiming();
    OpenCatalog(dir);
    state.PauseTiming();
    UnloadCatalog();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTables * kRestructureRows);
}

void RestructureSqlite(benchmark::State& state, Sync sync) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path file = Scratch("restructure_sqlite") / "b.db";
    sqlite3* db = OpenSqlite(file, sync);
    for (int t = 0; t < kTables; ++t)
      FillSqlite(db, t, kRestructureRows, 20);
    state.ResumeTiming();
    for (int t = 0; t < kTables; ++t) {
      const std::string n = Named("t", t);
      const std::string sql =
          "BEGIN; CREATE TABLE new_" + n +
          "(id INTEGER, name CHAR(30), amount NUMERIC(10,2)); INSERT INTO new_" + n +
          " SELECT id, name, amount FROM " + n + "; DROP TABLE " + n + "; ALTER TABLE new_" + n +
          " RENAME TO " + n + "; CREATE UNIQUE INDEX " + n + "_id ON " + n + "(id); CREATE INDEX " +
          n + "_name ON " + n + "(name); COMMIT;";
      Require(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "rebuild");
    }
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTables * kRestructureRows);
}

// ---- Pack and reindex of a million rows --------------------------------------------

// The packed table's files, made once; each iteration works on a copy.
const std::filesystem::path& PackSource() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = Scratch("pack_source");
    WriteCatalog(d, 1, 20);
    OpenCatalog(d);
    UnloadCatalog();
    FillTable(d, 0, kPackRows, 20, /*deleted_every=*/10);
    OpenCatalog(d);  // Builds both index files.
    UnloadCatalog();
    return d;
  }();
  return dir;
}

const std::filesystem::path& SqlitePackSource() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path f = Scratch("pack_sqlite_source") / "b.db";
    sqlite3* db = OpenSqlite(f);
    FillSqlite(db, 0, kPackRows, 20, /*deleted_every=*/10);
    sqlite3_close(db);
    return f;
  }();
  return file;
}

// Opens the copy of the packed table: its table handle.
QXTABLE OpenCopy(const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::copy(PackSource(), dir);
  OpenCatalog(dir);
  const QXTABLE table = DB_OPENTABLE(BenchSession(), "T0");
  Require(table != 0, "DB_OPENTABLE");
  return table;
}

template <typename Work>
void EngineOnCopy(benchmark::State& state, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    const QXTABLE table = OpenCopy(Scratch("pack") / "copy");
    state.ResumeTiming();
    Require(work(BenchSession(), table) == 1, "pack or reindex");
    state.PauseTiming();
    DB_CLOSETABLE(BenchSession(), table);
    UnloadCatalog();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPackRows);
}

void SqliteOnCopy(benchmark::State& state, const char* sql) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path file = Scratch("pack_sqlite") / "b.db";
    std::filesystem::copy_file(SqlitePackSource(), file);
    sqlite3* db = OpenSqlite(file);
    state.ResumeTiming();
    Require(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPackRows);
}

void BM_Pack_engine(benchmark::State& state) {
  EngineOnCopy(state, DB_PACK);
}
void BM_Pack_sqlite(benchmark::State& state) {
  SqliteOnCopy(state, "VACUUM");
}
void BM_Reindex_engine(benchmark::State& state) {
  EngineOnCopy(state, DB_REINDEX);
}
void BM_Reindex_sqlite(benchmark::State& state) {
  SqliteOnCopy(state, "REINDEX");
}

BENCHMARK(BM_OpenCatalog_engine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenCatalogSqlite, full, Sync::kFull)
    ->Name(SqliteName("OpenCatalog", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenCatalogSqlite, off, Sync::kOff)
    ->Name(SqliteName("OpenCatalog", Sync::kOff))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restructure_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RestructureSqlite, full, Sync::kFull)
    ->Name(SqliteName("Restructure", Sync::kFull))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(RestructureSqlite, off, Sync::kOff)
    ->Name(SqliteName("Restructure", Sync::kOff))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Pack_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pack_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Reindex_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Reindex_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
