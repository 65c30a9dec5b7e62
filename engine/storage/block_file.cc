// BlockFile: the status of each operation, faults, and transfers through
// the page cache.
//
// What holds, whatever fails and wherever:
//
//  (1) Every operation starts from a clear status and leaves its own
//      outcome there; a failure is reported once -- one warning entry in the
//      object's session and kReported, or the text in the Status when there
//      is none -- and status_code() keeps its number.
//  (2) Inside a CallScope no change reaches a file before its transaction
//      commits (page_cache.h); a scope that ends without Finish takes the
//      call's changes back.
//  (3) A write or truncate of a read-only file or of a file that is not
//      open fails before anything reaches the file.
//  (4) No page kept of a file's old contents is read after the file is made
//      anew (Rewrite), erased or renamed.
//
// block_file_test.cc checks (1) (EachFailureAddsTheTextOfItsCode,
// FailuresCarryTheirTextWhenNobodyCanBeTold,
// AFaultIsAWarningNamingItsCodeAndTheSessionGoesOn), (3)
// (AReadOnlyFileOpensForReadingAndRefusesWrites,
// TransfersOnAClosedFileAreFileNotOpen) and (4)
// (RenameCarriesTheNewNameAndEraseDeletes); page_cache_test.cc checks (2).
#include "storage/block_file.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "storage/current_session.h"
#include "storage/io_errors.h"
#include "storage/messages.h"
#include "storage/page_cache.h"

