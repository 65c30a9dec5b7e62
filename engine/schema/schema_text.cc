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

std::string PrintedHeading(const TableDef& table) {
  if (!table.is_base()) return table.name() + "   (Derived Table)";
  std::string file = table.file_name();
  for (char& c : file) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return table.name() + "   (data in " + file + " in dBase format)";
}

// A table's key, foreign-key and index lines, each group after `gap` (an
// empty line in the file, a line of one space on paper).
void AppendKeys(std::vector<std::string>& lines, const TableDef& table, const std::string& gap) {
  // Key lists of tables other than base tables name their columns'
  // tables; index lists never do.
  const bool qualified = !table.is_base();
  if (!table.primary_key().empty()) {
    lines.push_back(gap);
    lines.push_back("   Primary Key (" + JoinColumnNames(table.primary_key(), qualified) + ")");
  }
  if (!table.foreign_keys().empty()) {
    lines.push_back(gap);
    for (const auto& key : table.foreign_keys()) {
      lines.push_back("   Foreign Key (" + JoinColumnNames(key->columns, qualified) +
                      ") references " + key->referenced_table);
    }
  }
  bool first_index = true;
  for (const auto& index : table.indexes()) {
    if (!index->user_defined) continue;
    if (first_index) lines.push_back(gap);
    first_index = false;
    lines.push_back("   Index (" + JoinColumnNames(index->key_columns) + ")");
  }
}

void AppendTable(std::string& out, const TableDef& table) {
  Line(out, TableHeading(table));
  Line(out);
  for (const auto& column : table.columns())
    Line(out, column->SchemaTextLine());
  std::vector<std::string> keys;
  AppendKeys(keys, table, "");
  for (const std::string& line : keys)
    Line(out, line);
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

std::vector<std::vector<std::string>> PrintedSchemaTables(const CatalogRecord& catalog) {
  const std::string gap = " ";
  std::vector<std::vector<std::string>> tables;
  for (const TableDef* table : catalog.TableDefs()) {
    std::vector<std::string>& lines = tables.emplace_back();
    lines.push_back(PrintedHeading(*table));
    lines.push_back(gap);
    for (const auto& column : table->columns())
      lines.push_back(column->PrintedSchemaLine());
    AppendKeys(lines, *table, gap);
    lines.push_back(gap);
    lines.push_back(gap);
  }
  return tables;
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
