// Relational expressions as DB_CREATEDERIVEDTABLE takes them. Every input is
// parsed twice: by the parser alone with a sink that only checks syntax (a
// failure must be a syntax error at a position inside the text, or the
// sink's own), and through DB_CREATEDERIVEDTABLE on a catalog of three linked
// tables and one unlinked, with a few rows each. A table that was made is
// opened and walked both ways (at most kMaxRows rows): the two walks must
// see the same number of rows, and every row's reference must lead back to
// a row. A failed definition must leave no table behind.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_support.h"
#include "include/quilbase.h"
#include "query/query.h"

namespace {

namespace query = quil::query;
using quil::fuzz::ScratchDirectory;

// Bounds each walk over a derived table. A walk that stops here returns exactly 200, which says
// nothing about the table's real size, so the entry point compares only counts below it.
constexpr int kMaxRows = 200;

// Aborts rather than returning a failure, so a broken rule ends a fuzzing run and a plain replay
// alike, and it stays active in builds that define NDEBUG.
void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
  }
}

void Ignore(const char*) {}

// Syntax only: every name is a table, a condition is passed over.
class SyntaxSink final : public query::RelationalSink {
 public:
  // One fixed name is refused, so that inputs can also reach the parser's handling of a table the
  // sink does not know.
  quil::StatusOr<Operand> Table(std::string_view name) override {
    if (name == "MISSING") return quil::Status::NotFound("");
    return next_++;
  }
  // The return value is the offset just past the condition, and the new operand goes out through
  // `result`. On failure `*result` stays unset.
  quil::StatusOr<std::size_t> Restrict(Operand, std::string_view text, std::size_t start,
                                       Operand* result) override {
    quil::StatusOr<std::size_t> end = query::SkipParenthesised(text, start);
    // The entry point looks for exactly this message to tell the sink's own failure from a syntax
    // error.
    if (!end.ok()) return quil::Status::InvalidInput("condition");
    // An end at or before `start` would let the parser stand still, and one past the text would
    // send it outside the input.
    Require(end.value() > start && end.value() <= text.size(), "condition end inside the text");
    *result = next_++;
    return end;
  }
  quil::StatusOr<Operand> Project(Operand, const std::vector<std::string>& columns) override {
    Require(!columns.empty(), "a projection names a column");
    return next_++;
  }
  quil::StatusOr<Operand> Binary(query::RelationalOperator op, Operand, Operand) override {
    Require(query::IsDefinedOperator(op), "only defined operators reach the sink");
    return next_++;
  }

 private:
  // Each successful operation takes a fresh number: two tables become 1 and 2, and combining them
  // gives 3.
  Operand next_ = 1;
};

struct World {
  QXUSER user = 0;
};

void AddRows(QXUSER user, const char* table, const std::vector<const char*>& rows) {
  const QXTABLE open = DB_OPENTABLE(user, table);
  Require(open != 0, "set-up: open");
  for (const char* row : rows)
    Require(DB_ADDROW(user, open, row) == 1, "set-up: add");
  Require(DB_CLOSETABLE(user, open) == 1, "set-up: close");
}

