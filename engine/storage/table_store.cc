// The table store: opening and closing, the read cache, moves in order,
// key search, row writes with index upkeep, memo columns and transactions.
// Index slots, create index and set order are in table_store_indexes.cc;
// pack and reindex in pack.cc.
//
// What the row writes keep (AppendRecord, WriteRecord):
//
//  (1) A rewritten row's entry is looked up in each index by the key the row
//      has on disk before the write, never by a copy kept in memory (another
//      table store on the same files may have changed the row since).
//  (2) After a write that succeeds, every open index holds the row exactly
//      once, under the key it now has, in the index's order.
//  (3) The row goes to the data file first, then to each open index in slot
//      order, and the first index that fails ends the write. So a failure
//      halfway through leaves the data file with the new row (whole: one
//      write), the indexes before the failing one with the new key, the
//      indexes after it with the old key (an appended row: without an
//      entry), and the failing one with the entry under either key or under
//      none -- or, when a page split was written only in part, without the
//      entries of other rows of that page, since each index writes its pages
//      from the leaf up and its header last. Later writes do not mend this
//      (they look up the entry by the new key on disk). What repairs it:
//      Reindex (DB_Reindex, "quil reindex") rebuilds every index from the
//      data file; inside a transaction nothing has reached the files yet and
//      a rollback leaves them as they were at Begin (journal.cc, (1) and
//      (2)).
//  (4) Inside a transaction the header's date stamp goes into the journal
//      with the row, so after a rollback Close has no header left to write.
//
// table_store_test.cc checks (1) (ARewriteFindsTheEntryByTheKeyOnDiskNotAStaleCopy),
// (2) (EveryWriteKeepsBothIndexesInOrder; table_store_random_test.cc over
// long random runs) and (4) (ClosingAfterARollbackWritesNothing);
// table_store_fault_test.cc fails every write of a rewrite in turn and
// checks (3): the row is whole and Reindex makes both indexes exactly the
// data file's again.
#include "storage/table_store.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "frame/frame.h"
#include "platform/api/memory.h"
#include "storage/io_errors.h"
#include "storage/journal.h"
#include "storage/messages.h"
#include "storage/ndx_index.h"
#include "storage/ntx_index.h"
#include "storage/page_cache.h"

