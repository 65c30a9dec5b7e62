// Global memory blocks behind 16-bit handles, for records that programs
// receive by handle and free themselves (PrintDlg's DEVMODE and DEVNAMES).
#include <memory>
#include <vector>

#include "platform/api/memory.h"
#include "platform/api/test_hooks.h"
#include "platform/core/handle_table.h"

namespace plat {
namespace {

struct GlobalBlock {
  // Sized once in GlobalAlloc and not resized after, so the pointer from GlobalLock holds until
  // GlobalFree.
  std::vector<BYTE> bytes;
  int locks = 0;
};

HandleTable<GlobalBlock>& Blocks() {
  static HandleTable<GlobalBlock> blocks;
  return blocks;
}

}  // namespace
}  // namespace plat

HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD bytes) {
  if (bytes == 0) return nullptr;
  auto block = std::make_unique<plat::GlobalBlock>();
  block->bytes.assign(bytes, 0);
  // Add gives 0 once all 4095 slots are in use, so a full table yields a null handle, as a zero
  // size does.
  return HGLOBAL(plat::Blocks().Add(std::move(block)));
}

void* GlobalLock(HGLOBAL block) {
  plat::GlobalBlock* found = plat::Blocks().Find(block.value());
  if (found == nullptr) return nullptr;
  ++found->locks;
  return found->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  plat::GlobalBlock* found = plat::Blocks().Find(block.value());
  if (found == nullptr || found->locks == 0) return FALSE;
  --found->locks;
  // After two locks, the first unlock returns TRUE and the second FALSE; a stale or unlocked
  // handle also gives FALSE.
  return found->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  // The removed record is a temporary, so its bytes die with this statement, whatever the lock
  // count.
  return plat::Blocks().Remove(block.value()) == nullptr ? block : HGLOBAL();
}

DWORD GlobalSize(HGLOBAL block) {
  const plat::GlobalBlock* found = plat::Blocks().Find(block.value());
  // Zero can only mean a dead handle, since GlobalAlloc makes no empty blocks.
  return found == nullptr ? 0 : static_cast<DWORD>(found->bytes.size());
}

int LiveGlobalBlockCount() {
  return static_cast<int>(plat::Blocks().live_count());
}
