// The page cache and the storage files' transactions (page_cache.h).
//
// What holds, whatever fails and wherever:
//
//  (1) No byte a transaction changed reaches a file before its commit frame
//      is in the log (commit_log.h): its pages are in memory or spilled to
//      the log, never in the file, so a rollback -- of a failed call, of a
//      session's transaction, of a commit that failed before its commit
//      point -- leaves every file byte for byte as it was.
//  (2) A commit puts the transaction's files in the state its reads saw,
//      cuts and sizes included, in one step for every reader of the
//      process and of other processes: the committed pages change after
//      the files did, and readers of other processes wait for the files
//      while the commit writes them.
//  (3) Reads of the session that owns a transaction see its changes in
//      the order made; every other session's reads see the committed bytes.
//  (4) A failed call inside a session's transaction takes back exactly its
//      own changes (bytes and sizes), unless they outgrew the call's undo
//      room, which is said when it happens.
//  (5) The disk space a commit adds to its files is reserved before the
//      commit point.
//
// page_cache_test.cc checks (1) to (4) within the process, byte for byte;
// crash_test.cc and concurrency_test.cc check (1), (2) and (5) across
// processes, killed at every write and on full disks.
#include "storage/page_cache.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/api/charset.h"
#include "storage/block_file.h"
#include "storage/current_session.h"
#include "storage/io_errors.h"
#include "storage/messages.h"

namespace quil::storage {

using PageBytes = std::array<std::uint8_t, FileNode::kPageSize>;

struct FileNode::Page {
  std::unique_ptr<PageBytes> committed;  // The file's bytes, when loaded.
  std::uint32_t committed_length = 0;
  std::unique_ptr<PageBytes> changed;  // The transaction's version.
  std::uint32_t changed_length = 0;
  std::uint32_t lo = kPageSize, hi = 0;  // What the transaction changed.
  bool in_lru = false;
  std::list<std::pair<FileNode*, std::uint64_t>>::iterator lru;
};

// One write transaction of one directory's files.
struct Transaction {
  struct Undo {
    FileNode* node = nullptr;
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;  // As the transaction saw them before.
    std::uint64_t size = 0;           // The node's size before.
    std::uint64_t cut = 0;
  };

  std::shared_ptr<CommitLog> log;
  frame::Handle owner = frame::kNoHandle;
  bool session_transaction = false;  // DB_BEGINWORK's, not the call's own.
  std::uint64_t id = 0;
  std::uint64_t first_frame = 0;
  std::vector<std::shared_ptr<FileNode>> nodes;
  std::deque<std::pair<std::weak_ptr<FileNode>, std::uint64_t>> changed_order;
  std::vector<std::pair<std::string, std::string>> replaces;
  std::vector<std::string> deletes;
  // The undo of the current call (session transactions only).
  std::vector<Undo> undo;
  std::size_t undo_bytes = 0;
  bool undo_lost = false;

  Status Commit(Durability durability);
  void Rollback();
  void RollbackCall();
  Status Spill();
  void Forget(FileNode* node);
};

namespace {

constexpr std::uint64_t kPageSize = FileNode::kPageSize;
constexpr std::uint64_t kReadAheadPages = 16;
constexpr std::size_t kUndoRoom = 16u << 20;
// Space reserved past a growing file's end at a time.
constexpr std::uint64_t kReserveStep = 256u << 10;

struct CacheState {
  std::map<std::string, std::shared_ptr<FileNode>> nodes;
  std::list<std::pair<FileNode*, std::uint64_t>> lru;  // Committed pages nobody changed.
  std::size_t capacity = kDefaultPageCachePages;
  std::size_t pages = 0;          // Every page with bytes in memory.
  std::size_t changed_pages = 0;  // Of them, changed by a transaction.
  int depth = 0;
  std::uint64_t next_generation = 1;
  std::vector<std::shared_ptr<CommitLog>> entered;  // Logs entered in this call.
  std::vector<std::shared_ptr<FileNode>> fresh;     // Made anew in this call.
  std::vector<std::shared_ptr<CommitLog>> exclusive;
  std::map<CommitLog*, std::unique_ptr<Transaction>> transactions;
  std::map<frame::Handle, Durability> durability;
  PageCacheCounters counters;
};

CacheState& State() {
  static CacheState* state = new CacheState();  // Never destroyed: objects may outlive statics.
  return *state;
}

std::string EngineName(const std::string& system_name) {
  std::string ansi;
  if (!AnsiFromUtf8Exact(system_name, &ansi)) return system_name;
  return ansi;
}

std::string DirectoryOf(const std::string& system_path) {
  return system_path.substr(0, system_path.find_last_of('/') + 1);
}

IoResult Failure(int code, std::string text = {}) {
  return {code, false, std::move(text)};
}

IoResult FromStatus(const Status& status) {
  if (status.ok()) return {};
  const int code = status.io_code() != 0 ? status.io_code() : kDosAccessDenied;
  return Failure(code, status.message());
}

IoResult SystemRead(HFILE handle, std::uint64_t offset, std::uint8_t* out, std::uint64_t count,
                    std::uint64_t* got) {
  *got = 0;
  while (*got < count) {
    const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - *got, 1u << 30));
    std::uint32_t done = 0;
    ++State().counters.system_reads;
    if (const int code = FileReadAt(handle, offset + *got, out + *got, chunk, &done);
        code != kDosOk) {
      return Failure(code);
    }
    if (done == 0) break;
    *got += done;
  }
  return {};
}

IoResult SystemWrite(HFILE handle, std::uint64_t offset, const std::uint8_t* data,
                     std::uint64_t count) {
  std::uint64_t written = 0;
  while (written < count) {
    const auto chunk =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count - written, 1u << 30));
    std::uint32_t done = 0;
    ++State().counters.system_writes;
    if (const int code = FileWriteAt(handle, offset + written, data + written, chunk, &done);
        code != kDosOk) {
      return Failure(code);
    }
    written += done;
  }
  return {};
}

void EvictIfFull() {
  CacheState& s = State();
  while (s.pages > s.capacity && !s.lru.empty()) {
    auto [node, number] = s.lru.front();
    node->EvictClean(number);
  }
}

bool Entered(const CommitLog* log) {
  for (const auto& entered : State().entered) {
    if (entered.get() == log) return true;
  }
  return false;
}

