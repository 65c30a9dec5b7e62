// DB_PACK and DB_REINDEX: the table store's pack and reindex on the table
// files under a table handle (for a derived table, each base table under
// it in turn, the left one first), inside a busy notification.
#include <cstdint>

#include "catalog/catalog.h"
#include "catalog/messages.h"
#include "catalog/registry.h"
#include "frame/frame.h"
#include "include/quilbase.h"
#include "query/query.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::catalog {
namespace {

enum class Work { kPack, kReindex };

std::int16_t PackOrReindex(std::string_view function, frame::Handle user, frame::Handle table,
                           Work work) {
  return frame::EngineCall(function, user, [&](frame::Session&) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* open, query::CheckTable(user, table, function));
    storage::CallScope scope(user);
    frame::BeginBusy(user, work == Work::kPack ? msg::kPackingTable : msg::kRebuildingIndexes);
    const Status done = work == Work::kPack ? open->cursor().Pack() : open->cursor().Reindex();
    frame::EndBusy(user);
    QUIL_RETURN_IF_ERROR(done);
    return scope.Finish();
  });
}

}  // namespace
}  // namespace quil::catalog

QUIL_EXPORT int16_t DB_PACK(QXUSER user, QXTABLE table) {
  return quil::catalog::PackOrReindex("DB_Pack", user, table, quil::catalog::Work::kPack);
}

QUIL_EXPORT int16_t DB_REINDEX(QXUSER user, QXTABLE table) {
  return quil::catalog::PackOrReindex("DB_Reindex", user, table, quil::catalog::Work::kReindex);
}
