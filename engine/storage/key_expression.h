// Index key expressions: the text every index file keeps in its header, which
// says how a row's key is made from the row's columns.
//
// The language is small: terms joined by "+", each a column name, optionally
// wrapped in STR(, DTOC( or DTOS( (which make the term a character term). A
// key is the concatenation of the stored bytes of its columns, so every key of
// an index has the same length. Case and spaces around terms do not matter.
//
// A key whose first term is an unwrapped column of a type other than C is a
// key on that column alone: its type letter becomes the key type, and any
// further terms are ignored. The index formats keep N, F and D keys by value
// and keys of every other letter as character keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "storage/block_file.h"
#include "storage/dbf_table.h"

namespace quil::storage {

// One column of a record as a key expression sees it. The record is the row
// as stored: byte 0 is the deletion flag, the columns follow.
struct KeyField {
  std::string_view name;  // As stored: upper case, at most 11 characters.
  char type = 'C';        // The descriptor's type letter.
  std::uint8_t width = 0;
  std::uint8_t decimals = 0;
  std::uint32_t offset = 0;  // First byte of the column inside the record.
};

// A key expression compiled against one table's columns.
struct CompiledKey {
  struct Part {
    std::uint32_t offset = 0;
    std::uint8_t width = 0;
  };

  char type = 'C';                     // 'C', or the letter of the single column of the key.
  std::uint8_t decimals = 0;           // That column's decimals; 0 for character keys.
  std::uint16_t length = 0;            // Sum of the widths of all referenced columns.
  std::vector<std::uint16_t> columns;  // 1-based column numbers, in expression order.
  std::vector<Part> parts;             // Where each column's bytes lie in a record.

  // Whether the index formats keep this key by value (N, F and D keys).
  bool by_value() const { return type == 'N' || type == 'F' || type == 'D'; }
};

inline constexpr int kMaxKeyTerms = 32;

// The columns of a data file as a key expression sees them. The names point
// into `columns`, which must outlive the result.
std::vector<KeyField> KeyFieldsOf(std::span<const ColumnDescriptor> columns);

// The column `fields` names `name`: the name upper-cased and stripped of
// trailing spaces must equal a stored name exactly; the first such column
// wins. Returns its 0-based position, or -1.
int FindKeyField(std::span<const KeyField> fields, std::string_view name);

// Compiles `expression` against `fields`. A term that names no column is
// fault 1006, raised through `owner` (the table the key belongs to); only the
// first 32 terms are read.
StatusOr<CompiledKey> CompileKey(std::string_view expression, std::span<const KeyField> fields,
                                 BlockFile& owner);

// The key text of `record` (the row as stored, deletion flag first): the
// stored bytes of the compiled columns, in order, with nothing between them.
// REQUIRES: `record` holds every column the key was compiled against.
std::string EvaluateKey(const CompiledKey& key, std::span<const std::uint8_t> record);

}  // namespace quil::storage
