// Derived tables against the same SQL in SQLite, on the same generated rows
// in one run: PARENT has 100,000 rows (PID C(7) the primary key, NAME C(10),
// GRP N(4) with an index, GRP in 0..999) and CHILD 100,000 rows (CID C(7)
// the primary key, PID C(7) a foreign key to PARENT drawn at random, so
// about a third of the parents have no child, QTY N(6)).
//
//   NJoin           CHILD NJOIN PARENT, every row walked and two columns
//                   read; SELECT ... FROM child JOIN parent USING the key.
//   LoJoin          PARENT LOJOIN CHILD, the same; LEFT JOIN over an index
//                   on child.pid.
//   RestrictIndexed PARENT RESTRICT ( GRP = 17 ), about 100 rows through the
//                   GRP index; SELECT ... WHERE grp = 17 over an index.
//
// A join costs one key search per left row, so these run in n log n; a
// nested loop would not finish here. SQLite reads one database file inside
// one read transaction, through a connection at synchronous=FULL
// (BM_X_sqlite) and one at synchronous=OFF (BM_X_sqliteoff); bench/ratios.py
// prints the ratios.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/support.h"
#include "include/quilbase.h"

namespace {

using quil::bench::Next;
using quil::bench::Require;
using quil::bench::Scratch;
using quil::bench::SqliteName;
using quil::bench::Sync;

constexpr int kParents = 100'000;
constexpr int kChildren = 100'000;
constexpr int kGroups = 1000;

void Ignore(const char*) {}

std::string Numbered(char letter, int number, int digits) {
  std::string text = std::to_string(number);
  return std::string(1, letter) + std::string(static_cast<std::size_t>(digits) - text.size(), '0') +
         text;
}

void Exec(sqlite3* db, const char* sql) {
  Require(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
}

struct World {
  QXUSER user = 0;
  QXTABLE njoin = 0;
  QXTABLE lojoin = 0;
  QXTABLE restrict_indexed = 0;
  sqlite3* sql = nullptr;      // synchronous=FULL; it loads the rows.
  sqlite3* sql_off = nullptr;  // synchronous=OFF, opened on the loaded file.

  sqlite3* Connection(Sync sync) const { return sync == Sync::kFull ? sql : sql_off; }
};

void DefineCatalog(QXUSER user, const std::string& file) {
  const QXCATALOG catalog = DB_CREATECATALOG(user, "BENCH", file.c_str());
  const uint16_t format = QXFormat_dBase4 + 256 * QXIndex_NDX;
  const QXTABLEDEF parent =
      DB_DEFINETABLE(user, catalog, "PARENT", "PARENT.DBF", "PA", format, nullptr);
  DB_DEFINECOLUMN(user, parent, "PID", QXType_Character, 7, 0, "", 1);
  DB_DEFINECOLUMN(user, parent, "NAME", QXType_Character, 10, 0, "", 2);
  DB_DEFINECOLUMN(user, parent, "GRP", QXType_Numeric, 4, 0, "", 3);
  DB_DEFINEPK(user, parent, "PID");
  DB_DEFINEINDEX(user, parent, "GRP");
  const QXTABLEDEF child =
      DB_DEFINETABLE(user, catalog, "CHILD", "CHILD.DBF", "CH", format, nullptr);
  DB_DEFINECOLUMN(user, child, "CID", QXType_Character, 7, 0, "", 1);
  DB_DEFINECOLUMN(user, child, "PID", QXType_Character, 7, 0, "", 2);
  DB_DEFINECOLUMN(user, child, "QTY", QXType_Numeric, 6, 0, "", 3);
  DB_DEFINEPK(user, child, "CID");
  DB_DEFINEFK(user, child, "PID", "PARENT", 0);
  Require(DB_WRITECATALOG(user, catalog) == 1, "write catalog");
  Require(DB_LOADCATALOG(user, "BENCH", file.c_str()) == 1, "load catalog");
  Require(DB_OPENCATALOG(user, "BENCH") == 1, "open catalog");
}

void Load(World& world) {
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  const QXTABLE parent = DB_OPENTABLE(world.user, "PARENT");
  Require(parent != 0, "open PARENT");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(world.sql, "INSERT INTO parent VALUES (?, ?, ?)", -1, &insert, nullptr);
  Require(DB_BEGINWORK(world.user) == 1, "begin");
  Exec(world.sql, "BEGIN");
  for (int i = 1; i <= kParents; ++i) {
    const std::string pid = Numbered('P', i, 6);
    const std::string name = Numbered('N', static_cast<int>(Next(x) % 100000), 5);
    const int group = static_cast<int>(Next(x) % kGroups);
    const std::string set =
        "PID = ^" + pid + "^, NAME = ^" + name + "^, GRP = " + std::to_string(group);
    Require(DB_ADDROW(world.user, parent, set.c_str()) == 1, "add parent");
    sqlite3_bind_text(insert, 1, pid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, group);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  const QXTABLE child = DB_OPENTABLE(world.user, "CHILD");
  Require(child != 0, "open CHILD");
  sqlite3_prepare_v2(world.sql, "INSERT INTO child VALUES (?, ?, ?)", -1, &insert, nullptr);
  for (int i = 1; i <= kChildren; ++i) {
    const std::string cid = Numbered('C', i, 6);
    const std::string pid = Numbered('P', static_cast<int>(Next(x) % kParents) + 1, 6);
    const int qty = static_cast<int>(Next(x) % 1000);
    const std::string set =
        "CID = ^" + cid + "^, PID = ^" + pid + "^, QTY = " + std::to_string(qty);
    Require(DB_ADDROW(world.user, child, set.c_str()) == 1, "add child");
    sqlite3_bind_text(insert, 1, cid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, pid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, qty);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Require(DB_COMMITWORK(world.user) == 1, "commit");
  Exec(world.sql, "COMMIT");
  DB_CLOSETABLE(world.user, parent);
  DB_CLOSETABLE(world.user, child);
}

QXTABLE Derived(QXUSER user, const char* name, const char* expression) {
  Require(DB_CREATEDERIVEDTABLE(user, "BENCH", name, expression) == 1, expression);
  const QXTABLE table = DB_OPENTABLE(user, name);
  Require(table != 0, name);
  return table;
}

World& TheWorld() {
  static World world = [] {
    World made;
    const std::string directory = Scratch("relational").string();
    made.user = DB_INIT("BENCH", 0);
    DB_SETWARNINGPROC(made.user, Ignore);
    DefineCatalog(made.user, directory + "/BENCH.SC");
    const std::string database = directory + "/bench.db";
    Require(sqlite3_open(database.c_str(), &made.sql) == SQLITE_OK, "sqlite");
    Exec(made.sql, quil::bench::SyncPragmas(Sync::kFull));
    Exec(made.sql, "CREATE TABLE parent (pid TEXT PRIMARY KEY, name TEXT, grp INTEGER)");
    Exec(made.sql, "CREATE INDEX parent_grp ON parent (grp)");
    Exec(made.sql,
         "CREATE TABLE child (cid TEXT PRIMARY KEY, pid TEXT REFERENCES parent, qty INTEGER)");
    Exec(made.sql, "CREATE INDEX child_pid ON child (pid)");
    Load(made);
    Require(sqlite3_open(database.c_str(), &made.sql_off) == SQLITE_OK, "sqlite");
    Exec(made.sql_off, quil::bench::SyncPragmas(Sync::kOff));
    made.njoin = Derived(made.user, "NJ", "CHILD NJOIN PARENT");
    made.lojoin = Derived(made.user, "LJ", "PARENT LOJOIN CHILD");
    made.restrict_indexed = Derived(made.user, "RI", "PARENT RESTRICT ( GRP = 17 )");
    return made;
  }();
  return world;
}

// Walks every row, reading two columns; returns the rows seen.
std::int64_t WalkEngine(QXUSER user, QXTABLE table, const char* first, const char* second) {
  std::int64_t rows = 0;
  uint8_t found = 0;
  char text[256];
  DB_GETFIRSTROW(user, table, &found);
  while (found == 1) {
    DB_GETTEXT(user, table, first, text);
    DB_GETTEXT(user, table, second, text);
    ++rows;
    DB_GETNEXTROW(user, table, &found);
  }
  return rows;
}

std::int64_t WalkSqlite(sqlite3* db, const char* sql) {
  Exec(db, "BEGIN");
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  std::int64_t rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
    benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
    ++rows;
  }
  sqlite3_finalize(statement);
  Exec(db, "COMMIT");
  return rows;
}

constexpr const char* kNJoinSql =
    "SELECT child.cid, parent.name FROM child JOIN parent ON child.pid = parent.pid "
    "ORDER BY child.cid";
constexpr const char* kLoJoinSql =
    "SELECT parent.pid, child.cid FROM parent LEFT JOIN child ON child.pid = parent.pid "
    "ORDER BY parent.pid";
constexpr const char* kRestrictSql = "SELECT pid, name FROM parent WHERE grp = 17";

// Walks a derived table of the world, reading two columns of every row.
void WalkEngineTable(benchmark::State& state, QXTABLE World::*table, const char* first,
                     const char* second) {
  World& world = TheWorld();
  std::int64_t rows = 0;
  for (auto _ : state)
    rows = WalkEngine(world.user, world.*table, first, second);
  state.counters["rows"] = static_cast<double>(rows);
}
void WalkSqliteQuery(benchmark::State& state, Sync sync, const char* sql) {
  World& world = TheWorld();
  std::int64_t rows = 0;
  for (auto _ : state)
    rows = WalkSqlite(world.Connection(sync), sql);
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_NJoin_engine(benchmark::State& state) {
  WalkEngineTable(state, &World::njoin, "CID", "NAME");
}
void BM_LoJoin_engine(benchmark::State& state) {
  WalkEngineTable(state, &World::lojoin, "PARENT.PID", "CID");
}
void BM_RestrictIndexed_engine(benchmark::State& state) {
  WalkEngineTable(state, &World::restrict_indexed, "PID", "NAME");
}

BENCHMARK(BM_NJoin_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoJoin_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestrictIndexed_engine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WalkSqliteQuery, njoin, Sync::kFull, kNJoinSql)
    ->Name(SqliteName("NJoin", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkSqliteQuery, njoin_off, Sync::kOff, kNJoinSql)
    ->Name(SqliteName("NJoin", Sync::kOff))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkSqliteQuery, lojoin, Sync::kFull, kLoJoinSql)
    ->Name(SqliteName("LoJoin", Sync::kFull))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkSqliteQuery, lojoin_off, Sync::kOff, kLoJoinSql)
    ->Name(SqliteName("LoJoin", Sync::kOff))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkSqliteQuery, restrict, Sync::kFull, kRestrictSql)
    ->Name(SqliteName("RestrictIndexed", Sync::kFull))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WalkSqliteQuery, restrict_off, Sync::kOff, kRestrictSql)
    ->Name(SqliteName("RestrictIndexed", Sync::kOff))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
