// Catalog files built by hand, field by field, from the file's documented
// layout -- never by the engine's writer -- with a record of every field, so
// tests can cut a file at each field boundary and know what the reader must
// say there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quil::schema::test {

// The loss recorded for a field that is added without a fatal number.
inline const std::string kShortRead = "Error reading file - end of file or disk error.";
inline std::string FatalText(int number) {
  return "FATAL ERROR " + std::to_string(number) + " - please contact Vantor Technical Support.";
}

// Bytes are appended through Add alone, which records a field with every append. The fields
// therefore lie end to end from offset 0 and cover the whole file, which the tests rely on when
// they cut or compare it field by field.
class CatalogLayout {
 public:
  struct Field {
    std::string name;
    std::size_t start;
    std::size_t size;
    std::string loss;  // What the reader says when the file ends inside it.
  };

  const std::string& bytes() const { return bytes_; }
  const std::vector<Field>& fields() const { return fields_; }

  void U16(std::string_view name, std::uint16_t value, int fatal = 0) {
    std::string b;
    // Low byte first: 38530 is 0x9682 and is stored as 0x82, 0x96.
    b.push_back(static_cast<char>(value & 0xFF));
    b.push_back(static_cast<char>(value >> 8));
    Add(name, b, fatal);
  }
  void U32(std::string_view name, std::uint32_t value) {
    std::string b;
    for (int shift = 0; shift < 32; shift += 8)
      b.push_back(static_cast<char>((value >> shift) & 0xFF));
    Add(name, b, 0);
  }
  // `text`, its terminator and zeros up to `size` bytes.
  void Text(std::string_view name, std::string_view text, std::size_t size, int fatal = 0) {
    // The text must be shorter than `size`. resize() would cut a longer one, and one of exactly
    // that length would have no terminator.
    std::string b(text);
    b.resize(size, '\0');
    Add(name, b, fatal);
  }
  void Zeros(std::string_view name, std::size_t size) { Add(name, std::string(size, '\0'), 0); }

  // Header: version words, name, reserved, table count.
  void Header(std::string_view catalog, std::uint32_t tables) {
    // The header takes 118 bytes: 2 + 2 + 9 + 101 + 4. The table count is written as given, so the
    // caller must follow it with that many table records to get a valid file.
    U16("version word 1", 38530);
    U16("version word 2", 152);
    Text("catalog name", catalog, 9);
    Zeros("catalog reserved", 101);
    U32("table count", tables);
  }
  // A table record up to its reserved bytes.
  void TableStart(std::uint16_t kind, std::uint16_t format, std::string_view name,
                  std::string_view index, std::string_view file, std::string_view extension,
                  std::string_view expression = {}) {
    // The table's name is part of this field's name, so a test can find one table's record without
    // counting occurrences.
    U16("kind of " + std::string(name), kind);
    U16("format", format);
    Text("table name", name, 41);
    Text("index name", index, 9);
    Text("file name", file, 13);
    Text("previous extension", extension, 13);
    if (kind == 2) {
      // The stored length includes the terminator, so the expression "T" has length 2. Other kinds
      // store 0 and have no expression field. Without the expression the record takes 196 bytes up
      // to here and through its reserved bytes.
      U16("expression length", static_cast<std::uint16_t>(expression.size() + 1));
      Text("expression", expression, expression.size() + 1);
    } else {
      U16("expression length", 0);
    }
    U16("table version word 1", 38530);
    U16("table version word 2", 152);
    Zeros("table reserved", 110);
  }
  void Settings(std::uint16_t character, std::uint16_t numeric, std::uint16_t conversion) {
    U16("character overflows", character);
    U16("numeric overflows", numeric);
    U16("conversion errors", conversion);
  }
  // Column records: type, name, id, then the type's fields.
  void Character(std::string_view name, std::uint32_t id, std::string_view value,
                 std::uint16_t width) {
    ColumnStart(1, name, id);
    Text("default", value, 41);
    U16("width", width);
  }
  void Numeric(std::string_view name, std::uint32_t id, std::string_view value, std::uint16_t width,
               std::uint16_t decimals) {
    ColumnStart(2, name, id);
    Text("default", value, 41);
    U16("width", width);
    U16("decimals", decimals);
  }
  void AutoKey(std::string_view name, std::uint32_t id, std::uint16_t width) {
    // Unlike the other column types, this one has no default text, so the width follows the id
    // directly.
    ColumnStart(4, name, id);
    U16("width", width);
  }
  // Date (3), Memo (5), Logical (6), Binary (7).
  void Plain(std::uint16_t type, std::string_view name, std::uint32_t id, std::string_view value) {
    ColumnStart(type, name, id);
    Text("default", value, 41);
  }
  void PrimaryKey(std::string_view joined) {
    // No text field follows a zero length, not even a terminator.
    if (joined.empty()) {
      U16("primary-key length", 0);
      return;
    }
    U16("primary-key length", static_cast<std::uint16_t>(joined.size() + 1));
    Text("primary-key text", joined, joined.size() + 1, 8);
  }
  void ForeignKey(std::string_view joined, int columns, std::uint16_t options,
                  std::string_view referenced) {
    // The size depends on the number of columns and not on the text: 43 bytes for one column, 84
    // for two, 125 for three. Three names of 40 characters joined by " + " need 127 with the
    // terminator and do not fit.
    const std::uint16_t size = static_cast<std::uint16_t>(41 * columns + 2);
    U16("foreign-key length", size);
    Text("foreign-key text", joined, size, 9);
    U16("foreign-key options", options, 10);
    Text("referenced table", referenced, 41, 11);
  }
  void Index(std::string_view joined) {
    // Losing the length is already fatal here, whereas the lengths of primary and foreign keys
    // give the plain read error.
    U16("index length", static_cast<std::uint16_t>(joined.size() + 1), 12);
    Text("index text", joined, joined.size() + 1, 13);
  }

 private:
  void ColumnStart(std::uint16_t type, std::string_view name, std::uint32_t id) {
    U16("column type of " + std::string(name), type);
    Text("column name", name, 41);
    U32("column id", id);
  }
  void Add(std::string_view name, const std::string& b, int fatal) {
    // The field is recorded before the bytes are appended, because the current size is the new
    // field's start.
    fields_.push_back(
        {std::string(name), bytes_.size(), b.size(), fatal == 0 ? kShortRead : FatalText(fatal)});
    bytes_ += b;
  }

  std::string bytes_;
  std::vector<Field> fields_;
};

}  // namespace quil::schema::test
