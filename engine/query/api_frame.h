// The frame of the query layer's exports: the user check (EngineCall), one
// storage call scope for the whole body, the table-handle check, and the
// "Error in" entry after a failure whose cause is named first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/frame.h"
#include "query/open_table.h"
#include "storage/storage.h"

namespace quil::query {

// Adds the cause's own entry (unless an inner step already added it) and
// returns the failure whose entry is "Error in "{function}".".
inline Status WithErrorIn(frame::Session& session, std::string_view function, const Status& cause) {
  if (cause.code() != StatusCode::kReported || !cause.message().empty()) {
    session.AddWarning(cause.message());
  }
  return frame::ErrorIn(function);
}

// Runs `body(Session&, OpenTable&) -> Status` for a valid user and an open
// table handle of that user; 1 on success, 0 on failure. Held writes reach
// the files before the call returns; a failure to write them fails the
// call with its "Error in" entry.
template <typename Body>
std::int16_t TableCall(std::string_view function, frame::Handle user, frame::Handle table,
                       Body&& body) noexcept {
  return frame::EngineCall(function, user, [&](frame::Session& session) -> Status {
    storage::CallScope scope(user);
    StatusOr<OpenTable*> open = CheckTable(user, table, function);
    if (!open.ok()) return open.status();
    QUIL_RETURN_IF_ERROR(body(session, *open.value()));
    if (Status written = scope.Finish(); !written.ok()) {
      return WithErrorIn(session, function, written);
    }
    return Status::Ok();
  });
}

// Copies `text` and a terminator into a caller's buffer (sized by the
// caller, as the length calls tell); nothing for a null buffer.
inline void CopyToCaller(std::string_view text, char* out) {
  if (out == nullptr) return;
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}

}  // namespace quil::query
