// The exports of row changes: thin frames around row_changes.h. The calls
// that change existing rows run in an implicit transaction when the session
// has none in progress.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "include/quilbase.h"
#include "query/api_frame.h"
#include "query/integrity.h"
#include "query/messages.h"
#include "query/row_changes.h"
#include "query/transactions.h"

namespace {

using quil::Status;
using quil::StatusOr;
using quil::TextIn;
using quil::frame::Chain;
using quil::frame::ErrorIn;
using quil::frame::Session;
using quil::query::InImplicitTransaction;
using quil::query::OpenTable;
using quil::query::TableCall;

// The cause's entries, then "Error in "{call}" for table "{table}".".
Status ForTable(Session& session, const Status& cause, std::string_view pattern,
                const OpenTable& open) {
  // The name is read from the open table, so `open` must still be valid after the failed work. For
  // a table named ORDERS, Fill puts ORDERS where the pattern says {table}.
  return Chain(session, cause, Status::Reported(quil::Fill(pattern, "table", open.table().name())));
}

// Shared by DB_DELETEROW and DB_DELETEROW_C. `moved` lives outside TableCall so that *found can be
// set after it, which gives 0 even when a handle check stops the call before the body runs.
std::int16_t DeleteRow(QXUSER user, QXTABLE table, std::uint8_t* found) {
  namespace msg = quil::query::msg;
  bool moved = false;
  const std::int16_t result =
      TableCall("DB_DeleteRow", user, table, [&](Session& session, OpenTable& open) -> Status {
        Status deleted = InImplicitTransaction(session, [&]() -> Status {
          // On failure the macro returns from the inner lambda only. The status therefore passes
          // through InImplicitTransaction first and gets its table entry afterwards, from
          // ForTable.
          QUIL_ASSIGN_OR_RETURN(bool next, quil::query::DeleteRow(session, open));
          moved = next;
          return Status::Ok();
        });
        if (!deleted.ok()) {
          // The inner lambda may have set `moved` before the transaction around it reported a
          // failure, so it is cleared again here.
          moved = false;
          return ForTable(session, deleted, msg::kDeleteRowFailed, open);
        }
        return Status::Ok();
      });
  if (found != nullptr) *found = moved ? 1 : 0;
  return result;
}

}  // namespace

QUIL_EXPORT int16_t QUIL_ADDROWTEXTS(QXUSER user, QXTABLE table, int16_t count,
                                     const char* const* texts, const int32_t* lengths,
                                     int16_t flags, int16_t* failed_column) {
  // Cleared before any check, so 0 means that no column is to blame: the call succeeded, a handle
  // was invalid, or the failure was not tied to one value.
  if (failed_column != nullptr) *failed_column = 0;
  return TableCall(
      "QUIL_AddRowTexts", user, table, [&](Session& session, OpenTable& open) -> Status {
        // `values` and `columns` grow in step, because skipped texts make an index into `values`
        // differ from the column position. With texts "a", null, "c" there are two values and
        // `columns` is 1, 3; a failure at value 1 is then reported as column 3.
        std::vector<quil::query::ColumnValue> values;
        std::vector<int16_t> columns;  // Each value's 1-based column.
        // The smaller of `count` and the number of bindings ends the loop: with two bindings and a
        // count of 5, two texts are read and the rest are ignored. A zero or negative count
        // supplies no values at all.
        for (int16_t i = 0; i < count && static_cast<std::size_t>(i) < open.bindings().size();
             ++i) {
          if (texts == nullptr || texts[i] == nullptr) continue;  // The default.
          // A given length lets a text contain zero bytes, and a negative one counts as 0, an
          // empty text. Without `lengths` the text ends at its first zero byte. An empty text is
          // still a value, unlike a null pointer, which leaves the column out.
          const std::size_t length = lengths != nullptr
                                         ? static_cast<std::size_t>(std::max(lengths[i], 0))
                                         : std::strlen(texts[i]);
          values.push_back(
              {&open.bindings()[static_cast<std::size_t>(i)], std::string(texts[i], length)});
          columns.push_back(static_cast<int16_t>(i + 1));
        }
        quil::query::RowTexts how;
        how.binary_bytes = (flags & QUIL_ADDROW_BINARY) != 0;
        how.keep_auto_keys = (flags & QUIL_ADDROW_KEEPAUTOKEYS) != 0;
        // Starts one past the last index, so a failure for which AddRowFromTexts sets no index
        // does not pass the range test below and leaves *failed_column at 0.
        std::size_t failed = values.size();
        if (Status added = quil::query::AddRowFromTexts(session, open, values, how, &failed);
            !added.ok()) {
          if (failed_column != nullptr && failed < columns.size()) *failed_column = columns[failed];
          return ForTable(session, added, quil::query::msg::kAddRowFailed, open);
        }
        return Status::Ok();
      });
}

