// TableStore: one open base table at the storage level -- its data file
// (a DbfTable), its memo file, up to 64 open index files of one format, a
// current order, row visibility, ordered moves, key search and the upkeep
// of every open index on every row written. Cursors and row changes reach
// table data only through this.
//
// Order. current_order() is -1 before any order was chosen, 0 in physical
// order, or the slot (1..64) of the current index. Moves (GoRecord with
// kFirst, kLast, kNext, kPrevious, and Skip) follow the current index when
// there is one; a move that lands on a row that is not visible goes on in
// its direction. A row is visible when it is not marked deleted, or while
// deleted rows are shown (DeletedRowsShown(): process-wide, off when a
// table store is opened, on only for the scans of index and pack work). A
// move to the first or last row that finds no visible row sets both the end
// and the start flag.
//
// Writes. AppendRecord gives every open index the new row's key.
// WriteRecord (and RewriteCurrent, DeleteCurrent, RecallCurrent) moves the
// row's entry in every index whose key changed: the entry is found by
// seeking the row's key as it was on disk -- kept from the row's last read
// or write, or read again when the file changed since -- and stepping over
// equal keys: a descent and the entries of that key, never a walk through
// the index. A write leaves each index's position where it stood (at the
// old key of a row whose key changed), and the next move goes on from
// there. Memo columns must be written (WriteMemoColumn, PutMemoText) before
// the row itself.
//
// Status. Every call clears status() first and leaves its outcome there; a
// failure of the memo or an index file (already reported to the session by
// that file) becomes the table store's status too.
//
// Transactions. JoinJournal enrols the data file and every open index file
// (and indexes opened later, until LeaveJournal); the memo file is never
// enrolled. While enrolled, a rewritten row's header stamp is written with
// it, so a rollback leaves nothing behind for Close to write. Cached state
// after a rollback (or after writes through another object on the same
// files) is refreshed through file_generation(): the data file counts its
// records again, each index reads its header again and drops its path,
// and the table store drops its read cache and its copy of the row as last
// read. Pack, reindex and create index make new files under temporary names
// and put them in place of the old ones through one commit (a crash leaves
// the old files or the new ones, never a half-built index under its own
// name); they need the files to themselves and are refused while the table
// store is enrolled in a session's transaction.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "storage/dbf_table.h"
#include "storage/index_file.h"
#include "storage/key_expression.h"
#include "storage/key_sorter.h"
#include "storage/memo_file.h"

namespace quil::storage {

class Journal;

// The index file format of a table store: fixed when it is opened.
enum class IndexFormat : std::uint16_t { kNdx = 256, kNtx = 512 };

// Whether deleted rows are shown (see the top of the file).
bool DeletedRowsShown();
void SetDeletedRowsShown(bool shown);

// The first memo block a memo column's stored text names: the text without
// surrounding spaces as a whole number, 0 when it is not one.
std::uint32_t MemoBlockNumber(std::string_view stored);

// Shows deleted rows while it lives and restores the setting after.
class ShowingDeletedRows {
 public:
  ShowingDeletedRows() : previous_(DeletedRowsShown()) { SetDeletedRowsShown(true); }
  ~ShowingDeletedRows() { SetDeletedRowsShown(previous_); }
  ShowingDeletedRows(const ShowingDeletedRows&) = delete;
  ShowingDeletedRows& operator=(const ShowingDeletedRows&) = delete;

 private:
  bool previous_;
};

class TableStore : public DbfTable {
 public:
  static constexpr int kMaxIndexes = 64;
  static constexpr int kNoOrder = -1;
  static constexpr int kPhysicalOrder = 0;
  // The free memory open table needs for the table store's own record.
  static constexpr std::uint32_t kOpenMemory = 1163;
  static constexpr std::size_t kReadCacheBytes = 32768;
  static constexpr std::size_t kAliasLength = 10;

  // Open table: the table store of "<path>.DBF" (and its memo file), open,
  // in no order, with no index. Refuses with "Out of memory." when less than
  // kOpenMemory bytes are free; any failure of the files frees the object
  // again and comes back as its status. Deleted rows are no longer shown.
  static StatusOr<std::unique_ptr<TableStore>> OpenTable(std::string_view path, IndexFormat format);

  explicit TableStore(IndexFormat format);
  // Done: Close, then the memo file and the data file go.
  ~TableStore() override;

  // Opens the data file and the memo file. REQUIRES: Init done.
  Status Open() override;
  // Closes the memo file and every index (slots emptied, order -1), drops
  // the read cache, then closes the data file (header written if modified).
  Status Close() override;

  // The read cache: see SetReadCache.
  Status ReadAt(std::int64_t block, std::span<std::uint8_t> buffer) override;
  Status WriteAt(std::int64_t block, std::span<const std::uint8_t> buffer) override;

