// Pack and reindex of an open table store (pack.h says what each leaves).
//
// What holds whatever write fails:
//
//  (1) No live row is lost. Rows only move down, in runs read before they
//      are written over: the live rows of a run go to places already read,
//      so a write never reaches a row not yet read. A failure leaves every
//      live row in the file, at its new place or its old one -- the rows
//      moved before the failure at both, so they are there twice until
//      someone deletes the copies; packing again keeps both.
//  (2) Only the memo blocks of the rows packed away go back to the memo
//      file; the text of a live row is never touched.
//  (3) The file is cut (end marker, then truncate) only after every live row
//      has its place, and the header is written after the cut. A failure of
//      that last header write leaves a header counting more rows than the
//      file holds; this engine counts from the file size, other programs may
//      not.
//  (4) The indexes are rebuilt only from the packed file; a pack that fails
//      before leaves them as they were, pointing at rows that have moved,
//      until a Reindex rebuilds them from the rows as they are.
//  (5) Reindex takes each index out of its slot and builds it again; a
//      failure leaves the indexes built before in their slots and the
//      failing one, half built, out of the store, until the table is opened
//      again and reindexed.
//
// pack_fault_test.cc fails every write of a pack in turn and checks (1),
// and that a pack that reports success rebuilt the index; pack_test.cc
// checks (2) (PackReturnsTheMemoBlocksOfPackedAwayRows) and the rebuilt
// bytes of (4) and (5) on the success path.
// FIXME: no test checks the header after a failed last write of (3), the
// stale indexes of (4) after a failed pack, or a Reindex that fails (5).
#include "storage/pack.h"

#include <algorithm>
#include <string>
#include <vector>

#include "storage/dbf_format.h"

namespace quil::storage {
namespace {

std::string WithoutExtension(const std::string& name) {
  const auto slash = name.find_last_of("/\\");
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

}  // namespace

Status Pack(TableStore& store) {
  store.Begin();
  QUIL_RETURN_IF_ERROR(store.RefuseInJournal());
  store.SetReadCache(false);
  // Physical order, no index: the rows moved here keep their keys, and the
  // indexes are rebuilt afterwards anyway.
  const int order = store.current_order_;
  IndexFile* const index = store.current_index_;
  store.current_order_ = TableStore::kPhysicalOrder;
  store.current_index_ = nullptr;

  const Status moved = [&]() -> Status {
    QUIL_ASSIGN_OR_RETURN(std::uint32_t count, store.RecordCount());
    const std::size_t length = store.record_length();
    const std::uint64_t header = store.header_length();
    std::vector<int> memo_columns;
    if (store.memo_ != nullptr) {
      for (const ColumnDescriptor& column : store.columns()) {
        if (column.type == 'M') memo_columns.push_back(column.number);
      }
    }
    // Rows are read in runs of the read cache's size; the live ones of a run
    // go back in one write. Record k + 1 never lies after record i, so a
    // write never reaches rows not yet read.
    const std::size_t per_run = std::max<std::size_t>(TableStore::kReadCacheBytes / length, 1);
    std::vector<std::uint8_t> run(per_run * length);
    std::vector<std::uint8_t> live;
    live.reserve(run.size());
    std::uint64_t kept = 0;
    for (std::uint64_t first = 1; first <= count;) {
      const std::uint64_t rows = std::min<std::uint64_t>(per_run, count - first + 1);
      const std::span<std::uint8_t> bytes = std::span(run).first(rows * length);
      const std::uint64_t at = header + (first - 1) * length;
      QUIL_RETURN_IF_ERROR(store.BlockFile::ReadAt(static_cast<std::int64_t>(at), bytes));
      const std::uint64_t arrived = store.transferred_bytes() / length;
      live.clear();
      for (std::uint64_t i = 0; i < arrived; ++i) {
        const std::span<const std::uint8_t> row = bytes.subspan(i * length, length);
        if (row[0] != dbf::kDeletedFlag) {
          live.insert(live.end(), row.begin(), row.end());
          continue;
        }
        for (int number : memo_columns) {
          const ColumnDescriptor& column = *store.Column(number);
          const std::string stored(
              row.begin() + static_cast<std::ptrdiff_t>(column.offset),
              row.begin() + static_cast<std::ptrdiff_t>(column.offset) + column.width);
          const std::uint32_t block = MemoBlockNumber(stored);
          if (block == 0) continue;
          if (Status freed = store.memo_->FreeBlocks(block); !freed.ok()) {
            return store.FailFrom(*store.memo_, freed);
          }
        }
      }
      if (!live.empty()) {
        QUIL_RETURN_IF_ERROR(
            store.WriteAt(static_cast<std::int64_t>(header + kept * length), live));
        kept += live.size() / length;
      }
      if (arrived < rows) break;  // The file ended early.
      first += rows;
    }
    if (kept < count) {
      const std::uint64_t end = header + kept * length;
      const std::uint8_t marker[] = {dbf::kFileEnd};
      QUIL_RETURN_IF_ERROR(store.WriteAt(static_cast<std::int64_t>(end), marker));
      QUIL_RETURN_IF_ERROR(store.Truncate(static_cast<std::int64_t>(end + 1)));
    }
    // The header counts the rows left now, not at Close.
    return store.WriteHeader();
  }();

  store.current_order_ = order;
  store.current_index_ = index;
  store.ForgetStoredRow();
  if (!moved.ok()) return moved;
  return Reindex(store);
}

Status Reindex(TableStore& store) {
  store.Begin();
  QUIL_RETURN_IF_ERROR(store.RefuseInJournal());
  store.SetReadCache(false);
  struct Taken {
    std::string path;
    std::string expression;
  };
  const int order = store.current_order_;
  std::vector<Taken> taken;
  for (TableStore::Slot& slot : store.slots_) {
    if (slot.file == nullptr) continue;
    taken.push_back({WithoutExtension(slot.file->name()), slot.file->expression()});
    const Status closed = slot.file->Close();
    if (!closed.ok()) return store.FailFrom(*slot.file, closed);
    slot = TableStore::Slot();
    store.NoteSlots();
  }
  store.current_index_ = nullptr;
  store.current_order_ = order == TableStore::kNoOrder ? order : TableStore::kPhysicalOrder;
  // Slot order in, lowest free slot out: each index comes back where it was.
  for (const Taken& index : taken) {
    QUIL_RETURN_IF_ERROR(store.CreateIndex(index.path, index.expression).status());
  }
  if (order > TableStore::kPhysicalOrder) return store.SetOrder(order);
  store.current_order_ = order;
  store.current_index_ = nullptr;
  return store.status();
}

}  // namespace quil::storage
