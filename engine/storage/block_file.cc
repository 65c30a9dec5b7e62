// BlockFile: the status of each operation, faults, transfers through the
// page cache or the journal, and the hand-over between them.
//
// What holds, whatever fails and wherever:
//
//  (1) Every operation starts from a clear status and leaves its own
//      outcome there; a failure is reported once -- one warning entry in the
//      object's session and kReported, or the text in the Status when there
//      is none -- and status_code() keeps its number.
//  (2) While the object takes part in a transaction, Reset, reads, writes,
//      sizes and truncates go to the journal only: nothing reaches the file
//      through this object before the commit. (Rewrite, Erase and Rename go
//      to the file system, as block_file.h says.)
//  (3) A failure while enrolled clears journal_ok() until the object next
//      joins a transaction, so a later success cannot hide it.
//  (4) A write or truncate of a read-only file or of a file that is not
//      open fails before anything reaches the file.
//  (5) The last handle on a file writes the pages held for it back before it
//      closes; a failed write-back is the failure of the Close.
//  (6) No page kept of a file's old contents is read after the file is made
//      anew (Rewrite), erased or renamed; at the end of a transaction the
//      file's generation moves, so objects that cached what they read refill.
//
// block_file_test.cc checks (1) (EachFailureAddsTheTextOfItsCode,
// FailuresCarryTheirTextWhenNobodyCanBeTold,
// AFaultIsAWarningNamingItsCodeAndTheSessionGoesOn) and (4)
// (AReadOnlyFileOpensForReadingAndRefusesWrites,
// TransfersOnAClosedFileAreFileNotOpen); journal_test.cc checks (2) and the
// generation of (6) (RollbackLeavesEveryFileAsItWasAndEveryObjectReadsIt) and
// (3) (MemoryTheJournalNeedsIsCheckedFirst); page_cache_test.cc checks the
// write-back of (5) (ClosingTheLastHandleWritesItsHeldPagesBack).
// FIXME: no test fails the write-back of (5) at Close, and none reads a file
// through the cache after a Rewrite, Erase or Rename of it, as (6) says.
#include "storage/block_file.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "storage/current_session.h"
#include "storage/io_errors.h"
#include "storage/journal.h"
#include "storage/messages.h"
#include "storage/page_cache.h"

