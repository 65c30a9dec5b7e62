// HandleTable<T>: the layer's 16-bit handles (windows, device contexts, GDI
// objects, memory blocks, files, ...), one table per kind.
//
// A handle is (generation << 12) | slot, with slots 1..4095 and generations
// 0..15; 0 is never valid. Freeing a slot bumps its generation, and freed
// slots are reused oldest first, so a stale handle fails its check for 16
// reuses of its slot rather than reaching the new record. Programs keep
// window handles in 16-bit words, which is why the handle is no wider.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace plat {

template <typename T>
class HandleTable {
 public:
  static constexpr std::uint16_t kSlotBits = 12;
  static constexpr std::uint16_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr std::size_t kMaxSlots = kSlotMask;  // Slot 0 is never used.

  // Takes ownership of `record`; returns its handle, or 0 when every slot is
  // in use.
  std::uint16_t Add(std::unique_ptr<T> record) {
    std::size_t slot;
    if (slots_.size() < kMaxSlots) {
      slots_.emplace_back();
      slot = slots_.size();
    } else if (!free_.empty()) {
      slot = free_.front();
      free_.pop_front();
    } else {
      return 0;
    }
    Slot& s = slots_[slot - 1];
    s.record = std::move(record);
    return Encode(slot, s.generation);
  }

  // The live record behind `handle`, or nullptr for 0, a stale handle or a
  // handle of a slot never used. Valid until the record is removed.
  T* Find(std::uint16_t handle) const {
    const std::size_t slot = handle & kSlotMask;
    if (slot == 0 || slot > slots_.size()) return nullptr;
    const Slot& s = slots_[slot - 1];
    if (s.record == nullptr || s.generation != (handle >> kSlotBits)) return nullptr;
    return s.record.get();
  }

  // Takes the record out of the table and hands it back, so the caller
  // decides when it dies (a window's destruction may still need it); nullptr
  // when `handle` was not live.
  std::unique_ptr<T> Remove(std::uint16_t handle) {
    if (Find(handle) == nullptr) return nullptr;
    const std::size_t slot = handle & kSlotMask;
    Slot& s = slots_[slot - 1];
    std::unique_ptr<T> record = std::move(s.record);
    s.generation = static_cast<std::uint16_t>((s.generation + 1) & 0xF);
    free_.push_back(slot);
    return record;
  }

  // Calls f(handle, record) for every live record, in slot order.
  template <typename F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].record != nullptr) f(Encode(i + 1, slots_[i].generation), *slots_[i].record);
    }
  }

  std::size_t live_count() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    std::unique_ptr<T> record;
    std::uint16_t generation = 0;
  };

  static std::uint16_t Encode(std::size_t slot, std::uint16_t generation) {
    return static_cast<std::uint16_t>((generation << kSlotBits) | slot);
  }

  std::vector<Slot> slots_;       // slots_[s - 1] is slot s.
  std::deque<std::size_t> free_;  // Oldest freed first.
};

}  // namespace plat