// Another process committed in the directory: nothing kept of its files
// that no transaction holds is trusted any more.
void DropKeptPages(const CommitLog* log) {
  for (auto& [path, node] : State().nodes) {
    if (node->log() == log) node->DropClean();
  }
}

Transaction* TransactionOf(const CommitLog* log) {
  CacheState& s = State();
  const auto it = s.transactions.find(const_cast<CommitLog*>(log));
  return it == s.transactions.end() ? nullptr : it->second.get();
}

// A session that reads only never writes a byte, the commit log's included.
bool CurrentMayWrite() {
  const frame::Session* session = frame::FindSession(CurrentUser());
  return session == nullptr || !session->read_only();
}

bool SessionInTransaction(frame::Handle user) {
  const frame::Session* session = frame::FindSession(user);
  return session != nullptr && session->in_transaction();
}

// The write transaction of `log` for the current session, begun when there
// is none.
IoResult WriteTransaction(const std::shared_ptr<CommitLog>& log, Transaction** out) {
  *out = nullptr;
  const frame::Handle user = CurrentUser();
  if (Transaction* tx = TransactionOf(log.get()); tx != nullptr) {
    // Another session of this process writes there: one writer at a time,
    // and waiting for it here would wait for ever.
    if (tx->owner != user) return Failure(kStatusLocked, IoErrorText(kStatusLocked));
    *out = tx;
    return {};
  }
  if (!CurrentMayWrite()) return Failure(kDosAccessDenied);
  bool restart = false;
  if (Status began = log->BeginWrite(&restart); !began.ok()) return FromStatus(began);
  if (restart) {
    // Another process committed while this call waited for its turn: what
    // the call read may be out of date. It runs again from its start.
    log->EndWrite();
    DropKeptPages(log.get());
    frame::RunCallAgain();
    return Failure(kStatusLocked, IoErrorText(kStatusLocked));
  }
  auto tx = std::make_unique<Transaction>();
  tx->log = log;
  tx->owner = user;
  tx->session_transaction = SessionInTransaction(user);
  tx->id = log->NewTransactionNumber();
  tx->first_frame = log->end();
  *out = tx.get();
  State().transactions.emplace(log.get(), std::move(tx));
  return {};
}

void EraseTransaction(Transaction* tx) {
  State().transactions.erase(tx->log.get());
}

std::string FillName(std::string_view text, const std::string& system_path) {
  return Fill(text, "name", EngineName(system_path));
}

}  // namespace

// ---- Nodes ------------------------------------------------------------------------

FileNode::FileNode(std::string system_path, std::shared_ptr<CommitLog> log)
    : system_path_(std::move(system_path)), log_(std::move(log)) {
  Bump();
}

FileNode::~FileNode() {
  DropAll();
  if (handle_) (void)FileClose(handle_);
}

// The counter is shared by all nodes, so a new generation differs from every earlier one of this
// or another file.
void FileNode::Bump() {
  generation_ = State().next_generation++;
}

IoResult FileNode::AddOpener(BlockFile* file, const std::string& name, bool read_only) {
  if (open_name_.empty() || !handle_) open_name_ = name;
  if (std::find(openers_.begin(), openers_.end(), file) == openers_.end()) {
    openers_.push_back(file);
  }
  if (!handle_) {
    read_only_ = read_only;
    if (IoResult r = EnsureHandle(); !r.ok()) {
      std::erase(openers_, file);
      return r;
    }
  } else if (!read_only && read_only_) {
    // A writer after readers: the handle must allow writing.
    (void)FileClose(handle_);
    handle_ = HFILE();
    read_only_ = false;
    if (IoResult r = EnsureHandle(); !r.ok()) {
      std::erase(openers_, file);
      return r;
    }
  }
  return {};
}

void FileNode::RemoveOpener(BlockFile* file) {
  std::erase(openers_, file);
  if (!openers_.empty() || tx_ != nullptr) return;
  // Pages are kept only while the file is open here: a file opened again
  // may have been changed by anyone in between.
  DropAll();
  size_known_ = false;
  if (handle_) (void)FileClose(handle_);
  handle_ = HFILE();
  next_sequential_ = ~std::uint64_t{0};
}

IoResult FileNode::EnsureHandle() {
  if (handle_) return {};
  const std::string name = open_name_.empty() ? EngineName(system_path_) : open_name_;
  int code = FileOpen(name, read_only_ ? OF_READ : OF_READWRITE, &handle_);
  if (code == kDosAccessDenied && !read_only_) {
    code = FileOpen(name, OF_READ, &handle_);
    if (code == kDosOk) read_only_ = true;
  }
  if (code != kDosOk) {
    handle_ = HFILE();
    return Failure(code);
  }
  return {};
}

IoResult FileNode::EnsureSize() {
  if (size_known_) return {};
  if (IoResult r = EnsureHandle(); !r.ok()) return r;
  std::uint64_t size = 0;
  if (const int code = FileSize(handle_, &size); code != kDosOk) return Failure(code);
  size_ = size;
  reserved_to_ = std::max(reserved_to_, size);
  size_known_ = true;
  return {};
}

bool FileNode::InTransactionView() const {
  return tx_ != nullptr && tx_->owner == CurrentUser();
}

bool FileNode::Direct() const {
  return fresh_ || scratch_ || (!InScope() && tx_ == nullptr);
}

IoResult FileNode::EnterCall() {
  if (!InScope() || Entered(log_.get())) return {};
  const CommitLog* log = log_.get();
  if (Status entered = log_->EnterCall([log] { DropKeptPages(log); }, CurrentMayWrite());
      !entered.ok()) {
    return FromStatus(entered);
  }
  State().entered.push_back(log_);
  return {};
}

FileNode::Page* FileNode::Find(std::uint64_t number) {
  const auto it = pages_.find(number);
  if (it == pages_.end()) return nullptr;
  Page& page = *it->second;
  if (page.in_lru) {
    CacheState& s = State();
    s.lru.splice(s.lru.end(), s.lru, page.lru);
  }
  return &page;
}

FileNode::Page& FileNode::Make(std::uint64_t number) {
  auto page = std::make_unique<Page>();
  Page& made = *page;
  pages_[number] = std::move(page);
  return made;
}

