// Test support for the C-interface tests of DB_DO and the ASCII calls: a
// session whose warning procedure keeps every delivered report, a catalog
// defined (tests/support/catalog_builder.h), written, loaded and opened
// through the exports, and small helpers that read a table's rows back
// through the exports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "tests/support/catalog_builder.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace quil::query::test {

using quil::test::ColumnSpec;
using quil::test::TableSpec;

// A session (user id SHOP) whose warning procedure keeps every delivered
// report.
class CCatalogTest : public quil::test::SessionTest {
 protected:
  CCatalogTest() : SessionTest("SHOP", quil::test::Delivery::kReported) {}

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
  static std::vector<std::string> TakeDelivered() { return quil::test::DeliveredReports::Take(); }
  // The entries of one report, split at the separator line.
  static std::vector<std::string> Entries(const std::string& report) {
    return quil::test::SplitEntries(report);
  }

  quil::test::TempDir dir_;
};

}  // namespace quil::query::test
