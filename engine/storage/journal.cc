// The transaction journal.
//
// What holds, whatever fails and wherever:
//
//  (1) No enrolled file is written before Commit. Reads of a participant see
//      exactly the file's bytes with the changes laid over them in the order
//      made, and the size the transaction sees (the file's size, moved by
//      every write and cut in order).
//  (2) Rollback writes nothing: afterwards every enrolled file is byte for
//      byte what it was at Begin, and every participant's file_generation()
//      has moved, so objects that cached what they read refill.
//  (3) Commit writes each file's changes in the order made, file by file in
//      the order enrolled, and writes each file's held pages back before the
//      next file starts, so a failure is this file's and names it. A file
//      whose changes are all on disk keeps none here; a failing file keeps
//      all of its own, so the transaction stays in progress and consistent.
//  (4) The participants' own handles are closed from their enrolment to the
//      end of the transaction and reopened at its end (or when one leaves
//      early); a participant destroyed meanwhile is forgotten, never touched.
//
// tests/engine/storage/journal_test.cc checks (1) and (2) byte for byte on a
// data file and two index stand-ins; journal_fault_test.cc fails every write
// of a commit in turn.
#include "storage/journal.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "platform/api/dialog.h"
#include "platform/api/memory.h"
#include "storage/block_file.h"
#include "storage/io_errors.h"
#include "storage/messages.h"
#include "storage/storage.h"

namespace quil::storage {

struct Journal::Change {
  std::uint64_t position = 0;
  std::uint16_t block = 0;  // 1-based number of the data block.
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  bool cut = false;  // The file ends at `position` from here on.
};

struct Journal::Participant {
  BlockFile* file = nullptr;
  std::int64_t position = 0;  // Its position when it joined.
};

// Where the newest bytes of a span of the file live in the data blocks.
struct Journal::Piece {
  std::uint64_t end = 0;  // The span is [key, end).
  std::uint16_t block = 0;
  std::uint32_t offset = 0;  // Of the span's first byte.
};

struct Journal::FileRecord {
  std::string name;
  std::unique_ptr<BlockFile> handle;  // The journal's own, record size 1.
  std::uint64_t position = 0;
  std::uint64_t size = 0;  // As the transaction sees it.
  std::vector<Change> changes;
  std::vector<Participant> participants;
  // The changes laid over one another, so a read costs the pieces it meets
  // rather than every change made: non-overlapping pieces by start, and the
  // lowest cut, beyond which the file's own bytes are not seen.
  std::map<std::uint64_t, Piece> pieces;
  std::optional<std::uint64_t> hidden_from;

  void ForgetChanges() {
    changes.clear();
    pieces.clear();
    hidden_from.reset();
  }
  // Keeps of the pieces only what lies outside [from, to).
  void ClearSpan(std::uint64_t from, std::uint64_t to);
  void LayWrite(std::uint64_t from, const Change& change);
  void LayCut(std::uint64_t at);
};

void Journal::FileRecord::ClearSpan(std::uint64_t from, std::uint64_t to) {
  auto it = pieces.upper_bound(from);
  if (it != pieces.begin()) {
    auto before = std::prev(it);
    if (before->second.end > from) {
      const Piece whole = before->second;
      const std::uint64_t start = before->first;
      before->second.end = from;
      if (whole.end > to) {
        pieces[to] = {whole.end, whole.block,
                      static_cast<std::uint32_t>(whole.offset + (to - start))};
      }
      if (start == from) pieces.erase(before);
    }
  }
  it = pieces.lower_bound(from);
  while (it != pieces.end() && it->first < to) {
    const Piece piece = it->second;
    const std::uint64_t start = it->first;
    it = pieces.erase(it);
    if (piece.end > to) {
      pieces[to] = {piece.end, piece.block,
                    static_cast<std::uint32_t>(piece.offset + (to - start))};
      break;
    }
  }
}

void Journal::FileRecord::LayWrite(std::uint64_t from, const Change& change) {
  if (change.length == 0) return;
  ClearSpan(from, from + change.length);
  pieces[from] = {from + change.length, change.block, change.offset};
}

void Journal::FileRecord::LayCut(std::uint64_t at) {
  ClearSpan(at, UINT64_MAX);
  hidden_from = hidden_from ? std::min(*hidden_from, at) : at;
}

namespace {

bool MemoryFree(std::size_t bytes) {
  return GetFreeSpace(0) >= bytes;
}

}  // namespace

Journal::Journal() = default;

Journal::~Journal() {
  if (active_) Rollback();
}

Status Journal::Fail(std::string text) {
  message_ = std::move(text);
  return Status::IoError(kStatusTransactionError, message_);
}

Journal::FileRecord* Journal::Record(int file) {
  if (!active_ || file < 1 || file > file_count()) return nullptr;
  return files_[static_cast<std::size_t>(file - 1)].get();
}

std::size_t Journal::change_count(int file) const {
  if (file < 1 || file > file_count()) return 0;
  return files_[static_cast<std::size_t>(file - 1)]->changes.size();
}

Status Journal::Begin() {
  assert(!active_ && "Begin() inside a transaction");
  Free();
  message_.clear();
  if (!MemoryFree(kDataBlockSize)) return Fail(std::string(msg::kTxOutOfMemory));
  data_blocks_.push_back(std::make_unique<std::uint8_t[]>(kDataBlockSize));
  used_in_last_block_ = 0;
  if (!MemoryFree(kBeginMemory)) {
    Free();
    return Fail(std::string(msg::kTxOutOfMemory));
  }
  active_ = true;
  return Status::Ok();
}

StatusOr<int> Journal::Enrol(std::string_view name, BlockFile& file) {
  if (!active_) return Fail(std::string(msg::kTxBadFileHandle));
  if (name.empty()) return Fail(std::string(msg::kTxEmptyName));
  if (!MemoryFree(kEnrolMemory)) return Fail(std::string(msg::kTxOutOfMemory));
  const auto join = [&file](FileRecord& record) {
    record.participants.push_back({&file, file.position()});
    if (file.handle_) (void)file.CloseHandle();
  };
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (EqualsIgnoreCase(files_[i]->name, name)) {
      join(*files_[i]);
      return static_cast<int>(i + 1);
    }
  }
  if (file_count() >= kMaxFiles) return Fail(std::string(msg::kTxTooManyFiles));
  if (!MemoryFree(kChangeTableBytes)) return Fail(std::string(msg::kTxEnrolOutOfMemory));

