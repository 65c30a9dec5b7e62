// The frames every exported function runs its body in, and the two helpers
// a body reports a failure with.
//
// Three wrappers, and an export uses one of them; none builds its own:
//
//   EngineCall(function, user, body)         every export with a user handle
//   query::TableCall(function, user, table, body)
//                                            an export on an open table
//   UncheckedCall(otherwise, body)           an export with no user to report to
//
// EngineCall checks the user handle (on failure the box of the user check,
// and the call fails), runs `body(Session&)`, and turns a failed Status into
// the session's warning entries, delivered as the session's error switch
// says. The body's result decides the export's: a body returning Status
// makes the call return 1 on success and 0 on failure; one returning
// StatusOr<R> (a handle or a count) makes it return the value, or R{} (0)
// on failure.
//
//   QUIL_EXPORT int16_t DB_SETWARNINGPROC(QXUSER user, QXWARNINGPROC procedure) {
//     return EngineCall("DB_SetWarningProc", user, [&](Session& session) {
//       session.set_warning_proc(procedure);
//       return Status::Ok();
//     });
//   }
//
// query::TableCall (query/api_frame.h; an open table is a record of the
// query layer) is EngineCall with the table-handle check, failing with
// "Error in "{function}" - invalid table handle or table is not open.", and
// one storage call scope around the body, so that held writes reach the
// files before the call returns: `body(Session&, OpenTable&) -> Status`.
//
// UncheckedCall serves the exports that check no user handle and report
// through no warning list -- the DB_QX family on table definitions, the date
// calls with their message buffer, DB_INIT and DB_EXIT. It runs `body()` and
// returns what the body returns; when memory runs out it returns
// `otherwise`, or calls `otherwise()` and returns that when it is a
// procedure (for an export that reports the shortage its own way).
//
// All three are noexcept: std::bad_alloc from the standard library is the
// one exception a body can raise, and it becomes the failure "Out of
// memory." (EngineCall, TableCall) or `otherwise` (UncheckedCall); anything
// else escaping a body is a bug, and the process ends there rather than
// unwinding into a C caller.
//
// Reporting inside a body. A step that adds its own entries to the session
// returns kReported (Status::Reported), carrying at most one entry still to
// add; any other failure's message is its one entry. When a call names the
// cause and then itself ("Error in "{function}"." after the cause), the
// body returns Chain(session, cause, ErrorIn(function)): Chain adds the
// cause's entry unless it is already in the list (Session::AddCause) and
// returns the failure that follows it. EngineCall adds that last entry.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "frame/messages.h"
#include "frame/registry.h"
#include "frame/session.h"
#include "frame/status.h"

namespace quil::frame {

// The failure of a cause already reported, whose own entry is "Error in
// "{function}".".
Status ErrorIn(std::string_view function);

// Adds the entry of `cause` to the session unless it is already there, and
// returns `next`, the failure that follows it (often ErrorIn(function)).
Status Chain(Session& session, const Status& cause, Status next);

// Adds the entry `failure` stands for (Session::AddCause) and flushes. The
// session is found again by its handle, because the failing body may have
// ended it.
void ReportFailure(Handle user, const Status& failure);

// Runs `body() -> Status` (or StatusOr<R>); running out of memory inside it
// is the failure "Out of memory.", as any other failure of the body.
template <typename Body>
auto OutOfMemoryAsFailure(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory(std::string(msg::kOutOfMemory));
  }
}

namespace internal {

template <typename T>
struct CallResult {
  static_assert(std::is_same_v<T, Status>, "an EngineCall body returns Status or StatusOr<R>");
  using Type = std::int16_t;
};
// The depth of EngineCalls; true when the one entering is the outermost.
bool EnterEngineCall();
void LeaveEngineCall();

template <typename R>
struct CallResult<StatusOr<R>> {
  static_assert(std::is_integral_v<R>, "an EngineCall body yields a handle or a count");
  using Type = R;
};

}  // namespace internal

// A call that must run again from its start: the storage layer asks for it
// when another program committed changes while the call waited for its turn
// to write, so that what the call read before may be out of date (its own
// changes are already taken back). EngineCall runs the body again, with the
// warnings of the first run taken back, up to kMaxCallRuns times.
inline constexpr int kMaxCallRuns = 50;
void RunCallAgain();
// Whether RunCallAgain was asked for since the last look; Take clears the
// request.
bool RunAgainAsked();
bool TakeRunAgain();

// Runs `body(Session&)` for a valid user (see above): 1 or the value on
// success, 0 on failure (after the box of the user check, or the warning).
template <typename Body, typename Result = std::invoke_result_t<Body&, Session&>>
typename internal::CallResult<Result>::Type EngineCall(std::string_view function, Handle user,
                                                       Body&& body) noexcept {
  Session* session = CheckUser(user, function);
  if (session == nullptr) return 0;
  // Only the outermost call runs again (a call inside another one, the
  // report writer's, is part of what runs again).
  const bool outermost = internal::EnterEngineCall();
  if (outermost) (void)TakeRunAgain();
  const WarningList::Mark mark = session->warnings().mark();
  Result result = OutOfMemoryAsFailure([&]() -> Result { return body(*session); });
  for (int run = 1; outermost && TakeRunAgain() && run < kMaxCallRuns; ++run) {
    session = FindSession(user);
    if (session == nullptr) break;
    session->warnings().TruncateTo(mark);
    result = OutOfMemoryAsFailure([&]() -> Result { return body(*session); });
  }
  internal::LeaveEngineCall();
  if constexpr (std::is_same_v<Result, Status>) {
    if (result.ok()) return 1;
    ReportFailure(user, result);
    return 0;
  } else {
    if (result.ok()) return result.value();
    ReportFailure(user, result.status());
    return 0;
  }
}

// The `otherwise` of an export without a result: nothing to return.
inline constexpr auto kNoResult = [] {};

// Runs `body()` for an export without a user to report to (see above);
// `otherwise` (a value, or a procedure giving one) when memory ran out.
template <typename Otherwise, typename Body>
auto UncheckedCall(Otherwise&& otherwise, Body&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    if constexpr (std::is_invocable_v<Otherwise&>) {
      return otherwise();
    } else {
      return otherwise;
    }
  }
}

}  // namespace quil::frame
