#include "bench/query/workload.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace quil::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalog = "W";
constexpr const char* kCatalogFile = "W.SC";
constexpr const char* kTable = "WORK";
constexpr const char* kSqliteFile = "work.db";

constexpr std::array<std::string_view, 16> kWords = {
    "Smith",  "Jones", "Brown", "Miller", "Davis", "Garcia", "Wilson", "Moore",
    "Taylor", "Clark", "Lewis", "Walker", "Young", "Allen",  "King",   "Wright"};

WorkloadRow MakeRow(int i, std::uint64_t& x) {
  static constexpr std::string_view kCodeChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  WorkloadRow row;
  row.key = i + 1;
  for (int c = 0; c < 10; ++c)
    row.code.push_back(kCodeChars[Next(x) % kCodeChars.size()]);
  const int words = 2 + static_cast<int>(Next(x) % 3);
  for (int w = 0; w < words; ++w) {
    if (w > 0) row.name += ' ';
    row.name += kWords[Next(x) % kWords.size()];
  }
  row.qty = static_cast<std::int32_t>(Next(x) % 100'000) - 50'000;
  char due[16];
  std::snprintf(due, sizeof due, "%04d%02d%02d", 1990 + static_cast<int>(Next(x) % 10),
                1 + static_cast<int>(Next(x) % 12), 1 + static_cast<int>(Next(x) % 28));
  row.due = due;
  return row;
}

void Check(int result, const char* what) {
  Require(result == 1, what);
}

// Writes catalog "W" with table WORK into `directory` and opens it once, so
// that its empty data and index files exist; leaves it unloaded.
void WriteEmptyTable(const fs::path& directory, Indexes indexes) {
  const QXUSER user = BenchSession();
  const std::string file = (directory / kCatalogFile).string();
  const QXCATALOG catalog = DB_CREATECATALOG(user, kCatalog, file.c_str());
  Require(catalog != 0, "DB_CREATECATALOG");
  const QXTABLEDEF def = DB_DEFINETABLE(user, catalog, kTable, "WORK.DBF", "WK",
                                        QXFormat_dBase4 + 256 * QXIndex_NDX, "");
  Require(def != 0, "DB_DEFINETABLE");
  Check(DB_DEFINECOLUMN(user, def, "KEY", QXType_Numeric, 8, 0, "", 1), "KEY");
  Check(DB_DEFINECOLUMN(user, def, "CODE", QXType_Character, 10, 0, "", 2), "CODE");
  Check(DB_DEFINECOLUMN(user, def, "NAME", QXType_Character, 30, 0, "", 3), "NAME");
  Check(DB_DEFINECOLUMN(user, def, "QTY", QXType_Numeric, 8, 0, "", 4), "QTY");
  Check(DB_DEFINECOLUMN(user, def, "DUE", QXType_Date, 8, 0, "", 5), "DUE");
  Check(DB_DEFINEPK(user, def, "KEY"), "DB_DEFINEPK");
  if (indexes == Indexes::kKeyAndCode) Check(DB_DEFINEINDEX(user, def, "CODE"), "DB_DEFINEINDEX");
  Check(DB_WRITECATALOG(user, catalog), "DB_WRITECATALOG");
  Check(DB_LOADCATALOG(user, kCatalog, file.c_str()), "DB_LOADCATALOG");
  Check(DB_OPENCATALOG(user, kCatalog), "DB_OPENCATALOG");
  Check(DB_UNLOADCATALOG(user, kCatalog), "DB_UNLOADCATALOG");
}

const fs::path& EmptySource(Indexes indexes) {
  static const fs::path both = [] {
    const fs::path d = Scratch("source_empty");
    WriteEmptyTable(d, Indexes::kKeyAndCode);
    return d;
  }();
  static const fs::path key_only = [] {
    const fs::path d = Scratch("source_empty_key_only");
    WriteEmptyTable(d, Indexes::kKeyOnly);
    return d;
  }();
  return indexes == Indexes::kKeyAndCode ? both : key_only;
}

const fs::path& FilledSource() {
  static const fs::path directory = [] {
    const fs::path d = Scratch("source_filled");
    {
      EngineWorkload table(d, /*filled=*/false);
      table.Load();
    }
    return d;
  }();
  return directory;
}

const fs::path& FilledSqliteSource() {
  static const fs::path directory = [] {
    const fs::path d = Scratch("source_sqlite");
    SqliteWorkload db(d, /*filled=*/false);
    db.Load();
    return d;
  }();
  return directory;
}

void CopyInto(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from))
    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
}

}  // namespace

std::int32_t SpreadKey(int i) {
  return 1 + static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919) % kWorkloadRows);
}

std::string RewrittenCode(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "R%09d", i);
  return code;
}

