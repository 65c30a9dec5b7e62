// The catalog exports: loading, opening, closing and unloading catalogs,
// and the path calls between loading and opening. Each checks the user,
// calls the registry and reports through the frame.
#include <cstdint>
#include <string>

#include "catalog/catalog_open.h"
#include "catalog/messages.h"
#include "catalog/registry.h"
#include "frame/frame.h"
#include "include/quilbase.h"
#include "storage/storage.h"

namespace quil::catalog {
namespace {

// Shared body of the four path exports. With `all` set, `name` is a catalog and SetPathAll is
// called; otherwise it is a table and SetPath is called. `index` is passed on to either one and
// chooses the index path over the table path.
std::int16_t PathCall(std::string_view function, frame::Handle user, std::string_view name,
                      const char* directory, bool index, bool all) {
  return frame::EngineCall(function, user, [&](frame::Session& session) -> Status {
    const Status set =
        all ? SetPathAll(name, TextIn(directory), index) : SetPath(name, TextIn(directory), index);
    // Success goes back as it is; a failure is chained to the "Error in" status, so the session's
    // report also names the export that was called.
    return set.ok() ? set : frame::Chain(session, set, frame::ErrorIn(function));
  });
}

}  // namespace
}  // namespace quil::catalog

using quil::Status;
using quil::TextIn;
using quil::frame::EngineCall;
using quil::frame::Session;
namespace frame = quil::frame;
namespace catalog = quil::catalog;

// `file_name` goes on as the raw pointer while `catalog_name` passes through TextIn, so
// LoadCatalog itself has to deal with a null file name.
QUIL_EXPORT int16_t DB_LOADCATALOG(QXUSER user, const char* catalog_name, const char* file_name) {
  return EngineCall("DB_LoadCatalog", user, [&](Session& session) {
    return catalog::LoadCatalog(session, TextIn(catalog_name), file_name);
  });
}

QUIL_EXPORT int16_t DB_OPENCATALOG(QXUSER user, const char* catalog_name) {
  return EngineCall("DB_OpenCatalog", user, [&](Session& session) -> Status {
    // The scope has to exist before the opening starts so that the opening's storage work falls
    // inside it. Finish runs only after a successful opening, and its status becomes the result:
    // an error there fails the call although OpenCatalogNamed succeeded.
    quil::storage::CallScope scope(user);
    QUIL_RETURN_IF_ERROR(catalog::OpenCatalogNamed(session, TextIn(catalog_name)));
    return scope.Finish();
  });
}

// Returns the length of the whole plan text whatever `room` is, or -1 on failure. A call with
// `room` 0 therefore asks for the size alone and never touches `plan`.
QUIL_EXPORT int32_t QUIL_CATALOGPLAN(QXUSER user, const char* catalog_name, char* plan,
                                     int32_t room, int16_t* tables_need_work) {
  // Cleared before the engine call, so a refused user or an unknown catalog still leaves a defined
  // value.
  if (tables_need_work != nullptr) *tables_need_work = 0;
  int32_t length = 0;
  const int16_t planned = EngineCall("QUIL_CatalogPlan", user, [&](Session& session) -> Status {
    quil::schema::CatalogRecord* record = quil::schema::FindLoadedCatalog(TextIn(catalog_name));
    if (record == nullptr) {
      return Status::NotFound(
          quil::FillNames(catalog::msg::kCatalogNotLoaded, {{"catalog", TextIn(catalog_name)}}));
    }
    quil::storage::CallScope scope(user);
    QUIL_ASSIGN_OR_RETURN(catalog::OpeningPlan made, catalog::PlanOpening(session, *record));
    // Finished before the outputs are filled: when this fails, `plan` is untouched and the flag
    // keeps its 0.
    QUIL_RETURN_IF_ERROR(scope.Finish());
    std::string text;
    // The separator goes before each line but the first, so the text does not end in a line break.
    // Three lines of 10 characters make 3 * 10 + 2 * 2 = 34.
    for (const std::string& line : made.lines)
      text.append(text.empty() ? "" : "\r\n").append(line);
    if (room > 0) quil::CopyOut(text, plan, static_cast<std::size_t>(room));
    if (tables_need_work != nullptr) *tables_need_work = made.tables_need_work ? 1 : 0;
    length = static_cast<int32_t>(text.size());
    return Status::Ok();
  });
  // The engine call gives 0 for failure. Turning that into -1 keeps it apart from a plan without
  // lines, whose length is 0.
  return planned == 0 ? -1 : length;
}

QUIL_EXPORT int16_t DB_CLOSECATALOG(QXUSER user, const char* catalog_name) {
  return EngineCall("DB_CloseCatalog", user,
                    [&](Session&) { return catalog::CloseCatalogNamed(TextIn(catalog_name)); });
}

QUIL_EXPORT int16_t DB_UNLOADCATALOG(QXUSER user, const char* catalog_name) {
  return EngineCall("DB_UnloadCatalog", user, [&](Session& session) -> Status {
    quil::storage::CallScope scope(user);  // Closing table handles writes their files.
    QUIL_RETURN_IF_ERROR(catalog::UnloadCatalog(session, TextIn(catalog_name)));
    return scope.Finish();
  });
}

// The return value says whether the question could be answered, `in_use` holds the answer. Since a
// failed call also leaves 0 there, a caller must look at the return value before it takes 0 as
// "not in use".
QUIL_EXPORT int16_t QUIL_CATALOGINUSEBYOTHERS(QXUSER user, const char* catalog_name,
                                              int16_t* in_use) {
  if (in_use != nullptr) *in_use = 0;
  return EngineCall("QUIL_CatalogInUseByOthers", user, [&](Session&) -> Status {
    QUIL_ASSIGN_OR_RETURN(const bool used, catalog::CatalogInUseByOthers(TextIn(catalog_name)));
    if (in_use != nullptr) *in_use = used ? 1 : 0;
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_SETTABLEPATH(QXUSER user, const char* table_name, const char* directory) {
  return catalog::PathCall("DB_SetTablePath", user, TextIn(table_name), directory, false, false);
}

QUIL_EXPORT int16_t DB_SETINDEXPATH(QXUSER user, const char* table_name, const char* directory) {
  return catalog::PathCall("DB_SetIndexPath", user, TextIn(table_name), directory, true, false);
}

// The two "All" exports take a catalog name where DB_SETTABLEPATH and DB_SETINDEXPATH take a table
// name; the last argument, true, tells PathCall so.
QUIL_EXPORT int16_t DB_SETTABLEPATHALL(QXUSER user, const char* catalog_name,
                                       const char* directory) {
  return catalog::PathCall("DB_SetTablePathAll", user, TextIn(catalog_name), directory, false,
                           true);
}

QUIL_EXPORT int16_t DB_SETINDEXPATHALL(QXUSER user, const char* catalog_name,
                                       const char* directory) {
  return catalog::PathCall("DB_SetIndexPathAll", user, TextIn(catalog_name), directory, true, true);
}
