/*
 * Runs a test's session from DB_INIT to DB_EXIT and gives tests short ways to build tables, add
 * rows and read them back. Reports arrive through KeepReport in one list for the whole process,
 * which TakeDelivered hands over and empties; Entries then splits a report into its parts.
 * MakeCatalog has to come before Open, and Open before Add and Rows. A helper that fails prints
 * the waiting reports in its message, which also takes them off the list.
 */
#include "tests/engine/query/c_catalog.h"

#include <utility>

#include "query/command_language.h"

namespace quil::query::test {
namespace {

// Reports delivered through the warning procedure; the procedure takes no
// context, so the list is the process's.
std::vector<std::string>& Delivered() {
  static std::vector<std::string> delivered;
  return delivered;
}
// Copies the text, so the list does not depend on the pointer after the procedure returns.
void KeepReport(const char* text) {
  Delivered().emplace_back(text);
}

// Must match the delivered text exactly, line ends included; otherwise Entries finds nothing to
// split at and returns the report as one entry.
constexpr std::string_view kSeparator = "\r\n-----------------------------------------------\r\n";

}  // namespace

CCatalogTest::CCatalogTest() {
  Delivered().clear();
  user_ = DB_INIT("SHOP", 0);
  EXPECT_NE(user_, 0);
  DB_SETWARNINGPROC(user_, KeepReport);
}

CCatalogTest::~CCatalogTest() {
  // The session ends first, so that reports delivered while it closes are cleared too.
  DB_EXIT(user_);
  Delivered().clear();
}

void CCatalogTest::MakeCatalog(const std::vector<TableSpec>& tables) {
  const std::string catalog_file = dir_.file("SHOP.SC");
  const QXCATALOG catalog = DB_CREATECATALOG(user_, "SHOP", catalog_file.c_str());
  ASSERT_NE(catalog, 0) << ::testing::PrintToString(TakeDelivered());
  // Counts on across the tables, so no two columns of the catalog share a number: five columns in
  // the first table take 1 to 5, and the next table starts at 6.
  int32_t id = 0;
  for (const TableSpec& spec : tables) {
    const QXTABLEDEF table = DB_DEFINETABLE(user_, catalog, spec.name, spec.file, spec.index_name,
                                            QXFormat_dBase4 + 256 * QXIndex_NDX, nullptr);
    ASSERT_NE(table, 0) << ::testing::PrintToString(TakeDelivered());
    for (const ColumnSpec& column : spec.columns) {
      ASSERT_EQ(DB_DEFINECOLUMN(user_, table, column.name, column.type, column.width,
                                column.decimals, column.default_text, ++id),
                1)
          << ::testing::PrintToString(TakeDelivered());
    }
    if (spec.primary_key != nullptr) {
      ASSERT_EQ(DB_DEFINEPK(user_, table, spec.primary_key), 1)
          << ::testing::PrintToString(TakeDelivered());
    }
    for (const char* index : spec.indexes) {
      ASSERT_EQ(DB_DEFINEINDEX(user_, table, index), 1)
          << ::testing::PrintToString(TakeDelivered());
    }
  }
  ASSERT_EQ(DB_WRITECATALOG(user_, catalog), 1) << ::testing::PrintToString(TakeDelivered());
  ASSERT_EQ(DB_LOADCATALOG(user_, "SHOP", catalog_file.c_str()), 1)
      << ::testing::PrintToString(TakeDelivered());
  ASSERT_EQ(DB_OPENCATALOG(user_, "SHOP"), 1) << ::testing::PrintToString(TakeDelivered());
}

QXTABLE CCatalogTest::Open(const char* table) {
  const QXTABLE handle = DB_OPENTABLE(user_, table);
  EXPECT_NE(handle, 0) << ::testing::PrintToString(TakeDelivered());
  return handle;
}

void CCatalogTest::Add(QXTABLE table, const char* set_expression) {
  ASSERT_EQ(DB_ADDROW(user_, table, set_expression), 1)
      << set_expression << ": " << ::testing::PrintToString(TakeDelivered());
}

std::vector<std::string> CCatalogTest::Rows(QXTABLE table,
                                            const std::vector<const char*>& columns) {
  std::vector<std::string> rows;
  int16_t found = 0;
  EXPECT_EQ(DB_GETFIRSTROW_C(user_, table, &found), 1);
  while (found == 1) {
    std::string row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const char* column = columns[i];
      int16_t length = 0;
      EXPECT_EQ(DB_GETTEXTLENGTH(user_, table, column, &length), 1);
      std::string text(static_cast<std::size_t>(length) + 1, '\0');
      EXPECT_EQ(DB_GETTEXT(user_, table, column, text.data()), 1)
          << column << ": " << ::testing::PrintToString(TakeDelivered());
      // The reported length can be more than the text, as with a date of 8 characters reported as
      // 10, so the buffer is cut at the first terminator. The extra byte above guarantees that
      // there is one.
      text.resize(text.find('\0'));
      if (i > 0) row += "|";
      row += text;
    }
    rows.push_back(std::move(row));
    EXPECT_EQ(DB_GETNEXTROW_C(user_, table, &found), 1);
  }
  return rows;
}

std::vector<std::string> CCatalogTest::TakeDelivered() {
  return std::exchange(Delivered(), {});
}

std::vector<std::string> CCatalogTest::Entries(const std::string& report) {
  std::vector<std::string> entries;
  std::size_t from = 0;
  // A report without a separator gives one entry, the whole text.
  for (std::size_t at = report.find(kSeparator); at != std::string::npos;
       at = report.find(kSeparator, from)) {
    entries.push_back(report.substr(from, at - from));
    from = at + kSeparator.size();
  }
  entries.push_back(report.substr(from));
  return entries;
}

}  // namespace quil::query::test
