// The frame's part of library start: the registry, the sessions' notify
// window class, the wait dialog's template, pictures and class, and the
// report of a heap that cannot satisfy a request. Library start
// (engine/quilbase.cc) runs it before every other module's Start().
#pragma once

namespace quil::frame {

// True when the frame is ready; false after the "Out of Memory." box when
// something it needs could not be made. A second call does nothing.
bool Start();

// Whether library start has run: the frame started and every upcall filled
// (upcalls.h). DB_INIT begins no session before it has.
bool Started();

}  // namespace quil::frame
