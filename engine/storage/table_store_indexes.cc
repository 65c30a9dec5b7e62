// The table store's index slots: opening indexes, creating one from the
// rows (under a temporary name, put in place through a commit), and
// choosing the current order.
#include <algorithm>
#include <utility>

#include "storage/io_errors.h"
#include "storage/journal.h"
#include "storage/key_sorter.h"
#include "storage/messages.h"
#include "storage/ndx_index.h"
#include "storage/ntx_index.h"
#include "storage/page_cache.h"
#include "storage/table_store.h"

namespace quil::storage {
namespace {

// The index path create index works on: upper case, any extension of the
// file name taken off.
std::string IndexPathOf(std::string_view name) {
  std::string path = UpperAscii(name);
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.find_last_of('.');
  // A dot counts only after the last slash: "data\cust.ndx" gives "DATA\CUST", while
  // "DATA.V1\CUST" stays whole because its dot belongs to the directory.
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
  // Slots are numbered from 1; a number out of range and an empty slot both give nullptr.
  if (slot < 1 || slot > kMaxIndexes) return nullptr;
  return slots_[static_cast<std::size_t>(slot - 1)].file.get();
}

const CompiledKey* TableStore::index_key(int slot) const {
  // index() also makes the range check the subscript below relies on. The pointer leads into the
  // slot, which CloseIndexes resets.
  if (index(slot) == nullptr) return nullptr;
  return &slots_[static_cast<std::size_t>(slot - 1)].key;
}

int TableStore::open_index_count() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [](const Slot& slot) { return slot.file != nullptr; }));
}

std::size_t TableStore::SlotsInUseEnd() const {
  // Gaps count: with slots 1 and 3 in use this gives 3, where open_index_count gives 2.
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
  // Init comes before expression() is read, and the key compiled from that text is set before
  // Open. On failure the local Slot takes the index object with it.
  if (Status opened = index.Init(path); !opened.ok()) return FailFrom(index, opened);
  QUIL_ASSIGN_OR_RETURN(CompiledKey key, CompileKey(index.expression()));
  if (Status set = index.SetKey(key); !set.ok()) return FailFrom(index, set);
  if (Status opened = index.Open(); !opened.ok()) return FailFrom(index, opened);
  slot.key = std::move(key);
  return slot;
}

void TableStore::CloseIndexes() {
  // A failing Close is ignored so that the remaining slots are still emptied.
  for (Slot& slot : slots_) {
    if (slot.file == nullptr) continue;
    (void)slot.file->Close();
    slot = Slot();
  }
  NoteSlots();
  // A plain pointer to a file the loop may have destroyed, so it is cleared with the slots.
  current_index_ = nullptr;
  if (current_order_ > kPhysicalOrder) current_order_ = kPhysicalOrder;
}

