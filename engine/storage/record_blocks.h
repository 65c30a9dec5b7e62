// Read-ahead for walks over a data file: while a ReadAhead lives on a
// DbfTable, the records its moves read (GoRecord) come from one block of
// the file held in memory. A walk that goes on past the block in file
// order refills it with twice the records of the last refill, up to 64
// KiB; one that jumps about reads one record at a time, as without
// read-ahead (a key search that then takes the next row or two reads no
// more than those).
//
//   {
//     storage::ReadAhead ahead(store);  // One fetch call of a cursor.
//     ... store.Skip(1) ...             // Served from the block.
//   }
//
// What a block may hold. Blocks are read through BlockFile::ReadAt, so a
// transaction's own changes and the page cache's held pages are what they
// hold. A block is used only while the file's generation is the one it was
// read at (a write through any object of the process, a commit or a
// rollback changes it), and only inside a ReadAhead: the outermost one
// first asks the file for its size, which inside a CallScope makes the page
// cache look at the file once for the call (another program's change bumps
// the generation), and outside any scope drops the block, since nothing
// there says what another program did between calls.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "frame/frame.h"

namespace quil::storage {

class DbfTable;

class RecordBlocks {
 public:
  // The largest block.
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  // The bytes of record `n` (1-based) of `file`, or an empty span when the
  // file holds no whole record `n`; valid until the next call. A record not
  // held is read with the records onward (see the top) when it is the next
  // or the previous one of the record asked for before, else on its own.
  StatusOr<std::span<const std::uint8_t>> Record(DbfTable& file, std::uint32_t n);
  // Forgets the block, and the walk it served.
  void Forget() {
    count_ = 0;
    previous_ = 0;
    window_ = 0;
  }

 private:
  Status Fill(DbfTable& file, std::uint32_t first, std::uint32_t count);

  std::vector<std::uint8_t> bytes_;
  std::uint32_t first_ = 0;  // The record in bytes_[0..].
  std::uint32_t count_ = 0;  // Whole records held.
  std::uint64_t generation_ = 0;
  std::uint32_t previous_ = 0;
  std::uint32_t window_ = 0;  // Records of the last refill in file order; 0 after a jump.
};

// Read-ahead on `file` while it lives (see the top). Nests; a moved-from
// one holds nothing.
class ReadAhead {
 public:
  explicit ReadAhead(DbfTable& file);
  ReadAhead(ReadAhead&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ReadAhead& operator=(ReadAhead&&) = delete;

 private:
  DbfTable* file_;
};

}  // namespace quil::storage
