// A full ordered walk: the engine and SQLite on the same generated rows, in
// one run. The table WALK has ID C(10) (the primary key), NAME C(20) (an
// index) and QTY N(8); the engine walks it in NAME order through the
// exports a program calls (DB_SETORDER, DB_GETFIRSTROW, DB_GETNEXTROW,
// DB_GETTEXT, DB_GETINT), SQLite runs SELECT name, qty FROM walk ORDER BY
// name over an index on name and reads both columns of every row, inside
// one read transaction, at synchronous=FULL (BM_OrderedWalk_sqlite) and OFF
// (BM_OrderedWalk_sqliteoff).
//
// bench/ratios.py pairs BM_X_engine with BM_X_sqlite and prints the ratio.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/support.h"
#include "frame/frame.h"
#include "include/quilbase.h"
#include "query/query.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace {

namespace schema = quil::schema;
namespace query = quil::query;
namespace storage = quil::storage;
using quil::bench::Check;
using quil::bench::Next;
using quil::bench::SqliteName;
using quil::bench::Sync;

// Both sides compare the rows of each pass with this count, and it scales the items processed per
// iteration.
constexpr int kRows = 100'000;

// The local static calls Scratch once, on first use, so the engine's files and both SQLite
// databases land in the same directory.
const std::string& Directory() {
  static const std::string directory = quil::bench::Scratch("ordered_walk").string();
  return directory;
}

struct Row {
  std::string id;
  std::string name;
  int qty = 0;
};

// Built once, on first use, and kept until the program ends. The constant seed and the fixed order
// of draws, twenty for the name and then one for the quantity, give the same rows on each run;
// reordering the draws changes the data.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> out;
    std::uint64_t x = 88172645463325252u;
    for (int i = 0; i < kRows; ++i) {
      Row row;
      char id[16];
      // Zero padding fills the ten characters of ID exactly (i = 42 gives 0000000042), so the ids
      // sort as text in the order they are generated.
      std::snprintf(id, sizeof id, "%010d", i);
      row.id = id;
      for (int c = 0; c < 20; ++c)
        row.name.push_back(static_cast<char>('A' + Next(x) % 26));
      // At most 99999, five digits, which fits the eight-wide QTY column.
      row.qty = static_cast<int>(Next(x) % 100000);
      out.push_back(std::move(row));
    }
    return out;
  }();
  return rows;
}

// The engine's table: a catalog record, the table's files written through
// the table store, and a table handle opened by the record's open steps.
class EngineTable {
 public:
  // The order of steps matters: the session comes first, then the catalog and its definitions,
  // then the files written from those definitions, and last the handle that opens them.
  EngineTable() {
    user_ = DB_INIT("BENCH", 0);
    DB_ENABLEERRORHANDLING(user_, 0);
    auto record = std::make_unique<schema::CatalogRecord>();
    Check(schema::StartCatalog(*record, "BENCH", Directory() + "/BENCH.SC"));
    // Taken before the move below; moving the unique_ptr hands over ownership and leaves the
    // record at the same address.
    schema::CatalogRecord& cat = *record;
    catalog_ = quil::frame::GlobalHandles().Add(std::move(record));
    table_def_ = schema::AddBaseTable(cat, "WALK", "WALK.DBF", "WK",
                                      schema::kFormatDbase4 + 256 * schema::kIndexNdx, std::nullopt)
                     .value();
    Check(schema::AddColumn(*table_def_, "ID", 1, 10, 0, "", 1));
    Check(schema::AddColumn(*table_def_, "NAME", 1, 20, 0, "", 2));
    Check(schema::AddColumn(*table_def_, "QTY", 2, 8, 0, "", 3));
    Check(schema::SetPrimaryKey(*table_def_, "ID"));
    Check(schema::AddIndex(*table_def_, "", "NAME"));
    // Must precede WriteFiles, which builds each index file's name from the index's number.
    table_def_->NumberIndexes();
    WriteFiles(cat);

    // Covers the direct calls into the query and storage layers; it is finished and checked before
    // the exported DB_SETORDER runs.
    storage::CallScope scope(user_);
    quil::frame::Session& session = *quil::frame::FindSession(user_);
    table_ = query::NewTableHandle(session, *table_def_).value();
    Check(quil::frame::GlobalHandles().Find<query::OpenTable>(table_)->OpenIndexes());
    session.open_tables().Append(table_);
    Check(scope.Finish());
    // Set once for all walks, as the benchmark itself never chooses an order. A refusal aborts,
    // since a walk in another order would not match the SQLite query.
    if (DB_SETORDER(user_, table_, "Name") != 1) std::abort();
  }
  // Undoes the constructor backwards: the table handle, then the catalog record, then the session
  // that the close still looks up.
  ~EngineTable() {
    (void)query::CloseTableHandle(*quil::frame::FindSession(user_), table_);
    quil::frame::GlobalHandles().Remove(catalog_);
    DB_EXIT(user_);
  }

