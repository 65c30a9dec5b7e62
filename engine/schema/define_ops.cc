// The definition operations, each with its checks in their documented order.
#include "schema/define_ops.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "schema/messages.h"

namespace quil::schema {
namespace {

// The k...Size constants count the zero terminator in a fixed-size field, so the longest text
// accepted is one character less. kNameSize is 41, which makes kMaxName 40.
constexpr std::size_t kMaxCatalogName = kCatalogNameSize - 1;
constexpr std::size_t kMaxName = kNameSize - 1;
constexpr std::size_t kMaxFileName = kFileNameSize - 1;
constexpr std::size_t kMaxExtension = kExtensionSize - 1;
constexpr std::size_t kMaxDirectory = kPathSize - 1;
// Key widths: one column at most 254, all of an index's together at most
// 251 (the B-tree's key room).
constexpr int kMaxKeyColumnWidth = 254;
// This can be the tighter limit even for a single column: one of width 252 passes the column limit
// of 254 but fails here.
constexpr int kMaxKeyWidth = 251;

Status Invalid(std::string message) {
  return Status::InvalidInput(std::move(message));
}

Status Invalid(std::string_view pattern, std::string_view key, std::string_view value) {
  return Status::InvalidInput(Fill(pattern, key, value));
}

// The ranges leave out the space, control characters, bytes above '~', and punctuation such as the
// dot, colon, slashes, '*', '?', '+' and '|'. The range from '^' to '{' takes in the underscore,
// the backquote and the lower-case letters.
bool IsCatalogNameCharacter(char c) {
  return c == '!' || (c >= '#' && c <= ')') || c == '-' || (c >= '0' && c <= '9') ||
         (c >= '@' && c <= 'Z') || (c >= '^' && c <= '{') || c == '}' || c == '~';
}

bool HasSeparator(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos;
}

// Where the catalog file's name divides: after its last separator, or after
// a drive colon when there is none; 0 when it has neither.
std::size_t DirectoryLength(std::string_view file_name) {
  // The separator or colon stays with the directory, so directory and file part joined give the
  // name back unchanged. "C:\DATA\SHOP.CAT" divides at 8, "C:SHOP.CAT" at 2.
  std::size_t end = file_name.find_last_of("/\\");
  if (end == std::string_view::npos) end = file_name.find_last_of(':');
  return end == std::string_view::npos ? 0 : end + 1;
}

// One number carries both formats, and the data format is judged first. Data codes 1 to 5 are
// known, but only the two dBASE ones are accepted. Of the index codes, 1 and 2 pass. Code 0 counts
// as invalid for data but as unsupported for an index.
Status CheckDataFormat(std::uint16_t format, std::string_view table) {
  const int data = DataFormat(format);
  if (data == 0 || data >= 6) return Invalid(msg::kInvalidDataFormat, "table", table);
  if (data != kFormatDbase3 && data != kFormatDbase4) {
    return Invalid(msg::kDataFormatNotSupported, "table", table);
  }
  const int index = IndexFormat(format);
  if (index == 0 || index == 3 || index == 4) {
    return Invalid(msg::kIndexFormatNotSupported, "table", table);
  }
  if (index >= 5) return Invalid(msg::kInvalidIndexFormat, "table", table);
  return Status::Ok();
}

// The columns a list names, or the message for the first name the table
// lacks (`missing` names the column and the table).
StatusOr<std::vector<const ColumnDef*>> ResolveColumns(const TableDef& table,
                                                       std::string_view columns,
                                                       std::string_view missing) {
  // The result keeps the list's order, which becomes the key's order. It holds pointers to the
  // table's own column records, and the table is not changed, so a caller may fail afterwards
  // without undoing anything.
  std::vector<const ColumnDef*> resolved;
  for (const std::string& name : SplitColumnList(columns)) {
    const ColumnDef* column = table.FindColumnNamed(name);
    if (column == nullptr) {
      return Invalid(FillNames(missing, {{"column", name}, {"table", table.name()}}));
    }
    resolved.push_back(column);
  }
  return resolved;
}

// Make index: checks the key's widths (as the column types report them) and
// appends the index.
StatusOr<const IndexDef*> MakeIndex(TableDef& table, std::string_view name,
                                    std::vector<const ColumnDef*> key_columns, bool user_defined) {
  // Both width checks come before the index is made, so a refused key leaves the table's index
  // list alone. Columns of 200 and 60 each pass the first check, but their total of 260 fails the
  // second.
  int total = 0;
  for (const ColumnDef* column : key_columns) {
    if (column->width() > kMaxKeyColumnWidth) {
      return Invalid(msg::kKeyColumnTooWide, "column", column->name());
    }
    total += column->width();
  }
  if (total > kMaxKeyWidth) return Invalid(msg::kKeyTooWide, "table", table.name());
  auto index = std::make_unique<IndexDef>();
  index->name = std::string(name);
  index->user_defined = user_defined;
  index->key_columns = std::move(key_columns);
  // The table owns the index from here on; the returned pointer refers to the record in its list.
  // The index's number is not set here: CreateIndex calls NumberIndexes for that after adding one.
  return &table.AppendIndex(std::move(index));
}

// The index a key uses: the first whose leading key columns are the key's,
// else a new one that is not user-defined.
StatusOr<const IndexDef*> SupportingIndex(TableDef& table,
                                          const std::vector<const ColumnDef*>& key) {
  // A key on A + B can share an existing index on A + B + C. Reuse also skips the width checks,
  // which only MakeIndex makes. An index made here has an empty name, so DropIndex, which refuses
  // an empty name, cannot select it.
  if (const IndexDef* index = table.FindIndexLeadingWith(key); index != nullptr) return index;
  return MakeIndex(table, "", key, false);
}

}  // namespace

// An absent name and an empty one get different messages. CreateCatalog calls this before it
// creates the file, so a refused name or path leaves no file behind.
Status StartCatalog(CatalogRecord& catalog, OptionalText name, std::string_view file_name) {
  if (!name) return Invalid(std::string(msg::kCatalogNameMissing));
  if (name->empty() || name->size() > kMaxCatalogName) {
    return Invalid(std::string(msg::kCatalogNameLength));
  }
  for (char c : *name) {
    if (!IsCatalogNameCharacter(c)) return Invalid(std::string(msg::kCatalogNameCharacters));
  }
  const std::size_t split = DirectoryLength(file_name);
  const std::string_view directory = file_name.substr(0, split);
  const std::string_view file_part = file_name.substr(split);
  if (directory.size() > kMaxDirectory) {
    return Invalid(
        FillNames(msg::kCatalogDirectoryTooLong, {{"catalog", *name}, {"file", file_name}}));
  }
  if (file_part.size() > kMaxFileName) {
    return Invalid(
        FillNames(msg::kCatalogFilePartTooLong, {{"catalog", *name}, {"file", file_name}}));
  }
  // The record is filled only after the last check, so a failure leaves it untouched.
  catalog.set_name(std::string(*name));
  catalog.version() = kVersionStamp;
  catalog.reserved().fill(0);
  catalog.set_file_name(std::string(directory), std::string(file_part));
  catalog.set_open(false);
  return Status::Ok();
}

// The arguments are checked on their own first, then against the catalog's other tables, and the
// record is built last. The order decides which message a caller sees when several things are
// wrong.
StatusOr<TableDef*> AddBaseTable(CatalogRecord& catalog, OptionalText table_name,
                                 OptionalText file_name, OptionalText index_name,
                                 std::uint16_t format, OptionalText previous_extension) {
  if (!table_name || table_name->empty()) return Invalid(std::string(msg::kTableNameMissing));
  const std::string_view table = *table_name;
  if (table.size() > kMaxName) return Invalid(msg::kTableNameTooLong, "table", table);
  if (!file_name) return Invalid(std::string(msg::kTableFileMissing));
  if (file_name->empty() || file_name->size() > kMaxFileName) {
    return Invalid(std::string(msg::kTableFileLength));
  }
  if (HasSeparator(*file_name)) return Invalid(std::string(msg::kTableFilePath));
  if (!index_name) return Invalid(std::string(msg::kIndexNameMissing));
  if (index_name->empty() || index_name->size() > kMaxIndexBaseName) {
    return Invalid(std::string(msg::kIndexNameLength));
  }
  if (HasSeparator(*index_name)) return Invalid(std::string(msg::kIndexNamePath));
  // File names are built by adding a three-digit number and an extension to this name, so it must
  // not bring an extension of its own.
  if (index_name->find('.') != std::string_view::npos) {
    return Invalid(std::string(msg::kIndexNameExtension));
  }
  QUIL_RETURN_IF_ERROR(CheckDataFormat(format, table));
  if (catalog.FindTable(table) != nullptr) return Invalid(msg::kTableExists, "table", table);
  // Two base tables must not share a data file name. Case is ignored, so CUST.DBF and cust.dbf
  // clash. Derived tables are passed over.
  for (const TableDef* other : catalog.TableDefs()) {
    if (other->is_base() && EqualsIgnoreCase(other->file_name(), *file_name)) {
      return Invalid(msg::kTableFileExists, "file", *file_name);
    }
  }
  const std::string_view extension = previous_extension.value_or("");
  if (extension.size() > kMaxExtension) return Invalid(msg::kExtensionTooLong, "table", table);

  auto made = std::make_unique<TableDef>(TableKind::kBase, catalog.self(), std::string(table));
  made->set_file_name(std::string(*file_name));
  made->set_index_name(std::string(*index_name));
  made->set_format(format);
  made->set_previous_extension(std::string(extension));
  // The pointer is taken before the move, because `made` is empty afterwards. It is returned only
  // if the catalog accepted the table and gave it a handle.
  TableDef* added = made.get();
  if (catalog.AppendTable(std::move(made)) == frame::kNoHandle) {
    return Status::OutOfMemory(std::string(frame::msg::kOutOfMemory));
  }
  return added;
}

StatusOr<TableDef*> AddDerivedTable(CatalogRecord& catalog, OptionalText table_name,
                                    OptionalText expression) {
  if (!table_name || table_name->empty()) return Invalid(std::string(msg::kDerivedNameMissing));
  const std::string_view table = *table_name;
  if (table.size() > kMaxName) return Invalid(msg::kTableNameTooLong, "table", table);
  if (!expression || expression->empty()) {
    return Invalid(std::string(msg::kDerivedExpressionMissing));
  }
  if (catalog.FindTable(table) != nullptr) return Invalid(msg::kTableExists, "table", table);
  // Upper-casing the copy makes the search ignore letter case; the expression itself is stored as
  // it was given.
  if (UpperAscii(*expression).find("SET ORDER") != std::string::npos) {
    return Invalid(std::string(msg::kSetOrderInExpression));
  }
  auto made = std::make_unique<TableDef>(TableKind::kDerived, catalog.self(), std::string(table));
  // The table is built while still outside the catalog. If the expression fails, the unfinished
  // record is destroyed on return and the catalog never lists it.
  QUIL_RETURN_IF_ERROR(frame::TheUpcalls().build_derived_table(catalog, *made, *expression));
  made->set_index_name("");
  made->set_expression(std::string(*expression));
  TableDef* added = made.get();
  if (catalog.AppendTable(std::move(made)) == frame::kNoHandle) {
    return Status::OutOfMemory(std::string(frame::msg::kOutOfMemory));
  }
  return added;
}

// The type arrives as a plain integer because it may come from a program or a file. It must pass
// IsColumnType before it is cast to ColumnType further down.
Status AddColumn(TableDef& table, OptionalText name, int type, std::int16_t width,
                 std::int16_t decimals, OptionalText default_text, std::uint32_t id) {
  if (!name || name->empty()) return Invalid(msg::kColumnNameMissing, "table", table.name());
  const std::string_view column = *name;
  if (column.size() > kMaxName) return Invalid(msg::kColumnNameTooLong, "column", column);
  // A numeric column needs room for at least one character besides its decimals: width 5 with 4
  // decimals passes, width 4 with 4 decimals fails. Other types skip this check.
  if (type == static_cast<int>(ColumnType::kNumeric) && width < decimals + 1) {
    return Invalid(msg::kTooManyDecimals, "column", column);
  }
  if (table.FindColumnNamed(column) != nullptr) {
    return Invalid(FillNames(msg::kColumnExists, {{"column", column}, {"table", table.name()}}));
  }
  // An absent default is stored as an empty one; no difference between them is kept.
  const std::string_view value = default_text.value_or("");
  if (value.size() > kMaxName) return Invalid(msg::kDefaultTooLarge, "column", column);
  if (!IsColumnType(type)) return Invalid(msg::kInvalidColumnType, "column", column);
  // Ids need to be unique only within this table. The name was checked above, so this catches a
  // new name that comes with a used id.
  for (const auto& other : table.columns()) {
    if (other->id() == id) return Invalid(msg::kColumnIdExists, "column", column);
  }
  table.AppendColumn(ColumnDef::Make(table, static_cast<ColumnType>(type), std::string(column),
                                     width, decimals, std::string(value), id));
  return Status::Ok();
}

// Names go straight into the table's key rather than through ResolveColumns. For "A + X" with no
// column X, A stays in the key, and a later call is then refused because a primary key exists.
Status SetPrimaryKey(TableDef& table, std::string_view columns) {
  if (!table.primary_key().empty()) return Invalid(msg::kPrimaryKeyExists, "table", table.name());
  for (const std::string& name : SplitColumnList(columns)) {
    const ColumnDef* column = table.FindColumnNamed(name);
    if (column == nullptr) {
      // The columns named so far stay in the key.
      return Invalid(
          FillNames(msg::kPrimaryKeyColumnMissing, {{"column", name}, {"table", table.name()}}));
    }
    table.primary_key().push_back(column);
  }
  // Unlike a missing column, a failure here empties the key again, so a key too wide to index can
  // be followed by another attempt.
  StatusOr<const IndexDef*> index = SupportingIndex(table, table.primary_key());
  if (!index.ok()) {
    table.primary_key().clear();
    return index.status();
  }
  table.set_primary_key_index(index.value());
  return Status::Ok();
}

Status AddForeignKey(TableDef& table, OptionalText columns, OptionalText referenced,
                     std::uint16_t options) {
  // A list that names no column ("", " ", "+ A") is as empty as none: a key
  // without columns could not be read back from the catalog file.
  if (!columns || SplitColumnList(*columns).empty()) {
    return Invalid(msg::kForeignKeyColumnsMissing, "table", table.name());
  }
  if (!referenced || referenced->empty()) {
    return Invalid(msg::kForeignKeyReferenceMissing, "table", table.name());
  }
  if (referenced->size() > kMaxName) {
    return Invalid(msg::kForeignKeyReferenceTooLong, "table", table.name());
  }
  // Either set-default option requires kNullsAllowed as well. When both are given without it, the
  // update message is the one reported.
  if ((options & kNullsAllowed) == 0 && (options & kUpdateSetDefault) != 0) {
    return Invalid(msg::kForeignKeyUpdateDefault, "table", table.name());
  }
  if ((options & kNullsAllowed) == 0 && (options & kDeleteSetDefault) != 0) {
    return Invalid(msg::kForeignKeyDeleteDefault, "table", table.name());
  }
  QUIL_ASSIGN_OR_RETURN(std::vector<const ColumnDef*> key,
                        ResolveColumns(table, *columns, msg::kForeignKeyColumnMissing));
  // The catalog file keeps the joined names in 41 bytes per column plus 2,
  // terminator included.
  if (JoinColumnNames(key).size() + 1 > kNameSize * key.size() + 2) {
    // The limit is 43 bytes for one column and 84 for two, so two joined names may take 83
    // characters besides the terminator.
    return Invalid(msg::kForeignKeyNamesTooLong, "table", table.name());
  }
  // This is the last step that can fail, and it may add an index to the table. Keeping it after
  // the other checks means a refused foreign key leaves no stray index behind. `key` is still
  // needed here, so it is moved into the record only afterwards.
  QUIL_ASSIGN_OR_RETURN(const IndexDef* index, SupportingIndex(table, key));
  auto foreign_key = std::make_unique<ForeignKeyDef>();
  foreign_key->referenced_table = std::string(*referenced);
  foreign_key->columns = std::move(key);
  foreign_key->supporting_index = index;
  foreign_key->options = options;
  table.AppendForeignKey(std::move(foreign_key));
  return Status::Ok();
}

Status AddIndex(TableDef& table, std::string_view index_name, std::string_view columns) {
  if (!table.is_base()) return Invalid(msg::kIndexOnDerivedTable, "table", table.name());
  QUIL_ASSIGN_OR_RETURN(std::vector<const ColumnDef*> key,
                        ResolveColumns(table, columns, msg::kIndexColumnMissing));
  // With an index on A + B present, a request for A succeeds and adds nothing. Since the name is
  // not kept, a later DropIndex by that name finds no index through this call.
  if (table.FindIndexLeadingWith(key) != nullptr) return Status::Ok();
  StatusOr<const IndexDef*> made = MakeIndex(table, index_name, std::move(key), true);
  return made.ok() ? Status::Ok() : made.status();
}

}  // namespace quil::schema
