// The catalog registry through its exports: catalogs shared between
// sessions by name, the open-by-another-user rule, unloading by one of two
// users, the path calls, table handles, metadata and the DB_QX family,
// dropping tables, and pack and reindex.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "storage/storage.h"
#include "tests/engine/catalog/catalog_open_fixture.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/index_checker.h"
#include "tests/support/temp_dir.h"

namespace quil::catalog {
namespace {

using catalog::test::ColumnSpec;
using catalog::test::TableSpec;
using EntryList = std::vector<std::string>;

// PEOPLE keys its index files by the prefix PE: PE001.NDX belongs to the primary key ID and
// PE002.NDX to NAME, so an index added later becomes PE003.NDX. The tests rely on these numbers
// when they remove, compare or walk the files.
TableSpec People() {
  TableSpec table;
  table.name = "PEOPLE";
  table.file = "PEOPLE.DBF";
  table.index = "PE";
  // The last number in a row is the column's position, counted from 1, which the metadata tests
  // ask for. PRICE, for example, is column 3, 8 wide with 2 decimals. BORN gives no width because
  // its type decides it.
  table.columns = {{"ID", QXType_Numeric, 4, 0, "", 1},
                   {"NAME", QXType_Character, 12, 0, "", 2},
                   {"PRICE", QXType_Numeric, 8, 2, "", 3},
                   {"BORN", QXType_Date, 0, 0, "", 4}};
  table.primary_key = "ID";
  table.indexes = {"NAME"};
  return table;
}

// Puts a second session, other_, beside the fixture's user_, so that a test can see what one
// session's calls do to the other. Each session has its own list of messages, and a test must take
// the list of the session that made the call.
class RegistryTest : public catalog::test::CatalogOpenTest {
 protected:
  // Messages are kept in a list so that tests can compare them word for word, in order.
  RegistryTest() { other_ = quil::test::StartSession("OTHER", quil::test::Delivery::kKeptInList); }
  // Ends whichever session other_ holds at that moment; a test that ends it early must therefore
  // put a new one in its place.
  ~RegistryTest() override { DB_EXIT(other_); }

  // Taking the entries also empties the list, so each comparison covers just the calls made since
  // the last take.
  EntryList OtherEntries() { return quil::test::TakeEntries(other_); }

  // The catalog with PEOPLE (three rows) written and opened by the user;
  // the rows go straight into the data file, so its index files are
  // built again from it.
  void OpenPeople() {
    // The first opening creates the table's files, which gives PutRows a data file to write into.
    WriteCatalog({People()});
    ASSERT_EQ(Open(), 1) << Entries();
    // The records are stored as IDs 2, 1, 3 on purpose. A walk in record order would give Bert,
    // Anna, Carl, so a result of Anna, Bert, Carl shows that an index was followed.
    PutRows("PEOPLE", {{{"ID", "2"}, {"NAME", "Bert"}, {"PRICE", "1.5"}, {"BORN", "19930327"}},
                       {{"ID", "1"}, {"NAME", "Anna"}, {"PRICE", "2"}, {"BORN", ""}},
                       {{"ID", "3"}, {"NAME", "Carl"}, {"PRICE", "-3.25"}, {"BORN", "20000229"}}});
    // The catalog is let go before its index files are removed, so that the next Open finds them
    // missing and builds them from the three rows.
    Unload();
    std::filesystem::remove(dir_.file("PE001.NDX"));
    std::filesystem::remove(dir_.file("PE002.NDX"));
    ASSERT_EQ(Open(), 1) << Entries();
  }

  // Reads NAME from each row in the order the handle currently has: by primary key unless the test
  // has called DB_SETORDER. The walk moves the handle's current row.
  std::vector<std::string> Names(QXUSER user, QXTABLE table) {
    std::vector<std::string> names;
    // Starts at 0 so that a first call that fails without setting it ends the walk at once and
    // gives an empty list.
    uint8_t found = 0;
    // EXPECT is used here and below because the ASSERT macros return without a value and cannot
    // stand in a function that returns a vector.
    EXPECT_EQ(DB_GETFIRSTROW(user, table, &found), 1);
    while (found) {
      // Cleared for each row, and with 64 bytes well above the 12 characters of NAME.
      char text[64] = {};
      EXPECT_EQ(DB_GETTEXT(user, table, "NAME", text), 1);
      names.push_back(text);
      EXPECT_EQ(DB_GETNEXTROW(user, table, &found), 1);
    }
    return names;
  }