namespace quil::storage {
namespace {

// Where faults are raised (for people reading the code).
enum Location : int {
  kAtGoRecord = 101,
  kAtMemoColumn,
};

// One flag for the whole process, not one per table; it starts out false.
bool& DeletedShownFlag() {
  static bool shown = false;
  return shown;
}

std::string AliasOf(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  std::string alias(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (alias.size() > TableStore::kAliasLength) alias.resize(TableStore::kAliasLength);
  return UpperAscii(alias);
}

}  // namespace

std::uint32_t MemoBlockNumber(std::string_view stored) {
  stored = TrimSpaces(stored);
  if (stored.empty() || stored.size() > 10) return 0;
  std::uint64_t block = 0;
  for (char c : stored) {
    if (c < '0' || c > '9') return 0;
    block = block * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return block > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(block);
}

bool DeletedRowsShown() {
  return DeletedShownFlag();
}

void SetDeletedRowsShown(bool shown) {
  DeletedShownFlag() = shown;
}

// ---- Opening and closing ------------------------------------------------------

StatusOr<std::unique_ptr<TableStore>> TableStore::OpenTable(std::string_view path,
                                                            IndexFormat format) {
  if (GetFreeSpace(0) < kOpenMemory) {
    return Status::OutOfMemory(std::string(msg::kStoreOutOfMemory));
  }
  // The store is owned here until it is returned, so each failing return below destroys it, and
  // the destructor closes what was already opened.
  auto store = std::make_unique<TableStore>(format);
  if (!store->Init(path).ok()) return store->status();
  // Init of the table comes first because the memo file needs its version; the memo file must
  // exist before Open, which opens it along with the table.
  if (store->has_memo()) {
    store->memo_ = std::make_unique<MemoFile>();
    if (!store->memo_->Init(path, store->version()).ok()) return store->memo_->status();
    store->memo_->SetLineWidth(MemoFile::kStoreLineWidth);
  }
  if (!store->Open().ok()) return store->status();
  store->alias_ = AliasOf(path);
  // The flag belongs to the process, so opening one table also resets it for the tables that are
  // already open.
  SetDeletedRowsShown(false);
  return store;
}

TableStore::TableStore(IndexFormat format) : format_(format) {}

// A destructor can't report a failure, so the outcome is dropped here; a caller that has to know
// whether closing worked calls Close first.
TableStore::~TableStore() {
  (void)TableStore::Close();
}

Status TableStore::Open() {
  Begin();
  if (!DbfTable::Open().ok()) return status();
  key_fields_ = KeyFieldsOf(columns());
  if (memo_ != nullptr && !memo_->Open().ok()) return FailFrom(*memo_, memo_->status());
  return status();
}

// Closes the memo file, then the indexes, then the table, and goes on after a failure so that no
// file is left out. The first failure is the one reported.
Status TableStore::Close() {
  Status first_failure;
  int code = 0;
  const auto note = [&](const Status& outcome, int outcome_code) {
    if (!outcome.ok() && first_failure.ok()) {
      first_failure = outcome;
      code = outcome_code;
    }
  };
  if (memo_ != nullptr) note(memo_->Close(), memo_->status_code());
  for (Slot& slot : slots_) {
    if (slot.file == nullptr) continue;
    note(slot.file->Close(), slot.file->status_code());
    slot = Slot();
  }
  NoteSlots();
  // The slots were emptied above, so neither the current index nor its order number may outlive
  // them.
  current_index_ = nullptr;
  current_order_ = kNoOrder;
  SetReadCache(false);
  ForgetStoredRow();
  const Status closed = DbfTable::Close();
  // Set only after the table has closed, so that closing it can't replace an earlier memo or index
  // failure. The table's own outcome is returned when nothing failed before it.
  if (!first_failure.ok()) return SetOutcome(first_failure, code);
  return closed;
}

// Makes a failure of the memo file or an index the outcome of the store itself, so callers need to
// ask only the store. A file that failed without a code of its own is given
// kStatusInvalidFunction.
Status TableStore::FailFrom(const BlockFile& file, const Status& failure) {
  const int code = file.status_code() != 0 ? file.status_code() : kStatusInvalidFunction;
  return SetOutcome(failure, code);
}

Status TableStore::RefuseInJournal() {
  if (!in_journal()) return Status::Ok();
  return FailWith(kStatusInvalidFunction, Fill(msg::kStoreInTransaction, "table", alias_));
}

Status TableStore::NeedFilesToItself() {
  if (!InScope()) return Status::Ok();  // Tests and tools: nobody else.
  std::vector<std::string> directories = {system_directory()};
  for (const Slot& slot : slots_) {
    if (slot.file != nullptr) directories.push_back(slot.file->system_directory());
  }
  for (const std::string& directory : directories) {
    if (directory.empty()) continue;
    if (Status exclusive = BeginExclusive(directory); !exclusive.ok()) {
      if (exclusive.code() == StatusCode::kBusy) {
        return FailWith(kStatusLocked, Fill(msg::kStoreInUse, "table", alias_));
      }
      return FailWith(exclusive.io_code() != 0 ? exclusive.io_code() : kStatusLocked,
                      exclusive.message());
    }
  }
  return Status::Ok();
}

// Compares only the number of fields with the number of columns; when they differ, the list is
// built again from the columns.
const std::vector<KeyField>& TableStore::KeyFields() {
  if (key_fields_.size() != columns().size()) key_fields_ = KeyFieldsOf(columns());
  return key_fields_;
}

// ---- The read cache ---------------------------------------------------------

void TableStore::SetReadCache(bool on) {
  DropReadCache();
  cache_on_ = on;
  if (!on) {
    cache_.clear();
    cache_.shrink_to_fit();
    return;
  }
  // 32 KiB when memory allows; otherwise what is left above a reserve.
  const std::size_t free = GetFreeSpace(0);
  // With 40000 bytes free the cache gets the full 32768, with 20000 it gets 3616, and with 10000
  // it gets 0, which the next step raises to one record.
  std::size_t bytes = free > kReadCacheBytes ? kReadCacheBytes : (free > 16384 ? free - 16384 : 0);
  const std::size_t length = std::max<std::size_t>(record_length(), 1);
  // Rounds down to whole records but keeps at least one: 3616 bytes with records of 100 make 36
  // records, 3600 bytes. The minimum length of 1 above keeps this from dividing by zero.
  bytes = std::max<std::size_t>(bytes / length, 1) * length;
  cache_.assign(bytes, 0);
}

// Only marks the contents as unusable; the buffer keeps its size for the next fill. A negative
// first offset makes every range test in ReadAt fail.
void TableStore::DropReadCache() {
  cache_first_ = -1;
  cache_valid_ = 0;
}

// Serves record reads from one buffer that is filled from the requested offset onwards, so rows
// read in ascending order mostly need no further transfer. Header reads and requests larger than
// the buffer bypass it. A request that starts before the buffered range refills the buffer from
// there.
Status TableStore::ReadAt(std::int64_t block, std::span<std::uint8_t> buffer) {
  if (!cache_on_ || block < header_length() || buffer.size() > cache_.size()) {
    return DbfTable::ReadAt(block, buffer);
  }
  // A new generation means the bytes copied earlier may no longer be those of the file.
  if (cache_generation_ != file_generation()) DropReadCache();
  const auto inside = [&] {
    return cache_first_ >= 0 && block >= cache_first_ &&
           static_cast<std::uint64_t>(block - cache_first_) + buffer.size() <= cache_valid_;
  };
  // A hit also needs the last transfer to have counted enough bytes, which
  // is what callers look at to see whether the record arrived.
  if (!inside() || transferred_bytes() < buffer.size()) {
    // Dropped before the transfer, so a failed read doesn't leave the old range describing a
    // buffer that may be partly overwritten.
    DropReadCache();
    if (Status read = DbfTable::ReadAt(block, cache_); !read.ok()) return read;
    cache_first_ = block;
    cache_valid_ = transferred_bytes();
    cache_generation_ = file_generation();
    if (!inside()) {
      // Past the data read: what arrived, then zeros, as at the end of a file.
      const std::size_t arrived = std::min(cache_valid_, buffer.size());
      // If 60 bytes arrive for a record of 100, those 60 are copied and the other 40 are zeroed.
      std::copy_n(cache_.begin(), arrived, buffer.begin());
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(arrived), buffer.end(), 0);
      return status();
    }
  }
  Begin();
  const auto from = cache_.begin() + (block - cache_first_);
  std::copy(from, from + static_cast<std::ptrdiff_t>(buffer.size()), buffer.begin());
  return status();
}

// Drops the whole cache, even for a write outside its range, and does so before writing, so a
// failed write leaves no stale copy either.
Status TableStore::WriteAt(std::int64_t block, std::span<const std::uint8_t> buffer) {
  DropReadCache();
  return DbfTable::WriteAt(block, buffer);
}

// ---- Rows as the file holds them ----------------------------------------------

void TableStore::KeepStoredRow() {
  // Copies the record buffer right after it was read or written. Later edits change only the
  // buffer, so this copy still yields the keys under which the indexes hold the row.
  const std::span<const std::uint8_t> row = record();
  stored_row_.assign(row.begin(), row.end());
  stored_record_ = current_record();
  stored_generation_ = file_generation();
}

Status TableStore::ReadRow(std::int32_t n) {
  QUIL_RETURN_IF_ERROR(DbfTable::GoRecord(n));
  // A move past either end brought no row, so the earlier copy stays.
  if (!at_end() && !at_start()) KeepStoredRow();
  return status();
}

// Returns row n as the file holds it, without touching the record buffer that may carry edits. The
// span points into a member buffer, so it holds only until that buffer is next filled. Rows count
// from 1, and n must not be lower.
StatusOr<std::span<const std::uint8_t>> TableStore::StoredRow(std::int32_t n) {
  if (stored_record_ == n && stored_generation_ == file_generation()) {
    return std::span<const std::uint8_t>(stored_row_);
  }
  scratch_row_.assign(record_length(), 0);
  // Row 3 with records of 100 bytes starts 200 bytes after the header. The product is taken in 64
  // bits because large files exceed 32.
  const std::uint64_t at =
      header_length() + static_cast<std::uint64_t>(n - 1) * std::uint64_t{record_length()};
  if (Status read = ReadAt(static_cast<std::int64_t>(at), scratch_row_); !read.ok()) return read;
  return std::span<const std::uint8_t>(scratch_row_);
}

// ---- Moves ------------------------------------------------------------------

Status TableStore::GoRecord(std::int32_t n) {
  // Goes to a record number or makes one of the four relative moves. A relative move follows the
  // current index if there is one and passes over rows that are not visible; a record number is
  // taken as it is, visible or not, and leaves the index where it stood.
  Begin();
  if (n < 1 && n != kNext && n != kPrevious && n != kFirst && n != kLast) {
    return Error(kFaultRecordNumber, kAtGoRecord);
  }
  set_flags(false, false);
  // The direction the move goes on in when it lands on a row it may not take.
  const std::int32_t direction = n == kFirst ? kNext : (n == kLast ? kPrevious : n);
  std::int32_t move = n;
  for (;;) {
    if (current_index_ != nullptr && move < 0) {
      // Index order jumps about in the file, so rows read ahead are seldom the ones wanted next.
      SetReadCache(false);
      StatusOr<std::uint32_t> record = current_index_->Navigate(move);
      if (!record.ok()) return FailFrom(*current_index_, record.status());
      set_flags(current_index_->at_end(), current_index_->at_start());
      if (at_end() || at_start()) break;
      QUIL_RETURN_IF_ERROR(ReadRow(static_cast<std::int32_t>(record.value())));
    } else {
      QUIL_RETURN_IF_ERROR(ReadRow(move));
    }
    if (at_end() || at_start()) break;
    if (direction > 0 || IsVisible()) return status();
    // If kFirst lands on a hidden row, the loop goes on with kNext until a row is visible or the
    // end is reached; repeating kFirst would find the same row forever.
    move = direction;
  }
  // A move to the first or the last row that found none: nothing is visible.
  if (n == kFirst || n == kLast) set_flags(true, true);
  return status();
}

// Unlike GoRecord, this treats a number outside the file as no move rather than a fault, and
// brings the current index along so that a later Skip starts from this row. For a deleted row the
// index stays where it was.
Status TableStore::GoToRow(std::int32_t n) {
  Begin();
  QUIL_RETURN_IF_ERROR(RecountIfStale());
  if (n < 1 || static_cast<std::uint32_t>(n) > known_count()) return status();
  QUIL_RETURN_IF_ERROR(ReadRow(n));
  if (!deleted() && current_index_ != nullptr) QUIL_RETURN_IF_ERROR(PlaceIndexOnCurrent());
  return status();
}

Status TableStore::PlaceIndexOnCurrent() {
  const int slot = current_order_;
  // Back to an index that stands on the row still: no key to work out.
  StatusOr<bool> there = current_index_->StandsOn(static_cast<std::uint32_t>(current_record()));
  if (!there.ok()) return FailFrom(*current_index_, there.status());
  if (there.value()) return Status::Ok();
  QUIL_ASSIGN_OR_RETURN(std::span<const std::uint8_t> row, StoredRow(current_record()));
  const std::string key = storage::EvaluateKey(slots_[static_cast<std::size_t>(slot - 1)].key, row);
  if (Status placed = current_index_->Place(static_cast<std::uint32_t>(current_record()), key);
      !placed.ok()) {
    return FailFrom(*current_index_, placed);
  }
  return Status::Ok();
}

// Counts hidden rows as steps and looks at visibility only where it lands. From row 3 in file
// order, Skip(2) reads row 5; if that is hidden, GoRecord goes on in the same direction to row 6.
Status TableStore::Skip(std::int32_t n) {
  Begin();
  if (n == 0) return status();
  set_flags(false, false);
  const bool forward = n > 0;
  const std::int32_t move = forward ? kNext : kPrevious;
  if (current_index_ != nullptr) {
    SetReadCache(false);
    // Widened first, because the magnitude of the lowest 32-bit number doesn't fit in 32 bits.
    const std::int64_t steps = std::abs(std::int64_t{n});
    bool ended = false;
    for (std::int64_t i = 0; i < steps && !ended; ++i) {
      StatusOr<std::uint32_t> record = current_index_->Navigate(move);
      if (!record.ok()) return FailFrom(*current_index_, record.status());
      ended = record.value() == 0;
    }
    // At an end the index stays on its last (first) entry: that row is read.
    const auto target = static_cast<std::int32_t>(current_index_->current_record());
    if (ended) {
      // An empty index has no entry to stay on, so no row is read and only the flags change.
      if (target > 0) QUIL_RETURN_IF_ERROR(ReadRow(target));
      set_flags(forward, !forward);
      return status();
    }
    QUIL_RETURN_IF_ERROR(ReadRow(target));
  } else {
    QUIL_RETURN_IF_ERROR(RecountIfStale());
    const std::int64_t count = known_count();
    if (count == 0) return ReadRow(kFirst);  // No record: both flags.
    const std::int64_t target = std::int64_t{current_record()} + n;
    const bool end = target > count;
    const bool start = target < 1;
    // From row 8 of 10, Skip(5) aims at 13, reads row 10 and reports the end.
    const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 1, count));
    if (end || start) {
      QUIL_RETURN_IF_ERROR(ReadRow(clamped));
      // Set after the read, so that the read can't overwrite them.
      set_flags(end, start);
      return status();
    }
    QUIL_RETURN_IF_ERROR(ReadRow(clamped));
  }
  if (at_end() || at_start() || IsVisible()) return status();
  return GoRecord(move);
}

