/*
 * Sets up the same linked tables in the engine and in SQLite from one static list of
 * specifications. The constructor turns that list into catalog definitions and CREATE TABLE
 * statements, and Load turns each data row into an engine add and an SQL insert. A test can then
 * derive and walk a table on one side and query the other, with both results as rows of text.
 * Engine messages gather in one file-level string, which the failure texts quote and Delivered
 * empties.
 */
#include "tests/engine/query/relational_fixture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace quil::query::test {
namespace {

std::string delivered;
// Appends, so when one call delivers several messages they are all kept until the string is
// cleared or taken.
void KeepWarnings(const char* text) {
  delivered += text;
}

// Has no decimals, because the constructor defines every column with 0 of them.
struct ColumnSpec {
  const char* name;
  int16_t type;
  int16_t width;
};

struct TableSpec {
  const char* name;
  const char* file;
  const char* index;
  std::vector<ColumnSpec> columns;
  const char* key;
  const char* foreign_key;  // Column list, or nullptr.
  const char* parent;
  const char* extra_index;  // Or nullptr.
};

// The order matters twice. A foreign key is defined right after its table, so a parent has to
// stand before its children: CUST, then CALLS, then NOTES. Load also pairs the first four entries
// with its data by position, so a new table belongs after ITEMS.
const std::vector<TableSpec>& Tables() {
  static const std::vector<TableSpec> tables = {
      {"CUST",
       "CUST.DBF",
       "CU",
       {{"CUSTNO", QXType_Character, 4},
        {"NAME", QXType_Character, 10},
        {"CITY", QXType_Character, 8}},
       "CUSTNO",
       nullptr,
       nullptr,
       "CITY"},
      {"CALLS",
       "CALLS.DBF",
       "CA",
       {{"CALLNO", QXType_Character, 5},
        {"CUSTNO", QXType_Character, 4},
        {"TOPIC", QXType_Character, 10},
        {"QTY", QXType_Numeric, 5}},
       "CALLNO",
       "CUSTNO",
       "CUST",
       nullptr},
      {"NOTES",
       "NOTES.DBF",
       "NO",
       {{"NOTENO", QXType_Character, 4},
        {"CALLNO", QXType_Character, 5},
        {"NOTE", QXType_Character, 8}},
       "NOTENO",
       "CALLNO",
       "CALLS",
       nullptr},
      {"ITEMS",
       "ITEMS.DBF",
       "IT",
       {{"ITEMNO", QXType_Character, 3}, {"LABEL", QXType_Character, 6}},
       "ITEMNO",
       nullptr,
       nullptr,
       nullptr},
      {"EVENTS",
       "EVENTS.DBF",
       "EV",
       {{"EVNO", QXType_Character, 3}, {"DAY", QXType_Date, 0}},
       "EVNO",
       nullptr,
       nullptr,
       nullptr},
  };
  return tables;
}

// A failed statement ends just this function and marks the test as failed; the caller goes on.
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error != nullptr ? error : "");
}

// Doubles each single quote as SQL requires: O'Neil becomes 'O''Neil'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += c;
  }
  return out + "'";
}

}  // namespace

// Removes blanks only, not tabs or other white space, and keeps those inside: "  a b " becomes "a
// b". A text of blanks alone becomes empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ')
    ++start;
  return text.substr(start);
}

// For comparing results whose order is not fixed. Values compare as text, so "10" sorts before
// "9"; both sides of a comparison therefore need the same sorting.
Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// C001 and C003 agree in everything but the key. C002 has three calls, two of them about printers
// with different quantities, and C004 has none. K0003 has two notes, while K0002, K0004 and K0005
// have none. Tests may count on these numbers, so a changed row can change expected results.
const DataSet& DuplicatesData() {
  static const DataSet data = {
      "duplicates",
      {{"C001", "Anna", "Oslo"},
       {"C002", "Bert", "Bergen"},
       {"C003", "Anna", "Oslo"},
       {"C004", "Dora", "Tromso"},
       {"C005", "Emil", "Bergen"}},
      {{"K0001", "C002", "printer", "3"},
       {"K0002", "C001", "screen", "1"},
       {"K0003", "C002", "printer", "5"},
       {"K0004", "C003", "mouse", "2"},
       {"K0005", "C002", "network", "3"},
       {"K0006", "C005", "screen", "4"}},
      {{"N001", "K0003", "parts"},
       {"N002", "K0001", "called"},
       {"N003", "K0003", "fixed"},
       {"N004", "K0006", "parts"}},
      {{"I01", "pen"}, {"I02", "paper"}, {"I03", "pen"}},
  };
  return data;
}

