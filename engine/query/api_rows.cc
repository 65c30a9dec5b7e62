// The exports of row navigation, the row count, row references and the
// row order: thin frames around navigation.h.
#include <cstdint>
#include <string>

#include "include/quilbase.h"
#include "query/api_frame.h"
#include "query/messages.h"
#include "query/navigation.h"

namespace {

using quil::Status;
using quil::StatusOr;
using quil::frame::Chain;
using quil::frame::ErrorIn;
using quil::frame::Session;
using quil::query::FetchMode;
using quil::query::MoveCall;
using quil::query::OpenTable;
using quil::query::TableCall;
using quil::query::WidenFound;

// The four plain moves differ only in `mode` and in the name used for reports. The session
// parameter is unnamed because MoveTo needs just the open table; MoveCall chains the failure
// entry.
std::int16_t Navigate(std::string_view function, QXUSER user, QXTABLE table, FetchMode mode,
                      std::uint8_t* found) {
  return MoveCall(function, user, table, found, [&](Session&, OpenTable& open, bool* reached) {
    return quil::query::MoveTo(open, mode, reached);
  });
}

// The 16-bit twin: the plain form with a one-byte local, then that byte
// into the caller's 16-bit variable.
std::int16_t NavigateWide(std::string_view function, QXUSER user, QXTABLE table, FetchMode mode,
                          std::int16_t* found) {
  std::uint8_t narrow = 0;
  const std::int16_t result = Navigate(function, user, table, mode, &narrow);
  // Runs after failures too. `narrow` is 0 or 1 by then, since MoveCall stores it whatever the
  // result, so the caller's whole 16-bit variable gets a definite value.
  WidenFound(narrow, found);
  return result;
}

std::int16_t NumRows(QXUSER user, QXTABLE table, std::int32_t* count) {
  constexpr std::string_view kName = "DB_GetNumRows";
  // Set before the handle checks, so an invalid handle or a failed count leaves -1, which cannot
  // be mistaken for an empty table's 0.
  if (count != nullptr) *count = -1;
  return TableCall(kName, user, table, [&](Session& session, OpenTable& open) -> Status {
    // The rows are counted even when `count` is null; the result then tells only whether counting
    // worked.
    StatusOr<std::int32_t> rows = quil::query::RowCount(open);
    if (!rows.ok()) return Chain(session, rows.status(), ErrorIn(kName));
    if (count != nullptr) *count = rows.value();
    return Status::Ok();
  });
}

// Fails with 0 in every case, but still goes through TableCall, so an invalid handle gets its
// usual message and a valid one gets the withdrawn notice. The callers' count variable is not
// written.
std::int16_t NumDeletions(QXUSER user, QXTABLE table) {
  return TableCall("DB_GetNumDeletions", user, table, [](Session&, OpenTable&) -> Status {
    return Status::InvalidInput(std::string(quil::query::msg::kNumDeletionsWithdrawn));
  });
}

}  // namespace

// ---- Moves --------------------------------------------------------------------------

QUIL_EXPORT int16_t DB_GETFIRSTROW(QXUSER user, QXTABLE table, uint8_t* found) {
  return Navigate("DB_GetFirstRow", user, table, FetchMode::kFirst, found);
}
QUIL_EXPORT int16_t DB_GETLASTROW(QXUSER user, QXTABLE table, uint8_t* found) {
  return Navigate("DB_GetLastRow", user, table, FetchMode::kLast, found);
}
QUIL_EXPORT int16_t DB_GETNEXTROW(QXUSER user, QXTABLE table, uint8_t* found) {
  return Navigate("DB_GetNextRow", user, table, FetchMode::kNext, found);
}
QUIL_EXPORT int16_t DB_GETPREVROW(QXUSER user, QXTABLE table, uint8_t* found) {
  return Navigate("DB_GetPrevRow", user, table, FetchMode::kPrevious, found);
}
// The _C moves pass the same names as the plain ones, so reports do not show which form was
// called.
QUIL_EXPORT int16_t DB_GETFIRSTROW_C(QXUSER user, QXTABLE table, int16_t* found) {
  return NavigateWide("DB_GetFirstRow", user, table, FetchMode::kFirst, found);
}
QUIL_EXPORT int16_t DB_GETLASTROW_C(QXUSER user, QXTABLE table, int16_t* found) {
  return NavigateWide("DB_GetLastRow", user, table, FetchMode::kLast, found);
}
QUIL_EXPORT int16_t DB_GETNEXTROW_C(QXUSER user, QXTABLE table, int16_t* found) {
  return NavigateWide("DB_GetNextRow", user, table, FetchMode::kNext, found);
}
QUIL_EXPORT int16_t DB_GETPREVROW_C(QXUSER user, QXTABLE table, int16_t* found) {
  return NavigateWide("DB_GetPrevRow", user, table, FetchMode::kPrevious, found);
}

