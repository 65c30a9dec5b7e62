// The schema records: CatalogRecord, TableDef, ColumnDef (one class per
// column type), IndexDef and ForeignKeyDef, with the codes stored in them.
//
// Catalogs and table definitions live in the handle space (programs hold
// their 16-bit handles); columns, indexes and foreign keys belong to their
// table definition and are reached through it. A catalog owns its table
// definitions: removing the catalog's handle removes theirs. Nothing here
// checks a definition's rules -- the definition operations (define_ops.h)
// do, for catalogs being defined and catalogs being read alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "schema/catalog_lock.h"

namespace quil::schema {

using frame::Handle;

// Stored sizes of the schema's text fields, terminator included: a name fits
// when it is at most one character shorter.
inline constexpr std::size_t kCatalogNameSize = 9;
inline constexpr std::size_t kNameSize = 41;  // Tables, columns, referenced tables, defaults.
inline constexpr std::size_t kIndexBaseNameSize = 9;
inline constexpr std::size_t kMaxIndexBaseName = 5;  // Leaves room for the 3-digit number.
inline constexpr std::size_t kFileNameSize = 13;
inline constexpr std::size_t kExtensionSize = 4;
inline constexpr std::size_t kPathSize = 99;
inline constexpr std::size_t kCatalogReservedSize = 101;
inline constexpr std::size_t kTableReservedSize = 110;

// The version stamp of the current layout, and the first word of the
// previous release's.
inline constexpr std::array<std::uint16_t, 2> kVersionStamp = {38530, 152};
inline constexpr std::uint16_t kPreviousVersionWord = 38529;

enum class ColumnType : std::uint16_t {
  kCharacter = 1,
  kNumeric = 2,
  kDate = 3,
  kAutoKey = 4,
  kMemo = 5,
  kLogical = 6,
  kBinary = 7,
};
constexpr bool IsColumnType(int code) {
  return code >= 1 && code <= 7;
}

enum class TableKind : std::uint16_t { kBase = 1, kDerived = 2 };

// The format word: data format in the low byte, index format in the high.
inline constexpr int kFormatDbase3 = 2;  // `QXFormat_dBase3`
inline constexpr int kFormatDbase4 = 5;  // `QXFormat_dBase4`
inline constexpr int kIndexNdx = 1;
inline constexpr int kIndexNtx = 2;
constexpr int DataFormat(std::uint16_t format) {
  return format & 0xFF;
}
constexpr int IndexFormat(std::uint16_t format) {
  return format >> 8;
}

// Referential options of a foreign key (bits of its options word). Within a
// group restrict wins over cascade, and cascade over set-default.
inline constexpr std::uint16_t kUpdateCascade = 1;
inline constexpr std::uint16_t kUpdateSetDefault = 2;
inline constexpr std::uint16_t kUpdateRestrict = 4;
inline constexpr std::uint16_t kDeleteCascade = 8;
inline constexpr std::uint16_t kDeleteSetDefault = 16;
inline constexpr std::uint16_t kDeleteRestrict = 32;
inline constexpr std::uint16_t kNullsAllowed = 64;

// The three settings that say how stored data is converted.
inline constexpr std::int16_t kOverflowError = 1;
inline constexpr std::int16_t kOverflowUseDefault = 2;
inline constexpr std::int16_t kOverflowCut = 3;  // Character overflows only.

class TableDef;

// One column. Each type has its own class, which decides what the column
// reports and how it lists and stores itself.
class ColumnDef {
 public:
  virtual ~ColumnDef() = default;
  ColumnDef(const ColumnDef&) = delete;
  ColumnDef& operator=(const ColumnDef&) = delete;

  // The column of `type` (IsColumnType), with width kept for Character,
  // Numeric and AutoKey, decimals for Numeric, and the default dropped for
  // AutoKey.
  static std::unique_ptr<ColumnDef> Make(const TableDef& table, ColumnType type, std::string name,
                                         std::int16_t width, std::int16_t decimals,
                                         std::string default_text, std::uint32_t id);

