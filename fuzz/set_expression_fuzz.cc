// Set expressions and conditions as the row-change exports take them, on a
// parent table with one row and a child table whose foreign key cascades
// both ways: the first byte chooses DB_ADDROW, DB_UPDATEROW on the parent's
// row, DB_UPDATEROWS or DB_DELETEROWS (the input split at its first NUL into
// condition and set expression). Each call runs inside a transaction that is
// rolled back after it, so the tables stay as they were; a call that fails
// must have changed nothing even before the rollback.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace schema = quil::schema;
namespace query = quil::query;
namespace storage = quil::storage;
using quil::fuzz::Check;
using quil::fuzz::CreateTableFiles;
using quil::fuzz::OpenTableHandle;
using quil::fuzz::ScratchDirectory;
using quil::fuzz::StartFuzzSession;
using schema::ColumnType;

struct World {
  QXUSER user = 0;
  QXTABLE parent = 0;
  QXTABLE child = 0;
  quil::frame::Handle catalog = 0;
};

const World& TheWorld();

// Closes the tables, releases the catalog record and ends the session before
// the handle space is destroyed at exit, so that no record is released into
// a handle space that is going away.
void TearDown() {
  const World& world = TheWorld();
  {
    storage::CallScope scope(world.user);
    quil::frame::Session& session = *quil::frame::FindSession(world.user);
    for (QXTABLE table : {world.child, world.parent}) {
      session.open_tables().Remove(table);
      Check(query::CloseTableHandle(session, table));
    }
    Check(scope.Finish());
  }
  quil::frame::GlobalHandles().Remove(world.catalog);
  DB_EXIT(world.user);
}

const World& TheWorld() {
  static const World world = [] {
    World made;
    made.user = StartFuzzSession();
    const std::string directory = ScratchDirectory("qsfuzz");
    auto owned = std::make_unique<schema::CatalogRecord>();
    schema::CatalogRecord& record = *owned;
    Check(schema::StartCatalog(record, "FUZZ", directory + "/FUZZ.SC"));
    made.catalog = quil::frame::GlobalHandles().Add(std::move(owned));
    auto parent =
        schema::AddBaseTable(record, "PARENT", "PARENT.DBF", "IX",
                             schema::kFormatDbase4 + 256 * schema::kIndexNdx, std::nullopt);
    Check(parent.status());
    std::uint32_t id = 1;
    const auto column = [&](schema::TableDef& table, const char* name, ColumnType type,
                            std::int16_t width, std::int16_t decimals, const char* fallback) {
      Check(
          schema::AddColumn(table, name, static_cast<int>(type), width, decimals, fallback, id++));
    };
    column(*parent.value(), "K", ColumnType::kCharacter, 4, 0, "");
    column(*parent.value(), "N", ColumnType::kNumeric, 8, 2, "0");
    column(*parent.value(), "D", ColumnType::kDate, 0, 0, "");
    column(*parent.value(), "L", ColumnType::kLogical, 0, 0, "F");
    column(*parent.value(), "T", ColumnType::kCharacter, 10, 0, "t");
    Check(schema::SetPrimaryKey(*parent.value(), "K"));
    auto child =
        schema::AddBaseTable(record, "CHILD", "CHILD.DBF", "IY",
                             schema::kFormatDbase4 + 256 * schema::kIndexNdx, std::nullopt);
    Check(child.status());
    column(*child.value(), "K", ColumnType::kCharacter, 4, 0, "");
    column(*child.value(), "I", ColumnType::kNumeric, 3, 0, "");
    Check(schema::SetPrimaryKey(*child.value(), "K + I"));
    Check(schema::AddForeignKey(*child.value(), "K", "PARENT",
                                schema::kUpdateCascade | schema::kDeleteCascade));
    CreateTableFiles(made.user, record, *parent.value());
    CreateTableFiles(made.user, record, *child.value());
    quil::frame::Session& session = *quil::frame::FindSession(made.user);
    made.parent = OpenTableHandle(session, *parent.value());
    made.child = OpenTableHandle(session, *child.value());
    if (DB_ADDROW(made.user, made.parent, "K = P1, N = 1.5, T = ^one^") != 1) std::abort();
    if (DB_ADDROW(made.user, made.child, "K = P1, I = 1") != 1) std::abort();
    return made;
  }();
  static const bool torn_down_at_exit = std::atexit(TearDown) == 0;
  (void)torn_down_at_exit;
  return world;
}

// The visible rows of a table as their stored text, and the count of
// records (deleted ones included).
std::string Dump(QXUSER user, QXTABLE table) {
  return quil::fuzz::DumpRows(user, table, 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const World& world = TheWorld();
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string first = input.substr(0, input.find('\0'));
  const std::string second =
      first.size() < input.size() ? input.substr(first.size() + 1) : std::string();
  if (DB_BEGINWORK(world.user) != 1) std::abort();
  const std::string before = Dump(world.user, world.parent) + Dump(world.user, world.child);
  std::int16_t result = 0;
  std::uint8_t found = 0;
  switch (data[0] % 4) {
    case 0: result = DB_ADDROW(world.user, world.parent, first.c_str()); break;
    case 1:
      DB_GETFIRSTROW(world.user, world.parent, &found);
      result = DB_UPDATEROW(world.user, world.parent, first.c_str());
      break;
    case 2: result = DB_UPDATEROWS(world.user, world.parent, first.c_str(), second.c_str()); break;
    default: result = DB_DELETEROWS(world.user, world.parent, first.c_str()); break;
  }
  // Every call of the switch's first three fails on a single row; a failed
  // DB_DELETEROWS may have deleted rows before the failure, inside the
  // caller's transaction, as documented.
  if (result == 0 && data[0] % 4 != 3) {
    const std::string after = Dump(world.user, world.parent) + Dump(world.user, world.child);
    if (after != before) __builtin_trap();
  }
  if (DB_ROLLBACKWORK(world.user) != 1) std::abort();
  (void)quil::frame::FindSession(world.user)->warnings().Take();
  return 0;
}