  // ---- Moves -----------------------------------------------------------------

  // A record number (read as it is, visible or not), or kFirst, kLast,
  // kNext, kPrevious in the current order, passing over rows that are not
  // visible. Other numbers below 1 are fault 1002.
  Status GoRecord(std::int32_t n) override;
  Status GoTop() { return GoRecord(kFirst); }
  Status GoBottom() { return GoRecord(kLast); }
  // Reads record `n` when it lies in 1..RecordCount() (otherwise nothing);
  // a row that is not deleted also becomes the current index's position.
  Status GoToRow(std::int32_t n);
  // Moves |n| entries of the current index (visible or not) or n records in
  // physical order; at an end the index's last (first) entry or the last
  // (first) record is read and the end (start) flag set. A landing row that
  // is not visible is passed over in the direction of the move.
  Status Skip(std::int32_t n);
  bool IsVisible() const { return !deleted() || DeletedRowsShown(); }

  // ---- Writing rows -------------------------------------------------------------

  Status AppendRecord() override;
  Status WriteRecord(std::int32_t n) override;
  // The date of a storage text ("YYYY/MM/DD" or "YYYYMMDD") in column
  // `name`; anything that is no date stores day number 0 ("00000000").
  Status PutDateText(std::string_view name, std::string_view text);

  // ---- Indexes ------------------------------------------------------------------

  // Closes every index, then opens each name of the comma-separated `list`
  // (spaces before a name skipped; a path without extension, the format's
  // extension added) into the first free slot. The first one opened becomes
  // the current order. Stops at the first index that cannot be opened; an
  // index beyond the 64th is opened but not kept.
  Status OpenIndexes(std::string_view list);
  // Builds "<name>.<ext>" (upper-cased, any extension replaced) for
  // `expression` over every row, deleted ones too, opens it into the first
  // free slot and makes it the current order; the table stands on its first
  // row in the order current before. Returns the slot.
  StatusOr<int> CreateIndex(std::string_view name, std::string_view expression);
  // 0: physical order; 1..64: the index in that slot (an empty slot gives
  // physical order), positioned on the current row's entry, or the table
  // moves to its first row when there is no current row. Other numbers are
  // refused (kInvalidInput).
  Status SetOrder(int n);

  int current_order() const { return current_order_; }
  IndexFile* current_index() const { return current_index_; }
  // The index in `slot` (1..64), or nullptr.
  IndexFile* index(int slot) const;
  const CompiledKey* index_key(int slot) const;
  int open_index_count() const;

  // ---- Key search -------------------------------------------------------------

  // Seeks `key` in the current index: a match is read and found() is true;
  // otherwise the table goes to its last row in index order with the end
  // flag set.
  Status Seek(std::string_view key);
  // As Seek, except that without a match and short of the index's end the
  // row of the next greater key is read (found() stays false).
  Status SoftSeek(std::string_view key);
  // Find key: SoftSeek, then true when an entry matched and its row is not
  // deleted. A failure adds "Error searching index for key value.".
  StatusOr<bool> FindKey(std::string_view key);
  bool found() const { return found_; }

  // The table's key expressions (key_expression.h): fault 1006 for a term
  // that names no column.
  StatusOr<CompiledKey> CompileKey(std::string_view expression);
  std::string EvaluateKey(const CompiledKey& key) const;

  // ---- Memo columns ----------------------------------------------------------

  // Reads the text of memo column `name` of the record buffer into the memo
  // file's lines. Fault 1003 for no such column, 1004 for one of another
  // type.
  Status ReadMemoColumn(std::string_view name);
  // Writes the memo file's lines as the text of the column and stores its
  // first block in the record buffer (the record itself is not written).
  Status WriteMemoColumn(std::string_view name);
  Status WriteMemoColumn(int number);
  StatusOr<std::string> GetMemoText(std::string_view name);
  StatusOr<std::size_t> GetMemoLength(std::string_view name);
  // Cuts `text` into lines of 250 characters and writes them as the
  // column's text.
  Status PutMemoText(std::string_view name, std::string_view text);
  // A line of the text being prepared (MemoFile::PutLine).
  void PutMemoLine(int index, std::string_view text);
  MemoFile* memo() const { return memo_.get(); }

  // ---- Read cache -------------------------------------------------------------

  // On: record reads are served from one buffer of up to kReadCacheBytes
  // (less when memory is short; at least one record), refilled by one read
  // at the asked position. Any write through the table store empties it;
  // off frees it.
  void SetReadCache(bool on);
  bool read_cache_on() const { return cache_on_; }
  std::size_t read_cache_bytes() const { return cache_.size(); }

  // ---- Transactions -----------------------------------------------------------

