// CommitLog: the commit point of every change to the storage files of one
// directory, and what keeps the processes that share those files apart.
//
// The file. One log per directory, the hidden file ".qxlog" beside the
// tables: a header page, then frames. A transaction writes the changed
// bytes of its files (after-images), their new sizes and the files it puts
// in place of others (renames, deletes) as frames: spill frames while it
// runs, when its changed pages outgrow the page cache, and one commit frame
// at its end. Each frame carries the log's salt, the transaction's number
// and a checksum. The commit frame on disk (flushed) is the commit point;
// afterwards the changes are made in the files themselves, so that every
// other program reading them (python3-dbf, dbfread, XBase) sees the
// committed state. The log is emptied at a checkpoint -- when it has grown
// past a size, when the last file of the directory closes in the process,
// and before and after an operation that needs the files to itself -- once
// every file it names has been flushed.
//
// Recovery. Whoever opens the directory first after a crash (of a process
// or of the machine) replays every complete committed transaction of the
// log, in order, and discards a transaction whose commit frame never became
// whole; replaying twice changes nothing, since frames hold after-images.
// A process that died while it was putting a committed transaction into the
// files leaves the header saying so: the next process to look replays it.
//
// Locks (byte-range locks of the log's open file description, which work on
// local disks and on network file systems; see FileLock):
//  - presence, shared while the process has the log open, exclusive while
//    it recovers or runs an operation that needs the files to itself (pack,
//    reindex, restructure): such an operation is refused while another
//    process holds the directory;
//  - reserved, exclusive while a transaction changes files (writers
//    serialise: one write transaction per directory at a time);
//  - shared, taken by every engine call for its reads (shared) and by a
//    commit while it writes into the files (exclusive), so a reader never
//    sees a commit half done. A process whose transaction holds the
//    reserved lock needs it for nothing: nobody else can commit. A writer that waits for readers to
//    finish says so in the header, and new readers wait for it (no writer starves).
// The header's change counter moves at every commit: a process whose page
// cache saw another counter drops what it kept of the directory's files.
//
// Failure. Every failure before the commit point leaves the files as they
// were: the commit is then truly rolled back. Space for the bytes a commit
// adds to its files is reserved before the commit point, so writing them
// afterwards cannot fail for a full disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "platform/api/file.h"

namespace quil::storage {

// One change a frame holds.
struct LogOp {
  enum class Kind : std::uint8_t { kWrite = 1, kSize = 2, kRename = 3, kDelete = 4 };
  Kind kind = Kind::kWrite;
  std::string path;          // The file as the system names it (kRename: the one renamed).
  std::string to;            // kRename: the name it takes, replacing any file there.
  std::uint64_t offset = 0;  // kWrite: where the bytes go; kSize: the size.
  std::span<const std::uint8_t> bytes;  // kWrite.
};

// The body of one frame being built: a list of changes.
class FrameBuilder {
 public:
  // Returns where the bytes lie in the body.
  std::size_t Write(const std::string& path, std::uint64_t offset,
                    std::span<const std::uint8_t> bytes);
  void Size(const std::string& path, std::uint64_t size);
  void Rename(const std::string& from, const std::string& to);
  void Delete(const std::string& path);
  bool empty() const { return ops_ == 0; }
  std::span<const std::uint8_t> body() const { return body_; }
  void Clear();

 private:
  std::uint32_t FileId(const std::string& path);

  std::vector<std::uint8_t> body_;
  std::vector<std::string> files_;
  std::size_t ops_ = 0;
};

// How hard a commit presses its changes to the disk.
enum class Durability : std::uint8_t {
  kFull,  // The log is flushed at every commit: nothing committed is lost.
  kOff,   // Nothing is flushed: a crash of the process loses nothing
          // committed, a crash of the machine may (bulk loads).
};

class CommitLog {
 public:
  static constexpr char kFileName[] = ".qxlog";
  static constexpr std::uint64_t kHeaderSize = 4096;
  // The log is emptied after a commit that leaves it longer than this.
  static constexpr std::uint64_t kCheckpointSize = 4u << 20;

  // The log of the directory `system_directory` (as the system names it,
  // ending in "/"), made on first use and shared by every file there.
  static std::shared_ptr<CommitLog> Of(const std::string& system_directory);
  // How long a call waits for another process before it gives up with
  // "Sharing violation - data is locked by another user."; 0 restores the
  // default (30 seconds).
  static void SetLockWait(std::uint32_t milliseconds);

  explicit CommitLog(std::string system_directory);
  ~CommitLog();
  CommitLog(const CommitLog&) = delete;
  CommitLog& operator=(const CommitLog&) = delete;

  const std::string& directory() const { return directory_; }

  // ---- Calls ----------------------------------------------------------------

  // Before the first read of a call: the shared lock, the change counter
  // (`changed` is called when another process committed since this process
  // last looked), a recovery when a process died half way through a
  // commit. Once per call; LeaveCall at its end releases what it took.
  // Without a log file (a directory nobody may write in) there is nobody to
  // keep apart, and nothing is locked.
  //
  // A call that may not write (`may_write` false: a session that reads
  // only) creates no log, replays nothing and writes no byte of it. A
  // commit that a dead process left half put into the files is then
  // refused with kUnfinishedCommit: the files are not read as if whole. The
  // next call that may write finishes it.
  // FIXME: a reader alone with a log that still holds commits (the normal
  // state after a process exits without a checkpoint) reads the files as
  // they are; after a crash of the machine before the checkpoint they may
  // lack changes the log has, which only a writer's opening replays.
  Status EnterCall(const std::function<void()>& changed, bool may_write = true);
  // Whether the directory holds such unfinished work (see EnterCall), found
  // without changing a byte; false when the process itself writes there.
  StatusOr<bool> LeftUnfinished();
  void LeaveCall();

