#include "table_columns.h"

#include "text.h"

namespace quil::cli {

std::optional<std::vector<TableColumn>> VisibleColumns(QXUSER user, QXTABLE table) {
  std::vector<TableColumn> columns;
  const std::int16_t count = DB_NUMCOLUMNS(user, table);
  for (std::int16_t position = 1; position <= count; ++position) {
    TableColumn column;
    column.visible_position = position;
    char name[41] = {};
    char qualified[82] = {};
    if (DB_COLUMNNAME(user, table, position, name) == 0 ||
        DB_QUALIFIEDCOLUMNNAME(user, table, position, qualified) == 0 ||
        DB_COLUMNPOS(user, table, qualified, &column.definition_position) == 0 ||
        DB_COLUMNTYPE(user, table, column.definition_position, &column.type) == 0 ||
        DB_COLUMNWIDTH(user, table, column.definition_position, &column.width) == 0)
      return std::nullopt;
    column.name = name;
    column.qualified = qualified;
    columns.push_back(std::move(column));
  }
  return columns;
}

const TableColumn* FindColumn(const std::vector<TableColumn>& columns, const std::string& name,
                              const std::string& table, std::string* error) {
  const bool qualified = name.find('.') != std::string::npos;
  const TableColumn* found = nullptr;
  for (const TableColumn& column : columns) {
    if (Upper(qualified ? column.qualified : column.name) != Upper(name)) continue;
    if (found != nullptr) {
      *error = "Column name \"" + name + "\" is ambiguous in table \"" + table +
               "\": write it as " + found->qualified + " or " + column.qualified + ".";
      return nullptr;
    }
    found = &column;
  }
  if (found == nullptr)
    *error = "Column \"" + name + "\" does not exist in table \"" + table + "\".";
  return found;
}

}  // namespace quil::cli