  // Enrols the data file and every open index file in `journal` (see the
  // top of the file).
  Status JoinJournal(Journal& journal);
  // Clears the files' transaction flags (after commit or rollback).
  void LeaveJournal();
  bool in_journal() const { return journal_ != nullptr; }

  IndexFormat index_format() const { return format_; }
  // The file name without directory and extension, upper case, at most 10
  // characters.
  const std::string& alias() const { return alias_; }

 private:
  friend Status Pack(TableStore& store);
  friend Status Reindex(TableStore& store);

  struct Slot {
    std::unique_ptr<IndexFile> file;
    CompiledKey key;
  };

  // Reads record `n` (or a move of DbfTable) and keeps a copy of what was
  // read.
  Status ReadRow(std::int32_t n);
  // The row `n` as the file holds it now: the copy kept from its last read
  // or write, or a fresh read. Valid until the next read or write.
  StatusOr<std::span<const std::uint8_t>> StoredRow(std::int32_t n);
  // Keeps the record buffer as what the file now holds for the current row.
  void KeepStoredRow();
  // Positions the current index on the entry of the current row.
  Status PlaceIndexOnCurrent();
  // A failure of `file` (already reported by it) as this object's outcome.
  Status FailFrom(const BlockFile& file, const Status& failure);
  // kStoreInTransaction when enrolled.
  Status RefuseInJournal();
  // The table's files to this call alone (page_cache.h BeginExclusive):
  // kStoreInUse while another program has the directory open.
  Status NeedFilesToItself();
  // Makes the index file of `path` (no extension) for `expression` under a
  // temporary name ("<path>.qxn" and the extension), with the items `fill`
  // gives the sorter it returns; the new file's system name comes back, to
  // be put in place of the index's (PutFilesInPlace). A failure removes it.
  using SorterFill = std::function<StatusOr<std::unique_ptr<KeySorter>>(IndexFile& index)>;
  StatusOr<std::string> BuildIndexFile(const std::string& path, const std::string& expression,
                                       const CompiledKey& key, const SorterFill& fill);
  // Each new file takes the place of its old one (system names), with the
  // call's changes, in one commit.
  static Status PutFilesInPlace(const std::vector<std::pair<std::string, std::string>>& files);
  std::unique_ptr<IndexFile> MakeIndex() const;
  // Opens the index at `path` (no extension) through Init, CompileKey,
  // SetKey and Open; joins the journal when the table store is enrolled.
  StatusOr<Slot> OpenIndex(std::string_view path);
  // The first empty slot (1-based), or 0.
  int FreeSlot() const;
  // One past the last slot in use (0-based), where the writes' loops stop;
  // NoteSlots() after every change of a slot keeps it.
  std::size_t SlotEnd() const {
    assert(slot_end_ == SlotsInUseEnd() && "a slot changed without NoteSlots()");
    return slot_end_;
  }
  void NoteSlots() { slot_end_ = SlotsInUseEnd(); }
  std::size_t SlotsInUseEnd() const;
  void CloseIndexes();
  // Every record in physical order, in one pass of large reads.
  Status ScanRecords(
      const std::function<Status(std::uint32_t, std::span<const std::uint8_t>)>& each);
  void DropReadCache();
  void ForgetStoredRow() { stored_record_ = 0; }
  const std::vector<KeyField>& KeyFields();
  StatusOr<const ColumnDescriptor*> MemoColumn(const ColumnDescriptor* column);
  StatusOr<const ColumnDescriptor*> MemoColumnNamed(std::string_view name);

  IndexFormat format_;
  int current_order_ = kNoOrder;
  IndexFile* current_index_ = nullptr;
  std::array<Slot, kMaxIndexes> slots_;
  std::size_t slot_end_ = 0;
  std::unique_ptr<MemoFile> memo_;
  bool found_ = false;
  std::string alias_;
  std::vector<KeyField> key_fields_;
  Journal* journal_ = nullptr;

  // The read cache: cache_valid_ bytes of the file from cache_first_, as
  // they were at generation cache_generation_.
  bool cache_on_ = false;
  std::vector<std::uint8_t> cache_;
  std::int64_t cache_first_ = -1;
  std::size_t cache_valid_ = 0;
  std::uint64_t cache_generation_ = 0;

  // The current row as the file held it when it was last read or written.
  std::vector<std::uint8_t> stored_row_;
  std::int32_t stored_record_ = 0;
  std::uint64_t stored_generation_ = 0;
  std::vector<std::uint8_t> scratch_row_;  // A row read for its old keys.
  // The keys of the row being rewritten as they were, by slot (kept here so
  // that a write allocates nothing for them).
  std::array<std::string, kMaxIndexes> old_keys_;
};

}  // namespace quil::storage
