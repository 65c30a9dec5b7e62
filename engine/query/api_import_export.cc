// The exports of ASCII import and export: thin frames around
// import_export.h, and the withdrawn DB_IMPORTDBASE.
#include <cstdint>
#include <string>

#include "include/quilbase.h"
#include "query/api_frame.h"
#include "query/import_export.h"
#include "query/messages.h"

namespace {

using quil::Status;
using quil::frame::Chain;
using quil::frame::ErrorIn;
using quil::frame::Session;
using quil::query::OpenTable;
using quil::query::TableCall;

// The delimiter is the character in the low byte of the argument.
char DelimiterOf(int16_t delimiter) {
  return static_cast<char>(static_cast<std::uint8_t>(static_cast<std::uint16_t>(delimiter)));
}

// A failure of `work` gets the call's "Error in" entry. The session and
// the table are looked up again first: a program's notify window may have
// ended the one or closed the other while it answered the busy
// notification, and the call then fails as its handle check would.
template <typename Work>
int16_t Transfer(std::string_view function, QXUSER user, QXTABLE table, Work&& work) {
  return TableCall(function, user, table, [&](Session& session, OpenTable& open) -> Status {
    const Status done = work(session, open);
    if (done.ok()) return done;
    Session* still = quil::frame::FindSession(user);
    if (still == nullptr) return done;
    if (auto open_still = quil::query::CheckTable(user, table, function); !open_still.ok()) {
      return open_still.status();
    }
    return Chain(*still, done, ErrorIn(function));
  });
}

// Rows added before a failure stay in the table: they are committed with
// the call's failure (a commit that fails takes them back, and says so).
int16_t Import(std::string_view function, QXUSER user, QXTABLE table, char delimiter,
               const char* file_name) {
  return Transfer(function, user, table, [&](Session& session, OpenTable& open) {
    const Status imported =
        quil::query::ImportAscii(session, open, quil::TextIn(file_name), delimiter, function);
    if (imported.ok()) return imported;
    if (Status kept = quil::storage::CommitCallNow(); !kept.ok()) session.AddCause(kept);
    return imported;
  });
}

int16_t Export(std::string_view function, QXUSER user, QXTABLE table, char delimiter,
               const char* file_name) {
  return Transfer(function, user, table, [&](Session& session, OpenTable& open) {
    return quil::query::ExportAscii(session, open, quil::TextIn(file_name), delimiter);
  });
}

}  // namespace

QUIL_EXPORT int16_t DB_IMPORTASCII(QXUSER user, QXTABLE table, const char* file_name) {
  return Import("DB_ImportAscii", user, table, quil::query::kFixedWidthLayout, file_name);
}

QUIL_EXPORT int16_t DB_IMPORTASCIIDELIMITED(QXUSER user, QXTABLE table, int16_t delimiter,
                                            const char* file_name) {
  return Import("DB_ImportAsciiDelimited", user, table, DelimiterOf(delimiter), file_name);
}

QUIL_EXPORT int16_t DB_EXPORTASCII(QXUSER user, QXTABLE table, const char* file_name) {
  return Export("DB_ExportAscii", user, table, quil::query::kFixedWidthLayout, file_name);
}

QUIL_EXPORT int16_t DB_EXPORTASCIIDELIMITED(QXUSER user, QXTABLE table, int16_t delimiter,
                                            const char* file_name) {
  return Export("DB_ExportAsciiDelimited", user, table, DelimiterOf(delimiter), file_name);
}

QUIL_EXPORT int16_t DB_IMPORTDBASE(QXUSER user, QXTABLE table, int16_t /*unused1*/,
                                   int16_t /*unused2*/) {
  return TableCall("DB_ImportDbase", user, table, [](Session&, OpenTable&) -> Status {
    return Status::InvalidInput(std::string(quil::query::msg::kImportDbaseWithdrawn));
  });
}
