/*
 * Checks NDX and NTX index files by parsing their bytes directly and walking the whole tree from
 * the root. Each walker's Run() validates the header first, because the sizes and limits it stores
 * in the members drive every later offset. Walk() then recurses through the pages, appending keys
 * and record numbers to the IndexWalk in index order, so comparing with the last entry checks the
 * order across pages too. The first problem found ends the walk and is left in the result, beside
 * whatever was collected before it.
 */
#include "tests/support/index_checker.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace quil::test {
namespace {

// A file that cannot be opened reads as empty, which the size checks in Run() then report.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The casts to unsigned bytes matter where char is signed: 0xFF would otherwise spread its sign
// over the upper bits. There is no bounds check, so callers must know that both bytes exist.
std::uint32_t U16At(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}

std::uint32_t U32At(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// ---- NDX --------------------------------------------------------------------

class NdxWalker {
 public:
  explicit NdxWalker(std::string bytes) : b_(std::move(bytes)) {}

  IndexWalk Run() {
    IndexWalk walk;
    // Guarantees that the fixed header offsets read below lie within the file.
    if (b_.size() < 1024) return Fail(walk, "file shorter than a header and a page");
    const std::uint32_t root = U32At(b_, 0);
    pages_ = U32At(b_, 4);
    kl_ = U16At(b_, 12);
    max_ = U16At(b_, 14);
    const std::uint32_t type = U16At(b_, 16);
    es_ = U16At(b_, 18);
    walk.key_length = static_cast<std::uint16_t>(kl_);
    numeric_ = type == 1;
    walk.numeric = numeric_;
    if (U32At(b_, 8) != 0 || U32At(b_, 20) != 0) return Fail(walk, "header zero fields not zero");
    if (kl_ == 0) return Fail(walk, "key length 0");
    // An entry is a 4-byte child, a 4-byte record number and the key, rounded up to a multiple of
    // 4: a key of 10 gives 21 / 4 * 4 = 20.
    if (es_ != (kl_ + 8 + 3) / 4 * 4) return Fail(walk, "entry size " + std::to_string(es_));
    // With entries of 20 bytes this gives 25. It also keeps the child number after the last key
    // inside the page: 4 + 25 * 20 + 4 = 508.
    if (max_ != 504 / es_) return Fail(walk, "keys per page " + std::to_string(max_));
    // Numeric keys must be 8 bytes long because CompareKeys() reads them as doubles.
    if (type > 1 || (type == 1 && kl_ != 8)) return Fail(walk, "key type");
    // The product is taken in 64 bits so that a huge page count cannot wrap round and pass. The
    // file may be longer than its pages, but not shorter.
    if (pages_ < 2 || pages_ * 512ull > b_.size()) {
      return Fail(walk, "page count " + std::to_string(pages_) + " for " +
                            std::to_string(b_.size()) + " bytes");
    }
    // Page 0 is the header, so it can never be the root.
    if (root < 1 || root >= pages_) return Fail(walk, "root " + std::to_string(root));
    const auto end = b_.find('\0', 24);
    if (end == std::string::npos || end >= 512) return Fail(walk, "expression not ended");
    walk.expression = b_.substr(24, end - 24);
    for (std::size_t i = end; i < 512; ++i) {
      if (b_[i] != 0) return Fail(walk, "header bytes after the expression");
    }
    std::string greatest;
    int depth = 0;
    if (!Walk(root, 1, &greatest, &depth, walk)) return walk;
    walk.depth = depth;
    walk.pages = static_cast<int>(seen_.size());
    return walk;
  }

 private:
  // Keeps the first problem only, and returns the walk so that Run() can report and leave in one
  // statement.
  IndexWalk& Fail(IndexWalk& walk, const std::string& why) {
    if (walk.problem.empty()) walk.problem = why;
    return walk;
  }

  // Numbers are compared by value because their stored bytes do not sort in numeric order; other
  // keys compare as unsigned bytes.
  int CompareKeys(const std::string& a, const std::string& b) const {
    if (numeric_) {
      const double x = NdxNumber(a);
      const double y = NdxNumber(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    return std::memcmp(a.data(), b.data(), kl_);
  }

  // Walks the subtree of `page`; `greatest` receives its greatest key.
  bool Walk(std::uint32_t page, int level, std::string* greatest, int* depth, IndexWalk& walk) {
    const std::string at = "page " + std::to_string(page) + ": ";
    if (page == 0 || page >= pages_) {
      Fail(walk, at + "outside the page count");
      return false;
    }
    // A page may have only one parent; this also stops a loop of child pointers.
    if (!seen_.insert(page).second) {
      Fail(walk, at + "reached twice");
      return false;
    }
    if (level > 64) {
      Fail(walk, at + "too deep");
      return false;
    }
    *depth = std::max(*depth, level);
    const std::size_t base = std::size_t{page} * 512;
    const std::uint32_t k = U16At(b_, base);
    if (U16At(b_, base + 2) != 0) {
      Fail(walk, at + "bytes 2-3 not zero");
      return false;
    }
    if (k > max_) {
      Fail(walk, at + std::to_string(k) + " keys");
      return false;
    }
    const auto entry = [&](std::uint32_t i) { return base + 4 + std::size_t{i} * es_; };
    // The first entry decides the page's kind, and the checks below hold the other entries to it.
    const bool branch = U32At(b_, entry(0)) != 0;
    if (!branch) {
      for (std::uint32_t i = 0; i < k; ++i) {
        if (U32At(b_, entry(i)) != 0) {
          Fail(walk, at + "leaf entry with a child");
          return false;
        }
        IndexEntry e{b_.substr(entry(i) + 8, kl_), U32At(b_, entry(i) + 4)};
        if (e.record == 0) {
          Fail(walk, at + "leaf entry of record 0");
          return false;
        }
        // Only a descent is an error, so equal keys may follow each other. The previous entry may
        // come from an earlier page.
        if (!walk.entries.empty() && CompareKeys(walk.entries.back().key, e.key) > 0) {
          Fail(walk, at + "keys descend at entry " + std::to_string(i));
          return false;
        }
        if (!records_.insert(e.record).second) {
          Fail(walk, at + "record " + std::to_string(e.record) + " twice");
          return false;
        }
        walk.entries.push_back(e);
      }
      // An empty leaf is accepted only as the root, which is how an index without entries looks.
      if (k == 0 && level > 1) {
        Fail(walk, at + "empty leaf below the root");
        return false;
      }
      if (k > 0) *greatest = walk.entries.back().key;
      return true;
    }
    // A branch with k keys has k + 1 children, so this rejects k = 0.
    if (k + 1 < 2) {
      Fail(walk, at + "branch page with one child");
      return false;
    }
    for (std::uint32_t i = 0; i <= k; ++i) {
      const std::uint32_t child = U32At(b_, entry(i));
      if (child == 0) {
        Fail(walk, at + "branch entry without a child");
        return false;
      }
      std::string child_greatest;
      // The count before the descent shows whether the child added anything; without a key there
      // would be no greatest key to compare.
      const std::size_t before = walk.entries.size();
      if (!Walk(child, level + 1, &child_greatest, depth, walk)) return false;
      if (walk.entries.size() == before) {
        Fail(walk, at + "child " + std::to_string(i) + " without keys");
        return false;
      }
      // The last entry's key is not significant (it need not even lie in
      // the page).
      if (i < k && b_.compare(entry(i) + 8, kl_, child_greatest) != 0) {
        Fail(walk, at + "entry " + std::to_string(i) + " is not its subtree's greatest key");
        return false;
      }
      *greatest = child_greatest;
    }
    return true;
  }

  std::string b_;
  // Taken from the header by Run(): page count, key length, keys per page and entry size, the
  // lengths in bytes.
  std::uint32_t pages_ = 0, kl_ = 0, max_ = 0, es_ = 0;
  bool numeric_ = false;
  std::set<std::uint32_t> seen_;
  // Record numbers met so far in the leaves; branch keys are copies and are not entered here.
  std::set<std::uint32_t> records_;
};

// ---- NTX --------------------------------------------------------------------

class NtxWalker {
 public:
  NtxWalker(std::string bytes, bool identity) : b_(std::move(bytes)), identity_(identity) {}

  IndexWalk Run() {
    IndexWalk walk;
    if (b_.size() < 2048) return Fail(walk, "file shorter than a header and a page");
    if (U16At(b_, 0) != 6) return Fail(walk, "signature");
    if (U16At(b_, 2) != 1) return Fail(walk, "version");
    const std::uint32_t root = U32At(b_, 4);
    is_ = U16At(b_, 12);
    kl_ = U16At(b_, 14);
    max_ = U16At(b_, 18);
    walk.key_length = static_cast<std::uint16_t>(kl_);
    if (U32At(b_, 8) != 0) return Fail(walk, "free page offset not 0");
    if (kl_ == 0 || is_ != kl_ + 8) return Fail(walk, "item size");
    // Each item costs its key, 8 bytes of child and record, and 2 bytes in the offset table; one
    // item's room is held back for the extra slot. A key of 10 gives 1020 / 20 - 1 = 50.
    std::uint32_t m = 1020 / (kl_ + 10) - 1;
    // The count must be even, so a key of 5 gives 67 and then 66.
    if (m % 2 == 1) --m;
    if (max_ != m) return Fail(walk, "items per page " + std::to_string(max_));
    if (U16At(b_, 20) != m / 2) return Fail(walk, "half page");
    // Pages are addressed by byte offset, not by number, and the header fills the first 1024
    // bytes.
    if (root < 1024 || root % 1024 != 0 || root + 1024ull > b_.size()) {
      return Fail(walk, "root " + std::to_string(root));
    }
    const auto end = b_.find('\0', 22);
    if (end == std::string::npos || end > 278) return Fail(walk, "expression not ended");
    walk.expression = b_.substr(22, end - 22);
    for (std::size_t i = end; i < 1024; ++i) {
      if (b_[i] != 0) return Fail(walk, "header bytes after the expression");
    }
    int depth = 0;
    // The result can be ignored because a failed walk has already recorded its problem; depth and
    // pages then cover the part that was reached.
    Walk(root, 1, &depth, walk);
    walk.depth = depth;
    walk.pages = static_cast<int>(seen_.size());
    return walk;
  }

 private:
  IndexWalk& Fail(IndexWalk& walk, const std::string& why) {
    if (walk.problem.empty()) walk.problem = why;
    return walk;
  }

  bool Walk(std::uint32_t page, int level, int* depth, IndexWalk& walk) {
    const std::string at = "page at " + std::to_string(page) + ": ";
    if (page < 1024 || page % 1024 != 0 || page + 1024ull > b_.size()) {
      Fail(walk, at + "not a page of the file");
      return false;
    }
    if (!seen_.insert(page).second) {
      Fail(walk, at + "reached twice");
      return false;
    }
    if (level > 64) {
      Fail(walk, at + "too deep");
      return false;
    }
    *depth = std::max(*depth, level);
    const std::size_t base = page;
    const std::uint32_t k = U16At(b_, base);
    if (k > max_) {
      Fail(walk, at + std::to_string(k) + " keys");
      return false;
    }
    // The table has one slot more than the most keys a page may hold, for the item that carries
    // only the last child.
    std::vector<std::size_t> item(max_ + 1);
    for (std::uint32_t i = 0; i <= max_; ++i) {
      const std::uint32_t offset = U16At(b_, base + 2 + 2 * std::size_t{i});
      // In an untouched table the items follow it in order: with 50 keys of length 10, item 0 is
      // at 104 and item 1 at 122.
      if (identity_ && offset != 2 * max_ + 4 + i * is_) {
        Fail(walk,
             at + "offset table entry " + std::to_string(i) + " is " + std::to_string(offset));
        return false;
      }
      // Checked for unused slots as well, so every later read through item[] stays inside the
      // page.
      if (offset + is_ > 1024) {
        Fail(walk, at + "item " + std::to_string(i) + " outside the page");
        return false;
      }
      item[i] = base + offset;
    }
    const bool branch = U32At(b_, item[0]) != 0;
    // Only a root leaf may be empty. Unlike in an NDX file, a branch item is an entry itself, so a
    // branch needs one too.
    if (k == 0 && (level > 1 || branch)) {
      Fail(walk, at + "page without a key");
      return false;
    }
    // Adds one item to the result after checking its record number, its order and that the record
    // is new.
    const auto visit = [&](std::uint32_t i) -> bool {
      IndexEntry e{b_.substr(item[i] + 8, kl_), U32At(b_, item[i] + 4)};
      if (e.record == 0) {
        Fail(walk, at + "item of record 0");
        return false;
      }
      if (!walk.entries.empty() && walk.entries.back().key.compare(e.key) > 0) {
        Fail(walk, at + "keys descend at item " + std::to_string(i));
        return false;
      }
      if (!records_.insert(e.record).second) {
        Fail(walk, at + "record " + std::to_string(e.record) + " twice");
        return false;
      }
      walk.entries.push_back(e);
      return true;
    };
    for (std::uint32_t i = 0; i < k; ++i) {
      const std::uint32_t child = U32At(b_, item[i]);
      if (branch != (child != 0)) {
        Fail(walk, at + "item " + std::to_string(i) + " breaks the page's kind");
        return false;
      }
      // The child holds the keys that come before this item, so it must be walked before the item
      // is visited.
      if (branch && !Walk(child, level + 1, depth, walk)) return false;
      if (!visit(i)) return false;
    }
    if (branch) {
      // The slot after the last key holds only a child, whose keys follow all the others of this
      // page.
      const std::uint32_t last = U32At(b_, item[k]);
      if (last == 0) {
        Fail(walk, at + "branch page without its last child");
        return false;
      }
      if (!Walk(last, level + 1, depth, walk)) return false;
    }
    return true;
  }

  std::string b_;
  bool identity_;
  std::uint32_t kl_ = 0, is_ = 0, max_ = 0;
  std::set<std::uint32_t> seen_;
  std::set<std::uint32_t> records_;
};

}  // namespace

// Assembles the value from its lowest byte up, so the result does not depend on the host's byte
// order. The key must have at least 8 bytes.
double NdxNumber(const std::string& stored) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | static_cast<std::uint8_t>(stored[static_cast<std::size_t>(i)]);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

IndexWalk CheckNdx(const std::string& path) {
  return NdxWalker(ReadAll(path)).Run();
}

// With identity_tables set, each page's offset table must also list its slots in their physical
// order; otherwise the offsets need only stay within the page.
IndexWalk CheckNtx(const std::string& path, bool identity_tables) {
  return NtxWalker(ReadAll(path), identity_tables).Run();
}

}  // namespace quil::test
