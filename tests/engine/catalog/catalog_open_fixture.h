// Test support for catalog opening: catalogs written through the definition
// exports from a short description, rows put into and read from data files
// through a table definition, and a session whose warnings stay in its
// list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/catalog.h"
#include "catalog/catalog_open.h"
#include "catalog/table_rows.h"
#include "include/quilbase.h"
#include "schema/schema.h"
#include "tests/engine/schema/catalog_fixture.h"
#include "tests/support/catalog_builder.h"
#include "tests/support/temp_dir.h"

namespace quil::catalog::test {

using quil::test::ColumnSpec;
using quil::test::TableSpec;

// A session test with a fresh directory and a catalog "S" in it. Busy
// notifications go nowhere unless a test names a window: the wait dialog
// is the busy notification's own business (busy_test.cc).
class CatalogOpenTest : public quil::test::SessionTest {
 protected:
  CatalogOpenTest() { DB_SETNOTIFYWINDOW(user_, nullptr); }

  std::string CatalogFile() const { return dir_.file("S.SC"); }

  // Writes the catalog file of `tables` (replacing the one there; its
  // backup stays) through the definition exports.
  void WriteCatalog(const std::vector<TableSpec>& tables) { WriteCatalogAt(CatalogFile(), tables); }
  void WriteCatalogAt(const std::string& file, const std::vector<TableSpec>& tables) {
    std::filesystem::remove(file);
    ASSERT_EQ(quil::test::WriteCatalog(user_, "S", file, tables), "") << Entries();
  }

  // Loads and opens the catalog: the result of DB_OPENCATALOG (a failed
  // load fails the test).
  int Open() {
    EXPECT_EQ(DB_LOADCATALOG(user_, "S", CatalogFile().c_str()), 1) << Entries();
    return DB_OPENCATALOG(user_, "S");
  }
  void Unload() { EXPECT_EQ(DB_UNLOADCATALOG(user_, "S"), 1) << Entries(); }

  schema::CatalogRecord& Loaded() { return *schema::FindLoadedCatalog("S"); }
  schema::TableDef& Table(std::string_view name) { return *Loaded().FindTable(name); }
  std::string DataFile(std::string_view table) {
    return schema::DataFileName(Loaded(), Table(table));
  }

  // Appends rows to the table's data file: each row maps column names to
  // values in the column-value forms (dates YYYYMMDD).
  using Row = std::map<std::string, std::string>;
  void PutRows(std::string_view table_name, const std::vector<Row>& rows) {
    schema::TableDef& table = Table(table_name);
    StatusOr<std::unique_ptr<TableRows>> file = TableRows::Open(user_, DataFile(table_name), table);
    ASSERT_TRUE(file.ok()) << Entries();
    for (const Row& row : rows) {
      file.value()->Blank();
      for (const auto& [name, value] : row) {
        const schema::ColumnDef* column = table.FindColumnNamed(name);
        ASSERT_NE(column, nullptr) << name;
        ASSERT_TRUE(file.value()->Put(*column, value).ok()) << Entries();
      }
      ASSERT_TRUE(file.value()->Append().ok()) << Entries();
    }
    ASSERT_TRUE(file.value()->Close().ok()) << Entries();
  }

  // Every live row of the table's data file, in physical order, as the
  // column-value forms of its columns.
  std::vector<Row> GetRows(std::string_view table_name) {
    std::vector<Row> rows;
    schema::TableDef& table = Table(table_name);
    StatusOr<std::unique_ptr<TableRows>> file = TableRows::Open(user_, DataFile(table_name), table);
    EXPECT_TRUE(file.ok()) << Entries();
    if (!file.ok()) return rows;
    bool found = false;
    EXPECT_TRUE(file.value()->First(&found).ok());
    while (found) {
      Row row;
      for (const auto& column : table.columns()) {
        StatusOr<std::string> value = file.value()->Get(*column);
        EXPECT_TRUE(value.ok()) << Entries();
        row[column->name()] = value.ok() ? value.value() : "<failed>";
      }
      rows.push_back(std::move(row));
      EXPECT_TRUE(file.value()->Next(&found).ok());
    }
    return rows;
  }

  // The entries added since the last call, joined by " | ".
  std::string Entries() {
    std::string out;
    for (const std::string& entry : TakeEntries())
      out += (out.empty() ? "" : " | ") + entry;
    return out;
  }

  quil::test::TempDir dir_;
};

}  // namespace quil::catalog::test
