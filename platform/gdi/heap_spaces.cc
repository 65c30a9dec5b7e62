// GetHeapSpaces: the system modules' "heaps" are the handle tables their
// objects live in -- GDI's objects, USER's windows -- so a program that
// shows its free resources sees how close it is to running out of handles.
#include <cstddef>
#include <cstdint>

#include "platform/api/memory.h"
#include "platform/api/resources.h"
#include "platform/core/core.h"
#include "platform/core/handle_table.h"
#include "platform/gdi/gdi_state.h"

namespace plat {
namespace {

// Every handle table has the same number of slots.
constexpr std::size_t kTableSlots = HandleTable<int>::kMaxSlots;

DWORD Spaces(std::size_t in_use) {
  const std::size_t free = in_use < kTableSlots ? kTableSlots - in_use : 0;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(free), static_cast<WORD>(kTableSlots)));
}

}  // namespace
}  // namespace plat

DWORD GetHeapSpaces(HMODULE module) {
  if (!module) return 0;
  if (module == GetModuleHandle("GDI")) return plat::Spaces(plat::ObjectSlotsInUse());
  if (module == GetModuleHandle("USER")) return plat::Spaces(plat::LiveWindowCount());
  return 0;
}
