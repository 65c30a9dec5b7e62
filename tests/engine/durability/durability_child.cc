// The process the durability tests kill or starve: it makes the test
// catalog, runs one change on it (a call, a transaction, a pack, a reindex)
// with a crash or a file fault armed, and prints what the engine shows of
// the catalog.
//
//   durability_child make DIR
//       The catalog DIR/SHOP.SC: table ITEMS (ITEMS.DBF, memo, binary column
//       PIC, primary key ID, an index on NAME), 60 rows, every tenth
//       deleted, every fourth with a picture.
//   durability_child run WORK DIR ARM OP N
//       Runs WORK ("add", "update", "transaction", "rollback" -- the same
//       transaction taken back --, "spill" -- a transaction larger than the
//       page cache --, "relaxed" -- "update" without flushes --, "pack",
//       "reindex", "restructure" -- the
//       opening of the catalog after its definitions changed) with
//       ARM "none", "crash" (the process dies after its N-th file change) or
//       "fault" (the N-th call of kind OP -- write, flush, truncate, reserve,
//       create, rename -- fails as a full disk does). Prints "result ok" or
//       "result failed", "fired 0|1", the reports the engine delivered, the
//       number of file changes the work made and then the catalog as this
//       process now sees it (as dump).
//   durability_child dump DIR
//       The rows of ITEMS by primary key and by NAME, each with every
//       column, and the row count: what another process sees.
//
// Exit status: 0 once the work ran (failed or not), 2 for a usage error or
// a catalog that does not open.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/include/quilbase.h"
#include "platform/api/file.h"
#include "platform/api/test_hooks.h"
#include "tests/support/catalog_builder.h"

namespace {

std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}

void KeepReport(const char* text) {
  Reports().emplace_back(text);
}

QXUSER StartSession() {
  const QXUSER user = DB_INIT("CHILD", 0);
  if (user == 0) std::exit(2);
  DB_SETWARNINGPROC(user, &KeepReport);
  return user;
}

// What the engine said, for a person reading the test's output.
int Refused() {
  for (const std::string& report : Reports())
    std::fprintf(stderr, "%s\n", report.c_str());
  return 2;
}

std::string CatalogFile(const std::string& dir) {
  return dir + "/SHOP.SC";
}

std::string Note(int id, std::size_t length) {
  std::string note = "note " + std::to_string(id) + ":";
  while (note.size() < length)
    note += static_cast<char>('a' + note.size() % 26);
  return note;
}

// A memo that needs more than one block for some rows, none for others.
std::string NoteOf(int id) {
  return id % 3 == 0 ? "" : Note(id, id % 3 == 1 ? 40 : 700);
}

std::string AddExpression(int id, const std::string& name, int qty, const std::string& note) {
  return "ID = " + std::to_string(id) + ", NAME = ^" + name + "^, QTY = " + std::to_string(qty) +
         ", NOTE = ^" + note + "^";
}

// Row `id` gets a picture of `length` bytes.
bool PutPicture(QXUSER user, QXTABLE items, int id, std::size_t length) {
  uint8_t found = 0;
  const std::string where = "ID = " + std::to_string(id);
  if (DB_GETFIRSTROWWHERE(user, items, where.c_str(), &found) != 1 || found != 1) return false;
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(id)) % 256);
  return DB_PUTBINARY(user, items, "PIC", bytes.data(), static_cast<int32_t>(length)) == 1 &&
         DB_BUFFERUPDATE(user, items) == 1;
}

// The table ITEMS as the catalog defines it; `restructured` widens NAME,
// adds a column and indexes QTY too.
quil::test::TableSpec Items(bool restructured) {
  quil::test::TableSpec items{.name = "ITEMS",
                              .file = "ITEMS.DBF",
                              .index = "IT",
                              .columns = {{"ID", QXType_Numeric, 6},
                                          {"NAME", QXType_Character, 12},
                                          {"QTY", QXType_Numeric, 6},
                                          {"NOTE", QXType_Memo},
                                          {"PIC", QXType_Binary}},
                              .primary_key = "ID",
                              .indexes = {"NAME"}};
  if (restructured) {
    items.columns[1].width = 16;
    items.columns.push_back({"COLOR", QXType_Character, 8, 0, "blue", 6});
    items.indexes.push_back("QTY");
  }
  return items;
}