// ---- Key search -------------------------------------------------------------

Status TableStore::Seek(std::string_view key) {
  Begin();
  found_ = false;
  if (current_index_ == nullptr) {
    return SetOutcome(Status::NotFound(std::string()), kStatusInvalidFunction);
  }
  StatusOr<std::uint32_t> record = current_index_->Seek(key);
  if (!record.ok()) return FailFrom(*current_index_, record.status());
  if (record.value() > 0) {
    QUIL_RETURN_IF_ERROR(GoRecord(static_cast<std::int32_t>(record.value())));
    found_ = !at_end();  // An entry of a record the file no longer has finds nothing.
    return status();
  }
  QUIL_RETURN_IF_ERROR(GoRecord(kLast));
  // Keeps the start flag from GoRecord: with no visible row at all, both flags stay set.
  set_flags(true, at_start());
  return status();
}

// Differs from Seek only when nothing matches: the store then goes to the entry at which the
// search left the index, with found_ still false, and takes the end position only if there is no
// such entry.
Status TableStore::SoftSeek(std::string_view key) {
  Begin();
  found_ = false;
  if (current_index_ == nullptr) {
    return SetOutcome(Status::NotFound(std::string()), kStatusInvalidFunction);
  }
  StatusOr<std::uint32_t> record = current_index_->Seek(key);
  if (!record.ok()) return FailFrom(*current_index_, record.status());
  if (record.value() > 0) {
    QUIL_RETURN_IF_ERROR(GoRecord(static_cast<std::int32_t>(record.value())));
    found_ = !at_end();  // An entry of a record the file no longer has finds nothing.
    return status();
  }
  const auto next = static_cast<std::int32_t>(current_index_->current_record());
  if (!current_index_->at_end() && next > 0) return GoRecord(next);
  QUIL_RETURN_IF_ERROR(GoRecord(kLast));
  set_flags(true, at_start());
  return status();
}

