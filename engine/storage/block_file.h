// BlockFile: the base of every storage file object -- data, memo and index
// files, sort spill files. One object wraps one file addressed in blocks of a
// record size fixed when the file is opened (1 byte for data and index files,
// 512 for memo files).
//
// Status. Every operation clears status() first, leaves its outcome there and
// returns it. An input/output failure is never raised: its text (see
// io_errors.h) is added at once to the warning list of the session that was
// current when the object was made, and the returned Status is then
// kReported with an empty message, so an export that passes it up adds
// nothing twice; status_code() keeps the number (2, 5, 101, 999 ...). An
// object made while no session was current (tests, tools) has nobody to tell:
// its failures are kIoError with the text and io_code() set.
//
// Faults. Error(code, location) marks a file the storage layer cannot use
// (missing, of another format, lacking a column) or an internal
// inconsistency. It adds the entry "Storage fault {code} in file
// \"{file}\": {reason}." to the object's session (kReported), or returns it as
// kCorruption without a session; the session stays usable. A process-wide
// hook (SetFaultHook) may replace that for every object.
//
// Transactions. While the object has joined its session's journal
// (journal.h), Reset, reads, writes, seeks, sizes and truncates go to the
// journal instead of the file: changes are held in memory until commit, and
// reads see them laid over the file. Rewrite, Erase and Rename always go to
// the file.
//
// Cached state. Objects that keep what they read in memory (record counts,
// index headers and pages) compare file_generation() with the value they saw
// when they filled their cache: it changes whenever the bytes this object
// reads may have changed under it -- a write through any object of the
// process on the same file, a truncate or rewrite, and a commit or rollback
// of a transaction the object takes part in. Refill when it differs.
//
// The page cache and the flush point. Below every BlockFile sits one
// process-wide cache of file pages, shared by all objects on the same file,
// so that repeated reads of index pages, headers and records cost no system
// call. Inside a CallScope writes are also held in the cache and reach the
// file when the outermost scope ends (or Finish()es), in the order of each
// page's last change. Every export that touches storage files opens one
// CallScope for its whole body: other programs only look at the files
// between calls, so they always see whole results, and the data file
// header's record count is exact whenever a call has returned. Outside any
// CallScope (tests, tools) every read and write goes to the file at once.
// Pages are kept across calls only while the file stays open in the
// process; at the start of each outermost scope the cache checks the file's
// size and time stamp before it trusts them (page_cache.h says how far that
// goes).
//
// One engine call runs at a time; nothing here takes locks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/frame.h"
#include "platform/api/file.h"

namespace quil::storage {

class Journal;
class FileNode;  // The page cache's record of one file (page_cache.h).
class ScopedCurrentUser;
struct IoResult;

// Block number meaning "where the last transfer left off".
inline constexpr std::int64_t kCurrentPosition = -1;

class BlockFile {
 public:
  static constexpr std::size_t kMaxNameLength = 80;

  // Init: assigns `name` (see Assign), status 0, position 0, not in a
  // transaction, session := the current session (current_session.h); the
  // object joins the live-object collection.
  explicit BlockFile(std::string_view name = {});
  // Done: closes the file, leaves any journal, and leaves the collection.
  virtual ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Stores the name and looks the file up: exists() and read_only()
  // describe it as it is now (an empty name does not exist). A name longer
  // than kMaxNameLength is refused with status 1 ("Invalid function
  // number") and nothing is stored. REQUIRES: the file is closed.
  Status Assign(std::string_view name);

  // Opens the existing file with `record_size` bytes per block, read/write,
  // or read-only when the file carries the read-only attribute; position 0.
  // In a transaction: reopens the journal's view of the file instead.
  Status Reset(std::uint16_t record_size);
  // Creates the file, or truncates it, with `record_size` bytes per block;
  // position 0. Always goes to the file system, also in a transaction.
  Status Rewrite(std::uint16_t record_size);
  // Closes the file when it is open (writing back its held pages first).
  virtual Status Close();

