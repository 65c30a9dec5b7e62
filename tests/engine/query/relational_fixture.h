// Test support for relational expressions: a catalog of linked tables
// (CUST <- CALLS <- NOTES; ITEMS and EVENTS, with a Date column, linked to
// none) defined, written,
// loaded and opened through the exports, filled with one data set, and the
// same rows in an in-memory SQLite database, so that a test can run a
// relational expression on the engine and the equivalent SQL on SQLite and
// compare the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "include/quilbase.h"
#include "tests/support/catalog_builder.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace quil::query::test {

// One row of each table, as text in column order.
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

struct DataSet {
  const char* name;
  Rows cust;   // CUSTNO C4, NAME C10, CITY C8
  Rows calls;  // CALLNO C5, CUSTNO C4 (-> CUST), TOPIC C10, QTY N5
  Rows notes;  // NOTENO C4, CALLNO C5 (-> CALLS), NOTE C8
  Rows items;  // ITEMNO C3, LABEL C6
};

// Customers with several calls and with none, equal non-key values, calls
// with several notes and with none.
const DataSet& DuplicatesData();
// Every table empty.
const DataSet& EmptyData();
// Customers and items, but no calls and no notes: no join finds a partner.
const DataSet& NoMatchData();

class RelationalTest : public quil::test::SessionTest {
 protected:
  RelationalTest();
  ~RelationalTest() override;

  // Adds the rows of `data` to the engine's tables and to SQLite's.
  void Load(const DataSet& data);

  // DB_CREATEDERIVEDTABLE; the delivered text on failure ("" on success).
  std::string Derive(const char* name, const char* expression);
  QXTABLE Open(const char* name);
  // Every row from first to last (or last to first), visible columns in
  // order, each value without leading and trailing blanks.
  Rows Walk(QXTABLE table, bool backward = false);
  Row Current(QXTABLE table);
  std::vector<std::string> ColumnNames(QXTABLE table);
  // The rows and the column names of `sql` on SQLite (NULL as "").
  Rows Query(const std::string& sql, std::vector<std::string>* names = nullptr);

  // The reports delivered since the last call, one text.
  std::string Delivered();
  // The catalog file's name, for loading it again in a new session.
  std::string CatalogFile() const { return dir_.file("SHOP.SC"); }

  quil::test::TempDir dir_;
  sqlite3* sql_ = nullptr;
};

std::string Trimmed(std::string text);
Rows Sorted(Rows rows);

}  // namespace quil::query::test
