// Index builds and seeks: the engine and SQLite on the same generated rows,
// in one run. bench/ratios.py pairs BM_X_engine with BM_X_sqlite.
//
// Builds: 1,000,000 rows with a character key (width 10) and a numeric key
// (N(12,2)); the engine scans the data file with 32 KiB reads (as the table
// store's read cache does), feeds the key sorter and builds the NDX or NTX
// file inside one call scope; SQLite runs CREATE INDEX over a table holding
// the same values. Seeks: 100,000 random keys looked up in the built
// character index, against indexed point lookups in one read transaction.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "bench/support.h"
#include "storage/storage.h"

namespace {

namespace fs = std::filesystem;
using quil::Status;
using quil::StatusOr;
using quil::bench::Next;
using quil::storage::CompiledKey;
using quil::storage::IndexFile;

// Feeds one set of generated rows to both sides: Rows makes them in memory, TablePath writes them
// to a DBF file for the engine and OpenFilledSqlite to a database file for SQLite, each once per
// run at its first use. BuildIndex is the engine's whole build and serves both the timed builds
// and the index that the seeks look into. The templates take the index class as a parameter, so
// the two formats run the same code. The benchmark functions near the end only pick format, column
// and extension.
constexpr int kRows = 1'000'000;
constexpr int kSeeks = 100'000;
// BuildIndex rounds this down to whole records, so that none is split between two reads: 32,768 /
// 23 gives 1,424 records, or 32,752 bytes.
constexpr std::size_t kReadBytes = 32768;

struct Row {
  std::string text;    // Ten digits.
  std::string number;  // Twelve characters, two decimals, right-aligned.
  double value = 0;
};

// The same rows on every machine: xorshift64.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> out;
    out.reserve(kRows);
    std::uint64_t x = 88172645463325252u;
    for (int i = 0; i < kRows; ++i) {
      Next(x);
      Row row;
      // The remainder runs from 0 to 8,999,999,999, so the sum has ten digits without padding. Two
      // rows may draw the same key.
      row.text = std::to_string(1'000'000'000 + x % 9'000'000'000);
      const long long cents = static_cast<long long>((x >> 20) % 100'000'000);
      char buffer[32];
      // 12,345 cents become 123.45 with six spaces in front. The largest amount, 999999.99, takes
      // nine of the twelve characters.
      std::snprintf(buffer, sizeof buffer, "%12.2f", static_cast<double>(cents) / 100);
      row.number = buffer;
      row.value = static_cast<double>(cents) / 100;
      out.push_back(std::move(row));
    }
    return out;
  }();
  return rows;
}

const fs::path& Dir() {
  static const fs::path dir = quil::bench::Scratch("index");
  return dir;
}

