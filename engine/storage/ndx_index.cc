// NdxIndex: the header, the key forms, the path the walk moves along
// (index_file.h) and the changes of single entries at it. The bulk build is
// in ndx_index_build.cc.
//
// Invariants of the trees this object writes:
//  (1) Every page on a path is a leaf (first entry's child 0) or a branch
//      page with at least two children; entry i of a branch page carries the
//      greatest key of child i's subtree (the last entry's key is kept in
//      memory, and on disk when the page has room for it).
//  (2) Keys along the leaves ascend; equal keys keep the order in which
//      their entries were made.
//  (3) After a change the pages on the path are written from the leaf up;
//      the header is written after every page it counts.
//  (4) Every leaf lies at the same depth: splits go upwards, an empty leaf
//      leaves its parent, a branch page left with one child merges with a
//      neighbour or takes a child from it, and only the root gives way to
//      its only child.
//
// ndx_index_test.cc and the random runs of index_random_test.cc check (1),
// (2) and (4) through tests/support/index_checker after every change.
#include "storage/ndx_index.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "frame/frame.h"
#include "platform/api/dialog.h"
#include "storage/index_page.h"
#include "storage/io_errors.h"
#include "storage/messages.h"

namespace quil::storage {
namespace {

using index_page::GetU16;
using index_page::GetU32;
using index_page::kFaultBadIndex;
using index_page::PutU16;
using index_page::PutU32;

// Header fields.
constexpr std::size_t kRootAt = 0;
constexpr std::size_t kPageCountAt = 4;
constexpr std::size_t kKeyLengthAt = 12;
constexpr std::size_t kMaxKeysAt = 14;
constexpr std::size_t kKeyTypeAt = 16;
constexpr std::size_t kEntrySizeAt = 18;
constexpr std::size_t kExpressionAt = 24;
constexpr std::size_t kMaxStoredKey = 496;  // Leaves room for one entry in a page.

// Where faults are raised (for people reading the code; 1 and 3 are the
// walk's own, see IndexFile).
enum Location : int {
  kLocHeader = 2,
  kLocPage = 3,
  kLocKey,
  kLocSplit,
  kLocSetKey,
};

std::uint16_t RoundUpToFour(std::size_t n) {
  return static_cast<std::uint16_t>((n + 3) / 4 * 4);
}

}  // namespace

NdxIndex::~NdxIndex() = default;

// ---- Header -----------------------------------------------------------------

Status NdxIndex::ReadHeader() {
  std::array<std::uint8_t, kPageSize> header{};
  QUIL_RETURN_IF_ERROR(ReadAt(0, header));
  if (transferred() < kPageSize) return Error(kFaultBadIndex, kLocHeader);
  const std::uint32_t root = GetU32(&header[kRootAt]);
  const std::uint32_t pages = GetU32(&header[kPageCountAt]);
  const std::uint16_t key_length = GetU16(&header[kKeyLengthAt]);
  const std::uint16_t max_keys = GetU16(&header[kMaxKeysAt]);
  const std::uint16_t key_type = GetU16(&header[kKeyTypeAt]);
  const std::uint16_t entry_size = GetU16(&header[kEntrySizeAt]);
  // Other writers round the entry size differently and fill pages up to
  // 508 bytes; what matters is that entries hold their keys and that a page
  // of max_keys keys fits.
  const bool fits = key_length >= 1 && key_length <= kMaxStoredKey &&
                    entry_size >= key_length + 8 && entry_size <= kEntryArea && max_keys >= 1 &&
                    4 + std::size_t{max_keys} * entry_size <= kPageSize && key_type <= 1 &&
                    pages >= 2 && root >= 1 && root < pages;
  if (!fits) return Error(kFaultBadIndex, kLocHeader);

  header_ = header;
  root_ = root;
  page_count_ = pages;
  key_length_ = key_length;
  max_keys_ = max_keys;
  header_key_type_ = key_type;
  entry_size_ = entry_size;
  expression_ = index_page::ExpressionAt(header, kExpressionAt, kMaxExpression);
  return Status::Ok();
}

Status NdxIndex::SetKey(const CompiledKey& key) {
  Begin();
  const bool value_key = key.by_value();
  // A key kept by value is an 8-byte double marked as such in the header;
  // any other key is text. Reading one as the other would mis-order every
  // search.
  if (value_key != (header_key_type_ == 1) || (value_key && key_length_ != 8)) {
    return Error(kFaultBadIndex, kLocSetKey);
  }
  key_type_ = key.type;
  decimals_ = key.decimals;
  key_set_ = true;
  return Status::Ok();
}

Status NdxIndex::Create(std::string_view path, std::string_view expression,
                        const CompiledKey& key) {
  Begin();
  ForgetPosition();
  const bool value_key = key.by_value();
  const std::uint16_t key_length = value_key ? 8 : key.length;
  QUIL_RETURN_IF_ERROR(
      RefuseNewKey(key_length == 0, key_length, kMaxKeyLength, expression.size(), kMaxExpression));
  const std::uint16_t entry_size = RoundUpToFour(std::size_t{key_length} + 8);
  const auto max_keys = static_cast<std::uint16_t>(kEntryArea / entry_size);

  std::array<std::uint8_t, 2 * kPageSize> bytes{};  // The header and an empty leaf.
  PutU32(&bytes[kRootAt], 1);
  PutU32(&bytes[kPageCountAt], 2);
  PutU16(&bytes[kKeyLengthAt], key_length);
  PutU16(&bytes[kMaxKeysAt], max_keys);
  PutU16(&bytes[kKeyTypeAt], value_key ? 1 : 0);
  PutU16(&bytes[kEntrySizeAt], entry_size);
  std::memcpy(&bytes[kExpressionAt], expression.data(), expression.size());
  QUIL_RETURN_IF_ERROR(WriteNewFile(path, kExtension, bytes));

  std::copy_n(bytes.begin(), kPageSize, header_.begin());
  root_ = 1;
  page_count_ = 2;
  key_length_ = key_length;
  max_keys_ = max_keys;
  header_key_type_ = value_key ? 1 : 0;
  entry_size_ = entry_size;
  expression_ = TrimSpaces(expression);
  key_type_ = key.type;
  decimals_ = key.decimals;
  key_set_ = true;
  return Status::Ok();
}

Status NdxIndex::WriteHeaderCounts(bool report_box) {
  PutU32(&header_[kRootAt], root_);
  PutU32(&header_[kPageCountAt], page_count_);
  if (Status written = WriteAt(0, std::span(header_).first(8)); !written.ok()) {
    if (!report_box) return written;
    MessageBox(HWND{}, msg::kIndexingFault.data(), msg::kIndexingFaultCaption.data(),
               MB_OK | MB_ICONHAND | MB_TASKMODAL);
    return Error(status_code(), kLocSplit);
  }
  return Status::Ok();
}

// ---- Keys -------------------------------------------------------------------

Status NdxIndex::PrepareStored(std::string_view text, std::string* stored) {
  if (!by_value()) {
    *stored = index_page::PadKey(text, key_length_);
    return Status::Ok();
  }
  double value = 0;
  if (key_type_ == 'D') {
    value = frame::ParseStorageDateText(text);
  } else {
    const std::optional<double> number = index_page::ParseNumberKey(text);
    if (!number.has_value()) return Error(kFaultInvalidNumber, kLocKey);
    value = *number;
  }
  if (value == 0) value = 0;  // One zero: -0 and 0 are the same key.
  stored->assign(8, '\0');
  index_page::PutDiskDouble(reinterpret_cast<std::uint8_t*>(stored->data()), value);
  return Status::Ok();
}

Status NdxIndex::PrepareSearch(std::string_view text, std::string* search) {
  if (!by_value()) {
    search->assign(text);
    return Status::Ok();
  }
  std::string stored;
  QUIL_RETURN_IF_ERROR(PrepareStored(text, &stored));
  *search = SearchOfStored(stored);
  return Status::Ok();
}

NdxIndex::Search NdxIndex::SearchOfStored(const std::string& stored) const {
  Search search;
  if (!by_value()) {
    search.assign(stored.data(), key_length_);
  } else {
    search.assign(8, '\0');
    index_page::DiskToSortable(reinterpret_cast<const std::uint8_t*>(stored.data()),
                               reinterpret_cast<std::uint8_t*>(search.data()));
  }
  return search;
}

int NdxIndex::Compare(const std::uint8_t* stored, std::string_view search) const {
  if (!by_value()) return index_page::CompareTextKey({stored, key_length_}, search);
  std::uint8_t sortable[8];
  index_page::DiskToSortable(stored, sortable);
  return std::memcmp(sortable, search.data(), 8);
}

Status NdxIndex::EncodeSortKey(std::string_view text, std::uint8_t* out) {
  std::string stored;
  QUIL_RETURN_IF_ERROR(PrepareStored(text, &stored));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stored.data());
  if (by_value()) {
    index_page::DiskToSortable(bytes, out);
  } else {
    std::memcpy(out, bytes, key_length_);
  }
  return Status::Ok();
}

