#include "schema/index_ops.h"

#include <string>

#include "platform/api/file.h"
#include "schema/file_names.h"
#include "schema/messages.h"

namespace quil::schema {
namespace {

constexpr std::string_view kCreateIndex = "DB_CreateIndex";
constexpr std::string_view kDropIndex = "DB_DropIndex";
// Room of the key expression, terminator included.
constexpr std::size_t kKeyExpressionRoom = 256;
constexpr std::size_t kMaxIndexName = kNameSize - 1;

Status Invalid(std::string_view pattern, std::string_view function) {
  return Status::InvalidInput(Fill(pattern, "function", function));
}

StatusOr<std::string> KeyPart(const ColumnDef& column) {
  switch (column.type()) {
    case ColumnType::kCharacter:
    case ColumnType::kLogical: return column.FieldName();
    case ColumnType::kNumeric:
    case ColumnType::kAutoKey: return "STR(" + column.FieldName() + ")";
    case ColumnType::kDate: return "DTOC(" + column.FieldName() + ")";
    case ColumnType::kMemo: return Status::InvalidInput(std::string(msg::kMemoInIndex));
    case ColumnType::kBinary: return Status::InvalidInput(std::string(msg::kBinaryInIndex));
  }
  return Status::InvalidInput(std::string(msg::kUnsupportedInIndex));
}

// Steps shared by both calls: the loaded catalog and its table, by name.
struct Found {
  CatalogRecord* catalog;
  TableDef* table;
};
StatusOr<Found> FindCatalogTable(std::string_view catalog_name, std::string_view table_name) {
  CatalogRecord* catalog = FindLoadedCatalog(catalog_name);
  if (catalog == nullptr) {
    return Status::NotFound(Fill(msg::kCatalogNotLoaded, "catalog", catalog_name));
  }
  TableDef* table = catalog->FindTable(table_name);
  if (table == nullptr) {
    return Status::NotFound(
        FillNames(msg::kTableNotInCatalog, {{"table", table_name}, {"catalog", catalog_name}}));
  }
  return Found{catalog, table};
}

// Whether `user` holds a table handle on `table` (the query layer answers,
// frame/upcalls.h), and whether any session does.
bool HeldOpenBy(Handle user, const TableDef& table) {
  return frame::TheUpcalls().holds_table_open(user, table);
}

bool HeldOpenByAnyone(const TableDef& table) {
  for (Handle user : frame::Registry().users().entries()) {
    if (HeldOpenBy(user, table)) return true;
  }
  return false;
}

bool Missing(const OptionalText& text) {
  return !text || text->empty();
}

}  // namespace

StatusOr<std::string> IndexKeyExpression(const IndexDef& index) {
  std::string expression;
  for (const ColumnDef* column : index.key_columns) {
    QUIL_ASSIGN_OR_RETURN(std::string part, KeyPart(*column));
    if (expression.size() + part.size() + 1 >= kKeyExpressionRoom) {
      return Status::InvalidInput(std::string(msg::kIndexExpressionTooLong));
    }
    if (!expression.empty()) expression += '+';
    expression += part;
  }
  return expression;
}

CatalogRecord* FindLoadedCatalog(std::string_view name) {
  for (Handle user : frame::Registry().users().entries()) {
    frame::Session* session = frame::FindSession(user);
    if (session == nullptr) continue;
    for (Handle handle : session->loaded_catalogs().entries()) {
      CatalogRecord* catalog = frame::GlobalHandles().Find<CatalogRecord>(handle);
      if (catalog != nullptr && EqualsIgnoreCase(catalog->name(), name)) return catalog;
    }
  }
  return nullptr;
}

namespace {

// The catalog-side steps of DB_CREATEINDEX once catalog and table are
// found: refuses when the session holds the table open, adds the index (with
// its name) and numbers the table's indexes 1 to n. The index file is built
// the next time the table is opened. A failure of the index itself is added
// to the session's warnings and followed by "Error in "DB_CreateIndex".".
Status CreateIndexOn(frame::Session& session, TableDef& table, std::string_view index_name,
                     std::string_view columns) {
  if (HeldOpenBy(session.self(), table)) {
    return Status::Busy(Fill(msg::kCreateIndexOnOpenTable, "table", table.name()));
  }
  if (Status added = AddIndex(table, index_name, columns); !added.ok()) {
    session.AddWarning(added.message());
    return frame::ErrorIn(kCreateIndex);
  }
  table.NumberIndexes();
  return Status::Ok();
}

}  // namespace

Status CreateIndex(frame::Session& session, OptionalText catalog, OptionalText table,
                   OptionalText index_name, OptionalText columns) {
  if (Missing(catalog)) return Invalid(msg::kMustSpecifyCatalog, kCreateIndex);
  if (Missing(table)) return Invalid(msg::kMustSpecifyTable, kCreateIndex);
  if (Missing(index_name)) return Invalid(msg::kMustSpecifyIndex, kCreateIndex);
  if (Missing(columns)) return Invalid(msg::kMustSpecifyColumns, kCreateIndex);
  if (index_name->size() > kMaxIndexName) return Invalid(msg::kIndexNameTooLong, kCreateIndex);
  QUIL_ASSIGN_OR_RETURN(Found found, FindCatalogTable(*catalog, *table));
  return CreateIndexOn(session, *found.table, *index_name, *columns);
}

namespace {

// The catalog-side steps of DB_DROPINDEX once catalog and table are found:
// refuses while any session holds the table open (its cursors read the
// index file); otherwise removes the first index named `index_name`
// (letter case ignored), deletes its file (named by its number before the
// removal) and releases it. Succeeds when no index has the name.
Status DropIndexFrom(const CatalogRecord& catalog, TableDef& table, std::string_view index_name) {
  if (HeldOpenByAnyone(table)) {
    return Status::Busy(Fill(msg::kDropIndexOnOpenTable, "table", table.name()));
  }
  const IndexDef* named = nullptr;
  for (const auto& index : table.indexes()) {
    if (EqualsIgnoreCase(index->name, index_name)) {
      named = index.get();
      break;
    }
  }
  if (named == nullptr) return Status::Ok();
  // Named by its number before the removal; a file never built is no
  // failure.
  FileDelete(IndexFileName(catalog, table, named->number));
  table.RemoveIndex(named);
  return Status::Ok();
}

}  // namespace

Status DropIndex(OptionalText catalog, OptionalText table, OptionalText index_name) {
  if (Missing(catalog)) return Invalid(msg::kMustSpecifyCatalog, kDropIndex);
  if (Missing(table)) return Invalid(msg::kMustSpecifyTable, kDropIndex);
  if (Missing(index_name)) return Invalid(msg::kMustSpecifyIndex, kDropIndex);
  QUIL_ASSIGN_OR_RETURN(Found found, FindCatalogTable(*catalog, *table));
  return DropIndexFrom(*found.catalog, *found.table, *index_name);
}

}  // namespace quil::schema
