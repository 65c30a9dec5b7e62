// The exports of column values: typed reads of the current row and writes
// into the record buffer, thin frames around column_values.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "include/quilbase.h"
#include "query/api_frame.h"
#include "query/column_values.h"
#include "query/messages.h"
#include "storage/storage.h"

namespace {

using quil::Fill;
using quil::Status;
using quil::StatusOr;
using quil::frame::Chain;
using quil::frame::ErrorIn;
using quil::frame::Session;
using quil::query::ColumnBinding;
using quil::query::OpenTable;
using quil::query::TableCall;
namespace msg = quil::query::msg;

// What a failed lookup by name adds before the "Error in" entry.
enum class Unknown : std::uint8_t {
  kNamed,        // "Column "{column}" does not exist in the table."
  kErrorInOnly,  // nothing of its own
};

// The visible column `name` of `open`, or the failure ready to return.
StatusOr<ColumnBinding*> Lookup(Session& session, OpenTable& open, std::string_view function,
                                const char* name, Unknown unknown) {
  const std::string_view column = quil::TextIn(name);
  StatusOr<ColumnBinding*> binding = open.FindBinding(column);
  if (!binding.ok()) return Chain(session, binding.status(), ErrorIn(function));
  if (binding.value() != nullptr) return binding;
  if (unknown == Unknown::kNamed) session.AddWarning(Fill(msg::kColumnUnknown, "column", column));
  return quil::frame::ErrorIn(function);
}

// The visible column at 1-based `position`, or the failure ready to return.
StatusOr<ColumnBinding*> AtPosition(Session& session, OpenTable& open, std::string_view function,
                                    std::int16_t position) {
  // Positions count from 1. Zero and negative numbers become null before the cast, because -1
  // turned into a size_t would be a huge index. A null from VisibleAt takes the same path, so both
  // end in the out-of-range warning.
  ColumnBinding* binding =
      position > 0 ? open.VisibleAt(static_cast<std::size_t>(position)) : nullptr;
  if (binding != nullptr) return binding;
  session.AddWarning(msg::kPositionOutOfRange);
  return quil::frame::ErrorIn(function);
}

// A read of the current row by name: the row test, the lookup, then `read`.
template <typename Read>
std::int16_t ReadByName(std::string_view function, QXUSER user, QXTABLE table, const char* column,
                        Unknown unknown, Read&& read) {
  return TableCall(function, user, table, [&](Session& session, OpenTable& open) -> Status {
    QUIL_RETURN_IF_ERROR(open.RequireRow(function, msg::kLeadInRetrieving));
    QUIL_ASSIGN_OR_RETURN(auto* binding, Lookup(session, open, function, column, unknown));
    if (Status done = read(session, *binding); !done.ok()) {
      return Chain(session, done, ErrorIn(function));
    }
    return Status::Ok();
  });
}

// The same by position among the visible columns.
template <typename Read>
std::int16_t ReadAtPosition(std::string_view function, QXUSER user, QXTABLE table,
                            std::int16_t position, Read&& read) {
  return TableCall(function, user, table, [&](Session& session, OpenTable& open) -> Status {
    QUIL_RETURN_IF_ERROR(open.RequireRow(function, msg::kLeadInRetrieving));
    QUIL_ASSIGN_OR_RETURN(auto* binding, AtPosition(session, open, function, position));
    if (Status done = read(session, *binding); !done.ok()) {
      return Chain(session, done, ErrorIn(function));
    }
    return Status::Ok();
  });
}

// A write into the record buffer by name (no row test).
template <typename Write>
std::int16_t WriteByName(std::string_view function, QXUSER user, QXTABLE table, const char* column,
                         Write&& write) {
  return TableCall(function, user, table, [&](Session& session, OpenTable& open) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* binding, Lookup(session, open, function, column, Unknown::kNamed));
    if (Status done = write(session, *binding); !done.ok()) {
      return Chain(session, done, ErrorIn(function));
    }
    return Status::Ok();
  });
}

// Joins the two halves of a text read. A failed conversion returns before the copy and leaves the
// caller's buffer as it was. CopyToCaller is given no size, so the caller must have made the
// buffer large enough for the text.
Status CopyText(const StatusOr<std::string>& text, char* buffer) {
  if (!text.ok()) return text.status();
  quil::query::CopyToCaller(text.value(), buffer);
  return Status::Ok();
}

