// Library start and exit of libquilbase.so.
#include "include/quilbase.h"

#include "catalog/catalog.h"
#include "frame/frame.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace {

// Library start: the registry, the notify window class and the heap-failure
// report are made when the library is loaded, before any program calls it.
// (DB_INIT repeats the start for programs that link the modules directly; it
// does nothing the second time.)
__attribute__((constructor)) void StartOnLoad() {
  quil::frame::StartLibrary();
}

}  // namespace

// The exit entry point. Nothing is closed or rolled back here: sessions that
// never called DB_EXIT are abandoned with the library, and the system closes
// their files.
QUIL_EXPORT int16_t WEP(int16_t /*exit_type*/) {
  return 1;
}