  // Reads buffer.size() / record_size() blocks at `block` (kCurrentPosition
  // keeps the position); buffer.size() must be a whole number of blocks.
  // transferred() says how many whole blocks arrived (fewer at the end of
  // the file, which is no failure: the bytes of a last partial block are
  // there, the bytes past the end of the file are zero); position := block +
  // the requested count, even when fewer arrived.
  virtual Status ReadAt(std::int64_t block, std::span<std::uint8_t> buffer);
  // Writes buffer.size() / record_size() blocks at `block`; position :=
  // block + count.
  virtual Status WriteAt(std::int64_t block, std::span<const std::uint8_t> buffer);
  // Writes at FileSize() - back_blocks: back_blocks = 0 appends, 1 overwrites
  // a trailing end marker of one block.
  Status AppendAt(std::span<const std::uint8_t> buffer, std::uint64_t back_blocks);
  // The size in whole blocks (inside a transaction: the size the
  // transaction sees).
  StatusOr<std::uint64_t> FileSize();
  // Cuts the file at `block` (kCurrentPosition: at the position). In a
  // transaction the cut is journalled like a write (rollback forgets it).
  Status Truncate(std::int64_t block);
  // Writes back held pages and commits the system's buffers for the file;
  // does nothing in a transaction.
  Status Flush();
  // Writes back this file's held pages (see the page cache above), without
  // asking the system to commit its buffers.
  Status WriteBack();
  // Deletes or renames the file. REQUIRES: the file is closed. After
  // Rename the object carries the new name.
  Status Erase();
  Status Rename(std::string_view new_name);

  // The fault operation (see the top of this file). `location` names the
  // raising place for people reading the code; it changes nothing.
  virtual Status Error(int code, int location);

  // No locks are taken: these grant every request.
  Status LockAll() { return Status::Ok(); }
  Status LockRegion(std::uint64_t /*offset*/, std::uint64_t /*length*/) { return Status::Ok(); }
  Status Unlock() { return Status::Ok(); }
  void SetFlushMode(int mode) { flush_mode_ = mode; }
  int flush_mode() const { return flush_mode_; }

  // Transactions (called by the table store when it joins or leaves one):
  // enrols the file in `journal`, closes the object's own handle, and, when
  // the file was open, carries the position over.
  Status JoinTransaction(Journal& journal);
  // Clears the in-transaction flag (after commit or rollback, which have
  // already reopened the object's own handle).
  void LeaveTransaction();
  bool in_transaction() const { return in_transaction_; }
  // False after any failure since the file joined its transaction.
  bool journal_ok() const { return journal_ok_; }
  // The 1-based file number in the journal; 0 when not enrolled.
  int journal_file() const { return journal_file_; }

  const Status& status() const { return status_; }
  // 0 after success; otherwise the numeric code of the failure (a DOS or
  // run-time code, 999 for a journal failure, or the fault code).
  int status_code() const { return status_code_; }
  const std::string& name() const { return name_; }
  bool exists() const { return exists_; }
  bool read_only() const { return read_only_; }
  bool is_open() const { return open_; }
  std::uint16_t record_size() const { return record_size_; }
  std::int64_t position() const { return position_; }
  std::uint32_t transferred() const { return transferred_; }
  // The bytes the last read or write moved (a last partial block counts).
  std::uint64_t transferred_bytes() const { return transferred_bytes_; }
  // The session failures are reported to (0: none).
  frame::Handle session() const { return session_; }
  // See "Cached state" above.
  std::uint64_t file_generation() const;

 protected:
  // Adds `text` as a warning entry of the object's session and returns
  // kReported; without a session returns kIoError(code, text). Sets the
  // status and status_code().
  Status FailWith(int code, std::string text);
  // Makes the status OK; the first line of every operation.
  void Begin();
  // Leaves `outcome` (already reported, or for the caller to report) as the
  // status, with `code` as status_code().
  Status SetOutcome(Status outcome, int code) {
    status_ = std::move(outcome);
    status_code_ = status_.ok() ? 0 : code;
    return status_;
  }

