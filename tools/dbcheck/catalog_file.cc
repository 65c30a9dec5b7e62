/*
 * Decodes a system catalog file into a CatalogFile and derives index names and key expressions
 * from the result. ReadCatalogFile finds and loads the file, then hands the bytes to
 * CatalogReader, which moves one cursor through the table records. The records carry no length of
 * their own, so each field must be consumed in file order, even when its value is not kept. A read
 * past the end yields zero or empty text and sets a lasting failure flag that the loops and
 * returns test. Key lists become column positions as they are read, which is why a table's columns
 * must be complete first.
 */
#include "dbcheck/catalog_file.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "dbcheck/files.h"

namespace quil::dbcheck {
namespace {

// A file whose first two words differ from these is refused before any table is read.
constexpr uint16_t kVersionWord1 = 38530;
constexpr uint16_t kVersionWord2 = 152;
// The first table record starts here, right after the four-byte table count at 114.
constexpr std::size_t kHeaderSize = 118;

// Reads the table records in order; every read is bounds-checked, and a
// record that runs past the end fails the read.
class CatalogReader {
 public:
  // Only a reference is kept, so the bytes must outlive the reader.
  explicit CatalogReader(const FileBytes& file) : file_(file) {}

  bool Read(CatalogFile* catalog, std::string* error);

 private:
  // A failed check leaves the cursor where it was, so a shorter read may still succeed afterwards.
  // That is why `failed_` is never cleared and has to be tested before a record is accepted.
  bool Need(std::size_t length) {
    if (file_.Has(at_, length)) return true;
    failed_ = true;
    return false;
  }
  // The cursor moves first and the subtraction leads back to the field's start: with `at_` at 118
  // it becomes 120 and the read is at 118.
  uint16_t U16() { return Need(2) ? file_.U16((at_ += 2) - 2) : 0; }
  uint32_t U32() { return Need(4) ? file_.U32((at_ += 4) - 4) : 0; }
  // The cursor passes the whole field although the text ends at its first zero byte: an 8-letter
  // name in a 41-byte field still moves it by 41.
  std::string Text(std::size_t length) {
    if (!Need(length)) return {};
    at_ += length;
    return file_.Text(at_ - length, length);
  }
  void Skip(std::size_t length) {
    if (Need(length)) at_ += length;
  }

  bool ReadTable(CatalogTable* table, std::string* error);
  bool ReadColumn(CatalogColumn* column, std::string* error);
  // Resolves a " + "-joined column list against the table's columns.
  std::optional<std::vector<int>> Columns(const CatalogTable& table, std::string_view list,
                                          std::string* error);

