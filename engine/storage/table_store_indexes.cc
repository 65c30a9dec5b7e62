// The table store's index slots: opening indexes, creating one from the
// rows, and choosing the current order.
#include <algorithm>
#include <utility>

#include "storage/io_errors.h"
#include "storage/journal.h"
#include "storage/key_sorter.h"
#include "storage/messages.h"
#include "storage/ndx_index.h"
#include "storage/ntx_index.h"
#include "storage/table_store.h"

namespace quil::storage {
namespace {

// The index path create index works on: upper case, any extension of the
// file name taken off.
std::string IndexPathOf(std::string_view name) {
  std::string path = UpperAscii(name);
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path;
}

std::string WithoutSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

}  // namespace

IndexFile* TableStore::index(int slot) const {
  if (slot < 1 || slot > kMaxIndexes) return nullptr;
  return slots_[static_cast<std::size_t>(slot - 1)].file.get();
}

const CompiledKey* TableStore::index_key(int slot) const {
  if (index(slot) == nullptr) return nullptr;
  return &slots_[static_cast<std::size_t>(slot - 1)].key;
}

int TableStore::open_index_count() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [](const Slot& slot) { return slot.file != nullptr; }));
}

std::size_t TableStore::SlotsInUseEnd() const {
  std::size_t end = slots_.size();
  while (end > 0 && slots_[end - 1].file == nullptr)
    --end;
  return end;
}

int TableStore::FreeSlot() const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].file == nullptr) return static_cast<int>(i + 1);
  }
  return 0;
}

std::unique_ptr<IndexFile> TableStore::MakeIndex() const {
  if (format_ == IndexFormat::kNtx) return std::make_unique<NtxIndex>();
  return std::make_unique<NdxIndex>();
}

StatusOr<TableStore::Slot> TableStore::OpenIndex(std::string_view path) {
  Slot slot;
  slot.file = MakeIndex();
  IndexFile& index = *slot.file;
  if (Status opened = index.Init(path); !opened.ok()) return FailFrom(index, opened);
  QUIL_ASSIGN_OR_RETURN(CompiledKey key, CompileKey(index.expression()));
  if (Status set = index.SetKey(key); !set.ok()) return FailFrom(index, set);
  if (Status opened = index.Open(); !opened.ok()) return FailFrom(index, opened);
  if (journal_ != nullptr) {
    if (Status joined = index.JoinTransaction(*journal_); !joined.ok()) {
      return FailFrom(index, joined);
    }
  }
  slot.key = std::move(key);
  return slot;
}

void TableStore::CloseIndexes() {
  for (Slot& slot : slots_) {
    if (slot.file == nullptr) continue;
    (void)slot.file->Close();
    slot = Slot();
  }
  NoteSlots();
  current_index_ = nullptr;
  if (current_order_ > kPhysicalOrder) current_order_ = kPhysicalOrder;
}

Status TableStore::OpenIndexes(std::string_view list) {
  Begin();
  SetReadCache(false);
  CloseIndexes();
  bool first = true;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view name = TrimLeadingSpaces(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    QUIL_ASSIGN_OR_RETURN(Slot opened, OpenIndex(name));
    const int slot = FreeSlot();
    if (slot == 0) {
      (void)opened.file->Close();  // Opened, but there is no room to keep it.
      continue;
    }
    slots_[static_cast<std::size_t>(slot - 1)] = std::move(opened);
    NoteSlots();
    if (first) {
      current_order_ = slot;
      current_index_ = index(slot);
      first = false;
    }
  }
  return status();
}

Status TableStore::ScanRecords(
    const std::function<Status(std::uint32_t, std::span<const std::uint8_t>)>& each) {
  QUIL_RETURN_IF_ERROR(RecountIfStale());
  const std::uint32_t count = known_count();
  const std::uint64_t length = record_length();
  std::vector<std::uint8_t> row(length);
  for (std::uint32_t record = 1; record <= count; ++record) {
    const std::uint64_t at = header_length() + std::uint64_t{record - 1} * length;
    QUIL_RETURN_IF_ERROR(ReadAt(static_cast<std::int64_t>(at), row));
    if (transferred_bytes() < length) break;  // The file ended early.
    QUIL_RETURN_IF_ERROR(each(record, row));
  }
  return Status::Ok();
}

StatusOr<int> TableStore::CreateIndex(std::string_view name, std::string_view expression) {
  Begin();
  QUIL_RETURN_IF_ERROR(RefuseInJournal());
  SetReadCache(false);
  const std::string stored_expression = WithoutSpaces(expression);
  if (stored_expression.empty()) {
    return SetOutcome(Status::InvalidInput(std::string(msg::kIndexKeyEmpty)),
                      kStatusInvalidFunction);
  }
  // Compiled as it is stored, so that the open that follows the build reads
  // the same key (names hold no spaces).
  QUIL_ASSIGN_OR_RETURN(CompiledKey key, CompileKey(stored_expression));
  const std::string path = IndexPathOf(name);

  std::unique_ptr<IndexFile> index = MakeIndex();
  if (Status created = index->Create(path, stored_expression, key); !created.ok()) {
    return FailFrom(*index, created);
  }
  if (Status opened = index->Open(); !opened.ok()) return FailFrom(*index, opened);
  {
    std::unique_ptr<KeySorter> sorter = index->CreateSorter();
    Status scanned;
    {
      ShowingDeletedRows showing;
      SetReadCache(true);
      scanned = ScanRecords([&](std::uint32_t record, std::span<const std::uint8_t> row) {
        return sorter->Add(record, storage::EvaluateKey(key, row));
      });
      SetReadCache(false);
    }
    if (!scanned.ok()) {
      return SetOutcome(scanned, status_code() != 0 ? status_code() : index->status_code());
    }
    if (Status built = index->Build(*sorter); !built.ok()) return FailFrom(*index, built);
  }
  QUIL_RETURN_IF_ERROR(GoRecord(kFirst));
  if (Status closed = index->Close(); !closed.ok()) return FailFrom(*index, closed);
  index.reset();

  QUIL_ASSIGN_OR_RETURN(Slot reopened, OpenIndex(path));
  const int slot = FreeSlot();
  if (slot == 0) {
    (void)reopened.file->Close();
    return FailWith(kStatusInvalidFunction, Fill(msg::kStoreTooManyIndexes, "table", alias()));
  }
  slots_[static_cast<std::size_t>(slot - 1)] = std::move(reopened);
  NoteSlots();
  current_order_ = slot;
  current_index_ = this->index(slot);
  return slot;
}

Status TableStore::SetOrder(int n) {
  Begin();
  if (n < kPhysicalOrder || n > kMaxIndexes) {
    return SetOutcome(Status::InvalidInput(std::string()), kStatusInvalidFunction);
  }
  if (n == kPhysicalOrder || index(n) == nullptr) {
    current_order_ = kPhysicalOrder;
    current_index_ = nullptr;
    return status();
  }
  current_order_ = n;
  current_index_ = index(n);
  if (current_record() > 0) return PlaceIndexOnCurrent();
  return GoRecord(kFirst);
}

}  // namespace quil::storage
