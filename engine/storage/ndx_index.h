// NdxIndex: an ".NDX" index file -- one B-tree of 512-byte pages.
//
// Page 0 is the header (root page, page count, key length, keys per page,
// key type, entry size, key expression). Every other page holds a key count
// and entries of (child page, record number, key). A leaf's entries carry
// the rows' keys; a branch page's k + 1 entries lead to its children, entry
// i to the subtree whose greatest key is entry i's key, the last one to all
// greater keys. Every key of the index is in a leaf.
//
// Keys: character keys (and every key whose letter is not N, F or D) as their
// text padded with spaces to the key length, compared as unsigned bytes on
// the search text's length; numeric keys (N, F) as the value, an 8-byte
// little-endian double; date keys (D) as the Julian day number in a double,
// -1 for a blank or invalid date. Equal keys stand in record-number order
// after a build; a new entry goes after all entries with its key.
//
// Readers of files written by other programs: branch entries may carry a
// record number (it is ignored), pages may hold more keys than this
// program's limit as long as they fit in the page, and a branch page may
// have a single child. This program's own trees have no branch page with
// fewer than two children and every leaf at the same depth, also after
// deletions: a branch left with one child merges with a neighbour or takes
// a child from it, and only the root shrinks the tree.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/frame.h"
#include "storage/index_file.h"

namespace quil::storage {

class NdxIndex final : public IndexWalk<NdxIndex> {
 public:
  static constexpr std::size_t kPageSize = 512;
  static constexpr std::size_t kEntryArea = 504;  // Keys per page = 504 div entry size.
  static constexpr std::size_t kMaxExpression = 241;
  // Keys of at most this length leave room for two keys per page, which
  // splitting a branch page needs.
  static constexpr std::uint16_t kMaxKeyLength = 244;

  NdxIndex() = default;
  ~NdxIndex() override;

  // Init, the searches, the moves and the changes of single entries come
  // from the walk (index_file.h). A rewritten row without an entry is left
  // without one.
  Status Create(std::string_view path, std::string_view expression,
                const CompiledKey& key) override;
  Status SetKey(const CompiledKey& key) override;

  std::unique_ptr<KeySorter> CreateSorter() override;
  void SortFormOfStored(const std::string& stored, std::uint8_t* out) const override;
  Status Build(KeySorter& source) override;

  std::uint32_t root() const { return root_; }
  std::uint32_t page_count() const { return page_count_; }
  std::uint16_t max_keys() const { return max_keys_; }
  std::uint16_t entry_size() const { return entry_size_; }

 private:
  friend class IndexWalk<NdxIndex>;

  // A page on the path from the root, with room for two entries beyond a
  // full page while it is being changed. (The bytes are not cleared on
  // construction: LoadPage and the makers of new pages fill them.)
  struct Frame {
    Frame() {}  // NOLINT: user-provided, so that making one does not zero the bytes.
    std::uint32_t page = 0;
    std::array<std::uint8_t, kPageSize + 2 * kEntryArea + 16> bytes;
    int entry = -1;  // The current entry; for a leaf, k means "after the last".
    int count = 0;   // k for a leaf, k + 1 for a branch page.
    bool branch = false;
    bool changed = false;
    bool last_changed = false;
  };
  // What a page tells its parent after a change.
  enum class Result { kNothing = 1, kLastKeyChanged = 2, kSplit = 4 };

  static constexpr char kExtension[] = ".NDX";
  static constexpr bool kAddsMissingEntry = false;

  Status ReadHeader() override;
  void DropPath() override {
    path_.clear();
    upper_.clear();
  }
  Status WriteHeaderCounts(bool report_box);

  // Key forms. A search compares with text for character keys and with the
  // sortable form of the value for keys kept by value.
  using Search = std::string;
  bool by_value() const { return key_type_ == 'N' || key_type_ == 'F' || key_type_ == 'D'; }
  Status PrepareStored(std::string_view text, std::string* stored);  // Disk bytes.
  Status PrepareSearch(std::string_view text, std::string* search);  // Seek's form.
  Search SearchOfStored(const std::string& stored) const;
  int Compare(const std::uint8_t* stored, std::string_view search) const;
  Status EncodeSortKey(std::string_view text, std::uint8_t* out);

