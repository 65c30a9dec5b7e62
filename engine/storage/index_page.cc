/*
 * Turns key texts and stored numbers into forms that byte comparison can order, and writes index
 * pages in batches. A numeric text is parsed to a double, and a double from disk is rebuilt from
 * its little-endian bytes; either can then be encoded big-endian with adjusted sign bits. Text
 * keys stay as characters, padded to a fixed length or compared over the length of the search
 * text. The page writer keeps pages in memory until enough have gathered, so a build must end with
 * a flush.
 */
#include "storage/index_page.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

namespace quil::storage::index_page {
namespace {

constexpr std::size_t kBufferBytes = 16384;  // What a build writes at a time.

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// As examples, -2.0 becomes 3FFF FFFF..., -1.0 becomes 400F FFFF... and 1.0 becomes BFF0 0000...,
// which ascend as unsigned integers.
std::uint64_t SortableBits(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  // Positive values: set the sign bit so they follow every negative value.
  // Negative values: invert everything, so larger magnitudes come first.
  return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

// The test is the reverse of the one in SortableBits: here a set top bit marks a value that was
// positive.
double FromSortableBits(std::uint64_t bits) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  return std::bit_cast<double>((bits & kSign) != 0 ? bits & ~kSign : ~bits);
}

}  // namespace

std::optional<double> ParseNumberKey(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ')
    ++at;
  if (at == text.size()) return 0.0;

  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  const std::size_t mantissa_begin = at;
  bool any_digit = false;
  bool nonzero_digit = false;
  long long integer_digits = 0;
  bool seen_point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      any_digit = true;
      if (c != '0') nonzero_digit = true;
      // Leading zeros are not counted, so "007.5" gives 1 and "0.05" gives 0.
      if (!seen_point && nonzero_digit) ++integer_digits;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  long long exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    bool exponent_negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      exponent_negative = text[at++] == '-';
    }
    if (at == text.size() || !IsDigit(text[at])) return std::nullopt;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
      // Further digits are read but dropped once the exponent reaches 100000, which keeps it below
      // 1000000 and the sum with integer_digits from overflowing.
      if (exponent < 100000) exponent = exponent * 10 + (text[at] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  // Trailing blanks are rejected too: "12 " is not a number here, though " 12" is.
  if (at != text.size()) return std::nullopt;

  // from_chars reads the general format without a sign of its own.
  const std::string_view body = text.substr(mantissa_begin);
  double value = 0.0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error == std::errc::result_out_of_range || end != body.data() + body.size()) {
    // Out of range either way: decide by the size of the number.
    if (!nonzero_digit || integer_digits + exponent <= 0) {
      value = 0.0;
    } else {
      value = std::numeric_limits<double>::max();
    }
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

void PutSortableDouble(std::uint8_t* out, double value) {
  const std::uint64_t bits = SortableBits(value);
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
}

double GetSortableDouble(const std::uint8_t* in) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits = bits << 8 | in[i];
  return FromSortableBits(bits);
}

// Shifting makes the layout independent of the host's byte order: 1.0 is stored as six 00 bytes,
// then F0 3F.
void PutDiskDouble(std::uint8_t* out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double GetDiskDouble(const std::uint8_t* in) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | in[i];
  return std::bit_cast<double>(bits);
}

void DiskToSortable(const std::uint8_t* disk, std::uint8_t* sortable) {
  PutSortableDouble(sortable, GetDiskDouble(disk));
}

void SortableToDisk(const std::uint8_t* sortable, std::uint8_t* disk) {
  PutDiskDouble(disk, GetSortableDouble(sortable));
}

std::string PadKey(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, std::min(text.size(), length)));
  out.resize(length, ' ');
  return out;
}

// The limit counts characters before trimming, so leading spaces use it up. A start at or past the
// header's end gives an empty text.
std::string ExpressionAt(std::span<const std::uint8_t> header, std::size_t at,
                         std::size_t max_length) {
  std::string expression;
  for (std::size_t i = at; i < header.size() && header[i] != 0; ++i) {
    if (expression.size() == max_length) break;
    expression.push_back(static_cast<char>(header[i]));
  }
  return std::string(quil::TrimSpaces(expression));
}

PageWriter::PageWriter(BlockFile& file, std::size_t page_size, std::uint64_t first_offset)
    : file_(file), page_size_(page_size), first_offset_(first_offset), next_offset_(first_offset) {
  buffer_.reserve(kBufferBytes);
}

// The page is copied, so the caller may reuse its memory. With 1024-byte pages the sixteenth one
// held triggers the write.
Status PageWriter::Add(const std::uint8_t* page) {
  buffer_.insert(buffer_.end(), page, page + page_size_);
  next_offset_ += page_size_;
  if (buffer_.size() >= kBufferBytes) return Flush();
  return Status::Ok();
}

Status PageWriter::Flush() {
  if (buffer_.empty()) return Status::Ok();
  // On failure the offset and the buffer stay as they are, so a later Flush writes the same pages
  // to the same place.
  QUIL_RETURN_IF_ERROR(file_.WriteAt(static_cast<std::int64_t>(first_offset_), buffer_));
  first_offset_ = next_offset_;
  buffer_.clear();
  return Status::Ok();
}

int CompareTextKey(std::span<const std::uint8_t> key, std::string_view search) {
  while (search.size() > key.size() && search.back() == ' ')
    search.remove_suffix(1);
  const std::size_t n = std::min(search.size(), key.size());
  // An empty search text skips the comparison and matches every key.
  if (n > 0) {
    if (const int c = std::memcmp(key.data(), search.data(), n); c != 0) return c;
  }
  // Key "AB" is less than "ABC", but equals "AB " once the blank is stripped.
  return search.size() > key.size() ? -1 : 0;
}

}  // namespace quil::storage::index_page
