// Library start: every module's Start() in layer order. libquilbase.so runs
// it when it is loaded; the tests, benchmarks and fuzz targets, which link
// the modules themselves, run it before their first engine call.
#pragma once

namespace quil {

// frame, storage, schema, query, catalog, report: each fills its part of
// the upcalls (frame/upcalls.h) or registers what it needs; then window
// registers the table viewer's classes. True when the engine is ready;
// false after the frame's "Out of Memory." box (or when a class cannot be
// registered), and then DB_INIT makes no session. A second call does
// nothing.
bool StartLibrary();

}  // namespace quil