const DataSet& EmptyData() {
  static const DataSet data = {"empty", {}, {}, {}, {}};
  return data;
}

const DataSet& NoMatchData() {
  static const DataSet data = {
      "no_matches",     {{"C001", "Anna", "Oslo"}, {"C002", "Bert", "Bergen"}}, {}, {},
      {{"I01", "pen"}},
  };
  return data;
}

RelationalTest::RelationalTest() {
  // The string outlives the fixture and may still hold text from the test before.
  delivered.clear();
  user_ = DB_INIT("RELX", 0);
  EXPECT_NE(user_, 0);
  DB_SETWARNINGPROC(user_, KeepWarnings);
  const std::string file = dir_.file("SHOP.SC");
  catalog_ = DB_CREATECATALOG(user_, "SHOP", file.c_str());
  for (const TableSpec& spec : Tables()) {
    const QXTABLEDEF table = DB_DEFINETABLE(user_, catalog_, spec.name, spec.file, spec.index,
                                            QXFormat_dBase4 + 256 * QXIndex_NDX, nullptr);
    EXPECT_NE(table, 0) << delivered;
    // Ids restart for each table, so its columns count from 1.
    int32_t id = 0;
    for (const ColumnSpec& column : spec.columns) {
      EXPECT_EQ(DB_DEFINECOLUMN(user_, table, column.name, column.type, column.width, 0, "", ++id),
                1)
          << delivered;
    }
    EXPECT_EQ(DB_DEFINEPK(user_, table, spec.key), 1) << delivered;
    if (spec.foreign_key != nullptr) {
      EXPECT_EQ(DB_DEFINEFK(user_, table, spec.foreign_key, spec.parent, 0), 1) << delivered;
    }
    if (spec.extra_index != nullptr) {
      EXPECT_EQ(DB_DEFINEINDEX(user_, table, spec.extra_index), 1) << delivered;
    }
  }
  // The load below reads this file, so all tables, keys and indexes must be defined by now.
  EXPECT_EQ(DB_WRITECATALOG(user_, catalog_), 1) << delivered;
  EXPECT_EQ(DB_LOADCATALOG(user_, "SHOP", file.c_str()), 1) << delivered;
  EXPECT_EQ(DB_OPENCATALOG(user_, "SHOP"), 1) << delivered;

  EXPECT_EQ(sqlite3_open(":memory:", &sql_), SQLITE_OK);
  for (const TableSpec& spec : Tables()) {
    std::string create = std::string("CREATE TABLE ") + spec.name + " (";
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
      if (i > 0) create += ", ";
      create += spec.columns[i].name;
      // INTEGER makes SQLite compare and sort quantities as numbers, with 9 before 10. As TEXT
      // they would order the other way round. The date column is TEXT as well.
      create += spec.columns[i].type == QXType_Numeric ? " INTEGER" : " TEXT";
    }
    Exec(sql_, create + ")");
  }
  delivered.clear();
}

RelationalTest::~RelationalTest() {
  sqlite3_close(sql_);
  DB_EXIT(user_);
}

void RelationalTest::Load(const DataSet& data) {
  // Position t here must match Tables()[t]. EVENTS is the fifth entry and gets no rows from a data
  // set. Parents come first, so a call's customer is already there when the call is added.
  const Rows* rows[] = {&data.cust, &data.calls, &data.notes, &data.items};
  for (std::size_t t = 0; t < std::size(rows); ++t) {
    const TableSpec& spec = Tables()[t];
    if (rows[t]->empty()) continue;
    const QXTABLE table = DB_OPENTABLE(user_, spec.name);
    ASSERT_NE(table, 0) << delivered;
    for (const Row& row : *rows[t]) {
      std::string set;
      std::string values;
      // A row needs a value for every column, because the INSERT below names no columns and SQLite
      // then refuses a shorter list.
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
          set += ", ";
          values += ", ";
        }
        // One row becomes two texts. C001, Anna, Oslo gives "CUSTNO = ^C001^, NAME = ^Anna^, CITY
        // = ^Oslo^" for the engine and "'C001', 'Anna', 'Oslo'" for SQLite. Numeric values go to
        // SQLite unquoted but keep the carets for the engine.
        set += std::string(spec.columns[i].name) + " = ^" + row[i] + "^";
        values += spec.columns[i].type == QXType_Numeric ? row[i] : Quoted(row[i]);
      }
      ASSERT_EQ(DB_ADDROW(user_, table, set.c_str()), 1) << set << ": " << delivered;
      Exec(sql_, std::string("INSERT INTO ") + spec.name + " VALUES (" + values + ")");
    }
    ASSERT_EQ(DB_CLOSETABLE(user_, table), 1);
  }
}

