// The table viewer on tables of 10,000 and 1,000,000 rows: a page loaded
// after the shown one (TBV_LOADNEXT), and the selection moved down a row at
// a time past the loaded page (the viewer loads the next rows itself),
// against SQLite reading the same page by key (keyset paging). The time and
// the memory of a step are bounded by the page: the figures of the two
// table sizes should agree, and the rows the viewer holds stay one page.
//
// The engine's table is written as a dBase file directly (a program's adds
// of a million rows would take most of the run) and adopted by its catalog,
// whose opening builds the primary-key index.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/support.h"
#include "include/quilbase.h"
#include "platform/platform.h"

namespace quil::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kPageRows = 30;
constexpr int kKeyWidth = 8, kNameWidth = 30, kQtyWidth = 8;

std::string Padded(std::string text, std::size_t width, bool right) {
  if (text.size() > width) text.resize(width);
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

std::string NameOf(int key) {
  return "Customer " + std::to_string(key * 7919 % 1000003);
}

// A dBase III file of `rows` rows: KEY N(8) = 1.., NAME C(30), QTY N(8),
// DUE D.
void WriteDbf(const fs::path& path, int rows) {
  struct Field {
    const char* name;
    char type;
    std::uint8_t width;
  };
  const Field kFields[] = {
      {"KEY", 'N', kKeyWidth}, {"NAME", 'C', kNameWidth}, {"QTY", 'N', kQtyWidth}, {"DUE", 'D', 8}};
  const std::uint16_t header = 32 + 32 * 4 + 1;
  const std::uint16_t record = 1 + kKeyWidth + kNameWidth + kQtyWidth + 8;
  std::string bytes(32, '\0');
  bytes[0] = 0x03;
  bytes[1] = 124;  // 2024-01-01.
  bytes[2] = 1;
  bytes[3] = 1;
  const auto count = static_cast<std::uint32_t>(rows);
  std::memcpy(&bytes[4], &count, 4);
  std::memcpy(&bytes[8], &header, 2);
  std::memcpy(&bytes[10], &record, 2);
  for (const Field& f : kFields) {
    std::string descriptor(32, '\0');
    std::memcpy(descriptor.data(), f.name, std::strlen(f.name));
    descriptor[11] = f.type;
    descriptor[16] = static_cast<char>(f.width);
    bytes += descriptor;
  }
  bytes += '\x0D';
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  std::string row;
  for (int key = 1; key <= rows; ++key) {
    row = " ";
    row += Padded(std::to_string(key), kKeyWidth, true);
    row += Padded(NameOf(key), kNameWidth, false);
    row += Padded(std::to_string(key % 5000), kQtyWidth, true);
    char due[9];
    std::snprintf(due, sizeof due, "%04d%02d%02d", 1990 + key % 30, 1 + key % 12, 1 + key % 28);
    row += due;
    out << row;
  }
  out << '\x1A';
}

// The engine's table BIG of `rows` rows, open; made once per size.
struct EngineTable {
  QXUSER user = 0;
  QXTABLE table = 0;
};

EngineTable EngineTableOf(int rows) {
  static std::map<int, EngineTable> made;
  if (auto it = made.find(rows); it != made.end()) return it->second;
  const fs::path dir = Scratch("viewer_" + std::to_string(rows));
  WriteDbf(dir / "BIG.DBF", rows);
  const std::string catalog_name = "V" + std::to_string(rows % 10000000);
  const std::string file = (dir / "V.SC").string();
  const QXUSER user = BenchSession();
  const QXCATALOG catalog = DB_CREATECATALOG(user, catalog_name.c_str(), file.c_str());
  Require(catalog != 0, "DB_CREATECATALOG");
  const std::string table_name = "BIG" + std::to_string(rows);
  const QXTABLEDEF def = DB_DEFINETABLE(user, catalog, table_name.c_str(), "BIG.DBF", "BG",
                                        QXFormat_dBase3 + 256 * QXIndex_NDX, "");
  Require(def != 0, "DB_DEFINETABLE");
  Require(DB_DEFINECOLUMN(user, def, "KEY", QXType_Numeric, kKeyWidth, 0, "", 1) == 1, "KEY");
  Require(DB_DEFINECOLUMN(user, def, "NAME", QXType_Character, kNameWidth, 0, "", 2) == 1, "NAME");
  Require(DB_DEFINECOLUMN(user, def, "QTY", QXType_Numeric, kQtyWidth, 0, "", 3) == 1, "QTY");
  Require(DB_DEFINECOLUMN(user, def, "DUE", QXType_Date, 8, 0, "", 4) == 1, "DUE");
  Require(DB_DEFINEPK(user, def, "KEY") == 1, "DB_DEFINEPK");
  Require(DB_WRITECATALOG(user, catalog) == 1, "DB_WRITECATALOG");
  Require(DB_LOADCATALOG(user, catalog_name.c_str(), file.c_str()) == 1, "DB_LOADCATALOG");
  Require(DB_OPENCATALOG(user, catalog_name.c_str()) == 1, "DB_OPENCATALOG");
  const QXTABLE table = DB_OPENTABLE(user, table_name.c_str());
  Require(table != 0, "DB_OPENTABLE");
  return made[rows] = EngineTable{user, table};
}

// A viewer attached to the table and arranged, a page of kPageRows rows.
class Viewer {
 public:
  explicit Viewer(const EngineTable& table) {
    window_ = CreateWindow(QX_TABLE_CLASS, "", WS_POPUP | QXTBS_RAISEDTITLES | QXTBS_GRIDLINES, 0,
                           0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    Require(static_cast<bool>(window_), "the viewer window");
    Require(Send(TBV_ATTACH, 0, MAKELPARAM(table.user, table.table)) == 0, "TBV_ATTACH");
    Send(TBV_ARRANGE, 0, 0);
    Send(TBV_SETPAGESIZE, kPageRows, 0);
    Require(Send(TBV_LOADNEXT, 0, 0) == 0, "TBV_LOADNEXT");
  }
  ~Viewer() { DestroyWindow(window_); }
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) {
    return SendMessage(window_, message, wparam, lparam);
  }
  // The rows the viewer holds now.
  int LoadedRows() {
    int rows = 0;
    while (Send(TBV_GETCELLLENGTH, 0, MAKELPARAM(static_cast<WORD>(rows), 0)) > 0)
      ++rows;
    return rows;
  }

 private:
  HWND window_;
};

long ResidentKilobytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_ViewerNextPage_engine(benchmark::State& state) {
  const EngineTable table = EngineTableOf(static_cast<int>(state.range(0)));
  auto viewer = std::make_unique<Viewer>(table);
  const long before = ResidentKilobytes();
  for (auto _ : state) {
    if (viewer->Send(TBV_ATEND, 0, 0) == 1) {
      state.PauseTiming();
      viewer = std::make_unique<Viewer>(table);
      state.ResumeTiming();
      continue;
    }
    benchmark::DoNotOptimize(viewer->Send(TBV_LOADNEXT, 0, 0));
  }
  state.counters["rows_held"] = viewer->LoadedRows();
  state.counters["rss_growth_kb"] = static_cast<double>(ResidentKilobytes() - before);
  state.SetItemsProcessed(state.iterations() * kPageRows);
}

// The selection walks down past the loaded rows: each step past the last
// one loads the rows after it (and keeps the view continuous).
void BM_ViewerLineDown_engine(benchmark::State& state) {
  const EngineTable table = EngineTableOf(static_cast<int>(state.range(0)));
  auto viewer = std::make_unique<Viewer>(table);
  viewer->Send(WM_KEYDOWN, VK_DOWN, 1);  // Selects the first row.
  const long before = ResidentKilobytes();
  for (auto _ : state) {
    if (viewer->Send(TBV_ATEND, 0, 0) == 1) {
      state.PauseTiming();
      viewer = std::make_unique<Viewer>(table);
      viewer->Send(WM_KEYDOWN, VK_DOWN, 1);
      state.ResumeTiming();
      continue;
    }
    viewer->Send(WM_KEYDOWN, VK_DOWN, 1);
  }
  state.counters["rows_held"] = viewer->LoadedRows();
  state.counters["rss_growth_kb"] = static_cast<double>(ResidentKilobytes() - before);
}

// SQLite: the same rows by key, kPageRows after the last key shown.
sqlite3* SqliteTableOf(int rows) {
  static std::map<int, std::unique_ptr<SqliteDb>> made;
  if (auto it = made.find(rows); it != made.end()) return it->second->get();
  const fs::path dir = Scratch("viewer_sqlite_" + std::to_string(rows));
  auto db = std::make_unique<SqliteDb>((dir / "big.db").string());
  db->Exec("CREATE TABLE big(key INTEGER PRIMARY KEY, name TEXT, qty INTEGER, due TEXT)");
  db->Exec("BEGIN");
  sqlite3_stmt* insert = db->Prepare("INSERT INTO big VALUES (?1, ?2, ?3, ?4)");
  for (int key = 1; key <= rows; ++key) {
    char due[9];
    std::snprintf(due, sizeof due, "%04d%02d%02d", 1990 + key % 30, 1 + key % 12, 1 + key % 28);
    const std::string name = NameOf(key);
    sqlite3_bind_int(insert, 1, key);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, key % 5000);
    sqlite3_bind_text(insert, 4, due, -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  db->Exec("COMMIT");
  return (made[rows] = std::move(db))->get();
}

// Reads the page after `after` as texts; returns its last key (0 at the
// end).
int ReadPage(sqlite3_stmt* page, int after, int rows) {
  sqlite3_bind_int(page, 1, after);
  sqlite3_bind_int(page, 2, rows);
  int last = 0;
  std::string texts;
  while (sqlite3_step(page) == SQLITE_ROW) {
    last = sqlite3_column_int(page, 0);
    for (int c = 0; c < 4; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(page, c));
      texts.assign(text != nullptr ? text : "");
    }
    benchmark::DoNotOptimize(texts);
  }
  sqlite3_reset(page);
  return last;
}

sqlite3_stmt* PageStatement(sqlite3* db) {
  sqlite3_stmt* page = nullptr;
  Require(sqlite3_prepare_v2(db,
                             "SELECT key, name, qty, due FROM big WHERE key > ?1 ORDER BY key "
                             "LIMIT ?2",
                             -1, &page, nullptr) == SQLITE_OK,
          "the page statement");
  return page;
}

void BM_ViewerNextPage_sqlite(benchmark::State& state) {
  sqlite3_stmt* page = PageStatement(SqliteTableOf(static_cast<int>(state.range(0))));
  int after = 0;
  for (auto _ : state) {
    after = ReadPage(page, after, kPageRows);
  }
  sqlite3_finalize(page);
  state.SetItemsProcessed(state.iterations() * kPageRows);
}

// The rows that fit the viewer's data window, as its automatic page size.
int RowsThatFit() {
  static const int fit = [] {
    Viewer viewer(EngineTableOf(10'000));
    viewer.Send(TBV_SETPAGESIZE, 0, 0);
    viewer.Send(TBV_REFRESH, 0, -1);
    return viewer.LoadedRows();
  }();
  return fit;
}

// The selection moved down a row at a time over rows read a page at a
// time, as the viewer does: when it passes the last row read, the page
// from the row that keeps it at the bottom of the view is read.
void BM_ViewerLineDown_sqlite(benchmark::State& state) {
  sqlite3_stmt* page = PageStatement(SqliteTableOf(static_cast<int>(state.range(0))));
  const int keep = RowsThatFit() - 1;
  int current = 1;
  int last_read = ReadPage(page, 0, kPageRows);
  for (auto _ : state) {
    if (++current > last_read) {
      last_read = ReadPage(page, current - 1 - keep, kPageRows);
      if (last_read == 0) {
        current = 1;
        last_read = ReadPage(page, 0, kPageRows);
      }
    }
  }
  sqlite3_finalize(page);
}

// Each benchmark by table size in its name ("BM_ViewerNextPage_1M_engine"),
// so that bench/ratios.py pairs the engine's and SQLite's figures of one
// size.
void Register(const char* work, const char* side, void (*bench)(benchmark::State&)) {
  for (const auto& [label, rows] : {std::pair{"10k", 10'000}, std::pair{"1M", 1'000'000}}) {
    const std::string name = std::string(work) + "_" + label + "_" + side;
    benchmark::RegisterBenchmark(name.c_str(), bench)->Arg(rows)->Unit(benchmark::kMicrosecond);
  }
}

const bool kRegistered = [] {
  Register("BM_ViewerNextPage", "engine", &BM_ViewerNextPage_engine);
  Register("BM_ViewerNextPage", "sqlite", &BM_ViewerNextPage_sqlite);
  Register("BM_ViewerLineDown", "engine", &BM_ViewerLineDown_engine);
  Register("BM_ViewerLineDown", "sqlite", &BM_ViewerLineDown_sqlite);
  return true;
}();

}  // namespace
}  // namespace quil::bench