// Stores the low byte first, as DBF headers do: 97 becomes 0x61, 0x00. Both `at` and `at + 1` must
// lie inside the string.
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// ROWS.DBF: K C(10), N N(12,2), written once.
const std::string& TablePath() {
  static const std::string path = [] {
    const std::string base = (Dir() / "ROWS").string();
    // 97 bytes: a fixed part of 32, a descriptor of 32 for each of the two columns, and the
    // closing 0x0D. Starting from zeros leaves unset fields and the rest of the column names at 0.
    std::string header(32 + 2 * 32 + 1, '\0');
    header[0] = 0x03;
    const std::uint32_t count = kRows;
    std::memcpy(&header[4], &count, 4);
    Put16(header, 8, static_cast<std::uint16_t>(header.size()));
    // The record length is 23: a deletion mark, ten characters for K and twelve for N. It must
    // agree with the records written below, whose leading space means not deleted.
    Put16(header, 10, 1 + 10 + 12);
    std::memcpy(&header[32], "K", 1);
    header[32 + 11] = 'C';
    header[32 + 16] = 10;
    std::memcpy(&header[64], "N", 1);
    header[64 + 11] = 'N';
    header[64 + 16] = 12;
    header[64 + 17] = 2;
    header[96] = 0x0D;
    FILE* f = std::fopen((base + ".DBF").c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    for (const Row& row : Rows()) {
      const std::string record = " " + row.text + row.number;
      std::fwrite(record.data(), 1, record.size(), f);
    }
    std::fputc(0x1A, f);
    std::fclose(f);
    return base;
  }();
  return path;
}

// The engine side of a build: scan, sort, build, write back.
template <typename T>
Status BuildIndex(const std::string& index_path, const char* expression) {
  // Declared first so that it is destroyed last, after the index and the table. An early return
  // leaves it without Finish.
  quil::storage::CallScope scope;
  quil::storage::DbfTable table;
  QUIL_RETURN_IF_ERROR(table.Init(TablePath()));
  QUIL_RETURN_IF_ERROR(table.Open());
  const std::vector<quil::storage::KeyField> fields = quil::storage::KeyFieldsOf(table.columns());
  StatusOr<CompiledKey> key = quil::storage::CompileKey(expression, fields, table);
  if (!key.ok()) return key.status();
  T index;
  QUIL_RETURN_IF_ERROR(index.Create(index_path, expression, key.value()));
  QUIL_RETURN_IF_ERROR(index.Open());
  std::unique_ptr<quil::storage::KeySorter> sorter = index.CreateSorter();

  const std::size_t length = table.record_length();
  const std::size_t per_read = kReadBytes / length;
  std::vector<std::uint8_t> buffer(per_read * length);
  std::uint32_t record = 0;
  for (std::uint64_t at = table.header_length();; at += buffer.size()) {
    QUIL_RETURN_IF_ERROR(table.ReadAt(static_cast<std::int64_t>(at), buffer));
    // The last read comes up short. After 702 full reads 352 records remain, and 8,097 bytes / 23
    // gives 352, as the division drops the end-of-file byte. Fewer than 1,424 records ends the
    // loop; after an exact multiple, one more read would find none and end it too.
    const std::size_t whole = table.transferred() / length;
    for (std::size_t i = 0; i < whole; ++i) {
      const auto row = std::span<const std::uint8_t>(buffer).subspan(i * length, length);
      // Record numbers start at 1 and follow the file order, so the count must go up for each
      // record, whatever its key.
      QUIL_RETURN_IF_ERROR(sorter->Add(++record, quil::storage::EvaluateKey(key.value(), row)));
    }
    if (whole < per_read) break;
  }
  // Build runs once the sorter has all keys. Finish comes after both files are closed, and its
  // status is returned so that a failure at the end reaches the caller.
  QUIL_RETURN_IF_ERROR(index.Build(*sorter));
  QUIL_RETURN_IF_ERROR(index.Close());
  QUIL_RETURN_IF_ERROR(table.Close());
  return scope.Finish();
}

template <typename T>
void EngineBuild(benchmark::State& state, const char* extension, const char* expression) {
  // Makes the rows and the table before the clock starts; later calls only return the path.
  TablePath();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string index_path = (Dir() / "BUILD").string();
    // BuildIndex takes the path without extension, while the file on disk carries one. Removing a
    // file that is not there is no error, as in the first iteration.
    fs::remove(index_path + extension);
    state.ResumeTiming();
    if (Status built = BuildIndex<T>(index_path, expression); !built.ok()) {
      state.SkipWithError(built.message().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// A table t(k TEXT, n REAL) holding the rows, without an index.
sqlite3* OpenFilledSqlite() {
  // The file is filled once, but each call opens a connection of its own, which the caller must
  // close.
  static const std::string file = [] {
    const std::string path = (Dir() / "ref.db").string();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; CREATE TABLE t(k TEXT, n REAL);", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &insert, nullptr);
    for (const Row& row : Rows()) {
      sqlite3_bind_text(insert, 1, row.text.data(), static_cast<int>(row.text.size()),
                        SQLITE_STATIC);
      sqlite3_bind_double(insert, 2, row.value);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
  }();
  // The settings below belong to a connection and not to the file, so they are given again on each
  // open. A negative cache_size counts KiB.
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // No syncs and a 16 MiB cache, as the engine writes without syncing
  // through a 16 MiB page cache.
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-16384;",
               nullptr, nullptr, nullptr);
  return db;
}

void SqliteBuild(benchmark::State& state, const char* column) {
  sqlite3* db = OpenFilledSqlite();
  const std::string create = std::string("CREATE INDEX ti ON t(") + column + ")";
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_exec(db, "DROP INDEX IF EXISTS ti", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      // Leaves the loop but not the function, so that the index is dropped and the connection
      // closed even after an error.
      break;
    }
  }
  sqlite3_exec(db, "DROP INDEX IF EXISTS ti", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_NdxBuildCharacter_engine(benchmark::State& state) {
  EngineBuild<quil::storage::NdxIndex>(state, ".NDX", "K");
}
void BM_NdxBuildCharacter_sqlite(benchmark::State& state) {
  SqliteBuild(state, "k");
}
void BM_NdxBuildNumber_engine(benchmark::State& state) {
  EngineBuild<quil::storage::NdxIndex>(state, ".NDX", "N");
}
void BM_NdxBuildNumber_sqlite(benchmark::State& state) {
  SqliteBuild(state, "n");
}
void BM_NtxBuildCharacter_engine(benchmark::State& state) {
  EngineBuild<quil::storage::NtxIndex>(state, ".NTX", "K");
}
// The same SQLite work as for NDX, under a second name so that each engine benchmark has a
// partner.
void BM_NtxBuildCharacter_sqlite(benchmark::State& state) {
  SqliteBuild(state, "k");
}
void BM_NtxBuildNumber_engine(benchmark::State& state) {
  EngineBuild<quil::storage::NtxIndex>(state, ".NTX", "N");
}
void BM_NtxBuildNumber_sqlite(benchmark::State& state) {
  SqliteBuild(state, "n");
}

// The keys the seeks look for: rows picked at random, the same for both.
const std::vector<const Row*>& SeekRows() {
  static const std::vector<const Row*> picked = [] {
    std::vector<const Row*> out;
    std::uint64_t x = 2463534242u;
    for (int i = 0; i < kSeeks; ++i) {
      Next(x);
      // The pointers stay valid because the vector behind Rows() is static and not changed once
      // filled. A row may be picked twice.
      out.push_back(&Rows()[x % kRows]);
    }
    return out;
  }();
  return picked;
}

template <typename T>
void EngineSeeks(benchmark::State& state, const char* extension) {
  const std::string index_path = (Dir() / "SEEK").string() + extension;
  const std::string base = (Dir() / "SEEK").string();
  // SEEK is a file apart from BUILD, which the build benchmarks delete. Once built, it is kept for
  // later entries.
  if (!fs::exists(index_path)) {
    if (Status built = BuildIndex<T>(base, "K"); !built.ok()) {
      state.SkipWithError(built.message().c_str());
      return;
    }
  }
  T index;
  // Describes the keys by hand to match column K, C(10), in place of compiling the expression
  // against the table.
  CompiledKey key;
  key.type = 'C';
  key.length = 10;
  if (!index.Init(base).ok() || !index.SetKey(key).ok() || !index.Open().ok()) {
    state.SkipWithError("cannot open the index");
    return;
  }
  std::uint64_t missing = 0;
  for (auto _ : state) {
    quil::storage::CallScope scope;  // One call, as one read transaction.
    for (const Row* row : SeekRows()) {
      StatusOr<std::uint32_t> found = index.Seek(row->text);
      // Zero cannot be a record, as BuildIndex numbers from 1, so it counts as not found. The keys
      // were taken from the table's own rows, which makes even one miss an error.
      if (!found.ok() || found.value() == 0) ++missing;
    }
  }
  if (missing != 0) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kSeeks);
}

void SqliteSeeks(benchmark::State& state) {
  sqlite3* db = OpenFilledSqlite();
  // The index stays in the database file, hence IF NOT EXISTS for a second entry. Its name differs
  // from ti, which SqliteBuild drops.
  sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS tk ON t(k)", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  // An index entry holds the rowid, so the lookup is answered from the index alone, like Seek,
  // which returns just a record number.
  sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE k = ?", -1, &select, nullptr);
  std::uint64_t missing = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Row* row : SeekRows()) {
      sqlite3_bind_text(select, 1, row->text.data(), static_cast<int>(row->text.size()),
                        SQLITE_STATIC);
      if (sqlite3_step(select) != SQLITE_ROW) ++missing;
      sqlite3_reset(select);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  // sqlite3_close refuses while a statement is still open, so the statement is finalized first.
  sqlite3_finalize(select);
  sqlite3_close(db);
  if (missing != 0) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kSeeks);
}

void BM_NdxSeek_engine(benchmark::State& state) {
  EngineSeeks<quil::storage::NdxIndex>(state, ".NDX");
}
void BM_NdxSeek_sqlite(benchmark::State& state) {
  SqliteSeeks(state);
}
void BM_NtxSeek_engine(benchmark::State& state) {
  EngineSeeks<quil::storage::NtxIndex>(state, ".NTX");
}
void BM_NtxSeek_sqlite(benchmark::State& state) {
  SqliteSeeks(state);
}

// Fixed counts keep the library from choosing its own: three builds of a million rows, or five
// iterations of 100,000 seeks, per benchmark.
BENCHMARK(BM_NdxBuildCharacter_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NdxBuildCharacter_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NdxBuildNumber_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NdxBuildNumber_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NtxBuildCharacter_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NtxBuildCharacter_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NtxBuildNumber_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NtxBuildNumber_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NdxSeek_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NdxSeek_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NtxSeek_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NtxSeek_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
