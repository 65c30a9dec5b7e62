// The frame of the query layer's exports on open tables: TableCall, the
// user check (EngineCall), the table-handle check and one storage call
// scope for the whole body.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/frame.h"
#include "query/open_table.h"
#include "storage/storage.h"

namespace quil::query {

// The table-checking variant of EngineCall (frame/engine_call.h describes
// all three): runs `body(Session&, OpenTable&) -> Status` for a valid user
// and an open table handle of that user, inside one storage call scope; 1
// on success, 0 on failure. An invalid table handle fails with "Error in
// "{function}" - invalid table handle or table is not open.". Held writes
// reach the files before the call returns; a failure to write them fails
// the call with its cause and its "Error in" entry.
template <typename Body>
std::int16_t TableCall(std::string_view function, frame::Handle user, frame::Handle table,
                       Body&& body) noexcept {
  return frame::EngineCall(function, user, [&](frame::Session& session) -> Status {
    storage::CallScope scope(user);
    QUIL_ASSIGN_OR_RETURN(auto* open, CheckTable(user, table, function));
    QUIL_RETURN_IF_ERROR(body(session, *open));
    if (Status written = scope.Finish(); !written.ok()) {
      return frame::Chain(session, written, frame::ErrorIn(function));
    }
    return Status::Ok();
  });
}

// A row move under TableCall: runs `move(Session&, OpenTable&, bool*
// reached) -> Status`; a failure clears `reached` and gets the call's
// "Error in" entry after its cause. *found (when given) is 1 when a row was
// reached, else 0, whatever the result.
template <typename Move>
std::int16_t MoveCall(std::string_view function, frame::Handle user, frame::Handle table,
                      std::uint8_t* found, Move&& move) {
  bool reached = false;
  const std::int16_t result =
      TableCall(function, user, table, [&](frame::Session& session, OpenTable& open) -> Status {
        if (Status moved = move(session, open, &reached); !moved.ok()) {
          reached = false;
          return frame::Chain(session, moved, frame::ErrorIn(function));
        }
        return Status::Ok();
      });
  if (found != nullptr) *found = reached ? 1 : 0;
  return result;
}

// The out-argument of a 16-bit twin: the plain form's one-byte Boolean
// into the caller's 16-bit variable.
inline void WidenFound(std::uint8_t narrow, std::int16_t* found) {
  if (found != nullptr) *found = static_cast<std::int16_t>(static_cast<std::int8_t>(narrow));
}

// Copies `text` and a terminator into a caller's buffer (sized by the
// caller, as the length calls tell); nothing for a null buffer.
inline void CopyToCaller(std::string_view text, char* out) {
  if (out == nullptr) return;
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}

}  // namespace quil::query
