// Builders of small data and memo files, byte by byte, so a test shows what
// is in the file it reads and which byte each case breaks.
//
//   const std::string bytes = test::DbfBuilder()
//                                 .Column("NAME", 'C', 10)
//                                 .Column("QTY", 'N', 5)
//                                 .Row("Anna      " "   12")
//                                 .Bytes();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quil::test {

class DbfBuilder {
 public:
  explicit DbfBuilder(std::uint8_t version = 0x03) : version_(version) {}

  // A descriptor; the name is written as given (at most 11 bytes).
  DbfBuilder& Column(std::string_view name, char type, std::uint8_t width,
                     std::uint8_t decimals = 0);
  // A record: the flag (space, or "*" when deleted) and `fields`, padded
  // with spaces (or cut) to the record length.
  DbfBuilder& Row(std::string_view fields, bool deleted = false);
  // The header's record count (default: the number of rows).
  DbfBuilder& StoredCount(std::uint32_t count);
  // Bytes between the descriptors' 0x0D and the first record, counted in the
  // header length (other writers leave room there).
  DbfBuilder& HeaderPadding(std::size_t bytes);
  // Whether 0x1A follows the last record (default yes).
  DbfBuilder& EndMarker(bool present);
  // Bytes after everything else (a partial record, say).
  DbfBuilder& Trailing(std::string_view bytes);
  // Overrides of the header's lengths.
  DbfBuilder& HeaderLength(std::uint16_t length);
  DbfBuilder& RecordLength(std::uint16_t length);

  std::uint16_t header_length() const;
  std::uint16_t record_length() const;
  std::string Bytes() const;

 private:
  struct Descriptor {
    std::string name;
    char type;
    std::uint8_t width;
    std::uint8_t decimals;
  };
  std::uint8_t version_;
  std::vector<Descriptor> columns_;
  std::vector<std::string> rows_;
  std::optional<std::uint32_t> stored_count_;
  std::size_t padding_ = 0;
  bool end_marker_ = true;
  std::string trailing_;
  std::optional<std::uint16_t> header_length_;
  std::optional<std::uint16_t> record_length_;
};

// Little-endian bytes of a number.
std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);

// A dBase III memo file: the header block with `next_block`, then `blocks`
// (each padded with zeros to 512 bytes).
std::string Dbt3File(std::uint32_t next_block, const std::vector<std::string>& blocks);
// A dBase IV memo file: the header block with `first_free`, then `blocks`.
std::string Dbt4File(std::uint32_t first_free, const std::vector<std::string>& blocks);
// The bytes of a dBase IV text's first block header for `text_length`.
std::string Dbt4TextHeader(std::uint32_t text_length);

}  // namespace quil::test