  auto record = std::make_unique<FileRecord>();
  record->name = std::string(name);
  record->handle = std::make_unique<BlockFile>(name);
  // The journal reports through its own messages, not the file layer's.
  record->handle->session_ = frame::kNoHandle;
  if (!record->handle->Reset(1).ok()) {
    return Fail(Fill(msg::kTxFileMissing, "name", name));
  }
  StatusOr<std::uint64_t> size = record->handle->FileSize();
  if (!size.ok()) return Fail(Fill(msg::kTxFileMissing, "name", name));
  record->size = size.value();
  join(*record);
  files_.push_back(std::move(record));
  return file_count();
}

void Journal::RecomputeSize(FileRecord& record, std::uint64_t real_size) {
  record.size = real_size;
  for (const Change& change : record.changes) {
    record.size =
        change.cut ? change.position : std::max(record.size, change.position + change.length);
  }
}

Status Journal::Open(int file) {
  FileRecord* record = Record(file);
  if (record == nullptr) return Fail(std::string(msg::kTxBadFileHandle));
  if (!record->handle->Reset(1).ok()) {
    return Fail(Fill(msg::kTxFileMissing, "name", record->name));
  }
  record->position = 0;
  StatusOr<std::uint64_t> size = record->handle->FileSize();
  if (!size.ok()) return Fail(record->handle->status().message());
  RecomputeSize(*record, size.value());
  return Status::Ok();
}

Status Journal::Seek(int file, std::uint64_t position) {
  FileRecord* record = Record(file);
  if (record == nullptr) return Fail(std::string(msg::kTxBadFileHandle));
  record->position = position;
  return Status::Ok();
}

StatusOr<std::uint64_t> Journal::Size(int file) {
  FileRecord* record = Record(file);
  if (record == nullptr) return Fail(std::string(msg::kTxBadFileHandle));
  return record->size;
}

Status Journal::Read(int file, std::span<std::uint8_t> buffer, std::uint64_t* arrived) {
  *arrived = 0;
  FileRecord* record = Record(file);
  if (record == nullptr) return Fail(std::string(msg::kTxBadFileHandle));
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  const std::uint64_t from = record->position;
  const std::uint64_t to = from + buffer.size();
  if (!buffer.empty()) {
    if (!record->handle->ReadAt(static_cast<std::int64_t>(from), buffer).ok()) {
      return Fail(record->handle->status().message());
    }
  }
  if (record->hidden_from && *record->hidden_from < to) {
    const std::uint64_t keep = *record->hidden_from > from ? *record->hidden_from - from : 0;
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(keep), buffer.end(), std::uint8_t{0});
  }
  auto it = record->pieces.upper_bound(from);
  if (it != record->pieces.begin()) --it;
  for (; it != record->pieces.end() && it->first < to; ++it) {
    const std::uint64_t start = it->first;
    const Piece& piece = it->second;
    const std::uint64_t lo = std::max(from, start);
    const std::uint64_t hi = std::min(to, piece.end);
    if (lo >= hi) continue;
    if (piece.block < 1 || piece.block > data_blocks_.size() ||
        piece.offset + (piece.end - start) > kDataBlockSize) {
      return Fail(std::string(msg::kTxDataMoveError));
    }
    const std::uint8_t* data = data_blocks_[piece.block - 1].get() + piece.offset;
    std::memcpy(buffer.data() + (lo - from), data + (lo - start), hi - lo);
  }
  *arrived = record->size > from ? std::min<std::uint64_t>(buffer.size(), record->size - from) : 0;
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(*arrived), buffer.end(), std::uint8_t{0});
  return Status::Ok();
}

Status Journal::NeedChangeSlot(FileRecord& record, std::string_view failure) {
  if (record.changes.size() % kChangesPerTable == 0 && !record.changes.empty() &&
      !MemoryFree(kChangeTableBytes)) {
    return Fail(std::string(failure));
  }
  return Status::Ok();
}