  const FileBytes& file_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // The cast keeps bytes above 127 from comparing as negative, which would strip accented letters
  // as if they were blanks.
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
    --end;
  return std::string(text.substr(begin, end - begin));
}

// The engine's index list rule: an index is made for a key only when no
// index so far leads with exactly its columns.
void AddIndexFor(CatalogTable* table, const std::vector<int>& columns) {
  // The comparison is a prefix test in key order: an index on columns (0, 1) already serves a key
  // on (0), but not one on (1) or (1, 0).
  for (const CatalogIndex& index : table->indexes) {
    if (index.columns.size() >= columns.size() &&
        std::equal(columns.begin(), columns.end(), index.columns.begin()))
      return;
  }
  table->indexes.push_back(CatalogIndex{columns});
}

// Fails only on an unknown name; an empty list is a valid result, for which the callers make no
// index. With columns Id and Name, "Name + Id" is cut at the "+", each part is trimmed and looked
// up without regard to case, and the result is {1, 0}.
std::optional<std::vector<int>> CatalogReader::Columns(const CatalogTable& table,
                                                       std::string_view list, std::string* error) {
  std::vector<int> columns;
  while (!list.empty()) {
    const std::size_t plus = list.find('+');
    const std::string name = Trim(list.substr(0, plus));
    if (name.empty()) break;  // An empty name ends the list, as the engine reads it.
    int found = -1;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (SameName(table.columns[i].name, name)) {
        found = static_cast<int>(i);
        break;
      }
    }
    if (found < 0) {
      *error = "table \"" + table.name + "\" names column \"" + name + "\" that it does not have";
      return std::nullopt;
    }
    columns.push_back(found);
    if (plus == std::string_view::npos) break;
    list.remove_prefix(plus + 1);
  }
  return columns;
}

bool CatalogReader::ReadColumn(CatalogColumn* column, std::string* error) {
  column->type = U16();
  column->name = Text(41);
  column->id = U32();
  // The type code decides how many bytes follow, so a column of unknown type cannot be skipped and
  // ends the read.
  switch (column->type) {
    case kCharacter:
      column->default_text = Text(41);
      column->width = U16();
      break;
    case kNumeric:
      column->default_text = Text(41);
      column->width = U16();
      column->decimals = U16();
      break;
    case kAutoKey: column->width = U16(); break;
    case kDate:
    case kMemo:
    case kLogical:
    case kBinary: column->default_text = Text(41); break;
    default:
      *error = "column \"" + column->name + "\" has the unknown type code " +
               std::to_string(column->type);
      return false;
  }
  // The records of these types store no width, so the data file's fixed one is filled in.
  switch (column->type) {
    case kDate: column->width = 8; break;
    case kMemo: column->width = 10; break;
    case kLogical: column->width = 1; break;
    case kBinary: column->width = 12; break;
    default: break;
  }
  return true;
}

bool CatalogReader::ReadTable(CatalogTable* table, std::string* error) {
  table->kind = U16();
  // One word holds both formats: 0x0205 gives data format 5 from the low byte and index format 2
  // from the high byte.
  const uint16_t format = U16();
  table->data_format = format & 0xFF;
  table->index_format = format >> 8;
  table->name = Text(41);
  table->index_name = Text(9);
  table->file_name = Text(13);
  table->previous_extension = Text(13);
  const uint16_t expression_length = U16();
  table->expression = Text(expression_length);
  Skip(4 + 110);  // The table's version stamp and reserved bytes.
  // A derived table's record ends here; the counters, columns and keys below exist for kind 1
  // alone.
  if (table->kind == 2) return !failed_;
  if (table->kind != 1) {
    *error = "table \"" + table->name + "\" has the unknown kind " + std::to_string(table->kind);
    return false;
  }
  table->character_overflows = static_cast<int16_t>(U16());
  table->numeric_overflows = static_cast<int16_t>(U16());
  table->conversion_errors = static_cast<int16_t>(U16());
  const uint32_t column_count = U32();
  for (uint32_t i = 0; i < column_count && !failed_; ++i) {
    CatalogColumn column;
    if (!ReadColumn(&column, error)) return false;
    table->columns.push_back(std::move(column));
  }
  const uint16_t key_length = U16();
  const std::string key = Text(key_length);
  if (key_length != 0) {
    const auto columns = Columns(*table, key, error);
    if (!columns) return false;
    table->primary_key.columns = *columns;
    // Keys are added in the order primary, foreign, user-defined. That order sets the index
    // numbers and so the index file names, and must not change.
    if (!columns->empty()) AddIndexFor(table, *columns);
  }
  const uint32_t foreign_keys = U32();
  // The test of `failed_` matters: past the end each read gives an empty list, which resolves
  // without error, so a damaged count would otherwise keep adding empty keys.
  for (uint32_t i = 0; i < foreign_keys && !failed_; ++i) {
    const uint16_t length = U16();
    const std::string list = Text(length);
    CatalogForeignKey foreign_key;
    foreign_key.options = U16();
    foreign_key.referenced_table = Text(41);
    // The list is resolved only after the options and the referenced table are read, since those
    // fields follow it in the record.
    const auto columns = Columns(*table, list, error);
    if (!columns) return false;
    foreign_key.columns = *columns;
    if (!columns->empty()) AddIndexFor(table, *columns);
    table->foreign_keys.push_back(std::move(foreign_key));
  }
  const uint32_t indexes = U32();
  for (uint32_t i = 0; i < indexes && !failed_; ++i) {
    const uint16_t length = U16();
    const std::string list = Text(length);
    const auto columns = Columns(*table, list, error);
    if (!columns) return false;
    // Each stored definition is kept here, even when AddIndexFor adds nothing because an earlier
    // index covers it.
    table->user_indexes.push_back(CatalogIndex{*columns});
    if (!columns->empty()) AddIndexFor(table, *columns);
  }
  return !failed_;
}

bool CatalogReader::Read(CatalogFile* catalog, std::string* error) {
  if (!file_.Has(0, kHeaderSize) || file_.U16(0) != kVersionWord1 ||
      file_.U16(2) != kVersionWord2) {
    *error = "not a catalog of this release (wrong version words)";
    return false;
  }
  catalog->name = file_.Text(4, 9);
  // Only the low 16 bits of the stored count are used.
  const uint32_t count = file_.U32(114) & 0xFFFF;
  at_ = kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    CatalogTable table;
    if (!ReadTable(&table, error)) {
      // A record cut short may first show up as an unknown kind or type 0, so the failure flag
      // replaces that message with the real cause.
      if (error->empty() || failed_)
        *error = "the catalog file ends inside table record " + std::to_string(i + 1);
      return false;
    }
    catalog->tables.push_back(std::move(table));
  }
  return true;
}

}  // namespace

bool ReadCatalogFile(const std::string& path, CatalogFile* catalog, std::string* error) {
  const std::size_t slash = path.find_last_of("/\\");
  // The slash stays on the directory so that names can be appended directly: "data/SHOP.SC" gives
  // "data/", and a bare name gives "./".
  catalog->directory = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  const std::optional<std::string> found = FindFile(catalog->directory, BaseName(path));
  const std::optional<FileBytes> file = found ? ReadWholeFile(*found) : std::nullopt;
  if (!file) {
    *error = "cannot read the catalog file";
    return false;
  }
  return CatalogReader(*file).Read(catalog, error);
}

std::string FieldName(const CatalogColumn& column) {
  return Upper(column.name.substr(0, 10));
}

// The positions must come from this same table's columns. An AutoKey column Id followed by a
// Character column Name gives "STR(ID)+NAME".
std::string KeyExpression(const CatalogTable& table, const CatalogIndex& index) {
  std::string expression;
  for (const int position : index.columns) {
    const CatalogColumn& column = table.columns[static_cast<std::size_t>(position)];
    std::string part = FieldName(column);
    if (column.type == kNumeric || column.type == kAutoKey) part = "STR(" + part + ")";
    if (column.type == kDate) part = "DTOC(" + part + ")";
    if (!expression.empty()) expression += "+";
    expression += part;
  }
  return expression;
}

// Format 2 gives ".NTX" and every other value ".NDX": index name "CUST", number 2 and format 1
// make "CUST002.NDX".
std::string IndexFileName(const CatalogTable& table, int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return table.index_name + digits + (table.index_format == 2 ? ".NTX" : ".NDX");
}

}  // namespace quil::dbcheck
