// The schema exports: handle checks, the entries each call adds on failure
// (its cause, then its "Error in" entry where it has one), the settings,
// writing and releasing catalogs, and indexes of loaded catalogs.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "schema/schema.h"
#include "tests/engine/schema/catalog_fixture.h"
#include "tests/engine/schema/sales_catalog.h"
#include "tests/support/scoped_upcalls.h"
#include "tests/support/temp_dir.h"

namespace quil::schema {
namespace {

using Entries = std::vector<std::string>;
constexpr int16_t kDbase4Ndx = 5 + 256;

// The base supplies the user handle, its session, the captured message boxes and TakeEntries(),
// which hands over the entries added since it was last called. Tests therefore compare its result
// with just the entries of the latest call.
class ApiCatalogTest : public test::SessionTest {
 protected:
  // The path lies inside this test's own temporary directory, so tests can reuse the name
  // "sales.sc" without meeting each other's files.
  std::string File(const char* name = "sales.sc") const { return dir_.file(name); }
  // A catalog being defined, with table T (columns A, B) ready for keys.
  QXCATALOG NewCatalog() {
    const QXCATALOG catalog = DB_CREATECATALOG(user_, "SALES", File().c_str());
    // EXPECT is used because the ASSERT macros need a function that returns void. On failure the
    // pending entries are printed, as they hold the reason.
    EXPECT_NE(catalog, 0) << testing::PrintToString(TakeEntries());
    // The handle is kept in the fixture so that a test can still pass it after the catalog has
    // been released.
    table_ = DB_DEFINETABLE(user_, catalog, "T", "T.DBF", "T", kDbase4Ndx, nullptr);
    // No primary key is defined here, which leaves the catalog unfit for writing until a test adds
    // one.
    EXPECT_EQ(DB_DEFINECOLUMN(user_, table_, "A", QXType_Character, 10, 0, "", 1), 1);
    EXPECT_EQ(DB_DEFINECOLUMN(user_, table_, "B", QXType_Numeric, 6, 0, "", 2), 1);
    return catalog;
  }

