// The consistency check a catalog passes before it is written. Foreign keys
// may be defined (and read) before the table they refer to, so references
// are checked here, on the whole catalog, and nowhere earlier.
#include <algorithm>

#include "schema/define_ops.h"
#include "schema/messages.h"

namespace quil::schema {
namespace {

Status ForeignKeyFailure(std::string_view pattern, const TableDef& table, const ForeignKeyDef& key,
                         std::string_view column = {}) {
  return Status::InvalidInput(FillNames(
      pattern,
      {{"table", table.name()}, {"referenced", key.referenced_table}, {"column", column}}));
}

bool InPrimaryKey(const TableDef& table, const ColumnDef* column) {
  const auto& key = table.primary_key();
  return std::find(key.begin(), key.end(), column) != key.end();
}

// Every foreign key refers to a table of the catalog and, when it allows
// nulls, has no column of its own table's primary key.
Status CheckReferencesAndNulls(const CatalogRecord& catalog, const TableDef& table) {
  for (const auto& key : table.foreign_keys()) {
    if (catalog.FindTable(key->referenced_table) == nullptr) {
      return ForeignKeyFailure(msg::kReferencedTableMissing, table, *key);
    }
    if ((key->options & kNullsAllowed) == 0) continue;
    for (const ColumnDef* column : key->columns) {
      if (InPrimaryKey(table, column)) {
        return Status::InvalidInput(Fill(msg::kNullableKeyInPrimaryKey, "table", table.name()));
      }
    }
  }
  return Status::Ok();
}

// Every foreign-key column names a column of the referenced table.
Status CheckReferencedColumns(const CatalogRecord& catalog, const TableDef& table) {
  for (const auto& key : table.foreign_keys()) {
    const TableDef* referenced = catalog.FindTable(key->referenced_table);
    if (referenced == nullptr) return ForeignKeyFailure(msg::kReferencedTableMissing, table, *key);
    for (const ColumnDef* column : key->columns) {
      if (referenced->FindColumnNamed(column->name()) == nullptr) {
        return ForeignKeyFailure(msg::kReferencedColumnMissing, table, *key, column->name());
      }
    }
  }
  return Status::Ok();
}

}  // namespace

Status CheckConsistency(const CatalogRecord& catalog) {
  for (const TableDef* table : catalog.TableDefs()) {
    if (!table->is_base()) continue;
    if (table->primary_key().empty()) {
      return Status::InvalidInput(Fill(msg::kNoPrimaryKey, "table", table->name()));
    }
    QUIL_RETURN_IF_ERROR(CheckReferencesAndNulls(catalog, *table));
    QUIL_RETURN_IF_ERROR(CheckReferencedColumns(catalog, *table));
  }
  return Status::Ok();
}

}  // namespace quil::schema
