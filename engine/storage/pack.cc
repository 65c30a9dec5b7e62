// Pack and reindex of an open table store (pack.h says what each leaves).
//
// What holds whatever write fails and wherever the process dies:
//
//  (1) The table's files are replaced all at once or not at all: the packed
//      data file and every rebuilt index are made under temporary names
//      ("T.qxn.DBF", "T001.qxn.NDX") and put in place by one commit, with
//      the memo blocks the packed-away rows give back (page_cache.h,
//      PutFilesInPlace). Before it the old files are as they were, live
//      rows and indexes alike; after it every file is the packed one.
//  (2) Only the memo blocks of the rows packed away go back to the memo
//      file; the text of a live row is never touched.
//  (3) The packed data file counts exactly its records in its header and
//      ends with 0x1A right after the last one.
//  (4) A packed index holds the entries of the old one in its order, for
//      the rows that stay, renumbered (equal keys by record number, as a
//      build from scratch puts them); an old index that lacks an entry of a
//      live row is not trusted, and the new one is built from the rows.
//  (5) Reindex builds each index from the rows and puts it in place of the
//      old one by itself: a failure or a crash leaves every index either as
//      it was or rebuilt, each matching the data file.
//  (6) Both need the files to themselves: another program with the
//      directory open refuses them.
//
// pack_test.cc checks (2), (3) and (4) on the success path;
// pack_fault_test.cc fails every write of a pack in turn and checks (1);
// tests/engine/durability/crash_test.cc kills a pack and a reindex after
// every write and checks (1) and (5) from the files.
#include "storage/pack.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/charset.h"
#include "platform/api/clock.h"
#include "storage/dbf_format.h"
#include "storage/io_errors.h"
#include "storage/le_bytes.h"
#include "storage/page_cache.h"

