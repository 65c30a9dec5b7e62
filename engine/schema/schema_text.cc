#include "schema/schema_text.h"

#include <cstdint>

#include "platform/api/file.h"
#include "schema/messages.h"

namespace quil::schema {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void Line(std::string& out, std::string_view text = {}) {
  out.append(text);
  out.append(kLineEnd);
}

std::string TableHeading(const TableDef& table) {
  if (!table.is_base()) return table.name() + "   (Derived Table)";
  return table.name() + "   (data in " + table.file_name() + " in Vantor format)";
}

void AppendTable(std::string& out, const TableDef& table) {
  // Key lists of tables other than base tables name their columns'
  // tables; index lists never do.
  const bool qualified = !table.is_base();
  Line(out, TableHeading(table));
  Line(out);
  for (const auto& column : table.columns())
    Line(out, column->SchemaTextLine());
  if (!table.primary_key().empty()) {
    Line(out);
    Line(out, "   Primary Key (" + JoinColumnNames(table.primary_key(), qualified) + ")");
  }
  if (!table.foreign_keys().empty()) {
    Line(out);
    for (const auto& key : table.foreign_keys()) {
      Line(out, "   Foreign Key (" + JoinColumnNames(key->columns, qualified) + ") references " +
                    key->referenced_table);
    }
  }
  bool first_index = true;
  for (const auto& index : table.indexes()) {
    if (!index->user_defined) continue;
    if (first_index) Line(out);
    first_index = false;
    Line(out, "   Index (" + JoinColumnNames(index->key_columns) + ")");
  }
  Line(out);
}

}  // namespace

std::string SchemaText(const CatalogRecord& catalog) {
  std::string out;
  const std::string title = "Schema For Catalog \"" + catalog.name() + "\"";
  Line(out, title);
  Line(out, std::string(title.size(), '='));
  Line(out);
  Line(out, "Tables");
  Line(out, "======");
  Line(out);
  for (const TableDef* table : catalog.TableDefs())
    AppendTable(out, *table);
  return out;
}

Status WriteSchemaTextFile(const CatalogRecord& catalog, std::string_view file) {
  HFILE handle;
  if (const int code = FileCreate(file, &handle); code != kDosOk) {
    return Status::IoError(code, Fill(msg::kErrorCreatingSchemaText, "file", file));
  }
  const std::string text = SchemaText(catalog);
  std::uint32_t done = 0;
  const int code = FileWrite(handle, text.data(), static_cast<std::uint32_t>(text.size()), &done);
  FileClose(handle);
  if (code != kDosOk || done != text.size()) {
    return Status::IoError(code, Fill(msg::kErrorWritingSchemaText, "file", file));
  }
  return Status::Ok();
}

}  // namespace quil::schema
