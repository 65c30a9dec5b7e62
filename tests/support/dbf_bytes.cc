/*
 * Assembles table and memo files in memory as byte strings. The DbfBuilder setters only record
 * what to write and return the builder for chaining; they do not check values against each other,
 * so a test can describe a file that contradicts itself. Bytes() then lays out header,
 * descriptors, padding, rows, end marker and trailing bytes in that order. The memo functions keep
 * no state and build on U16, U32 and Padded.
 */
#include "tests/support/dbf_bytes.h"

#include <algorithm>

namespace quil::test {

DbfBuilder& DbfBuilder::Column(std::string_view name, char type, std::uint8_t width,
                               std::uint8_t decimals) {
  columns_.push_back(
      {std::string(name.substr(0, std::min<std::size_t>(name.size(), 11))), type, width, decimals});
  return *this;
}

DbfBuilder& DbfBuilder::Row(std::string_view fields, bool deleted) {
  rows_.push_back(std::string(1, deleted ? '*' : ' ') + std::string(fields));
  return *this;
}

DbfBuilder& DbfBuilder::StoredCount(std::uint32_t count) {
  stored_count_ = count;
  return *this;
}

DbfBuilder& DbfBuilder::HeaderPadding(std::size_t bytes) {
  padding_ = bytes;
  return *this;
}

DbfBuilder& DbfBuilder::EndMarker(bool present) {
  end_marker_ = present;
  return *this;
}

DbfBuilder& DbfBuilder::Trailing(std::string_view bytes) {
  trailing_ = std::string(bytes);
  return *this;
}

DbfBuilder& DbfBuilder::HeaderLength(std::uint16_t length) {
  header_length_ = length;
  return *this;
}

DbfBuilder& DbfBuilder::RecordLength(std::uint16_t length) {
  record_length_ = length;
  return *this;
}

// An override, zero included, changes only the number stored in the header; Bytes() still writes
// the real descriptors and padding. Without one, two columns and no padding give 32 + 64 + 1 = 97.
std::uint16_t DbfBuilder::header_length() const {
  if (header_length_) return *header_length_;
  return static_cast<std::uint16_t>(32 + 32 * columns_.size() + 1 + padding_);
}

// The sum starts at 1 for the deletion flag that Row() puts first, so widths 10 and 5 give 16.
std::uint16_t DbfBuilder::record_length() const {
  if (record_length_) return *record_length_;
  std::size_t length = 1;
  for (const Descriptor& d : columns_)
    length += d.width;
  return static_cast<std::uint16_t>(length);
}

std::string U16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string U32(std::uint32_t value) {
  return U16(static_cast<std::uint16_t>(value & 0xFFFF)) +
         U16(static_cast<std::uint16_t>(value >> 16));
}

std::string DbfBuilder::Bytes() const {
  std::string b;
  b += static_cast<char>(version_);
  b += "\x7C\x03\x05";  // 2024-03-05
  b += U32(stored_count_.value_or(static_cast<std::uint32_t>(rows_.size())));
  b += U16(header_length());
  b += U16(record_length());
  // Twelve bytes are written so far; these 20 complete the 32 that header_length() counts before
  // the descriptors.
  b += std::string(20, '\0');
  for (const Descriptor& d : columns_) {
    std::string descriptor(32, '\0');
    std::copy(d.name.begin(), d.name.end(), descriptor.begin());
    descriptor[11] = d.type;
    descriptor[16] = static_cast<char>(d.width);
    descriptor[17] = static_cast<char>(d.decimals);
    b += descriptor;
  }
  b += '\x0D';
  b += std::string(padding_, '\0');
  for (const std::string& row : rows_) {
    std::string record = row;
    // A RecordLength() override reshapes the rows too, because they are cut or filled to the same
    // number the header stores.
    record.resize(record_length(), ' ');
    b += record;
  }
  if (end_marker_) b += '\x1A';
  b += trailing_;
  return b;
}

namespace {

std::string Padded(std::string block) {
  // Rounds up to whole blocks: 600 bytes become 1024, and 512 stay 512.
  block.resize((block.size() + 511) / 512 * 512, '\0');
  // Rounding leaves an empty block at length 0, so it gets a full block here and later blocks keep
  // their numbers.
  if (block.empty()) block.assign(512, '\0');
  return block;
}

}  // namespace

std::string Dbt3File(std::uint32_t next_block, const std::vector<std::string>& blocks) {
  std::string b = Padded(U32(next_block));
  for (const std::string& block : blocks)
    b += Padded(block);
  return b;
}

std::string Dbt4File(std::uint32_t first_free, const std::vector<std::string>& blocks) {
  std::string header = U32(first_free) + std::string(14, '\0') + "\x02\x01" + U16(512);
  std::string b = Padded(header);
  for (const std::string& block : blocks)
    b += Padded(block);
  return b;
}

std::string Dbt4TextHeader(std::uint32_t text_length) {
  // The explicit 4 keeps the final zero byte, which would otherwise end the literal. The stored
  // length includes these 8 header bytes: a text of 5 stores 13.
  return std::string("\xFF\xFF\x08\x00", 4) + U32(text_length + 8);
}

}  // namespace quil::test
