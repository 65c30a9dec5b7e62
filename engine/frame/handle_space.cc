#include "frame/handle_space.h"

#include <cassert>
#include <cstddef>
#include <limits>
#include <memory>

namespace quil::frame {

Handle HandleSpace::AddRecord(HandleKind kind, std::unique_ptr<HandleRecord> record) {
  assert(kind != HandleKind::kFree && record != nullptr);
  constexpr std::size_t kMaxHandles = std::numeric_limits<Handle>::max();
  Handle handle;
  if (slots_.size() < kMaxHandles) {
    slots_.emplace_back();
    handle = static_cast<Handle>(slots_.size());
  } else if (!free_.empty()) {
    handle = free_.front();
    free_.pop_front();
  } else {
    return kNoHandle;
  }
  record->self_ = handle;
  slots_[handle - 1] = Slot{kind, std::move(record)};
  return handle;
}

HandleRecord* HandleSpace::FindRecord(Handle handle, HandleKind kind) const {
  if (handle == kNoHandle || handle > slots_.size()) return nullptr;
  const Slot& slot = slots_[handle - 1];
  if (slot.kind != kind) return nullptr;
  // The self-handle check catches a record that was moved into the wrong slot
  // by a bug here; it costs one compare.
  assert(slot.record->self() == handle);
  return slot.record.get();
}

bool HandleSpace::Remove(Handle handle) {
  if (handle == kNoHandle || handle > slots_.size()) return false;
  Slot& slot = slots_[handle - 1];
  if (slot.kind == HandleKind::kFree) return false;
  // Take the record out before it dies, so a destructor that looks its own
  // handle up (or frees others) sees a consistent table.
  std::unique_ptr<HandleRecord> dying = std::move(slot.record);
  slot = Slot{};
  dying->self_ = kNoHandle;
  free_.push_back(handle);
  return true;
}

HandleSpace& GlobalHandles() {
  // Never destroyed: records still held when the process ends (a program
  // that exits without DB_EXIT) free other handles into it from their
  // destructors while static objects die in an order nobody controls. Every
  // call has already written its changes back, so nothing is lost.
  alignas(HandleSpace) static std::byte storage[sizeof(HandleSpace)];
  static HandleSpace* const space = std::construct_at(reinterpret_cast<HandleSpace*>(storage));
  return *space;
}

}  // namespace quil::frame
