/*
 * Sorts more index items than fit in one memory run by spilling runs to a scratch file shared by
 * the whole process and merging them back. Added items fill a memory buffer; when it overflows,
 * the buffer is sorted and written as one block, and StartReading then opens a read window on each
 * spilled run. Next takes items from those runs and from the run still in memory, through a heap
 * in ascending order or run by run in arrival order. Adding must be finished before StartReading,
 * and blocks return to the shared free list as runs are used up or the sorter is destroyed.
 */
#include "storage/key_sorter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

#include "platform/api/clock.h"
#include "platform/api/file.h"
#include "platform/api/memory.h"
#include "storage/current_session.h"
#include "storage/index_page.h"
#include "storage/io_errors.h"

namespace quil::storage {
namespace {

using index_page::GetU32;
using index_page::PutU32;

// A spill block: the number of items (4 bytes), then the items. A free
// block's first 4 bytes link to the next free block (its number + 1).
constexpr std::size_t kRunHeader = 4;
constexpr std::uint64_t kReservedMemory = 32768;
constexpr std::size_t kWindowSizes[] = {2048, 1024, 512, 256};
constexpr int kLocationSpill = 1;
constexpr int kLocationWindows = 2;
constexpr int kLocationWrite = 3;
constexpr int kLocationRead = 4;

void PutBigEndian(std::uint8_t* p, std::uint32_t v) {
  // Most significant byte first, so memcmp ranks record 255 (00 00 00 FF) before 256 (00 00 01
  // 00); little-endian bytes would reverse them.
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint32_t GetBigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Eight characters from the date and time: day, hour, minute, second,
// advanced by `attempt` seconds so that a name already taken gives way to
// the next.
std::string SpillName(int attempt) {
  const LocalDateTime now = GetLocalDateTime();
  // The 31st at 23:59:59 gives 2764799, hence "02764799.CPx", so a date and time always fit the
  // eight digits.
  const long long seconds =
      ((static_cast<long long>(now.day) * 24 + now.hour) * 60 + now.minute) * 60 + now.second +
      attempt;
  char name[16];
  std::snprintf(name, sizeof name, "%08lld", seconds % 100000000LL);
  return std::string(name) + ".CPx";
}

// Owns the process's spill file. The holder is never destroyed (file objects
// may be used by other statics' destructors). The file's name is removed as
// soon as it is open: the open file lives on for this process and goes with
// it, and no process that dies leaves a spill file behind. (An exit handler
// could not erase it: the file layer's per-thread converters are gone by
// then.)
class SpillHolder {
 public:
  SpillHolder() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      const std::string name = SpillName(attempt);
      HFILE handle{};
      const int code = FileCreateNew(name, &handle);
      // Only a name already taken leads to another attempt; any other code is kept as the failure
      // and ends the search.
      if (code == kDosFileExists) continue;
      if (code != kDosOk) {
        failure_ = code;
        return;
      }
      (void)FileClose(handle);
      name_ = name;
      break;
    }
    if (name_.empty()) {
      failure_ = kDosAccessDenied;
      return;
    }
    ScopedCurrentUser nobody(frame::kNoHandle);  // See TheSpillFile.
    file_ = std::make_unique<SpillFile>(name_);
    file_->MarkScratch();  // Nothing of it is needed after a crash.
    // The code is copied out before the file object is dropped, because TheSpillFile later builds
    // its status from failure_ alone.
    if (Status opened = file_->Reset(1); !opened.ok()) {
      failure_ = file_->status_code();
      file_.reset();
    }
    (void)FileDelete(name_);
  }
  SpillHolder(const SpillHolder&) = delete;
  SpillHolder& operator=(const SpillHolder&) = delete;

  static SpillHolder& Get() {
    // Built once per process, so a failed creation is not tried again: later calls report the same
    // failure.
    static SpillHolder* holder = new SpillHolder();
    return *holder;
  }

  SpillFile* file() const { return file_.get(); }
  int failure() const { return failure_; }

 private:
  std::string name_;
  std::unique_ptr<SpillFile> file_;
  int failure_ = 0;
};

}  // namespace

StatusOr<SpillFile*> TheSpillFile() {
  SpillHolder& holder = SpillHolder::Get();
  if (holder.file() == nullptr) {
    return Status::IoError(holder.failure(), IoErrorText(holder.failure()));
  }
  return holder.file();
}

