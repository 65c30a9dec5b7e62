// The data file's byte layout: offsets, sizes and codes of the header, the
// column descriptors and the records. Internal to the storage module (the
// table and creator read it; nobody above them needs it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quil::storage::dbf {

// Version byte (header byte 0).
inline constexpr std::uint8_t kVersionPlain = 0x03;        // No memo columns.
inline constexpr std::uint8_t kVersionMemo3 = 0x83;        // dBase III memo file.
inline constexpr std::uint8_t kVersionMemo4 = 0x8B;        // dBase IV memo file.
inline constexpr std::uint8_t kVersionUnsupported = 0xF5;  // Memo of no known layout.

// The fixed header.
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kVersionAt = 0;
inline constexpr std::size_t kYearAt = 1;  // Year - 1900.
inline constexpr std::size_t kMonthAt = 2;
inline constexpr std::size_t kDayAt = 3;
inline constexpr std::size_t kRecordCountAt = 4;    // uint32
inline constexpr std::size_t kHeaderLengthAt = 8;   // uint16
inline constexpr std::size_t kRecordLengthAt = 10;  // uint16
// Header bytes 0-7: what WriteHeader rewrites.
inline constexpr std::size_t kStampSize = 8;

// Column descriptors, from offset 32, 32 bytes each.
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kNameBytes = 11;  // Zero-padded.
inline constexpr std::size_t kTypeAt = 11;
inline constexpr std::size_t kWidthAt = 16;
inline constexpr std::size_t kDecimalsAt = 17;

inline constexpr std::uint8_t kHeaderEnd = 0x0D;
inline constexpr std::uint8_t kFileEnd = 0x1A;
inline constexpr std::uint8_t kLiveFlag = ' ';
inline constexpr std::uint8_t kDeletedFlag = '*';

// Header length = 32 x columns + 33 must fit its 16 bits, and so must the
// record length.
inline constexpr std::size_t kMaxColumns = (0xFFFF - kHeaderSize - 1) / kDescriptorSize;
inline constexpr std::size_t kMaxRecordLength = 0xFFFF;
inline constexpr std::size_t kMaxWidth = 0xFF;

// Fixed widths.
inline constexpr std::uint8_t kDateWidth = 8;
inline constexpr std::uint8_t kLogicalWidth = 1;
inline constexpr std::uint8_t kMemoWidth = 10;

constexpr std::size_t HeaderLength(std::size_t columns) {
  return kHeaderSize + kDescriptorSize * columns + 1;
}

}  // namespace quil::storage::dbf
