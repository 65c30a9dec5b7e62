// The exports of derived tables, snapshot tables and import-from: thin
// frames around derived_cursors.h.
#include <cstdint>
#include <string>

#include "include/quilbase.h"
#include "query/api_frame.h"
#include "query/derived_cursors.h"
#include "query/messages.h"

namespace {

using quil::Status;
using quil::TextIn;
using quil::frame::Chain;
using quil::frame::ErrorIn;
using quil::frame::Session;
using quil::query::OpenTable;

}  // namespace

// There is no open table handle to check at this point, so this uses EngineCall instead of
// TableCall and has to open and finish its own storage call scope.
QUIL_EXPORT int16_t DB_CREATEDERIVEDTABLE(QXUSER user, const char* catalog_name,
                                          const char* table_name, const char* expression) {
  return quil::frame::EngineCall("DB_CreateDerivedTable", user, [&](Session& session) -> Status {
    quil::storage::CallScope scope(user);
    const Status created = quil::query::CreateDerivedTable(session, TextIn(catalog_name),
                                                           TextIn(table_name), TextIn(expression));
    if (!created.ok()) return created;
    // The status of Finish is the call's result: a table that was created but whose held writes
    // cannot be written makes the call fail. Leaving Finish out would lose that report.
    return scope.Finish();
  });
}

// Follows the same order as DB_CREATEDERIVEDTABLE: open the scope, do the work, finish only after
// success. `format` is passed on as given and is not examined here.
QUIL_EXPORT int16_t DB_CREATESNAPSHOTTABLE(QXUSER user, const char* catalog_name,
                                           const char* table_name, const char* expression,
                                           uint16_t format) {
  return quil::frame::EngineCall("DB_CreateSnapshotTable", user, [&](Session& session) -> Status {
    quil::storage::CallScope scope(user);
    const Status created = quil::query::CreateSnapshotTable(
        session, TextIn(catalog_name), TextIn(table_name), TextIn(expression), format);
    if (!created.ok()) return created;
    return scope.Finish();
  });
}

QUIL_EXPORT int16_t DB_IMPORTFROM(QXUSER user, QXTABLE target, const char* catalog_name,
                                  const char* expression) {
  return quil::query::TableCall(
      "DB_ImportFrom", user, target, [&](Session& session, OpenTable& open) -> Status {
        // Rows copied before a failure stay in the target.
        const Status copied =
            quil::query::ImportFrom(session, open, TextIn(catalog_name), TextIn(expression));
        if (copied.ok()) return copied;
        // TableCall returns on a failed body without reaching scope.Finish, so the rows already
        // copied have to be committed here. A failure of this commit is only added to the session
        // as a further cause; the caller still gets the status of the copy.
        if (Status kept = quil::storage::CommitCallNow(); !kept.ok()) session.AddCause(kept);
        return copied;
      });
}

// Two handles are involved: TableCall checks the target, the body checks the source. Both checks
// carry the same function name, so the message for an invalid handle does not tell which of the
// two was wrong.
QUIL_EXPORT int16_t DB_IMPORTROW(QXUSER user, QXTABLE target, QXTABLE source) {
  return quil::query::TableCall(
      "DB_ImportRow", user, target, [&](Session& session, OpenTable& open) -> Status {
        auto from = quil::query::CheckTable(user, source, "DB_ImportRow");
        if (!from.ok()) return from.status();
        // The current row is required of the source only. CopyRow runs when that test passes, and
        // the single Chain below serves both a missing row and a failed copy.
        Status copied =
            from.value()->RequireRow("DB_ImportRow", quil::query::msg::kLeadInImportRow);
        if (copied.ok()) copied = quil::query::CopyRow(session, open, *from.value());
        if (!copied.ok()) return Chain(session, copied, ErrorIn("DB_ImportRow"));
        return Status::Ok();
      });
}

// Takes a table name, not a handle, so it too runs under EngineCall with a scope of its own, and
// the erasure counts as done only when Finish succeeds.
QUIL_EXPORT int16_t DB_ERASESNAPSHOTTABLE(QXUSER user, const char* table_name) {
  return quil::frame::EngineCall("DB_EraseSnapshotTable", user, [&](Session& session) -> Status {
    quil::storage::CallScope scope(user);
    const Status erased = quil::query::EraseSnapshotTable(session, TextIn(table_name));
    if (!erased.ok()) return erased;
    return scope.Finish();
  });
}
