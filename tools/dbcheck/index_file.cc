/*
 * Walks the tree of an NDX or NTX index from its root, collecting the entries in index order and
 * describing each broken layout rule as text. ReadIndex picks the walk for the format; Read then
 * runs Header, Tree if the header allows it, and CheckOrder. Both walks fill one IndexTree through
 * their base class, which also remembers the pages visited and the depth of the first leaf. A page
 * that cannot be used is reported and left out while its siblings are still read, so the entries
 * may be incomplete when there are problems.
 */
#include "dbcheck/index_file.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

namespace quil::dbcheck {
namespace {

// Limits the recursion: pages at depths 0 to 63 are entered.
constexpr int kMaxDepth = 64;

std::string Number(std::size_t value) {
  return std::to_string(value);
}

// The smallest and the greatest key of a subtree.
struct Bounds {
  std::optional<std::string> low;
  std::optional<std::string> high;

  // Nothing is compared here: the first key noted is taken as the lowest and the latest as the
  // highest, so keys must be noted in index order.
  void Note(const std::string& key) {
    if (!low) low = key;
    high = key;
  }
  // Children must be added from left to right; the first one with keys sets `low`, and each later
  // one moves `high`.
  void Add(const Bounds& below) {
    if (below.low) Note(*below.low);
    if (below.high) Note(*below.high);
  }
};

// What both walks share: the file, the tree being filled and the rules that
// do not depend on the page layout.
class Walk {
 public:
  Walk(const FileBytes& file, IndexTree& tree, const IndexReadOptions& options)
      : file_(file), tree_(tree), options_(options) {}

  // The keys in index order never descend.
  void CheckOrder() {
    const std::vector<IndexEntry>& entries = tree_.entries;
    // Comparing neighbours across the whole list also covers the steps from page to page. Equal
    // keys pass.
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const IndexEntry& before = entries[i - 1];
      const IndexEntry& after = entries[i];
      if (Compare(before.key, after.key) > 0)
        Problem("keys out of order: " + Printable(before.key) + " (record " +
                Number(before.record) + ") comes before " + Printable(after.key) + " (record " +
                Number(after.record) + ", page " + Number(after.page) + ")");
    }
  }

 protected:
  void Problem(std::string what) { tree_.problems.push_back(std::move(what)); }

  // Every leaf lies at the depth of the first one: pages split upwards and
  // deletions rebalance with a neighbour, so only the root changes the depth.
  void Leaf(int depth, const std::string& where) {
    // A negative `leaf_depth_` means no leaf has been seen; the first one reached sets the depth
    // the others are held to.
    if (!options_.one_leaf_depth) return;
    if (leaf_depth_ < 0) leaf_depth_ = depth;
    if (depth != leaf_depth_)
      Problem("leaf " + where + " lies at depth " + std::to_string(depth) + ", other leaves at " +
              std::to_string(leaf_depth_));
  }

