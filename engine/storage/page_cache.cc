/*
 * Keeps file contents in pages shared by all openers of a path and, inside a scope, holds writes
 * back until a later write-back. Reads and writes in a scope first check the file's size and time
 * stamp once per epoch, then work on pages found, made or loaded here; outside a scope they go
 * straight to the system after held pages are written. One global state ties the nodes together: a
 * use order for eviction, and an order of last changes that write-back follows across files.
 * Callers must enter a scope before relying on the cache, and leaving it writes nothing by itself.
 */
#include "storage/page_cache.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <utility>

#include "storage/block_file.h"

namespace quil::storage {

// A held page has exactly one entry in held_order, under its sequence; a clean page has none. The
// lru member is the page's own list entry, so a use or a drop needs no search.
struct FileNode::Page {
  std::array<std::uint8_t, kPageSize> bytes{};  // Zero past `length`.
  std::uint32_t length = 0;                     // Bytes of the file in this page.
  bool held = false;                            // Changed and not yet written.
  std::uint64_t sequence = 0;                   // Of the last change, while held.
  std::list<std::pair<FileNode*, std::uint64_t>>::iterator lru;
};

namespace {

constexpr std::uint64_t kPageSize = FileNode::kPageSize;
// Upper limit of pages read beyond a sequential request; a small cache lowers it further in Read.
constexpr std::uint64_t kReadAheadPages = 16;

// Both orders store plain FileNode pointers, so a node has to remove its entries before it dies.
// pages counts the pages of all nodes together and equals the length of lru.
struct CacheState {
  std::map<std::string, std::shared_ptr<FileNode>> nodes;
  // Oldest use first.
  std::list<std::pair<FileNode*, std::uint64_t>> lru;
  // Held pages by the sequence number of their last change.
  std::map<std::uint64_t, std::pair<FileNode*, std::uint64_t>> held_order;
  std::uint64_t next_sequence = 1;
  std::uint64_t next_generation = 1;
  // EnterScope raises this before anything can be validated, which leaves 0 free to mean "not
  // validated" in a node.
  std::uint64_t epoch = 0;
  int depth = 0;
  std::size_t capacity = 4096;
  std::size_t pages = 0;
  PageCacheCounters counters;
};

CacheState& State() {
  static CacheState* state = new CacheState();  // Never destroyed: objects may outlive statics.
  return *state;
}

// The second result field is true only when the seek itself failed; failed reads and writes report
// false there.
IoResult Seek(HFILE handle, std::uint64_t offset) {
  std::uint64_t at = 0;
  const int code = FileSeek(handle, static_cast<std::int64_t>(offset), FILE_BEGIN, &at);
  return {code, code != kDosOk};
}

// Reaching the end of the file is a success with *got below count, so callers must look at *got or
// have cleared the buffer beforehand.
IoResult SystemRead(HFILE handle, std::uint64_t offset, std::uint8_t* out, std::uint64_t count,
                    std::uint64_t* got) {
  *got = 0;
  if (count == 0) return {};
  if (IoResult r = Seek(handle, offset); !r.ok()) return r;
  while (*got < count) {
    // The system call takes a 32-bit count, so larger transfers go in pieces of at most 1 GiB.
    const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - *got, 1u << 30));
    std::uint32_t done = 0;
    ++State().counters.system_reads;
    if (const int code = FileRead(handle, out + *got, chunk, &done); code != kDosOk) {
      return {code, false};
    }
    if (done == 0) break;
    *got += done;
  }
  return {};
}

IoResult SystemWrite(HFILE handle, std::uint64_t offset, const std::uint8_t* data,
                     std::uint64_t count) {
  if (count == 0) return {};
  if (IoResult r = Seek(handle, offset); !r.ok()) return r;
  std::uint64_t written = 0;
  while (written < count) {
    const auto chunk =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count - written, 1u << 30));
    std::uint32_t done = 0;
    ++State().counters.system_writes;
    if (const int code = FileWrite(handle, data + written, chunk, &done); code != kDosOk) {
      return {code, false};
    }
    written += done;
  }
  return {};
}

