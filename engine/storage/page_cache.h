// The page cache under BlockFile: one record (FileNode) per file of the
// process, keyed by the path the file system sees, holding 4096-byte pages
// of the file. Every BlockFile on the same file shares its node, so a write
// through one object is what the next read through another sees.
//
// Inside a CallScope (InScope()) reads are served from pages and writes are
// held in them until WriteBackAll or the node's own WriteBack; outside one,
// reads and writes go straight to the file and the node only drops what it
// kept. The node's bookkeeping:
//
//  (1) size_ is the file's size as this process sees it: the size the file
//      system reported at validation, moved by every write and truncate
//      since. Bytes below size_ that no page holds and the file system does
//      not have are zeros (a write past the end leaves a gap of zeros).
//  (2) A held page is written back before its node's last opener closes
//      its handle, and held pages reach the files in the order of their last
//      change (a data file's record before the header that counts it).
//  (3) A failed write-back drops every held page it did not write and every
//      clean page of that file, and bumps its generation: nothing goes on
//      reading bytes the file does not have.
//  (4) Pages are kept only while an object of the process has the file
//      open. At the first use in each outermost scope the node compares the
//      file's size and time stamp with what it last saw; on a change (another
//      program wrote the file) it drops its pages. The time stamp is the
//      file layer's, to two seconds: a change by another program that keeps
//      the size within those two seconds is not seen while the file stays
//      open here.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/api/file.h"

namespace quil::storage {

class BlockFile;

// What a transfer through the node reports: a DOS code and whether a seek
// (rather than the transfer itself) failed.
struct IoResult {
  int code = kDosOk;
  bool in_seek = false;
  bool ok() const { return code == kDosOk; }
};

class FileNode {
 public:
  friend int WriteBackAll(BlockFile** failed);
  friend void DropCleanPages();
  static constexpr std::uint64_t kPageSize = 4096;

  explicit FileNode(std::string system_path);
  ~FileNode();
  FileNode(const FileNode&) = delete;
  FileNode& operator=(const FileNode&) = delete;

  const std::string& system_path() const { return system_path_; }
  std::uint64_t generation() const { return generation_; }
  // A new generation number, unique in the process.
  void Bump();

  // The objects that have the file open; the write-back uses their handles.
  void AddOpener(BlockFile* file);
  void RemoveOpener(BlockFile* file);
  // Whether `file` is the last opener that could write the held pages.
  bool IsLastWriter(const BlockFile* file) const;

  // Reads [offset, offset + out.size()); *arrived = the bytes that lie
  // below the file's end. The rest of `out` is zeroed.
  IoResult Read(HFILE handle, std::uint64_t offset, std::span<std::uint8_t> out,
                std::uint64_t* arrived);
  IoResult Write(HFILE handle, std::uint64_t offset, std::span<const std::uint8_t> data);
  IoResult Size(HFILE handle, std::uint64_t* size);
  IoResult Truncate(HFILE handle, std::uint64_t size);
  // Writes this node's held pages through `handle`, in order (2).
  IoResult WriteBack(HFILE handle);
  // Drops every page, held ones included (the file was erased, recreated or
  // renamed), and bumps the generation.
  void Forget();

  // Drops one page unless it is held (false then); drops every page that
  // is not held.
  bool EvictClean(std::uint64_t number);
  void DropClean();

  bool has_held() const { return held_count_ > 0; }
  bool has_pages() const { return !pages_.empty(); }
  bool has_openers() const { return !openers_.empty(); }
  // An opener with a handle that may write, or nullptr.
  BlockFile* Writer() const;

 private:
  struct Page;

  IoResult Validate(HFILE handle);
  IoResult Stamp(HFILE handle);
  IoResult Load(HFILE handle, std::uint64_t first, std::uint64_t last);
  Page* Find(std::uint64_t number);
  Page& Make(std::uint64_t number);
  void Drop(std::uint64_t number);
  void DropAll();
  void Unvalidate();
  void MarkHeld(std::uint64_t number, Page& page);
  void Release(Page& page);  // Held -> clean.

  std::string system_path_;
  std::uint64_t generation_ = 0;
  std::vector<BlockFile*> openers_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Page>> pages_;
  std::uint64_t held_count_ = 0;
  // (1) and (4).
  std::uint64_t validated_epoch_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t os_size_ = 0;
  std::uint32_t stamp_ = 0;  // DOS date << 16 | time.
  std::uint64_t next_sequential_ = ~std::uint64_t{0};
};

// The node of `system_path`, made on first use.
std::shared_ptr<FileNode> NodeFor(const std::string& system_path);

// Scopes (CallScope in block_file.h counts them).
void EnterScope();
void LeaveScope();
bool InScope();
int ScopeDepth();

// Writes every held page of every node in the order of their last change.
// On a failure, reports it through the writing object (its warning) and
// drops what was not written (3); returns that object's status.
int WriteBackAll(BlockFile** failed);

// For tests and benchmarks.
struct PageCacheCounters {
  std::uint64_t system_reads = 0;   // Reads handed to the file system.
  std::uint64_t system_writes = 0;  // Writes handed to the file system.
  std::uint64_t page_hits = 0;      // Pages served without a system call.
};
PageCacheCounters& CacheCounters();
// The number of pages kept (default 4096, 16 MiB); held pages beyond half
// of it are written back early.
void SetPageCacheCapacity(std::size_t pages);
std::size_t PageCacheCapacity();
// Drops every clean page of the process (held pages stay).
void DropCleanPages();

}  // namespace quil::storage
