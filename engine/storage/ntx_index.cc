// NtxIndex: the header, the key forms, the path the walk moves along in
// order (index_file.h) and the changes of single entries at it. The bulk
// build is in ntx_index_build.cc.
//
// Invariants of the trees this object writes:
//  (1) Each key appears once; an in-order walk (a branch item after the
//      subtree of its child, before the subtree of the next child) yields
//      the keys in ascending order, equal keys in the order their entries
//      were made.
//  (2) No page apart from an empty root holds no key, and every leaf lies
//      at the same depth: a page that loses its last key takes one from a
//      neighbour through the parent's key between them, or merges with a
//      neighbour of one key and that parent key; only the root gives way to
//      its only child.
//  (3) Pages are written with the identity offset table; whatever table a
//      page had when read, its items are taken through it.
//
// ntx_index_test.cc and the random runs of index_random_test.cc check (1)
// to (3) through tests/support/index_checker after every change.
#include "storage/ntx_index.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "storage/index_page.h"
#include "storage/io_errors.h"

namespace quil::storage {
namespace {

using index_page::GetU16;
using index_page::GetU32;
using index_page::kFaultBadIndex;
using index_page::PutU16;
using index_page::PutU32;

// Header fields.
constexpr std::size_t kSignatureAt = 0;
constexpr std::size_t kVersionAt = 2;
constexpr std::size_t kRootAt = 4;
constexpr std::size_t kFreeAt = 8;
constexpr std::size_t kItemSizeAt = 12;
constexpr std::size_t kKeyLengthAt = 14;
constexpr std::size_t kDecimalsAt = 16;
constexpr std::size_t kMaxItemsAt = 18;
constexpr std::size_t kHalfPageAt = 20;
constexpr std::size_t kExpressionAt = 22;
constexpr std::uint16_t kSignature = 6;
constexpr std::uint16_t kVersion = 1;

// Where faults are raised (for people reading the code; 1 and 3 are the
// walk's own, see IndexFile).
enum Location : int {
  kLocHeader = 2,
  kLocPage = 3,
  kLocSplit,
  kLocDelete,
};

std::uint16_t MaxItemsFor(std::size_t key_length) {
  std::size_t m = 1020 / (key_length + 10);
  m = m > 0 ? m - 1 : 0;
  if (m % 2 == 1) --m;
  return static_cast<std::uint16_t>(m);
}

}  // namespace

NtxIndex::~NtxIndex() = default;

// ---- Header -----------------------------------------------------------------

Status NtxIndex::ReadHeader() {
  std::array<std::uint8_t, kPageSize> header{};
  QUIL_RETURN_IF_ERROR(ReadAt(0, header));
  if (transferred() < kPageSize) return Error(kFaultBadIndex, kLocHeader);
  const std::uint16_t signature = GetU16(&header[kSignatureAt]);
  const std::uint32_t root = GetU32(&header[kRootAt]);
  const std::uint16_t item_size = GetU16(&header[kItemSizeAt]);
  const std::uint16_t key_length = GetU16(&header[kKeyLengthAt]);
  const std::uint16_t max_items = GetU16(&header[kMaxItemsAt]);
  // The page must hold the key count, the offset table and m + 1 items at
  // the identity offsets; other numbers describe some other file.
  const std::size_t page_bytes =
      2 + 2 * (std::size_t{max_items} + 1) + (std::size_t{max_items} + 1) * item_size;
  const bool fits = signature == kSignature && key_length >= 1 && item_size == key_length + 8 &&
                    max_items >= 2 && page_bytes <= kPageSize && root >= kPageSize &&
                    root % kPageSize == 0;
  if (!fits) return Error(kFaultBadIndex, kLocHeader);

  header_ = header;
  root_ = root;
  item_size_ = item_size;
  key_length_ = key_length;
  max_items_ = max_items;
  decimals_ = static_cast<std::uint8_t>(GetU16(&header[kDecimalsAt]));
  expression_ = index_page::ExpressionAt(header, kExpressionAt, kMaxExpression);
  return Status::Ok();
}

Status NtxIndex::SetKey(const CompiledKey& key) {
  Begin();
  key_type_ = key.type;
  key_set_ = true;
  return Status::Ok();
}

Status NtxIndex::Create(std::string_view path, std::string_view expression,
                        const CompiledKey& key) {
  Begin();
  ForgetPosition();
  const std::size_t key_length =
      std::size_t{key.length} + (key.decimals > 0 ? std::size_t{key.decimals} + 1 : 0);
  QUIL_RETURN_IF_ERROR(
      RefuseNewKey(key.length == 0, key_length, kMaxKeyLength, expression.size(), kMaxExpression));
  const std::uint16_t max_items = MaxItemsFor(key_length);
  const bool numeric_key = key.type == 'N' || key.type == 'F';
  const auto numeric_decimals = static_cast<std::uint16_t>(numeric_key ? key.decimals : 0);

  std::array<std::uint8_t, 2 * kPageSize> bytes{};  // The header and an empty root.
  PutU16(&bytes[kSignatureAt], kSignature);
  PutU16(&bytes[kVersionAt], kVersion);
  PutU32(&bytes[kRootAt], static_cast<std::uint32_t>(kPageSize));
  PutU32(&bytes[kFreeAt], 0);
  PutU16(&bytes[kItemSizeAt], static_cast<std::uint16_t>(key_length + 8));
  PutU16(&bytes[kKeyLengthAt], static_cast<std::uint16_t>(key_length));
  PutU16(&bytes[kDecimalsAt], numeric_decimals);
  PutU16(&bytes[kMaxItemsAt], max_items);
  PutU16(&bytes[kHalfPageAt], static_cast<std::uint16_t>(max_items / 2));
  std::memcpy(&bytes[kExpressionAt], expression.data(), expression.size());

  item_size_ = static_cast<std::uint16_t>(key_length + 8);
  key_length_ = static_cast<std::uint16_t>(key_length);
  max_items_ = max_items;
  Frame root;
  root.offset = static_cast<std::uint32_t>(kPageSize);
  FormatPage(root);
  std::copy(root.bytes.begin(), root.bytes.end(), bytes.begin() + kPageSize);

  QUIL_RETURN_IF_ERROR(WriteNewFile(path, kExtension, bytes));

  std::copy_n(bytes.begin(), kPageSize, header_.begin());
  root_ = static_cast<std::uint32_t>(kPageSize);
  decimals_ = static_cast<std::uint8_t>(numeric_decimals);
  expression_ = TrimSpaces(expression);
  key_type_ = key.type;
  key_set_ = true;
  return Status::Ok();
}

Status NtxIndex::WriteRoot() {
  PutU32(&header_[kRootAt], root_);
  return WriteAt(0, std::span(header_).first(8));
}

// ---- Keys -------------------------------------------------------------------

void NtxIndex::StoreKey(std::string_view text, std::string* key) const {
  if (!numeric()) {
    key->assign(text.substr(0, std::min<std::size_t>(text.size(), key_length_)));
    key->resize(key_length_, ' ');
    return;
  }
  if (text.size() >= key_length_) {
    key->assign(text.substr(text.size() - key_length_));
  } else {
    key->assign(key_length_ - text.size(), ' ');
    key->append(text);
  }
  std::replace(key->begin(), key->end(), ' ', '0');
}

Status NtxIndex::PrepareStored(std::string_view text, std::string* stored) const {
  StoreKey(text, stored);
  return Status::Ok();
}

Status NtxIndex::PrepareSearch(std::string_view text, std::string* search) const {
  if (numeric()) {
    StoreKey(text, search);
  } else {
    search->assign(text);
  }
  return Status::Ok();
}

int NtxIndex::Compare(const std::uint8_t* stored, std::string_view search) const {
  return index_page::CompareTextKey({stored, key_length_}, search);
}

void NtxIndex::SortFormOfStored(const std::string& stored, std::uint8_t* out) const {
  std::memcpy(out, stored.data(), key_length_);
}

std::unique_ptr<KeySorter> NtxIndex::CreateSorter() {
  assert(key_set_ && "CreateSorter before SetKey");
  return std::make_unique<KeySorter>(
      key_length_, KeySorter::Order::kAscending,
      [this](std::string_view text, std::uint8_t* out) {
        std::string stored;
        StoreKey(text, &stored);
        std::memcpy(out, stored.data(), key_length_);
        return Status::Ok();
      },
      this);
}

// ---- Pages ------------------------------------------------------------------

std::uint32_t NtxIndex::ChildOf(const Frame& f, int i) const {
  return GetU32(ItemAt(f, i));
}

std::uint32_t NtxIndex::RecordOf(const Frame& f, int i) const {
  return GetU32(ItemAt(f, i) + 4);
}

NtxIndex::Item NtxIndex::ItemOf(const Frame& f, int i) const {
  Item item;
  item.child = ChildOf(f, i);
  item.record = RecordOf(f, i);
  item.key.assign(reinterpret_cast<const char*>(KeyOf(f, i)), key_length_);
  return item;
}

void NtxIndex::PutItem(Frame& f, int i, const Item& item) const {
  std::uint8_t* slot = ItemAt(f, i);
  PutU32(slot, item.child);
  PutU32(slot + 4, item.record);
  std::memset(slot + 8, 0, key_length_);
  std::memcpy(slot + 8, item.key.data(), std::min<std::size_t>(item.key.size(), key_length_));
}

void NtxIndex::InsertItem(Frame& f, int at, const Item& item) const {
  assert(f.count <= max_items_);
  std::uint8_t* slot = ItemAt(f, at);
  std::memmove(slot + item_size_, slot, static_cast<std::size_t>(f.count - at) * item_size_);
  ++f.count;
  PutItem(f, at, item);
}

void NtxIndex::RemoveItem(Frame& f, int at) const {
  std::uint8_t* slot = ItemAt(f, at);
  std::memmove(slot, slot + item_size_, static_cast<std::size_t>(f.count - at - 1) * item_size_);
  --f.count;
  std::memset(ItemAt(f, f.count), 0, item_size_);
}

// An empty page: no keys, the identity offset table.
void NtxIndex::FormatPage(Frame& frame) const {
  frame.bytes.fill(0);
  for (int i = 0; i <= max_items_; ++i) {
    PutU16(frame.bytes.data() + 2 + 2 * i, static_cast<std::uint16_t>(ItemOffset(i)));
  }
  frame.count = 0;
}

Status NtxIndex::LoadPage(std::uint32_t offset, Frame* frame) {
  if (offset < kPageSize || offset % kPageSize != 0) return Error(kFaultBadIndex, kLocPage);
  std::array<std::uint8_t, kPageSize>& raw = frame->bytes;
  QUIL_RETURN_IF_ERROR(ReadAt(offset, raw));
  if (transferred() < kPageSize) return Error(kFaultBadIndex, kLocPage);
  const int keys = GetU16(raw.data());
  if (keys > max_items_) return Error(kFaultBadIndex, kLocPage);
  frame->offset = offset;
  frame->index = -1;
  bool identity = true;
  for (int i = 0; i <= keys && identity; ++i) {
    identity = GetU16(raw.data() + 2 + 2 * i) == ItemOffset(i);
  }
  if (!identity) {
    // Item i lies where the page's own table says: gather the items into
    // their identity places.
    const std::array<std::uint8_t, kPageSize> copy = raw;
    const auto item_at = [&](int i) -> const std::uint8_t* {
      const std::size_t at = GetU16(copy.data() + 2 + 2 * i);
      if (at < 2 || at + item_size_ > kPageSize) return nullptr;
      return copy.data() + at;
    };
    const std::uint8_t* first = item_at(0);
    if (first == nullptr) return Error(kFaultBadIndex, kLocPage);
    const int count = GetU32(first) != 0 ? keys + 1 : keys;
    FormatPage(*frame);
    for (int i = 0; i < std::max(count, 1); ++i) {
      const std::uint8_t* item = item_at(i);
      if (item == nullptr) return Error(kFaultBadIndex, kLocPage);
      std::memcpy(ItemAt(*frame, i), item, item_size_);
    }
  }
  frame->branch = ChildOf(*frame, 0) != 0;
  frame->count = frame->branch ? keys + 1 : keys;
  for (int i = 0; i < frame->count && frame->branch; ++i) {
    if (ChildOf(*frame, i) == 0) return Error(kFaultBadIndex, kLocPage);
  }
  return Status::Ok();
}

Status NtxIndex::WritePage(Frame& frame) {
  PutU16(frame.bytes.data(), static_cast<std::uint16_t>(KeysOf(frame)));
  for (int i = 0; i <= max_items_; ++i) {
    PutU16(frame.bytes.data() + 2 + 2 * i, static_cast<std::uint16_t>(ItemOffset(i)));
  }
  return WriteAt(frame.offset, frame.bytes);
}

StatusOr<std::uint32_t> NtxIndex::NewPageOffset() {
  StatusOr<std::uint64_t> size = FileSize();
  if (!size.ok()) return size.status();
  const std::uint64_t offset = (size.value() + kPageSize - 1) / kPageSize * kPageSize;
  if (offset + kPageSize > 0xFFFFFFFFu) return Error(kFaultBadIndex, kLocSplit);
  // Reserve the page at once, so that the next new page goes after it even
  // before it is written.
  std::array<std::uint8_t, kPageSize> blank{};
  QUIL_RETURN_IF_ERROR(WriteAt(static_cast<std::int64_t>(offset), blank));
  return static_cast<std::uint32_t>(offset);
}

// ---- The path ---------------------------------------------------------------

// More steps than the file has room for items: a damaged file leads to some
// pages from several places.
StatusOr<std::uint64_t> NtxIndex::MaxSteps() {
  StatusOr<std::uint64_t> size = FileSize();
  if (!size.ok()) return size.status();
  return size.value() / kPageSize * (std::uint64_t{max_items_} + 1) + 1;
}

Status NtxIndex::Push(std::uint32_t offset) {
  if (path_.size() >= static_cast<std::size_t>(index_page::kMaxDepth)) {
    return Error(kFaultBadIndex, kLocPage);
  }
  path_.emplace_back();
  if (Status loaded = LoadPage(offset, &path_.back()); !loaded.ok()) {
    path_.clear();
    return loaded;
  }
  return Status::Ok();
}

Status NtxIndex::Enter(std::size_t level, std::uint32_t offset) {
  if (level < path_.size() && path_[level].offset == offset) {
    path_.resize(level + 1);
    path_.back().index = -1;
    return Status::Ok();
  }
  path_.resize(std::min(path_.size(), level));
  return Push(offset);
}

template <NtxIndex::Bound kBound>
Status NtxIndex::DescendTo(std::string_view key, bool* matched) {
  std::uint32_t offset = root_;
  for (std::size_t level = 0;; ++level) {
    if (level >= static_cast<std::size_t>(index_page::kMaxDepth)) {
      path_.clear();
      return Error(kFaultBadIndex, kLocPage);
    }
    QUIL_RETURN_IF_ERROR(Enter(level, offset));
    Frame& f = path_.back();
    const int lo = index_page::SearchPage(KeysOf(f), kBound == Bound::kUpper,
                                          [&](int i) { return Compare(KeyOf(f, i), key); });
    f.index = lo;
    if (!f.branch) break;
    offset = ChildOf(f, lo);
  }
  if (matched != nullptr) {
    // The item a lower-bound seek settles on: in the deepest page of the
    // path whose search stopped before its last key.
    *matched = false;
    for (auto page = path_.rbegin(); page != path_.rend(); ++page) {
      if (page->index < KeysOf(*page)) {
        *matched = Compare(KeyOf(*page, page->index), key) == 0;
        break;
      }
    }
  }
  return Status::Ok();
}

Status NtxIndex::DescendEdge(std::uint32_t offset, bool rightmost) {
  for (;;) {
    QUIL_RETURN_IF_ERROR(Push(offset));
    Frame& f = path_.back();
    if (!f.branch) {
      f.index = rightmost ? f.count - 1 : 0;
      return Status::Ok();
    }
    f.index = rightmost ? f.count - 1 : 0;
    offset = ChildOf(f, f.index);
  }
}

bool NtxIndex::OnEntry() const {
  if (path_.empty()) return false;
  const Frame& top = path_.back();
  return top.index >= 0 && top.index < KeysOf(top);
}

// From a position after the last key of the page at the top of the path:
// up to the nearest page whose child taken has a key after it. False, with
// the path unchanged, when there is none.
StatusOr<bool> NtxIndex::SettleForward() {
  if (OnEntry()) return true;
  int level = static_cast<int>(path_.size()) - 2;
  while (level >= 0 && path_[level].index >= KeysOf(path_[level]))
    --level;
  if (level < 0) return false;
  path_.resize(static_cast<std::size_t>(level) + 1);
  return true;
}

StatusOr<bool> NtxIndex::StepNext() {
  Frame& top = path_.back();
  if (top.branch && top.index >= 0 && top.index < KeysOf(top)) {
    // After a branch item: the first key of the subtree of the next child.
    ++top.index;
    QUIL_RETURN_IF_ERROR(DescendEdge(ChildOf(top, top.index), /*rightmost=*/false));
    return SettleForward();
  }
  if (!top.branch && top.index + 1 < top.count) {
    ++top.index;
    return true;
  }
  const int before = top.index;
  top.index = KeysOf(top);
  StatusOr<bool> settled = SettleForward();
  if (!settled.ok() || !settled.value()) path_.back().index = before;
  return settled;
}

StatusOr<bool> NtxIndex::StepPrevious() {
  Frame& top = path_.back();
  if (top.branch && top.index >= 0 && top.index < KeysOf(top)) {
    // Before a branch item: the last key of the subtree of its own child.
    QUIL_RETURN_IF_ERROR(DescendEdge(ChildOf(top, top.index), /*rightmost=*/true));
    if (OnEntry()) return true;
  } else if (!top.branch && top.index - 1 >= 0 && top.index - 1 < top.count) {
    --top.index;
    return true;
  }
  int level = static_cast<int>(path_.size()) - 2;
  while (level >= 0 && path_[level].index <= 0)
    --level;
  if (level < 0) return false;
  path_.resize(static_cast<std::size_t>(level) + 1);
  --path_.back().index;
  return true;
}

// After a failed step: the leaf position past the last entry.
Status NtxIndex::PlaceAfterLast() {
  Frame& last = path_.back();
  if (last.branch) {
    QUIL_RETURN_IF_ERROR(DescendEdge(ChildOf(last, last.count - 1), /*rightmost=*/true));
  }
  path_.back().index = KeysOf(path_.back());
  return Status::Ok();
}

// ---- Changing ---------------------------------------------------------------

// The path is that of an upper-bound descent, which always ends in a leaf:
// where an item in a branch page follows the equal keys, the descent takes
// its child and ends after the last key of that subtree, which is the same
// place in key order.
Status NtxIndex::InsertAtPath(std::uint32_t record, const std::string& stored) {
  Item item;
  item.record = record;
  item.key = stored;
  return InsertAtLeaf(item);
}

// Puts `item` at the position of the leaf at the top of the path, splitting
// the leaf (and any full ancestor) first when it is full.
Status NtxIndex::InsertAtLeaf(const Item& item) {
  if (KeysOf(path_.back()) >= max_items_) {
    QUIL_RETURN_IF_ERROR(SplitAt(static_cast<int>(path_.size()) - 1));
  }
  Frame& leaf = path_.back();
  InsertItem(leaf, leaf.index, item);
  return WritePage(leaf);
}

// Splits the full page at `level` of the path: a new page at the end of the
// file takes its first e - 1 items (e = items div 2), item e - 1 goes up to
// the parent (a full parent is split first) just before the item that leads
// to the page, and the page keeps the rest. Afterwards the path leads to
// whichever half holds the position the path had.
Status NtxIndex::SplitAt(int level) {
  if (level > 0 && KeysOf(path_[static_cast<std::size_t>(level) - 1]) >= max_items_) {
    const std::size_t before = path_.size();
    QUIL_RETURN_IF_ERROR(SplitAt(level - 1));
    level += static_cast<int>(path_.size() - before);  // A new root moved the path down.
  }
  const auto at = static_cast<std::size_t>(level);
  const Frame page = path_[at];
  const int d = page.count;
  const int e = d / 2;
  // Both halves must keep a key (pages of two items cannot split so).
  if (e - 1 < 1 || d - e < (page.branch ? 2 : 1)) return Error(kFaultBadIndex, kLocSplit);

  StatusOr<std::uint32_t> left_offset = NewPageOffset();
  if (!left_offset.ok()) return left_offset.status();
  Frame left;
  left.offset = left_offset.value();
  left.branch = page.branch;
  FormatPage(left);
  for (int i = 0; i < e - 1; ++i)
    PutItem(left, i, ItemOf(page, i));
  left.count = e - 1;
  if (page.branch) {
    Item last;
    last.child = ChildOf(page, e - 1);
    PutItem(left, e - 1, last);
    left.count = e;
  }
  Item promoted = ItemOf(page, e - 1);
  promoted.child = left.offset;

  Frame right;
  right.offset = page.offset;
  right.branch = page.branch;
  FormatPage(right);
  for (int i = e; i < d; ++i)
    PutItem(right, i - e, ItemOf(page, i));
  right.count = d - e;

  const int position = page.index;
  const bool in_left = position <= e - 1;
  QUIL_RETURN_IF_ERROR(WritePage(left));
  QUIL_RETURN_IF_ERROR(WritePage(right));
  Frame& kept = path_[at];
  kept = in_left ? left : right;
  kept.index = in_left ? position : position - e;

  if (level == 0) {
    StatusOr<std::uint32_t> root_offset = NewPageOffset();
    if (!root_offset.ok()) return root_offset.status();
    Frame root;
    root.offset = root_offset.value();
    root.branch = true;
    FormatPage(root);
    PutItem(root, 0, promoted);
    Item last;
    last.child = right.offset;
    PutItem(root, 1, last);
    root.count = 2;
    root.index = in_left ? 0 : 1;
    QUIL_RETURN_IF_ERROR(WritePage(root));
    root_ = root.offset;
    QUIL_RETURN_IF_ERROR(WriteRoot());
    path_.insert(path_.begin(), root);
    return Status::Ok();
  }
  Frame& parent = path_[at - 1];
  const int j = parent.index;
  InsertItem(parent, j, promoted);
  parent.index = in_left ? j : j + 1;
  return WritePage(parent);
}

// Deletes the entry at the top of the path. A branch item is replaced by its
// in-order predecessor, which then leaves its leaf.
Status NtxIndex::DeleteAtPath() {
  if (path_.back().branch) {
    const std::size_t level = path_.size() - 1;
    const int i = path_[level].index;
    QUIL_RETURN_IF_ERROR(DescendEdge(ChildOf(path_[level], i), /*rightmost=*/true));
    if (!OnEntry()) return Error(kFaultBadIndex, kLocDelete);
    const Frame& leaf = path_.back();
    const Item predecessor = ItemOf(leaf, leaf.index);
    Frame& holder = path_[level];
    Item replaced = ItemOf(holder, i);
    replaced.record = predecessor.record;
    replaced.key = predecessor.key;
    PutItem(holder, i, replaced);
    QUIL_RETURN_IF_ERROR(WritePage(holder));
  }
  Frame& leaf = path_.back();
  RemoveItem(leaf, leaf.index);
  if (KeysOf(leaf) > 0 || path_.size() == 1) return WritePage(leaf);
  return FixUnderflow(static_cast<int>(path_.size()) - 1);
}

// The page at `level` of the path (not the root) has no key left: it takes
// one from a neighbour under the same parent through the key between them,
// or, when the neighbour has a single key, merges with it and that key, and
// the parent loses one. Every leaf stays at its depth; only the root gives
// way to its only child.
Status NtxIndex::FixUnderflow(int level) {
  const auto at = static_cast<std::size_t>(level);
  Frame& f = path_[at];
  Frame& parent = path_[at - 1];
  const int j = parent.index;
  if (KeysOf(parent) == 0) {
    // A parent with no key of its own (another program's page): no
    // neighbour to balance with; the page stays as it is.
    return WritePage(f);
  }
  const bool left = j > 0;
  const int separator_at = left ? j - 1 : j;
  Item separator = ItemOf(parent, separator_at);
  Frame sibling;
  QUIL_RETURN_IF_ERROR(LoadPage(ChildOf(parent, left ? j - 1 : j + 1), &sibling));
  if (sibling.branch != f.branch || KeysOf(sibling) == 0) return Error(kFaultBadIndex, kLocDelete);
  // In a branch page f holds one item, its only child; in a leaf nothing.
  const std::uint32_t only = f.branch ? ChildOf(f, 0) : 0;
  const int sibling_keys = KeysOf(sibling);
  if (sibling_keys >= 2) {
    Item moved_up;
    FormatPage(f);
    if (left) {
      // The left neighbour's last key goes up; the separator comes down in
      // front of f's child, with the neighbour's last child below it.
      moved_up = ItemOf(sibling, sibling_keys - 1);
      Item down{sibling.branch ? ChildOf(sibling, sibling.count - 1) : 0, separator.record,
                separator.key};
      PutItem(f, 0, down);
      f.count = 1;
      if (f.branch) {
        PutItem(f, 1, Item{only, 0, {}});
        f.count = 2;
        // The neighbour's child of that key becomes its last child.
        RemoveItem(sibling, sibling.count - 1);
        PutItem(sibling, sibling.count - 1, Item{moved_up.child, 0, {}});
      } else {
        RemoveItem(sibling, sibling_keys - 1);
      }
    } else {
      // The right neighbour's first key goes up; the separator comes down
      // after f's child, with the neighbour's first child after it.
      moved_up = ItemOf(sibling, 0);
      PutItem(f, 0, Item{only, separator.record, separator.key});
      f.count = 1;
      if (f.branch) {
        PutItem(f, 1, Item{moved_up.child, 0, {}});
        f.count = 2;
      }
      RemoveItem(sibling, 0);
    }
    QUIL_RETURN_IF_ERROR(WritePage(sibling));
    QUIL_RETURN_IF_ERROR(WritePage(f));
    separator.record = moved_up.record;
    separator.key = moved_up.key;
    PutItem(parent, separator_at, separator);
    return WritePage(parent);
  }
  // Merge: the neighbour's key, the separator and f's child in one page.
  Item down{left ? (sibling.branch ? ChildOf(sibling, sibling.count - 1) : 0) : only,
            separator.record, separator.key};
  if (left) {
    if (sibling.branch) {
      PutItem(sibling, sibling.count - 1, down);
      PutItem(sibling, sibling.count, Item{only, 0, {}});
      ++sibling.count;
    } else {
      InsertItem(sibling, sibling.count, down);
    }
  } else {
    InsertItem(sibling, 0, down);
  }
  QUIL_RETURN_IF_ERROR(WritePage(sibling));
  // The parent loses the separator and its child f: the item after the
  // separator (f's, or the neighbour's) keeps its key and leads to the
  // merged page.
  Item after = ItemOf(parent, separator_at + 1);
  after.child = sibling.offset;
  PutItem(parent, separator_at + 1, after);
  RemoveItem(parent, separator_at);
  if (KeysOf(parent) > 0) return WritePage(parent);
  if (level - 1 == 0) {
    root_ = ChildOf(parent, 0);
    return WriteRoot();
  }
  return FixUnderflow(level - 1);
}

template class IndexWalk<NtxIndex>;

}  // namespace quil::storage
