// KeySorter: the external sort an index is built from (internal to the
// storage module). Items are (record number, key); they come out in the
// order of their keys, equal keys by record number -- or, for the sorter of
// a build's upper levels, in the order they arrived.
//
// Keys inside the sorter are fixed-length bytes whose unsigned order is the
// index's key order; the index that makes the sorter supplies the encoder
// that turns a row's key text into them (space-padded text, or the sortable
// form of a number). Items gather in runs of at most
// 16384 div (key length + 5) - 1; a full run is written, sorted, to the
// process's spill file as one 16 KiB block. Reading merges the runs, each
// through a read window of 2048, 1024, 512 or 256 bytes -- the largest that
// fits in (free memory - 32768) / runs; when not even 256 bytes fit, fault
// 203.
//
// The spill file is one per process: created on first use in the current
// directory as "<8 characters from the date and time>.CPx" and erased from
// the directory at once, so that it goes with the process however the
// process ends. Its blocks are reused through a free list whose links are
// the first 4 bytes of each free block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "storage/block_file.h"

namespace quil::storage {

class SpillFile;

class KeySorter {
 public:
  enum class Order : std::uint8_t {
    kAscending = 0,  // By key, equal keys by record number.
    kArrival = 1,    // As added.
  };
  // Writes the key_length() bytes of `text`'s key to `out`; a failure (a
  // number that does not read) ends Add with it.
  using Encoder = std::function<Status(std::string_view text, std::uint8_t* out)>;

  static constexpr std::size_t kBlockSize = 16384;

  // Without an encoder a key text is cut or padded with spaces. Faults
  // (203, and any failure of the spill file) are raised through `owner`, the
  // index being built, so they reach its session; without an owner they
  // come back as the spill file's own status.
  // REQUIRES: 1 <= key_length and RunCapacity(key_length) >= 1; `owner`
  // outlives the sorter.
  KeySorter(std::uint16_t key_length, Order order, Encoder encoder = {},
            BlockFile* owner = nullptr);
  // Gives the sorter's spill blocks back to the free list.
  ~KeySorter();
  KeySorter(const KeySorter&) = delete;
  KeySorter& operator=(const KeySorter&) = delete;

  // Items per run for keys of `key_length` bytes.
  static std::size_t RunCapacity(std::uint16_t key_length) {
    return kBlockSize / (std::size_t{key_length} + 5) - 1;
  }

  // Adds an item whose key is `text` encoded. REQUIRES: not reading yet.
  Status Add(std::uint32_t record, std::string_view text);
  // Adds an item whose key is already in the sorter's form (key_length()
  // bytes).
  Status AddEncoded(std::uint32_t record, const std::uint8_t* key);

  // Ends adding and prepares reading from the first item: fault 203 when the
  // merge windows do not fit in memory.
  Status StartReading();
  // The next item; false when every item has been read.
  // REQUIRES: StartReading() succeeded. `*key` stays valid until the next call.
  StatusOr<bool> Next(std::uint32_t* record, const std::uint8_t** key);

  std::uint16_t key_length() const { return key_length_; }
  Order order() const { return order_; }
  std::uint64_t count() const { return count_; }
  // Runs written to the spill file so far.
  std::size_t spilled_runs() const { return runs_.size(); }
  // The read window of each spilled run, once reading has started.
  std::size_t window_bytes() const { return window_bytes_; }

 private:
  struct Run {
    std::uint32_t block = 0;  // In the spill file.
    std::uint32_t items = 0;
    std::uint32_t next = 0;  // Items taken from the file so far.
    std::vector<std::uint8_t> window;
    std::size_t window_capacity = 0;  // Items the window holds.
    std::size_t window_items = 0;     // Items in it now.
    std::size_t window_at = 0;        // Items of it already used.
    bool freed = false;
  };

  std::size_t item_size() const { return std::size_t{key_length_} + 4; }
  void SortMemoryRun();
  Status SpillMemoryRun();
  Status Refill(Run& run);
  // The item a source (a spilled run, or the memory run at index runs_.size())
  // stands on.
  const std::uint8_t* Head(std::size_t source) const;
  Status Advance(std::size_t source, bool* exhausted);
  void FreeRun(Run& run);
  // A failure of the spill file, raised as a fault of the owner.
  Status SpillFailure(const Status& failure, int location);
  Status Fault(int code, int location);
  bool Less(std::size_t a, std::size_t b) const;
  void SiftDown(std::size_t at);

  std::uint16_t key_length_;
  Order order_;
  Encoder encoder_;
  BlockFile* owner_;
  std::size_t run_capacity_;
  std::uint64_t count_ = 0;
  bool reading_ = false;

  // Items in memory: key bytes followed by the record number, big-endian, so
  // that whole items compare as bytes.
  std::vector<std::uint8_t> memory_;
  std::size_t memory_items_ = 0;
  std::size_t memory_at_ = 0;  // While reading: items of the memory run used.
  std::vector<Run> runs_;
  std::size_t window_bytes_ = 0;

  // Merge state: a heap of sources (kAscending), or the source being read
  // (kArrival).
  std::vector<std::size_t> heap_;
  std::size_t arrival_source_ = 0;
  std::vector<std::uint8_t> scratch_;  // The key handed out by Next().
};

// The process's spill file, made on first use (the file, or the failure to
// make it). It belongs to no session: its failures come back as statuses,
// which the sorters raise through their owners. Exposed for tests that look
// at its blocks.
StatusOr<SpillFile*> TheSpillFile();

class SpillFile : public BlockFile {
 public:
  explicit SpillFile(std::string_view name) : BlockFile(name) {}
  ~SpillFile() override;

  // A free block (from the free list, else a new one at the end).
  StatusOr<std::uint32_t> Allocate();
  // Puts `block` on the free list.
  Status Release(std::uint32_t block);
  // Blocks in the file, free or not, and free ones.
  std::uint32_t block_count() const { return block_count_; }
  std::size_t free_count() const { return free_count_; }

 private:
  std::uint32_t block_count_ = 0;
  std::uint32_t free_head_ = 0;  // Block number + 1; 0: the list is empty.
  std::size_t free_count_ = 0;
};

}  // namespace quil::storage
