// The plan of a catalog opening (QUIL_CATALOGPLAN) and the sessions that
// read only (QUIL_SETREADONLY): the plan says what an opening would do --
// with the values a restructure would change counted and the first it
// could not convert named -- and changes no file; a session that reads only
// opens a catalog that needs no work, reads it, and writes nothing, and
// refuses one that needs work with the plan in its report.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "tests/engine/catalog/catalog_open_fixture.h"
#include "tests/support/file_snapshot.h"

namespace quil::catalog {
namespace {

using quil::test::FileSnapshot;
using test::CatalogOpenTest;
using test::ColumnSpec;
using test::TableSpec;
using Lines = std::vector<std::string>;

TableSpec Items(std::int16_t name_width = 10) {
  TableSpec table;
  table.name = "ITEMS";
  table.file = "ITEMS.DBF";
  table.index = "IT";
  table.columns = {{"ID", QXType_Numeric, 4, 0, "", 1},
                   {"NAME", QXType_Character, name_width, 0, "", 2},
                   {"SEQ", QXType_AutoKey, 6, 0, "", 3}};
  table.primary_key = "ID";
  table.indexes = {"NAME"};
  return table;
}

class CatalogPlanTest : public CatalogOpenTest {
 protected:
  static std::vector<Row> ThreeRows() {
    return {{{"ID", "1"}, {"NAME", "Ant"}, {"SEQ", "1"}},
            {{"ID", "2"}, {"NAME", "Bumblebee"}, {"SEQ", "2"}},
            {{"ID", "3"}, {"NAME", "Cricket"}, {"SEQ", "3"}}};
  }

  // The catalog written and opened once, with `rows` and index files built
  // for them; then unloaded.
  void MakeItems(const std::vector<Row>& rows = ThreeRows()) {
    WriteCatalog({Items()});
    ASSERT_EQ(Open(), 1) << Entries();
    PutRows("ITEMS", rows);
    Unload();
    for (const char* index : {"IT001.NDX", "IT002.NDX"})
      std::filesystem::remove(dir_.file(index));
    ASSERT_EQ(Open(), 1) << Entries();
    Unload();
  }

