// HandleList: a growable list of 16-bit handles, read by 1-based position.
//
// Created with its capacity equal to the growth step; appending to a full
// list grows the capacity by one step. Position 0 and positions past the
// count read as 0; Find returns the 1-based position of a value or 0, and a
// search for 0 always returns 0.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "frame/handle_space.h"

namespace quil::frame {

class HandleList {
 public:
  explicit HandleList(std::uint16_t growth_step);

  void Append(Handle value);
  Handle At(std::size_t position) const;  // 1-based; 0 when out of range.
  std::size_t Find(Handle value) const;   // 1-based; 0 when absent or value is 0.
  void Delete(std::size_t position);      // Shifts later entries down; ignores bad positions.
  void Remove(Handle value);              // Deletes the first entry holding `value`.
  // Reset keeps the storage; Clear gives it back (capacity one step again).
  void Reset() { entries_.clear(); }
  void Clear();
  // Calls `free` for every non-zero entry and sets the entry to 0; the count
  // stays.
  void FreeHeld(const std::function<void(Handle)>& free);

  std::size_t count() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }
  std::uint16_t growth_step() const { return growth_step_; }
  const std::vector<Handle>& entries() const { return entries_; }

 private:
  std::uint16_t growth_step_;
  std::size_t capacity_;
  std::vector<Handle> entries_;
};

}  // namespace quil::frame
