// NtxIndex::Build: the bulk load, one level per pass.
//
// A level of n items with m items per page (L = 1 on the leaf level, 0 on
// branch levels) gets i = ceil((n + L) / (m + 1)) pages holding c = n + L - i
// keys, the first c mod i pages one key more than the others. After a page
// has its keys the next item closes it: on the leaf level that item goes up
// instead of being stored, on a branch level its child becomes the page's
// last child and its key goes up. The last page of a level is closed by the
// end of the items: a leaf sends up its own last key (which stays in the
// leaf too), a branch page its last item. What a level sends up arrives, in
// order, at the next level, whose last page gets the last of it as its
// rightmost child. A level of one page is the root.
//
// (The page count is the fixed point of i = (n + L - i) div m + 1 where that
// iteration has one; where it has none it alternates between two counts, and
// the formula above takes the one whose pages are full.)
#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/index_page.h"
#include "storage/ntx_index.h"

namespace quil::storage {
namespace {

using index_page::PutU16;
using index_page::PutU32;

constexpr int kLocBuild = 20;

// The keys of each page of a level of `items` items (see the top of the file).
std::vector<std::uint64_t> LevelPageKeys(std::uint64_t items, std::uint64_t per_page, bool leaf) {
  const std::uint64_t n = items + (leaf ? 1 : 0);
  const std::uint64_t pages = std::max<std::uint64_t>(1, (n + per_page) / (per_page + 1));
  const std::uint64_t keys = n - pages;
  std::vector<std::uint64_t> sizes(pages, keys / pages);
  for (std::uint64_t p = 0; p < keys % pages; ++p)
    ++sizes[p];
  return sizes;
}

}  // namespace

Status NtxIndex::Build(KeySorter& source) {
  Begin();
  QUIL_RETURN_IF_ERROR(Refresh());
  ForgetPosition();
  QUIL_RETURN_IF_ERROR(source.StartReading());

  KeySorter* level_source = &source;
  std::unique_ptr<KeySorter> up;
  index_page::PageWriter writer(*this, kPageSize, kPageSize);  // Over the empty root.
  bool leaf_level = true;
  std::uint64_t level_first = kPageSize;  // Offset of the level's first page.
  std::uint32_t last_page = static_cast<std::uint32_t>(kPageSize);
  for (;;) {
    const std::uint64_t items = level_source->count();
    if (!leaf_level && items == 0) return Error(index_page::kFaultBadIndex, kLocBuild);
    const std::vector<std::uint64_t> sizes = LevelPageKeys(items, max_items_, leaf_level);
    auto next = std::make_unique<KeySorter>(key_length_, KeySorter::Order::kArrival,
                                            KeySorter::Encoder{}, this);
    // An item of the level: from the leaf sorter its child is 0; from a
    // lower level, the t-th item leads to page t of that level.
    std::uint64_t taken = 0;
    const std::uint64_t lower_first = level_first;
    const auto next_item = [&](Item* item) -> StatusOr<bool> {
      std::uint32_t record = 0;
      const std::uint8_t* key = nullptr;
      StatusOr<bool> more = level_source->Next(&record, &key);
      if (!more.ok() || !more.value()) return more;
      item->record = record;
      item->key.assign(reinterpret_cast<const char*>(key), key_length_);
      item->child = leaf_level ? 0u : static_cast<std::uint32_t>(lower_first + taken * kPageSize);
      ++taken;
      return true;
    };
    const std::uint64_t first_offset = writer.next_offset();
    for (std::size_t p = 0; p < sizes.size(); ++p) {
      Frame page;
      page.offset = static_cast<std::uint32_t>(writer.next_offset());
      page.branch = !leaf_level;
      FormatPage(page);
      Item item;
      for (std::uint64_t k = 0; k < sizes[p]; ++k) {
        StatusOr<bool> more = next_item(&item);
        if (!more.ok()) return more.status();
        if (!more.value()) return Error(index_page::kFaultBadIndex, kLocBuild);
        PutItem(page, page.count++, item);
      }
      Item up_item;
      const bool last = p + 1 == sizes.size();
      if (leaf_level && last) {
        // The last leaf keeps all its keys and sends up its own last one.
        if (page.count > 0) up_item = ItemOf(page, page.count - 1);
      } else {
        StatusOr<bool> more = next_item(&up_item);
        if (!more.ok()) return more.status();
        if (!more.value()) return Error(index_page::kFaultBadIndex, kLocBuild);
        if (!leaf_level) {
          Item last_child;
          last_child.child = up_item.child;
          PutItem(page, page.count++, last_child);
        }
      }
      PutU16(page.bytes.data(), static_cast<std::uint16_t>(KeysOf(page)));
      QUIL_RETURN_IF_ERROR(writer.Add(page.bytes.data()));
      last_page = page.offset;
      if (sizes.size() > 1) {
        QUIL_RETURN_IF_ERROR(next->AddEncoded(
            up_item.record, reinterpret_cast<const std::uint8_t*>(up_item.key.data())));
      }
    }
    if (sizes.size() == 1) break;
    QUIL_RETURN_IF_ERROR(next->StartReading());
    up = std::move(next);
    level_source = up.get();
    leaf_level = false;
    level_first = first_offset;
  }
  QUIL_RETURN_IF_ERROR(writer.Flush());
  root_ = last_page;
  QUIL_RETURN_IF_ERROR(WriteRoot());
  Settle();
  return Status::Ok();
}

}  // namespace quil::storage
