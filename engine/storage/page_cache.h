// The page cache under BlockFile, and the transactions of the storage
// files: one record (FileNode) per file of the process, keyed by the path
// the file system sees, holding 4096-byte pages of the file; every BlockFile
// on the same file shares it, and the node does the file's input and output
// through one handle of its own.
//
// Pages and transactions. A page holds the file's committed bytes (what the
// file itself holds) and, while a write transaction has changed it, the
// transaction's own version of it. A transaction belongs to the directory
// of its files (one CommitLog each, commit_log.h) and to the session that
// made it; reads by that session see its changes, reads by every other
// session of the process the committed bytes. Inside a CallScope every
// change goes to a transaction: the call's own (committed when the call
// finishes, rolled back when it fails) or, while the session has begun one
// (DB_BEGINWORK), the session's (committed by CommitSession). A failed call
// inside a session's transaction takes back its own changes and no others.
// The changes of a transaction are held once, as its pages; when they
// outgrow half of the cache they spill to the log and are read back from
// there. Commit writes them to the log, flushes it (the commit point) and
// then into the files; rollback drops them, so the files never held them.
//
// Outside any CallScope (tests, tools) every read and write goes to the file
// at once, and so do the writes to a file made anew (Rewrite) in the current
// call -- the temporary files of index builds, packs and restructures, which
// replace their targets only through a commit (Replace).
//
// The node's bookkeeping:
//
//  (1) The committed size is the file's size as the system reported it,
//      moved by this process's commits; the transaction's size moves with
//      its writes and cuts. Bytes below a size that no page holds and the
//      file does not have are zeros.
//  (2) Committed pages are kept only while an object of the process has the
//      file open, and only while the directory's change counter says no
//      other process committed since they were read (checked once per call).
//  (3) A page a transaction changed is never dropped before the
//      transaction ends: it is in memory or spilled, and the commit writes
//      it or the rollback forgets it.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/frame.h"
#include "platform/api/file.h"
#include "storage/commit_log.h"

namespace quil::storage {

class BlockFile;
struct Transaction;

// What a transfer through the node reports: a DOS code, whether a seek
// (rather than the transfer itself) failed, and for a failure the storage
// layer's own words (a lock that is not free, a commit refused) when the
// code's text does not say it.
struct IoResult {
  int code = kDosOk;
  bool in_seek = false;
  std::string text;
  bool ok() const { return code == kDosOk; }
};

class FileNode : public std::enable_shared_from_this<FileNode> {
 public:
  static constexpr std::uint64_t kPageSize = 4096;

  FileNode(std::string system_path, std::shared_ptr<CommitLog> log);
  ~FileNode();
  FileNode(const FileNode&) = delete;
  FileNode& operator=(const FileNode&) = delete;

  const std::string& system_path() const { return system_path_; }
  CommitLog* log() const { return log_.get(); }
  std::uint64_t generation() const { return generation_; }
  // A new generation number, unique in the process.
  void Bump();

  // `file` opens the file under `name` (the engine's spelling); the node
  // opens its own handle when it has none, for reading and writing unless
  // `read_only`.
  IoResult AddOpener(BlockFile* file, const std::string& name, bool read_only);
  void RemoveOpener(BlockFile* file);
  // The file was just created (or cut) through `handle`: the node does its
  // transfers through it from now on.
  void AdoptHandle(HFILE handle);
  bool has_openers() const { return !openers_.empty(); }

  // Transfers in the view of the current session (see the top).
  // *arrived = the bytes below the end of the file; the rest of `out` is
  // zero.
  IoResult Read(std::uint64_t offset, std::span<std::uint8_t> out, std::uint64_t* arrived);
  IoResult Write(std::uint64_t offset, std::span<const std::uint8_t> data);
  IoResult Size(std::uint64_t* size);
  IoResult Truncate(std::uint64_t size);
  // Commits the system's buffers for a file written at once; nothing for a
  // file in a transaction (its commit does that).
  IoResult Flush();

  // The file was made anew (created or cut to nothing): until the end of the
  // call it is written at once, and what was kept of it goes.
  void MadeAnew();
  bool fresh() const { return fresh_; }
  // Written at once for good (a scratch file).
  void MarkScratch() { scratch_ = true; }
  // The file was erased, renamed or replaced: every page goes (a
  // transaction's too) and the handle is opened again on next use.
  void Forget();

  // For eviction: drops one page unless a transaction holds it (false then).
  bool EvictClean(std::uint64_t number);
  void DropClean();
  bool has_pages() const { return !pages_.empty(); }

 private:
  friend struct Transaction;
  friend Status LeaveScope(bool commit);
  struct Page;
  struct Spilled {
    std::uint64_t at = 0;  // Of the bytes in the log.
    std::uint32_t lo = 0, hi = 0;
  };