std::string RelationalTest::Derive(const char* name, const char* expression) {
  // Drops older text, so that what is returned on failure belongs to this call.
  delivered.clear();
  if (DB_CREATEDERIVEDTABLE(user_, "SHOP", name, expression) == 1) return "";
  return Delivered();
}

QXTABLE RelationalTest::Open(const char* name) {
  const QXTABLE table = DB_OPENTABLE(user_, name);
  EXPECT_NE(table, 0) << Delivered();
  return table;
}

std::vector<std::string> RelationalTest::ColumnNames(QXTABLE table) {
  std::vector<std::string> names;
  const int16_t count = DB_NUMCOLUMNS(user_, table);
  // Column numbers start at 1, not 0.
  for (int16_t i = 1; i <= count; ++i) {
    char name[41] = "?";
    EXPECT_EQ(DB_COLUMNNAME(user_, table, i, name), 1);
    names.emplace_back(name);
  }
  return names;
}

Row RelationalTest::Current(QXTABLE table) {
  Row row;
  const int16_t count = DB_NUMCOLUMNS(user_, table);
  for (int16_t i = 1; i <= count; ++i) {
    // By qualified name: a join may show two columns of the same plain name.
    char qualified[82] = "?";
    EXPECT_EQ(DB_QUALIFIEDCOLUMNNAME(user_, table, i, qualified), 1);
    char text[256] = "?";
    EXPECT_EQ(DB_GETTEXT(user_, table, qualified, text), 1) << qualified << ": " << Delivered();
    // The engine pads text to the column width and SQLite does not, so a quantity of 3 would
    // otherwise differ from "3" by its leading blanks.
    row.push_back(Trimmed(text));
  }
  return row;
}

Rows RelationalTest::Walk(QXTABLE table, bool backward) {
  Rows rows;
  uint8_t found = 0;
  EXPECT_EQ(backward ? DB_GETLASTROW(user_, table, &found) : DB_GETFIRSTROW(user_, table, &found),
            1)
      << Delivered();
  // The row limit ends the walk even if the engine keeps reporting another row, so a broken walk
  // fails on comparison instead of hanging.
  while (found == 1 && rows.size() < 10000) {
    rows.push_back(Current(table));
    EXPECT_EQ(backward ? DB_GETPREVROW(user_, table, &found) : DB_GETNEXTROW(user_, table, &found),
              1)
        << Delivered();
  }
  return rows;
}

Rows RelationalTest::Query(const std::string& sql, std::vector<std::string>* names) {
  Rows rows;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(sql_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
      << sql << ": " << sqlite3_errmsg(sql_);
  if (statement == nullptr) return rows;
  const int columns = sqlite3_column_count(statement);
  if (names != nullptr) {
    names->clear();
    for (int i = 0; i < columns; ++i)
      names->emplace_back(sqlite3_column_name(statement, i));
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    Row row;
    for (int i = 0; i < columns; ++i) {
      // SQLite owns this text and may reuse it at the next step, so it is copied into the row at
      // once. A null pointer stands for SQL NULL.
      const unsigned char* text = sqlite3_column_text(statement, i);
      row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(std::move(row));
  }
  // An unfinalized statement would make sqlite3_close in the destructor refuse to close the
  // database.
  sqlite3_finalize(statement);
  return rows;
}

std::string RelationalTest::Delivered() {
  std::string text = std::move(delivered);
  // A moved-from string has no guaranteed content, so it is emptied explicitly.
  delivered.clear();
  return text;
}

}  // namespace quil::query::test
