// Condition texts as the WHERE calls and set expressions take them, on two
// tables with the same rows: INDEXED has a primary key and indexes on three
// columns, PLAIN none. The first byte chooses the direction of the walk or
// the value-expression compiler; the rest is the text. Whatever the text,
// the calls end with a result and their messages, the rows stay as they
// were, and a search that succeeds on both tables finds the same rows --
// the index range holds every row that can satisfy the condition. Only the
// rows are compared, not their order: a fresh handle has no order index, so
// a condition on an indexed column is walked in that index's key order
// (C ~ ^1*^ gives 6 before 1 on INDEXED), while PLAIN is scanned.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// One instance, held by Made(). The handles stay 0 until TheWorld() fills them, and TearDown()
// reads them back at exit.
struct World {
  QXUSER user = 0;
  quil::frame::Handle catalog = 0;
  QXTABLE indexed = 0;
  QXTABLE plain = 0;
};

schema::TableDef& AddTable(schema::CatalogRecord& record, const char* name, const char* file,
                           std::uint32_t& id) {
  auto table = schema::AddBaseTable(record, name, file, "IX",
                                    schema::kFormatDbase4 + 256 * schema::kIndexNdx, std::nullopt);
  Check(table.status());
  const auto column = [&](const char* column_name, ColumnType type, std::int16_t width,
                          std::int16_t decimals) {
    Check(schema::AddColumn(*table.value(), column_name, static_cast<int>(type), width, decimals,
                            "", id++));
  };
  column("K", ColumnType::kCharacter, 6, 0);
  column("C", ColumnType::kCharacter, 8, 0);
  column("N", ColumnType::kNumeric, 8, 2);
  column("D", ColumnType::kDate, 0, 0);
  column("L", ColumnType::kLogical, 0, 0);
  column("M", ColumnType::kMemo, 0, 0);
  return *table.value();
}

// Values picked to sit close together: 1, 12, 123 and 12a share prefixes, ABC and abc differ in
// case only, N = 12 and one date occur twice, and row 3 leaves D and M out. Both tables get them
// in this order.
constexpr const char* kRows[] = {
    "K = 1, C = ^12^, N = 1.5, D = ^19930101^, L = ^T^, M = ^one^",
    "K = 2, C = ^123^, N = -3, D = ^19921231^, L = ^F^, M = ^two^",
    "K = 3, C = ^12a^, N = 0, L = ^F^",
    "K = 4, C = ^ABC^, N = 12, D = ^20000229^, L = ^T^, M = ^^",
    "K = 5, C = ^abc^, N = 100.25, D = ^19930102^, L = ^F^",
    "K = 6, C = ^1^, N = 12, D = ^19930101^, L = ^T^, M = ^a*b?^",
};

// Kept apart from TheWorld() so that TearDown() reaches the handles without entering the
// initialiser that builds them.
World& Made() {
  static World world;
  return world;
}

// Undoes the set-up in reverse: the tables close while their definitions and the session still
// exist, then the catalog goes, then the session.
void TearDown() {
  const World& world = Made();
  quil::frame::Session* session = quil::frame::FindSession(world.user);
  if (session != nullptr) {
    storage::CallScope scope(world.user);
    (void)query::CloseTableHandle(*session, world.indexed);
    (void)query::CloseTableHandle(*session, world.plain);
    (void)scope.Finish();
  }
  quil::frame::GlobalHandles().Remove(world.catalog);
  DB_EXIT(world.user);
}

