/*
 * Generates one repeatable sequence of rows and puts it into a dBase table through the DB_ calls
 * and into a SQLite database. Rows come from RowStream, whose fixed starting state makes each new
 * stream yield the same sequence. Source directories are made on first use and kept in
 * function-local statics. A workload object copies the source it needs into its own directory and
 * opens the copy, so its changes stay out of the source; an unfilled SQLite workload creates its
 * schema directly instead. Sources are closed before they are copied.
 */
#include "bench/query/workload.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>

namespace quil::bench {
namespace {

namespace fs = std::filesystem;

// The catalogs and tables of the two workload sizes: both may be loaded
// and open at once.
constexpr const char* kCatalog = "W";
constexpr const char* kLargeCatalog = "WL";

// Any size other than kLargeWorkloadRows gets the standard names, here and in TableFor.
const char* CatalogFor(int rows) {
  return rows == kLargeWorkloadRows ? kLargeCatalog : kCatalog;
}

const char* TableFor(int rows) {
  return rows == kLargeWorkloadRows ? "WORKL" : "WORK";
}

std::string DataFileFor(int rows) {
  return std::string(TableFor(rows)) + ".DBF";
}

std::string CatalogFileFor(int rows) {
  return std::string(CatalogFor(rows)) + ".SC";
}
constexpr const char* kSqliteFile = "work.db";

constexpr std::array<std::string_view, 16> kWords = {
    "Smith",  "Jones", "Brown", "Miller", "Davis", "Garcia", "Wilson", "Moore",
    "Taylor", "Clark", "Lewis", "Walker", "Young", "Allen",  "King",   "Wright"};

// Draws code, word count, words, quantity and date from the generator in turn and leaves `x`
// advanced for the next row. The number of draws depends on the word count, so a row cannot be
// made without those before it, and an added or removed draw changes everything after it.
WorkloadRow MakeRow(int i, std::uint64_t& x) {
  static constexpr std::string_view kCodeChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  WorkloadRow row;
  row.key = i + 1;
  for (int c = 0; c < 10; ++c)
    row.code.push_back(kCodeChars[Next(x) % kCodeChars.size()]);
  // Four words of at most six letters and three blanks make 27 characters, within NAME's 30.
  const int words = 2 + static_cast<int>(Next(x) % 3);
  for (int w = 0; w < words; ++w) {
    if (w > 0) row.name += ' ';
    row.name += kWords[Next(x) % kWords.size()];
  }
  // A remainder of 0 gives -50000 and 99999 gives 49999; the cast to a signed type comes first so
  // that the result can go negative.
  row.qty = static_cast<std::int32_t>(Next(x) % 100'000) - 50'000;
  // The day stops at 28, which every month has, and zero padding keeps the text at eight
  // characters.
  char due[16];
  std::snprintf(due, sizeof due, "%04d%02d%02d", 1990 + static_cast<int>(Next(x) % 10),
                1 + static_cast<int>(Next(x) % 12), 1 + static_cast<int>(Next(x) % 28));
  row.due = due;
  return row;
}

void Check(int result, const char* what) {
  Require(result == 1, what);
}

// Writes the catalog of the workload of `rows` rows ("W" or "WL") with table
// WORK and `indexes` into `directory` and opens it once, so that its empty
// data and index files exist; leaves it unloaded.
void WriteEmptyTable(const fs::path& directory, int rows, Indexes indexes) {
  const QXUSER user = BenchSession();
  const char* name = CatalogFor(rows);
  const std::string file = (directory / CatalogFileFor(rows)).string();
  const QXCATALOG catalog = DB_CREATECATALOG(user, name, file.c_str());
  Require(catalog != 0, "DB_CREATECATALOG");
  // One number carries both choices: the table format plus 256 times the index format.
  const QXTABLEDEF def = DB_DEFINETABLE(user, catalog, TableFor(rows), DataFileFor(rows).c_str(),
                                        "WK", QXFormat_dBase4 + 256 * QXIndex_NDX, "");
  Require(def != 0, "DB_DEFINETABLE");
  // Column order and widths must agree with StoredRecord, which lays out this table's records by
  // hand.
  Check(DB_DEFINECOLUMN(user, def, "KEY", QXType_Numeric, 8, 0, "", 1), "KEY");
  Check(DB_DEFINECOLUMN(user, def, "CODE", QXType_Character, 10, 0, "", 2), "CODE");
  Check(DB_DEFINECOLUMN(user, def, "NAME", QXType_Character, 30, 0, "", 3), "NAME");
  Check(DB_DEFINECOLUMN(user, def, "QTY", QXType_Numeric, 8, 0, "", 4), "QTY");
  Check(DB_DEFINECOLUMN(user, def, "DUE", QXType_Date, 8, 0, "", 5), "DUE");
  Check(DB_DEFINEPK(user, def, "KEY"), "DB_DEFINEPK");
  if (indexes == Indexes::kKeyAndCode) Check(DB_DEFINEINDEX(user, def, "CODE"), "DB_DEFINEINDEX");
  Check(DB_WRITECATALOG(user, catalog), "DB_WRITECATALOG");
  Check(DB_LOADCATALOG(user, name, file.c_str()), "DB_LOADCATALOG");
  Check(DB_OPENCATALOG(user, name), "DB_OPENCATALOG");
  Check(DB_UNLOADCATALOG(user, name), "DB_UNLOADCATALOG");
}

// The first call makes both sources, whichever is asked for. They use the same catalog name in
// turn, which relies on WriteEmptyTable unloading it.
const fs::path& EmptySource(Indexes indexes) {
  static const fs::path both = [] {
    const fs::path d = Scratch("source_empty");
    WriteEmptyTable(d, kWorkloadRows, Indexes::kKeyAndCode);
    return d;
  }();
  static const fs::path key_only = [] {
    const fs::path d = Scratch("source_empty_key_only");
    WriteEmptyTable(d, kWorkloadRows, Indexes::kKeyOnly);
    return d;
  }();
  return indexes == Indexes::kKeyAndCode ? both : key_only;
}

// A record of WORK as the data file stores it: the deletion flag, then
// KEY N(8), CODE C(10), NAME C(30), QTY N(8) and DUE D.
std::string StoredRecord(const WorkloadRow& row) {
  // The leading blank marks a record that is not deleted. The fields follow without separators, 1
  // + 8 + 10 + 30 + 8 + 8 = 65 characters, numbers padded on the left and text on the right.
  char record[80];
  std::snprintf(record, sizeof record, " %8d%-10s%-30s%8d%s", static_cast<int>(row.key),
                row.code.c_str(), row.name.c_str(), static_cast<int>(row.qty), row.due.c_str());
  return record;
}

// Appends the first `rows` rows to the empty data file in `directory` (its
// header's record count set to match) and removes the index files, which
// the next opening builds.
void WriteRows(const fs::path& directory, int rows) {
  const fs::path data = directory / DataFileFor(rows);
  std::string bytes;
  {
    std::ifstream in(data, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Require(!bytes.empty() && bytes.back() == 0x1A, "the empty data file");
  // The end marker comes off so that the records follow the header directly, and goes back after
  // the last one.
  bytes.pop_back();
  ForEachWorkloadRow(rows, [&bytes](const WorkloadRow& row) { bytes += StoredRecord(row); });
  bytes += '\x1A';
  // Bytes 4 to 7 hold the count, low byte first: 1,000,000 is 0x000F4240, stored as 40 42 0F 00.
  for (int i = 0; i < 4; ++i)
    bytes[4 + static_cast<std::size_t>(i)] = static_cast<char>((rows >> (8 * i)) & 0xFF);
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the catalog is next opened.
  std::ofstream(data, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".NDX") fs::remove(entry.path());
  }
}

const fs::path& FilledSource() {
  static const fs::path directory = [] {
    const fs::path d = Scratch("source_filled");
    {
      // The table must be unfilled: a filled one would call FilledSource again while its static is
      // still being initialised. The inner scope closes it before the directory is handed out.
      EngineWorkload table(d, /*filled=*/false);
      table.Load();
    }
    return d;
  }();
  return directory;
}

const fs::path& LargeFilledSource() {
  static const fs::path directory = [] {
    const fs::path d = Scratch("source_large");
    // The empty table comes first because WriteRows needs its header and end marker.
    WriteEmptyTable(d, kLargeWorkloadRows, Indexes::kKeyAndCode);
    WriteRows(d, kLargeWorkloadRows);
    const std::string file = (d / CatalogFileFor(kLargeWorkloadRows)).string();
    Check(DB_LOADCATALOG(BenchSession(), kLargeCatalog, file.c_str()), "DB_LOADCATALOG");
    Check(DB_OPENCATALOG(BenchSession(), kLargeCatalog), "DB_OPENCATALOG");  // Builds the indexes.
    Check(DB_UNLOADCATALOG(BenchSession(), kLargeCatalog), "DB_UNLOADCATALOG");
    return d;
  }();
  return directory;
}

// Keeps one database per row count. The returned reference survives later additions, since
// std::map does not move its elements, and `db` is closed on return, before the caller copies the
// file.
const fs::path& FilledSqliteSource(int rows) {
  static std::map<int, fs::path> made;
  if (const auto it = made.find(rows); it != made.end()) return it->second;
  const fs::path d = Scratch("source_sqlite_" + std::to_string(rows));
  SqliteWorkload db(d, /*filled=*/false);
  db.Load(rows);
  return made.emplace(rows, d).first->second;
}

void CopyInto(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from))
    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
}

}  // namespace

// Each call starts again at the first row. The row passed to `each` is a temporary, so a callback
// that keeps it must copy it.
void ForEachWorkloadRow(int count, const std::function<void(const WorkloadRow&)>& each) {
  RowStream stream;
  for (int i = 0; i < count; ++i)
    each(stream.Next());
}

WorkloadRow RowStream::Next() {
  return MakeRow(next_index_++, state_);
}

// 7919 shares no factor with 200,000, so different i below kWorkloadRows give different keys. For
// example, i = 1 gives 7920, and i = 26 gives 205,894 % 200,000 + 1 = 5895.
std::int32_t SpreadKey(int i) {
  return 1 + static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919) % kWorkloadRows);
}