std::string RestructuredCatalogFile(const std::string& dir) {
  return dir + "/next/SHOP.SC";
}

int Make(const std::string& dir) {
  std::filesystem::create_directories(dir + "/next");
  const QXUSER user = StartSession();
  std::string failed =
      quil::test::WriteCatalog(user, "SHOP", RestructuredCatalogFile(dir), {Items(true)});
  if (failed.empty())
    failed = quil::test::WriteCatalog(user, "SHOP", CatalogFile(dir), {Items(false)});
  if (!failed.empty() || DB_LOADCATALOG(user, "SHOP", CatalogFile(dir).c_str()) != 1 ||
      DB_OPENCATALOG(user, "SHOP") != 1) {
    std::fprintf(stderr, "make: %s\n", failed.c_str());
    return 2;
  }
  const QXTABLE items = DB_OPENTABLE(user, "ITEMS");
  if (items == 0) return 2;
  DB_BEGINWORK(user);
  for (int id = 1; id <= 60; ++id) {
    const std::string name = "N" + std::to_string((id * 37) % 61);
    if (DB_ADDROW(user, items, AddExpression(id, name, id * 10, NoteOf(id)).c_str()) != 1) {
      return Refused();
    }
  }
  for (int id = 1; id <= 60; id += 4) {
    if (!PutPicture(user, items, id, 100 + id * 7)) return Refused();
  }
  const char* every_tenth =
      "ID = 10 .OR. ID = 20 .OR. ID = 30 .OR. ID = 40 .OR. ID = 50 .OR. ID = 60";
  if (DB_DELETEROWS(user, items, every_tenth) != 1 || DB_COMMITWORK(user) != 1) return Refused();
  DB_CLOSETABLE(user, items);
  DB_CLOSECATALOG(user, "SHOP");
  DB_EXIT(user);
  return 0;
}

std::string Text(QXUSER user, QXTABLE table, const char* column) {
  int16_t length = 0;
  if (DB_GETTEXTLENGTH(user, table, column, &length) != 1) return "<unreadable>";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (DB_GETTEXT(user, table, column, text.data()) != 1) return "<unreadable>";
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string Picture(QXUSER user, QXTABLE table) {
  const int32_t length = DB_GETBINARYLENGTH(user, table, "PIC");
  if (length < 0) return "<unreadable>";
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (length > 0 && DB_GETBINARY(user, table, "PIC", bytes.data()) != 1) return "<unreadable>";
  return bytes;
}

// A memo as its length and a hash of its bytes, to keep dumps short.
std::string Summary(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text)
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return std::to_string(text.size()) + ":" + std::to_string(hash);
}

// Every row in the order `order`, one line each.
void PrintRows(QXUSER user, QXTABLE items, const char* order) {
  std::printf("order %s\n", order);
  if (DB_SETORDER(user, items, order) != 1) {
    std::printf("order refused\n");
    return;
  }
  int16_t found = 0;
  if (DB_GETFIRSTROW_C(user, items, &found) != 1) std::printf("walk failed\n");
  const bool restructured = DB_NUMCOLUMNS(user, items) > 5;
  while (found == 1) {
    std::printf("%s|%s|%s|%s|%s%s\n", Text(user, items, "ID").c_str(),
                Text(user, items, "NAME").c_str(), Text(user, items, "QTY").c_str(),
                Summary(Text(user, items, "NOTE")).c_str(), Summary(Picture(user, items)).c_str(),
                restructured ? ("|" + Text(user, items, "COLOR")).c_str() : "");
    if (DB_GETNEXTROW_C(user, items, &found) != 1) {
      std::printf("walk failed\n");
      break;
    }
  }
}

void PrintCatalog(QXUSER user, QXTABLE items) {
  int32_t records = 0;
  DB_GETNUMROWS(user, items, &records);
  std::printf("records %d\n", records);
  PrintRows(user, items, "ID");
  PrintRows(user, items, "NAME");
}