  // Before the first change of a transaction: the reserved lock. When
  // another process holds it, the call's shared lock is let go while it
  // waits; *restart is then set when that process committed meanwhile, as
  // what the call read may be out of date.
  Status BeginWrite(bool* restart);
  bool writing() const { return reserved_; }

  // ---- Transactions -------------------------------------------------------------

  std::uint64_t NewTransactionNumber();
  // The end of the log: where the next frame goes.
  std::uint64_t end() const { return end_; }
  // Appends a spill frame; *at is where its body starts in the log.
  Status AppendSpill(std::uint64_t tx, const FrameBuilder& frame, std::uint64_t* at);
  // Reads `out.size()` bytes of the log at `at` (spilled bytes back).
  Status ReadBack(std::uint64_t at, std::span<std::uint8_t> out);
  // Writing into the files begins: waits for the readers of other
  // processes to finish their calls and keeps new ones out.
  Status LockForCommit();
  // The commit point: the commit frame appended and flushed. A failure
  // leaves no commit in the log.
  Status AppendCommit(std::uint64_t tx, std::uint64_t first_frame, const FrameBuilder& frame,
                      Durability durability);
  // The changes are in the files: readers may come back, other processes
  // drop what they kept (the counter moves).
  Status Applied();
  // A transaction that ends without a commit: its spill frames go.
  void Discard(std::uint64_t first_frame);
  // Ends the transaction's locks.
  void EndWrite();
  // Writes every committed transaction of the log into its files again:
  // what a commit does when a write into the files failed after its commit
  // point. Needs the files exclusively (LockForCommit). A failure of any
  // write is this call's failure.
  Status Replay();

  // ---- Checkpoints and exclusive use -----------------------------------------

  // Flushes every file the log names and empties it. Needs the reserved
  // lock (it is taken when not held, without waiting; false when another
  // process writes).
  Status Checkpoint(Durability durability);
  // Whether the log has grown past kCheckpointSize.
  bool WantsCheckpoint() const { return end_ > kCheckpointSize; }
  // The files to itself: fails with kBusy (no message) when another
  // process has the directory open. EndExclusive gives them back.
  Status BeginExclusive();
  void EndExclusive();
  // The process has closed the last file of the directory: a checkpoint
  // when nobody writes, and the log closes.
  void Close();

  // The files the log names, for a checkpoint or a replay: their system
  // names, without duplicates.
  StatusOr<std::vector<std::string>> NamedFiles();

 private:
  struct Header;
  struct Frame;

  // Opens the log. A caller that may write makes it when it is missing and,
  // alone with the directory, recovers it; one that may not only opens an
  // existing log.
  Status Open(bool may_write);
  // A commit put into the files by a process that is gone: the header says
  // applying and nobody holds the reserved lock (whoever applies does).
  // False while this process writes there itself.
  bool DeadWriterLeftApplying(const Header& header);
  Status ReadHeader(Header* header);
  Status WriteHeader(const Header& header);
  Status Lock(std::uint64_t byte, FileLockKind kind, bool wait_long);
  void Unlock(std::uint64_t byte);
  // *stale: the flag was left by a writer that is gone.
  Status WaitForPendingWriter(bool* stale);
  void ClearPending();
  // Reads the frame at `at`; false when no valid frame starts there.
  bool ReadFrame(std::uint64_t at, std::uint64_t salt, Frame* frame);
  // Replays every committed transaction; `files` collects what it wrote.
  Status Replay(std::vector<std::string>* files);
  Status Recover();
  // Truncates the log to its header with a new salt (after the files are
  // flushed).
  Status Reset(Durability durability);
  Status Fail(int code, std::string_view text);

  std::string directory_;
  std::string path_;  // Of the log, as the engine names files.
  HFILE file_;
  bool open_ = false;
  bool writable_ = false;
  bool missing_ = false;           // No log and no way to make one.
  bool opened_by_writer_ = false;  // Only then may Close take a checkpoint.
  // Locks held by the process.
  bool presence_ = false;
  bool presence_exclusive_ = false;
  bool shared_ = false;
  bool reserved_ = false;
  bool exclusive_ = false;
  bool pending_ = false;  // This process set the header's pending flag.
  bool shared_before_commit_ = false;
  std::uint64_t entered_epoch_ = 0;  // The call whose shared lock is held.
  // The header as the call read it under its shared lock: nobody can
  // change it while that lock is held and this process takes the reserved
  // one without waiting (only the holder of the reserved lock writes it).
  bool entered_valid_ = false;
  bool entered_present_ = false;
  std::uint64_t entered_salt_ = 0;
  std::uint64_t entered_counter_ = 0;
  std::uint64_t entered_commit_end_ = kHeaderSize;
  std::uint64_t seen_counter_ = 0;
  bool seen_ = false;
  std::uint64_t salt_ = 0;
  std::uint64_t end_ = kHeaderSize;
  std::uint64_t counter_ = 0;
  std::uint64_t next_tx_ = 1;
};

}  // namespace quil::storage
