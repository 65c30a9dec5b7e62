// HandleSpace: the 16-bit handles the engine gives to programs.
//
// A handle is a slot number, 1..65535; 0 is never valid. Each slot remembers
// the kind of record in it, so a table handle passed where a catalog handle
// belongs fails its check instead of reaching the wrong record. New records
// take fresh numbers until all 65535 have been used; only then are freed
// numbers reused, oldest first, so a stale handle keeps failing its check for
// as long as possible before its number comes round again.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

namespace quil::frame {

using Handle = std::uint16_t;
inline constexpr Handle kNoHandle = 0;

enum class HandleKind : std::uint8_t { kFree, kUser, kCatalog, kTableDef, kTable, kReport };

// Every record reachable through a handle derives from this and names its
// kind, e.g. `static constexpr HandleKind kKind = HandleKind::kTable;`.
class HandleRecord {
 public:
  virtual ~HandleRecord() = default;
  Handle self() const { return self_; }

 private:
  friend class HandleSpace;
  Handle self_ = kNoHandle;
};

class HandleSpace {
 public:
  // Takes ownership of `record` and returns its handle, or kNoHandle when all
  // 65535 handles are in use.
  template <typename T>
  Handle Add(std::unique_ptr<T> record) {
    static_assert(std::is_base_of_v<HandleRecord, T>);
    return AddRecord(T::kKind, std::move(record));
  }

  // The record behind `handle` when it is live and holds a T, else nullptr.
  // The pointer is valid until the record is removed: use it for the rest of
  // one engine call, never keep it across calls.
  template <typename T>
  T* Find(Handle handle) const {
    return static_cast<T*>(FindRecord(handle, T::kKind));
  }

  // Destroys the record behind `handle`; its number fails every later check
  // until it is reused. Returns false when `handle` was not live.
  bool Remove(Handle handle);

  std::size_t live_count() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    HandleKind kind = HandleKind::kFree;
    std::unique_ptr<HandleRecord> record;
  };

  Handle AddRecord(HandleKind kind, std::unique_ptr<HandleRecord> record);
  HandleRecord* FindRecord(Handle handle, HandleKind kind) const;

  std::vector<Slot> slots_;  // slots_[h - 1] is handle h.
  std::deque<Handle> free_;  // Oldest freed first.
};

// The one handle space of the process.
HandleSpace& GlobalHandles();

}  // namespace quil::frame
