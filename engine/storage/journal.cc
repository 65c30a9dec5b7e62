// The session's transaction over the page cache's write transactions.
//
// What holds:
//
//  (1) Between Begin and the end of the transaction no file is written on
//      the session's behalf (page_cache.cc, (1)); Rollback leaves every file
//      byte for byte as it was at Begin and every object's cached state
//      stale (file_generation() moves), so they read the files again.
//  (2) Commit either makes every change durable and puts it into the files,
//      or fails before the commit point and keeps the transaction in
//      progress, every file unchanged.
//
// tests/engine/storage/journal_test.cc checks (1) byte for byte on data,
// memo, index and binary-column files, and (2) with every write of a commit
// failing in turn.
#include "storage/journal.h"

#include "platform/api/memory.h"
#include "storage/io_errors.h"
#include "storage/messages.h"
#include "storage/page_cache.h"
#include "storage/storage.h"

namespace quil::storage {

Journal::~Journal() {
  if (active_) Rollback();
}

Status Journal::Fail(std::string text) {
  message_ = std::move(text);
  return Status::IoError(kStatusTransactionError, message_);
}

Status Journal::Begin() {
  message_.clear();
  if (GetFreeSpace(0) < kBeginMemory) return Fail(std::string(msg::kTxOutOfMemory));
  active_ = true;
  return Status::Ok();
}

Status Journal::Commit() {
  if (Status committed = CommitSession(session_); !committed.ok()) {
    return Fail(committed.message());
  }
  active_ = false;
  return Status::Ok();
}

void Journal::Rollback() {
  RollbackSession(session_);
  active_ = false;
}

Journal& JournalOf(frame::Session& session) {
  if (session.journal() == nullptr) {
    session.set_journal(std::make_unique<Journal>(session.self()));
  }
  return static_cast<Journal&>(*session.journal());
}

void Start() {
  frame::TheUpcalls().roll_back = [](frame::Session& session) {
    if (session.journal() != nullptr) JournalOf(session).Rollback();
    session.set_in_transaction(false);
  };
}

}  // namespace quil::storage