namespace quil::storage {
namespace {

// The entries are plain pointers that the constructor adds and the destructor removes, so making
// or destroying a BlockFile while walking this vector invalidates the walk.
std::vector<BlockFile*>& Live() {
  static auto* live = new std::vector<BlockFile*>();  // Never destroyed: see page_cache.cc.
  return *live;
}

FaultHook& Hook() {
  static auto* hook = new FaultHook();
  return *hook;
}

// An empty result tells DefaultFault to look for an input/output text instead, so a new fault code
// needs a case here to be worded as a fault.
std::string_view FaultReason(int code) {
  switch (code) {
    case kFaultFileNotFound: return msg::kFaultFileNotFound;
    case kFaultNotADataFile: return msg::kFaultNotADataFile;
    case kFaultRecordNumber: return msg::kFaultRecordNumber;
    case kFaultNoSuchColumn: return msg::kFaultNoSuchColumn;
    case kFaultColumnType: return msg::kFaultColumnType;
    case kFaultMemoBlock: return msg::kFaultMemoBlock;
    case kFaultMemoPastEnd: return msg::kFaultMemoPastEnd;
    case kFaultKeyColumn: return msg::kFaultKeyColumn;
    case kFaultNoMemoLayout: return msg::kFaultNoMemoLayout;
    case kFaultBadHeader: return msg::kFaultBadHeader;
    case kFaultBadIndex: return msg::kFaultBadIndex;
    default: return {};
  }
}

}  // namespace

// The result of Assign is dropped because status() keeps it. After a refused name, name_ is still
// empty and a later open fails with kStatusFileNotAssigned.
BlockFile::BlockFile(std::string_view name) : session_(CurrentUser()) {
  Live().push_back(this);
  if (!name.empty()) (void)Assign(name);
}

BlockFile::~BlockFile() {
  DetachNode();
  std::erase(Live(), this);
}

// Clears the outcome only. The position and the transfer counts stay, since kCurrentPosition has
// to work from one operation to the next.
void BlockFile::Begin() {
  status_ = Status::Ok();
  status_code_ = 0;
  seek_failed_ = false;
}

// The session is looked up at each failure, so one that has ended since the object was made counts
// as none. `fault` matters only then: it picks kCorruption over kIoError.
Status BlockFile::Report(int code, std::string text, bool fault) {
  status_code_ = code;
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

// A text that differs from the standard one for its code takes the longer way. With a session this
// adds two entries and status_code() becomes kStatusTransactionError; without one, a single Status
// carries the text and the original code.
Status BlockFile::FailIo(const IoResult& result) {
  seek_failed_ = result.in_seek;
  if (!result.text.empty() && result.text != IoErrorText(result.code)) {
    // A commit that failed names its file and what became of the
    // transaction; "Transaction error." follows.
    if (frame::Session* session = frame::FindSession(session_); session != nullptr) {
      session->AddWarning(result.text);
      return FailIo(kStatusTransactionError);
    }
    return Report(result.code, result.text, false);
  }
  return FailIo(result.code);
}

// Without a session nothing is held back here; only the file's own attribute can then make it
// read-only.
bool BlockFile::SessionReadsOnly() const {
  const frame::Session* session = frame::FindSession(session_);
  return session != nullptr && session->read_only();
}

Status BlockFile::Assign(std::string_view name) {
  Begin();
  assert(!open_ && "Assign() on an open file");
  // Checked before anything is stored or detached: 80 bytes pass, while 81 are refused and the
  // object keeps its old name and node.
  if (name.size() > kMaxNameLength) return FailIo(kDosPathNotFound);
  // AttachNode returns early when a node is present, so keeping the old one would make the next
  // open work on the previous file.
  DetachNode();
  name_ = std::string(name);
  exists_ = false;
  read_only_ = false;
  UINT attributes = 0;
  // A directory of this name counts as not existing.
  if (!name_.empty() && FileGetAttributes(name_, &attributes) == kDosOk &&
      (attributes & FA_DIRECTORY) == 0) {
    exists_ = true;
    read_only_ = (attributes & FA_READONLY) != 0;
  }
  return status_;
}

// Does nothing once a node is attached. The scratch mark is handed on only here, which is why
// MarkScratch must come before the first open.
Status BlockFile::AttachNode() {
  if (node_) return Status::Ok();
  std::string system_path;
  if (const int code = ResolvePath(name_, &system_path); code != kDosOk) return FailIo(code);
  node_ = NodeFor(system_path);
  system_path_ = node_->system_path();
  if (scratch_) node_->MarkScratch();
  return Status::Ok();
}

// The opener entry has to go while node_ still points to the node. Returning early is enough
// without a node, because OpenHandle sets open_ only after attaching one.
void BlockFile::DetachNode() {
  if (!node_) return;
  if (open_) node_->RemoveOpener(this);
  open_ = false;
  node_.reset();
}

// Keeps the final slash: "/data/x/A.DAT" gives "/data/x/". Without any slash, npos + 1 wraps to 0
// and the result is empty.
std::string BlockFile::system_directory() const {
  return system_path_.substr(0, system_path_.find_last_of('/') + 1);
}

// Failures are stored in status_ by FailIo, so Reset and Rewrite ignore the result and return
// status_. The record size, position and open_ are set last: a failed open leaves the object
// closed with its former record size.
Status BlockFile::OpenHandle(std::uint16_t record_size, bool create) {
  assert(record_size > 0);
  if (open_) DetachNode();
  open_ = false;
  if (name_.empty()) return FailIo(kStatusFileNotAssigned);
  const bool reads_only = SessionReadsOnly();
  // Must precede FileCreate, which would empty an existing file at once, outside any rollback.
  if (create && reads_only) return FailIo(kDosAccessDenied);
  if (create) {
    HFILE handle;
    if (const int code = FileCreate(name_, &handle); code != kDosOk) return FailIo(code);
    exists_ = true;
    read_only_ = false;
    // The node takes over the handle only further down, so a failure here has to close it or it
    // would leak.
    if (Status attached = AttachNode(); !attached.ok()) {
      (void)FileClose(handle);
      return attached;
    }
    // The node can be shared with other objects and hold pages from before the truncation; rule
    // (4) depends on this call.
    node_->MadeAnew();
    node_->AdoptHandle(handle);
    (void)node_->AddOpener(this, name_, false);
  } else {
    UINT attributes = 0;
    if (const int code = FileGetAttributes(name_, &attributes); code != kDosOk) {
      return FailIo(code);
    }
    if ((attributes & FA_DIRECTORY) != 0) return FailIo(kDosAccessDenied);
    // Wider than in Assign, which looks at the attribute alone: a session that only reads makes a
    // writable file read-only here, and WriteAt and Truncate then refuse.
    read_only_ = (attributes & FA_READONLY) != 0 || reads_only;
    exists_ = true;
    QUIL_RETURN_IF_ERROR(AttachNode());
    if (IoResult r = node_->AddOpener(this, name_, read_only_); !r.ok()) return FailIo(r);
  }
  record_size_ = record_size;
  position_ = 0;
  open_ = true;
  return Status::Ok();
}

Status BlockFile::Reset(std::uint16_t record_size) {
  Begin();
  (void)OpenHandle(record_size, /*create=*/false);
  return status_;
}

Status BlockFile::Rewrite(std::uint16_t record_size) {
  Begin();
  (void)OpenHandle(record_size, /*create=*/true);
  return status_;
}

// Closing a closed file succeeds. The node stays attached, so a later open reuses it and
// file_generation() still answers.
Status BlockFile::Close() {
  Begin();
  if (open_ && node_) node_->RemoveOpener(this);
  open_ = false;
  return status_;
}

// Any negative block means the current position, not just kCurrentPosition.
std::uint64_t BlockFile::ResolveBlock(std::int64_t block) const {
  return block < 0 ? static_cast<std::uint64_t>(std::max<std::int64_t>(position_, 0))
                   : static_cast<std::uint64_t>(block);
}

// With 512-byte blocks, reading 1024 bytes at block 3 starts at byte 1536 and sets the position to
// 5. If only 700 bytes arrive, transferred() is 1 and transferred_bytes() is 700.
Status BlockFile::ReadAt(std::int64_t block, std::span<std::uint8_t> buffer) {
  Begin();
  assert(buffer.size() % record_size_ == 0 && "ReadAt() of a part of a block");
  const std::uint64_t first = ResolveBlock(block);
  const std::uint64_t count = buffer.size() / record_size_;
  transferred_ = 0;
  transferred_bytes_ = 0;
  // Moved before the checks, so a failed read advances it too; a retry must name its block instead
  // of passing kCurrentPosition.
  position_ = static_cast<std::int64_t>(first + count);
  std::uint64_t arrived = 0;
  if (!open_) return FailIo(kStatusFileNotOpen);
  if (IoResult r = node_->Read(BlockBytes(first), buffer, &arrived); !r.ok()) return FailIo(r);
  transferred_ = static_cast<std::uint32_t>(arrived / record_size_);
  transferred_bytes_ = arrived;
  return status_;
}

// Moves the position like ReadAt, even on failure. The transfer counts are filled in only after
// the node took the whole buffer, so they stay 0 when it fails.
Status BlockFile::WriteAt(std::int64_t block, std::span<const std::uint8_t> buffer) {
  Begin();
  assert(buffer.size() % record_size_ == 0 && "WriteAt() of a part of a block");
  const std::uint64_t first = ResolveBlock(block);
  const std::uint64_t count = buffer.size() / record_size_;
  transferred_ = 0;
  transferred_bytes_ = 0;
  position_ = static_cast<std::int64_t>(first + count);
  if (!open_) return FailIo(kStatusFileNotOpen);
  if (read_only_) return FailIo(kDosAccessDenied);
  if (IoResult r = node_->Write(BlockBytes(first), buffer); !r.ok()) return FailIo(r);
  transferred_ = static_cast<std::uint32_t>(count);
  transferred_bytes_ = buffer.size();
  return status_;
}

Status BlockFile::AppendAt(std::span<const std::uint8_t> buffer, std::uint64_t back_blocks) {
  QUIL_ASSIGN_OR_RETURN(std::uint64_t size, FileSize());
  // With 10 blocks and back_blocks 1 the write starts at block 9; the comparison keeps a shorter
  // file from wrapping below 0. FileSize rounds down, so a partial last block is overwritten: 1300
  // bytes in 512-byte blocks count as 2, and the write starts at byte 1024.
  const std::uint64_t at = size > back_blocks ? size - back_blocks : 0;
  return WriteAt(static_cast<std::int64_t>(at), buffer);
}

StatusOr<std::uint64_t> BlockFile::FileSize() {
  Begin();
  std::uint64_t bytes = 0;
  if (!open_) return FailIo(kStatusFileNotOpen);
  if (IoResult r = node_->Size(&bytes); !r.ok()) return FailIo(r);
  return bytes / record_size_;
}

Status BlockFile::Truncate(std::int64_t block) {
  Begin();
  const std::uint64_t at = ResolveBlock(block);
  // The position ends at the cut, so a following write at kCurrentPosition continues from the new
  // end of the file.
  position_ = static_cast<std::int64_t>(at);
  if (!open_) return FailIo(kStatusFileNotOpen);
  if (read_only_) return FailIo(kDosAccessDenied);
  if (IoResult r = node_->Truncate(BlockBytes(at)); !r.ok()) return FailIo(r);
  return status_;
}

Status BlockFile::Flush() {
  Begin();
  // Unlike a transfer, flushing a closed file is no failure.
  if (!open_) return status_;
  if (IoResult r = node_->Flush(); !r.ok()) return FailIo(r);
  return status_;
}

Status BlockFile::Erase() {
  Begin();
  assert(!open_ && "Erase() of an open file");
  if (SessionReadsOnly()) return FailIo(kDosAccessDenied);
  if (const int code = FileDelete(name_); code != kDosOk) return FailIo(code);
  // Only after the delete succeeded: when it fails, the file and what is kept of it both remain
  // valid.
  if (node_) node_->Forget();
  exists_ = false;
  return status_;
}

Status BlockFile::Rename(std::string_view new_name) {
  Begin();
  assert(!open_ && "Rename() of an open file");
  if (new_name.size() > kMaxNameLength) return FailIo(kDosPathNotFound);
  if (SessionReadsOnly()) return FailIo(kDosAccessDenied);
  if (const int code = FileRename(name_, new_name); code != kDosOk) return FailIo(code);
  // Forget needs the node, so it comes before DetachNode. The next open then attaches by the new
  // name.
  if (node_) node_->Forget();
  DetachNode();
  system_path_.clear();
  name_ = std::string(new_name);
  // The rename is already done here, so a path that does not resolve is not reported as a failure.
  if (std::string system_path; ResolvePath(name_, &system_path) == kDosOk) {
    NodeFor(system_path)->Forget();  // Pages of a file the new name replaced.
  }
  return status_;
}

Status BlockFile::Error(int code, int location) {
  Begin();
  if (const FaultHook& hook = Hook()) {
    // The hook gets the file itself and may run operations on it that reset the status, so both
    // fields are set after it returns.
    status_ = hook(*this, code, location);
    status_code_ = code;
    return status_;
  }
  return DefaultFault(*this, code, location);
}

// The reason is the fault's own text, else the input/output text of the code, else kFaultOther.
// own_text is declared outside the block because `reason` may point into it.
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

// Returns 0 while no node is attached: before the first open, and again after Assign or Rename.
std::uint64_t BlockFile::file_generation() const {
  return node_ ? node_->generation() : 0;
}

const std::vector<BlockFile*>& LiveBlockFiles() {
  return Live();
}

CallScope::CallScope() {
  EnterScope();
}

// The delegated constructor has already entered the scope, so if this body throws, the destructor
// still runs and leaves it.
CallScope::CallScope(frame::Handle user) : CallScope() {
  user_scope_ = std::make_unique<ScopedCurrentUser>(user);
}

// The rollback runs before the previous user is restored, so it still sees this call's session as
// the current one.
CallScope::~CallScope() {
  if (!finished_) (void)LeaveScope(/*commit=*/false);
  user_scope_.reset();
}

Status CallScope::Finish() {
  if (finished_) return Status::Ok();
  // Set before leaving, so that a failed commit is not followed by a second LeaveScope from the
  // destructor, which would unbalance the nesting.
  finished_ = true;
  return LeaveScope(/*commit=*/true);
}

}  // namespace quil::storage