std::int16_t GetInt(QXUSER user, QXTABLE table, const char* column, std::int32_t* value) {
  return ReadByName("DB_GetInt", user, table, column, Unknown::kErrorInOnly,
                    [&](Session&, ColumnBinding& binding) -> Status {
                      QUIL_ASSIGN_OR_RETURN(std::int32_t number, quil::query::IntegerOf(binding));
                      if (value != nullptr) *value = number;
                      return Status::Ok();
                    });
}

// The length of a column's text for a 16-bit out-argument: 0 on failure.
Status StoreLength(ColumnBinding& binding, std::int16_t* length) {
  QUIL_ASSIGN_OR_RETURN(std::size_t size, quil::query::TextLengthOf(binding));
  // A larger length would reach the caller as a negative number, and the
  // buffer sized by it would be overrun by DB_GETTEXT.
  if (size > INT16_MAX) {
    return Status::InvalidInput(Fill(msg::kMemoTooLongForLength, "column", binding.column->name()));
  }
  if (length != nullptr) *length = static_cast<std::int16_t>(size);
  return Status::Ok();
}

std::int16_t GetTextLength(QXUSER user, QXTABLE table, const char* column, std::int16_t* length) {
  // Cleared before the call because many failures never get to StoreLength: no current row, an
  // unknown column or a failure inside TableCall. The caller then reads 0 and not whatever the
  // variable held before.
  if (length != nullptr) *length = 0;
  return ReadByName("DB_GetLength", user, table, column, Unknown::kNamed,
                    [&](Session&, ColumnBinding& binding) { return StoreLength(binding, length); });
}

std::int16_t GetTextLengthPos(QXUSER user, QXTABLE table, std::int16_t position,
                              std::int16_t* length) {
  // Cleared early as in GetTextLength; here it also covers a position out of range.
  if (length != nullptr) *length = 0;
  return ReadAtPosition(
      "DB_GetLength_Pos", user, table, position,
      [&](Session&, ColumnBinding& binding) { return StoreLength(binding, length); });
}

}  // namespace

// ---- Reads ---------------------------------------------------------------------------

QUIL_EXPORT int16_t DB_GETINT(QXUSER user, QXTABLE table, const char* column, int32_t* value) {
  return GetInt(user, table, column, value);
}
QUIL_EXPORT int16_t DB_GETINT_C(QXUSER user, QXTABLE table, const char* column, int32_t* value) {
  return GetInt(user, table, column, value);
}

QUIL_EXPORT int16_t DB_GETREAL(QXUSER user, QXTABLE table, const char* column, Real48* value) {
  return ReadByName("DB_GetReal", user, table, column, Unknown::kErrorInOnly,
                    [&](Session&, ColumnBinding& binding) -> Status {
                      QUIL_ASSIGN_OR_RETURN(double number, quil::query::RealOf(binding));
                      if (value != nullptr) {
                        const auto bytes = quil::frame::DoubleToReal(number);
                        std::memcpy(value->bytes, bytes.data(), bytes.size());
                      }
                      return Status::Ok();
                    });
}

QUIL_EXPORT int16_t DB_GETDATE(QXUSER user, QXTABLE table, const char* column, char* date) {
  return ReadByName(
      "DB_GetDate", user, table, column, Unknown::kErrorInOnly,
      [&](Session& session, ColumnBinding& binding) {
        // The format comes from the session, so the same column can give different text after the
        // session's default changes. Callers that need a fixed form pass their own format to
        // DB_GETFORMATTEDDATE.
        return CopyText(quil::query::FormattedDateOf(binding, session.default_date_format()), date);
      });
}

QUIL_EXPORT int16_t DB_GETFORMATTEDDATE(QXUSER user, QXTABLE table, const char* column,
                                        const char* format, char* date) {
  return ReadByName("DB_GetFormattedDate", user, table, column, Unknown::kErrorInOnly,
                    [&](Session&, ColumnBinding& binding) {
                      // Differs from DB_GETDATE only in where the format comes from; the
                      // conversion and the copy are the same.
                      return CopyText(quil::query::FormattedDateOf(binding, quil::TextIn(format)),
                                      date);
                    });
}