  // The plan of the loaded catalog, split into its lines; "needs work" is
  // the out-argument. Fails the test when the call fails.
  Lines Plan(bool* needs_work = nullptr) {
    char text[4096] = "?";
    int16_t flag = 7;
    const int32_t length = QUIL_CATALOGPLAN(user_, "S", text, sizeof text, &flag);
    EXPECT_GE(length, 0) << Entries();
    EXPECT_EQ(static_cast<std::size_t>(length), std::string(text).size());
    if (needs_work != nullptr) *needs_work = flag == 1;
    Lines lines;
    std::string all = text;
    for (std::size_t at = 0; !all.empty() && at <= all.size();) {
      const std::size_t end = std::min(all.find("\r\n", at), all.size());
      lines.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  std::string File(const char* name) const { return dir_.file(name); }
};

TEST_F(CatalogPlanTest, SaysWhatAnOpeningWouldDoAndChangesNothing) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::function<void()> change;
    bool needs_work;
    Lines lines;
  };
  const std::vector<Row> kThree = ThreeRows();
  // One row, so that its value decides.
  const std::vector<Row> kOne = {{{"ID", "1"}, {"NAME", "Ant"}, {"SEQ", "1"}}};
  const std::string sco = File("S.sco");
  const std::string dbf = File("ITEMS.DBF");
  const Case kCases[] = {
      {"nothing changed", kThree, [] {}, false, {}},
      {"a column narrowed",
       kThree,
       [this] { WriteCatalog({Items(4)}); },
       true,
       {"Table \"ITEMS\" - its columns changed since the catalog was last opened: its 3 rows "
        "are copied into a new data file \"" +
            dbf + "\".",
        "  Column \"NAME\": Character 10 becomes Character 4; 2 of 3 values change.",
        "Table \"ITEMS\" - its index files are built again from the data file.",
        "Catalog \"S\" - the backup copy \"" + sco + "\" is written again from the catalog file."}},
      {"a column that cannot be converted",
       kOne,
       [this] {
         TableSpec changed = Items();
         changed.columns[1] = {"NAME", QXType_Numeric, 6, 0, "", 2};
         WriteCatalog({changed});
       },
       true,
       {"Table \"ITEMS\" - its columns changed since the catalog was last opened: its 1 rows "
        "are copied into a new data file \"" +
            dbf + "\".",
        "  Column \"NAME\": Character 10 becomes Numeric 6; 0 of 1 values change.",
        "  The copy would stop at row 1, column \"NAME\" (\"Ant\"): Data is not a valid numeric "
        "value. The opening would then change nothing.",
        "Table \"ITEMS\" - its index files are built again from the data file.",
        "Catalog \"S\" - the backup copy \"" + sco + "\" is written again from the catalog file."}},
      {"the data file gone",
       kThree,
       [&] {
         for (const char* name : {"ITEMS.DBF", "ITEMS.DBB"})
           std::filesystem::remove(dir_.file(name));
       },
       true,
       {"Table \"ITEMS\" - the data file \"" + dbf + "\" is missing: an empty one is made."}},
      {"an index file gone",
       kThree,
       [&] { std::filesystem::remove(dir_.file("IT002.NDX")); },
       true,
       {"Table \"ITEMS\" - the index file \"" + File("IT002.NDX") +
        "\" is missing: it is built from the data file."}},
      {"the backup copy gone",
       kThree,
       [&] { std::filesystem::remove(sco); },
       true,
       {"Table \"ITEMS\" - the data file \"" + dbf +
            "\" is not in the backup copy; it already has the catalog's layout and is kept as "
            "it is.",
        "Table \"ITEMS\" - its index files are built again from the data file.",
        "Catalog \"S\" - the backup copy \"" + sco +
            "\" is missing: it is made from the "
            "catalog file."}},
      {"the catalog file written again unchanged",
       kThree,
       [this] {
         WriteCatalog({Items()});
         std::filesystem::last_write_time(
             CatalogFile(),
             std::filesystem::last_write_time(CatalogFile()) - std::chrono::hours(1));
       },
       false,
       {"Catalog \"S\" - the backup copy \"" + sco + "\" is written again from the catalog file."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    MakeItems(c.rows);
    c.change();
    const FileSnapshot before = FileSnapshot::Of(dir_.path());
    ASSERT_EQ(DB_LOADCATALOG(user_, "S", CatalogFile().c_str()), 1) << Entries();
    bool needs_work = !c.needs_work;
    EXPECT_EQ(Plan(&needs_work), c.lines);
    EXPECT_EQ(needs_work, c.needs_work);
    const FileSnapshot after = FileSnapshot::Of(dir_.path());
    EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
    EXPECT_FALSE(Loaded().open());
    Unload();
  }
}

TEST_F(CatalogPlanTest, AnOpenCatalogHasNothingLeftToDoAndAnUnknownOneIsRefused) {
  MakeItems();
  ASSERT_EQ(Open(), 1) << Entries();
  EXPECT_EQ(Plan(), Lines{});
  char text[16] = "?";
  EXPECT_EQ(QUIL_CATALOGPLAN(user_, "NOPE", text, sizeof text, nullptr), -1);
  EXPECT_EQ(TakeEntries(), (std::vector<std::string>{"Catalog \"NOPE\" has not been loaded."}));
}

// A session that reads only opens a catalog that needs no work, reads its
// rows and changes no byte, also when its backup copy is out of date; every
// write it tries is refused.
TEST_F(CatalogPlanTest, AReadingSessionReadsAndWritesNothing) {
  MakeItems();
  // Written again an hour ago: the backup copy's stamp differs.
  WriteCatalog({Items()});
  std::filesystem::last_write_time(
      CatalogFile(), std::filesystem::last_write_time(CatalogFile()) - std::chrono::hours(1));
  const FileSnapshot before = FileSnapshot::Of(dir_.path(), /*with_log=*/true);
  ASSERT_EQ(QUIL_SETREADONLY(user_, 1), 1);
  ASSERT_EQ(Open(), 1) << Entries();
  const QXTABLE table = DB_OPENTABLE(user_, "ITEMS");
  ASSERT_NE(table, 0) << Entries();
  std::vector<std::string> names;
  uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROWWHERE(user_, table, "ID > 1", &found), 1);
  while (found != 0) {
    char name[16] = "";
    ASSERT_EQ(DB_GETTEXT(user_, table, "NAME", name), 1);
    names.emplace_back(name);
    ASSERT_EQ(DB_GETNEXTROWWHERE(user_, table, &found), 1);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Bumblebee", "Cricket"}));
  EXPECT_EQ(DB_ADDROW(user_, table, "ID = 9, NAME = ^x^"), 0);
  EXPECT_EQ(DB_DELETEROWS(user_, table, "ID = 1"), 0);
  EXPECT_EQ(DB_REINDEX(user_, table), 0);
  TakeEntries();
  EXPECT_EQ(DB_CLOSETABLE(user_, table), 1);
  Unload();
  const FileSnapshot after = FileSnapshot::Of(dir_.path(), /*with_log=*/true);
  EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
}

// A catalog that needs work is not opened: the report says why, lists the
// work, and no file changes; the same session opens it once it may write.
TEST_F(CatalogPlanTest, AReadingSessionRefusesACatalogThatNeedsWork) {
  MakeItems();
  std::filesystem::remove(dir_.file("IT002.NDX"));
  const FileSnapshot before = FileSnapshot::Of(dir_.path());
  ASSERT_EQ(QUIL_SETREADONLY(user_, 1), 1);
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(TakeEntries(),
            (std::vector<std::string>{
                "Catalog \"S\" cannot be opened for reading only: its files need work first.",
                "Table \"ITEMS\" - the index file \"" + File("IT002.NDX") +
                    "\" is missing: it is built from the data file.",
                "Could not open the catalog \"S\"."}));
  EXPECT_FALSE(Loaded().open());
  const FileSnapshot after = FileSnapshot::Of(dir_.path());
  EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
  // A table of a catalog that is open builds no missing index either.
  ASSERT_EQ(QUIL_SETREADONLY(user_, 0), 1);
  ASSERT_EQ(DB_OPENCATALOG(user_, "S"), 1) << Entries();
  EXPECT_TRUE(std::filesystem::exists(dir_.file("IT002.NDX")));
}

}  // namespace
}  // namespace quil::catalog