  // Pages.
  std::uint8_t* EntryAt(Frame& f, int i) const {
    return f.bytes.data() + 4 + static_cast<std::size_t>(i) * entry_size_;
  }
  const std::uint8_t* EntryAt(const Frame& f, int i) const {
    return f.bytes.data() + 4 + static_cast<std::size_t>(i) * entry_size_;
  }
  std::uint32_t ChildOf(const Frame& f, int i) const;
  std::uint32_t RecordOf(const Frame& f, int i) const;
  const std::uint8_t* KeyOf(const Frame& f, int i) const { return EntryAt(f, i) + 8; }
  int KeysOf(const Frame& f) const { return f.branch ? f.count - 1 : f.count; }
  Status LoadPage(std::uint32_t page, Frame* frame);
  Status WritePage(Frame& frame);
  StatusOr<std::uint32_t> NewPageNumber();

  // The path (the walk's tree interface, see index_file.h). It always ends
  // in a leaf; only leaves hold entries.
  bool HasPath() const { return !path_.empty(); }
  void ClearPath() { path_.clear(); }  // The upper pages stay.
  bool OnEntry() const;
  const std::uint8_t* EntryKey() const { return KeyOf(path_.back(), path_.back().entry); }
  std::uint32_t EntryRecord() const { return RecordOf(path_.back(), path_.back().entry); }
  StatusOr<std::uint64_t> MaxSteps() const;
  Status Push(std::uint32_t page);
  // Makes `page` the path's frame at `level`, keeping the frame that is
  // already there for it (the path is only kept while the file is as it was
  // read, see Refresh).
  Status Enter(std::size_t level, std::uint32_t page);
  // Also sets at_end() unless the search stopped before the last key of
  // some page on the path; `matched`: an equal key in the leaf's search.
  // Each bound has its own copy of the search, compiled for it.
  Status Descend(std::string_view key, Bound bound, bool* matched) {
    return bound == Bound::kLower ? DescendTo<Bound::kLower>(key, matched)
                                  : DescendTo<Bound::kUpper>(key, matched);
  }
  template <Bound kBound>
  Status DescendTo(std::string_view key, bool* matched);
  Status DescendEdge(std::uint32_t page, bool rightmost);
  StatusOr<bool> StepNext();
  StatusOr<bool> StepPrevious();
  StatusOr<bool> SettleForward();
  Status PlaceAfterLast();

  // Changing.
  Status InsertAtPath(std::uint32_t record, const std::string& stored);
  Status DeleteAtPath();
  Status FixUp();
  // Deletion keeps every leaf at one depth: an empty leaf leaves its parent,
  // and a branch page left with one child merges with a neighbour or takes a
  // child from it; only the root gives way to its only child.
  void RemoveEntry(Frame& f, int at) const;
  void PutEntry(Frame& f, int at, std::uint32_t child, const std::uint8_t* key) const;
  void InsertEntry(Frame& f, int at, std::uint32_t child, const std::uint8_t* key) const;
  // The page at `level` of the path has `key` as its new greatest key.
  Status CarryGreatestKey(int level, const std::uint8_t* key);
  StatusOr<std::string> GreatestKeyBelow(std::uint32_t page);
  Status RemoveChild(int level);
  Status Rebalance(int level);
  Status AfterMerge(int level);
  Status SplitFrame(Frame& frame, Frame* right);

  std::array<std::uint8_t, kPageSize> header_{};
  std::uint32_t root_ = 1;
  std::uint32_t page_count_ = 2;
  std::uint16_t max_keys_ = 0;
  std::uint16_t entry_size_ = 0;
  std::uint16_t header_key_type_ = 0;
  std::vector<Frame> path_;
  // Branch pages of the top levels as last read, by page number, so that
  // seeks pass the upper levels without a read. Kept only while the path
  // may be kept (DropPath clears them) and dropped page by page as this
  // object writes pages.
  static constexpr std::size_t kUpperLevels = 3;
  static constexpr std::size_t kUpperPages = 128;
  std::unordered_map<std::uint32_t, std::unique_ptr<Frame>> upper_;
};

// Made once, in ndx_index.cc.
extern template class IndexWalk<NdxIndex>;

}  // namespace quil::storage