// Built once, on the first input that gets this far, and shared by all later ones. This works
// because each input drops the one table it adds.
const World& TheWorld() {
  static const World world = [] {
    World made;
    made.user = DB_INIT("FUZZ", 0);
    DB_SETWARNINGPROC(made.user, Ignore);
    const std::string directory = ScratchDirectory("qrelfuzz");
    const std::string file = directory + "/F.SC";
    const QXCATALOG catalog = DB_CREATECATALOG(made.user, "F", file.c_str());
    // The table format sits in the low byte and the index kind in the next one, hence the factor
    // 256.
    const uint16_t format = QXFormat_dBase4 + 256 * QXIndex_NDX;
    const QXTABLEDEF a = DB_DEFINETABLE(made.user, catalog, "A", "A.DBF", "A", format, nullptr);
    DB_DEFINECOLUMN(made.user, a, "K", QXType_Character, 2, 0, "", 1);
    DB_DEFINECOLUMN(made.user, a, "N", QXType_Numeric, 4, 0, "", 2);
    DB_DEFINEPK(made.user, a, "K");
    DB_DEFINEINDEX(made.user, a, "N");
    const QXTABLEDEF b = DB_DEFINETABLE(made.user, catalog, "B", "B.DBF", "B", format, nullptr);
    DB_DEFINECOLUMN(made.user, b, "J", QXType_Character, 2, 0, "", 1);
    DB_DEFINECOLUMN(made.user, b, "K", QXType_Character, 2, 0, "", 2);
    DB_DEFINECOLUMN(made.user, b, "T", QXType_Character, 4, 0, "", 3);
    DB_DEFINEPK(made.user, b, "J");
    DB_DEFINEFK(made.user, b, "K", "A", 0);
    const QXTABLEDEF c = DB_DEFINETABLE(made.user, catalog, "C", "C.DBF", "C", format, nullptr);
    DB_DEFINECOLUMN(made.user, c, "I", QXType_Character, 2, 0, "", 1);
    DB_DEFINECOLUMN(made.user, c, "J", QXType_Character, 2, 0, "", 2);
    DB_DEFINEPK(made.user, c, "I");
    DB_DEFINEFK(made.user, c, "J", "B", 0);
    const QXTABLEDEF d = DB_DEFINETABLE(made.user, catalog, "D", "D.DBF", "D", format, nullptr);
    DB_DEFINECOLUMN(made.user, d, "X", QXType_Character, 2, 0, "", 1);
    DB_DEFINECOLUMN(made.user, d, "DAY", QXType_Date, 0, 0, "", 2);
    DB_DEFINEPK(made.user, d, "X");
    Require(DB_WRITECATALOG(made.user, catalog) == 1, "set-up: write");
    Require(DB_LOADCATALOG(made.user, "F", file.c_str()) == 1, "set-up: load");
    Require(DB_OPENCATALOG(made.user, "F") == 1, "set-up: open catalog");
    // N = 2 occurs twice, so the index on N holds a duplicate key.
    AddRows(made.user, "A", {"K = ^a1^, N = 1", "K = ^a2^, N = 2", "K = ^a3^, N = 2"});
    // Row a1 has two children, a3 has one and a2 none, so joins meet repeated, single and
    // unmatched parents.
    AddRows(made.user, "B",
            {"J = ^b1^, K = ^a1^, T = ^x^", "J = ^b2^, K = ^a1^, T = ^y^",
             "J = ^b3^, K = ^a3^, T = ^x^"});
    AddRows(made.user, "C", {"I = ^c1^, J = ^b2^", "I = ^c2^, J = ^b2^"});
    // The second row leaves DAY out, so conditions also meet a date that was never given.
    AddRows(made.user, "D", {"X = ^d1^, DAY = ^20240229^", "X = ^d2^"});
    // The handler may call TheWorld() because it runs at exit, when the static is complete; a call
    // from inside this initializer would re-enter it.
    std::atexit([] { DB_EXIT(TheWorld().user); });
    return made;
  }();
  return world;
}

// Returns the number of rows seen, at most kMaxRows, or -1 when a move fails, which makes the
// caller skip the comparison.
int Walk(QXUSER user, QXTABLE table, bool backward) {
  uint8_t found = 0;
  if ((backward ? DB_GETLASTROW(user, table, &found) : DB_GETFIRSTROW(user, table, &found)) != 1) {
    return -1;
  }
  int rows = 0;
  const int16_t size = DB_GETREFSIZE(user, table);
  // One byte more than the reported size, for the terminator; a size of zero or less still gives a
  // valid one-byte buffer.
  std::string reference(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
  while (found == 1 && rows < kMaxRows) {
    ++rows;
    DB_MAKEROWREF(user, table, reference.data());
    if (reference[0] != '\0') {
      Require(DB_GETROWBYREF(user, table, reference.c_str()) == 1, "a reference leads back");
    }
    const int16_t moved =
        backward ? DB_GETPREVROW(user, table, &found) : DB_GETNEXTROW(user, table, &found);
    if (moved != 1) return -1;
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // A C string ends there.

  SyntaxSink sink;
  quil::StatusOr<query::RelationalSink::Operand> parsed = query::ParseRelational(text, sink);
  if (!parsed.ok()) {
    const std::string& message = parsed.status().message();
    // `rfind` with position 0 tests only for a prefix.
    Require(message == "condition" || message.rfind("Syntax error at posn ", 0) == 0,
            "a syntax error names its position");
  }

  const World& world = TheWorld();
  if (DB_CREATEDERIVEDTABLE(world.user, "F", "X", text.c_str()) != 1) {
    int16_t kind = 0;
    // `kind` starts at 0 and must still be 0 afterwards, which stands for no such table.
    DB_TABLETYPE(world.user, "X", &kind);
    Require(kind == 0, "a failed definition leaves no table");
    return 0;
  }
  const QXTABLE table = DB_OPENTABLE(world.user, "X");
  if (table != 0) {
    const int forward = Walk(world.user, table, false);
    const int backward = Walk(world.user, table, true);
    // Counts of 199 and 199 are compared; 200 or -1 on either side is inconclusive.
    if (forward >= 0 && forward < kMaxRows && backward >= 0 && backward < kMaxRows) {
      Require(forward == backward, "both walks see the same rows");
    }
    DB_CLOSETABLE(world.user, table);
  }
  // Every input defines the same name, so a table left here would disturb the next one. The drop
  // comes after the close and also runs when the open failed.
  Require(DB_DROPTABLE(world.user, "X") == 1, "the table is dropped again");
  return 0;
}