  // The second session; user_ from the base fixture is the first.
  QXUSER other_ = 0;
};

TEST_F(RegistryTest, ASecondSessionSharesALoadedCatalogWithoutReadingAnyFile) {
  OpenPeople();
  // The path does not exist and the name is in the other case, yet the load succeeds: the catalog
  // is found by name, without regard to case, among those already loaded, and the file name goes
  // unused.
  ASSERT_EQ(DB_LOADCATALOG(other_, "s", "/nowhere/ELSE.SC"), 1)
      << testing::PrintToString(OtherEntries());
  ASSERT_EQ(DB_OPENCATALOG(other_, "S"), 1) << testing::PrintToString(OtherEntries());
  const QXTABLE mine = DB_OPENTABLE(user_, "PEOPLE");
  const QXTABLE theirs = DB_OPENTABLE(other_, "people");
  ASSERT_NE(mine, 0) << Entries();
  ASSERT_NE(theirs, 0) << testing::PrintToString(OtherEntries());
  // Both sessions share the catalog but not the handle, which is what lets the next check tell
  // whose handle it was given.
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(Names(other_, theirs), (std::vector<std::string>{"Anna", "Bert", "Carl"}));
  // A handle belongs to the session that opened it.
  EXPECT_EQ(DB_CLOSETABLE(other_, mine), 0);
  EXPECT_EQ(OtherEntries(),
            (EntryList{"Error in \"DB_CloseTable\" - invalid table handle or table is not open."}));
}

// Runs the refused calls from a table, each with the exact messages it must leave. The catalog S
// stays loaded and open by user_ throughout, since the first two cases depend on it.
TEST_F(RegistryTest, CatalogCallsRefuseAsTheirStateSays) {
  OpenPeople();
  struct Case {
    const char* what;
    std::function<int()> call;
    // The session whose list receives the messages; it must match the session used inside the
    // call, or the wrong list is compared.
    QXUSER user;
    EntryList entries;
  };
  const QXUSER user = user_;
  const QXUSER other = other_;
  // The lambdas refer to these locals by reference, so they have to live until the loop below is
  // done.
  const std::string file = CatalogFile();
  const Case cases[] = {
      {"open by a user who never loaded it",
       [&] { return DB_OPENCATALOG(other, "S"); },
       other,
       {"Catalog \"S\" is already open and in use by another user."}},
      {"load twice",
       [&] { return DB_LOADCATALOG(user, "S", file.c_str()); },
       user,
       {"Catalog \"S\" is already loaded."}},
      {"load without a file",
       [&] { return DB_LOADCATALOG(user, "X", ""); },
       user,
       {"Attempt to load a catalog without supplying the catalog file name."}},
      {"load a missing file",
       [&] { return DB_LOADCATALOG(user, "X", "/nowhere/X.SC"); },
       user,
       {"Cannot find system catalog \"X\" in file \"/nowhere/X.SC\"."}},
      {"open a catalog never loaded",
       [&] { return DB_OPENCATALOG(user, "X"); },
       user,
       {"Catalog \"X\" has not been loaded."}},
      {"close a catalog never loaded",
       [&] { return DB_CLOSECATALOG(user, "X"); },
       user,
       {"Catalog \"X\" has not been loaded."}},
      {"unload a catalog never loaded",
       [&] { return DB_UNLOADCATALOG(user, "X"); },
       user,
       {"Catalog \"X\" does not exist or is not open."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(c.user == user_ ? TakeEntries() : OtherEntries(), c.entries);
  }
  EXPECT_EQ(DB_CLOSECATALOG(user_, "S"), 1);
  EXPECT_EQ(DB_OPENCATALOG(user_, "S"), 1);  // Open already: nothing to do.
}

TEST_F(RegistryTest, UnloadingByOneOfTwoUsersLeavesTheCatalogToTheOther) {
  OpenPeople();
  ASSERT_EQ(DB_LOADCATALOG(other_, "S", CatalogFile().c_str()), 1);
  // This session has loaded S but never called DB_OPENCATALOG. The table opens all the same,
  // because OpenPeople has already opened the shared catalog.
  const QXTABLE theirs = DB_OPENTABLE(other_, "PEOPLE");
  ASSERT_NE(theirs, 0) << testing::PrintToString(OtherEntries());
  ASSERT_EQ(DB_UNLOADCATALOG(user_, "S"), 1);
  // The handle was opened before the other user unloaded, and it must still read all the rows
  // afterwards.
  EXPECT_EQ(Names(other_, theirs), (std::vector<std::string>{"Anna", "Bert", "Carl"}));
  EXPECT_EQ(DB_CLOSECATALOG(other_, "S"), 1);
  // The last holder's unload destroys it and closes that session's handles.
  ASSERT_EQ(DB_UNLOADCATALOG(other_, "S"), 1);
  EXPECT_EQ(DB_CLOSETABLE(other_, theirs), 0);
  EXPECT_EQ(DB_CLOSECATALOG(other_, "S"), 0);
  EXPECT_EQ(OtherEntries(),
            (EntryList{"Error in \"DB_CloseTable\" - invalid table handle or table is not open.",
                       "Catalog \"S\" has not been loaded."}));
}

TEST_F(RegistryTest, EndingASessionKeepsACatalogAnotherSessionHolds) {
  OpenPeople();
  ASSERT_EQ(DB_LOADCATALOG(other_, "S", CatalogFile().c_str()), 1);
  ASSERT_NE(DB_OPENTABLE(user_, "PEOPLE"), 0);
  // Ends a session that still has S loaded. That must release its own hold and no more, which the
  // close by user_ below confirms.
  DB_EXIT(other_);
  // A new session takes the place of the ended one so that the destructor has a live session to
  // end.
  other_ = DB_INIT("OTHER", 0);
  DB_ENABLEERRORHANDLING(other_, 0);
  EXPECT_EQ(DB_CLOSECATALOG(user_, "S"), 1);
  // Now the last holder ends without unloading first, so S must be gone for the session started
  // next.
  DB_EXIT(user_);
  user_ = DB_INIT("TESTER", 0);
  DB_ENABLEERRORHANDLING(user_, 0);
  EXPECT_EQ(DB_CLOSECATALOG(user_, "S"), 0);
  EXPECT_EQ(TakeEntries(), (EntryList{"Catalog \"S\" has not been loaded."}));
}

TEST_F(RegistryTest, PathsAreSetOnlyBetweenLoadingAndOpening) {
  // The catalog is written but not opened here, unlike in OpenPeople, because the test needs the
  // state between loading and opening.
  WriteCatalog({People()});
  const std::filesystem::path data = dir_.path() / "data";
  const std::filesystem::path indexes = dir_.path() / "ix";
  std::filesystem::create_directory(data);
  std::filesystem::create_directory(indexes);
  ASSERT_EQ(DB_LOADCATALOG(user_, "S", CatalogFile().c_str()), 1);
  struct Case {
    const char* what;
    std::function<int()> call;
    EntryList entries;
  };
  const QXUSER user = user_;
  const std::string missing = dir_.file("missing");
  // The directory itself exists, so the trailing separator alone causes the refusal.
  const std::string slash = data.string() + "/";
  // The last part alone has 90 characters. With a separator and a parent path of 8 characters the
  // total would be 99, one over the limit of 98, so a temporary directory with a path of 8 or more
  // characters is enough.
  const std::string long_dir = (dir_.path() / std::string(90, 'd')).string();
  // A refusal leaves two entries: first the cause, then the name of the call that failed.
  const Case refused[] = {
      {"no such directory",
       [&] { return DB_SETTABLEPATH(user, "PEOPLE", missing.c_str()); },
       {"\"" + missing + "\" is not a valid directory.", "Error in \"DB_SetTablePath\"."}},
      {"a name ending in a separator",
       [&] { return DB_SETINDEXPATH(user, "PEOPLE", slash.c_str()); },
       {"\"" + slash + "\" is not a valid directory.", "Error in \"DB_SetIndexPath\"."}},
      {"no such table",
       [&] { return DB_SETTABLEPATH(user, "NONE", data.c_str()); },
       {"The table \"NONE\" does not exist in any loaded catalog.",
        "Error in \"DB_SetTablePath\"."}},
      {"no such catalog",
       [&] { return DB_SETTABLEPATHALL(user, "X", data.c_str()); },
       {"The catalog \"X\" has not been loaded.", "Error in \"DB_SetTablePathAll\"."}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
  // The directory is really created, after the loop above, so that the length is what gets refused
  // and not a missing directory.
  std::filesystem::create_directories(long_dir);
  EXPECT_EQ(DB_SETTABLEPATH(user_, "PEOPLE", long_dir.c_str()), 0);
  EXPECT_EQ(TakeEntries(), (EntryList{"Table \"PEOPLE\" - the directory \"" + long_dir +
                                          "\" is longer than 98 characters.",
                                      "Error in \"DB_SetTablePath\"."}));

  // Data and index paths go to different directories, so the three files checked after opening
  // show that each setting took effect by itself. The table is named in lower case in one call,
  // which is accepted.
  ASSERT_EQ(DB_SETTABLEPATHALL(user_, "S", data.c_str()), 1) << Entries();
  ASSERT_EQ(DB_SETINDEXPATH(user_, "people", indexes.c_str()), 1) << Entries();
  ASSERT_EQ(DB_OPENCATALOG(user_, "S"), 1) << Entries();
  EXPECT_TRUE(std::filesystem::exists(data / "PEOPLE.DBF"));
  EXPECT_TRUE(std::filesystem::exists(indexes / "PE001.NDX"));
  EXPECT_TRUE(std::filesystem::exists(indexes / "PE002.NDX"));

  // The paths used here are valid, so the state of the catalog is the one reason left to refuse
  // them.
  const Case after_open[] = {
      {"table path",
       [&] { return DB_SETTABLEPATH(user, "PEOPLE", data.c_str()); },
       {"Table \"PEOPLE\" - table paths should be set before the catalog is opened.",
        "Error in \"DB_SetTablePath\"."}},
      {"index path",
       [&] { return DB_SETINDEXPATH(user, "PEOPLE", data.c_str()); },
       {"Table \"PEOPLE\" - index paths should be set before the catalog is opened.",
        "Error in \"DB_SetIndexPath\"."}},
      {"all index paths",
       [&] { return DB_SETINDEXPATHALL(user, "S", data.c_str()); },
       {"Catalog \"S\" - paths must be set after the catalog has been loaded and before the "
        "catalog has been opened.",
        "Error in \"DB_SetIndexPathAll\"."}},
  };
  for (const Case& c : after_open) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
}

// Messages name the catalog and the table as the caller spelled them, not
// as the catalog stores them.
TEST_F(RegistryTest, MessagesNameWhatTheCallerPassed) {
  WriteCatalog({People()});
  ASSERT_EQ(DB_LOADCATALOG(user_, "S", CatalogFile().c_str()), 1) << Entries();
  // The derived table is created as "dv" and then addressed as "DV" and "Dv". A message built from
  // the stored name would therefore differ from the expected one in both cases.
  ASSERT_EQ(DB_CREATEDERIVEDTABLE(user_, "S", "dv", "PEOPLE RESTRICT ( ID > 1 )"), 1) << Entries();
  struct Case {
    const char* what;
    std::function<int()> call;
    EntryList entries;
  };
  const QXUSER user = user_;
  const std::string file = CatalogFile();
  // An existing directory, so the kind of table is what the path calls object to.
  const std::string directory = dir_.path().string();
  const Case kRefused[] = {
      {"load again in other letters",
       [&] { return DB_LOADCATALOG(user, "s", file.c_str()); },
       {"Catalog \"s\" is already loaded."}},
      {"table path of a derived table",
       [&] { return DB_SETTABLEPATH(user, "DV", directory.c_str()); },
       {"Table \"DV\" - you are not allowed to set a path for a derived table.",
        "Error in \"DB_SetTablePath\"."}},
      {"index path of a derived table",
       [&] { return DB_SETINDEXPATH(user, "Dv", directory.c_str()); },
       {"Table \"Dv\" - you are not allowed to set a path for a derived table.",
        "Error in \"DB_SetIndexPath\"."}},
  };
  for (const Case& c : kRefused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
}

// Follows one handle through its life: a second open in the same session is refused without
// harming the first handle, and a closed handle is refused from then on by calls that take it.
TEST_F(RegistryTest, TableHandlesOpenOncePerSessionAndCloseForGood) {
  OpenPeople();
  EXPECT_EQ(DB_OPENTABLE(user_, "NONE"), 0);
  EXPECT_EQ(TakeEntries(), (EntryList{"The table \"NONE\" does not exist in any of the opened "
                                      "catalogs."}));
  const QXTABLE table = DB_OPENTABLE(user_, "PEOPLE");
  ASSERT_NE(table, 0) << Entries();
  EXPECT_EQ(DB_OPENTABLE(user_, "PEOPLE"), 0);
  EXPECT_EQ(TakeEntries(),
            (EntryList{"The table \"PEOPLE\" is already open.", "Error in \"DB_OpenTable\"."}));
  // Closing the physical files does not close the handle: the table still counts as open for
  // DB_CREATEINDEX below and can still be closed normally.
  EXPECT_EQ(DB_OPENPHYSICALFILES(user_, table), 1);
  EXPECT_EQ(DB_CLOSEPHYSICALFILES(user_, table), 1);
  // While the session holds it open, its indexes cannot be changed.
  EXPECT_EQ(DB_CREATEINDEX(user_, "S", "PEOPLE", "BYPRICE", "PRICE"), 0);
  EXPECT_EQ(TakeEntries(),
            (EntryList{"Error in \"DB_CreateIndex\". Table \"PEOPLE\" is already open. An index "
                       "can only be created on a closed table."}));
  EXPECT_EQ(DB_CLOSETABLE(user_, table), 1);
  EXPECT_EQ(DB_CLOSETABLE(user_, table), 0);
  EXPECT_EQ(DB_OPENPHYSICALFILES(user_, table), 0);
  // Both refused calls are taken together, so the entries also fix the order in which they were
  // reported.
  EXPECT_EQ(TakeEntries(),
            (EntryList{"Error in \"DB_CloseTable\" - invalid table handle or table is not open.",
                       "Error in \"DB_OpenPhysicalFiles\" - invalid table handle or table is not "
                       "open."}));
  // A new index is built when the table is next opened.
  ASSERT_EQ(DB_CREATEINDEX(user_, "S", "PEOPLE", "BYPRICE", "PRICE"), 1) << Entries();
  ASSERT_NE(DB_OPENTABLE(user_, "PEOPLE"), 0) << Entries();
  EXPECT_TRUE(std::filesystem::exists(dir_.file("PE003.NDX")));
}

TEST_F(RegistryTest, MetadataCountsPositionsAndRefusesOthers) {
  OpenPeople();
  const QXTABLE table = DB_OPENTABLE(user_, "PEOPLE");
  ASSERT_NE(table, 0);
  EXPECT_EQ(DB_NUMCOLUMNS(user_, table), 4);
  char name[82] = {};
  ASSERT_EQ(DB_COLUMNNAME(user_, table, 2, name), 1);
  EXPECT_STREQ(name, "NAME");
  ASSERT_EQ(DB_QUALIFIEDCOLUMNNAME(user_, table, 3, name), 1);
  EXPECT_STREQ(name, "PEOPLE.PRICE");
  // Starts at -1, which is no valid answer here, so a call that reports success without writing
  // would be noticed.
  int16_t value = -1;
  // Column names are matched without regard to case, and the _C call below also accepts a name
  // qualified by its table.
  ASSERT_EQ(DB_COLUMNPOS(user_, table, "born", &value), 1);
  EXPECT_EQ(value, 4);
  ASSERT_EQ(DB_COLUMNPOS_C(user_, table, "PEOPLE.ID", &value), 1);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(DB_COLUMNTYPE(user_, table, 4, &value), 1);
  EXPECT_EQ(value, QXType_Date);
  // BORN was defined with width 0, yet the answer is 10: the width reported for a date comes from
  // its type, not from the definition.
  ASSERT_EQ(DB_COLUMNWIDTH_C(user_, table, 4, &value), 1);
  EXPECT_EQ(value, 10);
  ASSERT_EQ(DB_COLUMNTYPE_C(user_, table, 3, &value), 1);
  EXPECT_EQ(value, QXType_Numeric);
  int16_t kind = -1;
  ASSERT_EQ(DB_TABLETYPE(user_, "people", &kind), 1);
  EXPECT_EQ(kind, 1);

  struct OutOfRange {
    const char* what;
    std::function<int()> call;
    std::string entry;
  };
  const QXUSER user = user_;
  // Positions run from 1 to 4, so 0 and 5 are the nearest wrong ones on either side. The cases
  // share name, value and kind, and the checks after the loop depend on what the last two leave
  // there, so keep those at the end.
  const OutOfRange cases[] = {
      {"name at 0", [&] { return DB_COLUMNNAME(user, table, 0, name); },
       "Error in \"DB_ColumnName\" - column number is out of range."},
      {"qualified name past the end", [&] { return DB_QUALIFIEDCOLUMNNAME(user, table, 5, name); },
       "Error in \"DB_QualifiedColumnName\" - column number is out of range."},
      {"type at 0", [&] { return DB_COLUMNTYPE(user, table, 0, &value); },
       "Error in \"DB_ColumnType\" - column number is out of range."},
      {"type past the end", [&] { return DB_COLUMNTYPE(user, table, 5, &value); },
       "Error in \"DB_ColumnType\" - column number is out of range."},
      {"width past the end", [&] { return DB_COLUMNWIDTH(user, table, 5, &value); },
       "Error in \"DB_ColumnWidth\" - column number is out of range."},
      {"table kind of no table", [&] { return DB_TABLETYPE_C(user, "NONE", &kind); },
       "The table \"NONE\" does not exist in any loaded catalog."},
      {"position of no column", [&] { return DB_COLUMNPOS(user, table, "NONE", &value); },
       "Error in \"DB_ColumnPos\"."},
  };
  for (const OutOfRange& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(), (EntryList{c.entry}));
  }
  // It was 1 before the loop, so the refused call wrote the 0 itself: a failed lookup clears the
  // caller's variable.
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(value, 0);  // The position of no column.
}

// These calls work on a table definition found by name, not on a table handle, so no DB_OPENTABLE
// comes first. Wrong input is answered with 0 or an empty string and leaves no message.
TEST_F(RegistryTest, TheUncheckedFamilyAnswersWithoutEntries) {
  OpenPeople();
  const QXTABLEDEF def = DB_QXTABLEHANDLE("people");
  ASSERT_NE(def, 0);
  EXPECT_EQ(DB_QXTABLEHANDLE("NONE"), 0);
  EXPECT_EQ(DB_QXNUMCOLUMNS(def), 4);
  // A handle of 0, as returned for an unknown table, can be passed on and counts as a table
  // without columns.
  EXPECT_EQ(DB_QXNUMCOLUMNS(0), 0);
  EXPECT_EQ(DB_QXCOLPOS(user_, def, "price"), 3);
  EXPECT_EQ(DB_QXCOLPOS(user_, def, "NONE"), 0);
  char name[82] = "x";
  DB_QXCOLNAME(def, 2, name);
  EXPECT_STREQ(name, "NAME");
  // The buffer still holds "NAME" from the call before, so an empty string shows that an
  // out-of-range position clears it.
  DB_QXCOLNAME(def, 5, name);
  EXPECT_STREQ(name, "");
  DB_QXQUALIFIEDCOLNAME(def, 1, name);
  EXPECT_STREQ(name, "PEOPLE.ID");
  DB_QXQUALIFIEDCOLNAME(def, 0, name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(DB_QXCOLWIDTH(def, 3), 8);
  EXPECT_EQ(DB_QXCOLDECIMALS(def, 3), 2);
  EXPECT_EQ(DB_QXCOLTYPE(user_, def, 4), QXType_Date);
  EXPECT_EQ(DB_QXCOLWIDTH(def, 9), 0);
  EXPECT_EQ(DB_QXCOLTYPE(user_, def, 0), 0);
  // Taken once at the end, this covers all the wrong names, positions and handles above.
  EXPECT_TRUE(TakeEntries().empty());
}

// Both sessions hold the table open, but just the other session's handle blocks the drop. Once
// that one is closed, the drop goes through although the caller's own handle is still open, and
// closes it.
TEST_F(RegistryTest, DroppingATableAnotherSessionHoldsOpenIsRefused) {
  OpenPeople();
  ASSERT_EQ(DB_LOADCATALOG(other_, "S", CatalogFile().c_str()), 1);
  const QXTABLE theirs = DB_OPENTABLE(other_, "PEOPLE");
  const QXTABLE mine = DB_OPENTABLE(user_, "PEOPLE");
  ASSERT_NE(theirs, 0);
  ASSERT_NE(mine, 0);
  EXPECT_EQ(DB_DROPTABLE(user_, "PEOPLE"), 0);
  EXPECT_EQ(TakeEntries(), (EntryList{"Table \"PEOPLE\" is open in another session and cannot be "
                                      "dropped.",
                                      "Error in \"DB_DropTable\"."}));
  // The refused drop must leave the other session's handle working, with all three rows.
  EXPECT_EQ(Names(other_, theirs).size(), 3u);
  ASSERT_EQ(DB_CLOSETABLE(other_, theirs), 1);
  ASSERT_EQ(DB_DROPTABLE(user_, "PEOPLE"), 1) << Entries();
  EXPECT_EQ(DB_CLOSETABLE(user_, mine), 0);  // Closed by the drop.
  int16_t kind = 0;
  EXPECT_EQ(DB_TABLETYPE(user_, "PEOPLE", &kind), 0);
  EXPECT_EQ(DB_DROPTABLE(user_, "PEOPLE"), 0);
  EXPECT_EQ(TakeEntries(),
            (EntryList{"Error in \"DB_CloseTable\" - invalid table handle or table is not open.",
                       "The table \"PEOPLE\" does not exist in any loaded catalog.",
                       "Error in \"DB_DropTable\"."}));
  EXPECT_TRUE(std::filesystem::exists(dir_.file("PEOPLE.DBF")));  // A base table's files stay.
}

TEST_F(RegistryTest, ReindexRebuildsByteIdenticalIndexFiles) {
  OpenPeople();  // Builds both index files from the data file.
  // The files are read before the table is opened, as the reference to compare with after the
  // reindex.
  const std::string primary = quil::test::ReadFile(dir_.file("PE001.NDX"));
  const std::string by_name = quil::test::ReadFile(dir_.file("PE002.NDX"));
  const QXTABLE table = DB_OPENTABLE(user_, "PEOPLE");
  ASSERT_NE(table, 0) << Entries();
  ASSERT_EQ(DB_SETORDER(user_, table, "NAME"), 1) << Entries();
  ASSERT_EQ(DB_REINDEX(user_, table), 1) << Entries();
  EXPECT_EQ(Names(user_, table), (std::vector<std::string>{"Anna", "Bert", "Carl"}));
  // The table is closed before the files are read again, so the comparison is made on files the
  // handle no longer holds open.
  ASSERT_EQ(DB_CLOSETABLE(user_, table), 1);
  EXPECT_EQ(quil::test::ReadFile(dir_.file("PE001.NDX")), primary);
  EXPECT_EQ(quil::test::ReadFile(dir_.file("PE002.NDX")), by_name);
  EXPECT_EQ(DB_REINDEX(user_, table), 0);
  EXPECT_EQ(TakeEntries(),
            (EntryList{"Error in \"DB_Reindex\" - invalid table handle or table is not open."}));
}

// Packs a table of four records down to two and checks the outcome twice: through the engine, then
// in the files themselves with the storage classes, which would show a wrong record number or
// leftover bytes.
TEST_F(RegistryTest, PackRemovesDeletedRowsKeepsTheOrderAndRebuildsTheIndexes) {
  OpenPeople();
  PutRows("PEOPLE", {{{"ID", "4"}, {"NAME", "Dora"}, {"PRICE", "4"}, {"BORN", ""}}});
  // The engine lets go of the files first, because the block below changes the data file directly.
  Unload();
  {
    storage::DbfTable file;  // Rows 1 (Bert) and 3 (Carl) are marked deleted.
    // Init takes the path without its extension; the file opened is PEOPLE.DBF.
    ASSERT_TRUE(file.Init(dir_.file("PEOPLE")).ok());
    ASSERT_TRUE(file.Open().ok());
    for (int record : {1, 3}) {
      ASSERT_TRUE(file.GoRecord(record).ok());
      ASSERT_TRUE(file.DeleteCurrent().ok());
    }
    ASSERT_TRUE(file.Close().ok());
  }
  // The fourth row and the deletion marks went into the data file alone, so the old index files no
  // longer match it; removing them makes the next Open build new ones.
  std::filesystem::remove(dir_.file("PE001.NDX"));
  std::filesystem::remove(dir_.file("PE002.NDX"));
  ASSERT_EQ(Open(), 1) << Entries();
  const QXTABLE table = DB_OPENTABLE(user_, "PEOPLE");
  ASSERT_NE(table, 0) << Entries();
  int32_t count = 0;
  ASSERT_EQ(DB_GETNUMROWS(user_, table, &count), 1);
  // Rows marked as deleted still count until the pack: two live and two deleted make 4.
  EXPECT_EQ(count, 4);
  ASSERT_EQ(DB_PACK(user_, table), 1) << Entries();
  ASSERT_EQ(DB_GETNUMROWS(user_, table, &count), 1);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(DB_SETORDER(user_, table, "NAME"), 1) << Entries();
  EXPECT_EQ(Names(user_, table), (std::vector<std::string>{"Anna", "Dora"}));
  ASSERT_EQ(DB_CLOSETABLE(user_, table), 1);

  // Opened after DB_CLOSETABLE, so it reads what the pack left on disk.
  storage::DbfTable file;
  ASSERT_TRUE(file.Init(dir_.file("PEOPLE")).ok());
  ASSERT_TRUE(file.Open().ok());
  ASSERT_EQ(file.known_count(), 2u);
  ASSERT_TRUE(file.GoRecord(1).ok());
  EXPECT_EQ(file.GetDisplay("NAME"), "Anna");  // The survivors keep their order.
  ASSERT_TRUE(file.GoRecord(2).ok());
  EXPECT_EQ(file.GetDisplay("NAME"), "Dora");
  // The file must really have become shorter: the header, two records and one closing byte, with
  // nothing left of the two records removed.
  EXPECT_EQ(std::filesystem::file_size(dir_.file("PEOPLE.DBF")),
            file.header_length() + 2u * file.record_length() + 1u);
  const quil::test::IndexWalk walk = quil::test::CheckNdx(dir_.file("PE002.NDX"));
  ASSERT_EQ(walk.problem, "");
  ASSERT_EQ(walk.entries.size(), 2u);
  // The index lists Anna, then Dora, under their new record numbers. Before the pack they were
  // records 2 and 4, so 1 and 2 show that the index was built from the packed file.
  EXPECT_EQ(walk.entries[0].record, 1u);
  EXPECT_EQ(walk.entries[1].record, 2u);
}

}  // namespace
}  // namespace quil::catalog
