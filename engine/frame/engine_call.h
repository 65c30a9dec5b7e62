// EngineCall: the frame every exported function runs its body in.
//
// It checks the user handle, runs the body, turns a failed Status into a
// warning entry and delivers it as the session's error switch says, and stops
// anything that must not cross the C interface: no exception leaves an
// exported function, whatever the body does.
#pragma once

#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>

#include "frame/registry.h"
#include "frame/session.h"
#include "frame/status.h"

namespace quil::frame {

// Adds the entry `failure` stands for (for kReported, only its message, and
// only when there is one) and flushes. The session is found again by its
// handle, because the failing body may have ended it.
void ReportFailure(Handle user, const Status& failure);

// Runs `body(Session&) -> Status` for a valid user; 1 on success, 0 on
// failure (after the box of the user check, or the warning).
template <typename Body>
std::int16_t EngineCall(std::string_view function, Handle user, Body&& body) noexcept {
  Session* session = CheckUser(user, function);
  if (session == nullptr) return 0;
  Status status;
  try {
    status = body(*session);
  } catch (const std::bad_alloc&) {
    status = Status::OutOfMemory("Out of memory.");
  }
  if (status.ok()) return 1;
  ReportFailure(user, status);
  return 0;
}

// As EngineCall for a body that yields a handle or a count:
// `body(Session&) -> StatusOr<R>`; R{} (0) on failure.
template <typename R, typename Body>
R EngineCallFor(std::string_view function, Handle user, Body&& body) noexcept {
  static_assert(std::is_integral_v<R>);
  Session* session = CheckUser(user, function);
  if (session == nullptr) return R{};
  Status status;
  try {
    StatusOr<R> result = body(*session);
    if (result.ok()) return result.value();
    status = result.status();
  } catch (const std::bad_alloc&) {
    status = Status::OutOfMemory("Out of memory.");
  }
  ReportFailure(user, status);
  return R{};
}

// The failure of a cause already reported, with the "Error in" entry.
Status ErrorIn(std::string_view function);

}  // namespace quil::frame