StatusOr<bool> TableStore::FindKey(std::string_view key) {
  if (Status sought = SoftSeek(key); !sought.ok()) {
    // Read before FailWith, which replaces the outcome of the failed search.
    const int code = status_code();
    return FailWith(code != 0 ? code : kStatusInvalidFunction,
                    std::string(msg::kSearchIndexFailed));
  }
  // A match on a deleted row counts as not found, although the store now stands on that row.
  return found_ && !deleted();
}

StatusOr<CompiledKey> TableStore::CompileKey(std::string_view expression) {
  Begin();
  return storage::CompileKey(expression, KeyFields(), *this);
}

// Works on the record buffer with its unsaved edits; for the key on disk, evaluate StoredRow
// instead.
std::string TableStore::EvaluateKey(const CompiledKey& key) const {
  return storage::EvaluateKey(key, record());
}

// ---- Writing rows -----------------------------------------------------------

Status TableStore::AppendRecord() {
  // Adds the row first, since the index entries need its record number. If an index fails, the
  // loop stops there, with the row and the earlier slots already updated.
  Begin();
  QUIL_RETURN_IF_ERROR(DbfTable::AppendRecord());
  KeepStoredRow();
  const auto record = static_cast<std::uint32_t>(current_record());
  const std::size_t slot_end = SlotEnd();
  for (std::size_t i = 0; i < slot_end; ++i) {
    Slot& slot = slots_[i];
    if (slot.file == nullptr) continue;
    const std::string key = EvaluateKey(slot.key);
    // A new row has no entry yet, so the old key is empty.
    if (Status updated = slot.file->UpdateKeyForRecord(record, {}, key, /*new_row=*/true);
        !updated.ok()) {
      return FailFrom(*slot.file, updated);
    }
  }
  return status();
}

