// The work a catalog's files may need -- a restructure after its definition
// changed, a data or index file gone, a backup copy gone -- is done by
// `quil upgrade` alone, after it showed the plan and kept copies of the
// files: every other command changes no byte and says what is needed, and
// `quil create` does not take over files that are there already.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_snapshot.h"
#include "tests/tools/quil/quil_fixture.h"

namespace quil::test {
namespace {

// The shop's schema with the customers' names 3 characters wide.
std::string NarrowNames() {
  std::string schema = kShopSchema;
  const std::string from = "Character  12  Default \"nobody\"";
  schema.replace(schema.find(from), from.size(), "Character  3   Default \"nob\"");
  return schema;
}

class CatalogWorkTest : public QuilCommandTest {
 protected:
  // Writes the shop's catalog file anew from `schema`, as a program writing
  // a changed catalog would: its files stay as they are.
  void ChangeCatalog(const std::string& schema) {
    std::filesystem::create_directory(File("next"));
    QuilOk("create next/shop.sc --from -", schema);
    std::filesystem::copy_file(File("next/shop.sc"), File("shop.sc"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(File("next"));
  }

  // Every file of the directory but the tests' own.
  FileSnapshot Files() {
    FileSnapshot snapshot = FileSnapshot::Of(dir_.path());
    for (const char* own : {"stdin.txt", "stderr.txt", "cust.txt"})
      snapshot.files.erase(own);
    return snapshot;
  }
};

// The opening's work, as quil lists it under "needs work".
std::string Work(const std::string& line) {
  return "\n  " + line + "\n";
}

TEST_F(CatalogWorkTest, CommandsChangeNoByteOfACatalogThatNeedsWorkAndSayWhatItNeeds) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string work;  // One line of the plan that must be shown.
  };
  const std::string dir = dir_.path().string();
  const Case kCases[] = {
      {"a column narrowed", [this] { ChangeCatalog(NarrowNames()); },
       "  Column \"Name\": Character 12 becomes Character 3; 3 of 3 values change."},
      {"the data file gone",
       [this] {
         for (const char* name : {"CUST.DBF", "CUST.DBB"})
           std::filesystem::remove(File(name));
       },
       "Table \"Customer\" - the data file \"" + dir +
           "/CUST.DBF\" is missing: an empty one is "
           "made."},
      {"an index file gone", [this] { std::filesystem::remove(File("CUST002.NDX")); },
       "Table \"Customer\" - the index file \"" + dir +
           "/CUST002.NDX\" is missing: it is built from the data file."},
      {"the backup copy gone", [this] { std::filesystem::remove(File("shop.sco")); },
       "Table \"Customer\" - the data file \"" + dir +
           "/CUST.DBF\" is not in the backup copy; it already has the catalog's layout and is "
           "kept as it is."},
  };
  const char* const kCommands[] = {"tables shop.sc",
                                   "show shop.sc Customer",
                                   "export shop.sc Customer -",
                                   "do shop.sc \"DELETE Customer\"",
                                   "import shop.sc Customer cust.txt --delimited",
                                   "reindex shop.sc Customer",
                                   "report shop.sc Customer -o report.pdf"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      std::filesystem::remove_all(entry.path());
    MakeShop();
    c.change();
    const FileSnapshot before = Files();
    for (const char* command : kCommands) {
      SCOPED_TRACE(command);
      const QuilRun run = Quil(command);
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(
          run.err.starts_with("quil: catalog \"SHOP\" needs work before it can be used; "
                              "nothing was changed:\n"))
          << run.err;
      EXPECT_NE(run.err.find(Work(c.work)), std::string::npos) << run.err;
      EXPECT_TRUE(
          run.err.ends_with("Run `quil upgrade shop.sc` to see what the work does and to "
                            "apply it (a copy of every file it rewrites is kept).\n"))
          << run.err;
    }
    // The schema text is the catalog file's alone: it is printed.
    EXPECT_EQ(Quil("schema shop.sc").status, 0);
    const QuilRun check = Quil("check shop.sc");
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("shop.sc: the catalog needs work before it can be used (`quil "
                             "upgrade` shows and does it):\n"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find(Work(c.work)), std::string::npos) << check.out;
    const FileSnapshot after = Files();
    EXPECT_EQ(after, before) << FileSnapshot::Diff(before, after);
  }
}

// upgrade shows the plan and does nothing unless asked; with --yes it keeps
// a copy of every file and then does the work.
TEST_F(CatalogWorkTest, UpgradeShowsThePlanKeepsCopiesAndDoesTheWorkWhenAsked) {
  MakeShop();
  ChangeCatalog(NarrowNames());
  const FileSnapshot before = Files();
  const QuilRun asked = Quil("upgrade shop.sc");
  EXPECT_EQ(asked.status, 1);
  EXPECT_TRUE(
      asked.out.starts_with("Opening catalog \"SHOP\" will do this:\n  Table \"Customer\" "
                            "- its columns changed since the catalog was last opened: its "
                            "3 rows are copied into a new data file"))
      << asked.out;
  EXPECT_EQ(asked.err,
            "quil upgrade: nothing was changed; run it with --yes to do the work without being "
            "asked.\n");
  EXPECT_EQ(Files(), before);

  const QuilRun done = Quil("upgrade --yes shop.sc");
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.err, "");
  std::filesystem::path kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    if (entry.path().filename().string().starts_with("shop.upgrade-")) kept = entry.path();
  }
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(done.out.find("Done. The files as they were are in \"" + kept.string() + "\".\n"),
            std::string::npos)
      << done.out;
  // Every file as it was, in the copy.
  const FileSnapshot copies = FileSnapshot::Of(kept);
  for (const auto& [name, bytes] : before.files) {
    ASSERT_TRUE(copies.files.contains(name)) << name;
    EXPECT_EQ(copies.files.at(name), bytes) << name;
  }
  EXPECT_EQ(QuilOk("show shop.sc Customer --columns Name --format csv"),
            "Name\r\nSmi\r\nM\xC3\xBCl\r\nJon\r\n");
  EXPECT_EQ(QuilOk("upgrade shop.sc"), "Catalog \"SHOP\" needs no work.\n");
  EXPECT_EQ(QuilOk("check shop.sc"), "No faults in the files of 2 tables.\n");
}