void NdxIndex::SortFormOfStored(const std::string& stored, std::uint8_t* out) const {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stored.data());
  if (by_value()) {
    index_page::DiskToSortable(bytes, out);
  } else {
    std::memcpy(out, bytes, key_length_);
  }
}

std::unique_ptr<KeySorter> NdxIndex::CreateSorter() {
  assert(key_set_ && "CreateSorter before SetKey");
  return std::make_unique<KeySorter>(
      key_length_, KeySorter::Order::kAscending,
      [this](std::string_view text, std::uint8_t* out) { return EncodeSortKey(text, out); }, this);
}

// ---- Pages ------------------------------------------------------------------

std::uint32_t NdxIndex::ChildOf(const Frame& f, int i) const {
  return GetU32(EntryAt(f, i));
}

std::uint32_t NdxIndex::RecordOf(const Frame& f, int i) const {
  return GetU32(EntryAt(f, i) + 4);
}

Status NdxIndex::LoadPage(std::uint32_t page, Frame* frame) {
  if (page == 0 || page >= page_count_) return Error(kFaultBadIndex, kLocPage);
  // Past the page: the part of a full branch page's last entry that is not
  // on disk. (Changes write the rest of the room before they read it.)
  std::fill_n(frame->bytes.begin() + kPageSize, entry_size_, std::uint8_t{0});
  QUIL_RETURN_IF_ERROR(
      ReadAt(std::int64_t{page} * kPageSize, std::span(frame->bytes).first(kPageSize)));
  if (transferred() < kPageSize) return Error(kFaultBadIndex, kLocPage);
  const int keys = GetU16(frame->bytes.data());
  frame->page = page;
  frame->branch = GetU32(frame->bytes.data() + 4) != 0;
  frame->count = frame->branch ? keys + 1 : keys;
  frame->entry = -1;
  frame->changed = frame->last_changed = false;
  // A leaf's entries must lie in the page; of a branch page's last entry
  // only the child page number must.
  const std::size_t used = 4 + std::size_t(keys) * entry_size_ + (frame->branch ? 4 : 0);
  if (used > kPageSize) return Error(kFaultBadIndex, kLocPage);
  return Status::Ok();
}