const World& TheWorld() {
  static const World& world = []() -> const World& {
    World& made = Made();
    made.user = StartFuzzSession();
    const std::string directory = ScratchDirectory("qcfuzz");
    auto owned = std::make_unique<schema::CatalogRecord>();
    schema::CatalogRecord& record = *owned;
    Check(schema::StartCatalog(record, "FUZZ", directory + "/FUZZ.SC"));
    made.catalog = quil::frame::GlobalHandles().Add(std::move(owned));
    std::uint32_t id = 1;
    schema::TableDef& indexed = AddTable(record, "INDEXED", "INDEXED.DBF", id);
    Check(schema::SetPrimaryKey(indexed, "K"));
    Check(schema::AddIndex(indexed, "", "C"));
    Check(schema::AddIndex(indexed, "", "N"));
    Check(schema::AddIndex(indexed, "", "D"));
    schema::TableDef& plain = AddTable(record, "PLAIN", "PLAIN.DBF", id);
    CreateTableFiles(made.user, record, indexed);
    CreateTableFiles(made.user, record, plain);
    quil::frame::Session& session = *quil::frame::FindSession(made.user);
    made.indexed = OpenTableHandle(session, indexed);
    made.plain = OpenTableHandle(session, plain);
    for (const char* row : kRows) {
      if (DB_ADDROW(made.user, made.indexed, row) != 1) std::abort();
      if (DB_ADDROW(made.user, made.plain, row) != 1) std::abort();
    }
    if (DB_SETDEFAULTDATEFORMAT(made.user, "MM/DD/YY") != 1) std::abort();
    // The session and the catalog go before the handle space does: the
    // handler runs before the destructors of statics made before it.
    std::atexit(TearDown);
    return made;
  }();
  return world;
}

std::string Dump(QXUSER user, QXTABLE table) {
  return quil::fuzz::DumpRows(user, table, 6);
}

// The keys of the rows the condition reaches, walking forwards or
// backwards, in key order (the walk's own order depends on the index the
// condition is searched in); "!" for a failure.
std::string Search(QXUSER user, QXTABLE table, const char* condition, bool forward) {
  std::vector<std::string> keys;
  std::uint8_t found = 0;
  auto first = forward ? DB_GETFIRSTROWWHERE : DB_GETLASTROWWHERE;
  auto next = forward ? DB_GETNEXTROWWHERE : DB_GETPREVROWWHERE;
  if (first(user, table, condition, &found) != 1) return "!";
  for (int rows = 0; found == 1; ++rows) {
    if (rows > 6) __builtin_trap();  // More rows than the table has.
    char key[16] = "";
    if (DB_GETTEXT(user, table, "K", key) != 1) return "!";
    keys.emplace_back(key);
    if (next(user, table, &found) != 1) return "!";
  }
  std::sort(keys.begin(), keys.end());
  std::string sorted;
  for (const std::string& key : keys)
    sorted += key + ",";
  return sorted;
}

// The text as one value expression, evaluated as a number and as text on
// the first row.
void Value(const World& world, std::string_view text) {
  quil::frame::Session& session = *quil::frame::FindSession(world.user);
  // Puts the table on its first row, so that column names in the expression have values to read.
  std::uint8_t found = 0;
  DB_GETFIRSTROW(world.user, world.indexed, &found);
  auto* open = quil::frame::GlobalHandles().Find<query::OpenTable>(world.indexed);
  storage::CallScope scope(world.user);
  auto expression = query::CompileValueExpression(session, *open, text);
  // Text that does not compile is a normal outcome. The results are dropped, as there is no second
  // table here to compare them with.
  if (expression.ok()) {
    (void)query::EvaluateNumber(session, *open, *expression.value());
    (void)query::EvaluateText(session, *open, *expression.value());
  }
  (void)scope.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const World& world = TheWorld();
  // The copy supplies the closing NUL the exports need. A NUL inside the input ends the condition
  // early in Search(), while Value() gets the full length.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Taken on the first input, before any search has run, and kept as the reference for all later
  // ones.
  static const std::string before = Dump(world.user, world.indexed);
  // The remainder picks the mode: 0 walks forwards, 1 backwards, 2 compiles a value expression. A
  // first byte of 7 gives 1, so backwards.
  if (data[0] % 3 == 2) {
    Value(world, text);
  } else {
    const bool forward = data[0] % 3 == 0;
    const std::string indexed = Search(world.user, world.indexed, text.c_str(), forward);
    const std::string plain = Search(world.user, world.plain, text.c_str(), forward);
    // The strings are compared whole, so the order of the rows must agree as well as the set. A
    // failure on either table makes no comparison.
    if (indexed != "!" && plain != "!" && indexed != plain) __builtin_trap();
  }
  if (Dump(world.user, world.indexed) != before) __builtin_trap();
  (void)quil::frame::FindSession(world.user)->warnings().Take();
  return 0;
}