QUIL_EXPORT int16_t DB_GETTEXT(QXUSER user, QXTABLE table, const char* column, char* text) {
  return ReadByName("DB_GetText", user, table, column, Unknown::kNamed,
                    [&](Session&, ColumnBinding& binding) {
                      // The buffer must be sized beforehand from DB_GETTEXTLENGTH, which refuses
                      // lengths above 32767. This read has no such limit of its own, so a longer
                      // text would still be copied in full.
                      return CopyText(quil::query::TextOf(binding), text);
                    });
}

QUIL_EXPORT int16_t DB_GETTEXT_POS(QXUSER user, QXTABLE table, int16_t position, char* text) {
  return ReadAtPosition("DB_GetText_Pos", user, table, position,
                        [&](Session&, ColumnBinding& binding) {
                          return CopyText(quil::query::TextOf(binding), text);
                        });
}

QUIL_EXPORT int16_t DB_GETDEFAULT_POS(QXUSER user, QXTABLE table, int16_t position, char* text) {
  return ReadAtPosition("DB_GetDefault_Pos", user, table, position,
                        [&](Session&, ColumnBinding& binding) {
                          // The text belongs to the column's definition and not to the row. The
                          // call still fails without a current row, because ReadAtPosition makes
                          // its row test before it runs this lambda.
                          quil::query::CopyToCaller(binding.column->default_text(), text);
                          return Status::Ok();
                        });
}

QUIL_EXPORT int16_t DB_GETTEXTLENGTH(QXUSER user, QXTABLE table, const char* column,
                                     int16_t* length) {
  return GetTextLength(user, table, column, length);
}
QUIL_EXPORT int16_t DB_GETTEXTLENGTH_C(QXUSER user, QXTABLE table, const char* column,
                                       int16_t* length) {
  return GetTextLength(user, table, column, length);
}
QUIL_EXPORT int16_t DB_GETTEXTLENGTH_POS(QXUSER user, QXTABLE table, int16_t position,
                                         int16_t* length) {
  return GetTextLengthPos(user, table, position, length);
}
QUIL_EXPORT int16_t DB_GETTEXTLENGTH_POS_C(QXUSER user, QXTABLE table, int16_t position,
                                           int16_t* length) {
  return GetTextLengthPos(user, table, position, length);
}

QUIL_EXPORT int16_t DB_GETLOGICAL(QXUSER user, QXTABLE table, const char* column, int16_t* value) {
  return ReadByName("DB_GetLogical", user, table, column, Unknown::kNamed,
                    [&](Session&, ColumnBinding& binding) -> Status {
                      QUIL_ASSIGN_OR_RETURN(bool logical, quil::query::LogicalOf(binding));
                      if (value != nullptr) *value = logical ? 1 : 0;
                      return Status::Ok();
                    });
}

QUIL_EXPORT int16_t DB_GETBINARY(QXUSER user, QXTABLE table, const char* column, void* data) {
  return ReadByName("DB_GetBinary", user, table, column, Unknown::kNamed,
                    [&](Session&, ColumnBinding& binding) -> Status {
                      QUIL_ASSIGN_OR_RETURN(std::vector<std::uint8_t> bytes,
                                            quil::query::BinaryOf(binding));
                      if (data != nullptr && !bytes.empty()) {
                        std::memcpy(data, bytes.data(), bytes.size());
                      }
                      return Status::Ok();
                    });
}

// -1 on every failure. The row test's entry is added but not delivered;
// failures after it are delivered as usual. No "Error in" entry.
QUIL_EXPORT int32_t DB_GETBINARYLENGTH(QXUSER user, QXTABLE table, const char* column) {
  constexpr std::string_view kName = "DB_GetBinaryLength";
  std::int32_t length = -1;
  TableCall(kName, user, table, [&](Session& session, OpenTable& open) -> Status {
    if (Status on_row = open.RequireRow(kName, msg::kLeadInRetrieving); !on_row.ok()) {
      session.AddWarning(on_row.message());
      return Status::Ok();
    }
    const std::string_view name = quil::TextIn(column);
    QUIL_ASSIGN_OR_RETURN(auto* binding, open.FindBinding(name));
    if (binding == nullptr) {
      return Status::InvalidInput(Fill(msg::kColumnUnknown, "column", name));
    }
    QUIL_ASSIGN_OR_RETURN(std::uint32_t size, quil::query::BinaryLengthOf(*binding));
    length = static_cast<std::int32_t>(std::min<std::uint32_t>(size, INT32_MAX));
    return Status::Ok();
  });
  return length;
}

