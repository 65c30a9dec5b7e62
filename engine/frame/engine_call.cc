/*
 * Turns a failed call's status into a warning entry and flushes the session's entries, unless the
 * session has ended; ErrorIn builds the "Error in" status that passes through here.
 */
#include "frame/engine_call.h"

#include <string>

#include "frame/messages.h"
#include "frame/text_util.h"

namespace quil::frame {

void ReportFailure(Handle user, const Status& failure) {
  Session* session = FindSession(user);
  if (session == nullptr) return;  // The body ended the session; nobody to tell.
  if (failure.code() != StatusCode::kReported || !failure.message().empty()) {
    session->AddWarning(failure.message());
  }
  session->Flush();
}

Status ErrorIn(std::string_view function) {
  return Status::Reported(Fill(msg::kErrorIn, "function", function));
}

}  // namespace quil::frame