// Adding a row changes no existing one, so it runs without InImplicitTransaction, unlike the
// update and delete calls below.
QUIL_EXPORT int16_t DB_ADDROW(QXUSER user, QXTABLE table, const char* set_expression) {
  return TableCall("DB_AddRow", user, table, [&](Session& session, OpenTable& open) -> Status {
    if (Status added = quil::query::AddRow(session, open, TextIn(set_expression)); !added.ok()) {
      return ForTable(session, added, quil::query::msg::kAddRowFailed, open);
    }
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_UPDATEROW(QXUSER user, QXTABLE table, const char* set_expression) {
  return TableCall("DB_UpdateRow", user, table, [&](Session& session, OpenTable& open) -> Status {
    // The lambda returns the status of UpdateRow directly, so the failure handling below covers
    // the change itself as well as the transaction around it.
    Status updated = InImplicitTransaction(
        session, [&] { return quil::query::UpdateRow(session, open, TextIn(set_expression)); });
    if (!updated.ok()) return ForTable(session, updated, quil::query::msg::kUpdateRowFailed, open);
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_DELETEROW(QXUSER user, QXTABLE table, uint8_t* found) {
  return DeleteRow(user, table, found);
}

// Uses a one-byte local because DeleteRow stores a single byte; the cast then fills all 16 bits of
// the caller's variable. DeleteRow passes its own fixed name, so both forms report as
// "DB_DeleteRow".
QUIL_EXPORT int16_t DB_DELETEROW_C(QXUSER user, QXTABLE table, int16_t* found) {
  std::uint8_t narrow = 0;
  const std::int16_t result = DeleteRow(user, table, &narrow);
  if (found != nullptr) *found = static_cast<std::int16_t>(static_cast<std::int8_t>(narrow));
  return result;
}

QUIL_EXPORT int16_t DB_DELETEROWS(QXUSER user, QXTABLE table, const char* condition) {
  return TableCall("DB_DeleteRows", user, table, [&](Session& session, OpenTable& open) -> Status {
    // One implicit transaction spans the whole set of rows, not one for each row. The DELETE
    // command of DB_DO calls the same DeleteRows without this wrapper, in whatever transaction
    // state the caller has.
    Status deleted = InImplicitTransaction(
        session, [&] { return quil::query::DeleteRows(session, open, TextIn(condition)); });
    if (!deleted.ok()) {
      return ForTable(session, deleted, quil::query::msg::kDeleteRowsFailed, open);
    }
    return Status::Ok();
  });
}

// The condition comes first and the set expression second, here and in UpdateRows. Both are plain
// texts, so swapping them would still compile.
QUIL_EXPORT int16_t DB_UPDATEROWS(QXUSER user, QXTABLE table, const char* condition,
                                  const char* set_expression) {
  return TableCall("DB_UpdateRows", user, table, [&](Session& session, OpenTable& open) -> Status {
    Status updated = InImplicitTransaction(session, [&] {
      return quil::query::UpdateRows(session, open, TextIn(condition), TextIn(set_expression));
    });
    if (!updated.ok()) {
      return ForTable(session, updated, quil::query::msg::kUpdateRowsFailed, open);
    }
    return Status::Ok();
  });
}

// A failure here gets the plain "Error in" entry, without the table name that ForTable adds for
// the row calls above.
QUIL_EXPORT int16_t DB_BUFFERADD(QXUSER user, QXTABLE table) {
  constexpr std::string_view kName = "DB_BufferAdd";
  return TableCall(kName, user, table, [&](Session& session, OpenTable& open) -> Status {
    if (Status added = quil::query::BufferAdd(session, open); !added.ok()) {
      return Chain(session, added, ErrorIn(kName));
    }
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_BUFFERUPDATE(QXUSER user, QXTABLE table) {
  return TableCall("DB_BufferUpdate", user, table, [&](Session& session, OpenTable& open) {
    // The status goes back as BufferUpdate gives it; unlike DB_BUFFERADD, this body chains no
    // "Error in" entry of its own. The lambda has no declared return type, so it takes the one
    // BufferUpdate returns.
    return quil::query::BufferUpdate(session, open);
  });
}
