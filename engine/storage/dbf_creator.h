// DbfCreator: writes a new, empty data file and, when a memo column was
// added, its empty memo file. Columns are added in order, then Create()
// writes the files, replacing any of the same names:
//
//   DbfCreator creator("/DATA/CUST", MemoVariant::kDbase3);
//   QUIL_RETURN_IF_ERROR(creator.AddColumn("NAME", 'C', 30, 0));
//   QUIL_RETURN_IF_ERROR(creator.AddColumn("NOTES", 'M', 10, 0));
//   QUIL_RETURN_IF_ERROR(creator.Create());
//
// The new data file is header length + 1 bytes: the header, the descriptors,
// 0x0D, then the end marker 0x1A.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"

namespace quil::storage {

enum class MemoVariant : std::uint8_t { kDbase3, kDbase4 };

class DbfCreator {
 public:
  struct Column {
    std::string name;  // Upper case, at most 11 characters.
    char type = 'C';
    std::uint8_t width = 0;
    std::uint8_t decimals = 0;
  };

  // `table_path` without extension; it is upper-cased, as table paths are.
  DbfCreator(std::string_view table_path, MemoVariant variant);

  // The name is upper-cased and cut to 11 characters, the type letter
  // upper-cased. D forces width 8, L width 1, M width 10 (and a memo file),
  // each with no decimals. C columns are written with no decimals: readers
  // take the decimals byte of a C column as the high byte of its width. A
  // width or decimals that does not fit its byte, or a record or header that
  // would outgrow its 16 bits, is refused (kInvalidInput) and nothing is
  // added.
  Status AddColumn(std::string_view name, char type, int width, int decimals);

  // Writes "<path>.DBF" and, with a memo column, "<path>.DBT".
  Status Create();

  const std::string& path() const { return path_; }
  // The file name without directory and extension, at most 8 characters.
  const std::string& base_name() const { return base_name_; }
  bool has_memo() const { return has_memo_; }
  std::uint32_t record_length() const { return record_length_; }
  const std::vector<Column>& columns() const { return columns_; }
  // 0x03 without memo columns; 0x83 or 0x8B with them.
  std::uint8_t version() const;

 private:
  std::string path_;
  std::string base_name_;
  MemoVariant variant_;
  bool has_memo_ = false;
  std::uint32_t record_length_ = 1;
  std::vector<Column> columns_;
};

}  // namespace quil::storage
