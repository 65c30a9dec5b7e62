// Test support for the schema layer: a catalog record in the handle space
// for the length of a test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "schema/schema.h"
#include "tests/support/scoped_upcalls.h"
#include "tests/support/session_fixture.h"

namespace quil::schema::test {

// The schema layer on its own: a derived table is kept with its expression
// alone, as if the query layer -- which builds derived tables and tests that
// itself -- were not there. The other upcalls stay library start's.
class SchemaAlone {
 public:
  SchemaAlone() {
    upcalls_->build_derived_table = [](CatalogRecord&, TableDef&, std::string_view) {
      return Status::Ok();
    };
  }

 private:
  quil::test::ScopedUpcalls upcalls_;
};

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
  SchemaAlone alone_;
  CatalogRecord* record_;
  Handle handle_;
  std::uint32_t next_id_ = 1;
};

// The session fixture of every engine test folder, for the schema layer
// alone.
class SessionTest : public quil::test::SessionTest {
 private:
  SchemaAlone alone_;
};

}  // namespace quil::schema::test
