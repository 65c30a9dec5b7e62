// NtxIndex: an ".NTX" index file -- one B-tree of 1024-byte pages addressed
// by their byte offsets.
//
// The header (offset 0) holds the signature 6, version 1, the root page's
// offset, item size, key length, decimals, items per page (m) and the key
// expression. A page holds its key count k, an offset table of m + 1 entries
// (entry i: where item i lies in the page) and the items: (child page
// offset, record number, key). Unlike NDX, every key appears once, in a leaf
// or in a branch page: a branch page's items 0 .. k - 1 carry a key, a record
// number and the child below that key; item k only the child above all of
// them.
//
// Item i is read where the page's offset table says: other programs permute
// the table on every page they change. Pages this object writes carry the
// identity table (entry i = 2m + 4 + i * item size).
//
// Keys are text compared as unsigned bytes: N keys right-aligned in the key
// length with every space replaced by "0" (so negative numbers do not order
// by value), all others padded with spaces (dates as "YYYYMMDD"). Equal keys
// stand in record-number order after a build; a new entry goes after all
// entries with its key.
//
// The trees this object writes have no page without a key apart from an
// empty root, and every leaf at the same depth, also after deletions: a
// page left without a key takes one from a neighbour or merges with it, and
// only the root gives way to its only child.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "storage/index_file.h"

namespace quil::storage {

class NtxIndex final : public IndexWalk<NtxIndex> {
 public:
  static constexpr std::size_t kPageSize = 1024;
  static constexpr std::size_t kMaxExpression = 256;
  // Keys of at most this length leave four items per page, which splitting
  // a page into two non-empty halves needs.
  static constexpr std::uint16_t kMaxKeyLength = 194;

  NtxIndex() = default;
  ~NtxIndex() override;

  // Init, the searches, the moves and the changes of single entries come
  // from the walk (index_file.h). A rewritten row without an entry gets one.
  Status Create(std::string_view path, std::string_view expression,
                const CompiledKey& key) override;
  Status SetKey(const CompiledKey& key) override;

  std::unique_ptr<KeySorter> CreateSorter() override;
  void SortFormOfStored(const std::string& stored, std::uint8_t* out) const override;
  Status Build(KeySorter& source) override;

  std::uint32_t root() const { return root_; }
  std::uint16_t max_items() const { return max_items_; }
  std::uint16_t item_size() const { return item_size_; }

 private:
  friend class IndexWalk<NtxIndex>;

  // A page on the path, its items at the identity offsets. (The bytes are
  // not cleared on construction: LoadPage and FormatPage fill them.)
  struct Frame {
    Frame() {}  // NOLINT: user-provided, so that making one does not zero the bytes.
    std::uint32_t offset = 0;
    std::array<std::uint8_t, kPageSize> bytes;
    int index = -1;  // The current item (top of the path) or the child taken.
    int count = 0;   // Items in use: k for a leaf, k + 1 for a branch page.
    bool branch = false;
  };
  struct Item {
    std::uint32_t child = 0;
    std::uint32_t record = 0;
    std::string key;
  };

  static constexpr char kExtension[] = ".NTX";
  static constexpr bool kAddsMissingEntry = true;

  Status ReadHeader() override;
  void DropPath() override { path_.clear(); }
  Status WriteRoot();

  // Key forms: stored keys are text, and a search compares with them as
  // they are.
  using Search = std::string_view;
  bool numeric() const { return key_type_ == 'N'; }
  Status PrepareStored(std::string_view text, std::string* stored) const;
  Status PrepareSearch(std::string_view text, std::string* search) const;
  Search SearchOfStored(const std::string& stored) const { return stored; }
  void StoreKey(std::string_view text, std::string* key) const;
  int Compare(const std::uint8_t* stored, std::string_view search) const;

  std::size_t ItemOffset(int i) const {
    return 2 * std::size_t{max_items_} + 4 + static_cast<std::size_t>(i) * item_size_;
  }
  std::uint8_t* ItemAt(Frame& f, int i) const { return f.bytes.data() + ItemOffset(i); }
  const std::uint8_t* ItemAt(const Frame& f, int i) const { return f.bytes.data() + ItemOffset(i); }
  std::uint32_t ChildOf(const Frame& f, int i) const;
  std::uint32_t RecordOf(const Frame& f, int i) const;
  const std::uint8_t* KeyOf(const Frame& f, int i) const { return ItemAt(f, i) + 8; }
  static int KeysOf(const Frame& f) { return f.branch ? f.count - 1 : f.count; }
  Item ItemOf(const Frame& f, int i) const;
  void PutItem(Frame& f, int i, const Item& item) const;
  void InsertItem(Frame& f, int at, const Item& item) const;
  void RemoveItem(Frame& f, int at) const;
  Status LoadPage(std::uint32_t offset, Frame* frame);
  Status WritePage(Frame& frame);
  void FormatPage(Frame& frame) const;
  StatusOr<std::uint32_t> NewPageOffset();

  // The path (the walk's tree interface, see index_file.h). Its top may be
  // a branch page: branch items are entries too.
  bool HasPath() const { return !path_.empty(); }
  void ClearPath() { path_.clear(); }
  bool OnEntry() const;
  const std::uint8_t* EntryKey() const { return KeyOf(path_.back(), path_.back().index); }
  std::uint32_t EntryRecord() const { return RecordOf(path_.back(), path_.back().index); }
  StatusOr<std::uint64_t> MaxSteps();
  Status Push(std::uint32_t offset);
  // Makes the page at `offset` the path's frame at `level`, keeping the
  // frame already there for it (see NdxIndex::Enter).
  Status Enter(std::size_t level, std::uint32_t offset);
  // `matched`: the item a lower-bound seek settles on (the deepest page of
  // the path whose search stopped before its last key) equals the key.
  // Each bound has its own copy of the search, compiled for it.
  Status Descend(std::string_view key, Bound bound, bool* matched) {
    return bound == Bound::kLower ? DescendTo<Bound::kLower>(key, matched)
                                  : DescendTo<Bound::kUpper>(key, matched);
  }
  template <Bound kBound>
  Status DescendTo(std::string_view key, bool* matched);
  Status DescendEdge(std::uint32_t offset, bool rightmost);
  StatusOr<bool> StepNext();
  StatusOr<bool> StepPrevious();
  StatusOr<bool> SettleForward();
  Status PlaceAfterLast();

  Status InsertAtPath(std::uint32_t record, const std::string& stored);
  Status InsertAtLeaf(const Item& item);
  Status SplitAt(int level);
  Status DeleteAtPath();
  Status FixUnderflow(int level);

  std::array<std::uint8_t, kPageSize> header_{};
  std::uint32_t root_ = kPageSize;
  std::uint16_t item_size_ = 0;
  std::uint16_t max_items_ = 0;
  std::vector<Frame> path_;
};

// Made once, in ntx_index.cc.
extern template class IndexWalk<NtxIndex>;

}  // namespace quil::storage
