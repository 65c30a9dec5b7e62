// EngineRegistry: the process-wide state every session shares -- the list of
// sessions -- and the reporting primitives every module uses to reach a
// session's warning list.
#pragma once

#include <string_view>

#include "frame/handle_list.h"
#include "frame/handle_space.h"
#include "frame/session.h"

namespace quil::frame {

class EngineRegistry {
 public:
  HandleList& users() { return users_; }

 private:
  HandleList users_{20};
};

// The registry of the process, made by library start.
EngineRegistry& Registry();

// The session behind `user`, or nullptr (silently) when `user` is 0, not in
// the user list, or its record is gone.
Session* FindSession(Handle user);

// The user-handle check of every export: the session, or nullptr after the
// task-modal stop box captioned "QUILPREV : {function}".
Session* CheckUser(Handle user, std::string_view function);
void ShowInvalidUserBox(std::string_view function);

// Reporting primitives. Each reaches the session by its handle; an invalid
// handle shows the user-check box with an empty function name.
void AppendText(Handle user, std::string_view text);
void Flush(Handle user);
void Deliver(Handle user);
// Adds "FATAL ERROR {number} - ..." for an internal inconsistency; the
// caller flushes as for any other failure.
void FatalError(Handle user, int number);

}  // namespace quil::frame