Status Journal::WriteChunk(FileRecord& record, std::span<const std::uint8_t> data) {
  QUIL_RETURN_IF_ERROR(NeedChangeSlot(record, msg::kTxChangeTableOutOfMemory));
  if (data.size() + used_in_last_block_ >= kDataBlockLimit) {
    if (!MemoryFree(kDataBlockSize)) {
      const std::string text(msg::kTxOutOfMemoryBox), caption(msg::kTxErrorCaption);
      MessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONSTOP);
      return Fail(std::string(msg::kTxOutOfMemory));
    }
    data_blocks_.push_back(std::make_unique<std::uint8_t[]>(kDataBlockSize));
    used_in_last_block_ = 0;
  }
  std::memcpy(data_blocks_.back().get() + used_in_last_block_, data.data(), data.size());
  record.changes.push_back({record.position, static_cast<std::uint16_t>(data_blocks_.size()),
                            static_cast<std::uint32_t>(used_in_last_block_),
                            static_cast<std::uint32_t>(data.size()), false});
  record.LayWrite(record.position, record.changes.back());
  used_in_last_block_ += data.size();
  record.position += data.size();
  record.size = std::max(record.size, record.position);
  return Status::Ok();
}

Status Journal::Write(int file, std::span<const std::uint8_t> data) {
  FileRecord* record = Record(file);
  if (record == nullptr) return Fail(std::string(msg::kTxBadFileHandle));
  // A change lives in one data block, so a long write becomes several.
  constexpr std::size_t kLargestChange = kDataBlockLimit - 1;
  while (!data.empty()) {
    const std::size_t length = std::min(data.size(), kLargestChange);
    QUIL_RETURN_IF_ERROR(WriteChunk(*record, data.first(length)));
    data = data.subspan(length);
  }
  record->handle->BumpGeneration();
  return Status::Ok();
}

Status Journal::Cut(int file) {
  FileRecord* record = Record(file);
  if (record == nullptr) return Fail(std::string(msg::kTxBadFileHandle));
  QUIL_RETURN_IF_ERROR(NeedChangeSlot(*record, msg::kTxChangeTableOutOfMemory));
  record->changes.push_back({record->position, 0, 0, 0, true});
  record->LayCut(record->position);
  record->size = record->position;
  record->handle->BumpGeneration();
  return Status::Ok();
}

void Journal::Forget(BlockFile& file) {
  for (auto& record : files_) {
    std::erase_if(record->participants, [&file](const Participant& p) { return p.file == &file; });
  }
}

Status Journal::CommitFile(FileRecord& record) {
  BlockFile& out = *record.handle;
  const auto failure = [&]() {
    if (out.seek_failed_) return Fail(Fill(msg::kTxSeekError, "name", record.name));
    if (out.status_code() == kStatusDiskWriteError) {
      return Fail(Fill(msg::kTxDiskFull, "name", record.name));
    }
    return Fail(Fill(msg::kTxWriteError, "name", record.name));
  };
  for (const Change& change : record.changes) {
    const auto at = static_cast<std::int64_t>(change.position);
    if (change.cut) {
      if (!out.Truncate(at).ok()) return failure();
      continue;
    }
    if (change.block < 1 || change.block > data_blocks_.size() ||
        change.offset + change.length > kDataBlockSize) {
      return Fail(std::string(msg::kTxInvalidDataHandle));
    }
    const std::uint8_t* data = data_blocks_[change.block - 1].get() + change.offset;
    if (!out.WriteAt(at, std::span(data, change.length)).ok()) return failure();
  }
  if (!out.WriteBack().ok()) return failure();
  record.ForgetChanges();  // (3): on disk now.
  out.BumpGeneration();
  return Status::Ok();
}

void Journal::EndParticipants(FileRecord& record) {
  (void)record.handle->Close();
  std::vector<Participant> participants = std::move(record.participants);
  record.participants.clear();
  for (const Participant& p : participants)
    (void)p.file->EndTransaction(p.position);
}

Status Journal::Commit() {
  if (!active_) return Fail(std::string(msg::kTxBadFileHandle));
  for (auto& record : files_)
    QUIL_RETURN_IF_ERROR(CommitFile(*record));
  for (auto& record : files_)
    EndParticipants(*record);
  Free();
  return Status::Ok();
}

void Journal::Rollback() {
  if (!active_) return;
  for (auto& record : files_) {
    record->ForgetChanges();
    EndParticipants(*record);
  }
  Free();
}

void Journal::Free() {
  files_.clear();
  data_blocks_.clear();
  used_in_last_block_ = 0;
  active_ = false;
}

Journal& JournalOf(frame::Session& session) {
  if (session.journal() == nullptr) session.set_journal(std::make_unique<Journal>());
  return static_cast<Journal&>(*session.journal());
}

void Start() {
  frame::TheUpcalls().roll_back = [](frame::Session& session) {
    if (session.journal() != nullptr) JournalOf(session).Rollback();
    session.set_in_transaction(false);
  };
}

}  // namespace quil::storage