// The works several processes run at once on one catalog:
//   append:START:COUNT  COUNT rows, ids from START, one DB_ADDROW each;
//   bump:ID:COUNT       COUNT calls adding 1 to QTY of row ID;
//   txbump:ID:COUNT     the same, each a transaction that finds the row and
//                       then updates it.
// Every call must succeed (waiting for the others as long as it takes).
bool Concurrent(QXUSER user, QXTABLE items, const std::string& work) {
  const std::size_t first = work.find(':');
  const std::size_t second = work.find(':', first + 1);
  const std::string kind = work.substr(0, first);
  const int a = std::atoi(work.substr(first + 1, second - first - 1).c_str());
  const int count = std::atoi(work.substr(second + 1).c_str());
  const std::string where = "ID = " + std::to_string(a);
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    bool ok = false;
    if (kind == "append") {
      const int id = a + i;
      ok =
          DB_ADDROW(user, items,
                    AddExpression(id, "P" + std::to_string(id % 97), 1, Note(id, 60)).c_str()) == 1;
    } else if (kind == "bump") {
      ok = DB_UPDATEROWS(user, items, where.c_str(), "QTY = QTY + 1") == 1;
    } else {
      uint8_t found = 0;
      ok = DB_BEGINWORK(user) == 1 &&
           DB_GETFIRSTROWWHERE(user, items, where.c_str(), &found) == 1 && found == 1 &&
           DB_UPDATEROW(user, items, "QTY = QTY + 1") == 1 && DB_COMMITWORK(user) == 1;
      if (!ok && DB_TRANSACTIONINPROGRESS(user) == 1) DB_ROLLBACKWORK(user);
    }
    if (!ok) ++failures;
  }
  std::printf("failures %d\n", failures);
  return failures == 0;
}

// A call of a transaction (its commit included) failed: the transaction
// is kept when the message says so, and the program takes it back.
bool TakeBack(QXUSER user) {
  std::printf("kept %d\n", DB_TRANSACTIONINPROGRESS(user));
  DB_ROLLBACKWORK(user);
  return false;
}

bool Work(QXUSER user, QXTABLE items, const std::string& work) {
  if (work == "add") {
    return DB_ADDROW(user, items, AddExpression(500, "NEW", 5, Note(500, 900)).c_str()) == 1;
  }
  if (work == "update") {
    // One call over several rows: keys of both indexes move, memos grow,
    // shrink and appear.
    const std::string set = "NAME = ^CHANGED^, QTY = QTY + 1, NOTE = ^" + Note(9, 1500) + "^";
    return DB_UPDATEROWS(user, items, "ID < 8", set.c_str()) == 1;
  }
  if (work == "transaction" || work == "rollback") {
    if (DB_BEGINWORK(user) != 1) return false;
    bool ok = true;
    for (int id = 100; id < 104; ++id) {
      ok = ok &&
           DB_ADDROW(user, items,
                     AddExpression(id, "T" + std::to_string(id), id, Note(id, 600)).c_str()) == 1;
    }
    ok = ok && DB_UPDATEROWS(user, items, "ID = 2 .OR. ID = 5",
                             ("NAME = ^MOVED^, NOTE = ^" + Note(2, 30) + "^").c_str()) == 1;
    ok = ok && DB_DELETEROWS(user, items, "ID = 11 .OR. ID = 12") == 1;
    // Pictures replaced (longer and shorter), added to an old row and to a
    // new one.
    ok = ok && PutPicture(user, items, 1, 3000) && PutPicture(user, items, 5, 20) &&
         PutPicture(user, items, 3, 500) && PutPicture(user, items, 101, 800);
    if (work == "rollback") return ok && DB_ROLLBACKWORK(user) == 1;
    if (ok && DB_COMMITWORK(user) == 1) return true;
    return TakeBack(user);
  }
  if (work.starts_with("append:") || work.starts_with("bump:") || work.starts_with("txbump:")) {
    return Concurrent(user, items, work);
  }
  if (work.starts_with("hold:")) {
    // Keeps the catalog open (as a desk does) for a while.
    std::printf("holding\n");
    std::fflush(stdout);
    usleep(static_cast<useconds_t>(std::atoi(work.substr(5).c_str())) * 1000);
    return true;
  }
  if (work == "spill") {
    // A transaction that outgrows a small page cache: its changes go to the
    // commit log before the commit.
    if (QUIL_SETPAGECACHESIZE(user, 64) != 1 || DB_BEGINWORK(user) != 1) return false;
    bool ok = true;
    for (int id = 300; id < 340 && ok; ++id) {
      ok = DB_ADDROW(user, items,
                     AddExpression(id, "S" + std::to_string(id % 7), id, Note(id, 900)).c_str()) ==
           1;
    }
    ok = ok && DB_UPDATEROWS(user, items, "ID < 30", "QTY = QTY + 1") == 1;
    if (ok && DB_COMMITWORK(user) == 1) return true;
    return TakeBack(user);
  }
  if (work == "relaxed") {
    // Without flushes a process that dies still loses nothing committed.
    return QUIL_SETDURABILITY(user, 0) == 1 && Work(user, items, "update");
  }
  if (work == "pack") return DB_PACK(user, items) == 1;
  if (work == "reindex") return DB_REINDEX(user, items) == 1;
  std::exit(2);
}

