// Journal: a session's transaction. While a transaction is in progress the
// data and index files of the session's open tables are enrolled here:
// their writes are kept in memory as (position, bytes) changes, their reads
// see those changes laid over the file, and commit writes the changes into
// the files in the order they were made; rollback throws them away. Memo
// and binary column files are never enrolled.
//
// Failures leave their text in message() and return it as the Status
// message (kIoError, io_code 999); the BlockFile that called adds it to its
// session's warnings before its own "Transaction error.".
//
// The files of a transaction are numbered from 1 in the order they were
// enrolled. Every BlockFile that joins is a participant of its file's record;
// the journal closes the participant's own handle while it takes part and
// reopens it when the transaction ends.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"

namespace quil::storage {

class BlockFile;

class Journal : public frame::SessionPart {
 public:
  static constexpr int kMaxFiles = 250;
  static constexpr std::size_t kDataBlockSize = 64000;
  // A write that would bring a data block to this many bytes starts a new one.
  static constexpr std::size_t kDataBlockLimit = 63998;
  static constexpr std::size_t kChangesPerTable = 100;
  static constexpr std::size_t kChangeTableBytes = 1002;
  static constexpr std::size_t kBeginMemory = 1100;  // Free memory TxBegin requires.
  static constexpr std::size_t kEnrolMemory = 258;   // ... and TxEnrol.

  Journal();
  // Ends a transaction still in progress as Rollback does.
  ~Journal() override;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  bool active() const { return active_; }
  // The last failure's text.
  const std::string& message() const { return message_; }

  // TxBegin: an empty journal with one data block. "Out of memory." when
  // the memory it needs is not free. REQUIRES: !active().
  Status Begin();
  // TxEnrol: the file number of `name` (compared without regard to case),
  // enrolling it when new; `file` becomes a participant and its own handle
  // is closed.
  StatusOr<int> Enrol(std::string_view name, BlockFile& file);
  // TxOpen: reopens the journal's handle on the file, position 0, and
  // recomputes the size the transaction sees.
  Status Open(int file);
  Status Seek(int file, std::uint64_t position);
  // TxRead at the position (which it does not move): the file's bytes with
  // every change laid over them in the order made. *arrived = the bytes
  // below the size the transaction sees; the rest of `buffer` is zero.
  Status Read(int file, std::span<std::uint8_t> buffer, std::uint64_t* arrived);
  // TxWrite at the position; the position moves past the bytes.
  Status Write(int file, std::span<const std::uint8_t> data);
  // Cuts the file at the position; commit cuts the file there in its turn
  // among the writes, rollback forgets it like any change.
  Status Cut(int file);
  StatusOr<std::uint64_t> Size(int file);
  // TxForget: `file` is being destroyed or leaves; commit and rollback no
  // longer touch it. Its changes stay in the journal.
  void Forget(BlockFile& file);
  // TxCommit. On a failure the transaction stays in progress: the files
  // written so far keep their new bytes and no longer have changes here, the
  // failing file keeps all of its own.
  Status Commit();
  // TxRollback: the files stay as they were; every participant's own handle
  // is reopened and its cached state is stale (file_generation() moves).
  void Rollback();

  int file_count() const { return static_cast<int>(files_.size()); }
  // Changes recorded for `file` (1-based); 0 for a number out of range.
  std::size_t change_count(int file) const;

 private:
  struct Change;
  struct Piece;
  struct Participant;
  struct FileRecord;

  Status Fail(std::string text);
  FileRecord* Record(int file);
  Status NeedChangeSlot(FileRecord& record, std::string_view failure);
  Status WriteChunk(FileRecord& record, std::span<const std::uint8_t> data);
  void RecomputeSize(FileRecord& record, std::uint64_t real_size);
  Status CommitFile(FileRecord& record);
  void EndParticipants(FileRecord& record);
  void Free();

  bool active_ = false;
  std::string message_;
  std::vector<std::unique_ptr<FileRecord>> files_;
  std::vector<std::unique_ptr<std::uint8_t[]>> data_blocks_;
  std::size_t used_in_last_block_ = 0;
};

// The journal of `session`, made on first use.
Journal& JournalOf(frame::Session& session);

}  // namespace quil::storage
