// Test support for the row changes: a customer <- order <- order line
// schema whose two foreign keys take the referential options a test asks
// for, rows added through DB_ADDROW, and the rows of a table read back as
// text through the exports.
//
//   CUST   CNO C(4) primary key, NAME C(10) default "nobody"
//   ORDERS CNO C(4), ONO N(4), QTY N(6), DUE D; primary key CNO + ONO;
//          foreign key CNO -> CUST
//   LINES  CNO C(4), ONO N(4) default `line_ono_default`, LNO N(2),
//          ITEM C(8); primary key CNO + ONO + LNO; foreign key CNO + ONO ->
//          ORDERS
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/engine/query/query_fixture.h"

namespace quil::query::test {

class RowChangesTest : public QueryTest {
 public:
  using Rows = std::vector<std::string>;

 protected:
  // Defines the three tables, writes their files and opens them.
  void Build(std::uint16_t order_options, std::uint16_t line_options,
             std::string_view line_ono_default = "") {
    using schema::ColumnType;
    schema::TableDef& cust = NamedTable("CUST", "CX");
    Column(cust, "CNO", ColumnType::kCharacter, 4);
    Column(cust, "NAME", ColumnType::kCharacter, 10, 0, "nobody");
    PrimaryKey(cust, "CNO");

    schema::TableDef& orders = NamedTable("ORDERS", "OX");
    Column(orders, "CNO", ColumnType::kCharacter, 4);
    Column(orders, "ONO", ColumnType::kNumeric, 4);
    Column(orders, "QTY", ColumnType::kNumeric, 6);
    Column(orders, "DUE", ColumnType::kDate);
    PrimaryKey(orders, "CNO + ONO");
    ForeignKey(orders, "CNO", "CUST", order_options);

    schema::TableDef& lines = NamedTable("LINES", "LX");
    Column(lines, "CNO", ColumnType::kCharacter, 4);
    Column(lines, "ONO", ColumnType::kNumeric, 4, 0, line_ono_default);
    Column(lines, "LNO", ColumnType::kNumeric, 2);
    Column(lines, "ITEM", ColumnType::kCharacter, 8);
    PrimaryKey(lines, "CNO + ONO + LNO");
    ForeignKey(lines, "CNO + ONO", "ORDERS", line_options);

    for (schema::TableDef* table : {&cust, &orders, &lines})
      CreateFiles(*table);
    cust_ = Open(cust);
    orders_ = Open(orders);
    lines_ = Open(lines);
  }

  // A base table "{name}" in "{name}.DBF" whose index files are named
  // after `index_name`, so that the tables' index files stay apart.
  schema::TableDef& NamedTable(std::string_view name, std::string_view index_name) {
    StatusOr<schema::TableDef*> table = schema::AddBaseTable(
        catalog(), name, std::string(name) + ".DBF", index_name, kDbase4Ndx, std::nullopt);
    EXPECT_TRUE(table.ok()) << table.status().message();
    return *table.value();
  }

  void ForeignKey(schema::TableDef& table, std::string_view columns, std::string_view parent,
                  std::uint16_t options) {
    const Status added = schema::AddForeignKey(table, columns, parent, options);
    ASSERT_TRUE(added.ok()) << added.message();
  }

  // Two customers, three orders, three lines: C1 has orders 1 (no lines)
  // and 2 (lines 1 and 2); C12 has order 1 (line 1).
  void AddRows() {
    Add(cust_, "CNO = C1, NAME = ^Alice^");
    Add(cust_, "CNO = C12, NAME = ^Bob^");
    Add(orders_, "CNO = C1, ONO = 1, QTY = 10");
    Add(orders_, "CNO = C1, ONO = 2, QTY = 20");
    Add(orders_, "CNO = C12, ONO = 1, QTY = 30");
    Add(lines_, "CNO = C1, ONO = 2, LNO = 1, ITEM = ^nut^");
    Add(lines_, "CNO = C1, ONO = 2, LNO = 2, ITEM = ^bolt^");
    Add(lines_, "CNO = C12, ONO = 1, LNO = 1, ITEM = ^washer^");
  }

  void Add(QXTABLE table, const char* set_expression) {
    ASSERT_EQ(DB_ADDROW(user_, table, set_expression), 1) << Joined(TakeEntries());
  }

  // Moves `table` to the first row satisfying `condition`; must find one.
  void GoTo(QXTABLE table, const char* condition) {
    std::uint8_t found = 0;
    ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, table, condition, &found), 1) << Joined(TakeEntries());
    ASSERT_EQ(found, 1) << condition;
  }

  // Every row in the table's order, its columns' texts without surrounding
  // blanks joined by "|": {"C1|1|10", ...}.
  Rows Dump(QXTABLE table) {
    Rows rows;
    std::uint8_t found = 0;
    EXPECT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
    const int columns = static_cast<int>(Record(table).visible_count());
    while (found == 1) {
      std::string row;
      for (int position = 1; position <= columns; ++position) {
        char text[256] = "?";
        EXPECT_EQ(DB_GETTEXT_POS(user_, table, static_cast<std::int16_t>(position), text), 1);
        std::string_view value(text);
        while (!value.empty() && value.front() == ' ')
          value.remove_prefix(1);
        while (!value.empty() && value.back() == ' ')
          value.remove_suffix(1);
        if (position > 1) row += '|';
        row += value;
      }
      rows.push_back(std::move(row));
      EXPECT_EQ(DB_GETNEXTROW(user_, table, &found), 1);
    }
    return rows;
  }

  static std::string Joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries)
      text += "[" + entry + "]";
    return text;
  }

  QXTABLE cust_ = 0;
  QXTABLE orders_ = 0;
  QXTABLE lines_ = 0;
};

}  // namespace quil::query::test