Status NdxIndex::WritePage(Frame& frame) {
  upper_.erase(frame.page);
  PutU16(frame.bytes.data(), static_cast<std::uint16_t>(KeysOf(frame)));
  PutU16(frame.bytes.data() + 2, 0);
  return WriteAt(std::int64_t{frame.page} * kPageSize, std::span(frame.bytes).first(kPageSize));
}

StatusOr<std::uint32_t> NdxIndex::NewPageNumber() {
  StatusOr<std::uint64_t> size = FileSize();
  if (!size.ok()) return size.status();
  const std::uint64_t in_file = (size.value() + kPageSize - 1) / kPageSize;
  const std::uint64_t page = std::max<std::uint64_t>(page_count_, in_file);
  if (page >= 0xFFFFFFFFu) return Error(kFaultBadIndex, kLocSplit);
  page_count_ = static_cast<std::uint32_t>(page + 1);
  return static_cast<std::uint32_t>(page);
}

// ---- The path ---------------------------------------------------------------

// More steps than the file has room for entries: a damaged file leads to
// some pages from several places.
StatusOr<std::uint64_t> NdxIndex::MaxSteps() const {
  return std::uint64_t{page_count_} * (kPageSize / entry_size_) + 1;
}

Status NdxIndex::Push(std::uint32_t page) {
  if (path_.size() >= static_cast<std::size_t>(index_page::kMaxDepth)) {
    return Error(kFaultBadIndex, kLocPage);
  }
  path_.emplace_back();
  if (Status loaded = LoadPage(page, &path_.back()); !loaded.ok()) {
    path_.clear();
    return loaded;
  }
  return Status::Ok();
}

