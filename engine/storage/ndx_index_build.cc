// NdxIndex::Build: the bottom-up load of a whole tree from a key sorter.
//
// Leaves are filled to the page's limit in key order and numbered from 1;
// each finished page hands (its number, its last key) to a second sorter that
// keeps arrival order and feeds the level above. Branch pages take up to
// limit + 1 children; when the last page of a level would get a single child,
// the last two pages of the level share their children evenly, so that no
// branch page has fewer than two (a branch page with one child and no key
// makes other readers skip its subtree). A level of one page is the root.
// Pages go to the file through a 16 KiB buffer, in page order.
#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/index_page.h"
#include "storage/ndx_index.h"

namespace quil::storage {
namespace {

using index_page::PutU16;
using index_page::PutU32;

constexpr int kLocBuild = 20;

// How many children each page of a branch level gets: `cap` each, except
// that a single child left for the last page is avoided by sharing the last
// two pages' children.
std::vector<std::size_t> BranchPageSizes(std::uint64_t children, std::size_t cap) {
  std::vector<std::size_t> sizes;
  std::uint64_t left = children;
  while (left > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, cap));
    sizes.push_back(take);
    left -= take;
  }
  if (sizes.size() >= 2 && sizes.back() == 1) {
    const std::size_t shared = sizes[sizes.size() - 2] + 1;
    sizes[sizes.size() - 2] = shared - shared / 2;
    sizes.back() = shared / 2;
  }
  return sizes;
}

}  // namespace

Status NdxIndex::Build(KeySorter& source) {
  Begin();
  QUIL_RETURN_IF_ERROR(Refresh());
  ForgetPosition();
  // Splitting the last two branch pages of a level needs three children to
  // share, so a page must take at least two keys.
  if (max_keys_ < 2) return Error(index_page::kFaultBadIndex, kLocBuild);
  QUIL_RETURN_IF_ERROR(source.StartReading());

  std::vector<std::uint8_t> page(kPageSize + 2 * kEntryArea, 0);
  const auto entry = [&](int i) { return page.data() + 4 + std::size_t(i) * entry_size_; };
  index_page::PageWriter writer(*this, kPageSize, kPageSize);  // From page 1 on.
  const auto next_page = [&] {
    return static_cast<std::uint32_t>(writer.next_offset() / kPageSize);
  };
  auto up = std::make_unique<KeySorter>(key_length_, KeySorter::Order::kArrival,
                                        KeySorter::Encoder{}, this);

  // Leaves.
  int keys = 0;
  std::uint64_t pages_in_level = 0;
  const auto finish_leaf = [&]() -> Status {
    PutU16(page.data(), static_cast<std::uint16_t>(keys));
    const std::uint32_t number = next_page();
    if (keys > 0) QUIL_RETURN_IF_ERROR(up->AddEncoded(number, entry(keys - 1) + 8));
    QUIL_RETURN_IF_ERROR(writer.Add(page.data()));
    ++pages_in_level;
    std::fill(page.begin(), page.end(), std::uint8_t{0});
    keys = 0;
    return Status::Ok();
  };
  for (;;) {
    std::uint32_t record = 0;
    const std::uint8_t* key = nullptr;
    StatusOr<bool> more = source.Next(&record, &key);
    if (!more.ok()) return more.status();
    if (!more.value()) break;
    std::uint8_t* slot = entry(keys);
    PutU32(slot + 4, record);
    if (by_value()) {
      index_page::SortableToDisk(key, slot + 8);
    } else {
      std::memcpy(slot + 8, key, key_length_);
    }
    if (++keys == max_keys_) QUIL_RETURN_IF_ERROR(finish_leaf());
  }
  if (keys > 0 || pages_in_level == 0) QUIL_RETURN_IF_ERROR(finish_leaf());

  // Branch levels, until one page holds them all.
  while (pages_in_level > 1) {
    QUIL_RETURN_IF_ERROR(up->StartReading());
    auto next_up = std::make_unique<KeySorter>(key_length_, KeySorter::Order::kArrival,
                                               KeySorter::Encoder{}, this);
    const std::vector<std::size_t> sizes = BranchPageSizes(up->count(), std::size_t{max_keys_} + 1);
    pages_in_level = 0;
    for (const std::size_t children : sizes) {
      std::fill(page.begin(), page.end(), std::uint8_t{0});
      for (std::size_t i = 0; i < children; ++i) {
        std::uint32_t child = 0;
        const std::uint8_t* key = nullptr;
        StatusOr<bool> more = up->Next(&child, &key);
        if (!more.ok()) return more.status();
        if (!more.value()) return Error(index_page::kFaultBadIndex, kLocBuild);
        std::uint8_t* slot = entry(static_cast<int>(i));
        PutU32(slot, child);
        std::memcpy(slot + 8, key, key_length_);
      }
      PutU16(page.data(), static_cast<std::uint16_t>(children - 1));
      const std::uint32_t number = next_page();
      QUIL_RETURN_IF_ERROR(next_up->AddEncoded(number, entry(static_cast<int>(children) - 1) + 8));
      QUIL_RETURN_IF_ERROR(writer.Add(page.data()));
      ++pages_in_level;
    }
    up = std::move(next_up);
  }
  QUIL_RETURN_IF_ERROR(writer.Flush());

  root_ = next_page() - 1;
  page_count_ = next_page();
  QUIL_RETURN_IF_ERROR(WriteHeaderCounts(/*report_box=*/false));
  Settle();
  return Status::Ok();
}

}  // namespace quil::storage
