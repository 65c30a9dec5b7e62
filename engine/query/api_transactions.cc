// The transaction exports: thin frames around transactions.h.
#include <cstdint>

#include "include/quilbase.h"
#include "query/transactions.h"
#include "storage/storage.h"

namespace {

using quil::Status;
using quil::frame::Session;

template <typename Work>
std::int16_t TransactionCall(std::string_view function, QXUSER user, Work&& work) {
  return quil::frame::EngineCall(function, user, [&](Session& session) -> Status {
    quil::storage::CallScope scope(user);
    QUIL_RETURN_IF_ERROR(work(session));
    return scope.Finish();
  });
}

}  // namespace

QUIL_EXPORT int16_t DB_BEGINWORK(QXUSER user) {
  return TransactionCall("DB_BeginWork", user, quil::query::BeginWork);
}

QUIL_EXPORT int16_t DB_COMMITWORK(QXUSER user) {
  return TransactionCall("DB_CommitWork", user, quil::query::CommitWork);
}

QUIL_EXPORT int16_t DB_ROLLBACKWORK(QXUSER user) {
  return TransactionCall("DB_RollbackWork", user, quil::query::RollbackWork);
}

QUIL_EXPORT int16_t DB_TRANSACTIONINPROGRESS(QXUSER user) {
  return quil::frame::EngineCall(
      "DB_TransactionInProgress", user,
      [](Session& session) -> quil::StatusOr<int16_t> { return session.in_transaction() ? 1 : 0; });
}