Status NdxIndex::Enter(std::size_t level, std::uint32_t page) {
  if (level < path_.size() && path_[level].page == page) {
    path_.resize(level + 1);
    Frame& f = path_.back();
    f.entry = -1;
    f.changed = f.last_changed = false;
    return Status::Ok();
  }
  path_.resize(std::min(path_.size(), level));
  if (level < kUpperLevels) {
    if (const auto kept = upper_.find(page); kept != upper_.end()) {
      const Frame& from = *kept->second;
      path_.emplace_back();
      Frame& f = path_.back();
      f.page = from.page;
      f.branch = from.branch;
      f.count = from.count;
      // The page and the part of a last entry beyond it (see LoadPage).
      std::copy_n(from.bytes.begin(), kPageSize + entry_size_, f.bytes.begin());
      return Status::Ok();
    }
  }
  QUIL_RETURN_IF_ERROR(Push(page));
  if (level < kUpperLevels && path_.back().branch && upper_.size() < kUpperPages) {
    upper_.emplace(page, std::make_unique<Frame>(path_.back()));
  }
  return Status::Ok();
}

template <NdxIndex::Bound kBound>
Status NdxIndex::DescendTo(std::string_view key, bool* matched) {
  if (matched != nullptr) *matched = false;
  at_end_ = true;
  std::uint32_t page = root_;
  for (std::size_t level = 0;; ++level) {
    if (level >= static_cast<std::size_t>(index_page::kMaxDepth)) {
      path_.clear();
      return Error(kFaultBadIndex, kLocPage);
    }
    QUIL_RETURN_IF_ERROR(Enter(level, page));
    Frame& f = path_.back();
    const int keys = KeysOf(f);
    bool equal = false;
    const int lo = index_page::SearchPage(
        keys, kBound == Bound::kUpper, [&](int i) { return Compare(KeyOf(f, i), key); }, &equal);
    f.entry = lo;
    if (lo < keys) at_end_ = false;
    if (!f.branch) {
      if (matched != nullptr) *matched = equal && kBound == Bound::kLower;
      return Status::Ok();
    }
    page = ChildOf(f, lo);
  }
}

Status NdxIndex::DescendEdge(std::uint32_t page, bool rightmost) {
  for (;;) {
    QUIL_RETURN_IF_ERROR(Push(page));
    Frame& f = path_.back();
    if (!f.branch) {
      f.entry = rightmost ? f.count - 1 : 0;
      return Status::Ok();
    }
    f.entry = rightmost ? f.count - 1 : 0;
    page = ChildOf(f, f.entry);
  }
}

bool NdxIndex::OnEntry() const {
  if (path_.empty()) return false;
  const Frame& leaf = path_.back();
  return !leaf.branch && leaf.entry >= 0 && leaf.entry < leaf.count;
}

StatusOr<bool> NdxIndex::StepNext() {
  Frame& leaf = path_.back();
  if (leaf.entry + 1 < leaf.count) {
    ++leaf.entry;
    return true;
  }
  for (;;) {
    int level = static_cast<int>(path_.size()) - 2;
    while (level >= 0 && path_[level].entry + 1 >= path_[level].count)
      --level;
    if (level < 0) return false;
    path_.resize(static_cast<std::size_t>(level) + 1);
    Frame& f = path_.back();
    ++f.entry;
    QUIL_RETURN_IF_ERROR(DescendEdge(ChildOf(f, f.entry), /*rightmost=*/false));
    if (OnEntry()) return true;
  }
}

StatusOr<bool> NdxIndex::StepPrevious() {
  Frame& leaf = path_.back();
  if (leaf.entry - 1 >= 0 && leaf.entry - 1 < leaf.count) {
    --leaf.entry;
    return true;
  }
  for (;;) {
    int level = static_cast<int>(path_.size()) - 2;
    while (level >= 0 && path_[level].entry <= 0)
      --level;
    if (level < 0) return false;
    path_.resize(static_cast<std::size_t>(level) + 1);
    Frame& f = path_.back();
    --f.entry;
    QUIL_RETURN_IF_ERROR(DescendEdge(ChildOf(f, f.entry), /*rightmost=*/true));
    if (OnEntry()) return true;
  }
}