  bool InTransactionView() const;
  bool Direct() const;
  IoResult EnsureHandle();
  IoResult EnsureSize();
  IoResult EnterCall();
  Page* Find(std::uint64_t number);
  Page& Make(std::uint64_t number);
  void Drop(std::uint64_t number);
  void DropAll();
  IoResult LoadCommitted(std::uint64_t first, std::uint64_t last);
  // The bytes of the transaction's page `number` (made from the committed
  // ones and any spilled part on first use).
  IoResult TransactionPage(std::uint64_t number, bool for_write, Page** page);
  IoResult DirectRead(std::uint64_t offset, std::span<std::uint8_t> out, std::uint64_t* arrived);
  IoResult DirectWrite(std::uint64_t offset, std::span<const std::uint8_t> data);
  IoResult JoinTransaction();
  void RecordUndo(std::uint64_t offset, std::size_t length);
  void EndTransaction();

  std::string system_path_;
  std::shared_ptr<CommitLog> log_;
  std::uint64_t generation_ = 0;
  std::vector<BlockFile*> openers_;
  std::string open_name_;
  bool read_only_ = false;
  HFILE handle_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Page>> pages_;
  bool size_known_ = false;
  std::uint64_t size_ = 0;  // Committed (1).
  bool fresh_ = false;
  bool scratch_ = false;
  std::uint64_t reserved_to_ = 0;  // Disk space reserved up to here.
  // The write transaction that changed this node, its size and the pages
  // it spilled.
  Transaction* tx_ = nullptr;
  std::uint64_t tx_size_ = 0;
  // The lowest size the transaction cut the file to: committed bytes from
  // there on are not the transaction's.
  std::uint64_t tx_cut_ = 0;
  std::map<std::uint64_t, Spilled> spilled_;
  std::uint64_t next_sequential_ = ~std::uint64_t{0};
};

// The node of `system_path`, made on first use.
std::shared_ptr<FileNode> NodeFor(const std::string& system_path);

// Scopes (CallScope in block_file.h counts them).
void EnterScope();
// Ends the outermost scope: commits (`commit`) or rolls back the call's
// changes, and lets go of what the call locked.
Status LeaveScope(bool commit);
bool InScope();
int ScopeDepth();

// A session's transaction (DB_BEGINWORK ... DB_COMMITWORK): commits or
// rolls back everything the session changed since it began.
Status CommitSession(frame::Handle session);
void RollbackSession(frame::Handle session);
// Whether the session has changes in a transaction.
bool SessionHasChanges(frame::Handle session);

// Work that replaces whole files (pack, reindex, index builds): the files
// of `system_directory` to the call alone (refused with kBusy while another
// process has the directory open), then, at the end of the work, the
// changes of the call committed together with the replacements queued
// here, in one commit.
Status BeginExclusive(const std::string& system_directory);
void EndExclusive(const std::string& system_directory);
// `from` takes the place of `to` (system names, one directory) when the
// call's changes are committed; CommitCallNow commits them at once.
Status QueueReplace(const std::string& from, const std::string& to);
Status QueueDelete(const std::string& path);
Status CommitCallNow();
// `from` takes the place of `to` (system names) now: inside a call through
// a commit of the call's changes with it (so a crash leaves the old file or
// the new one, and the call's other changes with it); outside any call at
// once.
Status ReplaceFile(const std::string& from, const std::string& to);

// Finishes what a process that died in the middle of a commit left in the
// directory (the log's recovery), so that work that reads its files
// outside the page cache -- a catalog opening that compares and copies
// them -- sees a committed state.
Status FinishInterruptedCommits(const std::string& system_directory);

// Whether a process left work unfinished in the directory that a call which
// may not write would refuse (CommitLog::EnterCall); changes no byte.
StatusOr<bool> LeftUnfinished(const std::string& system_directory);

// How the session's commits press their changes to the disk.
void SetDurability(frame::Handle session, Durability durability);
Durability DurabilityOf(frame::Handle session);

// For tests and benchmarks.
struct PageCacheCounters {
  std::uint64_t system_reads = 0;   // Reads handed to the file system.
  std::uint64_t system_writes = 0;  // Writes handed to the file system.
  std::uint64_t page_hits = 0;      // Pages served without a system call.
  std::uint64_t spilled_pages = 0;  // Pages a transaction spilled to its log.
};
PageCacheCounters& CacheCounters();
// The number of pages kept (default kDefaultPageCachePages, 32 MiB); a
// transaction spills when its changed pages pass half of it.
inline constexpr std::size_t kDefaultPageCachePages = 8192;
void SetPageCacheCapacity(std::size_t pages);
std::size_t PageCacheCapacity();
// Drops every page no transaction holds.
void DropCleanPages();

}  // namespace quil::storage