SpillFile::~SpillFile() = default;

// Takes the most recently released block first. After block 3 is released onto an empty list, its
// link is 0 and the head is 4; Allocate then returns 3 and sets the head back to 0. With no free
// block only the counter moves, and the caller's write gives the new block its bytes.
StatusOr<std::uint32_t> SpillFile::Allocate() {
  if (free_head_ != 0) {
    const std::uint32_t block = free_head_ - 1;
    std::array<std::uint8_t, 4> link{};
    QUIL_RETURN_IF_ERROR(ReadAt(std::int64_t{block} * KeySorter::kBlockSize, link));
    free_head_ = GetU32(link.data());
    --free_count_;
    return block;
  }
  return block_count_++;
}

// The link is written before the head moves, so a failed write leaves the list as it was. A block
// must not be released while it is already on the list: it would link to itself and be handed out
// again and again.
Status SpillFile::Release(std::uint32_t block) {
  std::array<std::uint8_t, 4> link{};
  PutU32(link.data(), free_head_);
  QUIL_RETURN_IF_ERROR(WriteAt(std::int64_t{block} * KeySorter::kBlockSize, link));
  free_head_ = block + 1;
  ++free_count_;
  return Status::Ok();
}

KeySorter::KeySorter(std::uint16_t key_length, Order order, Encoder encoder, BlockFile* owner)
    : key_length_(key_length),
      order_(order),
      encoder_(std::move(encoder)),
      owner_(owner),
      run_capacity_(RunCapacity(key_length)) {
  assert(key_length >= 1 && run_capacity_ >= 1);
  // Sized for one full run, which also fits a spill block. A 10-byte key gives 16384 / 15 - 1 =
  // 1091 items of 14 bytes, or 15274 bytes plus the 4-byte header.
  memory_.resize(run_capacity_ * item_size());
  scratch_.resize(key_length_);
}

KeySorter::~KeySorter() {
  for (Run& run : runs_)
    FreeRun(run);
}

Status KeySorter::Fault(int code, int location) {
  if (owner_ != nullptr) return owner_->Error(code, location);
  QUIL_ASSIGN_OR_RETURN(auto* spill, TheSpillFile());
  return spill->Error(code, location);
}

Status KeySorter::SpillFailure(const Status& failure, int location) {
  if (owner_ == nullptr) return failure;
  StatusOr<SpillFile*> spill = TheSpillFile();
  // The spill file's own code is preferred; the status's code serves when the file could not be
  // made or records no error.
  const int code = spill.ok() && spill.value()->status_code() != 0 ? spill.value()->status_code()
                                                                   : failure.io_code();
  return owner_->Error(code, location);
}

// The flag makes a second call harmless, which matters because Advance frees a run as soon as it
// is used up and the destructor then visits every run again.
void KeySorter::FreeRun(Run& run) {
  if (run.freed) return;
  run.freed = true;
  run.window = {};
  if (StatusOr<SpillFile*> spill = TheSpillFile(); spill.ok()) {
    (void)spill.value()->Release(run.block);
  }
}

Status KeySorter::Add(std::uint32_t record, std::string_view text) {
  if (!encoder_) {
    const std::size_t n = std::min<std::size_t>(text.size(), key_length_);
    std::memcpy(scratch_.data(), text.data(), n);
    std::memset(scratch_.data() + n, ' ', key_length_ - n);
  } else {
    QUIL_RETURN_IF_ERROR(encoder_(text, scratch_.data()));
  }
  return AddEncoded(record, scratch_.data());
}

Status KeySorter::AddEncoded(std::uint32_t record, const std::uint8_t* key) {
  assert(!reading_ && "Add after StartReading");
  // Spilling waits for the item that does not fit, so exactly run_capacity_ items are sorted
  // without touching the spill file. If the spill fails, the new item is not added and the full
  // run stays in memory.
  if (memory_items_ == run_capacity_) QUIL_RETURN_IF_ERROR(SpillMemoryRun());
  std::uint8_t* item = memory_.data() + memory_items_ * item_size();
  std::memcpy(item, key, key_length_);
  PutBigEndian(item + key_length_, record);
  ++memory_items_;
  ++count_;
  return Status::Ok();
}