StatusOr<bool> NdxIndex::SettleForward() {
  if (OnEntry()) return true;
  return StepNext();
}

Status NdxIndex::PlaceAfterLast() {
  path_.back().entry = path_.back().count;
  return Status::Ok();
}

// ---- Changing ---------------------------------------------------------------

Status NdxIndex::InsertAtPath(std::uint32_t record, const std::string& stored) {
  Frame& leaf = path_.back();
  const int at = leaf.entry;
  std::uint8_t* slot = EntryAt(leaf, at);
  std::memmove(slot + entry_size_, slot, static_cast<std::size_t>(leaf.count - at) * entry_size_);
  std::memset(slot, 0, entry_size_);
  PutU32(slot + 4, record);
  std::memcpy(slot + 8, stored.data(), key_length_);
  ++leaf.count;
  leaf.changed = true;
  leaf.last_changed = at == leaf.count - 1;
  return FixUp();
}

Status NdxIndex::DeleteAtPath() {
  Frame& leaf = path_.back();
  const int at = leaf.entry;
  assert(at >= 0 && at < leaf.count);
  RemoveEntry(leaf, at);
  const int level = static_cast<int>(path_.size()) - 1;
  // An empty leaf below the root leaves its parent; the leaves left keep
  // their depth.
  if (leaf.count == 0 && level > 0) return RemoveChild(level - 1);
  QUIL_RETURN_IF_ERROR(WritePage(leaf));
  if (at == leaf.count && leaf.count > 0 && level > 0) {
    return CarryGreatestKey(level, KeyOf(leaf, leaf.count - 1));
  }
  return Status::Ok();
}

void NdxIndex::RemoveEntry(Frame& f, int at) const {
  std::uint8_t* slot = EntryAt(f, at);
  std::memmove(slot, slot + entry_size_, static_cast<std::size_t>(f.count - at - 1) * entry_size_);
  std::memset(EntryAt(f, f.count - 1), 0, entry_size_);
  --f.count;
}

void NdxIndex::PutEntry(Frame& f, int at, std::uint32_t child, const std::uint8_t* key) const {
  std::uint8_t* slot = EntryAt(f, at);
  std::memset(slot, 0, entry_size_);
  PutU32(slot, child);
  std::memcpy(slot + 8, key, key_length_);
}

void NdxIndex::InsertEntry(Frame& f, int at, std::uint32_t child, const std::uint8_t* key) const {
  std::uint8_t* slot = EntryAt(f, at);
  std::memmove(slot + entry_size_, slot, static_cast<std::size_t>(f.count - at) * entry_size_);
  ++f.count;
  PutEntry(f, at, child, key);
}

Status NdxIndex::CarryGreatestKey(int level, const std::uint8_t* key) {
  const std::string greatest(reinterpret_cast<const char*>(key), key_length_);
  for (int up = level - 1; up >= 0; --up) {
    Frame& f = path_[static_cast<std::size_t>(up)];
    std::memcpy(EntryAt(f, f.entry) + 8, greatest.data(), key_length_);
    QUIL_RETURN_IF_ERROR(WritePage(f));
    // Only the last entry's key is the page's own greatest key.
    if (f.entry != f.count - 1) break;
  }
  return Status::Ok();
}

StatusOr<std::string> NdxIndex::GreatestKeyBelow(std::uint32_t page) {
  Frame f;
  for (int depth = 0;; ++depth) {
    if (depth >= index_page::kMaxDepth) return Error(kFaultBadIndex, kLocPage);
    QUIL_RETURN_IF_ERROR(LoadPage(page, &f));
    if (!f.branch) {
      if (f.count == 0) return Error(kFaultBadIndex, kLocPage);
      return std::string(reinterpret_cast<const char*>(KeyOf(f, f.count - 1)), key_length_);
    }
    page = ChildOf(f, f.count - 1);
  }
}