void FileNode::Drop(std::uint64_t number) {
  const auto it = pages_.find(number);
  if (it == pages_.end()) return;
  CacheState& s = State();
  Page& page = *it->second;
  if (page.in_lru) s.lru.erase(page.lru);
  if (page.committed != nullptr || page.changed != nullptr) --s.pages;
  if (page.changed != nullptr) --s.changed_pages;
  pages_.erase(it);
}

// The numbers are collected first because Drop erases from the map being walked.
void FileNode::DropAll() {
  std::vector<std::uint64_t> numbers;
  numbers.reserve(pages_.size());
  for (const auto& [number, page] : pages_)
    numbers.push_back(number);
  for (std::uint64_t number : numbers)
    Drop(number);
}

bool FileNode::EvictClean(std::uint64_t number) {
  const auto it = pages_.find(number);
  if (it == pages_.end()) return true;
  if (it->second->changed != nullptr) return false;
  Drop(number);
  return true;
}

void FileNode::DropClean() {
  std::vector<std::uint64_t> numbers;
  for (auto& [number, page] : pages_) {
    if (page->changed == nullptr) numbers.push_back(number);
  }
  for (std::uint64_t number : numbers)
    Drop(number);
  // Committed bytes of the pages a transaction holds came from the file
  // too; they stay (nobody else can commit while it holds the directory).
  if (tx_ == nullptr) size_known_ = false;
  next_sequential_ = ~std::uint64_t{0};
  Bump();
}

void FileNode::AdoptHandle(HFILE handle) {
  if (handle_) (void)FileClose(handle_);
  handle_ = handle;
  read_only_ = false;
}

void FileNode::MadeAnew() {
  if (tx_ != nullptr) tx_->Forget(this);
  DropAll();
  spilled_.clear();
  size_ = 0;
  size_known_ = true;
  reserved_to_ = 0;
  Bump();
  if (InScope() && !fresh_) {
    fresh_ = true;
    State().fresh.push_back(shared_from_this());
  }
}

void FileNode::Forget() {
  if (tx_ != nullptr) tx_->Forget(this);
  DropAll();
  spilled_.clear();
  size_known_ = false;
  reserved_to_ = 0;
  if (handle_) (void)FileClose(handle_);
  handle_ = HFILE();
  next_sequential_ = ~std::uint64_t{0};
  Bump();
}

// ---- Reading and writing ------------------------------------------------------------

IoResult FileNode::LoadCommitted(std::uint64_t first, std::uint64_t last) {
  const std::uint64_t count = last - first + 1;
  std::vector<std::uint8_t> buffer(count * kPageSize, 0);
  std::uint64_t got = 0;
  if (IoResult r = SystemRead(handle_, first * kPageSize, buffer.data(), buffer.size(), &got);
      !r.ok()) {
    return r;
  }
  CacheState& s = State();
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t number = first + i;
    const std::uint64_t page_at = number * kPageSize;
    Page* page = Find(number);
    if (page == nullptr) page = &Make(number);
    if (page->committed != nullptr) continue;
    if (page->changed == nullptr) ++s.pages;
    page->committed = std::make_unique<PageBytes>();
    const std::uint64_t length = size_ > page_at ? std::min(kPageSize, size_ - page_at) : 0;
    page->committed_length = static_cast<std::uint32_t>(length);
    std::memcpy(page->committed->data(), buffer.data() + i * kPageSize, length);
    if (page->changed == nullptr && !page->in_lru) {
      s.lru.emplace_back(this, number);
      page->lru = std::prev(s.lru.end());
      page->in_lru = true;
    }
  }
  return {};
}

IoResult FileNode::TransactionPage(std::uint64_t number, bool for_write, Page** out) {
  Page* page = Find(number);
  const auto spilled = spilled_.find(number);
  if (page != nullptr && page->changed != nullptr) {
    *out = page;
    return {};
  }
  if (!for_write && spilled == spilled_.end()) {
    *out = page;  // The committed bytes serve (may be null: not loaded).
    return {};
  }
  const std::uint64_t page_at = number * kPageSize;
  if (page_at < size_ && (page == nullptr || page->committed == nullptr)) {
    if (IoResult r = LoadCommitted(number, number); !r.ok()) return r;
    page = Find(number);
  }
  if (page == nullptr) page = &Make(number);
  CacheState& s = State();
  page->changed = std::make_unique<PageBytes>();
  page->changed->fill(0);
  if (page->committed == nullptr) ++s.pages;
  ++s.changed_pages;
  // The committed bytes below the lowest cut of the transaction are its
  // own too; above it the file was cut.
  const std::uint64_t cut = std::min(size_, tx_cut_);
  std::uint32_t length = 0;
  if (page->committed != nullptr && cut > page_at) {
    length =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(page->committed_length, cut - page_at));
    std::memcpy(page->changed->data(), page->committed->data(), length);
  }
  page->changed_length = length;
  page->lo = static_cast<std::uint32_t>(kPageSize);
  page->hi = 0;
  if (spilled != spilled_.end()) {
    const Spilled part = spilled->second;
    if (Status read =
            log_->ReadBack(part.at, std::span(page->changed->data() + part.lo, part.hi - part.lo));
        !read.ok()) {
      page->changed.reset();
      --s.changed_pages;
      if (page->committed == nullptr) --s.pages;
      return FromStatus(read);
    }
    page->lo = part.lo;
    page->hi = part.hi;
    page->changed_length = std::max(page->changed_length, part.hi);
    spilled_.erase(spilled);
  }
  if (page->in_lru) {
    s.lru.erase(page->lru);
    page->in_lru = false;
  }
  tx_->changed_order.emplace_back(weak_from_this(), number);
  *out = page;
  return {};
}

IoResult FileNode::DirectRead(std::uint64_t offset, std::span<std::uint8_t> out,
                              std::uint64_t* arrived) {
  if (IoResult r = EnsureHandle(); !r.ok()) return r;
  return SystemRead(handle_, offset, out.data(), out.size(), arrived);
}