// 42 becomes "R000000042", exactly the ten characters CODE holds.
std::string RewrittenCode(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "R%09d", i);
  return code;
}

const std::vector<WorkloadRow>& WorkloadRows() {
  static const std::vector<WorkloadRow> rows = [] {
    std::vector<WorkloadRow> out;
    out.reserve(kWorkloadRows);
    ForEachWorkloadRow(kWorkloadRows, [&out](const WorkloadRow& row) { out.push_back(row); });
    return out;
  }();
  return rows;
}

// Carets enclose the character values. Generated codes and names contain only letters, digits and
// blanks, so nothing is escaped.
std::string AddRowExpression(const WorkloadRow& row) {
  char text[160];
  std::snprintf(text, sizeof text, "KEY = %d, CODE = ^%s^, NAME = ^%s^, QTY = %d, DUE = %s",
                static_cast<int>(row.key), row.code.c_str(), row.name.c_str(),
                static_cast<int>(row.qty), row.due.c_str());
  return text;
}

// ---- EngineWorkload ------------------------------------------------------------------

EngineWorkload::EngineWorkload(const fs::path& directory, bool filled, int rows, Indexes indexes)
    : directory_(directory), user_(BenchSession()), catalog_(CatalogFor(rows)) {
  // The large size must be filled because the empty sources carry the standard size's file names.
  Require(rows == kWorkloadRows || (filled && rows == kLargeWorkloadRows), "a workload size");
  Require(!filled || indexes == Indexes::kKeyAndCode, "a filled table with both indexes");
  CopyInto(!filled                 ? EmptySource(indexes)
           : rows == kWorkloadRows ? FilledSource()
                                   : LargeFilledSource(),
           directory_);
  const std::string file = (directory_ / CatalogFileFor(rows)).string();
  Check(DB_LOADCATALOG(user_, catalog_, file.c_str()), "DB_LOADCATALOG");
  Check(DB_OPENCATALOG(user_, catalog_), "DB_OPENCATALOG");
  table_ = DB_OPENTABLE(user_, TableFor(rows));
  Require(table_ != 0, "DB_OPENTABLE");
}