// A new catalog whose tables would use another catalog's files is not made;
// its first opening would have restructured them into its own layout.
TEST_F(CatalogWorkTest, CreateTakesOverExistingFilesOnlyWhenAsked) {
  MakeShop();
  const FileSnapshot before = Files();
  const QuilRun refused = Quil("create other.sc --from -", NarrowNames());
  EXPECT_EQ(refused.status, 1);
  const std::string dir = dir_.path().string();
  EXPECT_EQ(refused.err,
            "quil create: files the catalog's tables would use exist already: " + dir +
                "/CUST.DBF, " + dir + "/CUST.DBB, " + dir + "/CUST001.NDX, " + dir +
                "/CUST002.NDX, " + dir + "/ORDERS.DBF, " + dir + "/ORDERS.DBT, " + dir +
                "/ORDERS.DBB, " + dir + "/ORDER001.NDX, " + dir +
                "/ORDER002.NDX. Nothing was made. With --adopt the new catalog takes them over "
                "(its first opening reads them as its tables' files).\n");
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(QuilOk("show shop.sc Customer --columns Name --format csv"),
            "Name\r\nSmith\r\nM\xC3\xBCller\r\nJones\r\n");

  // Asked for, it adopts the files, which keep their rows as they are.
  std::filesystem::create_directory(File("twin"));
  for (const auto& [name, bytes] : before.files) {
    if (name != "shop.sc" && name != "shop.sco") WriteFile(File("twin/" + name), bytes);
  }
  QuilOk("create twin/twin.sc --adopt --from -", kShopSchema);
  EXPECT_EQ(QuilOk("show twin/twin.sc Customer --columns Id,Name --format csv"),
            "Id,Name\r\n1,Smith\r\n2,M\xC3\xBCller\r\n3,Jones\r\n");
}

}  // namespace
}  // namespace quil::test
