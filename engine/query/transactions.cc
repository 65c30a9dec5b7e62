#include "query/transactions.h"

#include <string>

#include "query/messages.h"
#include "query/open_table.h"
#include "storage/storage.h"

namespace quil::query {
namespace {

// Every open table of the session joins (on) or leaves (off) the journal;
// the first failure to join is returned.
Status SetTablesInJournal(frame::Session& session, bool on) {
  for (frame::Handle handle : session.open_tables().entries()) {
    OpenTable* open = frame::GlobalHandles().Find<OpenTable>(handle);
    // Handles that lead to no table, and tables that are not open, have nothing to switch and are
    // skipped.
    if (open == nullptr || !open->is_open()) continue;
    QUIL_RETURN_IF_ERROR(open->SetTransactionMode(on));
  }
  return Status::Ok();
}

Status NotInProgress() {
  return Status::InvalidInput(std::string(msg::kTxNotInProgress));
}

// Ends the transaction: the tables leave, the flag is cleared.
void EndTransaction(frame::Session& session) {
  (void)SetTablesInJournal(session, false);
  session.set_in_transaction(false);
}

}  // namespace

Status BeginWork(frame::Session& session) {
  if (session.in_transaction()) {
    return Status::InvalidInput(std::string(msg::kTxAlreadyInProgress));
  }
  // A commit writes the files through the journal's own handles.
  if (session.read_only()) return Status::InvalidInput(std::string(msg::kTxReadOnlySession));
  storage::Journal& journal = storage::JournalOf(session);
  if (Status began = journal.Begin(); !began.ok()) {
    return Status::InvalidInput(journal.message());
  }
  session.set_in_transaction(true);
  if (Status joined = SetTablesInJournal(session, true); !joined.ok()) {
    journal.Rollback();
    EndTransaction(session);
    return joined;
  }
  return Status::Ok();
}

Status CommitWork(frame::Session& session) {
  if (!session.in_transaction()) return NotInProgress();
  storage::Journal& journal = storage::JournalOf(session);
  // A failed commit leaves the flag and the tables as they were, so RollbackWork can still be
  // called.
  if (Status committed = journal.Commit(); !committed.ok()) {
    return Status::InvalidInput(journal.message());
  }
  EndTransaction(session);
  return Status::Ok();
}

Status RollbackWork(frame::Session& session) {
  if (!session.in_transaction()) return NotInProgress();
  storage::JournalOf(session).Rollback();
  EndTransaction(session);
  return Status::Ok();
}

}  // namespace quil::query
