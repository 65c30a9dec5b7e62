// List and combo box loaders: one item per row of a table handle, or of a
// relational expression evaluated in a private session; the names of a
// catalog's tables or a table's columns; one tab-separated field of an item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "platform/platform.h"

namespace quil::window {

// DB_TABLETOLISTBOX and DB_COLUMNTOCOMBOBOX after the handle checks. Every
// failure after the control's redrawing went off switches it back on.
Status TableToListBox(frame::Session& session, QXUSER user, QXTABLE table, HWND list_box,
                      const char* tabs, bool clear);
Status ColumnToComboBox(frame::Session& session, QXUSER user, QXTABLE table, const char* column,
                        HWND combo_box, bool clear);

// DB_DATATOLISTBOX and DB_DATACOLTOCOMBOBOX: the expression (without its
// order clause) as a derived table of the catalog, in the private session
// "qxRDBMS@", then the loader on it. The derived table is dropped and the
// session ended after success and failure alike.
std::int16_t DataToListBox(const char* catalog_name, const char* catalog_file,
                           const char* expression, HWND list_box, const char* tabs, bool clear);
std::int16_t DataColumnToComboBox(const char* catalog_name, const char* catalog_file,
                                  const char* expression, const char* column, HWND combo_box,
                                  bool clear);

// An expression split from a trailing "SET ORDER ( columns )": the
// expression without the clause, and the order list (empty: no clause).
struct OrderSplit {
  std::string expression;
  std::string order;
};
// Only an upper-cased copy is searched for the clause; the expression keeps
// its letters, so literals and key values are not changed.
OrderSplit SplitOrderClause(std::string_view expression);

void LoadTableNames(const char* catalog_name, HWND list_box);
void LoadColumnNames(const char* table_name, HWND list_box);

// Field `field` (from 0) of item `item` (-1: the selection) of a list box,
// untrimmed; nullopt when there is no such item or field, or too little
// memory to read it.
std::optional<std::string> ListBoxField(HWND list_box, std::int16_t item, std::int16_t field);

}  // namespace quil::window