FileOp OpNamed(const std::string& name) {
  if (name == "flush") return FileOp::kFlush;
  if (name == "truncate") return FileOp::kTruncate;
  if (name == "reserve") return FileOp::kReserve;
  if (name == "create") return FileOp::kCreate;
  if (name == "rename") return FileOp::kRename;
  return FileOp::kWrite;
}

int Run(const std::string& work, const std::string& dir, const std::string& arm,
        const std::string& op, int nth) {
  const QXUSER user = StartSession();
  // A restructure is the opening of the catalog after its definitions
  // changed: the work starts before the catalog opens.
  const bool restructure = work == "restructure";
  if (restructure) {
    std::filesystem::rename(RestructuredCatalogFile(dir), CatalogFile(dir));
  } else if (DB_LOADCATALOG(user, "SHOP", CatalogFile(dir).c_str()) != 1 ||
             DB_OPENCATALOG(user, "SHOP") != 1) {
    return 2;
  }
  QXTABLE items = restructure ? 0 : DB_OPENTABLE(user, "ITEMS");
  if (!restructure && items == 0) return 2;
  Reports().clear();
  const long changes_before = FileChangeCount();
  if (arm == "crash") ArmFileCrash(nth);
  if (arm == "fault") ArmFileFault(OpNamed(op), nth, kDosDiskWriteError);
  bool ok = false;
  if (restructure) {
    ok = DB_LOADCATALOG(user, "SHOP", CatalogFile(dir).c_str()) == 1 &&
         DB_OPENCATALOG(user, "SHOP") == 1 && (items = DB_OPENTABLE(user, "ITEMS")) != 0;
  } else {
    ok = Work(user, items, work);
  }
  const bool fired = arm == "fault" && FileFaultFired(OpNamed(op));
  ArmFileCrash(0);
  DisarmFileFaults();
  std::printf("result %s\nfired %d\nchanges %ld\n", ok ? "ok" : "failed", fired ? 1 : 0,
              FileChangeCount() - changes_before);
  for (const std::string& report : Reports())
    std::printf("report %s\n", report.c_str());
  std::printf("--\n");
  if (items == 0) {  // A restructure that failed.
    std::printf("catalog refused\n");
    return 0;
  }
  PrintCatalog(user, items);
  std::fflush(stdout);
  DB_CLOSETABLE(user, items);
  DB_CLOSECATALOG(user, "SHOP");
  DB_EXIT(user);
  return 0;
}

int Dump(const std::string& dir) {
  const QXUSER user = StartSession();
  if (DB_LOADCATALOG(user, "SHOP", CatalogFile(dir).c_str()) != 1 ||
      DB_OPENCATALOG(user, "SHOP") != 1) {
    for (const std::string& report : Reports())
      std::printf("report %s\n", report.c_str());
    return 2;
  }
  const QXTABLE items = DB_OPENTABLE(user, "ITEMS");
  if (items == 0) return 2;
  PrintCatalog(user, items);
  for (const std::string& report : Reports())
    std::printf("report %s\n", report.c_str());
  DB_CLOSETABLE(user, items);
  DB_CLOSECATALOG(user, "SHOP");
  DB_EXIT(user);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "make") return Make(args[1]);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (args.size() == 6 && args[0] == "run") {
    return Run(args[1], args[2], args[3], args[4], std::atoi(args[5].c_str()));
  }
  std::fprintf(stderr, "usage: durability_child make|run|dump ...\n");
  return 2;
}