// The branch page at `level` of the path drops the entry the path took.
Status NdxIndex::RemoveChild(int level) {
  Frame& f = path_[static_cast<std::size_t>(level)];
  const int e = f.entry;
  const bool was_last = e == f.count - 1;
  RemoveEntry(f, e);
  if (level == 0) {
    if (f.count == 1) {
      // The root's only child becomes the root: every leaf rises one level.
      root_ = ChildOf(f, 0);
      return WriteHeaderCounts(/*report_box=*/false);
    }
    return WritePage(f);
  }
  // The entry before a removed last one carried its subtree's greatest key,
  // which is now the page's: the ancestors learn it before anything moves.
  if (was_last) QUIL_RETURN_IF_ERROR(CarryGreatestKey(level, KeyOf(f, f.count - 1)));
  if (f.count >= 2) return WritePage(f);
  return Rebalance(level);
}

// The branch page at `level` (not the root) has one child left: it gives it
// to a neighbour that has room, or takes one from a neighbour that has none,
// so that no leaf moves to another depth.
Status NdxIndex::Rebalance(int level) {
  Frame& f = path_[static_cast<std::size_t>(level)];
  Frame& parent = path_[static_cast<std::size_t>(level) - 1];
  const int pe = parent.entry;
  const std::uint32_t only = ChildOf(f, 0);
  StatusOr<std::string> only_key = GreatestKeyBelow(only);
  if (!only_key.ok()) return only_key.status();
  const auto* only_greatest = reinterpret_cast<const std::uint8_t*>(only_key.value().data());
  Frame sibling;
  const bool left = pe > 0;
  QUIL_RETURN_IF_ERROR(LoadPage(ChildOf(parent, left ? pe - 1 : pe + 1), &sibling));
  if (!sibling.branch || sibling.count < 2) return Error(kFaultBadIndex, kLocPage);
  const bool merge = sibling.count <= max_keys_;  // Room for one more child.
  if (left) {
    // The left neighbour's greatest key is in the parent's entry for it,
    // which is not the parent's last.
    const std::uint8_t* sibling_greatest = KeyOf(parent, pe - 1);
    if (merge) {
      std::memcpy(EntryAt(sibling, sibling.count - 1) + 8, sibling_greatest, key_length_);
      PutEntry(sibling, sibling.count, only, only_greatest);
      ++sibling.count;
      QUIL_RETURN_IF_ERROR(WritePage(sibling));
      std::memcpy(EntryAt(parent, pe - 1) + 8, only_greatest, key_length_);
      RemoveEntry(parent, pe);
      return AfterMerge(level - 1);
    }
    const std::uint32_t moved = ChildOf(sibling, sibling.count - 1);
    const std::string moved_key(reinterpret_cast<const char*>(sibling_greatest), key_length_);
    RemoveEntry(sibling, sibling.count - 1);
    QUIL_RETURN_IF_ERROR(WritePage(sibling));
    f.count = 0;
    PutEntry(f, 0, moved, reinterpret_cast<const std::uint8_t*>(moved_key.data()));
    PutEntry(f, 1, only, only_greatest);
    f.count = 2;
    QUIL_RETURN_IF_ERROR(WritePage(f));
    std::memcpy(EntryAt(parent, pe - 1) + 8, KeyOf(sibling, sibling.count - 1), key_length_);
    return WritePage(parent);
  }
  if (merge) {
    InsertEntry(sibling, 0, only, only_greatest);
    QUIL_RETURN_IF_ERROR(WritePage(sibling));
    RemoveEntry(parent, pe);
    return AfterMerge(level - 1);
  }
  // The right neighbour's first entry is not its last: its key is stored.
  const std::uint32_t moved = ChildOf(sibling, 0);
  const std::string moved_key(reinterpret_cast<const char*>(KeyOf(sibling, 0)), key_length_);
  RemoveEntry(sibling, 0);
  QUIL_RETURN_IF_ERROR(WritePage(sibling));
  f.count = 0;
  PutEntry(f, 0, only, only_greatest);
  PutEntry(f, 1, moved, reinterpret_cast<const std::uint8_t*>(moved_key.data()));
  f.count = 2;
  QUIL_RETURN_IF_ERROR(WritePage(f));
  std::memcpy(EntryAt(parent, pe) + 8, moved_key.data(), key_length_);
  return WritePage(parent);
}

