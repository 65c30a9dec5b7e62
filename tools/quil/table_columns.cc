/*
 * Reads the columns of an open table and the cells of its current row through the engine's C
 * calls, and turns bytes into hexadecimal digits and back. VisibleColumns builds the list the rest
 * works from: FindColumn returns a pointer into it, so the list must outlive the result,
 * ReadDefaults fills in its default texts, and ReadCell takes one entry for the position, name and
 * type to ask with.
 */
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
    // The order matters: the qualified name finds the definition position, and the type and width
    // calls need that position, not the visible one. The first call that returns 0 stops the
    // chain.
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
    // The search goes on after a match, because only a second match shows that a plain name is
    // ambiguous.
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

bool ReadDefaults(QXUSER user, QXTABLE table, std::vector<TableColumn>* columns) {
  for (TableColumn& column : *columns) {
    char text[256] = "";
    if (DB_GETDEFAULT_POS(user, table, column.visible_position, text) == 0) return false;
    column.default_text = text;
  }
  return true;
}

std::optional<std::string> ReadCell(QXUSER user, QXTABLE table, const TableColumn& column,
                                    BinaryForm binary) {
  if (column.type == QXType_Binary) {
    const std::int32_t length = DB_GETBINARYLENGTH(user, table, column.qualified.c_str());
    if (length < 0) return std::nullopt;
    if (length == 0) return std::string();
    if (binary == BinaryForm::kSize) return "(" + std::to_string(length) + " bytes)";
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (DB_GETBINARY(user, table, column.qualified.c_str(), bytes.data()) == 0) return std::nullopt;
    return HexOf(bytes);
  }
  // Most texts fit the first buffer; a longer one is read again whole.
  std::string text(256, '\0');
  std::int32_t length = 0;
  // A length equal to the buffer size counts as too long, which leaves room for a closing zero. A
  // text of 300 characters fails the test against 256, gets a buffer of 301 and passes on the
  // second round.
  for (;;) {
    if (QUIL_GETTEXTBOUNDED_POS(user, table, column.visible_position, text.data(),
                                static_cast<std::int32_t>(text.size()), &length) == 0)
      return std::nullopt;
    if (static_cast<std::size_t>(length) < text.size()) break;
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
  }
  text.resize(static_cast<std::size_t>(length));
  // Blanks in a memo are kept as part of its text, and Character text keeps its leading ones.
  switch (column.type) {
    case QXType_Memo: return text;
    case QXType_Character: return std::string(TrimRight(text));
    default: return std::string(Trim(text));
  }
}

std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Without the unsigned type, a byte above 127 could be negative and index outside the digits.
    // 0xE9 gives "e9".
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// Empty text gives an empty string, not nullopt. "4A" gives 4 * 16 + 10 = 74.
std::optional<std::string> BytesOfHex(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  const auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = value(digits[i]);
    const int low = value(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace quil::cli