  QXUSER user() const { return user_; }
  QXTABLE table() const { return table_; }

 private:
  // The columns here repeat the names, types and widths given to AddColumn in the constructor;
  // change both together.
  void WriteFiles(const schema::CatalogRecord& cat) {
    const std::string stem = Directory() + "/WALK";
    storage::DbfCreator creator(stem, storage::MemoVariant::kDbase4);
    Check(creator.AddColumn("ID", 'C', 10, 0));
    Check(creator.AddColumn("NAME", 'C', 20, 0));
    Check(creator.AddColumn("QTY", 'N', 8, 0));
    Check(creator.Create());
    auto store = storage::TableStore::OpenTable(stem, storage::IndexFormat::kNdx);
    Check(store.status());
    storage::CallScope scope;
    for (const Row& row : Rows()) {
      store.value()->BlankRecord();
      Check(store.value()->PutRaw("ID", row.id));
      Check(store.value()->PutRaw("NAME", row.name));
      Check(store.value()->PutNumber("QTY", row.qty));
      Check(store.value()->AppendRecord());
    }
    // Indexes are built after the last append, over the full table, with file stem and key
    // expression taken from the same definition the handle is later opened from.
    for (const auto& index : table_def_->indexes()) {
      Check(store.value()
                ->CreateIndex(schema::IndexFileStem(cat, *table_def_, index->number),
                              schema::IndexKeyExpression(*index).value())
                .status());
    }
    Check(scope.Finish());
  }

  QXUSER user_ = 0;
  quil::frame::Handle catalog_ = 0;
  // Points to the definition added to the catalog record; this class never deletes it.
  schema::TableDef* table_def_ = nullptr;
  QXTABLE table_ = 0;
};

void BM_OrderedWalk_engine(benchmark::State& state) {
  // Static, so the load happens on the first call only and stays outside the timed loop.
  static EngineTable table;
  // Needs 64 bits: quantities average about 50,000, so one pass over 100,000 rows adds about
  // 5,000,000,000.
  std::int64_t sum = 0;
  for (auto _ : state) {
    std::uint8_t found = 0;
    char name[32];
    std::int32_t qty = 0;
    int rows = 0;
    DB_GETFIRSTROW(table.user(), table.table(), &found);
    while (found == 1) {
      DB_GETTEXT(table.user(), table.table(), "NAME", name);
      DB_GETINT(table.user(), table.table(), "QTY", &qty);
      sum += qty + name[0];
      ++rows;
      DB_GETNEXTROW(table.user(), table.table(), &found);
    }
    // The loop ends on any value of found but 1, so a walk that stops early shows up only in this
    // count.
    if (rows != kRows) state.SkipWithError("the walk missed rows");
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void OrderedWalkSqlite(benchmark::State& state, Sync sync) {
  sqlite3* db = nullptr;
  // Each mode has its own file, so the second run does not meet the table created by the first.
  const std::string file = Directory() + (sync == Sync::kFull ? "/walk_full.db" : "/walk_off.db");
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, quil::bench::SyncPragmas(sync), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE walk(id TEXT PRIMARY KEY, name TEXT, qty INTEGER);", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO walk VALUES(?, ?, ?)", -1, &insert, nullptr);
  for (const Row& row : Rows()) {
    // SQLITE_STATIC makes SQLite use the bytes without copying them, which holds because Rows()
    // outlives the statement.
    sqlite3_bind_text(insert, 1, row.id.data(), static_cast<int>(row.id.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, row.qty);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT; CREATE INDEX walk_name ON walk(name);", nullptr, nullptr, nullptr);

  std::int64_t sum = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    // Prepared anew in each pass, so the measured time includes compiling the query and the
    // transaction around it.
    sqlite3_prepare_v2(db, "SELECT name, qty FROM walk ORDER BY name", -1, &select, nullptr);
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      // The pointer is valid only until the next step, so the first character is used at once.
      const unsigned char* name = sqlite3_column_text(select, 0);
      sum += sqlite3_column_int(select, 1) + name[0];
      ++rows;
    }
    sqlite3_finalize(select);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rows != kRows) state.SkipWithError("the select missed rows");
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// With a fixed count the library does not call the function again to search for a suitable number
// of iterations.
BENCHMARK(BM_OrderedWalk_engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OrderedWalkSqlite, full, Sync::kFull)
    ->Name(SqliteName("OrderedWalk", Sync::kFull))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(OrderedWalkSqlite, off, Sync::kOff)
    ->Name(SqliteName("OrderedWalk", Sync::kOff))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
