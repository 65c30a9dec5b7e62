// DB_DO: reads a command (command_language.h) and runs it over the same
// procedures and exports a program would call.
//
// Reports. A malformed command, and a failing UPDATE or DELETE, add their
// entries and "Error in "DB_Do"." and deliver them. INSERT and the
// transaction statements call an export that delivers its own report; when
// it fails, DB_DO adds "Error in "DB_Do"." without delivering it (it reaches
// the program with the next report) and returns 0.
#include <cstdint>
#include <string>

#include "include/quilbase.h"
#include "platform/api/memory.h"
#include "query/api_frame.h"
#include "query/command_language.h"
#include "query/messages.h"
#include "query/row_changes.h"
#include "storage/storage.h"

namespace {

using quil::Status;
using quil::StatusOr;
using quil::frame::Chain;
using quil::frame::ErrorIn;
using quil::frame::Session;
using quil::query::Command;
using quil::query::CommandKind;
using quil::query::CommandTable;

constexpr std::string_view kName = "DB_Do";
constexpr DWORD kDoMemory = 2000;

// UPDATE and DELETE, in the caller's transaction state; *rows counts the
// rows changed.
Status RunRowCommand(Session& session, const Command& command, std::int32_t* rows) {
  quil::storage::CallScope scope(session.self());
  StatusOr<CommandTable> table = CommandTable::Resolve(session, command.table);
  if (!table.ok()) return Chain(session, table.status(), ErrorIn(kName));
  auto* open = quil::frame::GlobalHandles().Find<quil::query::OpenTable>(table->handle());
  const std::string_view condition =
      command.condition ? std::string_view(*command.condition) : std::string_view();
  const Status done =
      command.kind == CommandKind::kUpdate
          ? quil::query::UpdateRows(session, *open, condition, command.set_expression, rows)
          : quil::query::DeleteRows(session, *open, condition, rows);
  const Status closed = table->Release();
  const Status written = scope.Finish();
  for (const Status* failure : {&done, &closed, &written}) {
    if (!failure->ok()) return Chain(session, *failure, ErrorIn(kName));
  }
  return Status::Ok();
}

// INSERT: the import export on the table, found or opened for it. Its
// result, or the failure to find the table; *rows counts the rows added.
StatusOr<int16_t> RunImport(Session& session, const Command& command, std::int32_t* rows) {
  const QXUSER user = session.self();
  StatusOr<CommandTable> table = [&]() -> StatusOr<CommandTable> {
    quil::storage::CallScope scope(user);
    return CommandTable::Resolve(session, command.table);
  }();
  if (!table.ok()) return Chain(session, table.status(), ErrorIn(kName));
  const char* file = command.file.c_str();
  std::int32_t before = 0;
  DB_GETNUMROWS(user, table->handle(), &before);
  const int16_t imported =
      command.kind == CommandKind::kImportFixed
          ? DB_IMPORTASCII(user, table->handle(), file)
          : DB_IMPORTASCIIDELIMITED(
                user, table->handle(),
                static_cast<int16_t>(static_cast<unsigned char>(command.delimiter)), file);
  std::int32_t after = before;
  if (DB_GETNUMROWS(user, table->handle(), &after) != 0) *rows = after - before;
  const Status closed = table->Release();
  if (imported != 0 && !closed.ok()) {
    Session* still = quil::frame::FindSession(user);
    if (still == nullptr) return closed;
    return Chain(*still, closed, ErrorIn(kName));
  }
  return imported;
}

int16_t RunTransaction(QXUSER user, CommandKind kind) {
  switch (kind) {
    case CommandKind::kBeginWork: return DB_BEGINWORK(user);
    case CommandKind::kCommitWork: return DB_COMMITWORK(user);
    default: return DB_ROLLBACKWORK(user);
  }
}

// DB_DO's work, counting the rows the command changed.
int16_t Do(QXUSER user, const char* command_text, std::int32_t* rows) {
  *rows = 0;
  int16_t result = 1;
  const int16_t framed = quil::frame::EngineCall(kName, user, [&](Session& session) -> Status {
    if (GetFreeSpace(0) < kDoMemory) {
      return Status::OutOfMemory(std::string(quil::query::msg::kOutOfMemory));
    }
    StatusOr<Command> command = quil::query::ParseCommand(quil::TextIn(command_text));
    if (!command.ok()) return Chain(session, command.status(), ErrorIn(kName));
    int16_t called = 1;
    switch (command->kind) {
      case CommandKind::kUpdate:
      case CommandKind::kDelete: return RunRowCommand(session, command.value(), rows);
      case CommandKind::kImportFixed:
      case CommandKind::kImportDelimited: {
        QUIL_ASSIGN_OR_RETURN(int16_t imported, RunImport(session, command.value(), rows));
        called = imported;
        break;
      }
      case CommandKind::kBeginWork:
      case CommandKind::kCommitWork:
      case CommandKind::kRollbackWork: called = RunTransaction(user, command->kind); break;
    }
    if (called == 0) {
      // The export delivered its own report; ours waits for the next one.
      // The session is found again: a warning procedure may have ended it.
      result = 0;
      if (Session* still = quil::frame::FindSession(user); still != nullptr) {
        still->AddWarning(quil::frame::ErrorIn(kName).message());
      }
    }
    return Status::Ok();
  });
  return framed == 0 ? 0 : result;
}

}  // namespace

QUIL_EXPORT int16_t DB_DO(QXUSER user, const char* command_text) {
  std::int32_t rows = 0;
  return Do(user, command_text, &rows);
}

QUIL_EXPORT int16_t QUIL_DO(QXUSER user, const char* command_text, int32_t* rows) {
  std::int32_t counted = 0;
  const int16_t done = Do(user, command_text, &counted);
  if (rows != nullptr) *rows = counted;
  return done;
}