// ---- Counts ---------------------------------------------------------------------------

QUIL_EXPORT int16_t DB_GETNUMROWS(QXUSER user, QXTABLE table, int32_t* count) {
  return NumRows(user, table, count);
}
// The count is 32 bits wide in both forms, so this twin needs no widening step and shares NumRows
// directly.
QUIL_EXPORT int16_t DB_GETNUMROWS_C(QXUSER user, QXTABLE table, int32_t* count) {
  return NumRows(user, table, count);
}
QUIL_EXPORT int16_t DB_GETNUMDELETIONS(QXUSER user, QXTABLE table, int32_t* /*unused*/) {
  return NumDeletions(user, table);
}
QUIL_EXPORT int16_t DB_GETNUMDELETIONS_C(QXUSER user, QXTABLE table, int32_t* /*unused*/) {
  return NumDeletions(user, table);
}

// ---- Row references ---------------------------------------------------------------

QUIL_EXPORT int16_t DB_GETREFSIZE(QXUSER user, QXTABLE table) {
  // The return value is a size, not the usual 1 or 0, and the result of TableCall is dropped. A
  // failed handle check therefore shows as size 0.
  std::int16_t size = 0;
  TableCall("DB_GetRefSize", user, table, [&](Session&, OpenTable& open) -> Status {
    // The extra byte is for the terminator that CopyToCaller writes: a RefSize of 10 is returned
    // as 11.
    size = static_cast<std::int16_t>(quil::query::RefSize(open) + 1);
    return Status::Ok();
  });
  return size;
}

QUIL_EXPORT void DB_MAKEROWREF(QXUSER user, QXTABLE table, char* reference) {
  constexpr std::string_view kName = "DB_MakeRowRef";
  // This export returns nothing, so an empty reference is how the caller sees a failed check or a
  // failed MakeRowRef. It has to be written before TableCall, because a bad handle never reaches
  // the body.
  quil::query::CopyToCaller("", reference);
  TableCall(kName, user, table, [&](Session& session, OpenTable& open) -> Status {
    QUIL_RETURN_IF_ERROR(open.RequireRow(kName, quil::query::msg::kLeadInReference));
    StatusOr<std::string> made = quil::query::MakeRowRef(open);
    if (!made.ok()) return Chain(session, made.status(), ErrorIn(kName));
    // Writes the reference and its terminator, so the caller's buffer must have the size that
    // DB_GETREFSIZE returns for this table. A null buffer is skipped.
    quil::query::CopyToCaller(made.value(), reference);
    return Status::Ok();
  });
}

// Takes a text made by DB_MAKEROWREF. There is no `found` argument as in the other moves, so the
// result alone tells whether the call succeeded.
QUIL_EXPORT int16_t DB_GETROWBYREF(QXUSER user, QXTABLE table, const char* reference) {
  constexpr std::string_view kName = "DB_GetRowByRef";
  return TableCall(kName, user, table, [&](Session& session, OpenTable& open) -> Status {
    if (Status went = quil::query::GoToRowRef(open, quil::TextIn(reference)); !went.ok()) {
      return Chain(session, went, ErrorIn(kName));
    }
    return Status::Ok();
  });
}

// ---- Order ------------------------------------------------------------------------------

QUIL_EXPORT int16_t DB_SETORDER(QXUSER user, QXTABLE table, const char* order) {
  // One constant serves both the handle check and the "Error in" entry, which keeps the two
  // reports under the same name.
  constexpr std::string_view kName = "DB_SetOrder";
  return TableCall(kName, user, table, [&](Session& session, OpenTable& open) -> Status {
    if (Status set = quil::query::SetOrder(open, quil::TextIn(order)); !set.ok()) {
      return Chain(session, set, ErrorIn(kName));
    }
    return Status::Ok();
  });
}
