// Test support for the schema layer: a catalog record in the handle space
// for the length of a test, and a session whose warnings stay in its list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/catalog.h"
#include "frame/frame.h"
#include "include/quilbase.h"
#include "tests/support/message_boxes.h"

namespace quil::catalog::test {

// A started catalog named SALES, in the handle space until the test ends.
class TestCatalog {
 public:
  explicit TestCatalog(std::string_view file_name = "/tmp/qt.none/SALES.SC") {
    auto record = std::make_unique<CatalogRecord>();
    EXPECT_TRUE(StartCatalog(*record, "SALES", file_name).ok());
    record_ = record.get();
    handle_ = frame::GlobalHandles().Add(std::move(record));
  }
  ~TestCatalog() { frame::GlobalHandles().Remove(handle_); }
  TestCatalog(const TestCatalog&) = delete;
  TestCatalog& operator=(const TestCatalog&) = delete;

  CatalogRecord& operator*() { return *record_; }
  CatalogRecord* operator->() { return record_; }
  Handle handle() const { return handle_; }

  // A base table (dBase IV, NDX) that must be accepted.
  TableDef& Base(std::string_view name, std::string_view file, std::string_view index = "IX",
                 std::uint16_t format = kFormatDbase4 + 256 * kIndexNdx) {
    StatusOr<TableDef*> table = AddBaseTable(*record_, name, file, index, format, std::nullopt);
    EXPECT_TRUE(table.ok()) << table.status().message();
    return *table.value();
  }
  // A column that must be accepted; ids count up from 1.
  void Column(TableDef& table, std::string_view name, ColumnType type, std::int16_t width = 0,
              std::int16_t decimals = 0, std::string_view default_text = "") {
    const Status added =
        AddColumn(table, name, static_cast<int>(type), width, decimals, default_text, next_id_++);
    EXPECT_TRUE(added.ok()) << added.message();
  }

 private:
  CatalogRecord* record_;
  Handle handle_;
  std::uint32_t next_id_ = 1;
};

// A session for the test (user id TESTER) with immediate delivery off, so
// entries stay in its list; ended with the test. Message boxes are
// recorded, never shown.
class SessionTest : public testing::Test {
 protected:
  SessionTest() {
    user_ = DB_INIT("TESTER", 0);
    EXPECT_NE(user_, 0);
    DB_ENABLEERRORHANDLING(user_, 0);
  }
  ~SessionTest() override { DB_EXIT(user_); }

  frame::Session& session() { return *frame::FindSession(user_); }
  // The entries added since the last call, one string each.
  std::vector<std::string> TakeEntries() {
    std::vector<std::string> entries;
    const std::string text = session().warnings().Take();
    if (text.empty()) return entries;
    const std::string_view separator = frame::WarningList::kSeparator;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, from)) {
      entries.push_back(text.substr(from, at - from));
      from = at + separator.size();
    }
    entries.push_back(text.substr(from));
    return entries;
  }

  quil::test::MessageBoxRecorder boxes_;
  QXUSER user_ = 0;
};

}  // namespace quil::catalog::test
