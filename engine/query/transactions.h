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

// Runs `body() -> Status` as the row changes run: each engine call is a
// transaction of its own (storage::CallScope), committed when the call
// succeeds and rolled back when it fails -- a failed commit included, so a
// call never leaves changes behind that its caller did not ask for. With a
// transaction in progress the body's changes join it, and a failure takes
// back the call's own changes only.
template <typename Body>
Status InImplicitTransaction(frame::Session& /*session*/, Body&& body) {
  return body();
}

}  // namespace quil::query