  int Compare(std::string_view a, std::string_view b) const {
    // Numeric keys are little-endian doubles, whose bytes do not sort by value, so they are
    // decoded before comparing.
    if (tree_.numeric) {
      const double x = NdxNumber(a);
      const double y = NdxNumber(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  std::string Printable(std::string_view key) const { return PrintableKey(key, tree_.numeric); }

  // The checks every page takes before it is entered: depth, and reached
  // once. `where` names the page ("page 7", "the page at 2048").
  bool Enter(std::size_t page, int depth, const std::string& where) {
    if (depth >= kMaxDepth) {
      Problem("the tree is deeper than " + Number(kMaxDepth) + " levels at " + where);
      return false;
    }
    // This stops a child pointer that leads back up the tree, and also keeps a page shared by two
    // parents from adding its entries twice.
    if (!visited_.insert(page).second) {
      Problem(where + " is reached a second time");
      return false;
    }
    // The depth is counted in levels, so a root alone, at depth 0, gives 1.
    tree_.depth = std::max(tree_.depth, depth + 1);
    ++tree_.pages;
    return true;
  }

  // A header page and whole pages after it; false when not even the header
  // page is there.
  bool WholePages(std::size_t page_size) {
    const std::size_t size = file_.size();
    // An odd size is reported but does not stop the read; only a missing header page does.
    if (size < 2 * page_size || size % page_size != 0)
      Problem("the file is " + Number(size) + " bytes long, not a header and whole pages");
    return file_.Has(0, page_size);
  }

  // The key expression from `at` to its 0x00, which comes at `last` at the
  // latest; zeros after it to the end of the header page.
  void Expression(std::size_t page_size, std::size_t at, std::size_t last) {
    const std::string_view header = file_.Slice(0, page_size);
    const std::size_t end = header.find('\0', at);
    // Without a zero byte in time, the text is cut to the `last - at` bytes of its field and the
    // check of the zeros after it is skipped.
    if (end == std::string_view::npos || end > last) {
      Problem("the key expression is not ended by a zero byte at offset " + Number(last) +
              " at the latest");
      tree_.header.expression = std::string(header.substr(at, last - at));
      return;
    }
    tree_.header.expression = std::string(header.substr(at, end - at));
    if (header.find_first_not_of('\0', end) != std::string_view::npos)
      Problem("the header holds bytes other than zero after the key expression");
  }

  void Entry(std::string key, std::uint32_t record, std::size_t page) {
    tree_.entries.push_back({std::move(key), record, page});
  }

  const FileBytes& file_;
  IndexTree& tree_;
  const IndexReadOptions options_;

 private:
  // Holds page numbers in an NDX walk and byte offsets in an NTX walk; one walk never mixes them.
  std::set<std::size_t> visited_;
  int leaf_depth_ = -1;
};

// ---- NDX ----------------------------------------------------------------

class NdxWalk : public Walk {
 public:
  using Walk::Walk;

  // Reads and checks the header; true when the tree can be walked.
  bool Header() {
    if (!WholePages(kNdxPageSize)) return false;
    tree_.header_read = true;
    IndexHeader& h = tree_.header;
    h.root = file_.U32(0);
    h.page_count = file_.U32(4);
    h.key_length = file_.U16(12);
    h.max_keys = file_.U16(14);
    h.key_type = file_.U16(16);
    h.entry_size = file_.U16(18);
    // Set before the checks that may return early, because Compare and Printable read it.
    tree_.numeric = h.key_type == 1;
    if (file_.U32(8) != 0 || file_.U32(20) != 0)
      Problem("the header's reserved fields at 8 and 20 are not zero");
    Expression(kNdxPageSize, 24, kNdxPageSize - 1);
    bool geometry = true;
    // Reports a mismatch and clears `geometry`, so that the caller can stop before it computes
    // with a wrong value.
    const auto expect = [&](const std::string& what, std::size_t stored, std::size_t wanted,
                            const std::string& because) {
      if (stored == wanted) return;
      Problem("the header's " + what + " is " + Number(stored) + ", " + because + " needs " +
              Number(wanted));
      geometry = false;
    };
    if (h.key_length == 0) {
      Problem("the header's key length is 0");
      return false;
    }
    // An entry is a 4-byte child page, a 4-byte record number and the key, rounded up to a
    // multiple of 4: key length 10 gives (10 + 8 + 3) / 4 * 4 = 20.
    expect("entry size", h.entry_size, (h.key_length + 8u + 3u) / 4u * 4u,
           "a key length of " + Number(h.key_length));
    // The entry size has to be confirmed first, since the next check divides by it; an entry size
    // of 20 allows 504 / 20 = 25 keys.
    if (!geometry) return false;
    expect("keys per page", h.max_keys, 504u / h.entry_size,
           "an entry size of " + Number(h.entry_size));
    // Type 1 keys are doubles and so must be 8 bytes long.
    if (h.key_type > 1 || (h.key_type == 1 && h.key_length != 8)) {
      Problem("the header's key type is " + Number(h.key_type) + " with a key length of " +
              Number(h.key_length));
      geometry = false;
    }
    if (!geometry) return false;
    const std::size_t file_pages = file_.size() / kNdxPageSize;
    if (h.page_count < 2 || h.page_count > file_pages)
      Problem("the header counts " + Number(h.page_count) + " pages, the file holds " +
              Number(file_pages));
    // A wrong page count is not fatal. The smaller figure bounds the walk: a header that counts 9
    // pages in a file of 7 gives 7.
    pages_ = std::min<std::size_t>(h.page_count, file_pages);
    // Page 0 is the header, so it can never be the root or a child.
    if (h.root == 0 || h.root >= pages_) {
      Problem("the root page " + Number(h.root) + " lies outside the file");
      return false;
    }
    return true;
  }

  void Tree() { (void)Subtree(tree_.header.root, 0); }

 private:
  // A page starts with 4 bytes that hold its key count, then the entries. Within an entry the
  // child is at 0, the record at 4 and the key at 8.
  std::size_t EntryAt(std::size_t page, std::size_t i) const {
    return page * kNdxPageSize + 4 + i * tree_.header.entry_size;
  }
  std::string KeyAt(std::size_t page, std::size_t i) const {
    return std::string(file_.Slice(EntryAt(page, i) + 8, tree_.header.key_length));
  }

  // Walks the subtree of `page`; returns its smallest and greatest keys, or
  // nothing when the page could not be entered.
  std::optional<Bounds> Subtree(std::size_t page, int depth) {
    const std::string where = "page " + Number(page);
    if (page == 0 || page >= pages_) {
      Problem("a branch entry leads to page " + Number(page) + ", outside the file");
      return std::nullopt;
    }
    if (!Enter(page, depth, where)) return std::nullopt;
    const std::size_t at = page * kNdxPageSize;
    const std::size_t keys = file_.U16(at);
    if (file_.U16(at + 2) != 0) Problem(where + " has bytes other than zero at 2 and 3");
    // A larger count would read entries beyond the page, so the page is given up.
    if (keys > tree_.header.max_keys) {
      Problem(where + " holds " + Number(keys) + " keys, more than the " +
              Number(tree_.header.max_keys) + " a page can hold");
      return std::nullopt;
    }
    Bounds bounds;
    // The first entry's child decides the kind of page: zero makes it a leaf. This holds for a
    // page without keys too, as its first slot is still read.
    if (file_.U32(EntryAt(page, 0)) == 0) {
      Leaf(depth, where);
      if (keys == 0 && depth > 0) Problem("leaf " + where + " below the root holds no key");
      for (std::size_t i = 0; i < keys; ++i) {
        if (file_.U32(EntryAt(page, i)) != 0)
          Problem("leaf " + where + " has a child in entry " + Number(i + 1));
        const std::string key = KeyAt(page, i);
        Entry(key, file_.U32(EntryAt(page, i) + 4), page);
        bounds.Note(key);
      }
      return bounds;
    }
    if (keys == 0) Problem("branch " + where + " has one child only");
    // A branch with n keys has n + 1 children, hence `<=`; the last child has no key of its own to
    // be checked against.
    for (std::size_t i = 0; i <= keys; ++i) {
      const std::optional<Bounds> child = Subtree(file_.U32(EntryAt(page, i)), depth + 1);
      // A child that could not be entered has been reported already; its siblings are still
      // walked.
      if (!child) continue;
      const std::string entry = "branch " + where + " entry " + Number(i + 1);
      // The last entry's key is not significant (it need not even lie in
      // the page).
      if (i < keys && child->high && KeyAt(page, i) != *child->high)
        Problem(entry + " holds " + Printable(KeyAt(page, i)) +
                ", not the greatest key of its subtree " + Printable(*child->high));
      // A key equal to the entry before is allowed, as duplicates may run on into the next page.
      // After an entry "F", a child that starts with "E" is reported.
      if (i > 0 && child->low && Compare(*child->low, KeyAt(page, i - 1)) < 0)
        Problem(entry + " leads to keys from " + Printable(*child->low) +
                ", below the entry before it " + Printable(KeyAt(page, i - 1)));
      bounds.Add(*child);
    }
    return bounds;
  }

  std::size_t pages_ = 0;  // Pages of the tree: below the page count and in the file.
};

// ---- NTX ----------------------------------------------------------------

class NtxWalk : public Walk {
 public:
  using Walk::Walk;

  bool Header() {
    if (!WholePages(kNtxPageSize)) return false;
    if (file_.U16(0) != 6 || file_.U16(2) != 1) {
      Problem("the header's signature is not that of an NTX index");
      return false;
    }
    tree_.header_read = true;
    IndexHeader& h = tree_.header;
    h.root = file_.U32(4);
    h.entry_size = file_.U16(12);
    h.key_length = file_.U16(14);
    h.decimals = file_.U16(16);
    h.max_keys = file_.U16(18);
    h.half_page = file_.U16(20);
    if (file_.U32(8) != 0)
      Problem("the header's free page offset is " + Number(file_.U32(8)) + ", not 0");
    // The field runs from 22 to 278, which leaves room for 256 characters before the zero byte.
    Expression(kNtxPageSize, 22, 278);
    // An item is a 4-byte child offset, a 4-byte record number and the key, without the rounding
    // NDX uses.
    if (h.key_length == 0 || h.entry_size != h.key_length + 8u) {
      Problem("the header's item size is " + Number(h.entry_size) + " for a key length of " +
              Number(h.key_length));
      return false;
    }
    // Each item costs its key, 8 bytes and a 2-byte slot in the offset table; one item's room is
    // held back and the count is made even. Key length 20 gives 1020 / 30 - 1 = 33, then 32.
    int items = 1020 / (h.key_length + 10) - 1;
    if (items % 2 != 0) --items;
    // Long keys end here: length 331 gives 1020 / 341 - 1 = 1, which becomes 0.
    if (items < 2) {
      Problem("the header's key length " + Number(h.key_length) + " leaves no room for items");
      return false;
    }
    if (h.max_keys != static_cast<std::size_t>(items)) {
      Problem("the header's items per page is " + Number(h.max_keys) + ", a key length of " +
              Number(h.key_length) + " needs " + std::to_string(items));
      return false;
    }
    // This is reported without stopping, since the walk does not use the half page.
    if (h.half_page != h.max_keys / 2)
      Problem("the header's half page is " + Number(h.half_page) + ", " + Number(h.max_keys) +
              " items per page need " + Number(h.max_keys / 2u));
    if (!IsPage(h.root)) {
      Problem("the root page at " + Number(h.root) + " is not a page of the file");
      return false;
    }
    return true;
  }

  void Tree() { Subtree(tree_.header.root, 0); }

 private:
  // Pages are named by byte offset here, not by number: nonzero because the header is at 0, a
  // multiple of the page size, and wholly inside the file.
  bool IsPage(std::size_t offset) const {
    return offset != 0 && offset % kNtxPageSize == 0 && file_.Has(offset, kNtxPageSize);
  }

  // Walks the subtree of the page at `page` in order.
  void Subtree(std::size_t page, int depth) {
    const std::string where = "the page at " + Number(page);
    if (!IsPage(page)) {
      Problem("a branch item leads to offset " + Number(page) + ", not a page of the file");
      return;
    }
    if (!Enter(page, depth, where)) return;
    const IndexHeader& h = tree_.header;
    const std::size_t keys = file_.U16(page);
    if (keys > h.max_keys) {
      Problem(where + " holds " + Number(keys) + " keys, more than the " + Number(h.max_keys) +
              " a page can hold");
      return;
    }
    std::vector<std::size_t> items;
    // The offset table has one slot more than the most keys a page holds, for the last child. All
    // slots are checked, used or not, so `items[keys]` below exists.
    for (std::size_t i = 0; i <= h.max_keys; ++i) {
      const std::size_t offset = file_.U16(page + 2 + 2 * i);
      // The first item follows the table directly. With 50 keys of length 10, the table ends at 2
      // + 2 * 51 = 104, so item 0 is at 104 and item 1 at 122.
      const std::size_t identity = 2u * h.max_keys + 4 + i * h.entry_size;
      if (options_.identity_offsets && offset != identity) {
        Problem(where + " places item " + Number(i) + " at " + Number(offset) + ", not at " +
                Number(identity));
        return;
      }
      if (offset < 2 || offset + h.entry_size > kNtxPageSize) {
        Problem(where + " places item " + Number(i) + " at " + Number(offset) +
                ", outside the page");
        return;
      }
      items.push_back(page + offset);
    }
    const auto child = [&](std::size_t i) -> std::size_t { return file_.U32(items[i]); };
    const auto key = [&](std::size_t i) {
      return std::string(file_.Slice(items[i] + 8, h.key_length));
    };
    // The first item sets what the others must match. In a page without keys it is also the slot
    // of the last child.
    const bool branch = child(0) != 0;
    if (!branch) Leaf(depth, where);
    if (keys == 0 && (depth > 0 || branch)) Problem(where + " holds no key");
    for (std::size_t i = 0; i < keys; ++i) {
      // On a mismatch the child is not followed, but the item's own key is still recorded.
      if (branch != (child(i) != 0)) {
        Problem("item " + Number(i) + " of " + where + (branch ? " has no child" : " has a child") +
                ", the page's first item " + (branch ? "has one" : "has none"));
      } else if (branch) {
        Subtree(child(i), depth + 1);
      }
      // Branch items are entries themselves, unlike in NDX, where only leaves add entries. Each is
      // recorded after its left subtree, which keeps index order and lets CheckOrder test branch
      // keys as well.
      Entry(key(i), file_.U32(items[i] + 4), page);
    }
    if (branch) {
      if (child(keys) == 0) {
        Problem("the branch page at " + Number(page) + " has no last child");
        return;
      }
      // The subtree to the right of the last key comes after all the page's items.
      Subtree(child(keys), depth + 1);
    }
  }
};

template <typename FormatWalk>
void Read(const FileBytes& file, IndexTree& tree, const IndexReadOptions& options) {
  FormatWalk walk(file, tree, options);
  // When the header is refused, the entries stay empty and CheckOrder finds nothing to compare.
  tree.walked = walk.Header();
  if (tree.walked) walk.Tree();
  walk.CheckOrder();
}

}  // namespace

IndexTree ReadIndex(const FileBytes& file, IndexFormat format, const IndexReadOptions& options) {
  IndexTree tree;
  tree.format = format;
  if (format == IndexFormat::kNdx) {
    Read<NdxWalk>(file, tree, options);
  } else {
    Read<NtxWalk>(file, tree, options);
  }
  return tree;
}

double NdxNumber(std::string_view stored) {
  // Built from the highest byte down, so the result does not depend on the machine's byte order.
  // Bytes 00 00 00 00 00 00 F0 3F become 0x3FF0000000000000, which is 1.0; a key shorter than 8
  // bytes has zeros at the top.
  std::uint64_t bits = 0;
  for (std::size_t i = std::min<std::size_t>(stored.size(), 8); i-- > 0;)
    bits = bits << 8 | static_cast<std::uint8_t>(stored[i]);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string PrintableKey(std::string_view key, bool numeric) {
  if (numeric) {
    char text[40];
    // Seventeen digits tell any two different doubles apart, so keys reported as unequal do not
    // print alike: 0.1 appears as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", NdxNumber(key));
    return text;
  }
  std::string text = "\"";
  // Control bytes become "?" so that a message stays on one line; the cast leaves bytes above 127
  // unchanged.
  for (const char c : key)
    text += (static_cast<unsigned char>(c) < ' ') ? '?' : c;
  return text + "\"";
}

}  // namespace quil::dbcheck