// Sorts indices and then copies the items into place, which needs a second buffer of the run's
// size for a while. Arrival order leaves the items untouched.
void KeySorter::SortMemoryRun() {
  if (order_ != Order::kAscending || memory_items_ < 2) return;
  const std::size_t size = item_size();
  std::vector<std::uint32_t> order(memory_items_);
  std::iota(order.begin(), order.end(), 0u);
  const std::uint8_t* base = memory_.data();
  std::sort(order.begin(), order.end(), [base, size](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(base + a * size, base + b * size, size) < 0;
  });
  std::vector<std::uint8_t> sorted(memory_items_ * size);
  for (std::size_t i = 0; i < memory_items_; ++i) {
    std::memcpy(sorted.data() + i * size, base + order[i] * size, size);
  }
  std::memcpy(memory_.data(), sorted.data(), sorted.size());
}

Status KeySorter::SpillMemoryRun() {
  StatusOr<SpillFile*> spill = TheSpillFile();
  if (!spill.ok()) return SpillFailure(spill.status(), kLocationWrite);
  SortMemoryRun();
  StatusOr<std::uint32_t> block = spill.value()->Allocate();
  if (!block.ok()) return SpillFailure(block.status(), kLocationWrite);
  // The whole block is written, with zeros after the last item, whatever the run's size.
  std::vector<std::uint8_t> bytes(kBlockSize, 0);
  PutU32(bytes.data(), static_cast<std::uint32_t>(memory_items_));
  std::memcpy(bytes.data() + kRunHeader, memory_.data(), memory_items_ * item_size());
  Run run;
  run.block = block.value();
  run.items = static_cast<std::uint32_t>(memory_items_);
  if (Status written = spill.value()->WriteAt(std::int64_t{run.block} * kBlockSize, bytes);
      !written.ok()) {
    // The failure is worked out before the block is released, since Release writes to the same
    // file and could change the status code that SpillFailure reads.
    const Status failure = SpillFailure(written, kLocationWrite);
    (void)spill.value()->Release(run.block);
    return failure;
  }
  runs_.push_back(std::move(run));
  memory_items_ = 0;
  return Status::Ok();
}

Status KeySorter::StartReading() {
  assert(!reading_ && "StartReading twice");
  reading_ = true;
  SortMemoryRun();
  memory_at_ = 0;
  if (!runs_.empty()) {
    StatusOr<SpillFile*> spill = TheSpillFile();
    if (!spill.ok()) return SpillFailure(spill.status(), kLocationRead);
    const std::uint64_t free_bytes = GetFreeSpace(0);
    // Each run gets an equal share. With 100000 bytes free and 40 runs the share is (100000 -
    // 32768) / 40 = 1680, so the window is 1024 bytes. A sort that never spilled skips this check.
    const std::uint64_t room =
        free_bytes > kReservedMemory ? (free_bytes - kReservedMemory) / runs_.size() : 0;
    window_bytes_ = 0;
    for (std::size_t size : kWindowSizes) {
      if (size <= room) {
        window_bytes_ = size;
        break;
      }
    }
    if (window_bytes_ == 0) return Fault(kFaultHeapOverflow, kLocationWindows);
    for (Run& run : runs_) {
      // An item longer than the window still gets room for one: 256 / 304 is 0 for a 300-byte key,
      // and a window of no items could never advance.
      run.window_capacity = std::max<std::size_t>(1, window_bytes_ / item_size());
      run.window.assign(run.window_capacity * item_size(), 0);
      QUIL_RETURN_IF_ERROR(Refill(run));
    }
  }
  const std::size_t sources = runs_.size() + 1;
  if (order_ == Order::kAscending) {
    heap_.clear();
    for (std::size_t s = 0; s < sources; ++s) {
      // Sources without an item stay out, because Less reads the head of every source it compares.
      if (Head(s) != nullptr) heap_.push_back(s);
    }
    for (std::size_t i = heap_.size() / 2; i-- > 0;)
      SiftDown(i);
  } else {
    arrival_source_ = 0;
  }
  return Status::Ok();
}