// Drops the least recently used clean pages until the capacity is met. With capacity 4 and pages A
// to F, A oldest and held, A moves to the end, B and C go, and D E F A remain. The cache stays
// above capacity if too many pages are held.
void EvictIfFull() {
  CacheState& s = State();
  // A held page cannot go; it moves to the recent end, so that the next
  // eviction does not walk past it again (up to half the cache may be held,
  // and every miss evicts).
  std::size_t left = s.lru.size();
  // The counter left ends the walk after one pass over the original entries; held pages moved to
  // the end would otherwise be met again without end.
  for (auto it = s.lru.begin(); s.pages > s.capacity && it != s.lru.end() && left > 0; --left) {
    auto [node, number] = *it;
    const auto next = std::next(it);  // Drop() erases the entry `it` came from.
    if (!node->EvictClean(number)) s.lru.splice(s.lru.end(), s.lru, it);
    it = next;
  }
}

}  // namespace

FileNode::FileNode(std::string system_path) : system_path_(std::move(system_path)) {
  Bump();
}

// Takes this node's entries out of the global orders, which would otherwise point to a dead
// object. Changes still held are discarded, not written.
FileNode::~FileNode() {
  DropAll();
}

// The counter is shared by all nodes, so a new generation differs from every earlier one of this
// or another file.
void FileNode::Bump() {
  generation_ = State().next_generation++;
}

void FileNode::AddOpener(BlockFile* file) {
  if (std::find(openers_.begin(), openers_.end(), file) == openers_.end()) {
    openers_.push_back(file);
  }
}

// With pages still held nothing is dropped, because DropAll would lose their unwritten changes.
void FileNode::RemoveOpener(BlockFile* file) {
  std::erase(openers_, file);
  // Pages are kept only while the file is open here: a file opened again
  // may have been changed by anyone in between.
  if (openers_.empty() && held_count_ == 0) {
    DropAll();
    Unvalidate();
  }
}

// Any open, writable handle will do for held pages, whichever opener made the change. Null means
// that nobody can write them now.
BlockFile* FileNode::Writer() const {
  for (BlockFile* file : openers_) {
    if (file->handle_ && !file->read_only_) return file;
  }
  return nullptr;
}

// Also true when the given file cannot write itself, as long as no other opener can.
bool FileNode::IsLastWriter(const BlockFile* file) const {
  for (const BlockFile* other : openers_) {
    if (other != file && other->handle_ && !other->read_only_) return false;
  }
  return true;
}

// A hit counts as a use and moves the page to the recent end; code that only asks whether a page
// exists looks in pages_ directly and leaves the order alone.
FileNode::Page* FileNode::Find(std::uint64_t number) {
  const auto it = pages_.find(number);
  if (it == pages_.end()) return nullptr;
  CacheState& s = State();
  s.lru.splice(s.lru.end(), s.lru, it->second->lru);
  return it->second.get();
}

// The number must not be in pages_ yet, or the replaced page would leave its lru entry behind. The
// new page is zeroed, clean and of length 0. Nothing is evicted here, so the caller has to call
// EvictIfFull when it no longer needs its page pointers.
FileNode::Page& FileNode::Make(std::uint64_t number) {
  CacheState& s = State();
  auto page = std::make_unique<Page>();
  s.lru.emplace_back(this, number);
  page->lru = std::prev(s.lru.end());
  Page& made = *page;
  pages_[number] = std::move(page);
  ++s.pages;
  return made;
}

// Removes the page from every structure that knows it. A held page loses its change, so callers
// that must keep changes test held first.
void FileNode::Drop(std::uint64_t number) {
  const auto it = pages_.find(number);
  if (it == pages_.end()) return;
  CacheState& s = State();
  Page& page = *it->second;
  if (page.held) {
    s.held_order.erase(page.sequence);
    --held_count_;
  }
  s.lru.erase(page.lru);
  pages_.erase(it);
  --s.pages;
}

