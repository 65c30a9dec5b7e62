/*
 * Holds the run-again flag and call depth, shared across the process, that EngineCall works with,
 * and passes failures to a session. A request stays set until TakeRunAgain clears it, which the
 * outermost EngineCall does before its first run and after each run.
 */
#include "frame/engine_call.h"

#include <string>

#include "frame/messages.h"
#include "frame/text_util.h"

namespace quil::frame {

namespace {

bool& RunAgainRequested() {
  static bool requested = false;
  return requested;
}

int& CallDepth() {
  static int depth = 0;
  return depth;
}

}  // namespace

namespace internal {

bool EnterEngineCall() {
  // Tests the depth before the increment: 0 makes this call the outermost, 1 a nested one.
  return CallDepth()++ == 0;
}

void LeaveEngineCall() {
  --CallDepth();
}

}  // namespace internal

void RunCallAgain() {
  RunAgainRequested() = true;
}

bool RunAgainAsked() {
  return RunAgainRequested();
}

bool TakeRunAgain() {
  const bool requested = RunAgainRequested();
  RunAgainRequested() = false;
  return requested;
}

Status ErrorIn(std::string_view function) {
  return Status::Reported(Fill(msg::kErrorIn, "function", function));
}

Status Chain(Session& session, const Status& cause, Status next) {
  session.AddCause(cause);
  return next;
}

void ReportFailure(Handle user, const Status& failure) {
  Session* session = FindSession(user);
  if (session == nullptr) return;  // The body ended the session; nobody to tell.
  session->AddCause(failure);
  session->Flush();
}

}  // namespace quil::frame