// Loads the next stretch of a run into its window. The item count is cleared before reading, so
// after a failure Head finds nothing there instead of old items.
Status KeySorter::Refill(Run& run) {
  run.window_at = 0;
  const std::size_t take = std::min<std::size_t>(run.items - run.next, run.window_capacity);
  run.window_items = 0;
  if (take == 0) return Status::Ok();
  StatusOr<SpillFile*> spill = TheSpillFile();
  if (!spill.ok()) return SpillFailure(spill.status(), kLocationRead);
  // For block 2, 10-byte keys and 73 items already taken, this is 32768 + 4 + 73 * 14 = 33794.
  const std::int64_t at = std::int64_t{run.block} * kBlockSize + std::int64_t{kRunHeader} +
                          std::int64_t{run.next} * static_cast<std::int64_t>(item_size());
  std::span<std::uint8_t> bytes(run.window.data(), take * item_size());
  if (Status read = spill.value()->ReadAt(at, bytes); !read.ok()) {
    return SpillFailure(read, kLocationRead);
  }
  if (spill.value()->transferred() != bytes.size()) {
    // The run's block is shorter than what was written to it.
    return Fault(index_page::kFaultBadIndex, kLocationSpill);
  }
  run.next += static_cast<std::uint32_t>(take);
  run.window_items = take;
  return Status::Ok();
}

// The pointer leads into the memory run or a window, so it holds only until that source is
// refilled or freed.
const std::uint8_t* KeySorter::Head(std::size_t source) const {
  if (source == runs_.size()) {
    return memory_at_ < memory_items_ ? memory_.data() + memory_at_ * item_size() : nullptr;
  }
  const Run& run = runs_[source];
  if (run.freed || run.window_at >= run.window_items) return nullptr;
  return run.window.data() + run.window_at * item_size();
}

Status KeySorter::Advance(std::size_t source, bool* exhausted) {
  *exhausted = false;
  if (source == runs_.size()) {
    ++memory_at_;
    *exhausted = memory_at_ >= memory_items_;
    return Status::Ok();
  }
  Run& run = runs_[source];
  ++run.window_at;
  if (run.window_at < run.window_items) return Status::Ok();
  // Nothing is left in the window or the file, so the block goes back at once and can be reused
  // while the merge is still running.
  if (run.next >= run.items) {
    FreeRun(run);
    *exhausted = true;
    return Status::Ok();
  }
  return Refill(run);
}

bool KeySorter::Less(std::size_t a, std::size_t b) const {
  return std::memcmp(Head(a), Head(b), item_size()) < 0;
}

// Restores the heap below `at`, assuming both subtrees are already in order. The children of
// position i are 2i + 1 and 2i + 2.
void KeySorter::SiftDown(std::size_t at) {
  const std::size_t n = heap_.size();
  for (;;) {
    std::size_t smallest = at;
    const std::size_t left = 2 * at + 1;
    const std::size_t right = left + 1;
    if (left < n && Less(heap_[left], heap_[smallest])) smallest = left;
    if (right < n && Less(heap_[right], heap_[smallest])) smallest = right;
    if (smallest == at) return;
    std::swap(heap_[at], heap_[smallest]);
    at = smallest;
  }
}

StatusOr<bool> KeySorter::Next(std::uint32_t* record, const std::uint8_t** key) {
  assert(reading_ && "Next before StartReading");
  std::size_t source = 0;
  if (order_ == Order::kAscending) {
    if (heap_.empty()) return false;
    source = heap_.front();
  } else {
    // Spilled runs come first, in the order they were written, and the memory run last because it
    // holds the latest items.
    while (arrival_source_ <= runs_.size() && Head(arrival_source_) == nullptr)
      ++arrival_source_;
    if (arrival_source_ > runs_.size()) return false;
    source = arrival_source_;
  }
  const std::uint8_t* item = Head(source);
  // The key is copied out before Advance, which may overwrite or free the window it lies in.
  std::memcpy(scratch_.data(), item, key_length_);
  *record = GetBigEndian(item + key_length_);
  *key = scratch_.data();

  bool exhausted = false;
  QUIL_RETURN_IF_ERROR(Advance(source, &exhausted));
  if (order_ == Order::kAscending) {
    if (exhausted) {
      // A used-up source gives its place to the last one in the heap. A source with items left
      // stays at the root with its new head, and either way one sift from the root restores the
      // order.
      heap_.front() = heap_.back();
      heap_.pop_back();
    }
    if (!heap_.empty()) SiftDown(0);
  }
  return true;
}

}  // namespace quil::storage