Status TableStore::WriteRecord(std::int32_t n) {
  Begin();
  QUIL_RETURN_IF_ERROR(RecountIfStale());
  if (n < 1 || static_cast<std::uint32_t>(n) > known_count()) return AppendRecord();
  // Each index finds the row's entry by the key the row had on disk.
  const std::size_t slot_end = SlotEnd();
  if (slot_end > 0) {
    QUIL_ASSIGN_OR_RETURN(std::span<const std::uint8_t> old_row, StoredRow(n));
    for (std::size_t i = 0; i < slot_end; ++i) {
      if (slots_[i].file != nullptr) {
        old_keys_[i] = storage::EvaluateKey(slots_[i].key, old_row);
      }
    }
  }
  QUIL_RETURN_IF_ERROR(DbfTable::WriteRecord(n));
  // The header stamp goes into the transaction with the row, so a rollback
  // leaves no pending header write for Close to make.
  if (InScope() || in_journal()) QUIL_RETURN_IF_ERROR(WriteHeader());
  KeepStoredRow();
  for (std::size_t i = 0; i < slot_end; ++i) {
    Slot& slot = slots_[i];
    if (slot.file == nullptr) continue;
    const std::string key = EvaluateKey(slot.key);
    if (Status updated = slot.file->UpdateKeyForRecord(static_cast<std::uint32_t>(n), old_keys_[i],
                                                       key, /*new_row=*/false);
        !updated.ok()) {
      return FailFrom(*slot.file, updated);
    }
  }
  return status();
}

