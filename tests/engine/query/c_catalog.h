// Test support for the C-interface tests of DB_DO and the ASCII calls: a
// session whose warning procedure keeps every delivered report, a catalog
// defined, written, loaded and opened through the exports, and small
// helpers that read a table's rows back through the exports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"

namespace quil::query::test {

struct ColumnSpec {
  const char* name;
  int16_t type;
  int16_t width = 0;
  int16_t decimals = 0;
  const char* default_text = "";
};

struct TableSpec {
  const char* name;
  const char* file;
  const char* index_name;
  std::vector<ColumnSpec> columns;
  const char* primary_key;             // Null: none.
  std::vector<const char*> indexes{};  // Column lists.
};

class CCatalogTest : public testing::Test {
 protected:
  CCatalogTest();
  ~CCatalogTest() override;

  // Defines the tables in a new catalog "SHOP", writes it, loads and opens
  // it. Must succeed.
  void MakeCatalog(const std::vector<TableSpec>& tables);
  // DB_OPENTABLE; must succeed.
  QXTABLE Open(const char* table);
  // DB_ADDROW; must succeed.
  void Add(QXTABLE table, const char* set_expression);
  // Every row in the table's order, each as its columns' DB_GETTEXT texts
  // joined by "|".
  std::vector<std::string> Rows(QXTABLE table, const std::vector<const char*>& columns);

  // The reports delivered since the last call, each whole.
  std::vector<std::string> TakeDelivered();
  // The entries of one report, split at the separator line.
  static std::vector<std::string> Entries(const std::string& report);

  quil::test::MessageBoxRecorder boxes_;
  quil::test::TempDir dir_;
  QXUSER user_ = 0;
};

}  // namespace quil::query::test
