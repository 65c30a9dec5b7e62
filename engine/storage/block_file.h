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
// Transactions. Inside a CallScope every change goes to a write
// transaction (page_cache.h): the call's own, committed when the outermost
// scope finishes and rolled back when it ends without finishing, or the
// session's (DB_BEGINWORK). Reads see the session's own changes. A commit
// is atomic and durable (commit_log.h): the files hold either every change
// of the transaction or none, also after a crash or a full disk. Outside any
// CallScope (tests, tools) every read and write goes to the file at once.
// Rewrite makes a file anew at once; until the call ends it is written at
// once too (index builds and packs write their new files so, and put them
// in place of the old ones through a commit).
//
// Cached state. Objects that keep what they read in memory (record counts,
// index headers and pages) compare file_generation() with the value they saw
// when they filled their cache: it changes whenever the bytes this object
// reads may have changed under it -- a write through any object of the
// process on the same file, a truncate or rewrite, a commit or rollback,
// another process's commit. Refill when it differs.
//
// One engine call runs at a time; the locks between processes are the
// commit log's.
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
  // Done: closes the file and leaves the collection.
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
  Status Reset(std::uint16_t record_size);
  // Creates the file, or truncates it, with `record_size` bytes per block;
  // position 0. Always goes to the file system at once (see the top).
  Status Rewrite(std::uint16_t record_size);
  // Closes the file when it is open (a transaction keeps its changes).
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
  // transaction the cut is a change like a write (rollback forgets it).
  Status Truncate(std::int64_t block);
  // Commits the system's buffers for a file written at once (made anew in
  // this call, or outside any call); a file in a transaction reaches the
  // disk with its commit.
  Status Flush();
  // Deletes or renames the file. REQUIRES: the file is closed. After
  // Rename the object carries the new name.
  Status Erase();
  Status Rename(std::string_view new_name);

  // The fault operation (see the top of this file). `location` names the
  // raising place for people reading the code; it changes nothing.
  virtual Status Error(int code, int location);

  // Record locks grant every request: processes are kept apart by the
  // commit log's locks (commit_log.h), per directory.
  Status LockAll() { return Status::Ok(); }
  Status LockRegion(std::uint64_t /*offset*/, std::uint64_t /*length*/) { return Status::Ok(); }
  Status Unlock() { return Status::Ok(); }
  void SetFlushMode(int mode) { flush_mode_ = mode; }
  int flush_mode() const { return flush_mode_; }

  const Status& status() const { return status_; }
  // 0 after success; otherwise the numeric code of the failure (a DOS or
  // run-time code, 998 for a lock held elsewhere, 999 for a failed commit, or
  // the fault code).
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
  // Reports to `session` from now on (kNoHandle: failures only travel in
  // the Status, for a caller that words them itself).
  void ReportTo(frame::Handle session) { session_ = session; }
  // A scratch file of the process (the sorter's spill file): written at
  // once, never part of a transaction. REQUIRES: before the first open.
  void MarkScratch() { scratch_ = true; }
  // See "Cached state" above.
  std::uint64_t file_generation() const;
  // The file as the system names it ("" before the first open), and the
  // directory whose commit log its changes go through.
  const std::string& system_path() const { return system_path_; }
  std::string system_directory() const;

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
  friend Status DefaultFault(BlockFile& file, int code, int location);

  Status OpenHandle(std::uint16_t record_size, bool create);
  Status Report(int code, std::string text, bool fault);
  Status FailIo(int dos_code);
  Status FailIo(const IoResult& result);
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
  bool open_ = false;        // Reset or Rewrite succeeded and Close has not run.
  bool scratch_ = false;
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
};

// The objects alive now, oldest first.
const std::vector<BlockFile*>& LiveBlockFiles();

// Replaces what Error does for every object; returns the previous hook. An
// empty hook restores the default (described at the top of this file).
using FaultHook = std::function<Status(BlockFile& file, int code, int location)>;
FaultHook SetFaultHook(FaultHook hook);
// The default fault: the entry described above.
Status DefaultFault(BlockFile& file, int code, int location);

// The transaction of an engine call (see the top). While at least one
// scope lives, changes are held in the call's transaction; when the
// outermost one finishes they are committed, when it ends without
// finishing (the call failed) they are rolled back. A scope given a user
// also makes that session the current one for the objects created inside
// it (current_session.h), and restores the previous one when it ends.
//
//   QUIL_EXPORT int16_t DB_ADDROW(QXUSER user, ...) {
//     return frame::EngineCall("DB_AddRow", user, [&](frame::Session&) {
//       storage::CallScope scope(user);
//       QUIL_RETURN_IF_ERROR(AddRow(...));
//       return scope.Finish();  // A commit that fails is this call's failure.
//     });
//   }
class CallScope {
 public:
  CallScope();
  explicit CallScope(frame::Handle user);
  // The outermost scope rolls back what the call changed unless Finish ran.
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  // The outermost scope commits the call's changes and returns the
  // failure of the commit (the changes are then rolled back); an inner
  // scope returns OK at once.
  Status Finish();

 private:
  std::unique_ptr<ScopedCurrentUser> user_scope_;
  bool finished_ = false;
};

}  // namespace quil::storage
