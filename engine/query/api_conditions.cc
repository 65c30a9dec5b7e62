// The exports of conditional navigation: thin frames around the WHERE walk
// of condition.h.
#include <cstdint>
#include <string_view>

#include "include/quilbase.h"
#include "query/api_frame.h"
#include "query/condition.h"

namespace {

using quil::frame::Session;
using quil::query::FetchMode;
using quil::query::MoveCall;
using quil::query::OpenTable;
using quil::query::WidenFound;

// First or last row: `condition` is compiled into the handle.
std::int16_t FirstWhere(std::string_view function, QXUSER user, QXTABLE table,
                        const char* condition, FetchMode mode, std::uint8_t* found) {
  // MoveCall checks the user and the table handle before it runs the lambda, so a call with a bad
  // handle neither reads `condition` nor touches the condition held in the handle, and *found
  // becomes 0.
  return MoveCall(
      function, user, table, found, [&](Session& session, OpenTable& open, bool* reached) {
        return quil::query::FetchFirstWhere(session, open, quil::TextIn(condition), mode, reached);
      });
}

// Next or previous row under the handle's condition.
std::int16_t NextWhere(std::string_view function, QXUSER user, QXTABLE table, FetchMode mode,
                       std::uint8_t* found) {
  // No condition text is taken here: the walk goes on with what an earlier FirstWhere call
  // compiled into this same table handle.
  return MoveCall(function, user, table, found,
                  [&](Session& session, OpenTable& open, bool* reached) {
                    return quil::query::FetchNextWhere(session, open, mode, reached);
                  });
}

// These names reach the handle check and the "Error in" entries. The _C twins pass the same ones,
// so a failure in DB_GETFIRSTROWWHERE_C is also reported as "DB_GetFirstRowWhere".
constexpr std::string_view kFirst = "DB_GetFirstRowWhere";
constexpr std::string_view kLast = "DB_GetLastRowWhere";
constexpr std::string_view kNext = "DB_GetNextRowWhere";
constexpr std::string_view kPrevious = "DB_GetPrevRowWhere";

}  // namespace

// The result and *found answer different questions: the result is 1 or 0 for success or failure,
// *found is 1 or 0 for whether a row was reached. `found` may be null.
QUIL_EXPORT int16_t DB_GETFIRSTROWWHERE(QXUSER user, QXTABLE table, const char* condition,
                                        uint8_t* found) {
  return FirstWhere(kFirst, user, table, condition, FetchMode::kFirst, found);
}
QUIL_EXPORT int16_t DB_GETLASTROWWHERE(QXUSER user, QXTABLE table, const char* condition,
                                       uint8_t* found) {
  return FirstWhere(kLast, user, table, condition, FetchMode::kLast, found);
}
QUIL_EXPORT int16_t DB_GETNEXTROWWHERE(QXUSER user, QXTABLE table, uint8_t* found) {
  return NextWhere(kNext, user, table, FetchMode::kNext, found);
}
QUIL_EXPORT int16_t DB_GETPREVROWWHERE(QXUSER user, QXTABLE table, uint8_t* found) {
  return NextWhere(kPrevious, user, table, FetchMode::kPrevious, found);
}

// The twin cannot hand its 16-bit `found` to FirstWhere, which stores one byte. On a little-endian
// machine a variable holding 0x7F00 would then read 0x7F01 instead of 1, because the high byte
// stays as it was.
QUIL_EXPORT int16_t DB_GETFIRSTROWWHERE_C(QXUSER user, QXTABLE table, const char* condition,
                                          int16_t* found) {
  std::uint8_t narrow = 0;
  const std::int16_t result =
      FirstWhere(kFirst, user, table, condition, FetchMode::kFirst, &narrow);
  // Widening runs whatever the result, so a failed call still leaves a definite value in the
  // caller's variable: MoveCall has already stored 0 or 1 in `narrow`.
  WidenFound(narrow, found);
  return result;
}
QUIL_EXPORT int16_t DB_GETLASTROWWHERE_C(QXUSER user, QXTABLE table, const char* condition,
                                         int16_t* found) {
  std::uint8_t narrow = 0;
  const std::int16_t result = FirstWhere(kLast, user, table, condition, FetchMode::kLast, &narrow);
  WidenFound(narrow, found);
  return result;
}
QUIL_EXPORT int16_t DB_GETNEXTROWWHERE_C(QXUSER user, QXTABLE table, int16_t* found) {
  std::uint8_t narrow = 0;
  const std::int16_t result = NextWhere(kNext, user, table, FetchMode::kNext, &narrow);
  WidenFound(narrow, found);
  return result;
}
QUIL_EXPORT int16_t DB_GETPREVROWWHERE_C(QXUSER user, QXTABLE table, int16_t* found) {
  std::uint8_t narrow = 0;
  const std::int16_t result = NextWhere(kPrevious, user, table, FetchMode::kPrevious, &narrow);
  WidenFound(narrow, found);
  return result;
}
