// Library start and exit of libquilbase.so.
#include "include/quilbase.h"

#include <cassert>

#include "catalog/catalog.h"
#include "frame/frame.h"
#include "library.h"
#include "query/query.h"
#include "report/report.h"
#include "schema/schema.h"
#include "storage/storage.h"
#include "window/window.h"

namespace quil {

bool StartLibrary() {
  static const bool started = [] {
    if (!frame::Start()) return false;
    storage::Start();
    schema::Start();
    query::Start();
    catalog::Start();
    report::Start();
    // The table viewer's window classes, once the engine is ready.
    if (!window::Start()) return false;
    assert(frame::TheUpcalls().complete());
    return true;
  }();
  return started;
}

}  // namespace quil

#ifdef QUIL_START_ON_LOAD
namespace {

// The shared library starts when it is loaded, before any program calls it.
__attribute__((constructor)) void StartOnLoad() {
  quil::StartLibrary();
}

}  // namespace
#endif

// The exit entry point. Nothing is closed or rolled back here: sessions that
// never called DB_EXIT are abandoned with the library, and the system closes
// their files.
QUIL_EXPORT int16_t WEP(int16_t /*exit_type*/) {
  return 1;
}
