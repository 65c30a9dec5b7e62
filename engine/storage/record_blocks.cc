/*
 * Serves single records out of a block of neighbouring ones, which Record refills through Fill
 * when the wanted record is not held or the file's generation has moved.
 */
#include "storage/record_blocks.h"

#include <algorithm>

#include "storage/dbf_table.h"

namespace quil::storage {

StatusOr<std::span<const std::uint8_t>> RecordBlocks::Record(DbfTable& file, std::uint32_t n) {
  const std::size_t length = file.record_length();
  const bool held =
      count_ > 0 && generation_ == file.file_generation() && n >= first_ && n - first_ < count_;
  const bool forward = previous_ != 0 && n == previous_ + 1;
  const bool backward = previous_ != 0 && n + 1 == previous_;
  // A jump resets the growth even when the block already holds the record.
  if (!forward && !backward) window_ = 0;
  if (!held) {
    const auto largest = static_cast<std::uint32_t>(
        std::max<std::size_t>(kBlockBytes / std::max<std::size_t>(length, 1), 1));
    // Records 5, 6, 7, 8, 9 after a jump to 5 read 5, 6, 7-8, then 9-12.
    window_ = forward || backward ? std::min(std::max(2 * window_, 1u), largest) : 0;
    if (forward) {
      QUIL_RETURN_IF_ERROR(Fill(file, n, window_));
    } else if (backward) {
      // The block ends at n: with a window of 4, record 10 reads 7-10 and record 3 reads 1-3.
      const std::uint32_t first = n > window_ ? n - window_ + 1 : 1;
      QUIL_RETURN_IF_ERROR(Fill(file, first, n - first + 1));
    } else {
      QUIL_RETURN_IF_ERROR(Fill(file, n, 1));
    }
  }
  previous_ = n;
  if (n < first_ || n - first_ >= count_) return std::span<const std::uint8_t>();
  return std::span<const std::uint8_t>(bytes_).subspan(std::size_t{n - first_} * length, length);
}

Status RecordBlocks::Fill(DbfTable& file, std::uint32_t first, std::uint32_t count) {
  // Emptied first, so a failed read leaves no block claiming the overwritten bytes.
  count_ = 0;
  const std::size_t length = file.record_length();
  bytes_.resize(std::size_t{count} * length);
  const std::uint64_t at = file.header_length() + std::uint64_t{first - 1} * length;
  // The base read: the records as the file (or the transaction) holds them,
  // never a cache of the object's own.
  QUIL_RETURN_IF_ERROR(file.BlockFile::ReadAt(static_cast<std::int64_t>(at), bytes_));
  first_ = first;
  // A record cut short by the end of the file is not counted.
  count_ =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(file.transferred_bytes() / length, count));
  generation_ = file.file_generation();
  return Status::Ok();
}

ReadAhead::ReadAhead(DbfTable& file) : file_(&file) {
  file_->StartReadAhead();
}

ReadAhead::~ReadAhead() {
  // Null after a move, so StartReadAhead is matched once.
  if (file_ != nullptr) file_->EndReadAhead();
}

}  // namespace quil::storage
