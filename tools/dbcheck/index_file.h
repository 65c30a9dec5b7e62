// NDX and NTX index files read from their bytes: the header's fields, and
// the whole tree walked from its root, with every rule of the layout the
// file breaks. What the keys should be (the key expression over the data
// file's records) is the caller's to judge: this reader knows only the
// index file.
//
//   const IndexTree tree = ReadIndex(bytes, IndexFormat::kNdx);
//   for (const std::string& problem : tree.problems) ...
//   for (const IndexEntry& entry : tree.entries) ...  // In index order.
//
// The rules, NDX (512-byte pages, page numbers, keys in leaves only):
// - header: a header and whole pages; reserved fields zero; key length not
//   0; entry size = key length + 8 rounded up to 4; keys per page = 504 div
//   entry size; key type 0, or 1 with 8-byte keys; page count at least 2 and
//   within the file; root a page below it; the expression ended by 0x00 and
//   followed by zeros only;
// - tree: every page reached lies below the page count, is reached once and
//   no deeper than 64 levels; bytes 2-3 of a page are zero; no page holds
//   more than the keys per page; leaf entries have no child, and only the
//   root leaf may be empty; a branch page has at least two children, and
//   its entry i (below the last) carries the greatest key of its subtree,
//   the subtree after it no smaller key; with `one_leaf_depth`, every leaf
//   lies at the same depth.
// - NTX (1024-byte pages, byte offsets, every key once): header: a header
//   and whole pages; signature 6, version 1; free page offset 0; item size =
//   key length + 8; items per page = 1020 div (key length + 10) - 1 made
//   even; half page = half of it; root a page of the file; the expression
//   ended by 0x00 by offset 278 and followed by zeros only;
// - tree: pages as for NDX; every offset-table entry places its item inside
//   the page (and, with `identity_offsets`, where the engine writes it);
//   only an empty root holds no key; items of a leaf have no child, items of
//   a branch page all have one, its last item too; with `one_leaf_depth`,
//   every leaf lies at the same depth.
// - Both: the keys in index order never descend (NDX numbers and dates by
//   value, everything else byte by byte).
//
// What happens when a rule is broken: the header rules that fix the tree's
// geometry (key length, entry or item size, keys per page, root; the NTX
// signature) stop the reader before the walk; below the header a broken
// page is reported and not entered, and the walk goes on with the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbcheck/files.h"

namespace quil::dbcheck {

enum class IndexFormat { kNdx, kNtx };

inline constexpr std::size_t kNdxPageSize = 512;
inline constexpr std::size_t kNtxPageSize = 1024;

// The header's fields as stored; each format uses some of them.
struct IndexHeader {
  std::uint32_t root = 0;        // NDX: a page number; NTX: a byte offset.
  std::uint32_t page_count = 0;  // NDX.
  std::uint16_t key_length = 0;
  std::uint16_t max_keys = 0;    // Keys (NDX) or items (NTX) per page.
  std::uint16_t key_type = 0;    // NDX: 0 character, 1 numeric or date.
  std::uint16_t entry_size = 0;  // NDX entry size, NTX item size.
  std::uint16_t decimals = 0;    // NTX.
  std::uint16_t half_page = 0;   // NTX.
  std::string expression;        // Up to its terminating 0x00, as stored.
};

struct IndexEntry {
  std::string key;  // As stored (NDX numbers: the 8 bytes of the double).
  std::uint32_t record = 0;
  std::size_t page = 0;  // NDX: its page number; NTX: its page's offset.
};

struct IndexTree {
  IndexFormat format = IndexFormat::kNdx;
  IndexHeader header;
  bool header_read = false;  // The file holds a header page of the format.
  bool walked = false;       // The header let the tree be walked.
  bool numeric = false;      // Keys compare as doubles (NDX key type 1).
  // Every rule of the layout the file breaks, in the order found, as
  // sentences without a final full stop.
  std::vector<std::string> problems;
  std::vector<IndexEntry> entries;  // Every key reached, in index order.
  int depth = 0;                    // Pages on the longest path from the root.
  int pages = 0;                    // Pages reached.
};

struct IndexReadOptions {
  // NTX: every page must carry the offset table the engine writes (item i
  // at 2 x items per page + 4 + i x item size). Other programs may permute
  // it, which the format allows.
  bool identity_offsets = false;
  // Every leaf lies at the same depth, as B-trees keep it: splits go
  // upwards and deletions rebalance with a neighbour. (Other programs'
  // files need not keep it; the format does not ask for it.)
  bool one_leaf_depth = false;
};

IndexTree ReadIndex(const FileBytes& file, IndexFormat format,
                    const IndexReadOptions& options = {});

// The value of an NDX numeric key as stored (8 bytes little-endian).
double NdxNumber(std::string_view stored);

// A key for a message: a numeric key as its value, any other in quotes with
// control characters shown as "?".
std::string PrintableKey(std::string_view key, bool numeric);

}  // namespace quil::dbcheck