  virtual ColumnType type() const = 0;
  // "{table}.{column}".
  std::string QualifiedName() const;
  // The width and decimals the type reports (Date 10, Memo 10, Logical 1,
  // Binary 12; decimals 0 except for Numeric).
  virtual std::int16_t width() const = 0;
  virtual std::int16_t decimals() const { return 0; }
  // The column's line in the schema text file and in the printed schema.
  std::string SchemaTextLine() const;
  std::string PrintedSchemaLine() const;
  // Appends the column's record of the catalog file.
  void AppendRecord(std::string& out) const;

  const TableDef& table() const { return *table_; }
  const std::string& name() const { return name_; }
  const std::string& default_text() const { return default_text_; }
  std::uint32_t id() const { return id_; }
  // The dBase field name: the first 10 characters of the column name.
  std::string FieldName() const { return name_.substr(0, 10); }
  // Working flag of the relational-expression builder; never stored.
  bool mark() const { return mark_; }
  void set_mark(bool mark) { mark_ = mark; }

 protected:
  ColumnDef(const TableDef& table, std::string name, std::string default_text, std::uint32_t id)
      : table_(&table), name_(std::move(name)), default_text_(std::move(default_text)), id_(id) {}

  // The type's part of its schema lines (after the name field) and whether
  // the default follows it.
  virtual std::string TypeText(bool printed) const = 0;
  virtual bool ListsDefault() const { return true; }
  // The type's fields after type code, name and id in the catalog file.
  virtual void AppendTypeFields(std::string& out) const = 0;

 private:
  std::string Line(bool printed) const;

  const TableDef* table_;
  std::string name_;
  std::string default_text_;
  std::uint32_t id_;
  bool mark_ = false;
};

// An index of a table. Indexes made to support a primary or foreign key are
// not user-defined and have no name; only DB_CREATEINDEX names an index, and
// DB_DROPINDEX finds indexes by name, so a key's index is never dropped.
struct IndexDef {
  std::string name;
  int number = 0;  // Position in the table's index list, set when numbered.
  bool user_defined = false;
  std::vector<const ColumnDef*> key_columns;
};

struct ForeignKeyDef {
  std::string referenced_table;
  std::vector<const ColumnDef*> columns;
  const IndexDef* supporting_index = nullptr;
  std::uint16_t options = 0;
};

// The run-time table object of a table (the query layer's); the table
// definition owns it and destroys it with itself.
class TablePart {
 public:
  virtual ~TablePart() = default;
};

// One table: a base table stored in a dBase file, or a derived table defined
// by a relational expression.
class TableDef : public frame::HandleRecord {
 public:
  static constexpr frame::HandleKind kKind = frame::HandleKind::kTableDef;

  TableDef(TableKind kind, Handle catalog, std::string name);

  TableKind kind() const { return kind_; }
  bool is_base() const { return kind_ == TableKind::kBase; }
  Handle catalog() const { return catalog_; }
  const std::string& name() const { return name_; }

  // Stored in the catalog file as read, unchecked.
  std::array<std::uint16_t, 2>& version() { return version_; }
  const std::array<std::uint16_t, 2>& version() const { return version_; }
  std::array<std::uint8_t, kTableReservedSize>& reserved() { return reserved_; }
  const std::array<std::uint8_t, kTableReservedSize>& reserved() const { return reserved_; }

