// Helpers shared by the two index formats (internal to the storage module):
// little-endian fields of page bytes, the three ways a key text becomes the
// bytes an index compares -- space-padded text, a number, a date -- the key
// expression in a header, and the page writer of the bulk builds.
//
// Both formats compare keys as bytes. A number or date kept by value is an
// 8-byte double on disk (NDX); for comparing and sorting it is turned into
// its "sortable" form, 8 big-endian bytes whose unsigned order is the order
// of the values (sign bit first, magnitudes reversed for negative values).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "storage/block_file.h"
#include "storage/io_errors.h"

namespace quil::storage::index_page {

using storage::kFaultBadIndex;  // Header or page bytes break the layout.

inline std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Fault codes of the index files (raised through BlockFile::Error).

// The deepest path any search follows; a deeper one means a page refers back
// to one of its ancestors.
inline constexpr int kMaxDepth = 64;

// ---- Numbers ----------------------------------------------------------------

// Reads a numeric key text: leading spaces, an optional sign, digits with at
// most one point, an optional exponent (E or e, optional sign, digits). An
// empty or all-blank text is 0. Anything else gives nullopt. Values too large
// for a double become the largest finite one, too small ones 0.
std::optional<double> ParseNumberKey(std::string_view text);

// The sortable form of `value` (8 bytes, big-endian) and back.
void PutSortableDouble(std::uint8_t* out, double value);
double GetSortableDouble(const std::uint8_t* in);
// An 8-byte little-endian double as NDX files keep it, and back.
void PutDiskDouble(std::uint8_t* out, double value);
double GetDiskDouble(const std::uint8_t* in);
// The sortable form of a little-endian double, without the round trip.
void DiskToSortable(const std::uint8_t* disk, std::uint8_t* sortable);
void SortableToDisk(const std::uint8_t* sortable, std::uint8_t* disk);

// ---- Text keys --------------------------------------------------------------

// `text` cut or padded with spaces to `length` bytes.
std::string PadKey(std::string_view text, std::size_t length);

// Compares a stored text key (all its bytes) with a search text: unsigned
// bytes on the search text's length, so a shorter search text matches every
// key that begins with it. A search text longer than the key is first
// stripped of trailing spaces down to the key's length; if it is still
// longer, a key equal to its beginning is less than it.
int CompareTextKey(std::span<const std::uint8_t> key, std::string_view search);

// Compares two keys of the same length as unsigned bytes.
inline int CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  return std::memcmp(a, b, length);
}

// ---- Pages ------------------------------------------------------------------

// The search of one page of `keys` keys: the first key not less than the
// search key (upper false) or greater than it (upper true), or `keys` when
// there is none. `compare(i)` compares key i with the search key (<0, 0,
// >0); `equal` (may be null) is set when some key compared equal on the way.
template <typename CompareKey>
int SearchPage(int keys, bool upper, const CompareKey& compare, bool* equal = nullptr) {
  int lo = 0;
  int hi = keys - 1;
  while (hi >= lo) {
    const int mid = (lo + hi) / 2;
    const int c = compare(mid);
    if (c == 0 && equal != nullptr) *equal = true;
    if (upper ? c > 0 : c >= 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// ---- Headers ----------------------------------------------------------------

// The key expression a header holds from byte `at` up to the first 0x00 (or
// the end of the header), at most `max_length` characters, trimmed of spaces.
std::string ExpressionAt(std::span<const std::uint8_t> header, std::size_t at,
                         std::size_t max_length);

// ---- Bulk builds ------------------------------------------------------------

// Pages of `page_size` bytes written one after the other from `first_offset`
// on, through a 16 KiB buffer, as a bulk build lays out each level.
class PageWriter {
 public:
  PageWriter(BlockFile& file, std::size_t page_size, std::uint64_t first_offset);

  // Where the next page added goes.
  std::uint64_t next_offset() const { return next_offset_; }
  Status Add(const std::uint8_t* page);
  // Writes the pages held; the writer may go on adding after it.
  Status Flush();

 private:
  BlockFile& file_;
  std::size_t page_size_;
  std::uint64_t first_offset_;  // Of the first page held.
  std::uint64_t next_offset_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace quil::storage::index_page