// The branch page at `level` lost a child to a merge below it; its greatest
// key is unchanged (the merged page took the greatest key of the one that
// went).
Status NdxIndex::AfterMerge(int level) {
  Frame& f = path_[static_cast<std::size_t>(level)];
  if (level == 0 && f.count == 1) {
    root_ = ChildOf(f, 0);
    return WriteHeaderCounts(/*report_box=*/false);
  }
  if (level == 0 || f.count >= 2) return WritePage(f);
  return Rebalance(level);
}

Status NdxIndex::SplitFrame(Frame& frame, Frame* right) {
  const int n = frame.count;
  const int c = n / 2;
  if (frame.branch && (c < 2 || n - c < 2)) {
    // Pages holding a single key cannot split into two branch pages.
    return Error(kFaultBadIndex, kLocSplit);
  }
  StatusOr<std::uint32_t> page = NewPageNumber();
  if (!page.ok()) return page.status();
  right->bytes.fill(0);
  right->page = page.value();
  right->branch = frame.branch;
  right->count = n - c;
  right->entry = -1;
  std::memcpy(EntryAt(*right, 0), EntryAt(frame, c), static_cast<std::size_t>(n - c) * entry_size_);
  std::memset(EntryAt(frame, c), 0, static_cast<std::size_t>(n - c) * entry_size_);
  frame.count = c;
  QUIL_RETURN_IF_ERROR(WritePage(*right));
  QUIL_RETURN_IF_ERROR(WritePage(frame));
  return WriteHeaderCounts(/*report_box=*/true);
}

// Carries a change of the leaf at the end of the path up to the root (see
// the invariants at the top of this file).
Status NdxIndex::FixUp() {
  const int depth = static_cast<int>(path_.size()) - 1;
  Result result = Result::kNothing;
  bool child_last_changed = false;
  Frame right;
  for (int level = depth; level >= 0; --level) {
    Frame& f = path_[static_cast<std::size_t>(level)];
    if (level < depth) {
      const Frame& child = path_[static_cast<std::size_t>(level) + 1];
      const int e = f.entry;
      const auto copy_last_key = [&](const Frame& from, int to) {
        std::memcpy(EntryAt(f, to) + 8, KeyOf(from, from.count - 1), key_length_);
        if (to == f.count - 1) f.last_changed = true;
        f.changed = true;
      };
      switch (result) {
        case Result::kNothing: break;
        case Result::kLastKeyChanged: copy_last_key(child, e); break;
        case Result::kSplit: {
          // The child kept the left half; the entry that led to it now leads
          // to the right half, and a new entry for the left half goes first.
          PutU32(EntryAt(f, e), right.page);
          if (child_last_changed) copy_last_key(right, e);
          std::uint8_t* slot = EntryAt(f, e);
          std::memmove(slot + entry_size_, slot,
                       static_cast<std::size_t>(f.count - e) * entry_size_);
          std::memset(slot, 0, entry_size_);
          PutU32(slot, child.page);
          std::memcpy(slot + 8, KeyOf(child, child.count - 1), key_length_);
          ++f.count;
          f.changed = true;
          break;
        }
      }
    }

    const bool last_changed = f.last_changed;
    if (KeysOf(f) > max_keys_) {
      QUIL_RETURN_IF_ERROR(SplitFrame(f, &right));
      if (level == 0) {
        Frame root;
        root.bytes.fill(0);
        StatusOr<std::uint32_t> page = NewPageNumber();
        if (!page.ok()) return page.status();
        root.page = page.value();
        root.branch = true;
        root.count = 2;
        PutU32(EntryAt(root, 0), f.page);
        std::memcpy(EntryAt(root, 0) + 8, KeyOf(f, f.count - 1), key_length_);
        PutU32(EntryAt(root, 1), right.page);
        std::memcpy(EntryAt(root, 1) + 8, KeyOf(right, right.count - 1), key_length_);
        QUIL_RETURN_IF_ERROR(WritePage(root));
        root_ = root.page;
        QUIL_RETURN_IF_ERROR(WriteHeaderCounts(/*report_box=*/true));
      }
      result = Result::kSplit;
    } else {
      if (f.changed) QUIL_RETURN_IF_ERROR(WritePage(f));
      result = last_changed ? Result::kLastKeyChanged : Result::kNothing;
    }
    child_last_changed = last_changed;
    f.changed = f.last_changed = false;
  }
  return Status::Ok();
}

template class IndexWalk<NdxIndex>;

}  // namespace quil::storage
