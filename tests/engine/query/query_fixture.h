// Test support for the query layer: a session (SessionTest), a catalog record whose
// directory is a fresh temporary directory, base tables defined through the
// catalog's definition operations, their files written as catalog opening
// writes them (data and memo file, binary column file, one index file per
// index), and table handles opened through the table handle record's own
// open steps -- what DB_OPENTABLE does, without the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "query/query.h"
#include "schema/schema.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace quil::query::test {

inline constexpr std::uint16_t kDbase4Ndx = schema::kFormatDbase4 + 256 * schema::kIndexNdx;
inline constexpr std::uint16_t kDbase3Ntx = schema::kFormatDbase3 + 256 * schema::kIndexNtx;

class QueryTest : public quil::test::SessionTest {
 protected:
  QueryTest();
  ~QueryTest() override;

  schema::CatalogRecord& catalog() { return *catalog_; }

  // A base table that must be accepted, with its columns ("NAME C 10", see
  // Columns) and primary key.
  schema::TableDef& Table(std::string_view name, std::string_view file,
                          std::uint16_t format = kDbase4Ndx);
  // A column that must be accepted; ids count up from 1.
  void Column(schema::TableDef& table, std::string_view name, schema::ColumnType type,
              std::int16_t width = 0, std::int16_t decimals = 0,
              std::string_view default_text = "");
  void PrimaryKey(schema::TableDef& table, std::string_view columns);
  void Index(schema::TableDef& table, std::string_view columns);

  // Writes the table's empty files: data (and memo) file, the binary
  // column file when it has Binary or AutoKey columns, an index file per
  // index, numbered 1 to n.
  void CreateFiles(schema::TableDef& table);
  // The table's files' directory plus name, e.g. for the data file.
  std::string FileOf(std::string_view name) const { return dir_.file(std::string(name)); }

  // Opens a table handle on `table` as DB_OPENTABLE would: the record's
  // open steps, OpenIndexes, the session's open-tables list. Must succeed.
  QXTABLE Open(schema::TableDef& table);
  // The record behind a handle.
  OpenTable& Record(QXTABLE table);
  // Closes a handle as DB_CLOSETABLE would.
  void Close(QXTABLE table);

  // Adds the row buffer as a new row, as DB_BUFFERADD does: defaults and
  // auto keys, then the append. Must succeed.
  void AddBufferedRow(QXTABLE table);

  quil::test::TempDir dir_;

 private:
  schema::CatalogRecord* catalog_ = nullptr;
  frame::Handle catalog_handle_ = 0;
  std::uint32_t next_id_ = 1;
};

// Bytes as text, for comparing raw values.
inline std::string Bytes(std::initializer_list<std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace quil::query::test