 private:
  friend class Journal;
  friend class FileNode;
  friend Status DefaultFault(BlockFile& file, int code, int location);
  friend Status FlushAll();
  friend int WriteBackAll(BlockFile** failed);  // page_cache.h

  Status OpenHandle(std::uint16_t record_size, bool create);
  Status CloseHandle();
  Status Report(int code, std::string text, bool fault);
  Status FailIo(int dos_code);
  Status FailIo(const IoResult& result);
  Status FailJournal();  // 999 after the journal's own message.
  // Commit or rollback ended the object's part: back to its own handle,
  // positioned at the smaller of `remembered_position` and the size.
  Status EndTransaction(std::int64_t remembered_position);
  void BumpGeneration();
  // Bytes of `blocks` blocks; refuses a span that is not whole blocks.
  std::uint64_t BlockBytes(std::uint64_t blocks) const {
    return blocks * std::uint64_t{record_size_};
  }
  std::uint64_t ResolveBlock(std::int64_t block) const;
  Status ReadBytes(std::uint64_t offset, std::span<std::uint8_t> buffer, std::uint64_t* arrived);
  Status WriteBytes(std::uint64_t offset, std::span<const std::uint8_t> buffer);
  Status AttachNode();
  // The session that made this file reads only (frame::Session::read_only).
  bool SessionReadsOnly() const;
  void DetachNode();

  std::string name_;
  std::string system_path_;  // As the file system sees it, for the page cache.
  HFILE handle_;
  bool open_ = false;  // Reset or Rewrite succeeded and Close has not run.
  bool exists_ = false;
  bool read_only_ = false;
  std::uint16_t record_size_ = 1;
  std::int64_t position_ = 0;
  std::uint32_t transferred_ = 0;
  std::uint64_t transferred_bytes_ = 0;
  int flush_mode_ = 0;
  Status status_;
  int status_code_ = 0;
  bool seek_failed_ = false;  // The last failure was a seek's.
  frame::Handle session_ = frame::kNoHandle;
  std::shared_ptr<FileNode> node_;
  // Transaction state (journal.h).
  Journal* journal_ = nullptr;
  bool in_transaction_ = false;
  bool journal_ok_ = true;
  int journal_file_ = 0;
};

// The objects alive now, oldest first.
const std::vector<BlockFile*>& LiveBlockFiles();

// Replaces what Error does for every object; returns the previous hook. An
// empty hook restores the default (described at the top of this file).
using FaultHook = std::function<Status(BlockFile& file, int code, int location)>;
FaultHook SetFaultHook(FaultHook hook);
// The default fault: the entry described above.
Status DefaultFault(BlockFile& file, int code, int location);

// The flush point of an engine call. While at least one scope lives, writes
// are held in the page cache; when the outermost one finishes they reach the
// files. A scope given a user also makes that session the current one for
// the objects created inside it (current_session.h), and restores the
// previous one when it ends.
//
//   QUIL_EXPORT int16_t DB_ADDROW(QXUSER user, ...) {
//     return frame::EngineCall("DB_AddRow", user, [&](frame::Session&) {
//       storage::CallScope scope(user);
//       QUIL_RETURN_IF_ERROR(AddRow(...));
//       return scope.Finish();  // Failures to write are this call's failure.
//     });
//   }
class CallScope {
 public:
  CallScope();
  explicit CallScope(frame::Handle user);
  // The outermost scope writes back what is still held; failures are then
  // only in the warning list of each file's session.
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  // The outermost scope writes every held page back and returns the first
  // failure; an inner scope returns OK at once.
  Status Finish();

 private:
  std::unique_ptr<ScopedCurrentUser> user_scope_;
};

// Writes back every held page of the process now, whatever scopes are open.
Status FlushAll();

}  // namespace quil::storage
