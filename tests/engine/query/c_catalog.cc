/*
 * Sets up a catalog named SHOP in the test's temporary directory and works its tables through the
 * exports alone. MakeCatalog comes first, then Open gives the handle that Add and Rows take. A
 * failed step puts the reports delivered so far into the test's message, which also takes them out
 * of the delivered list.
 */
#include "tests/engine/query/c_catalog.h"

namespace quil::query::test {

void CCatalogTest::MakeCatalog(const std::vector<TableSpec>& tables) {
  const std::string catalog_file = dir_.file("SHOP.SC");
  ASSERT_EQ(quil::test::WriteCatalog(user_, "SHOP", catalog_file, tables), "")
      << ::testing::PrintToString(TakeDelivered());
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
      // The reported length leaves out the closing zero, so the buffer gets one byte more. The
      // length may be the column's width and not the text's, so the string is cut at the first
      // zero afterwards.
      std::string text(static_cast<std::size_t>(length) + 1, '\0');
      EXPECT_EQ(DB_GETTEXT(user_, table, column, text.data()), 1)
          << column << ": " << ::testing::PrintToString(TakeDelivered());
      text.resize(text.find('\0'));
      if (i > 0) row += "|";
      row += text;
    }
    rows.push_back(std::move(row));
    EXPECT_EQ(DB_GETNEXTROW_C(user_, table, &found), 1);
  }
  return rows;
}

}  // namespace quil::query::test
