// quil demo: the support desk's and the request client's catalogs as the
// programs rely on them, made from the schema texts in data/, filled with
// the same rows on every run. The catalogs are read back through the
// engine's C interface, as the desk and the client read them.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quilbase.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_session.h"
#include "tests/tools/quil/demo_fixture.h"

namespace quil::test {
namespace {

namespace fs = std::filesystem;

// A session with both demo catalogs of a copy of the demo database loaded
// and open.
class DemoCatalogs {
 public:
  explicit DemoCatalogs(const fs::path& directory) {
    for (const auto& [name, file] :
         {std::pair{"srvca11", "srvca11.SC"}, {"summona", "summona.sc"}}) {
      EXPECT_EQ(DB_LOADCATALOG(user_, name, (directory / file).c_str()), 1)
          << testing::PrintToString(DeliveredReports::Take());
      EXPECT_EQ(DB_OPENCATALOG(user_, name), 1) << testing::PrintToString(DeliveredReports::Take());
    }
  }
  DemoCatalogs(const DemoCatalogs&) = delete;
  DemoCatalogs& operator=(const DemoCatalogs&) = delete;

  QXUSER user() const { return user_; }

  QXTABLE Open(const char* table) {
    const QXTABLE handle = DB_OPENTABLE(user_, table);
    EXPECT_NE(handle, 0) << table << ": " << testing::PrintToString(DeliveredReports::Take());
    return handle;
  }

  std::string ColumnName(QXTABLE table, int16_t position) {
    char name[41] = "";
    DB_COLUMNNAME(user_, table, position, name);
    return name;
  }