namespace quil::storage {
namespace {

std::vector<BlockFile*>& Live() {
  static auto* live = new std::vector<BlockFile*>();  // Never destroyed: see page_cache.cc.
  return *live;
}

FaultHook& Hook() {
  static auto* hook = new FaultHook();
  return *hook;
}

std::string_view FaultReason(int code) {
  switch (code) {
    case kFaultFileNotFound: return msg::kFaultFileNotFound;
    case kFaultNotADataFile: return msg::kFaultNotADataFile;
    case kFaultRecordNumber: return msg::kFaultRecordNumber;
    case kFaultNoSuchColumn: return msg::kFaultNoSuchColumn;
    case kFaultColumnType: return msg::kFaultColumnType;
    case kFaultMemoBlock: return msg::kFaultMemoBlock;
    case kFaultKeyColumn: return msg::kFaultKeyColumn;
    case kFaultNoMemoLayout: return msg::kFaultNoMemoLayout;
    case kFaultBadHeader: return msg::kFaultBadHeader;
    case kFaultBadIndex: return msg::kFaultBadIndex;
    default: return {};
  }
}

}  // namespace

BlockFile::BlockFile(std::string_view name) : session_(CurrentUser()) {
  Live().push_back(this);
  if (!name.empty()) (void)Assign(name);
}

BlockFile::~BlockFile() {
  if (journal_ != nullptr) journal_->Forget(*this);
  if (handle_) (void)CloseHandle();
  DetachNode();
  std::erase(Live(), this);
}

void BlockFile::Begin() {
  status_ = Status::Ok();
  status_code_ = 0;
  seek_failed_ = false;
}

Status BlockFile::Report(int code, std::string text, bool fault) {
  status_code_ = code;
  if (in_transaction_) journal_ok_ = false;
  if (frame::Session* session = frame::FindSession(session_); session != nullptr) {
    session->AddWarning(text);
    status_ = Status::Reported();
  } else if (fault) {
    status_ = Status::Corruption(std::move(text));
  } else {
    status_ = Status::IoError(code, std::move(text));
  }
  return status_;
}

Status BlockFile::FailWith(int code, std::string text) {
  return Report(code, std::move(text), /*fault=*/false);
}

Status BlockFile::FailIo(int dos_code) {
  return FailWith(dos_code, IoErrorText(dos_code));
}

Status BlockFile::FailIo(const IoResult& result) {
  seek_failed_ = result.in_seek;
  return FailIo(result.code);
}

Status BlockFile::FailJournal() {
  const std::string text = journal_ != nullptr ? journal_->message() : std::string();
  if (frame::Session* session = frame::FindSession(session_); session != nullptr) {
    if (!text.empty()) session->AddWarning(text);
    return FailIo(kStatusTransactionError);
  }
  // Nobody to tell: the journal's reason travels with the status.
  return Report(kStatusTransactionError, text.empty() ? IoErrorText(kStatusTransactionError) : text,
                false);
}

Status BlockFile::Assign(std::string_view name) {
  Begin();
  assert(!handle_ && !open_ && "Assign() on an open file");
  if (name.size() > kMaxNameLength) return FailIo(kDosPathNotFound);
  DetachNode();
  name_ = std::string(name);
  exists_ = false;
  read_only_ = false;
  UINT attributes = 0;
  if (!name_.empty() && FileGetAttributes(name_, &attributes) == kDosOk &&
      (attributes & FA_DIRECTORY) == 0) {
    exists_ = true;
    read_only_ = (attributes & FA_READONLY) != 0;
  }
  return status_;
}

Status BlockFile::AttachNode() {
  if (node_) return Status::Ok();
  std::string system_path;
  if (const int code = ResolvePath(name_, &system_path); code != kDosOk) return FailIo(code);
  node_ = NodeFor(system_path);
  return Status::Ok();
}

void BlockFile::DetachNode() {
  if (!node_) return;
  node_->RemoveOpener(this);
  node_.reset();
}

Status BlockFile::OpenHandle(std::uint16_t record_size, bool create) {
  assert(record_size > 0);
  if (handle_) QUIL_RETURN_IF_ERROR(CloseHandle());
  if (name_.empty()) return FailIo(kStatusFileNotAssigned);
  HFILE handle;
  if (create) {
    if (const int code = FileCreate(name_, &handle); code != kDosOk) return FailIo(code);
    exists_ = true;
    read_only_ = false;
  } else {
    UINT attributes = 0;
    if (FileGetAttributes(name_, &attributes) == kDosOk) {
      read_only_ = (attributes & FA_READONLY) != 0;
    }
    const UINT access = read_only_ ? OF_READ : OF_READWRITE;
    if (const int code = FileOpen(name_, access, &handle); code != kDosOk) return FailIo(code);
    exists_ = true;
  }
  handle_ = handle;
  if (Status attached = AttachNode(); !attached.ok()) {
    (void)FileClose(handle_);
    handle_ = HFILE();
    return attached;
  }
  node_->AddOpener(this);
  if (create) node_->Forget();  // The file was cut to nothing under any pages kept.
  record_size_ = record_size;
  position_ = 0;
  open_ = true;
  return Status::Ok();
}

Status BlockFile::CloseHandle() {
  if (!handle_) return Status::Ok();
  Status outcome;
  if (node_ && node_->has_held() && node_->IsLastWriter(this)) {
    if (IoResult r = node_->WriteBack(handle_); !r.ok()) outcome = FailIo(r);
  }
  if (node_) node_->RemoveOpener(this);
  const int code = FileClose(handle_);
  handle_ = HFILE();
  if (code != kDosOk && outcome.ok()) outcome = FailIo(code);
  return outcome;
}

Status BlockFile::Reset(std::uint16_t record_size) {
  Begin();
  if (in_transaction_) {
    record_size_ = record_size;
    position_ = 0;
    if (!journal_->Open(journal_file_).ok()) return FailJournal();
    open_ = true;
    return status_;
  }
  (void)OpenHandle(record_size, /*create=*/false);
  return status_;
}

Status BlockFile::Rewrite(std::uint16_t record_size) {
  Begin();
  if (!OpenHandle(record_size, /*create=*/true).ok()) return status_;
  if (in_transaction_) {
    // The file system made the file anew; the journal sees it from here on,
    // through its own handle.
    if (!CloseHandle().ok()) return status_;
    if (!journal_->Open(journal_file_).ok()) return FailJournal();
  }
  return status_;
}

Status BlockFile::Close() {
  Begin();
  open_ = false;
  if (handle_) (void)CloseHandle();
  return status_;
}

std::uint64_t BlockFile::ResolveBlock(std::int64_t block) const {
  return block < 0 ? static_cast<std::uint64_t>(std::max<std::int64_t>(position_, 0))
                   : static_cast<std::uint64_t>(block);
}

Status BlockFile::ReadAt(std::int64_t block, std::span<std::uint8_t> buffer) {
  Begin();
  assert(buffer.size() % record_size_ == 0 && "ReadAt() of a part of a block");
  const std::uint64_t first = ResolveBlock(block);
  const std::uint64_t count = buffer.size() / record_size_;
  transferred_ = 0;
  transferred_bytes_ = 0;
  position_ = static_cast<std::int64_t>(first + count);
  std::uint64_t arrived = 0;
  if (in_transaction_) {
    if (!journal_->Seek(journal_file_, BlockBytes(first)).ok() ||
        !journal_->Read(journal_file_, buffer, &arrived).ok()) {
      return FailJournal();
    }
  } else if (!handle_) {
    return FailIo(kStatusFileNotOpen);
  } else if (IoResult r = node_->Read(handle_, BlockBytes(first), buffer, &arrived); !r.ok()) {
    return FailIo(r);
  }
  transferred_ = static_cast<std::uint32_t>(arrived / record_size_);
  transferred_bytes_ = arrived;
  return status_;
}

Status BlockFile::WriteAt(std::int64_t block, std::span<const std::uint8_t> buffer) {
  Begin();
  assert(buffer.size() % record_size_ == 0 && "WriteAt() of a part of a block");
  const std::uint64_t first = ResolveBlock(block);
  const std::uint64_t count = buffer.size() / record_size_;
  transferred_ = 0;
  transferred_bytes_ = 0;
  position_ = static_cast<std::int64_t>(first + count);
  if (in_transaction_) {
    if (!journal_->Seek(journal_file_, BlockBytes(first)).ok() ||
        !journal_->Write(journal_file_, buffer).ok()) {
      return FailJournal();
    }
  } else if (!handle_) {
    return FailIo(kStatusFileNotOpen);
  } else if (read_only_) {
    return FailIo(kDosAccessDenied);
  } else if (IoResult r = node_->Write(handle_, BlockBytes(first), buffer); !r.ok()) {
    return FailIo(r);
  }
  transferred_ = static_cast<std::uint32_t>(count);
  transferred_bytes_ = buffer.size();
  return status_;
}

Status BlockFile::AppendAt(std::span<const std::uint8_t> buffer, std::uint64_t back_blocks) {
  QUIL_ASSIGN_OR_RETURN(std::uint64_t size, FileSize());
  const std::uint64_t at = size > back_blocks ? size - back_blocks : 0;
  return WriteAt(static_cast<std::int64_t>(at), buffer);
}

StatusOr<std::uint64_t> BlockFile::FileSize() {
  Begin();
  std::uint64_t bytes = 0;
  if (in_transaction_) {
    StatusOr<std::uint64_t> size = journal_->Size(journal_file_);
    if (!size.ok()) return FailJournal();
    bytes = size.value();
  } else if (!handle_) {
    return FailIo(kStatusFileNotOpen);
  } else if (IoResult r = node_->Size(handle_, &bytes); !r.ok()) {
    return FailIo(r);
  }
  return bytes / record_size_;
}

Status BlockFile::Truncate(std::int64_t block) {
  Begin();
  const std::uint64_t at = ResolveBlock(block);
  position_ = static_cast<std::int64_t>(at);
  if (in_transaction_) {
    if (!journal_->Seek(journal_file_, BlockBytes(at)).ok() || !journal_->Cut(journal_file_).ok()) {
      return FailJournal();
    }
    return status_;
  }
  if (!handle_) return FailIo(kStatusFileNotOpen);
  if (read_only_) return FailIo(kDosAccessDenied);
  if (IoResult r = node_->Truncate(handle_, BlockBytes(at)); !r.ok()) return FailIo(r);
  return status_;
}

Status BlockFile::WriteBack() {
  Begin();
  if (!handle_ || !node_ || !node_->has_held()) return status_;
  if (IoResult r = node_->WriteBack(handle_); !r.ok()) return FailIo(r);
  return status_;
}

Status BlockFile::Flush() {
  Begin();
  if (in_transaction_ || !handle_) return status_;
  if (!WriteBack().ok()) return status_;
  if (const int code = FileFlush(handle_); code != kDosOk) return FailIo(code);
  return status_;
}

Status BlockFile::Erase() {
  Begin();
  assert(!handle_ && "Erase() of an open file");
  if (const int code = FileDelete(name_); code != kDosOk) return FailIo(code);
  if (node_) node_->Forget();
  exists_ = false;
  return status_;
}

Status BlockFile::Rename(std::string_view new_name) {
  Begin();
  assert(!handle_ && "Rename() of an open file");
  if (new_name.size() > kMaxNameLength) return FailIo(kDosPathNotFound);
  if (const int code = FileRename(name_, new_name); code != kDosOk) return FailIo(code);
  if (node_) node_->Forget();
  DetachNode();
  name_ = std::string(new_name);
  if (std::string system_path; ResolvePath(name_, &system_path) == kDosOk) {
    NodeFor(system_path)->Forget();  // Pages of a file the new name replaced.
  }
  return status_;
}

Status BlockFile::Error(int code, int location) {
  Begin();
  if (const FaultHook& hook = Hook()) {
    status_ = hook(*this, code, location);
    status_code_ = code;
    return status_;
  }
  return DefaultFault(*this, code, location);
}

Status DefaultFault(BlockFile& file, int code, int /*location*/) {
  std::string_view reason = FaultReason(code);
  std::string own_text;
  if (reason.empty()) {
    own_text = IoErrorText(code);
    // A code without a text of its own comes back as "File I/O error n".
    reason = own_text.rfind("File I/O error", 0) == 0 ? msg::kFaultOther : own_text;
  }
  std::string text = Fill(msg::kStorageFault, "code", std::to_string(code));
  text = Fill(text, "file", file.name());
  text = Fill(text, "reason", reason);
  return file.Report(code, std::move(text), /*fault=*/true);
}

FaultHook SetFaultHook(FaultHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

Status BlockFile::JoinTransaction(Journal& journal) {
  Begin();
  if (in_transaction_) return status_;
  const std::int64_t position = position_;
  StatusOr<int> number = journal.Enrol(name_, *this);
  if (!number.ok()) {
    journal_ = &journal;  // For the message only.
    Status failed = FailJournal();
    journal_ = nullptr;
    return failed;
  }
  journal_ = &journal;
  journal_file_ = number.value();
  in_transaction_ = true;
  journal_ok_ = true;
  if (!journal.Open(journal_file_).ok()) return FailJournal();
  if (open_ &&
      !journal.Seek(journal_file_, BlockBytes(static_cast<std::uint64_t>(position))).ok()) {
    return FailJournal();
  }
  position_ = position;
  return status_;
}

void BlockFile::LeaveTransaction() {
  if (journal_ != nullptr && journal_->active()) {
    // Leaving before the end: the journal keeps the changes, the object
    // goes back to its own handle.
    journal_->Forget(*this);
    (void)EndTransaction(position_);
  }
  in_transaction_ = false;
  journal_ = nullptr;
  journal_file_ = 0;
}

Status BlockFile::EndTransaction(std::int64_t remembered_position) {
  in_transaction_ = false;
  journal_ = nullptr;
  journal_file_ = 0;
  if (node_) node_->Bump();
  if (!open_) return Status::Ok();
  Begin();
  const std::uint16_t record_size = record_size_;
  if (!OpenHandle(record_size, /*create=*/false).ok()) {
    open_ = false;
    return status_;
  }
  std::uint64_t bytes = 0;
  if (IoResult r = node_->Size(handle_, &bytes); !r.ok()) return FailIo(r);
  const auto blocks = static_cast<std::int64_t>(bytes / record_size_);
  position_ = std::min(std::max<std::int64_t>(remembered_position, 0), blocks);
  return status_;
}

void BlockFile::BumpGeneration() {
  if (node_ || AttachNode().ok()) node_->Bump();
}

std::uint64_t BlockFile::file_generation() const {
  return node_ ? node_->generation() : 0;
}

const std::vector<BlockFile*>& LiveBlockFiles() {
  return Live();
}

CallScope::CallScope() {
  EnterScope();
}

CallScope::CallScope(frame::Handle user) : CallScope() {
  user_scope_ = std::make_unique<ScopedCurrentUser>(user);
}

CallScope::~CallScope() {
  if (ScopeDepth() == 1) (void)FlushAll();
  user_scope_.reset();
  LeaveScope();
}

Status CallScope::Finish() {
  if (ScopeDepth() != 1) return Status::Ok();
  return FlushAll();
}

Status FlushAll() {
  BlockFile* failed = nullptr;
  if (const int code = WriteBackAll(&failed); code != kDosOk) {
    if (failed != nullptr) return failed->FailIo(code);
    return Status::IoError(code, IoErrorText(code));
  }
  return Status::Ok();
}

}  // namespace quil::storage