  quil::test::TempDir dir_;
  // Zero until NewCatalog() has run.
  QXTABLEDEF table_ = 0;
};

// Creation claims the file at once by making it empty. The catalog goes on the session's created
// list, not on its loaded list, and the two lists decide which calls will accept it later.
TEST_F(ApiCatalogTest, CreateCatalogMakesAnEmptyFileAndListsTheCatalog) {
  const QXCATALOG catalog = DB_CREATECATALOG(user_, "SALES", File().c_str());
  ASSERT_NE(catalog, 0);
  EXPECT_TRUE(std::filesystem::exists(File()));
  EXPECT_EQ(quil::test::ReadFile(File()), "");
  EXPECT_EQ(session().created_catalogs().Find(catalog), 1u);
  EXPECT_EQ(session().loaded_catalogs().count(), 0u);
  EXPECT_EQ(CheckCatalog(catalog).value()->FileName(), File());
}

// Each refusal has to leave nothing behind: no handle, no list entry and no change on disk. The
// second name has nine characters, one over the limit, and the third file lies in a directory that
// does not exist.
TEST_F(ApiCatalogTest, CreateCatalogRefusesAnExistingFileABadNameAndAFileItCannotMake) {
  quil::test::WriteFile(File(), "keep me");
  struct Case {
    const char* name;
    std::string file;
    std::string entry;
  };
  const Case kCases[] = {
      {"SALES", File(), "Catalog file \"" + File() + "\" already exists."},
      {"ABCDEFGHI", File("new.sc"),
       "Catalog name must be at least 1 and not more than 8 characters in length."},
      {"SALES", File("none/new.sc"),
       "Error creating catalog file \"" + File("none/new.sc") + "\"."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    // Counted before each call, so a catalog record made ahead of the failing step must have been
    // released again by the time the call returns.
    const std::size_t live = frame::GlobalHandles().live_count();
    EXPECT_EQ(DB_CREATECATALOG(user_, c.name, c.file.c_str()), 0);
    EXPECT_EQ(TakeEntries(), Entries{c.entry});
    EXPECT_EQ(frame::GlobalHandles().live_count(), live);
  }
  EXPECT_EQ(quil::test::ReadFile(File()), "keep me");
  // The bad name was refused without leaving a file at a path that could have been created.
  EXPECT_FALSE(std::filesystem::exists(File("new.sc")));
  EXPECT_EQ(session().created_catalogs().count(), 0u);
}

// Handles share one space across kinds, so a live handle is not enough: its kind must match the
// argument. Table, catalog and user handles are swapped here, and zero is tried as well, and each
// gets the same entry as a handle that is gone.
TEST_F(ApiCatalogTest, HandlesOfTheWrongKindOrGoneFailTheirChecks) {
  const QXCATALOG catalog = NewCatalog();
  const std::string kBadCatalog = "Invalid catalog handle or the catalog has been closed.";
  const std::string kBadTable = "Invalid table handle.";
  EXPECT_EQ(DB_DEFINETABLE(user_, table_, "U", "U.DBF", "U", kDbase4Ndx, nullptr), 0);
  EXPECT_EQ(TakeEntries(), Entries{kBadCatalog});
  EXPECT_EQ(DB_DEFINEDERIVEDTABLE(user_, 0, "D", "T"), 0);
  EXPECT_EQ(TakeEntries(), Entries{kBadCatalog});
  EXPECT_EQ(DB_DEFINECOLUMN(user_, catalog, "C", 1, 5, 0, "", 3), 0);
  EXPECT_EQ(TakeEntries(), Entries{kBadTable});
  EXPECT_EQ(DB_DEFINEPK(user_, user_, "A"), 0);  // A user handle is no table definition.
  EXPECT_EQ(TakeEntries(), Entries{kBadTable});
  EXPECT_EQ(DB_SETNUMERICOVERFLOWS(user_, 0, 1), 0);
  EXPECT_EQ(TakeEntries(), Entries{kBadTable});
  EXPECT_EQ(DB_WRITECATALOG(user_, table_), 0);
  EXPECT_EQ(TakeEntries(), Entries{kBadCatalog});
}

// Without a valid user there is no session to hold an entry, so the message goes to a box instead.
// The other arguments are mostly invalid too, yet the single box speaks of the user, which shows
// that the user is checked first.
TEST_F(ApiCatalogTest, AnInvalidUserGetsTheBoxNamedAfterTheFunction) {
  struct Case {
    // Holding the call back in a function lets the loop clear the boxes before it runs.
    std::function<int()> call;
    const char* function;
  };
  const Case kCases[] = {
      {[] { return DB_CREATECATALOG(0, "S", "s.sc"); }, "DB_CreateCatalog"},
      {[] { return DB_DEFINETABLE(0, 1, "T", "T", "T", 0, nullptr); }, "DB_DefineTable"},
      {[] { return DB_DEFINEDERIVEDTABLE(0, 1, "T", "T"); }, "DB_DefineDerivedTable"},
      {[] { return DB_DEFINECOLUMN(0, 1, "C", 1, 1, 0, "", 1); }, "DB_DefineColumn"},
      {[] { return DB_DEFINEPK(0, 1, "C"); }, "DB_DefinePK"},
      {[] { return DB_DEFINEFK(0, 1, "C", "T", 0); }, "DB_DefineFK"},
      {[] { return DB_DEFINEINDEX(0, 1, "C"); }, "DB_DefineIndex"},
      {[] { return DB_SETCHARACTEROVERFLOWS(0, 1, 1); }, "DB_SetCharacterOverflows"},
      {[] { return DB_SETNUMERICOVERFLOWS(0, 1, 1); }, "DB_SetNumericOverflows"},
      {[] { return DB_SETCONVERSIONERRORS(0, 1, 1); }, "DB_SetConversionErrors"},
      {[] { return DB_WRITECATALOG(0, 1); }, "DB_WriteCatalog"},
      {[] { return DB_CREATEINDEX(0, "S", "T", "I", "C"); }, "DB_CreateIndex"},
      {[] { return DB_DROPINDEX(0, "S", "T", "I"); }, "DB_DropIndex"},
      {[] { return DB_WRITESCHEMATEXTFILE(0, "S", "s.txt"); }, "DB_WriteSchemaTextFile"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.function);
    // Boxes pile up over the calls, and the size check below needs to see just the one from this
    // call.
    boxes_.Clear();
    EXPECT_EQ(c.call(), 0);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Invalid User handle.");
    EXPECT_EQ(boxes_.boxes()[0].caption, std::string("QUILPREV : ") + c.function);
  }
}

// Each definition call adds its operation's message, then its own entry.
TEST_F(ApiCatalogTest, FailingDefinitionsAddTheCauseThenTheirErrorInEntry) {
  // The rows share one catalog and table and run in order, so moving one can change the result of
  // another. The primary key row for "A + C" fails on C but leaves A in the key, which is why the
  // next row finds a key already there.
  const QXCATALOG catalog = NewCatalog();
  struct Case {
    std::function<int()> call;
    Entries entries;
  };
  // A duplicate column is the exception among these rows, adding its cause without an "Error in"
  // entry. It also shows that column names are compared without regard to case, since "a" collides
  // with "A". The foreign key row passes no option about nulls, so its message shows that nulls
  // are disallowed by default.
  const Case kCases[] = {
      {[&] { return DB_DEFINETABLE(user_, catalog, "T", "U.DBF", "U", kDbase4Ndx, nullptr); },
       {"Table \"T\" already exists in the Catalog.", "Error in \"DB_DefineTable\"."}},
      {[&] { return DB_DEFINEDERIVEDTABLE(user_, catalog, "D", ""); },
       {"Derived table must specify a relational expression.",
        "Error in \"DB_DefineDerivedTable\" for derived table \"D\"."}},
      {[&] { return DB_DEFINEDERIVEDTABLE(user_, catalog, nullptr, "T"); },
       {"Table Name must be specified for a new table.",
        "Error in \"DB_DefineDerivedTable\" for derived table \"\"."}},
      {[&] { return DB_DEFINECOLUMN(user_, table_, "a", QXType_Character, 5, 0, "", 9); },
       {"Column \"a\" already exists in table \"T\"."}},
      {[&] { return DB_DEFINEPK(user_, table_, "A + C"); },
       {"Column \"C\" in PK does not exist in the table \"T\".",
        "Error in \"DB_DefinePK\" for table \"T\"."}},
      {[&] { return DB_DEFINEPK(user_, table_, "B"); },  // The failure above kept A.
       {"Table \"T\" already has a Primary Key.", "Error in \"DB_DefinePK\" for table \"T\"."}},
      {[&] { return DB_DEFINEFK(user_, table_, "A", "R", QXFK_DeleteSetDefault); },
       {"Foreign Key for table \"T\" specifies nulls not allowed and Primary Key deletions to set "
        "the Foreign Key to its default. These two options are not compatible.",
        "Error in \"DB_DefineFK\" for table \"T\"."}},
      {[&] { return DB_DEFINEINDEX(user_, table_, "Z"); },
       {"Column \"Z\" in index does not exist in the table \"T\".",
        "Error in \"DB_DefineIndex\" for table \"T\"."}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entries[0]);
    EXPECT_EQ(c.call(), 0);
    // Whole lists are compared, which fixes the number of entries and their order as well as their
    // text.
    EXPECT_EQ(TakeEntries(), c.entries);
  }
}

// Character overflows take a value as it comes, here 7. The other two settings accept 1 and 2, and
// the values just outside, 3 and 0, each raise a fatal error with its own number.
TEST_F(ApiCatalogTest, TheSettingsStoreTheirValuesOrRaiseTheirFatalErrors) {
  NewCatalog();
  // This refers to the live definition behind the handle, so later setter calls show through it
  // without another lookup. It holds only while the catalog is not released.
  const TableDef& table = *CheckTableDef(table_).value();
  EXPECT_EQ(DB_SETCHARACTEROVERFLOWS(user_, table_, 7), 1);  // Any value is kept.
  EXPECT_EQ(table.character_overflows(), 7);
  for (const int16_t value : {int16_t{1}, int16_t{2}}) {
    EXPECT_EQ(DB_SETNUMERICOVERFLOWS(user_, table_, value), 1);
    EXPECT_EQ(table.numeric_overflows(), value);
    EXPECT_EQ(DB_SETCONVERSIONERRORS(user_, table_, value), 1);
    EXPECT_EQ(table.conversion_errors(), value);
  }
  EXPECT_EQ(DB_SETNUMERICOVERFLOWS(user_, table_, 3), 0);
  EXPECT_EQ(TakeEntries(), Entries{test::FatalText(1)});
  EXPECT_EQ(DB_SETCONVERSIONERRORS(user_, table_, 0), 0);
  EXPECT_EQ(TakeEntries(), Entries{test::FatalText(2)});
  // The loop ended on 2 for both settings. Had a refused value been stored before its check, 3 or
  // 0 would show here.
  EXPECT_EQ(table.numeric_overflows(), 2);
  EXPECT_EQ(table.conversion_errors(), 2);
}

TEST_F(ApiCatalogTest, WriteCatalogRefusesAnInconsistentCatalogThenReleasesTheWrittenOne) {
  // Taken before the catalog exists, so the equal count after writing proves that both the catalog
  // and its table definition were released.
  const std::size_t live = frame::GlobalHandles().live_count();
  const QXCATALOG catalog = NewCatalog();
  // The consistency check comes before any output, and a failed write keeps the catalog and its
  // handles usable.
  EXPECT_EQ(DB_WRITECATALOG(user_, catalog), 0);
  EXPECT_EQ(TakeEntries(), Entries{"Table \"T\" does not have a Primary Key."});
  EXPECT_EQ(quil::test::ReadFile(File()), "");  // Nothing written.
  // The catalog is still defined: the program corrects it and writes again.
  ASSERT_EQ(DB_DEFINEPK(user_, table_, "A"), 1);
  // A successful write ends the life of the catalog in this session: it leaves the created list
  // and its handles are freed.
  ASSERT_EQ(DB_WRITECATALOG(user_, catalog), 1);
  EXPECT_NE(quil::test::ReadFile(File()), "");
  EXPECT_EQ(session().created_catalogs().count(), 0u);
  EXPECT_EQ(frame::GlobalHandles().live_count(), live);
  // Both old handles must now fail their checks with the ordinary messages, the table's as well as
  // the catalog's, since the table definition went with its catalog.
  EXPECT_EQ(DB_DEFINETABLE(user_, catalog, "U", "U.DBF", "U", kDbase4Ndx, nullptr), 0);
  EXPECT_EQ(TakeEntries(), Entries{"Invalid catalog handle or the catalog has been closed."});
  EXPECT_EQ(DB_DEFINECOLUMN(user_, table_, "C", 1, 5, 0, "", 3), 0);
  EXPECT_EQ(TakeEntries(), Entries{"Invalid table handle."});
}

TEST_F(ApiCatalogTest, ASessionThatEndsReleasesItsUnwrittenCatalogs) {
  // Counted before DB_INIT, so after DB_EXIT the session itself, its catalog and the table must
  // all be gone.
  const std::size_t live = frame::GlobalHandles().live_count();
  const QXUSER other = DB_INIT("OTHER", 0);
  ASSERT_NE(other, 0);
  const QXCATALOG catalog = DB_CREATECATALOG(other, "SALES", File().c_str());
  ASSERT_NE(DB_DEFINETABLE(other, catalog, "T", "T.DBF", "T", kDbase4Ndx, nullptr), 0);
  DB_EXIT(other);
  EXPECT_EQ(frame::GlobalHandles().live_count(), live);
  EXPECT_EQ(quil::test::ReadFile(File()), "");  // The empty file stays as it was.
}

// The sales catalog read from its file and loaded by the session, as
// DB_LOADCATALOG will leave it.
class LoadedCatalogTest : public ApiCatalogTest {
 protected:
  // The session is used here already, so it has to be started by the base constructor; SetUp would
  // run too late. The layout is written to disk first because ReadCatalog works from a file.
  LoadedCatalogTest() {
    quil::test::WriteFile(File(), test::SalesLayout().bytes());
    StatusOr<Handle> read = ReadCatalog(session(), "SALES", File());
    EXPECT_TRUE(read.ok()) << read.status().message();
    // Being on this list is what makes the catalog count as loaded, so that calls can find it by
    // name.
    session().loaded_catalogs().Append(read.value());
    // Both pointers are borrowed. The record belongs to its handle, and orders_ points into that
    // record, so neither may be used once the catalog is released.
    catalog_ = frame::GlobalHandles().Find<CatalogRecord>(read.value());
    orders_ = catalog_->FindTable("ORDERS");
  }

  // Each index becomes "number:name:columns", so one comparison covers numbering, names and column
  // order. An index without a name shows as "1::ORDNO + LINE".
  std::vector<std::string> IndexNames() const {
    std::vector<std::string> names;
    for (const auto& index : orders_->indexes())
      names.push_back(std::to_string(index->number) + ":" + index->name + ":" +
                      JoinColumnNames(index->key_columns));
    return names;
  }

  CatalogRecord* catalog_ = nullptr;
  TableDef* orders_ = nullptr;
  quil::test::ScopedUpcalls upcalls_;  // Which session holds a table open.
};

// The fault this guards against: a loaded catalog's handle given to
// DB_WRITECATALOG would rewrite its file and free it under its users.
TEST_F(LoadedCatalogTest, ALoadedCatalogIsNeverWrittenOrReleased) {
  const std::string before = quil::test::ReadFile(File());
  // This handle is live and of the right kind, so the refusal must rest on which list the catalog
  // is on, not on the handle's type.
  EXPECT_EQ(DB_WRITECATALOG(user_, catalog_->self()), 0);
  EXPECT_EQ(TakeEntries(), Entries{"Invalid catalog handle or the catalog has been closed."});
  EXPECT_EQ(FindLoadedCatalog("SALES"), catalog_);
  EXPECT_EQ(quil::test::ReadFile(File()), before);
}

// Several rows leave later arguments bad as well, so the single entry shows which check comes
// first. Null and empty text count alike as missing, and the catalog is looked up before the
// table.
TEST_F(LoadedCatalogTest, CreateIndexChecksItsArgumentsInOrder) {
  struct Case {
    const char* catalog;
    const char* table;
    const char* index;
    const char* columns;
    std::string entry;
  };
  // One character over the limit of 40. The string must outlive the loop, because its row keeps
  // just a pointer to the characters.
  const std::string name41(41, 'I');
  const Case kCases[] = {
      {nullptr, "", "", "", "\"DB_CreateIndex\" must specify a catalog name."},
      {"SALES", "", nullptr, "", "\"DB_CreateIndex\" must specify a table name."},
      {"SALES", "ORDERS", "", nullptr, "\"DB_CreateIndex\" must specify an index name."},
      {"SALES", "ORDERS", "BYQTY", "", "\"DB_CreateIndex\" must specify a column expression."},
      {"SALES", "ORDERS", name41.c_str(), "QTY",
       "\"DB_CreateIndex\" - an index name must not be more than 40 characters in length."},
      {"NONE", "ORDERS", "BYQTY", "QTY", "Catalog \"NONE\" has not been loaded."},
      {"sales", "NONE", "BYQTY", "QTY", "Table \"NONE\" does not exist in catalog \"sales\"."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    // Messages quote the name as the caller wrote it: "sales" finds the catalog SALES, yet the
    // table's message says "sales".
    EXPECT_EQ(DB_CREATEINDEX(user_, c.catalog, c.table, c.index, c.columns), 0);
    EXPECT_EQ(TakeEntries(), Entries{c.entry});
  }
}

// The catalog brings four indexes of its own, so the new one becomes number 5. Columns are stored
// in the spelling of the table, "qty" as QTY, while the index name stays "ByQty" as given.
TEST_F(LoadedCatalogTest, CreateIndexAddsANamedIndexAndNumbersThemAll) {
  const std::string file_before = quil::test::ReadFile(File());
  ASSERT_EQ(DB_CREATEINDEX(user_, "sales", "orders", "ByQty", "qty + ORDNO"), 1);
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"1::ORDNO + LINE", "2::CUSTNO", "3::PRODNO",
                                                    "4::PRODNO + QTY", "5:ByQty:QTY + ORDNO"}));
  // The flag sets an index made by this call apart from those the catalog defines for itself.
  EXPECT_TRUE(orders_->indexes().back()->user_defined);
  // An index that leads with the columns already: nothing added, no name.
  ASSERT_EQ(DB_CREATEINDEX(user_, "SALES", "ORDERS", "BYPROD", "PRODNO"), 1);
  EXPECT_EQ(orders_->indexes().size(), 5u);
  EXPECT_EQ(quil::test::ReadFile(File()), file_before);  // The file is not rewritten.
}

// Once the arguments have passed, a failure adds two entries, the cause and then the call's own,
// whereas a bad argument adds one.
TEST_F(LoadedCatalogTest, CreateIndexReportsItsIndexFailureThenItsErrorInEntry) {
  EXPECT_EQ(DB_CREATEINDEX(user_, "SALES", "ORDERS", "BAD", "QTY + NONE"), 0);
  EXPECT_EQ(TakeEntries(), (Entries{"Column \"NONE\" in index does not exist in the table "
                                    "\"ORDERS\".",
                                    "Error in \"DB_CreateIndex\"."}));
  // BIGORDER is a derived table and is refused as such, whatever the columns are.
  EXPECT_EQ(DB_CREATEINDEX(user_, "SALES", "BIGORDER", "BAD", "QTY"), 0);
  EXPECT_EQ(TakeEntries(), (Entries{"Indexes can not be created on derived tables (\"BIGORDER\").",
                                    "Error in \"DB_CreateIndex\"."}));
}

// Creating an index looks at the caller's own open tables. The first call succeeds while another
// session holds ORDERS, and the second fails because that same session makes it.
TEST_F(LoadedCatalogTest, CreateIndexRefusesATableTheCallerHoldsOpen) {
  const QXUSER other = DB_INIT("OTHER", 0);
  // This stands in for the table layer and reports ORDERS as open in the second session alone. The
  // definition is compared by address, so it must be the very object the fixture found.
  upcalls_->holds_table_open = [&](Handle user, const TableDef& table) {
    return user == other && &table == orders_;
  };
  // Another session's open table does not stop this one.
  EXPECT_EQ(DB_CREATEINDEX(user_, "SALES", "ORDERS", "BYQTY", "QTY"), 1);
  DB_ENABLEERRORHANDLING(other, 0);
  EXPECT_EQ(DB_CREATEINDEX(other, "SALES", "ORDERS", "BYLINE", "LINE"), 0);
  // The entry belongs to the calling session, here the second one, so it is read from that
  // session's warnings.
  EXPECT_EQ(frame::FindSession(other)->warnings().text(),
            "Error in \"DB_CreateIndex\". Table \"ORDERS\" is already open. An index can only be "
            "created on a closed table.");
  // Four from the catalog and BYQTY make five; the refused BYLINE was not added.
  EXPECT_EQ(orders_->indexes().size(), 5u);
  DB_EXIT(other);
}

// The order matches that of DB_CREATEINDEX, without the checks on columns: arguments first, then
// the catalog, then the table.
TEST_F(LoadedCatalogTest, DropIndexChecksItsArgumentsInOrder) {
  struct Case {
    const char* catalog;
    const char* table;
    const char* index;
    std::string entry;
  };
  const Case kCases[] = {
      {"", nullptr, nullptr, "\"DB_DropIndex\" must specify a catalog name."},
      {"SALES", nullptr, "", "\"DB_DropIndex\" must specify a table name."},
      {"SALES", "ORDERS", "", "\"DB_DropIndex\" must specify an index name."},
      {"NONE", "ORDERS", "I", "Catalog \"NONE\" has not been loaded."},
      {"SALES", "NONE", "I", "Table \"NONE\" does not exist in catalog \"SALES\"."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(DB_DROPINDEX(user_, c.catalog, c.table, c.index), 0);
    EXPECT_EQ(TakeEntries(), Entries{c.entry});
  }
}

TEST_F(LoadedCatalogTest, DropIndexRemovesTheNamedIndexAndItsFile) {
  // After the catalog's four, these two get numbers 5 and 6, and the file names below follow from
  // those numbers.
  ASSERT_EQ(DB_CREATEINDEX(user_, "SALES", "ORDERS", "BYQTY", "QTY"), 1);
  ASSERT_EQ(DB_CREATEINDEX(user_, "SALES", "ORDERS", "BYLINE", "LINE"), 1);
  // ORDERS keeps its index files (NTX) in the catalog's directory.
  quil::test::WriteFile(File("ORD005.NTX"), "index 5");
  quil::test::WriteFile(File("ORD006.NTX"), "index 6");
  // The name matches in any case. The file to delete is found through the index's number, so 5
  // leads to ORD005.NTX and the neighbour's file must survive.
  ASSERT_EQ(DB_DROPINDEX(user_, "SALES", "ORDERS", "byqty"), 1);
  EXPECT_FALSE(std::filesystem::exists(File("ORD005.NTX")));
  EXPECT_EQ(quil::test::ReadFile(File("ORD006.NTX")), "index 6");
  // The others keep their numbers until the next numbering.
  EXPECT_EQ(IndexNames(), (std::vector<std::string>{"1::ORDNO + LINE", "2::CUSTNO", "3::PRODNO",
                                                    "4::PRODNO + QTY", "6:BYLINE:LINE"}));
  // No index of that name (any more): 1, and nothing changes.
  ASSERT_EQ(DB_DROPINDEX(user_, "SALES", "ORDERS", "BYQTY"), 1);
  EXPECT_EQ(orders_->indexes().size(), 5u);
  // Dropping an index that does not exist counts as success, so it may not leave a warning either.
  EXPECT_TRUE(TakeEntries().empty());
}

// Dropping is stricter than creating: a table held open by any session blocks it, even when the
// caller has it closed.
TEST_F(LoadedCatalogTest, DropIndexRefusesATableAnySessionHoldsOpen) {
  ASSERT_EQ(DB_CREATEINDEX(user_, "SALES", "ORDERS", "BYQTY", "QTY"), 1);
  const QXUSER other = DB_INIT("OTHER", 0);
  // The answer depends on the session alone, so it would block a drop on any table for as long as
  // that session exists.
  upcalls_->holds_table_open = [&](Handle user, const TableDef&) { return user == other; };
  EXPECT_EQ(DB_DROPINDEX(user_, "SALES", "ORDERS", "BYQTY"), 0);
  EXPECT_EQ(TakeEntries(), Entries{"Error in \"DB_DropIndex\". Table \"ORDERS\" is open. An index "
                                   "can only be dropped from a closed table."});
  EXPECT_EQ(orders_->indexes().size(), 5u);
  // The stub still answers yes for this handle, so the drop below can succeed only because an
  // ended session is no longer asked.
  DB_EXIT(other);
  EXPECT_EQ(DB_DROPINDEX(user_, "SALES", "ORDERS", "BYQTY"), 1);
  EXPECT_EQ(orders_->indexes().size(), 4u);
}

// A catalog under definition sits on the created list, and lookup by name searches the loaded
// ones. The index call therefore stops at the catalog, although table T and column A do exist.
TEST_F(ApiCatalogTest, ACatalogBeingDefinedIsNotALoadedCatalog) {
  NewCatalog();
  EXPECT_EQ(FindLoadedCatalog("SALES"), nullptr);
  EXPECT_EQ(DB_CREATEINDEX(user_, "SALES", "T", "I", "A"), 0);
  EXPECT_EQ(TakeEntries(), Entries{"Catalog \"SALES\" has not been loaded."});
}

}  // namespace
}  // namespace quil::schema