Status TableStore::PutDateText(std::string_view name, std::string_view text) {
  const std::int32_t day = text.empty() ? -1 : frame::ParseStorageDateText(text);
  return PutDate(name, day > 0 ? day : 0);
}

// ---- Memo columns -----------------------------------------------------------

StatusOr<const ColumnDescriptor*> TableStore::MemoColumn(const ColumnDescriptor* column) {
  // The type is tested before the memo file, so a column of another type gives the same fault
  // whether or not the table has one. Past both tests, memo_ can be used without a null check.
  if (column == nullptr || column->type != 'M') return Error(kFaultColumnType, kAtMemoColumn);
  if (memo_ == nullptr) return Error(kFaultFileNotFound, kAtMemoColumn);
  return column;
}

StatusOr<const ColumnDescriptor*> TableStore::MemoColumnNamed(std::string_view name) {
  const ColumnDescriptor* column = FindColumn(name);
  if (column == nullptr) return Error(kFaultNoSuchColumn, kAtMemoColumn);
  return MemoColumn(column);
}

Status TableStore::ReadMemoColumn(std::string_view name) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, MemoColumnNamed(name));
  const std::uint32_t first = MemoBlockNumber(GetRaw(column->number));
  if (Status read = memo_->ReadMemo(first); !read.ok()) return FailFrom(*memo_, read);
  return status();
}

Status TableStore::WriteMemoColumn(std::string_view name) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, MemoColumnNamed(name));
  return WriteMemoColumn(column->number);
}

Status TableStore::WriteMemoColumn(int number) {
  Begin();
  QUIL_RETURN_IF_ERROR(MemoColumn(Column(number)).status());
  const std::uint32_t old_first = MemoBlockNumber(GetRaw(number));
  StatusOr<std::uint32_t> new_first = memo_->WriteMemo(old_first);
  if (!new_first.ok()) return FailFrom(*memo_, new_first.status());
  if (new_first.value() != old_first) {
    QUIL_RETURN_IF_ERROR(PutRaw(number, std::to_string(new_first.value())));
  }
  return status();
}

StatusOr<std::string> TableStore::GetMemoText(std::string_view name) {
  QUIL_RETURN_IF_ERROR(ReadMemoColumn(name));
  return memo_->JoinedText();
}

StatusOr<std::size_t> TableStore::GetMemoLength(std::string_view name) {
  QUIL_RETURN_IF_ERROR(ReadMemoColumn(name));
  return memo_->JoinedLength();
}

Status TableStore::PutMemoText(std::string_view name, std::string_view text) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, MemoColumnNamed(name));
  memo_->SetText(text);
  return WriteMemoColumn(column->number);
}

// Changes only the text in memory; WriteMemoColumn puts it in the file. Without a memo file the
// call does nothing.
void TableStore::PutMemoLine(int index, std::string_view text) {
  if (memo_ != nullptr) memo_->PutLine(index, text);
}

// ---- Transactions -----------------------------------------------------------

Status TableStore::JoinJournal(Journal& journal) {
  Begin();
  journal_ = &journal;
  return status();
}

void TableStore::LeaveJournal() {
  journal_ = nullptr;
  DropReadCache();
  ForgetStoredRow();
}

}  // namespace quil::storage