  std::uint16_t format() const { return format_; }
  void set_format(std::uint16_t format) { format_ = format; }
  const std::string& file_name() const { return file_name_; }
  void set_file_name(std::string name) { file_name_ = std::move(name); }
  const std::string& index_name() const { return index_name_; }
  void set_index_name(std::string name) { index_name_ = std::move(name); }
  const std::string& previous_extension() const { return previous_extension_; }
  void set_previous_extension(std::string extension) { previous_extension_ = std::move(extension); }
  // Directories; empty means the catalog's directory (table path) and the
  // table path (index path).
  const std::string& table_path() const { return table_path_; }
  void set_table_path(std::string path) { table_path_ = std::move(path); }
  const std::string& index_path() const { return index_path_; }
  void set_index_path(std::string path) { index_path_ = std::move(path); }
  const std::string& expression() const { return expression_; }
  void set_expression(std::string expression) { expression_ = std::move(expression); }

  std::int16_t character_overflows() const { return character_overflows_; }
  void set_character_overflows(std::int16_t value) { character_overflows_ = value; }
  std::int16_t numeric_overflows() const { return numeric_overflows_; }
  void set_numeric_overflows(std::int16_t value) { numeric_overflows_ = value; }
  std::int16_t conversion_errors() const { return conversion_errors_; }
  void set_conversion_errors(std::int16_t value) { conversion_errors_ = value; }
  bool snapshot() const { return snapshot_; }
  void set_snapshot(bool snapshot) { snapshot_ = snapshot; }
  // Working state of catalog opening.
  int restructure_status() const { return restructure_status_; }
  void set_restructure_status(int status) { restructure_status_ = status; }
  bool restructure_needed() const { return restructure_needed_; }
  void set_restructure_needed(bool needed) { restructure_needed_ = needed; }

  // Columns in definition order, and in position order (position n is
  // entry n - 1). For base tables both hold the same columns in one order.
  const std::vector<std::unique_ptr<ColumnDef>>& columns() const { return columns_; }
  const std::vector<const ColumnDef*>& positions() const { return positions_; }
  void AppendColumn(std::unique_ptr<ColumnDef> column);
  // The column named `name` (letter case ignored), or nullptr.
  const ColumnDef* FindColumnNamed(std::string_view name) const;

  // The primary key's columns in key order, and the index that supports it.
  const std::vector<const ColumnDef*>& primary_key() const { return primary_key_; }
  std::vector<const ColumnDef*>& primary_key() { return primary_key_; }
  const IndexDef* primary_key_index() const { return primary_key_index_; }
  void set_primary_key_index(const IndexDef* index) { primary_key_index_ = index; }

  const std::vector<std::unique_ptr<ForeignKeyDef>>& foreign_keys() const { return foreign_keys_; }
  void AppendForeignKey(std::unique_ptr<ForeignKeyDef> key) {
    foreign_keys_.push_back(std::move(key));
  }

  // Indexes in definition order; an index's number is its position here
  // once numbered (NumberIndexes).
  const std::vector<std::unique_ptr<IndexDef>>& indexes() const { return indexes_; }
  IndexDef& AppendIndex(std::unique_ptr<IndexDef> index);
  // Takes `index` out of the list and returns it; nullptr when it is not
  // there.
  std::unique_ptr<IndexDef> RemoveIndex(const IndexDef* index);
  // The first index whose leading key columns are `columns`, in order.
  const IndexDef* FindIndexLeadingWith(const std::vector<const ColumnDef*>& columns) const;
  // Numbers the indexes 1 to n in list order.
  void NumberIndexes();

  TablePart* table_object() const { return table_object_.get(); }
  void set_table_object(std::unique_ptr<TablePart> part) { table_object_ = std::move(part); }