const std::vector<WorkloadRow>& WorkloadRows() {
  static const std::vector<WorkloadRow> rows = [] {
    std::vector<WorkloadRow> out;
    out.reserve(kWorkloadRows);
    RowStream stream;
    for (int i = 0; i < kWorkloadRows; ++i)
      out.push_back(stream.Next());
    return out;
  }();
  return rows;
}

WorkloadRow RowStream::Next() {
  return MakeRow(next_index_++, state_);
}

std::string AddRowExpression(const WorkloadRow& row) {
  char text[160];
  std::snprintf(text, sizeof text, "KEY = %d, CODE = ^%s^, NAME = ^%s^, QTY = %d, DUE = %s",
                static_cast<int>(row.key), row.code.c_str(), row.name.c_str(),
                static_cast<int>(row.qty), row.due.c_str());
  return text;
}

// ---- EngineWorkload ------------------------------------------------------------------

EngineWorkload::EngineWorkload(const fs::path& directory, bool filled, Indexes indexes)
    : directory_(directory), user_(BenchSession()) {
  Require(!filled || indexes == Indexes::kKeyAndCode, "a filled table with both indexes");
  CopyInto(filled ? FilledSource() : EmptySource(indexes), directory_);
  const std::string file = (directory_ / kCatalogFile).string();
  Check(DB_LOADCATALOG(user_, kCatalog, file.c_str()), "DB_LOADCATALOG");
  Check(DB_OPENCATALOG(user_, kCatalog), "DB_OPENCATALOG");
  table_ = DB_OPENTABLE(user_, kTable);
  Require(table_ != 0, "DB_OPENTABLE");
}

EngineWorkload::~EngineWorkload() {
  DB_CLOSETABLE(user_, table_);
  DB_UNLOADCATALOG(user_, kCatalog);
}

void EngineWorkload::Load() {
  for (const WorkloadRow& row : WorkloadRows())
    Check(DB_ADDROW(user_, table_, AddRowExpression(row).c_str()), "DB_ADDROW");
}

std::int32_t EngineWorkload::RowCount() const {
  std::int32_t count = 0;
  Check(DB_GETNUMROWS(user_, table_, &count), "DB_GETNUMROWS");
  return count;
}

// ---- SqliteWorkload ------------------------------------------------------------------

SqliteWorkload::SqliteWorkload(const fs::path& directory, bool filled, Indexes indexes) {
  Require(!filled || indexes == Indexes::kKeyAndCode, "a filled database with both indexes");
  const fs::path file = directory / kSqliteFile;
  if (filled) fs::copy_file(FilledSqliteSource() / kSqliteFile, file);
  Require(sqlite3_open(file.c_str(), &db_) == SQLITE_OK, "sqlite3_open");
  Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF;");
  if (!filled) {
    Exec(
        "CREATE TABLE work(key INTEGER, code TEXT, name TEXT, qty INTEGER, due TEXT);"
        "CREATE UNIQUE INDEX work_key ON work(key);");
    if (indexes == Indexes::kKeyAndCode) Exec("CREATE INDEX work_code ON work(code);");
  }
}

SqliteWorkload::~SqliteWorkload() {
  sqlite3_close(db_);
}

void SqliteWorkload::Exec(const char* sql) const {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error != nullptr ? error : "?");
    std::abort();
  }
}

void SqliteWorkload::Load() {
  Exec("BEGIN");
  sqlite3_stmt* insert = nullptr;
  Require(sqlite3_prepare_v2(db_, "INSERT INTO work VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr) ==
              SQLITE_OK,
          "prepare");
  for (const WorkloadRow& row : WorkloadRows()) {
    sqlite3_bind_int(insert, 1, row.key);
    sqlite3_bind_text(insert, 2, row.code.data(), static_cast<int>(row.code.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 4, row.qty);
    sqlite3_bind_text(insert, 5, row.due.data(), static_cast<int>(row.due.size()), SQLITE_STATIC);
    Require(sqlite3_step(insert) == SQLITE_DONE, "INSERT");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec("COMMIT");
}

std::int64_t SqliteWorkload::RowCount() const {
  sqlite3_stmt* count = nullptr;
  Require(sqlite3_prepare_v2(db_, "SELECT count(*) FROM work", -1, &count, nullptr) == SQLITE_OK,
          "prepare");
  Require(sqlite3_step(count) == SQLITE_ROW, "count");
  const std::int64_t rows = sqlite3_column_int64(count, 0);
  sqlite3_finalize(count);
  return rows;
}

std::unique_ptr<EngineWorkload> MakeEngineWorkload(const std::string& name, bool filled,
                                                   Indexes indexes) {
  return std::make_unique<EngineWorkload>(Scratch(name), filled, indexes);
}

std::unique_ptr<SqliteWorkload> MakeSqliteWorkload(const std::string& name, bool filled,
                                                   Indexes indexes) {
  return std::make_unique<SqliteWorkload>(Scratch(name), filled, indexes);
}

}  // namespace quil::bench