EngineWorkload::~EngineWorkload() {
  // The table is closed before the catalog it belongs to is unloaded. The unload also releases the
  // name, which workloads of the same size share.
  DB_CLOSETABLE(user_, table_);
  DB_UNLOADCATALOG(user_, catalog_);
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

SqliteWorkload::SqliteWorkload(const fs::path& directory, bool filled, Sync sync, int rows,
                               Indexes indexes) {
  Require(!filled || indexes == Indexes::kKeyAndCode, "a filled database with both indexes");
  const fs::path file = directory / kSqliteFile;
  // copy_file without options fails when the target exists, so the directory must not hold a
  // database yet.
  if (filled) fs::copy_file(FilledSqliteSource(rows) / kSqliteFile, file);
  Require(sqlite3_open(file.c_str(), &db_) == SQLITE_OK, "sqlite3_open");
  // The synchronous setting belongs to the connection and is not stored in the file, so a copied
  // database needs it too.
  Exec(SyncPragmas(sync));
  if (!filled) {
    // key is not declared PRIMARY KEY, so it does not become the rowid, and lookups by key go
    // through work_key.
    Exec(
        "CREATE TABLE work(key INTEGER, code TEXT, name TEXT, qty INTEGER, due TEXT);"
        "CREATE UNIQUE INDEX work_key ON work(key);");
    if (indexes == Indexes::kKeyAndCode) Exec("CREATE INDEX work_code ON work(code);");
  }
}

SqliteWorkload::~SqliteWorkload() {
  // sqlite3_close refuses while a statement is unfinalized, so statements prepared through db()
  // must be finalized first.
  sqlite3_close(db_);
}

void SqliteWorkload::Exec(const char* sql) const {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error != nullptr ? error : "?");
    std::abort();
  }
}

