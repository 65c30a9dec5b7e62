// Library start and exit of libquilbase.so.
#include "include/quilbase.h"

// The exit entry point. Nothing is closed or rolled back here: sessions that
// never called DB_EXIT are abandoned with the library, and the system closes
// their files.
QUIL_EXPORT int16_t WEP(int16_t /*exit_type*/) { return 1; }