IoResult FileNode::DirectWrite(std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (IoResult r = EnsureHandle(); !r.ok()) return r;
  IoResult written = SystemWrite(handle_, offset, data.data(), data.size());
  // What is kept of those pages would no longer be the file's.
  const std::uint64_t end = offset + data.size();
  for (std::uint64_t number = offset / kPageSize; number <= (end - 1) / kPageSize; ++number) {
    if (Page* page = Find(number); page != nullptr && page->changed == nullptr) Drop(number);
  }
  if (written.ok() && size_known_) size_ = std::max(size_, end);
  if (!written.ok()) size_known_ = false;
  reserved_to_ = std::max(reserved_to_, size_);
  Bump();
  return written;
}

IoResult FileNode::Read(std::uint64_t offset, std::span<std::uint8_t> out, std::uint64_t* arrived) {
  *arrived = 0;
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (out.empty()) return {};
  if (Direct() && !InTransactionView()) {
    if (fresh_) {
      // Written at once, and the size is known.
      std::uint64_t got = 0;
      if (IoResult r = DirectRead(offset, out, &got); !r.ok()) return r;
      *arrived = std::min<std::uint64_t>(got, size_ > offset ? size_ - offset : 0);
      return {};
    }
    return DirectRead(offset, out, arrived);
  }
  if (IoResult r = EnterCall(); !r.ok()) return r;
  if (IoResult r = EnsureHandle(); !r.ok()) return r;
  if (IoResult r = EnsureSize(); !r.ok()) return r;
  const bool own = InTransactionView();
  const std::uint64_t size = own ? tx_size_ : size_;
  if (offset >= size) return {};
  const std::uint64_t end = std::min<std::uint64_t>(offset + out.size(), size);
  const std::uint64_t first = offset / kPageSize;
  const std::uint64_t last = (end - 1) / kPageSize;
  const std::uint64_t cut = own ? std::min(size_, tx_cut_) : size_;
  CacheState& s = State();
  for (std::uint64_t number = first; number <= last; ++number) {
    Page* page = nullptr;
    if (own) {
      if (IoResult r = TransactionPage(number, false, &page); !r.ok()) return r;
    } else {
      page = Find(number);
    }
    const std::uint64_t page_at = number * kPageSize;
    const std::uint8_t* bytes = nullptr;
    std::uint64_t valid = 0;  // Bytes of the page that are the file's (the rest zero).
    if (page != nullptr && own && page->changed != nullptr) {
      bytes = page->changed->data();
      valid = page->changed_length;
      ++s.counters.page_hits;
    } else if (page_at < cut) {
      if (page == nullptr || page->committed == nullptr) {
        std::uint64_t run_end = number;
        while (run_end < last && pages_.count(run_end + 1) == 0)
          ++run_end;
        if (number == next_sequential_ && run_end == last) {
          const std::uint64_t file_last = (size_ - 1) / kPageSize;
          const std::uint64_t ahead = std::min<std::uint64_t>(kReadAheadPages, s.capacity / 4);
          while (run_end < file_last && run_end < last + ahead && pages_.count(run_end + 1) == 0)
            ++run_end;
        }
        if (IoResult r = LoadCommitted(number, run_end); !r.ok()) return r;
        page = Find(number);
      } else {
        ++s.counters.page_hits;
      }
      bytes = page->committed->data();
      valid = std::min<std::uint64_t>(page->committed_length, cut - page_at);
    }
    const std::uint64_t from = std::max(offset, page_at) - page_at;
    const std::uint64_t to = std::min(end, page_at + kPageSize) - page_at;
    if (bytes != nullptr && from < valid) {
      std::memcpy(out.data() + (page_at + from - offset), bytes + from, std::min(to, valid) - from);
    }
  }
  next_sequential_ = last + 1;
  *arrived = end - offset;
  EvictIfFull();
  return {};
}

IoResult FileNode::JoinTransaction() {
  Transaction* tx = nullptr;
  if (IoResult r = WriteTransaction(log_, &tx); !r.ok()) return r;
  if (IoResult r = EnsureSize(); !r.ok()) return r;
  if (tx_ == tx) return {};
  assert(tx_ == nullptr && "a node in two transactions");
  tx_ = tx;
  tx_size_ = size_;
  tx_cut_ = size_;
  tx->nodes.push_back(shared_from_this());
  return {};
}

void FileNode::RecordUndo(std::uint64_t offset, std::size_t length) {
  Transaction& tx = *tx_;
  if (!tx.session_transaction || tx.undo_lost) return;
  Transaction::Undo undo;
  undo.node = this;
  undo.offset = offset;
  undo.size = tx_size_;
  undo.cut = tx_cut_;
  const std::uint64_t end = std::min<std::uint64_t>(offset + length, tx_size_);
  if (end > offset) {
    if (tx.undo_bytes + (end - offset) > kUndoRoom) {
      // FIXME: a call that changes more than the undo room inside a
      // session's transaction cannot be taken back alone when it fails; its
      // changes stay in the transaction (the old engine's behaviour for
      // every call) until the session commits or rolls back.
      tx.undo_lost = true;
      tx.undo.clear();
      tx.undo_bytes = 0;
      return;
    }
    undo.bytes.resize(end - offset);
    std::uint64_t arrived = 0;
    (void)Read(offset, undo.bytes, &arrived);
    tx.undo_bytes += undo.bytes.size();
  }
  tx.undo.push_back(std::move(undo));
}

IoResult FileNode::Write(std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (data.empty()) return {};
  if (Direct()) return DirectWrite(offset, data);
  if (IoResult r = EnterCall(); !r.ok()) return r;
  if (IoResult r = EnsureHandle(); !r.ok()) return r;
  if (read_only_) return Failure(kDosAccessDenied);
  if (IoResult r = JoinTransaction(); !r.ok()) return r;
  RecordUndo(offset, data.size());
  const std::uint64_t end = offset + data.size();
  for (std::uint64_t number = offset / kPageSize; number <= (end - 1) / kPageSize; ++number) {
    Page* page = nullptr;
    if (IoResult r = TransactionPage(number, true, &page); !r.ok()) return r;
    const std::uint64_t page_at = number * kPageSize;
    const auto from = static_cast<std::uint32_t>(std::max(offset, page_at) - page_at);
    const auto to = static_cast<std::uint32_t>(std::min(end, page_at + kPageSize) - page_at);
    std::memcpy(page->changed->data() + from, data.data() + (page_at + from - offset), to - from);
    page->changed_length = std::max(page->changed_length, to);
    page->lo = std::min(page->lo, from);
    page->hi = std::max(page->hi, to);
  }
  tx_size_ = std::max(tx_size_, end);
  Bump();
  CacheState& s = State();
  if (s.changed_pages > s.capacity / 2) {
    if (Status spilled = tx_->Spill(); !spilled.ok()) return FromStatus(spilled);
  }
  EvictIfFull();
  return {};
}