  // The named columns of every row, in the table's order.
  std::vector<std::vector<std::string>> Rows(QXTABLE table,
                                             const std::vector<const char*>& columns) {
    std::vector<std::vector<std::string>> rows;
    uint8_t found = 0;
    for (DB_GETFIRSTROW(user_, table, &found); found != 0; DB_GETNEXTROW(user_, table, &found)) {
      std::vector<std::string> row;
      for (const char* column : columns) {
        int16_t length = 0;
        DB_GETTEXTLENGTH(user_, table, column, &length);
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        EXPECT_EQ(DB_GETTEXT(user_, table, column, text.data()), 1) << column;
        row.push_back(text.c_str());
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  TestSession session_{"DEMOTEST", Delivery::kReported};
  QXUSER user_ = session_.user();
};

TEST(QuilDemo, TablesHaveTheColumnsTheProgramsUseInTheirPositions) {
  TempDir dir;
  CopyDemoDatabase(dir.path());
  DemoCatalogs catalogs(dir.path());
  // The request and history tables share their first twelve columns, in
  // the positions the table viewers title; the other windows address their
  // tables' columns by position too.
  const std::vector<const char*> kRequest = {
      "type",   "type_lb", "descrip",   "orign",         "date",           "assigned",
      "number", "urgency", "completed", "assigned_date", "completed_date", "fix"};
  struct Case {
    const char* table;
    std::vector<const char*> columns;  // From position 1 on.
  };
  const Case kCases[] = {
      {"srvca", kRequest},
      {"history", kRequest},
      {"sware", {"sware_name"}},
      {"hware", {"hware_name"}},
      {"contact", {"name", "phone", "fax", "bbs"}},
      {"equip", {"id_num", "name", "ss_num", "date"}},
      {"later", {"problem", "name", "catagory"}},
      {"catagory", {"name"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.table);
    const QXTABLE table = catalogs.Open(c.table);
    ASSERT_NE(table, 0);
    ASSERT_GE(DB_NUMCOLUMNS(catalogs.user(), table), static_cast<int16_t>(c.columns.size()));
    for (std::size_t i = 0; i < c.columns.size(); ++i)
      EXPECT_EQ(catalogs.ColumnName(table, static_cast<int16_t>(i + 1)), c.columns[i]);
  }
}

TEST(QuilDemo, RequestsNameCategoriesOfTheirTypesList) {
  TempDir dir;
  CopyDemoDatabase(dir.path());
  DemoCatalogs catalogs(dir.path());
  std::set<std::string> software, hardware;
  for (const auto& row : catalogs.Rows(catalogs.Open("sware"), {"sware_name"}))
    software.insert(row[0]);
  for (const auto& row : catalogs.Rows(catalogs.Open("hware"), {"hware_name"}))
    hardware.insert(row[0]);
  std::set<std::string> client;
  for (const auto& row : catalogs.Rows(catalogs.Open("catagory"), {"name"}))
    client.insert(row[0]);
  std::set<std::string> both = software;
  both.insert(hardware.begin(), hardware.end());
  EXPECT_EQ(client, both) << "the client offers the desk's categories";
  for (const char* table : {"srvca", "history"}) {
    SCOPED_TRACE(table);
    const auto rows = catalogs.Rows(catalogs.Open(table),
                                    {"type", "type_lb", "number", "completed", "completed_date"});
    EXPECT_GE(rows.size(), 100u);
    std::set<std::string> numbers;
    for (const auto& row : rows) {
      SCOPED_TRACE(row[2]);
      ASSERT_TRUE(row[0] == "Software" || row[0] == "Hardware") << row[0];
      EXPECT_TRUE((row[0] == "Software" ? software : hardware).contains(row[1])) << row[1];
      EXPECT_TRUE(numbers.insert(row[2]).second) << "request numbers are unique";
      // A finished request has its completion date, an open one none.
      EXPECT_EQ(row[3] == "Yes", !row[4].empty()) << row[3] << " " << row[4];
    }
    if (std::string(table) == "history") {
      for (const auto& row : rows)
        EXPECT_EQ(row[3], "Yes");
    }
  }
}

// The listing the engine writes for a catalog, read back.
std::string SchemaListing(QXUSER user, const char* catalog, const fs::path& file) {
  EXPECT_EQ(DB_WRITESCHEMATEXTFILE(user, catalog, file.c_str()), 1);
  return ReadFile(file);
}

// A schema text in data/ without its optional lines: the engine's listing
// of the catalog it defines.
std::string WithoutOptionalLines(const std::string& text) {
  static const char* const kOptional[] = {"   Index Name ",          "   Format ",
                                          "   Character Overflows ", "   Numeric Overflows ",
                                          "   Conversion Errors ",   "   Column Ids "};
  std::string out;
  std::size_t start = 0;
  bool last_empty = false;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end - start);
    start = end == std::string::npos ? text.size() : end + 2;
    bool optional = false;
    for (const char* prefix : kOptional)
      optional = optional || line.starts_with(prefix);
    if (optional || (line.empty() && last_empty)) continue;
    last_empty = line.empty();
    out += line + "\r\n";
  }
  return out;
}

TEST(QuilDemo, CatalogsAreTheSchemaTextsInData) {
  TempDir dir;
  CopyDemoDatabase(dir.path());
  DemoCatalogs catalogs(dir.path());
  struct Case {
    const char* catalog;
    const char* schema;
  };
  for (const Case& c :
       {Case{"srvca11", "srvca11.schema.txt"}, Case{"summona", "summona.schema.txt"}}) {
    SCOPED_TRACE(c.catalog);
    const std::string listing =
        SchemaListing(catalogs.user(), c.catalog, dir.path() / "listing.txt");
    const std::string text = ReadFile(fs::path(QUIL_DATA_DIR) / c.schema);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(listing, WithoutOptionalLines(text));
  }
}

// What `quil schema --full` prints of a demo catalog is its schema text in
// data/ (with the terminal's line ends), so `quil create --from` of either
// makes the same catalog file.
TEST(QuilDemo, FullSchemaIsTheSchemaTextInData) {
  for (const char* name : {"srvca11", "summona"}) {
    SCOPED_TRACE(name);
    const QuilRun run = RunQuil("schema --full " + (DemoDatabase() / name).string());
    EXPECT_EQ(run.status, 0);
    std::string text = ReadFile(fs::path(QUIL_DATA_DIR) / (std::string(name) + ".schema.txt"));
    std::erase(text, '\r');
    EXPECT_EQ(run.out, text);
  }
}

// Every file of a directory but the commit log (its salt is new in every
// run); the date of last update in a data file's header is the day it was
// written, so it is left out.
std::map<std::string, std::string> FilesWithoutUpdateDates(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename() == ".qxlog") continue;
    std::string bytes = ReadFile(entry.path());
    if (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf")
      bytes.replace(1, 3, "---");
    files[entry.path().filename().string()] = bytes;
  }
  return files;
}

TEST(QuilDemo, MakesTheSameFilesOnEveryRun) {
  TempDir dir;
  const QuilRun run = RunQuil("demo " + dir.file("again"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "Made the catalogs \"srvca11\" (" + dir.file("again") +
                         "/srvca11.SC) and \"summona\" (" + dir.file("again") + "/summona.sc).\n");
  EXPECT_TRUE(FilesWithoutUpdateDates(dir.path() / "again") ==
              FilesWithoutUpdateDates(DemoDatabase()));
}

TEST(QuilDemo, RefusesADirectoryThatHoldsTheCatalogsAndChangesNothing) {
  TempDir dir;
  CopyDemoDatabase(dir.path());
  const FileStates before = FileStates::Of(dir.path());
  const QuilRun run = RunQuil("demo " + dir.path().string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "quil: Catalog file \"" + dir.file("srvca11.SC") + "\" already exists.\n");
  EXPECT_TRUE(FileStates::Of(dir.path()) == before);
}

TEST(QuilDemo, RefusesADirectoryTooLongForTheEnginesFileNamesAndMakesNothing) {
  TempDir dir;
  // "/tmp/qt.XXXXXX/" is 15 characters; with 54 more the directory has 69,
  // one more than the 68 that leave room for a 12-character file name.
  const std::string deep = dir.file(std::string(53, 'd'));
  const QuilRun run = RunQuil("demo " + deep);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "quil demo: the directory \"" + deep +
                         "/\" has 69 characters; the engine's file names have at most 80 with "
                         "their directory, and a catalog's files have names of up to 12, so its "
                         "directory may have at most 68 (its final \"/\" included). Nothing was "
                         "made.\n");
  EXPECT_FALSE(fs::exists(deep));
}

TEST(QuilDemo, AFailurePartWayTakesBackWhatItMade) {
  TempDir dir;
  // The request client's schema text is missing: the desk's catalog is
  // made first, and must go again.
  fs::create_directory(dir.path() / "schemas");
  fs::copy_file(fs::path(QUIL_DATA_DIR) / "srvca11.schema.txt",
                dir.path() / "schemas" / "srvca11.schema.txt");
  struct Case {
    const char* name;
    bool existed;
  };
  for (const Case c : {Case{"new", false}, Case{"old", true}, Case{"new/and/deeper", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir.path() / c.name;
    if (c.existed) {
      fs::create_directory(target);
      std::ofstream(target / "notes.txt") << "kept\n";
    }
    const QuilRun run = RunQuil("demo --schemas " + dir.file("schemas") + " " + target.string());
    EXPECT_EQ(run.status, 1) << run.out;
    if (!c.existed) {
      // Nothing of the path it made is left.
      EXPECT_FALSE(fs::exists(dir.path() / "new"));
      continue;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(target))
      left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
  }
}

TEST(QuilDemo, ItsCatalogsPassTheCheck) {
  const QuilRun srvca11 = RunQuil("check " + (DemoDatabase() / "srvca11.SC").string());
  EXPECT_EQ(srvca11.status, 0);
  EXPECT_EQ(srvca11.out, "No faults in the files of 7 tables.\n");
  const QuilRun summona = RunQuil("check " + (DemoDatabase() / "summona.sc").string());
  EXPECT_EQ(summona.status, 0);
  EXPECT_EQ(summona.out, "No faults in the files of 1 table.\n");
}

}  // namespace
}  // namespace quil::test