// False means only that the page is held; a page already gone counts as evicted.
bool FileNode::EvictClean(std::uint64_t number) {
  const auto it = pages_.find(number);
  if (it == pages_.end()) return true;
  if (it->second->held) return false;
  Drop(number);
  return true;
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

void FileNode::DropClean() {
  std::vector<std::uint64_t> numbers;
  for (const auto& [number, page] : pages_) {
    if (!page->held) numbers.push_back(number);
  }
  for (std::uint64_t number : numbers)
    Drop(number);
}

// No page has the highest number, so the next read cannot pass for a sequential one and starts no
// read-ahead.
void FileNode::Unvalidate() {
  validated_epoch_ = 0;
  next_sequential_ = ~std::uint64_t{0};
}

// Discards unwritten changes as well; the new generation marks the contents as different from what
// was seen before.
void FileNode::Forget() {
  DropAll();
  Unvalidate();
  Bump();
}

// A page changed again moves to the end of the write order: changes to pages 5, 6 and 5 give the
// order 6, 5. Callers change the bytes first and then call this for each changed page.
void FileNode::MarkHeld(std::uint64_t number, Page& page) {
  CacheState& s = State();
  if (page.held) {
    s.held_order.erase(page.sequence);
  } else {
    page.held = true;
    ++held_count_;
  }
  page.sequence = s.next_sequence++;
  s.held_order.emplace(page.sequence, std::make_pair(this, number));
}

// The page stays cached as a clean one, which makes it evictable again.
void FileNode::Release(Page& page) {
  if (!page.held) return;
  State().held_order.erase(page.sequence);
  page.held = false;
  --held_count_;
}

// Called after this program's own writes too, so that Validate does not take them for changes from
// outside. Date and time share one 32-bit value, date in the upper half. If either query fails,
// the old values stay untouched.
IoResult FileNode::Stamp(HFILE handle) {
  std::uint64_t size = 0;
  if (const int code = FileSize(handle, &size); code != kDosOk) return {code, false};
  WORD date = 0, time = 0;
  if (const int code = FileGetDateTime(handle, &date, &time); code != kDosOk) return {code, false};
  os_size_ = size;
  stamp_ = std::uint32_t{date} << 16 | time;
  validated_epoch_ = State().epoch;
  return {};
}

// Asks the system once per epoch; later calls in the same outermost scope return at once, so
// outside changes made meanwhile go unnoticed until the next one.
IoResult FileNode::Validate(HFILE handle) {
  if (validated_epoch_ != 0 && validated_epoch_ == State().epoch) return {};
  const std::uint64_t old_size = os_size_;
  const std::uint32_t old_stamp = stamp_;
  const bool known = validated_epoch_ != 0;
  if (IoResult r = Stamp(handle); !r.ok()) return r;
  if (!known || os_size_ != old_size || stamp_ != old_stamp) {
    // Another program may have changed the file: nothing kept is trusted.
    DropClean();
    // With held pages size_ may include growth the system does not know yet, so the system's size
    // must not replace it.
    if (held_count_ == 0) size_ = os_size_;
    if (known) Bump();
  }
  if (held_count_ == 0) size_ = os_size_;
  return {};
}

// Reads pages first to last in one request. Page lengths follow size_, not the bytes received:
// where held pages have extended the file past its end on disk, the missing bytes come out as
// zeros.
IoResult FileNode::Load(HFILE handle, std::uint64_t first, std::uint64_t last) {
  const std::uint64_t count = last - first + 1;
  std::vector<std::uint8_t> buffer(count * kPageSize, 0);
  std::uint64_t got = 0;
  if (IoResult r = SystemRead(handle, first * kPageSize, buffer.data(), buffer.size(), &got);
      !r.ok()) {
    return r;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t number = first + i;
    // A page already cached may hold newer, unwritten bytes, so the copy from disk must not
    // replace it.
    if (pages_.count(number) != 0) continue;
    const std::uint64_t page_at = number * kPageSize;
    Page& page = Make(number);
    const std::uint64_t length = size_ > page_at ? std::min(kPageSize, size_ - page_at) : 0;
    page.length = static_cast<std::uint32_t>(length);
    std::memcpy(page.bytes.data(), buffer.data() + i * kPageSize, length);
  }
  return {};  // The caller evicts once it has used the pages.
}

// The output is zeroed first, so whatever lies past the end of the file reads as zeros, and
// *arrived tells how much is real. A read starting at or past the end succeeds with 0.
IoResult FileNode::Read(HFILE handle, std::uint64_t offset, std::span<std::uint8_t> out,
                        std::uint64_t* arrived) {
  *arrived = 0;
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (out.empty()) return {};
  if (!InScope()) {
    // The direct read bypasses the pages, so held changes must reach the file first.
    if (has_held()) {
      if (IoResult r = WriteBack(handle); !r.ok()) return r;
    }
    return SystemRead(handle, offset, out.data(), out.size(), arrived);
  }
  if (IoResult r = Validate(handle); !r.ok()) return r;
  if (offset >= size_) return {};
  const std::uint64_t end = std::min<std::uint64_t>(offset + out.size(), size_);
  const std::uint64_t first = offset / kPageSize;
  const std::uint64_t last = (end - 1) / kPageSize;
  for (std::uint64_t number = first; number <= last; ++number) {
    Page* page = Find(number);
    if (page == nullptr) {
      // Neighbouring absent pages are fetched together, up to the next cached one.
      std::uint64_t run_end = number;
      while (run_end < last && pages_.count(run_end + 1) == 0)
        ++run_end;
      // Reads ahead only if the missing run starts right after the previous read's last page and
      // reaches the end of this request. After a read ending in page 9, a request for pages 10 and
      // 11 with neither cached loads 10 to 27 at capacity 4096, if the file is that long and none
      // of them is cached.
      if (number == next_sequential_ && run_end == last) {
        const std::uint64_t file_last = (size_ - 1) / kPageSize;
        const std::uint64_t ahead = std::min<std::uint64_t>(kReadAheadPages, State().capacity / 4);
        while (run_end < file_last && run_end < last + ahead && pages_.count(run_end + 1) == 0) {
          ++run_end;
        }
      }
      if (IoResult r = Load(handle, number, run_end); !r.ok()) return r;
      page = Find(number);
      if (page == nullptr) return {kDosNotEnoughMemory, false};
    } else {
      // Pages loaded for an earlier page of the same request count as hits too.
      ++State().counters.page_hits;
    }
    const std::uint64_t page_at = number * kPageSize;
    const std::uint64_t from = std::max(offset, page_at);
    const std::uint64_t to = std::min(end, page_at + kPageSize);
    std::memcpy(out.data() + (from - offset), page->bytes.data() + (from - page_at), to - from);
  }
  next_sequential_ = last + 1;
  *arrived = end - offset;
  // Evicting before the copy loop is done could remove pages this request still needs.
  EvictIfFull();
  return {};
}

// In a scope the data only reaches the pages, which become held; the file changes at write-back.
IoResult FileNode::Write(HFILE handle, std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (data.empty()) return {};
  if (!InScope()) {
    if (has_held()) {
      if (IoResult r = WriteBack(handle); !r.ok()) return r;
    }
    const IoResult r = SystemWrite(handle, offset, data.data(), data.size());
    // The cached copies no longer match the file. This happens after a failed write too, since
    // part of it may have arrived.
    DropClean();
    Unvalidate();
    Bump();
    return r;
  }
  if (IoResult r = Validate(handle); !r.ok()) return r;
  const std::uint64_t end = offset + data.size();
  for (std::uint64_t number = offset / kPageSize; number <= (end - 1) / kPageSize; ++number) {
    const std::uint64_t page_at = number * kPageSize;
    const std::uint64_t from = std::max(offset, page_at) - page_at;
    const std::uint64_t to = std::min(end, page_at + kPageSize) - page_at;
    Page* page = Find(number);
    if (page == nullptr) {
      const std::uint64_t existing = size_ > page_at ? std::min(kPageSize, size_ - page_at) : 0;
      // The old contents are needed only if the write leaves some of them uncovered. With 100
      // bytes existing, writing bytes 0 to 99 needs no load, while writing 10 to 49 does.
      if (existing > 0 && !(from == 0 && to >= existing)) {
        if (IoResult r = Load(handle, number, number); !r.ok()) return r;
        page = Find(number);
        if (page == nullptr) return {kDosNotEnoughMemory, false};
      } else {
        page = &Make(number);
      }
    }
    std::memcpy(page->bytes.data() + from, data.data() + (page_at + from - offset), to - from);
    page->length = static_cast<std::uint32_t>(std::max<std::uint64_t>(page->length, to));
    MarkHeld(number, *page);
  }
  // Raised only after the loop, because the page lengths above are measured against the size
  // before this write.
  size_ = std::max(size_, end);
  Bump();
  EvictIfFull();
  CacheState& s = State();
  // Held pages cannot be evicted, so they may fill at most half the cache, counted over all files.
  // At capacity 4096 the 2049th held page causes everything to be written.
  if (s.held_order.size() > s.capacity / 2) {
    BlockFile* failed = nullptr;
    if (const int code = WriteBackAll(&failed); code != kDosOk) return {code, false};
  }
  return {};
}

IoResult FileNode::Size(HFILE handle, std::uint64_t* size) {
  *size = 0;
  if (!InScope()) {
    const int code = FileSize(handle, size);
    // Held pages may extend the file beyond what the system reports.
    if (code == kDosOk && has_held()) *size = std::max(*size, size_);
    return {code, false};
  }
  if (IoResult r = Validate(handle); !r.ok()) return r;
  *size = size_;
  return {};
}

// Held pages are written before the cut; written later, those past the new end would lengthen the
// file again.
IoResult FileNode::Truncate(HFILE handle, std::uint64_t size) {
  if (has_held()) {
    if (IoResult r = WriteBack(handle); !r.ok()) return r;
  }
  if (IoResult r = Seek(handle, size); !r.ok()) return r;
  const int code = ::FileTruncate(handle);
  std::vector<std::uint64_t> beyond;
  for (const auto& [number, page] : pages_) {
    if (number * kPageSize >= size) beyond.push_back(number);
  }
  for (std::uint64_t number : beyond)
    Drop(number);
  if (const auto it = pages_.find(size / kPageSize); it != pages_.end()) {
    Page& page = *it->second;
    // For a size of three pages and 10 bytes, pages 4 and up are gone and page 3 keeps 10 bytes.
    // The rest is cleared to keep bytes past length zero.
    const std::uint64_t keep = size - (size / kPageSize) * kPageSize;
    if (page.length > keep) {
      std::fill(page.bytes.begin() + static_cast<std::ptrdiff_t>(keep), page.bytes.end(),
                std::uint8_t{0});
      page.length = static_cast<std::uint32_t>(keep);
    }
  }
  Bump();
  if (code != kDosOk || !InScope()) {
    DropAll();
    Unvalidate();
    return {code, false};
  }
  size_ = size;
  // Records the new size and time, so the next Validate does not see this cut as a foreign change.
  return Stamp(handle);
}

// Writes this node's held pages only, oldest change first, through the caller's handle. Held pages
// 7, 8, 3 in that order take two writes: 7 with 8, then 3.
IoResult FileNode::WriteBack(HFILE handle) {
  if (held_count_ == 0) return {};
  CacheState& s = State();
  std::vector<std::uint64_t> order;  // Page numbers of this node, by last change.
  for (const auto& [sequence, entry] : s.held_order) {
    if (entry.first == this) order.push_back(entry.second);
  }
  std::vector<std::uint8_t> run;
  for (std::size_t i = 0; i < order.size();) {
    // Pages that follow each other in the file and in the order go in one write.
    std::size_t j = i;
    // A short page ends a run, since the bytes after it would land at the wrong offset.
    while (j + 1 < order.size() && order[j + 1] == order[j] + 1 &&
           pages_.at(order[j])->length == kPageSize) {
      ++j;
    }
    run.clear();
    for (std::size_t k = i; k <= j; ++k) {
      const Page& page = *pages_.at(order[k]);
      run.insert(run.end(), page.bytes.begin(), page.bytes.begin() + page.length);
    }
    if (IoResult r = SystemWrite(handle, order[i] * kPageSize, run.data(), run.size()); !r.ok()) {
      DropAll();  // (3)
      Unvalidate();
      Bump();
      return r;
    }
    for (std::size_t k = i; k <= j; ++k)
      Release(*pages_.at(order[k]));
    i = j + 1;
  }
  if (!InScope()) {
    Unvalidate();
    return {};
  }
  return Stamp(handle);
}

// Equal path strings share one node, and with it pages and size. A use count of 1 means that only
// the map still refers to the node.
std::shared_ptr<FileNode> NodeFor(const std::string& system_path) {
  CacheState& s = State();
  // Forget nodes nobody uses and that keep no pages.
  for (auto it = s.nodes.begin(); it != s.nodes.end();) {
    if (it->second.use_count() == 1 && !it->second->has_pages()) {
      it = s.nodes.erase(it);
    } else {
      ++it;
    }
  }
  auto& node = s.nodes[system_path];
  if (!node) node = std::make_shared<FileNode>(system_path);
  return node;
}

// Only the outermost scope starts a new epoch; nested ones share its validation.
void EnterScope() {
  CacheState& s = State();
  if (s.depth++ == 0) ++s.epoch;
}

void LeaveScope() {
  CacheState& s = State();
  assert(s.depth > 0);
  --s.depth;
}

bool InScope() {
  return State().depth > 0;
}

int ScopeDepth() {
  return State().depth;
}

// Writes the held pages of all files in the order of their last changes. Only direct neighbours in
// that order are joined: A1, A2, B5, A3 take three writes, because A3 must not overtake B5. Each
// turn releases or forgets what it took from the front, so the loop ends.
int WriteBackAll(BlockFile** failed) {
  CacheState& s = State();
  *failed = nullptr;
  std::vector<FileNode*> written;
  while (!s.held_order.empty()) {
    auto [node, number] = s.held_order.begin()->second;
    BlockFile* writer = node->Writer();
    if (writer == nullptr) {
      // No handle can write these pages any more (cannot happen while every
      // last writer writes back before it closes); they are lost.
      node->Forget();
      continue;
    }
    HFILE handle = writer->handle_;
    // One run: the following entries of the order that continue the page.
    std::vector<std::uint64_t> run_pages{number};
    auto it = std::next(s.held_order.begin());
    while (it != s.held_order.end() && it->second.first == node &&
           it->second.second == run_pages.back() + 1 &&
           node->pages_.at(run_pages.back())->length == kPageSize) {
      run_pages.push_back(it->second.second);
      ++it;
    }
    std::vector<std::uint8_t> run;
    for (std::uint64_t page_number : run_pages) {
      const FileNode::Page& page = *node->pages_.at(page_number);
      run.insert(run.end(), page.bytes.begin(), page.bytes.begin() + page.length);
    }
    if (IoResult r = SystemWrite(handle, number * kPageSize, run.data(), run.size()); !r.ok()) {
      // (3): what was not written goes, everywhere.
      std::vector<FileNode*> holding;
      // Collected first because Forget changes held_order. A node listed twice does no harm: its
      // second Forget finds no pages left.
      for (const auto& [sequence, entry] : s.held_order)
        holding.push_back(entry.first);
      for (FileNode* n : holding)
        n->Forget();
      *failed = writer;
      return r.code;
    }
    for (std::uint64_t page_number : run_pages)
      node->Release(*node->pages_.at(page_number));
    if (std::find(written.begin(), written.end(), node) == written.end()) written.push_back(node);
  }
  // Stamped once per file after all its writes, so the recorded time covers the last of them.
  for (FileNode* node : written) {
    if (BlockFile* writer = node->Writer(); writer != nullptr && InScope()) {
      (void)node->Stamp(writer->handle_);
    } else {
      node->Unvalidate();
    }
  }
  return kDosOk;
}

PageCacheCounters& CacheCounters() {
  return State().counters;
}

// The minimum of 4 keeps the quarter and half shares used by Read and Write above zero. Held pages
// survive a reduction, so the count can stay higher for a while.
void SetPageCacheCapacity(std::size_t pages) {
  State().capacity = std::max<std::size_t>(pages, 4);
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