IoResult FileNode::Size(std::uint64_t* size) {
  *size = 0;
  if (Direct() && !InTransactionView()) {
    if (IoResult r = EnsureHandle(); !r.ok()) return r;
    if (fresh_ && size_known_) {
      *size = size_;
      return {};
    }
    if (const int code = FileSize(handle_, size); code != kDosOk) return Failure(code);
    return {};
  }
  if (IoResult r = EnterCall(); !r.ok()) return r;
  if (IoResult r = EnsureSize(); !r.ok()) return r;
  *size = InTransactionView() ? tx_size_ : size_;
  return {};
}

IoResult FileNode::Truncate(std::uint64_t size) {
  if (Direct()) {
    if (IoResult r = EnsureHandle(); !r.ok()) return r;
    const int code = FileSetSize(handle_, size);
    std::vector<std::uint64_t> beyond;
    for (const auto& [number, page] : pages_) {
      if ((number + 1) * kPageSize > size) beyond.push_back(number);
    }
    for (std::uint64_t number : beyond)
      Drop(number);
    size_ = size;
    size_known_ = code == kDosOk;
    Bump();
    return code == kDosOk ? IoResult{} : Failure(code);
  }
  if (IoResult r = EnterCall(); !r.ok()) return r;
  if (IoResult r = EnsureHandle(); !r.ok()) return r;
  if (read_only_) return Failure(kDosAccessDenied);
  if (IoResult r = JoinTransaction(); !r.ok()) return r;
  if (size < tx_size_) RecordUndo(size, tx_size_ - size);
  CacheState& s = State();
  std::vector<std::uint64_t> beyond;
  for (auto& [number, page] : pages_) {
    const std::uint64_t page_at = number * kPageSize;
    if (page->changed == nullptr) continue;
    if (page_at >= size) {
      beyond.push_back(number);
    } else if (page_at + page->changed_length > size) {
      const auto keep = static_cast<std::uint32_t>(size - page_at);
      std::fill(page->changed->begin() + keep, page->changed->end(), std::uint8_t{0});
      page->changed_length = keep;
      page->hi = std::min(page->hi, keep);
      page->lo = std::min(page->lo, page->hi);
    }
  }
  for (std::uint64_t number : beyond) {
    Page& page = *pages_.at(number);
    if (page.committed == nullptr) {
      Drop(number);
      continue;
    }
    page.changed.reset();
    --s.changed_pages;
    s.lru.emplace_back(this, number);
    page.lru = std::prev(s.lru.end());
    page.in_lru = true;
  }
  for (auto it = spilled_.lower_bound(size / kPageSize); it != spilled_.end();) {
    const std::uint64_t page_at = it->first * kPageSize;
    if (page_at >= size) {
      it = spilled_.erase(it);
      continue;
    }
    it->second.hi =
        std::min<std::uint32_t>(it->second.hi, static_cast<std::uint32_t>(size - page_at));
    it->second.lo = std::min(it->second.lo, it->second.hi);
    ++it;
  }
  tx_size_ = size;
  tx_cut_ = std::min(tx_cut_, size);
  Bump();
  return {};
}

IoResult FileNode::Flush() {
  if (tx_ != nullptr || !handle_) return {};
  if (const int code = FileFlush(handle_); code != kDosOk) return Failure(code);
  return {};
}

void FileNode::EndTransaction() {
  CacheState& s = State();
  for (auto& [number, page] : pages_) {
    if (page->changed == nullptr) continue;
    page->changed.reset();
    --s.changed_pages;
    if (page->committed == nullptr) {
      --s.pages;
    } else if (!page->in_lru) {
      s.lru.emplace_back(this, number);
      page->lru = std::prev(s.lru.end());
      page->in_lru = true;
    }
  }
  std::erase_if(pages_, [](const auto& entry) {
    return entry.second->committed == nullptr && entry.second->changed == nullptr;
  });
  spilled_.clear();
  tx_ = nullptr;
  tx_size_ = tx_cut_ = size_;
  Bump();
  if (openers_.empty()) {
    DropAll();
    size_known_ = false;
    if (handle_) (void)FileClose(handle_);
    handle_ = HFILE();
  }
}

// ---- Transactions ---------------------------------------------------------------------

void Transaction::Forget(FileNode* node) {
  node->EndTransaction();
  std::erase_if(nodes, [node](const std::shared_ptr<FileNode>& n) { return n.get() == node; });
}

Status Transaction::Spill() {
  CacheState& s = State();
  const std::size_t target = s.capacity / 4;
  FrameBuilder frame;
  struct Victim {
    std::shared_ptr<FileNode> node;
    std::uint64_t number;
    std::size_t at;  // Of its bytes in the frame body.
  };
  std::vector<Victim> victims;
  std::size_t left = s.changed_pages;
  while (left > target && !changed_order.empty()) {
    auto [weak, number] = changed_order.front();
    changed_order.pop_front();
    std::shared_ptr<FileNode> node = weak.lock();
    if (node == nullptr || node->tx_ != this) continue;
    const auto it = node->pages_.find(number);
    if (it == node->pages_.end() || it->second->changed == nullptr) continue;
    const FileNode::Page& page = *it->second;
    if (page.hi > page.lo) {
      const std::size_t at =
          frame.Write(node->system_path_, number * kPageSize + page.lo,
                      std::span(page.changed->data() + page.lo, page.hi - page.lo));
      victims.push_back({std::move(node), number, at});
    } else {
      victims.push_back({std::move(node), number, std::size_t{0}});
    }
    --left;
  }
  if (victims.empty()) return Status::Ok();
  std::uint64_t body_at = 0;
  if (!frame.empty()) QUIL_RETURN_IF_ERROR(log->AppendSpill(id, frame, &body_at));
  for (Victim& victim : victims) {
    FileNode& node = *victim.node;
    FileNode::Page& page = *node.pages_.at(victim.number);
    if (page.hi > page.lo) {
      node.spilled_[victim.number] = {body_at + victim.at, page.lo, page.hi};
    }
    page.changed.reset();
    --s.changed_pages;
    ++s.counters.spilled_pages;
    if (page.committed == nullptr) {
      --s.pages;
      node.pages_.erase(victim.number);
    } else {
      s.lru.emplace_back(&node, victim.number);
      page.lru = std::prev(s.lru.end());
      page.in_lru = true;
    }
  }
  return Status::Ok();
}