void SqliteWorkload::Load(int rows) {
  Exec("BEGIN");
  sqlite3_stmt* insert = nullptr;
  Require(sqlite3_prepare_v2(db_, "INSERT INTO work VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr) ==
              SQLITE_OK,
          "prepare");
  // SQLITE_STATIC makes SQLite use the row's text without copying it. That holds because the step
  // runs while `row` is alive, and the next call binds all five values again before stepping.
  ForEachWorkloadRow(rows, [insert](const WorkloadRow& row) {
    sqlite3_bind_int(insert, 1, row.key);
    sqlite3_bind_text(insert, 2, row.code.data(), static_cast<int>(row.code.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 4, row.qty);
    sqlite3_bind_text(insert, 5, row.due.data(), static_cast<int>(row.due.size()), SQLITE_STATIC);
    Require(sqlite3_step(insert) == SQLITE_DONE, "INSERT");
    // A stepped statement must be reset before it accepts new bindings.
    sqlite3_reset(insert);
  });
  sqlite3_finalize(insert);
  Exec("COMMIT");
}

std::int64_t SqliteWorkload::RowCount() const {
  sqlite3_stmt* count = nullptr;
  Require(sqlite3_prepare_v2(db_, "SELECT count(*) FROM work", -1, &count, nullptr) == SQLITE_OK,
          "prepare");
  // count(*) yields one row even for an empty table; its value is read before the statement is
  // finalized.
  Require(sqlite3_step(count) == SQLITE_ROW, "count");
  const std::int64_t rows = sqlite3_column_int64(count, 0);
  sqlite3_finalize(count);
  return rows;
}

std::unique_ptr<EngineWorkload> MakeEngineWorkload(const std::string& name, bool filled, int rows,
                                                   Indexes indexes) {
  return std::make_unique<EngineWorkload>(Scratch(name), filled, rows, indexes);
}

std::unique_ptr<SqliteWorkload> MakeSqliteWorkload(const std::string& name, bool filled, Sync sync,
                                                   int rows, Indexes indexes) {
  return std::make_unique<SqliteWorkload>(Scratch(name), filled, sync, rows, indexes);
}

}  // namespace quil::bench
