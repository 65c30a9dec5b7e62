// DB_DO on any command text, against a table the session holds open
// ("Calls") and one it opens for the command ("Lines", whose foreign key
// cascades into Calls' changes). A command runs inside a transaction that
// is rolled back after it, so the tables stay as they were; a transaction
// statement runs on its own and any transaction it leaves is rolled back.
// A command that does not parse must change nothing even before the
// rollback, and after it the rows must be those of the start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command_world.h"
#include "fuzz/fuzz_entry.h"

namespace {

using quil::fuzz::Dump;

std::string Rows(const quil::fuzz::CommandWorld& world) {
  return Dump(world.user, world.calls);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quil::fuzz::CommandWorld& world = quil::fuzz::TheCommandWorld();
  static const std::string start = Rows(world);
  const std::string command(reinterpret_cast<const char*>(data), size);
  const quil::StatusOr<quil::query::Command> parsed = quil::query::ParseCommand(command);
  // File names stay inside the working directory: no path, and nothing
  // that is not a plain file there (a device would never end).
  if (parsed.ok() && parsed->file.find_first_of("/\\") != std::string::npos) return 0;
  const bool statement = parsed.ok() && (parsed->kind == quil::query::CommandKind::kBeginWork ||
                                         parsed->kind == quil::query::CommandKind::kCommitWork ||
                                         parsed->kind == quil::query::CommandKind::kRollbackWork);
  if (!statement && DB_BEGINWORK(world.user) != 1) __builtin_trap();
  const std::int16_t result = DB_DO(world.user, command.c_str());
  if (!parsed.ok() && (result != 0 || Rows(world) != start)) __builtin_trap();
  if (DB_TRANSACTIONINPROGRESS(world.user) == 1 && DB_ROLLBACKWORK(world.user) != 1) {
    __builtin_trap();
  }
  if (Rows(world) != start) __builtin_trap();
  return 0;
}