void Transaction::RollbackCall() {
  if (undo_lost) {
    undo_lost = false;
    return;
  }
  std::vector<Undo> taken = std::move(undo);
  undo.clear();
  undo_bytes = 0;
  const bool was = session_transaction;
  session_transaction = false;  // No undo of the undo.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    FileNode& node = *it->node;
    if (node.tx_ != this) continue;
    if (!it->bytes.empty()) (void)node.Write(it->offset, it->bytes);
    if (node.tx_size_ > it->size) (void)node.Truncate(it->size);
    node.tx_size_ = it->size;
    node.tx_cut_ = it->cut;
  }
  session_transaction = was;
}

void Transaction::Rollback() {
  for (const std::shared_ptr<FileNode>& node : nodes) {
    if (node->tx_ == this) node->EndTransaction();
  }
  nodes.clear();
  if (log->end() > first_frame) log->Discard(first_frame);
  log->EndWrite();
}

Status Transaction::Commit(Durability durability) {
  std::sort(nodes.begin(), nodes.end(),
            [](const auto& a, const auto& b) { return a->system_path_ < b->system_path_; });
  std::erase_if(nodes, [this](const std::shared_ptr<FileNode>& n) { return n->tx_ != this; });
  if (nodes.empty() && replaces.empty() && deletes.empty()) {
    log->EndWrite();
    return Status::Ok();
  }
  const auto fail = [&](std::string_view text, const std::string& path) {
    return Status::IoError(kStatusTransactionError, FillName(text, path));
  };
  const std::string_view disk_full = session_transaction ? msg::kTxDiskFullKept : msg::kTxDiskFull;
  const std::string_view write_error =
      session_transaction ? msg::kTxWriteErrorKept : msg::kTxWriteError;

  // The frame: per file its lowest cut, its changed bytes, its new size.
  FrameBuilder frame;
  for (const std::shared_ptr<FileNode>& node : nodes) {
    const std::uint64_t cut = std::min(node->size_, node->tx_cut_);
    if (cut < node->size_) frame.Size(node->system_path_, cut);
    std::vector<std::uint64_t> numbers;
    for (const auto& [number, page] : node->pages_) {
      if (page->changed != nullptr && page->hi > page->lo) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    for (std::uint64_t number : numbers) {
      const FileNode::Page& page = *node->pages_.at(number);
      frame.Write(node->system_path_, number * kPageSize + page.lo,
                  std::span(page.changed->data() + page.lo, page.hi - page.lo));
    }
    if (node->tx_size_ != node->size_ || cut < node->size_) {
      frame.Size(node->system_path_, node->tx_size_);
    }
  }
  for (const auto& [from, to] : replaces)
    frame.Rename(from, to);
  for (const std::string& path : deletes)
    frame.Delete(path);

  // Room on the disk for what the files gain, before the commit point.
  for (const std::shared_ptr<FileNode>& node : nodes) {
    if (node->tx_size_ <= node->reserved_to_) continue;
    const std::uint64_t to = node->tx_size_ + kReserveStep;
    const int code = FileReserve(node->handle_, node->size_, to - node->size_);
    if (code == kDosInvalidFunction) {
      // No reservation on this file system: the free space must do.
      std::uint64_t free = 0;
      if (DiskFree(EngineName(DirectoryOf(node->system_path_)), &free) == kDosOk &&
          free < node->tx_size_ - node->size_ + kReserveStep) {
        return fail(disk_full, node->system_path_);
      }
    } else if (code == kDosDiskWriteError) {
      return fail(disk_full, node->system_path_);
    } else if (code != kDosOk) {
      return fail(write_error, node->system_path_);
    }
    node->reserved_to_ = to;
  }
  // The files that take the place of others are whole on the disk first.
  if (durability == Durability::kFull) {
    for (const auto& [from, to] : replaces) {
      HFILE file;
      if (FileOpen(EngineName(from), OF_READ, &file) != kDosOk) {
        return fail(write_error, from);
      }
      const int code = FileFlush(file);
      (void)FileClose(file);
      if (code != kDosOk) return fail(write_error, from);
    }
  }

  const std::string log_name = log->directory() + CommitLog::kFileName;
  if (Status locked = log->LockForCommit(); !locked.ok()) {
    if (locked.io_code() == kStatusLocked) return locked;
    return fail(locked.io_code() == kDosDiskWriteError ? disk_full : write_error, log_name);
  }
  if (Status committed = log->AppendCommit(id, first_frame, frame, durability); !committed.ok()) {
    return fail(committed.io_code() == kDosDiskWriteError ? disk_full : write_error, log_name);
  }

  // Committed. Now into the files; what fails here the next look at the
  // log finishes (the header still says so).
  bool applied = true;
  std::vector<std::uint8_t> run;
  for (const std::shared_ptr<FileNode>& node : nodes) {
    FileNode& n = *node;
    const std::uint64_t cut = std::min(n.size_, n.tx_cut_);
    if (cut < n.size_ && FileSetSize(n.handle_, cut) != kDosOk) applied = false;
    // How far the writes reach: a file that only grew by them has its new
    // size without being told.
    std::uint64_t written_to = cut;
    for (const auto& [number, part] : n.spilled_) {
      std::vector<std::uint8_t> bytes(part.hi - part.lo);
      if (!log->ReadBack(part.at, bytes).ok() ||
          !SystemWrite(n.handle_, number * kPageSize + part.lo, bytes.data(), bytes.size()).ok()) {
        applied = false;
      }
      written_to = std::max<std::uint64_t>(written_to, number * kPageSize + part.hi);
    }
    std::vector<std::uint64_t> numbers;
    for (const auto& [number, page] : n.pages_) {
      if (page->changed != nullptr && page->hi > page->lo) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    // Pages that follow each other go in one write.
    for (std::size_t i = 0; i < numbers.size();) {
      const FileNode::Page* page = n.pages_.at(numbers[i]).get();
      const std::uint64_t start = numbers[i] * kPageSize + page->lo;
      run.assign(page->changed->data() + page->lo, page->changed->data() + page->hi);
      std::size_t j = i;
      while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1 &&
             n.pages_.at(numbers[j])->hi == kPageSize && n.pages_.at(numbers[j + 1])->lo == 0) {
        ++j;
        const FileNode::Page* next = n.pages_.at(numbers[j]).get();
        run.insert(run.end(), next->changed->data(), next->changed->data() + next->hi);
      }
      if (!SystemWrite(n.handle_, start, run.data(), run.size()).ok()) applied = false;
      written_to = std::max<std::uint64_t>(written_to, start + run.size());
      i = j + 1;
    }
    if ((n.tx_size_ != n.size_ || cut < n.size_) && written_to != n.tx_size_) {
      if (FileSetSize(n.handle_, n.tx_size_) != kDosOk) applied = false;
    }
  }
  // The committed pages become what the transaction's were.
  CacheState& s = State();
  for (const std::shared_ptr<FileNode>& node : nodes) {
    FileNode& n = *node;
    for (const auto& [number, part] : n.spilled_) {
      if (n.pages_.count(number) != 0 && n.pages_.at(number)->changed == nullptr) n.Drop(number);
    }
    const std::uint64_t cut = std::min(n.size_, n.tx_cut_);
    for (auto& [number, page] : n.pages_) {
      if (page->changed == nullptr) {
        // Past the lowest cut the file lost what it had.
        const std::uint64_t page_at = number * kPageSize;
        if (page->committed != nullptr && page_at + page->committed_length > cut) {
          const auto keep = static_cast<std::uint32_t>(cut > page_at ? cut - page_at : 0);
          std::fill(page->committed->begin() + keep, page->committed->end(), std::uint8_t{0});
          page->committed_length = keep;
        }
        continue;
      }
      page->committed = std::move(page->changed);
      page->committed_length = page->changed_length;
      --s.changed_pages;
      s.lru.emplace_back(&n, number);
      page->lru = std::prev(s.lru.end());
      page->in_lru = true;
    }
    n.size_ = n.tx_size_;
    n.size_known_ = true;
    n.spilled_.clear();
    n.tx_ = nullptr;
    n.Bump();
  }
  // The file-level changes, in the order queued.
  for (const auto& [from, to] : replaces) {
    if (FileReplace(EngineName(from), EngineName(to)) != kDosOk) applied = false;
    NodeFor(from)->Forget();
    NodeFor(to)->Forget();
  }
  for (const std::string& path : deletes) {
    (void)FileDelete(EngineName(path));
    NodeFor(path)->Forget();
  }
  if (!replaces.empty() || !deletes.empty()) {
    std::set<std::string> directories;
    for (const auto& [from, to] : replaces)
      directories.insert(DirectoryOf(to));
    for (const std::string& path : deletes)
      directories.insert(DirectoryOf(path));
    for (const std::string& directory : directories)
      (void)DirFlush(EngineName(directory));
  }
  for (const std::shared_ptr<FileNode>& node : nodes) {
    if (node->openers_.empty()) node->EndTransaction();
  }
  nodes.clear();
  // A write that failed after the commit point is tried again from the log
  // at once; what still fails the next look at the log finishes.
  if (!applied) applied = log->Replay().ok();
  if (applied) (void)log->Applied();
  log->EndWrite();
  if (log->WantsCheckpoint()) (void)log->Checkpoint(durability);
  EvictIfFull();
  return Status::Ok();
}

// ---- The node map, scopes and sessions ----------------------------------------------

std::shared_ptr<FileNode> NodeFor(const std::string& spelled_path) {
  // A name relative to the current directory: the node is the file's, not
  // the spelling's, and its commit log lies beside the file -- never in
  // whatever directory the process runs in.
  std::string system_path = spelled_path;
  if (system_path.empty() || system_path[0] != '/') {
    std::error_code error;
    system_path = std::filesystem::absolute(system_path, error).string();
  }
  CacheState& s = State();
  // Forget nodes nobody uses and that keep no pages.
  for (auto it = s.nodes.begin(); it != s.nodes.end();) {
    if (it->second.use_count() == 1 && !it->second->has_pages() && !it->second->has_openers()) {
      it = s.nodes.erase(it);
    } else {
      ++it;
    }
  }
  auto& node = s.nodes[system_path];
  if (!node)
    node = std::make_shared<FileNode>(system_path, CommitLog::Of(DirectoryOf(system_path)));
  return node;
}

void EnterScope() {
  ++State().depth;
}

namespace {

// Ends the call's own transactions (committed when `commit`), and the
// call's part of the sessions' transactions.
Status EndCallTransactions(bool commit, bool keep_scope) {
  CacheState& s = State();
  // A call that must run again keeps nothing it did.
  if (frame::RunAgainAsked()) commit = false;
  Status first;
  std::vector<Transaction*> ending;
  for (auto& [log, tx] : s.transactions)
    ending.push_back(tx.get());
  for (Transaction* tx : ending) {
    if (tx->session_transaction) {
      if (commit) {
        tx->undo.clear();
        tx->undo_bytes = 0;
        tx->undo_lost = false;
      } else {
        tx->RollbackCall();
      }
      continue;
    }
    Status outcome;
    if (commit) outcome = tx->Commit(DurabilityOf(tx->owner));
    if (!commit || !outcome.ok()) tx->Rollback();
    if (!outcome.ok() && first.ok()) first = outcome;
    EraseTransaction(tx);
  }
  (void)keep_scope;
  return first;
}

}  // namespace

Status LeaveScope(bool commit) {
  CacheState& s = State();
  assert(s.depth > 0);
  if (s.depth > 1) {
    --s.depth;
    return Status::Ok();
  }
  // A call that must run again keeps nothing it did.
  if (frame::RunAgainAsked()) commit = false;
  Status outcome = EndCallTransactions(commit, false);
  // Files made anew in the call are whole on the disk at its end.
  std::vector<std::shared_ptr<FileNode>> fresh = std::move(s.fresh);
  s.fresh.clear();
  for (const std::shared_ptr<FileNode>& node : fresh) {
    if (commit && DurabilityOf(CurrentUser()) == Durability::kFull) (void)node->Flush();
    node->fresh_ = false;
    node->size_known_ = false;
  }
  std::vector<std::shared_ptr<CommitLog>> exclusive = std::move(s.exclusive);
  s.exclusive.clear();
  for (const std::shared_ptr<CommitLog>& log : exclusive) {
    (void)log->Checkpoint(Durability::kFull);
    log->EndExclusive();
  }
  std::vector<std::shared_ptr<CommitLog>> entered = std::move(s.entered);
  s.entered.clear();
  for (const std::shared_ptr<CommitLog>& log : entered)
    log->LeaveCall();
  --s.depth;
  return outcome;
}

bool InScope() {
  return State().depth > 0;
}

int ScopeDepth() {
  return State().depth;
}

Status CommitSession(frame::Handle session) {
  CacheState& s = State();
  std::vector<Transaction*> mine;
  for (auto& [log, tx] : s.transactions) {
    if (tx->owner == session && tx->session_transaction) mine.push_back(tx.get());
  }
  for (Transaction* tx : mine) {
    // FIXME: a session's transaction over files of several directories
    // commits directory by directory; a crash between two of them keeps
    // the first committed. One log per directory has no commit point for
    // both.
    QUIL_RETURN_IF_ERROR(tx->Commit(DurabilityOf(session)));
    EraseTransaction(tx);
  }
  return Status::Ok();
}

void RollbackSession(frame::Handle session) {
  CacheState& s = State();
  std::vector<Transaction*> mine;
  for (auto& [log, tx] : s.transactions) {
    if (tx->owner == session && tx->session_transaction) mine.push_back(tx.get());
  }
  for (Transaction* tx : mine) {
    tx->Rollback();
    EraseTransaction(tx);
  }
}

bool SessionHasChanges(frame::Handle session) {
  for (auto& [log, tx] : State().transactions) {
    if (tx->owner == session) return true;
  }
  return false;
}

Status BeginExclusive(const std::string& system_directory) {
  // Work that replaces files (pack, reindex) is writing: a session that
  // reads only neither makes the log nor takes a checkpoint for it.
  if (!CurrentMayWrite()) return Status::IoError(kDosAccessDenied, IoErrorText(kDosAccessDenied));
  std::shared_ptr<CommitLog> log = CommitLog::Of(system_directory);
  CacheState& s = State();
  for (const auto& held : s.exclusive) {
    if (held == log) return Status::Ok();
  }
  QUIL_RETURN_IF_ERROR(log->BeginExclusive());
  s.exclusive.push_back(std::move(log));
  return Status::Ok();
}

void EndExclusive(const std::string& system_directory) {
  std::shared_ptr<CommitLog> log = CommitLog::Of(system_directory);
  CacheState& s = State();
  const auto it = std::find(s.exclusive.begin(), s.exclusive.end(), log);
  if (it == s.exclusive.end()) return;
  s.exclusive.erase(it);
  (void)log->Checkpoint(Durability::kFull);
  log->EndExclusive();
}

namespace {

IoResult QueueFor(const std::string& path, Transaction** tx) {
  std::shared_ptr<CommitLog> log = CommitLog::Of(DirectoryOf(path));
  if (InScope() && !Entered(log.get())) {
    const CommitLog* raw = log.get();
    if (Status entered = log->EnterCall([raw] { DropKeptPages(raw); }, CurrentMayWrite());
        !entered.ok()) {
      return FromStatus(entered);
    }
    State().entered.push_back(log);
  }
  return WriteTransaction(log, tx);
}

}  // namespace

Status QueueReplace(const std::string& from, const std::string& to) {
  Transaction* tx = nullptr;
  if (IoResult r = QueueFor(to, &tx); !r.ok()) return Status::IoError(r.code, r.text);
  tx->replaces.emplace_back(from, to);
  return Status::Ok();
}

Status QueueDelete(const std::string& path) {
  Transaction* tx = nullptr;
  if (IoResult r = QueueFor(path, &tx); !r.ok()) return Status::IoError(r.code, r.text);
  tx->deletes.push_back(path);
  return Status::Ok();
}

Status CommitCallNow() {
  return EndCallTransactions(true, true);
}

Status ReplaceFile(const std::string& from, const std::string& to) {
  if (InScope()) {
    QUIL_RETURN_IF_ERROR(QueueReplace(from, to));
    return CommitCallNow();
  }
  NodeFor(from)->Forget();
  NodeFor(to)->Forget();
  if (const int code = FileReplace(EngineName(from), EngineName(to)); code != kDosOk) {
    return Status::IoError(code, IoErrorText(code));
  }
  return Status::Ok();
}

Status FinishInterruptedCommits(const std::string& system_directory) {
  std::shared_ptr<CommitLog> log = CommitLog::Of(system_directory);
  if (InScope() && Entered(log.get())) return Status::Ok();
  const CommitLog* raw = log.get();
  QUIL_RETURN_IF_ERROR(log->EnterCall([raw] { DropKeptPages(raw); }, CurrentMayWrite()));
  if (InScope()) {
    State().entered.push_back(std::move(log));  // Let go at the end of the call.
  } else {
    log->LeaveCall();
  }
  return Status::Ok();
}

StatusOr<bool> LeftUnfinished(const std::string& system_directory) {
  return CommitLog::Of(system_directory)->LeftUnfinished();
}

void SetDurability(frame::Handle session, Durability durability) {
  State().durability[session] = durability;
}

Durability DurabilityOf(frame::Handle session) {
  const auto& durability = State().durability;
  const auto it = durability.find(session);
  return it == durability.end() ? Durability::kFull : it->second;
}

PageCacheCounters& CacheCounters() {
  return State().counters;
}

void SetPageCacheCapacity(std::size_t pages) {
  State().capacity = std::max<std::size_t>(pages, 16);
  EvictIfFull();
}

std::size_t PageCacheCapacity() {
  return State().capacity;
}

// Held pages stay, so no change is lost; later reads fetch the rest from the file again.
void DropCleanPages() {
  for (auto& [path, node] : State().nodes)
    node->DropClean();
}

}  // namespace quil::storage
