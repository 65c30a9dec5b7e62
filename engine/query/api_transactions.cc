// The transaction exports: thin frames around transactions.h.
#include <cstdint>

#include "include/quilbase.h"
#include "query/messages.h"
#include "query/transactions.h"
#include "storage/storage.h"

namespace {

using quil::Status;
using quil::frame::Session;

template <typename Work>
std::int16_t TransactionCall(std::string_view function, QXUSER user, Work&& work) {
  // EngineCall supplies the session and gets back whatever Status the lambda returns. The
  // CallScope is built inside it, so it covers only the work and its Finish.
  return quil::frame::EngineCall(function, user, [&](Session& session) -> Status {
    quil::storage::CallScope scope(user);
    // A failure returns from here with the work's own status, so Finish is reached only after
    // success and its status then becomes the result.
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

QUIL_EXPORT int16_t QUIL_SETDURABILITY(QXUSER user, int16_t level) {
  return quil::frame::EngineCall("QUIL_SetDurability", user, [&](Session&) -> Status {
    if (level != 0 && level != 1) {
      return Status::InvalidInput(std::string(quil::query::msg::kDurabilityLevel));
    }
    quil::storage::SetDurability(
        user, level == 1 ? quil::storage::Durability::kFull : quil::storage::Durability::kOff);
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t QUIL_SETPAGECACHESIZE(QXUSER user, int32_t kilobytes) {
  return quil::frame::EngineCall("QUIL_SetPageCacheSize", user, [&](Session&) -> Status {
    if (kilobytes != 0 && kilobytes < 64) {
      return Status::InvalidInput(std::string(quil::query::msg::kPageCacheSize));
    }
    const std::size_t page_kilobytes = quil::storage::FileNode::kPageSize / 1024;
    quil::storage::SetPageCacheCapacity(kilobytes == 0
                                            ? quil::storage::kDefaultPageCachePages
                                            : static_cast<std::size_t>(kilobytes) / page_kilobytes);
    return Status::Ok();
  });
}
