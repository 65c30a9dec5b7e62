/*
 * Turns an index's key expression into a list of byte ranges once, then builds each row's key by
 * copying those ranges. KeyFieldsOf lays out a table's columns, CompileKey splits the expression
 * at the plus signs and looks each term up with FindKeyField, and EvaluateKey needs only the
 * compiled result and a record. No value is converted on the way: a wrapper such as STR( affects
 * only the key's type, and the stored bytes are used as they stand.
 */
#include "storage/key_expression.h"

#include <cassert>
#include <string>
#include <string_view>

#include "storage/io_errors.h"

namespace quil::storage {
namespace {

constexpr int kLocationCompile = 1;

// The stored name of a descriptor: its bytes up to the first 0x00.
std::string_view StoredName(std::string_view name) {
  const auto end = name.find('\0');
  return end == std::string_view::npos ? name : name.substr(0, end);
}

// Removes a conversion function's opening ("STR(", "DTOC(", "DTOS(") and
// everything from the first ")" on. Returns whether the term was wrapped.
bool Unwrap(std::string& term) {
  static constexpr std::string_view kOpenings[] = {"STR(", "DTOC(", "DTOS("};
  for (std::string_view opening : kOpenings) {
    if (term.starts_with(opening)) {
      term.erase(0, opening.size());
      // The rest is looked up whole as a column name: STR(QTY) leaves QTY, but STR(QTY,5) leaves
      // QTY,5.
      if (const auto close = term.find(')'); close != std::string::npos) term.erase(close);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<KeyField> KeyFieldsOf(std::span<const ColumnDescriptor> columns) {
  std::vector<KeyField> fields;
  fields.reserve(columns.size());
  for (const ColumnDescriptor& column : columns) {
    fields.push_back({column.name, column.type, column.width, column.decimals,
                      static_cast<std::uint32_t>(column.offset)});
  }
  return fields;
}

int FindKeyField(std::span<const KeyField> fields, std::string_view name) {
  const std::string wanted = UpperAscii(TrimTrailingSpaces(name));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (StoredName(fields[i].name) == wanted) return static_cast<int>(i);
  }
  return -1;
}

StatusOr<CompiledKey> CompileKey(std::string_view expression, std::span<const KeyField> fields,
                                 BlockFile& owner) {
  CompiledKey key;
  std::string_view rest = expression;
  int terms = 0;
  // The type test stops the loop once the first term has set a type other than C. An empty
  // expression gives a key of length 0 with no parts.
  while (!rest.empty() && terms < kMaxKeyTerms && key.type == 'C') {
    const auto plus = rest.find('+');
    std::string term = UpperAscii(TrimSpaces(rest.substr(0, plus)));
    rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
    ++terms;

    const bool wrapped = Unwrap(term);
    const int found = FindKeyField(fields, term);
    if (found < 0) return owner.Error(kFaultKeyColumn, kLocationCompile);
    const KeyField& field = fields[static_cast<std::size_t>(found)];
    if (!wrapped && field.type != 'C' && terms == 1) {
      // A key on one column kept by its own type; the loop ends after it.
      key.type = field.type;
      key.decimals = field.decimals;
    }
    // NAME of width 10 plus QTY of width 5 gives length 15. The sum fits 16 bits, since 32 terms
    // of at most 255 bytes make 8160.
    key.length = static_cast<std::uint16_t>(key.length + field.width);
    key.columns.push_back(static_cast<std::uint16_t>(found + 1));
    key.parts.push_back({field.offset, field.width});
  }
  return key;
}

std::string EvaluateKey(const CompiledKey& key, std::span<const std::uint8_t> record) {
  std::string text;
  text.reserve(key.length);
  for (const CompiledKey::Part& part : key.parts) {
    assert(part.offset + part.width <= record.size());
    const auto bytes = record.subspan(part.offset, part.width);
    text.append(bytes.begin(), bytes.end());
  }
  return text;
}

}  // namespace quil::storage
