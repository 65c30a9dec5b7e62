/*
 * Sets up the same tables twice, once in the engine through its exported calls and once in an
 * in-memory SQLite database, and reads rows from both as trimmed or plain text so they can be
 * compared. The constructor writes, loads and opens the catalog and creates the SQLite tables from
 * the same specifications; Load then adds each row to both sides. Derive, Open and Walk produce
 * the engine's answer, Query the SQLite one. Engine reports collect in a shared store that
 * Delivered empties, so a test that checks a message must drop earlier reports first.
 */
#include "tests/engine/query/relational_fixture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace quil::query::test {
namespace {

using quil::test::TableSpec;

// The order is part of the contract: Load pairs the first four entries by position with the
// DataSet members, so a new table without rows belongs at the end, like EVENTS. Referenced tables
// also stand before those that refer to them.
const std::vector<TableSpec>& Tables() {
  static const std::vector<TableSpec> tables = {
      {.name = "CUST",
       .file = "CUST.DBF",
       .index = "CU",
       .columns = {{"CUSTNO", QXType_Character, 4},
                   {"NAME", QXType_Character, 10},
                   {"CITY", QXType_Character, 8}},
       .primary_key = "CUSTNO",
       .indexes = {"CITY"}},
      {.name = "CALLS",
       .file = "CALLS.DBF",
       .index = "CA",
       .columns = {{"CALLNO", QXType_Character, 5},
                   {"CUSTNO", QXType_Character, 4},
                   {"TOPIC", QXType_Character, 10},
                   {"QTY", QXType_Numeric, 5}},
       .primary_key = "CALLNO",
       .foreign_keys = {{"CUSTNO", "CUST"}}},
      {.name = "NOTES",
       .file = "NOTES.DBF",
       .index = "NO",
       .columns = {{"NOTENO", QXType_Character, 4},
                   {"CALLNO", QXType_Character, 5},
                   {"NOTE", QXType_Character, 8}},
       .primary_key = "NOTENO",
       .foreign_keys = {{"CALLNO", "CALLS"}}},
      {.name = "ITEMS",
       .file = "ITEMS.DBF",
       .index = "IT",
       .columns = {{"ITEMNO", QXType_Character, 3}, {"LABEL", QXType_Character, 6}},
       .primary_key = "ITEMNO"},
      {.name = "EVENTS",
       .file = "EVENTS.DBF",
       .index = "EV",
       .columns = {{"EVNO", QXType_Character, 3}, {"DAY", QXType_Date, 0}},
       .primary_key = "EVNO"},
  };
  return tables;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error != nullptr ? error : "");
}

// Doubles embedded quotes as SQL requires: O'Neil becomes 'O''Neil'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += c;
  }
  return out + "'";
}

}  // namespace

// Removes blanks only, not tabs; "  3 " becomes "3" and a text of nothing but blanks becomes
// empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ')
    ++start;
  return text.substr(start);
}

// Compares rows as text, column by column, and keeps duplicates, so two sorted results are equal
// only if each row occurs equally often in both.
Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// C002 has three calls and C004 none; K0003 has two notes, while K0002, K0004 and K0005 have none.
// Anna in Oslo and the label "pen" each occur twice under different keys. Tests rely on these
// counts, so a changed row also changes their expected results.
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

// Left joins and differences still return both customers here, which tells them apart from the
// inner joins.
const DataSet& NoMatchData() {
  static const DataSet data = {
      "no_matches",     {{"C001", "Anna", "Oslo"}, {"C002", "Bert", "Bergen"}}, {}, {},
      {{"I01", "pen"}},
  };
  return data;
}

RelationalTest::RelationalTest() : SessionTest("RELX", quil::test::Delivery::kReported) {
  EXPECT_EQ(quil::test::WriteCatalog(user_, "SHOP", CatalogFile(), Tables()), "") << Delivered();
  EXPECT_EQ(DB_LOADCATALOG(user_, "SHOP", CatalogFile().c_str()), 1) << Delivered();
  EXPECT_EQ(DB_OPENCATALOG(user_, "SHOP"), 1) << Delivered();

  // A :memory: database is private to its connection, so each test starts with empty SQLite
  // tables.
  EXPECT_EQ(sqlite3_open(":memory:", &sql_), SQLITE_OK);
  for (const TableSpec& spec : Tables()) {
    std::string create = std::string("CREATE TABLE ") + spec.name + " (";
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
      if (i > 0) create += ", ";
      create += spec.columns[i].name;
      // The INTEGER type makes QTY > 2 a numeric comparison; on a TEXT column SQLite would compare
      // as text and put "10" before "2".
      create += spec.columns[i].type == QXType_Numeric ? " INTEGER" : " TEXT";
    }
    Exec(sql_, create + ")");
  }
  // Drops reports from the setup so that a test sees only its own.
  quil::test::DeliveredReports::Clear();
}

RelationalTest::~RelationalTest() {
  sqlite3_close(sql_);
}

void RelationalTest::Load(const DataSet& data) {
  // Same order as Tables(), with customers before calls and calls before notes, so a foreign key's
  // target row is already there when the referring row is added.
  const Rows* rows[] = {&data.cust, &data.calls, &data.notes, &data.items};
  for (std::size_t t = 0; t < std::size(rows); ++t) {
    const TableSpec& spec = Tables()[t];
    if (rows[t]->empty()) continue;
    const QXTABLE table = DB_OPENTABLE(user_, spec.name.c_str());
    ASSERT_NE(table, 0) << Delivered();
    for (const Row& row : *rows[t]) {
      std::string set;
      std::string values;
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
          set += ", ";
          values += ", ";
        }
        // The engine takes numbers in carets as well, giving "CALLNO = ^K0001^, CUSTNO = ^C002^,
        // ..., QTY = ^3^"; a value must therefore contain no caret.
        set += spec.columns[i].name + " = ^" + row[i] + "^";
        values += spec.columns[i].type == QXType_Numeric ? row[i] : Quoted(row[i]);
      }
      // The engine goes first: if it refuses a row, the ASSERT ends Load before SQLite receives
      // it.
      ASSERT_EQ(DB_ADDROW(user_, table, set.c_str()), 1) << set << ": " << Delivered();
      Exec(sql_, std::string("INSERT INTO ") + spec.name + " VALUES (" + values + ")");
    }
    ASSERT_EQ(DB_CLOSETABLE(user_, table), 1);
  }
}

std::string RelationalTest::Derive(const char* name, const char* expression) {
  // Cleared first so that a failure returns only the reports of this call.
  quil::test::DeliveredReports::Clear();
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
  // Column positions count from 1.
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
  // The row limit ends the loop if a faulty cursor never reports the end; an empty table leaves
  // `found` at 0 and gives no rows.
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
  // SQLite leaves the statement null when the SQL does not compile; the failure is already
  // recorded above.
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
      const unsigned char* text = sqlite3_column_text(statement, i);
      // Copied at once, because SQLite's text pointer is valid only until the next step. NULL
      // becomes "", which is how the engine's empty partner columns read after trimming.
      row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(std::move(row));
  }
  // An unfinalized statement would keep sqlite3_close in the destructor from closing the database.
  sqlite3_finalize(statement);
  return rows;
}

std::string RelationalTest::Delivered() {
  return quil::test::DeliveredReports::TakeText();
}

}  // namespace quil::query::test