 private:
  TableKind kind_;
  Handle catalog_;
  std::string name_;
  std::array<std::uint16_t, 2> version_ = kVersionStamp;
  std::array<std::uint8_t, kTableReservedSize> reserved_{};
  std::uint16_t format_ = 0;
  std::string file_name_;
  std::string index_name_;
  std::string previous_extension_;
  std::string table_path_;
  std::string index_path_;
  std::string expression_;
  std::int16_t character_overflows_ = kOverflowCut;
  std::int16_t numeric_overflows_ = kOverflowError;
  std::int16_t conversion_errors_ = kOverflowError;
  bool snapshot_ = false;
  int restructure_status_ = 0;
  bool restructure_needed_ = false;
  std::vector<std::unique_ptr<ColumnDef>> columns_;
  std::vector<const ColumnDef*> positions_;
  std::vector<const ColumnDef*> primary_key_;
  const IndexDef* primary_key_index_ = nullptr;
  std::vector<std::unique_ptr<ForeignKeyDef>> foreign_keys_;
  std::vector<std::unique_ptr<IndexDef>> indexes_;
  std::unique_ptr<TablePart> table_object_;
};

// One catalog: its name, where its file is, and its tables.
class CatalogRecord : public frame::HandleRecord {
 public:
  static constexpr frame::HandleKind kKind = frame::HandleKind::kCatalog;
  static constexpr std::uint16_t kTablesGrowthStep = 100;

  CatalogRecord() = default;
  // Removes the catalog's table definitions from the handle space.
  ~CatalogRecord() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  std::array<std::uint16_t, 2>& version() { return version_; }
  const std::array<std::uint16_t, 2>& version() const { return version_; }
  std::array<std::uint8_t, kCatalogReservedSize>& reserved() { return reserved_; }
  const std::array<std::uint8_t, kCatalogReservedSize>& reserved() const { return reserved_; }
  // The catalog file's name split at its last separator (or drive colon):
  // directory() + file_part() give it back.
  const std::string& directory() const { return directory_; }
  const std::string& file_part() const { return file_part_; }
  void set_file_name(std::string directory, std::string file_part) {
    directory_ = std::move(directory);
    file_part_ = std::move(file_part);
  }
  std::string FileName() const { return directory_ + file_part_; }
  bool open() const { return open_; }
  void set_open(bool open) { open_ = open; }
  // This process's mark on the catalog file while the catalog is open here
  // (see CatalogPresence); null when it left none.
  const CatalogPresence* presence() const { return presence_.get(); }
  void set_presence(std::unique_ptr<CatalogPresence> presence);

  // Table-definition handles in definition order.
  const frame::HandleList& tables() const { return tables_; }
  // The catalog's table definitions in order.
  std::vector<TableDef*> TableDefs() const;
  // The table named `name` (letter case ignored), or nullptr.
  TableDef* FindTable(std::string_view name) const;
  // Puts `table` into the handle space and appends it; its handle, or
  // kNoHandle when the handle space is full (`table` is then dropped).
  Handle AppendTable(std::unique_ptr<TableDef> table);
  // Removes the table from the list and destroys its definition.
  void DropTable(Handle table);

 private:
  std::string name_;
  std::array<std::uint16_t, 2> version_ = kVersionStamp;
  std::array<std::uint8_t, kCatalogReservedSize> reserved_{};
  std::string directory_;
  std::string file_part_;
  frame::HandleList tables_{kTablesGrowthStep};
  bool open_ = false;
  std::unique_ptr<CatalogPresence> presence_;
};

// The names of a key, index or foreign-key list such as "A + B + C": split
// at "+", each trimmed of leading and trailing blanks (codes up to that of
// the space); a name that is empty after trimming ends the list.
std::vector<std::string> SplitColumnList(std::string_view list);
// The columns' names joined by " + " ("{table}.{column}" when `qualified`).
std::string JoinColumnNames(const std::vector<const ColumnDef*>& columns, bool qualified = false);

// Column lookup by name over the definition-order or position-order list.
// A name with "." is compared with the qualified names and the first match
// is taken; any other name is compared with the plain names and must match
// once. Returns the 1-based position in that list, 0 when there is no match;
// two or more matches fail with the ambiguity message.
enum class ColumnOrder { kDefinition, kPosition };
StatusOr<std::size_t> LookupColumn(const TableDef& table, std::string_view name, ColumnOrder order);

}  // namespace quil::schema
