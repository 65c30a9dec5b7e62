/*
 * Stores handles in a vector but speaks in 1-based positions, so a 0 from Find means "absent" and
 * At and Delete take it as no position.
 */
#include "frame/handle_list.h"

#include <algorithm>
#include <cassert>

namespace quil::frame {

HandleList::HandleList(std::uint16_t growth_step)
    : growth_step_(growth_step), capacity_(growth_step) {
  assert(growth_step > 0);
  entries_.reserve(capacity_);
}

void HandleList::Append(Handle value) {
  // capacity_ is counted here because reserve may give the vector more room than asked. With a
  // step of 20, the 21st append moves it from 20 to 40.
  if (entries_.size() == capacity_) {
    capacity_ += growth_step_;
    entries_.reserve(capacity_);
  }
  entries_.push_back(value);
}

Handle HandleList::At(std::size_t position) const {
  if (position == 0 || position > entries_.size()) return kNoHandle;
  return entries_[position - 1];
}

std::size_t HandleList::Find(Handle value) const {
  if (value == kNoHandle) return 0;
  const auto it = std::find(entries_.begin(), entries_.end(), value);
  return it == entries_.end() ? 0 : static_cast<std::size_t>(it - entries_.begin()) + 1;
}

void HandleList::Delete(std::size_t position) {
  if (position == 0 || position > entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position - 1));
}

void HandleList::Remove(Handle value) {
  // An absent value gives position 0, which Delete ignores.
  Delete(Find(value));
}

void HandleList::Clear() {
  // Swapping with an empty vector releases the storage, which clear() would keep.
  std::vector<Handle>().swap(entries_);
  capacity_ = growth_step_;
  entries_.reserve(capacity_);
}

void HandleList::FreeHeld(const std::function<void(Handle)>& free) {
  for (Handle& entry : entries_) {
    if (entry == kNoHandle) continue;
    const Handle held = entry;
    // The entry is zeroed before the call, so a callback that searches this list no longer finds
    // the handle. The callback must not add or delete entries here, since the loop is still
    // walking the vector.
    entry = kNoHandle;
    free(held);
  }
}

}  // namespace quil::frame
