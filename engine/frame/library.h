// Library start: what the engine sets up once per process before the first
// session -- the registry, the notify window class, the heap-failure report.
// libquilbase.so runs it when it is loaded; DB_INIT runs it too (it does
// nothing the second time), so programs and tests that link the engine's
// modules directly get the same start.
#pragma once

#include <string>
#include <string_view>

#include "platform/api/types.h"

namespace quil::frame {

inline constexpr std::string_view kNotifyClassName = "QX DB Notify Class";

// True when the engine is ready; false after the "Out of Memory." box when
// something it needs could not be made.
bool StartLibrary();

// The session's own hidden notify window; null when it cannot be made.
HWND CreateNotifyWindow();

// The text of the heap-failure box, with the figures of the moment.
std::string HeapReportText();
// Shows the heap-failure box ("Heap Error").
void ReportHeapFailure();

}  // namespace quil::frame
