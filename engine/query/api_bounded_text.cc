// Bounded text reads: the text form of a column (as DB_GETTEXT gives it)
// into a buffer of a stated size, with the full length in 32 bits. The
// report writer, the table viewer and edit binding read through these, so
// a long memo can neither overrun their buffers nor hide behind the 16-bit
// length of DB_GETTEXTLENGTH.
#include <cstdint>
#include <string>
#include <string_view>

#include "include/quilbase.h"
#include "query/api_frame.h"
#include "query/column_values.h"
#include "query/messages.h"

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

constexpr std::string_view kByName = "QUIL_GetTextBounded";
constexpr std::string_view kByPosition = "QUIL_GetTextBounded_Pos";

// A text whose length a 32-bit length cannot carry.
constexpr std::string_view kTextTooLong =
    "The text in column \"{column}\" is longer than 2147483647 characters.";

// The answer of one read: the full length, and as much of the text as fits
// `size` bytes with its terminator.
struct Answer {
  char* text;
  std::int32_t size;
  std::int32_t* length;
};

Status Deliver(ColumnBinding& binding, const Answer& answer) {
  StatusOr<std::string> text = quil::query::TextOf(binding);
  if (!text.ok()) return text.status();
  const std::string& value = text.value();
  if (value.size() > static_cast<std::size_t>(INT32_MAX)) {
    return Status::InvalidInput(Fill(kTextTooLong, "column", binding.column->name()));
  }
  if (answer.length != nullptr) *answer.length = static_cast<std::int32_t>(value.size());
  if (answer.text != nullptr && answer.size > 0) {
    quil::CopyOut(value, answer.text, static_cast<std::size_t>(answer.size));
  }
  return Status::Ok();
}

// What a caller finds after a failure: length 0 and an empty text.
void Clear(const Answer& answer) {
  if (answer.length != nullptr) *answer.length = 0;
  if (answer.text != nullptr && answer.size > 0) answer.text[0] = '\0';
}

// The row test, then `find` for the binding, then the read, each failure
// with the same entries DB_GETTEXT / DB_GETTEXT_POS give.
template <typename Find>
std::int16_t Read(std::string_view function, QXUSER user, QXTABLE table, const Answer& answer,
                  Find&& find) {
  Clear(answer);
  return TableCall(function, user, table, [&](Session& session, OpenTable& open) -> Status {
    QUIL_RETURN_IF_ERROR(open.RequireRow(function, msg::kLeadInRetrieving));
    StatusOr<ColumnBinding*> binding = find(session, open);
    if (!binding.ok()) return binding.status();
    if (Status done = Deliver(*binding.value(), answer); !done.ok()) {
      Clear(answer);
      return Chain(session, done, ErrorIn(function));
    }
    return Status::Ok();
  });
}

}  // namespace

QUIL_EXPORT int16_t QUIL_GETTEXTBOUNDED(QXUSER user, QXTABLE table, const char* column, char* text,
                                        int32_t size, int32_t* length) {
  return Read(kByName, user, table, Answer{text, size, length},
              [&](Session& session, OpenTable& open) -> StatusOr<ColumnBinding*> {
                const std::string_view name = quil::TextIn(column);
                StatusOr<ColumnBinding*> binding = open.FindBinding(name);
                if (!binding.ok()) return Chain(session, binding.status(), ErrorIn(kByName));
                if (binding.value() != nullptr) return binding;
                session.AddWarning(Fill(msg::kColumnUnknown, "column", name));
                return quil::frame::ErrorIn(kByName);
              });
}

QUIL_EXPORT int16_t QUIL_GETTEXTBOUNDED_POS(QXUSER user, QXTABLE table, int16_t position,
                                            char* text, int32_t size, int32_t* length) {
  return Read(kByPosition, user, table, Answer{text, size, length},
              [&](Session& session, OpenTable& open) -> StatusOr<ColumnBinding*> {
                ColumnBinding* binding =
                    position > 0 ? open.VisibleAt(static_cast<std::size_t>(position)) : nullptr;
                if (binding != nullptr) return binding;
                session.AddWarning(msg::kPositionOutOfRange);
                return quil::frame::ErrorIn(kByPosition);
              });
}