Status TableStore::OpenIndexes(std::string_view list) {
  Begin();
  SetReadCache(false);
  // The old indexes go before the list is read, so a name that fails does not bring them back;
  // those opened before it stay open.
  CloseIndexes();
  bool first = true;
  while (!list.empty()) {
    const auto comma = list.find(',');
    // For "A, B" the second round sees " B", hence the trim. A trailing comma ends the loop, but
    // "A,,B" passes an empty name to OpenIndex.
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
  // One buffer serves the whole scan, so the callback must take what it needs before it returns.
  std::vector<std::uint8_t> row(length);
  for (std::uint32_t record = 1; record <= count; ++record) {
    // With a header of 100 bytes and rows of 40, record 3 starts at 100 + 2 * 40 = 180. The
    // product is formed in 64 bits because it can pass the 32-bit range.
    const std::uint64_t at = header_length() + std::uint64_t{record - 1} * length;
    QUIL_RETURN_IF_ERROR(ReadAt(static_cast<std::int64_t>(at), row));
    if (transferred_bytes() < length) break;  // The file ended early.
    QUIL_RETURN_IF_ERROR(each(record, row));
  }
  return Status::Ok();
}

// Builds into a file of its own and returns that file's path once it is closed, so an index under
// the final name is untouched until PutFilesInPlace.
StatusOr<std::string> TableStore::BuildIndexFile(const std::string& path,
                                                 const std::string& expression,
                                                 const CompiledKey& key, const SorterFill& fill) {
  std::unique_ptr<IndexFile> index = MakeIndex();
  const std::string temporary = path + ".qxn";
  const std::string made = temporary + (format_ == IndexFormat::kNtx ? ".NTX" : ".NDX");
  // Closes and frees the index before the delete, as an open file may refuse it. FailFrom takes
  // the index, so it must be evaluated before this resets it.
  const auto fail = [&](const Status& failure) -> Status {
    (void)index->Close();
    index.reset();
    if (UINT attributes = 0; FileGetAttributes(made, &attributes) == kDosOk) {
      (void)FileDelete(made);
    }
    return failure;
  };
  if (Status created = index->Create(temporary, expression, key); !created.ok()) {
    return fail(FailFrom(*index, created));
  }
  if (Status opened = index->Open(); !opened.ok()) return fail(FailFrom(*index, opened));
  {
    StatusOr<std::unique_ptr<KeySorter>> sorter = fill(*index);
    if (!sorter.ok()) return fail(sorter.status());
    if (Status built = index->Build(*sorter.value()); !built.ok()) {
      return fail(FailFrom(*index, built));
    }
  }
  std::string system_path = index->system_path();
  if (Status closed = index->Close(); !closed.ok()) return fail(FailFrom(*index, closed));
  return system_path;
}

Status TableStore::PutFilesInPlace(const std::vector<std::pair<std::string, std::string>>& files) {
  // Outside a scope the files are replaced one by one, and a failure leaves the earlier ones
  // replaced. In a scope all are queued before the one commit.
  if (!InScope()) {
    for (const auto& [from, to] : files)
      QUIL_RETURN_IF_ERROR(ReplaceFile(from, to));
    return Status::Ok();
  }
  for (const auto& [from, to] : files)
    QUIL_RETURN_IF_ERROR(QueueReplace(from, to));
  return CommitCallNow();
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
  StatusOr<CompiledKey> key = CompileKey(stored_expression);
  if (!key.ok()) return key.status();
  const std::string path = IndexPathOf(name);
  QUIL_RETURN_IF_ERROR(NeedFilesToItself());

  StatusOr<std::string> made = BuildIndexFile(
      path, stored_expression, key.value(),
      [&](IndexFile& index) -> StatusOr<std::unique_ptr<KeySorter>> {
        std::unique_ptr<KeySorter> sorter = index.CreateSorter();
        // Lives until the lambda returns, so it has to be declared before the scan it covers.
        ShowingDeletedRows showing;
        SetReadCache(true);
        const Status scanned =
            ScanRecords([&](std::uint32_t record, std::span<const std::uint8_t> row) {
              return sorter->Add(record, storage::EvaluateKey(key.value(), row));
            });
        // Comes before the result is looked at, so a failed scan switches the cache off too.
        SetReadCache(false);
        if (!scanned.ok()) {
          // The failure may come from reading rows or from the sorter: the store's own code is
          // used when set, else the index's.
          return SetOutcome(scanned, status_code() != 0 ? status_code() : index.status_code());
        }
        return sorter;
      });
  if (!made.ok()) return made.status();
  std::string target;
  const std::string target_name = path + (format_ == IndexFormat::kNtx ? ".NTX" : ".NDX");
  // BuildIndexFile has returned and no longer cleans up, so a failure here or in the placement
  // deletes the temporary file itself.
  if (const int code = ResolvePath(target_name, &target); code != kDosOk) {
    (void)FileDelete(path + ".qxn" + (format_ == IndexFormat::kNtx ? ".NTX" : ".NDX"));
    return FailWith(code, IoErrorText(code));
  }
  if (Status placed = PutFilesInPlace({{made.value(), target}}); !placed.ok()) {
    (void)FileDelete(path + ".qxn" + (format_ == IndexFormat::kNtx ? ".NTX" : ".NDX"));
    return placed;
  }
  // A failure here returns with the new file in place but not opened.
  QUIL_RETURN_IF_ERROR(GoRecord(kFirst));

  StatusOr<Slot> reopened = OpenIndex(path);
  if (!reopened.ok()) return reopened.status();
  const int slot = FreeSlot();
  // Indexes already open were kept, so there may be no room. The new file stays on disk; only its
  // opening is undone.
  if (slot == 0) {
    (void)reopened.value().file->Close();
    return FailWith(kStatusInvalidFunction, Fill(msg::kStoreTooManyIndexes, "table", alias()));
  }
  slots_[static_cast<std::size_t>(slot - 1)] = std::move(reopened).value();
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
  // An empty slot is no error: it selects the physical order, as kPhysicalOrder does.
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