namespace quil::storage {
namespace {

std::string WithoutExtension(const std::string& name) {
  const auto slash = name.find_last_of("/\\");
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::string ExtensionOf(const std::string& name) {
  const auto slash = name.find_last_of("/\\");
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

}  // namespace

Status Pack(TableStore& store) {
  store.Begin();
  QUIL_RETURN_IF_ERROR(store.RefuseInJournal());
  store.SetReadCache(false);
  QUIL_RETURN_IF_ERROR(store.NeedFilesToItself());
  // Physical order, no index, while the rows move.
  const int order = store.current_order_;
  IndexFile* const index = store.current_index_;
  store.current_order_ = TableStore::kPhysicalOrder;
  store.current_index_ = nullptr;

  std::vector<std::pair<std::string, std::string>> replacements;
  std::string made_data;  // The packed data file, once begun.
  const Status packed = [&]() -> Status {
    StatusOr<std::uint32_t> count = store.RecordCount();
    if (!count.ok()) return count.status();
    const std::size_t length = store.record_length();
    const std::uint64_t header = store.header_length();
    std::vector<int> memo_columns;
    if (store.memo_ != nullptr) {
      for (const ColumnDescriptor& column : store.columns()) {
        if (column.type == 'M') memo_columns.push_back(column.number);
      }
    }
    // Which rows stay, their new numbers, and the memo blocks of the others.
    std::vector<std::uint32_t> new_of_old(std::size_t{count.value()} + 1, 0);
    std::uint32_t kept = 0;
    const std::size_t per_run = std::max<std::size_t>(TableStore::kReadCacheBytes / length, 1);
    std::vector<std::uint8_t> run(per_run * length);
    for (std::uint64_t first = 1; first <= count.value();) {
      const std::uint64_t rows = std::min<std::uint64_t>(per_run, count.value() - first + 1);
      const std::span<std::uint8_t> bytes = std::span(run).first(rows * length);
      const std::uint64_t at = header + (first - 1) * length;
      QUIL_RETURN_IF_ERROR(store.BlockFile::ReadAt(static_cast<std::int64_t>(at), bytes));
      const std::uint64_t arrived = store.transferred_bytes() / length;
      for (std::uint64_t i = 0; i < arrived; ++i) {
        const std::span<const std::uint8_t> row = bytes.subspan(i * length, length);
        if (row[0] != dbf::kDeletedFlag) {
          new_of_old[first + i] = ++kept;
          continue;
        }
        for (int number : memo_columns) {
          const ColumnDescriptor& column = *store.Column(number);
          const std::string stored(
              row.begin() + static_cast<std::ptrdiff_t>(column.offset),
              row.begin() + static_cast<std::ptrdiff_t>(column.offset) + column.width);
          const std::uint32_t block = MemoBlockNumber(stored);
          if (block == 0) continue;
          if (Status freed = store.memo_->FreeBlocks(block); !freed.ok()) {
            return store.FailFrom(*store.memo_, freed);
          }
        }
      }
      if (arrived < rows) break;  // The file ended early.
      first += rows;
    }

    if (kept == count.value()) {
      // Nothing to pack away: the rows stay where they are, and the header
      // is stamped as a pack stamps it.
      QUIL_RETURN_IF_ERROR(store.WriteHeader());
    } else {
      // The packed data file: the header with the new count and today's
      // date, the rows that stay, the end marker.
      const std::string temporary =
          WithoutExtension(store.name()) + ".qxn" + ExtensionOf(store.name());
      BlockFile out(temporary);
      made_data = temporary;
      if (Status made = out.Rewrite(1); !made.ok()) return store.FailFrom(out, made);
      std::vector<std::uint8_t> head(header);
      QUIL_RETURN_IF_ERROR(store.BlockFile::ReadAt(0, head));
      const LocalDateTime today = GetLocalDateTime();
      head[dbf::kYearAt] = static_cast<std::uint8_t>(std::clamp(today.year - 1900, 0, 255));
      head[dbf::kMonthAt] = static_cast<std::uint8_t>(today.month);
      head[dbf::kDayAt] = static_cast<std::uint8_t>(today.day);
      StoreU32(head, dbf::kRecordCountAt, kept);
      if (Status written = out.WriteAt(0, head); !written.ok()) return store.FailFrom(out, written);
      std::vector<std::uint8_t> live;
      live.reserve(run.size());
      std::uint64_t written_rows = 0;
      for (std::uint64_t first = 1; first <= count.value();) {
        const std::uint64_t rows = std::min<std::uint64_t>(per_run, count.value() - first + 1);
        const std::span<std::uint8_t> bytes = std::span(run).first(rows * length);
        const std::uint64_t at = header + (first - 1) * length;
        QUIL_RETURN_IF_ERROR(store.BlockFile::ReadAt(static_cast<std::int64_t>(at), bytes));
        const std::uint64_t arrived = store.transferred_bytes() / length;
        live.clear();
        for (std::uint64_t i = 0; i < arrived; ++i) {
          if (new_of_old[first + i] == 0) continue;
          const std::span<const std::uint8_t> row = bytes.subspan(i * length, length);
          live.insert(live.end(), row.begin(), row.end());
        }
        if (!live.empty()) {
          if (Status moved =
                  out.WriteAt(static_cast<std::int64_t>(header + written_rows * length), live);
              !moved.ok()) {
            return store.FailFrom(out, moved);
          }
          written_rows += live.size() / length;
        }
        if (arrived < rows) break;
        first += rows;
      }
      const std::uint8_t marker[] = {dbf::kFileEnd};
      if (Status ended =
              out.WriteAt(static_cast<std::int64_t>(header + written_rows * length), marker);
          !ended.ok()) {
        return store.FailFrom(out, ended);
      }
      std::string made_path = out.system_path();
      if (Status closed = out.Close(); !closed.ok()) return store.FailFrom(out, closed);
      replacements.emplace_back(std::move(made_path), store.system_path());
    }

    // Each index again, from its own order: the rows that stay, renumbered.
    for (TableStore::Slot& slot : store.slots_) {
      if (slot.file == nullptr) continue;
      IndexFile& old = *slot.file;
      const std::uint32_t expected = kept;
      StatusOr<std::string> made = store.BuildIndexFile(
          WithoutExtension(old.name()), old.expression(), slot.key,
          [&](IndexFile& fresh) -> StatusOr<std::unique_ptr<KeySorter>> {
            auto sorter = std::make_unique<KeySorter>(
                fresh.key_length(), KeySorter::Order::kArrival, KeySorter::Encoder(), &fresh);
            struct Item {
              std::uint32_t record;
              std::string key;
            };
            std::vector<Item> equal;  // A run of equal keys, put in record order.
            std::vector<std::uint8_t> encoded(fresh.key_length());
            std::uint32_t added = 0;
            const auto flush = [&]() -> Status {
              std::sort(equal.begin(), equal.end(),
                        [](const Item& a, const Item& b) { return a.record < b.record; });
              for (const Item& item : equal) {
                old.SortFormOfStored(item.key, encoded.data());
                QUIL_RETURN_IF_ERROR(sorter->AddEncoded(item.record, encoded.data()));
                ++added;
              }
              equal.clear();
              return Status::Ok();
            };
            for (StatusOr<std::uint32_t> at = old.Navigate(IndexFile::kFirst);;
                 at = old.Navigate(IndexFile::kNext)) {
              if (!at.ok()) return store.FailFrom(old, at.status());
              if (at.value() == 0) break;
              const std::uint32_t record = at.value();
              if (record > count.value() || new_of_old[record] == 0) continue;
              if (!equal.empty() && equal.front().key != old.current_key()) {
                QUIL_RETURN_IF_ERROR(flush());
              }
              equal.push_back({new_of_old[record], old.current_key()});
            }
            QUIL_RETURN_IF_ERROR(flush());
            if (added == expected) return sorter;
            // The old index lacks live rows: the new one comes from the rows.
            sorter = fresh.CreateSorter();
            const CompiledKey& key = slot.key;
            std::uint32_t number = 0;
            ShowingDeletedRows showing;
            const Status scanned = store.ScanRecords(
                [&](std::uint32_t record, std::span<const std::uint8_t> row) -> Status {
                  if (record > count.value() || new_of_old[record] == 0) return Status::Ok();
                  ++number;
                  return sorter->Add(number, storage::EvaluateKey(key, row));
                });
            if (!scanned.ok()) return scanned;
            return sorter;
          });
      if (!made.ok()) return made.status();
      replacements.emplace_back(std::move(made).value(), old.system_path());
    }
    return TableStore::PutFilesInPlace(replacements);
  }();

  if (!packed.ok()) {
    // The temporary files go; the old ones were never touched.
    if (UINT attributes = 0;
        !made_data.empty() && FileGetAttributes(made_data, &attributes) == kDosOk) {
      (void)FileDelete(made_data);
    }
    for (const auto& [made, target] : replacements) {
      std::string ansi = made;
      (void)AnsiFromUtf8Exact(made, &ansi);
      if (UINT attributes = 0; FileGetAttributes(ansi, &attributes) == kDosOk) {
        (void)FileDelete(ansi);
      }
    }
  }
  store.current_order_ = order;
  store.current_index_ = index;
  store.ForgetStoredRow();
  store.DropReadCache();
  if (!packed.ok()) return packed;
  // As a reindex leaves it: on the first row, in the order current before.
  store.current_order_ = TableStore::kPhysicalOrder;
  store.current_index_ = nullptr;
  QUIL_RETURN_IF_ERROR(store.GoRecord(TableStore::kFirst));
  if (order > TableStore::kPhysicalOrder) return store.SetOrder(order);
  store.current_order_ = order;
  return store.status();
}

Status Reindex(TableStore& store) {
  store.Begin();
  QUIL_RETURN_IF_ERROR(store.RefuseInJournal());
  store.SetReadCache(false);
  QUIL_RETURN_IF_ERROR(store.NeedFilesToItself());
  struct Taken {
    std::string path;
    std::string expression;
  };
  const int order = store.current_order_;
  std::vector<Taken> taken;
  for (TableStore::Slot& slot : store.slots_) {
    if (slot.file == nullptr) continue;
    taken.push_back({WithoutExtension(slot.file->name()), slot.file->expression()});
    const Status closed = slot.file->Close();
    if (!closed.ok()) return store.FailFrom(*slot.file, closed);
    slot = TableStore::Slot();
    store.NoteSlots();
  }
  store.current_index_ = nullptr;
  store.current_order_ = order == TableStore::kNoOrder ? order : TableStore::kPhysicalOrder;
  // Slot order in, lowest free slot out: each index comes back where it was.
  for (std::size_t i = 0; i < taken.size(); ++i) {
    StatusOr<int> made = store.CreateIndex(taken[i].path, taken[i].expression);
    if (made.ok()) continue;
    // The indexes not rebuilt are still the old files, whole: the table
    // keeps them, so that it stays usable in its order after the failure.
    for (std::size_t j = i; j < taken.size(); ++j) {
      StatusOr<TableStore::Slot> reopened = store.OpenIndex(taken[j].path);
      const int slot = store.FreeSlot();
      if (!reopened.ok() || slot == 0) continue;
      store.slots_[static_cast<std::size_t>(slot - 1)] = std::move(reopened).value();
      store.NoteSlots();
    }
    if (order > TableStore::kPhysicalOrder && store.index(order) != nullptr) {
      store.current_order_ = order;
      store.current_index_ = store.index(order);
    }
    return made.status();
  }
  if (order > TableStore::kPhysicalOrder) return store.SetOrder(order);
  store.current_order_ = order;
  store.current_index_ = nullptr;
  return store.status();
}

}  // namespace quil::storage