// ---- Writes into the record buffer ------------------------------------------------

QUIL_EXPORT int16_t DB_PUTTEXT(QXUSER user, QXTABLE table, const char* column, const char* text) {
  return WriteByName("DB_PutText", user, table, column, [&](Session&, ColumnBinding& binding) {
    return quil::query::PutText(binding, quil::TextIn(text));
  });
}

QUIL_EXPORT int16_t DB_PUTDATE(QXUSER user, QXTABLE table, const char* column, const char* date) {
  return WriteByName("DB_PutDate", user, table, column,
                     [&](Session& session, ColumnBinding& binding) {
                       return quil::query::PutDate(session, binding, quil::TextIn(date));
                     });
}

QUIL_EXPORT int16_t DB_PUTLOGICAL(QXUSER user, QXTABLE table, const char* column, int16_t value) {
  return WriteByName("DB_PutLogical", user, table, column, [&](Session&, ColumnBinding& binding) {
    // Only the low byte decides: 1 and -1 give true, while 256 (0x0100) has a zero low byte and
    // gives false. Testing the whole number would change the result for such values.
    return quil::query::PutLogical(binding, (value & 0xFF) != 0);
  });
}

QUIL_EXPORT int16_t DB_PUTREAL(QXUSER user, QXTABLE table, const char* column, Real48 value) {
  return WriteByName("DB_PutReal", user, table, column, [&](Session&, ColumnBinding& binding) {
    return quil::query::PutReal(binding, quil::frame::RealToDouble(value.bytes));
  });
}

QUIL_EXPORT int16_t DB_PUTBINARY(QXUSER user, QXTABLE table, const char* column, const void* data,
                                 int32_t length) {
  return WriteByName("DB_PutBinary", user, table, column, [&](Session&, ColumnBinding& binding) {
    // Must come before the cast to size_t below, where -1 would become an enormous span. The check
    // runs after the lookup, so an unknown column is reported first.
    if (length < 0) return Status::InvalidInput(std::string(msg::kBinaryLengthNegative));
    // Null data is refused only when bytes are expected. Null with length 0 passes and becomes an
    // empty span, which PutBinary receives like any other value.
    if (data == nullptr && length > 0) {
      return Status::InvalidInput(std::string(msg::kBinaryDataMissing));
    }
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data),
                                              static_cast<std::size_t>(length));
    return quil::query::PutBinary(binding, bytes);
  });
}

QUIL_EXPORT int16_t DB_CLEARCOLUMN(QXUSER user, QXTABLE table, const char* column) {
  constexpr std::string_view kName = "DB_ClearColumn";
  return TableCall(kName, user, table, [&](Session& session, OpenTable& open) -> Status {
    const std::string_view name = quil::TextIn(column);
    StatusOr<ColumnBinding*> binding = open.FindBinding(name);
    if (!binding.ok()) return Chain(session, binding.status(), ErrorIn(kName));
    if (binding.value() == nullptr) {
      return Status::InvalidInput(Fill(msg::kClearColumnUnknown, "column", name));
    }
    if (Status cleared = quil::query::ClearColumn(*binding.value()); !cleared.ok()) {
      return Chain(session, cleared, ErrorIn(kName));
    }
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_BUFFERCLEAR(QXUSER user, QXTABLE table) {
  // Acts on the open table as a whole, so there is no column to look up and no row test.
  // BufferClear's result is not examined; once the table call gets here, the lambda returns Ok.
  return TableCall("DB_BufferClear", user, table, [](Session&, OpenTable& open) -> Status {
    quil::query::BufferClear(open);
    return Status::Ok();
  });
}
