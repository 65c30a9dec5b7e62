// The table store against SQLite on the same generated rows, in one run:
// a table K C(10) (unique), C C(10) (many equal values), Q N(8) with an
// index on K and one on C, mirrored in SQLite as a rowid table with a UNIQUE
// index on k and an index on c. Each workload runs inside one call scope on
// the engine side (writes held until it ends, as within one exported call)
// and inside one transaction on SQLite's (synchronous=OFF: the engine never
// asks the system to flush either).
//
//   Seek       100,000 random keys found, their row read, against indexed
//              point lookups in one read transaction.
//   Append     100,000 rows appended with both indexes kept, against INSERT.
//   Rewrite    20,000 rows found by key and rewritten with a new C, against
//              UPDATE ... WHERE k = ?.
//   Update10k / Update1M
//              the rewrite workload on tables of 10,000 and 1,000,000 rows:
//              the engine's cost per update must grow with the depth of the
//              trees only.
//
// bench/ratios.py pairs BM_X_engine with BM_X_sqlite and prints the ratio.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/support.h"
#include "storage/storage.h"

namespace {

namespace storage = quil::storage;
using quil::bench::Check;
using quil::bench::Next;
using storage::IndexFormat;
using storage::TableStore;

// Runs seeks, appends and rewrites on a table with two indexes, through TableStore on one side and
// SQLite on the other. MakeRows and MakeChanges depend only on their arguments, and both sides
// pass the same seeds, so they work on equal rows and equal changes. For seeks and rewrites
// FilledStore builds an engine table once and reopens it afterwards, while the SQLite table is
// emptied and filled anew. A key not found is counted in the loop and reported after it as an
// error.
constexpr int kSeeks = 100'000;
constexpr int kAppends = 100'000;
constexpr int kRewrites = 20'000;
constexpr int kSeekRows = 100'000;

std::string PathOf(const std::string& name) {
  static const std::filesystem::path directory = quil::bench::Scratch("table_store");
  return (directory / name).string();
}

struct Row {
  std::string k;  // Ten characters, unique.
  std::string c;  // Ten characters, one of 5,000.
  int q = 0;
};

// Pads with zeros to ten digits: 42 gives 0000000042. The remainder has at most ten digits, so the
// subtraction below cannot go under zero.
std::string Text10(std::uint64_t value) {
  std::string digits = std::to_string(value % 10'000'000'000ull);
  return std::string(10 - digits.size(), '0') + digits;
}

// One of 5,000 values: "C" and nine digits.
std::string EqualValued(std::uint64_t value) {
  std::string text = Text10(value % 5000);
  // No digit is lost: the value is at most 4,999, so the first six places are zeros. 12,345 leaves
  // 2345 and becomes C000002345.
  text[0] = 'C';
  return text;
}

// `count` rows with unique keys in random order: the same on every machine.
std::vector<Row> MakeRows(int count, std::uint64_t seed) {
  std::vector<Row> rows;
  rows.reserve(static_cast<std::size_t>(count));
  // The seed affects c and q only; the keys follow from i alone. Row 0 gets 0000000000, row 1 gets
  // 2654435761, and row 4 gets 0617743044, as 10,617,743,044 is cut to its last ten digits.
  std::uint64_t x = seed;
  for (int i = 0; i < count; ++i) {
    Row row;
    // A multiplier prime to 10^10 makes i -> key one to one; the xorshift
    // value spreads the column of equal values.
    row.k = Text10(static_cast<std::uint64_t>(i) * 2654435761u);
    // Two draws per row, c before q: swapping them or adding a third would change the rows that
    // follow on both sides.
    row.c = EqualValued(Next(x));
    row.q = static_cast<int>(Next(x) % 100'000);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The rows the rewrites pick and the new C each gets.
struct Change {
  // An index into the vector from MakeRows, counted from 0, and not a record number.
  std::size_t row = 0;
  std::string c;
};
// `rows` must not be 0, as it is the divisor. The same row can be picked more than once, so the
// changes have to be applied in order for both sides to end with the same C.
std::vector<Change> MakeChanges(int rows, int count, std::uint64_t seed) {
  std::vector<Change> changes;
  std::uint64_t x = seed;
  for (int i = 0; i < count; ++i) {
    Change change;
    change.row = Next(x) % static_cast<std::uint64_t>(rows);
    change.c = EqualValued(Next(x));
    changes.push_back(std::move(change));
  }
  return changes;
}

// ---- The engine side -------------------------------------------------------

void CreateTable(const std::string& base) {
  // Makes the table file without indexes. EngineAppends adds them before the rows go in,
  // FilledStore after.
  storage::DbfCreator creator(base, storage::MemoVariant::kDbase3);
  Check(creator.AddColumn("K", 'C', 10, 0));
  Check(creator.AddColumn("C", 'C', 10, 0));
  Check(creator.AddColumn("Q", 'N', 8, 0));
  Check(creator.Create());
}

std::unique_ptr<TableStore> OpenStore(const std::string& base, IndexFormat format) {
  quil::StatusOr<std::unique_ptr<TableStore>> store = TableStore::OpenTable(base, format);
  // The status is checked before value() is used. Moving hands the only pointer to the caller, who
  // then owns the store.
  if (!store.ok()) Check(store.status());
  return std::move(store).value();
}

// Prepares the record only; the caller has to follow with AppendRecord.
void PutRow(TableStore& store, const Row& row) {
  store.BlankRecord();
  Check(store.PutRaw("K", row.k));
  Check(store.PutRaw("C", row.c));
  Check(store.PutNumber("Q", row.q));
}

// A table of `rows` with both indexes built from them, made once per name.
std::unique_ptr<TableStore> FilledStore(const std::string& name, IndexFormat format,
                                        const std::vector<Row>& rows) {
  const std::string base = PathOf(name);
  // The data file decides whether to fill. If it exists, `rows` is not looked at, so a name has to
  // stand for the same rows throughout the run.
  if (!std::filesystem::exists(base + ".DBF")) {
    CreateTable(base);
    std::unique_ptr<TableStore> store = OpenStore(base, format);
    storage::CallScope scope;
    for (const Row& row : rows) {
      PutRow(*store, row);
      Check(store->AppendRecord());
    }
    // The indexes are created after the rows, so that they are built in one go instead of growing
    // with each append.
    Check(store->CreateIndex(base + "K", "K").status());
    Check(store->CreateIndex(base + "C", "C").status());
    Check(scope.Finish());
  }
  std::unique_ptr<TableStore> store = OpenStore(base, format);
  // K is listed first, which makes it order 1, the one EngineRewrites selects before finding rows
  // by key.
  Check(store->OpenIndexes(base + "K," + base + "C"));
  return store;
}

void EngineSeeks(benchmark::State& state, IndexFormat format) {
  static const std::vector<Row> rows = MakeRows(kSeekRows, 88172645463325252u);
  // The suffix D or T keeps the NDX and the NTX table apart; under one name the second format
  // would reopen files made for the first.
  std::unique_ptr<TableStore> store =
      FilledStore(std::string("SEEK") + (format == IndexFormat::kNdx ? "D" : "T"), format, rows);
  // Drawn ahead of the loop, so the timing holds no random number work. SqliteSeeks draws the same
  // positions from the same seed.
  std::vector<std::size_t> picks;
  std::uint64_t x = 2463534242u;
  for (int i = 0; i < kSeeks; ++i)
    picks.push_back(Next(x) % rows.size());
  std::uint64_t missing = 0;
  for (auto _ : state) {
    storage::CallScope scope;
    for (std::size_t pick : picks) {
      quil::StatusOr<bool> found = store->FindKey(rows[pick].k);
      if (!found.ok() || !found.value()) ++missing;
      benchmark::DoNotOptimize(store->GetRaw(2));
    }
  }
  if (missing != 0) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kSeeks);
}

void EngineAppends(benchmark::State& state, IndexFormat format) {
  static const std::vector<Row> rows = MakeRows(kAppends, 1181783497276652981u);
  const std::string base =
      PathOf(std::string("APPEND") + (format == IndexFormat::kNdx ? "D" : "T"));
  for (auto _ : state) {
    state.PauseTiming();
    // Begins again with an empty table, so that iterations are alike. The two indexes exist before
    // the first row, and the appends have to keep both up to date.
    CreateTable(base);
    std::unique_ptr<TableStore> store = OpenStore(base, format);
    Check(store->CreateIndex(base + "K", "K").status());
    Check(store->CreateIndex(base + "C", "C").status());
    state.ResumeTiming();
    storage::CallScope scope;
    for (const Row& row : rows) {
      PutRow(*store, row);
      Check(store->AppendRecord());
    }
    // Ends the writes inside the timed part, and before the store is destroyed below.
    Check(scope.Finish());
    state.PauseTiming();
    // Frees the store with the clock stopped, so that its teardown is not counted and it is gone
    // when CreateTable makes the table again.
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

void EngineRewrites(benchmark::State& state, IndexFormat format, const std::string& name,
                    int table_rows) {
  // Keyed by table size, so the NDX and NTX runs of one size share their rows. operator[] adds an
  // empty vector for a new size, which the test below takes as the sign to fill it.
  static std::map<int, std::vector<Row>> made;
  std::vector<Row>& rows = made[table_rows];
  if (rows.empty())
    rows = MakeRows(table_rows, 7477362397363739u + static_cast<unsigned>(table_rows));
  std::unique_ptr<TableStore> store =
      FilledStore(name + (format == IndexFormat::kNdx ? "D" : "T"), format, rows);
  Check(store->SetOrder(1));
  // Restarts at 977 on entry and goes up by one per iteration: five iterations use 977 to 981,
  // here and in SqliteRewrites.
  std::uint64_t seed = 977;
  std::uint64_t missing = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<Change> changes = MakeChanges(table_rows, kRewrites, seed++);
    state.ResumeTiming();
    storage::CallScope scope;
    for (const Change& change : changes) {
      quil::StatusOr<bool> found = store->FindKey(rows[change.row].k);
      if (!found.ok() || !found.value()) {
        // Without a match there is no row to change, so the write is skipped.
        ++missing;
        continue;
      }
      // Only C changes, so the keys in `rows` still match the table in later iterations and in
      // later entries, which reuse it.
      Check(store->PutRaw("C", change.c));
      Check(store->RewriteCurrent());
    }
    Check(scope.Finish());
  }
  if (missing != 0) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kRewrites);
}

// ---- The SQLite side -------------------------------------------------------

class SqliteDb : public quil::bench::SqliteDb {
 public:
  explicit SqliteDb(const std::string& name) : quil::bench::SqliteDb(PathOf(name)) {}

  // A fresh table t with its two indexes.
  void Reset() {
    // Dropping the table drops its indexes too, so tk and tc can be created again.
    Exec("DROP TABLE IF EXISTS t");
    Exec("CREATE TABLE t(k TEXT, c TEXT, q INTEGER)");
    // The indexes come before the rows, so Insert pays for keeping them, as the engine's appends
    // do.
    Exec("CREATE UNIQUE INDEX tk ON t(k)");
    Exec("CREATE INDEX tc ON t(c)");
  }
  void Insert(const std::vector<Row>& rows) {
    sqlite3_stmt* insert = Prepare("INSERT INTO t(k, c, q) VALUES(?, ?, ?)");
    Exec("BEGIN");
    for (const Row& row : rows) {
      sqlite3_bind_text(insert, 1, row.k.data(), static_cast<int>(row.k.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, row.c.data(), static_cast<int>(row.c.size()), SQLITE_STATIC);
      sqlite3_bind_int(insert, 3, row.q);
      // A duplicate k would break the UNIQUE index and end the program here.
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    Exec("COMMIT");
    sqlite3_finalize(insert);
  }
};

void SqliteSeeks(benchmark::State& state) {
  static const std::vector<Row> rows = MakeRows(kSeekRows, 88172645463325252u);
  // Both seek pairs use this one file; Reset clears what an earlier entry left in it.
  SqliteDb db("seek.db");
  db.Reset();
  db.Insert(rows);
  std::vector<std::size_t> picks;
  std::uint64_t x = 2463534242u;
  for (int i = 0; i < kSeeks; ++i)
    picks.push_back(Next(x) % rows.size());
  sqlite3_stmt* select = db.Prepare("SELECT c, q FROM t WHERE k = ?");
  std::uint64_t missing = 0;
  for (auto _ : state) {
    db.Exec("BEGIN");
    for (std::size_t pick : picks) {
      const std::string& k = rows[pick].k;
      sqlite3_bind_text(select, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      if (sqlite3_step(select) != SQLITE_ROW) ++missing;
      benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
      sqlite3_reset(select);
    }
    db.Exec("COMMIT");
  }
  sqlite3_finalize(select);
  if (missing != 0) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kSeeks);
}

void SqliteAppends(benchmark::State& state) {
  static const std::vector<Row> rows = MakeRows(kAppends, 1181783497276652981u);
  SqliteDb db("append.db");
  for (auto _ : state) {
    state.PauseTiming();
    db.Reset();
    state.ResumeTiming();
    // The timed part covers preparing the statement, BEGIN, the inserts and COMMIT, as all of it
    // is inside Insert.
    db.Insert(rows);
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

void SqliteRewrites(benchmark::State& state, const std::string& name, int table_rows) {
  // This map is separate from the one in EngineRewrites, but the same size and seed give equal
  // rows.
  static std::map<int, std::vector<Row>> made;
  std::vector<Row>& rows = made[table_rows];
  if (rows.empty())
    rows = MakeRows(table_rows, 7477362397363739u + static_cast<unsigned>(table_rows));
  SqliteDb db(name + ".db");
  db.Reset();
  db.Insert(rows);
  // Prepared after Reset, since it needs the table t to exist.
  sqlite3_stmt* update = db.Prepare("UPDATE t SET c = ? WHERE k = ?");
  std::uint64_t seed = 977;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<Change> changes = MakeChanges(table_rows, kRewrites, seed++);
    state.ResumeTiming();
    db.Exec("BEGIN");
    for (const Change& change : changes) {
      const std::string& k = rows[change.row].k;
      // Both texts are bound again before each step, so no step reads from the previous
      // iteration's `changes`, which are gone by then.
      sqlite3_bind_text(update, 1, change.c.data(), static_cast<int>(change.c.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(update, 2, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      if (sqlite3_step(update) != SQLITE_DONE) std::abort();
      sqlite3_reset(update);
    }
    db.Exec("COMMIT");
  }
  sqlite3_finalize(update);
  state.SetItemsProcessed(state.iterations() * kRewrites);
}

// ---- The pairs --------------------------------------------------------------

void BM_StoreSeekNdx_engine(benchmark::State& state) {
  EngineSeeks(state, IndexFormat::kNdx);
}
void BM_StoreSeekNdx_sqlite(benchmark::State& state) {
  SqliteSeeks(state);
}
void BM_StoreSeekNtx_engine(benchmark::State& state) {
  EngineSeeks(state, IndexFormat::kNtx);
}
// The SQLite work does not depend on the index format, so the NDX and the NTX pair run the same
// function.
void BM_StoreSeekNtx_sqlite(benchmark::State& state) {
  SqliteSeeks(state);
}
void BM_StoreAppendNdx_engine(benchmark::State& state) {
  EngineAppends(state, IndexFormat::kNdx);
}
void BM_StoreAppendNdx_sqlite(benchmark::State& state) {
  SqliteAppends(state);
}
void BM_StoreAppendNtx_engine(benchmark::State& state) {
  EngineAppends(state, IndexFormat::kNtx);
}
void BM_StoreAppendNtx_sqlite(benchmark::State& state) {
  SqliteAppends(state);
}
void BM_StoreRewriteNdx_engine(benchmark::State& state) {
  EngineRewrites(state, IndexFormat::kNdx, "REWRITE", 100'000);
}
void BM_StoreRewriteNdx_sqlite(benchmark::State& state) {
  SqliteRewrites(state, "rewrite", 100'000);
}
void BM_StoreRewriteNtx_engine(benchmark::State& state) {
  EngineRewrites(state, IndexFormat::kNtx, "REWRITE", 100'000);
}
void BM_StoreRewriteNtx_sqlite(benchmark::State& state) {
  SqliteRewrites(state, "rewrite", 100'000);
}
void BM_StoreUpdate10kNdx_engine(benchmark::State& state) {
  EngineRewrites(state, IndexFormat::kNdx, "U10K", 10'000);
}
void BM_StoreUpdate10kNdx_sqlite(benchmark::State& state) {
  SqliteRewrites(state, "u10k", 10'000);
}
// A hundred times the rows of the 10k pair with the same number of rewrites, so comparing the item
// rates of the two shows what the larger table costs.
void BM_StoreUpdate1MNdx_engine(benchmark::State& state) {
  EngineRewrites(state, IndexFormat::kNdx, "U1M", 1'000'000);
}
void BM_StoreUpdate1MNdx_sqlite(benchmark::State& state) {
  SqliteRewrites(state, "u1m", 1'000'000);
}
void BM_StoreUpdate10kNtx_engine(benchmark::State& state) {
  EngineRewrites(state, IndexFormat::kNtx, "U10K", 10'000);
}
void BM_StoreUpdate10kNtx_sqlite(benchmark::State& state) {
  SqliteRewrites(state, "u10k", 10'000);
}
void BM_StoreUpdate1MNtx_engine(benchmark::State& state) {
  EngineRewrites(state, IndexFormat::kNtx, "U1M", 1'000'000);
}
void BM_StoreUpdate1MNtx_sqlite(benchmark::State& state) {
  SqliteRewrites(state, "u1m", 1'000'000);
}

// Fixed iteration counts: five iterations make 500,000 seeks or 100,000 rewrites per benchmark,
// three make 300,000 appends.
BENCHMARK(BM_StoreSeekNdx_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreSeekNdx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreSeekNtx_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreSeekNtx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreAppendNdx_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreAppendNdx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreAppendNtx_engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreAppendNtx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreRewriteNdx_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreRewriteNdx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreRewriteNtx_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreRewriteNtx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreUpdate10kNdx_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreUpdate10kNdx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreUpdate1MNdx_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreUpdate1MNdx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreUpdate10kNtx_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreUpdate10kNtx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreUpdate1MNtx_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreUpdate1MNtx_sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
