// Transactions of a session: the work of DB_BEGINWORK, DB_COMMITWORK and
// DB_ROLLBACKWORK over the session's journal (storage/journal.h), and the
// implicit transaction the row changes run in when the caller has none.
//
// While a transaction is in progress every open table of the session takes
// part (its data and index files are enrolled in the journal), and so does
// every table opened meanwhile: DB_OPENTABLE and the private table handles
// of the referential actions join when they open.
#pragma once

#include "frame/frame.h"

namespace quil::query {

// Starts the journal and makes every open table of the session join it.
// Fails with "A transaction is already in progress." when one is; with the
// journal's message when it cannot start. A table that cannot join ends the
// new transaction again (rolled back) and fails the call with its entries.
Status BeginWork(frame::Session& session);
// Writes the journal's changes into the files; every table leaves and the
// transaction ends. On failure the journal's message is the failure and the
// transaction stays in progress (the caller rolls it back). Without a
// transaction: "A transaction is not currently in progress.".
Status CommitWork(frame::Session& session);
// Throws the changes away; every table leaves and the transaction ends.
// Without one: "A transaction is not currently in progress.".
Status RollbackWork(frame::Session& session);

// Runs `body() -> Status` inside a transaction of its own when the session
// has none in progress: begun before, committed after success, rolled back
// after a failure -- and after a failed commit too, so that a call never
// leaves a transaction open that its caller did not begin. With a
// transaction in progress the body runs in it and the caller decides.
// Running out of memory inside the body rolls back like any failure.
template <typename Body>
Status InImplicitTransaction(frame::Session& session, Body&& body) {
  if (session.in_transaction()) return body();
  QUIL_RETURN_IF_ERROR(BeginWork(session));
  Status done = frame::OutOfMemoryAsFailure(body);
  if (!done.ok()) {
    (void)RollbackWork(session);
    return done;
  }
  Status committed = CommitWork(session);
  if (!committed.ok()) (void)RollbackWork(session);
  return committed;
}

}  // namespace quil::query
