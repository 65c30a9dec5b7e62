// Catalog opening: the first opening makes every file, an unchanged catalog
// touches none, and a changed catalog restructures its tables -- keeping the
// data as the conversion rules and switches say, rebuilding the indexes and
// refreshing the backup -- or, when a value cannot be converted, changes
// nothing at all.
#include "catalog/catalog_open.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "include/quilbase.h"
#include "tests/engine/catalog/catalog_open_fixture.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/index_checker.h"
#include "tests/support/temp_dir.h"

namespace quil::catalog {
namespace {

using quil::test::FileSnapshot;
using test::CatalogOpenTest;
using test::ColumnSpec;
using test::TableSpec;
using Row = std::map<std::string, std::string>;

// Every file of a directory with its bytes and modification time.
std::map<std::string, std::pair<std::string, std::int64_t>> FilesAndTimes(
    const std::filesystem::path& dir) {
  std::map<std::string, std::pair<std::string, std::int64_t>> out;
  // The iteration order does not matter here: the map is keyed by bare file name, so two calls on
  // the same directory compare equal exactly when names, bytes and times all agree. A file added
  // or removed shows up as a missing key.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename() == ".qxlog") continue;  // The commit log: not a table's.
    struct stat info;
    ::stat(entry.path().c_str(), &info);
    // Bytes and time are kept together so that a file written again with the same contents still
    // counts as touched. Seconds and nanoseconds join into one 64-bit number: 5 s and 20 ns give
    // 5000000020.
    out[entry.path().filename().string()] = {
        quil::test::ReadFile(entry.path()),
        std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
  }
  return out;
}

// Bare file names of a directory, for comparing with a written-out list and for looking for
// leftovers. The commit log is left out, so a caller need not expect it.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename() == ".qxlog") continue;  // The commit log: not a table's.
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives its entries in no particular order, so an expected list can only
  // match after sorting. The order is by byte, upper case before lower case: "S.SC" comes before
  // "S.sco", and expected lists must be written that way.
  std::sort(names.begin(), names.end());
  return names;
}

// The key column shared by the tables here. It is 4 wide and numeric, so a stored "1" is read back
// right-aligned as "   1", which is why expected rows carry the blanks. The last value is the
// column's id, which ties a column to its earlier self across a catalog change.
const ColumnSpec kId{"ID", QXType_Numeric, 4, 0, "", 1};

// Fills a TableSpec from its parts. `format` packs two choices into one number: the data file's
// format in the low byte and the index format times 256. The overflow and conversion switches keep
// the TableSpec's own defaults; a test that needs others sets them on the result.
TableSpec MakeTable(std::string name, std::string file, std::string index, std::uint16_t format,
                    std::vector<ColumnSpec> columns, std::string primary_key,
                    std::vector<std::string> indexes = {}) {
  TableSpec table;
  table.name = std::move(name);
  table.file = std::move(file);
  table.index = std::move(index);
  table.format = format;
  table.columns = std::move(columns);
  table.primary_key = std::move(primary_key);
  table.indexes = std::move(indexes);
  return table;
}

// A table with one column for each kind of storage: plain fields, a memo, a Binary value and an
// AutoKey counter. Its primary key is indexed in CU001.NDX and NAME in CU002.NDX. Tests change the
// definition by position, so NAME must stay at columns[1].
TableSpec Customers() {
  return MakeTable("CUSTOMER", "CUST.DBF", "CU", QXFormat_dBase4 + 256 * QXIndex_NDX,
                   {kId,
                    {"NAME", QXType_Character, 20, 0, "", 2},
                    {"NOTES", QXType_Memo, 0, 0, "", 3},
                    {"PIC", QXType_Binary, 0, 0, "", 4},
                    {"SERIAL", QXType_AutoKey, 6, 0, "", 5}},
                   "ID", {"NAME"});
}

TEST_F(CatalogOpenTest, TheFirstOpeningMakesEveryFileAndTheBackup) {
  WriteCatalog({Customers()});
  ASSERT_EQ(Open(), 1) << Entries();
  // Besides the catalog S.SC and its backup copy S.sco, the one table accounts for five files: the
  // data file, one file each for memo and Binary values, and an index file each for the primary
  // key and NAME. The list is exact, so a leftover working file would fail here.
  EXPECT_EQ(Names(dir_.path()),
            (std::vector<std::string>{"CU001.NDX", "CU002.NDX", "CUST.DBB", "CUST.DBF", "CUST.DBT",
                                      "S.SC", "S.sco"}));
  EXPECT_EQ(quil::test::ReadFile(dir_.file("S.sco")), quil::test::ReadFile(CatalogFile()));
  EXPECT_EQ(std::filesystem::last_write_time(dir_.file("S.sco")) -
                    std::filesystem::last_write_time(CatalogFile()) <
                std::chrono::seconds(2),
            true);
  EXPECT_TRUE(Loaded().open());
  EXPECT_EQ(GetRows("CUSTOMER").size(), 0u);
  // An index of a table without rows must already be a well-formed file, not just an existing one.
  const quil::test::IndexWalk walk = quil::test::CheckNdx(dir_.file("CU001.NDX"));
  EXPECT_EQ(walk.problem, "");
}

TEST_F(CatalogOpenTest, AnUnchangedCatalogOpensWithoutTouchingAnyFile) {
  WriteCatalog({Customers()});
  ASSERT_EQ(Open(), 1) << Entries();
  // The row fills the memo and Binary columns too, so the comparison below covers those files with
  // contents in them.
  PutRows("CUSTOMER", {{{"ID", "1"}, {"NAME", "Anna"}, {"NOTES", "memo"}, {"PIC", "xy"}}});
  Unload();
  // Taken only after the catalog is unloaded, so that whatever adding the row or unloading writes
  // is already in the files. From here on, a difference can only come from the second opening.
  const auto before = FilesAndTimes(dir_.path());
  ASSERT_EQ(Open(), 1) << Entries();
  EXPECT_EQ(FilesAndTimes(dir_.path()), before);
}

// Without its backup copy the catalog adopts its own files: files already
// laid out as the catalog says stay byte for byte -- AutoKey counter, memo
// texts and Binary values with them -- and only the backup copy and the
// index files are written again. (A copy into a new file could not take
// the AutoKey values, and would start the counter again.)
TEST_F(CatalogOpenTest, AFileInTheCatalogsLayoutIsAdoptedAsItIsWhenTheBackupCopyIsGone) {
  WriteCatalog({Customers()});
  ASSERT_EQ(Open(), 1) << Entries();
  // SERIAL is given as 7 although this is the first row, so a value handed out afresh by a counter
  // that started again could not be mistaken for the kept one.
  PutRows("CUSTOMER",
          {{{"ID", "1"}, {"NAME", "Anna"}, {"NOTES", "memo"}, {"PIC", "xy"}, {"SERIAL", "7"}}});
  Unload();
  // Two separate losses: without S.sco there is nothing to compare the catalog with, and without
  // CU002.NDX one index has to be made from the data. CU001.NDX stays, so the checks below cover
  // both an index file that existed and one that did not.
  std::filesystem::remove(dir_.file("S.sco"));
  std::filesystem::remove(dir_.file("CU002.NDX"));
  // Only the data, memo and Binary files are remembered. The index files are expected to be
  // written again, so they are checked for soundness below and not for equal bytes.
  std::map<std::string, std::string> kept;
  for (const char* name : {"CUST.DBF", "CUST.DBT", "CUST.DBB"})
    kept[name] = quil::test::ReadFile(dir_.file(name));

  ASSERT_EQ(Open(), 1) << Entries();
  for (const auto& [name, bytes] : kept)
    EXPECT_EQ(quil::test::ReadFile(dir_.file(name)), bytes) << name;
  EXPECT_EQ(quil::test::ReadFile(dir_.file("S.sco")), quil::test::ReadFile(CatalogFile()));
  for (const char* index : {"CU001.NDX", "CU002.NDX"}) {
    EXPECT_EQ(quil::test::CheckNdx(dir_.file(index)).problem, "") << index;
  }
  const std::vector<Row> rows = GetRows("CUSTOMER");
  ASSERT_EQ(rows.size(), 1u);
  // The AutoKey column is 6 wide, so the 7 comes back behind five blanks.
  EXPECT_EQ(rows[0].at("SERIAL"), "     7");
  EXPECT_EQ(rows[0].at("PIC"), "xy");
}

TEST_F(CatalogOpenTest, ANewTableGetsAnEmptyDataFileAndTheOthersStayAsTheyWere) {
  WriteCatalog({Customers()});
  ASSERT_EQ(Open(), 1) << Entries();
  PutRows("CUSTOMER", {{{"ID", "1"}, {"NAME", "Anna"}}});
  Unload();
  const std::string customers = quil::test::ReadFile(dir_.file("CUST.DBF"));
  // The new table uses another data format and another index format than CUSTOMER, so both kinds
  // live in one catalog. The index format decides the extension: its first index file is
  // OR001.NTX, not OR001.NDX.
  const TableSpec orders =
      MakeTable("ORDERS", "ORD.DBF", "OR", QXFormat_dBase3 + 256 * QXIndex_NTX, {kId}, "ID");
  WriteCatalog({Customers(), orders});
  ASSERT_EQ(Open(), 1) << Entries();
  EXPECT_EQ(quil::test::ReadFile(dir_.file("CUST.DBF")), customers);
  EXPECT_TRUE(std::filesystem::exists(dir_.file("ORD.DBF")));
  EXPECT_TRUE(std::filesystem::exists(dir_.file("OR001.NTX")));
  EXPECT_EQ(GetRows("ORDERS").size(), 0u);
  EXPECT_EQ(quil::test::ReadFile(dir_.file("S.sco")), quil::test::ReadFile(CatalogFile()));
}

TEST_F(CatalogOpenTest, RenamingAColumnWithItsIdKeepsTheDataFileAndRefreshesTheBackup) {
  WriteCatalog({Customers()});
  ASSERT_EQ(Open(), 1) << Entries();
  PutRows("CUSTOMER", {{{"ID", "1"}, {"NAME", "Anna"}}});
  Unload();
  const std::string data = quil::test::ReadFile(dir_.file("CUST.DBF"));
  // Only the name changes: the column keeps its id 2, its type and its width, so the opening can
  // recognize it and has no data to convert. The index list must change with it, since an index
  // expression refers to columns by name.
  TableSpec renamed = Customers();
  renamed.columns[1].name = "FULLNAME";
  renamed.indexes = {"FULLNAME"};
  WriteCatalog({renamed});
  ASSERT_EQ(Open(), 1) << Entries();
  // The whole file is compared, header included, so neither the rows nor the description of the
  // columns may be rewritten for a rename.
  EXPECT_EQ(quil::test::ReadFile(dir_.file("CUST.DBF")), data);
  EXPECT_EQ(quil::test::ReadFile(dir_.file("S.sco")), quil::test::ReadFile(CatalogFile()));
}

// The fault this catches: a catalog written again within the two seconds
// of a file stamp passes for unchanged, and its data is read through the
// new definition without being restructured.
TEST_F(CatalogOpenTest, ACatalogRewrittenWithinTheSameTwoSecondsIsStillRestructured) {
  WriteCatalog({Customers()});
  ASSERT_EQ(Open(), 1) << Entries();
  PutRows("CUSTOMER", {{{"ID", "7"}, {"NAME", "Anna"}}});
  Unload();
  TableSpec wider = Customers();
  wider.columns[1].width = 30;
  WriteCatalog({wider});
  // Gives the catalog file exactly the stamp of its backup copy, so the times say "unchanged"
  // while the contents differ (NAME is 20 wide in one, 30 in the other). The opening must notice
  // the change from the contents. This has to come after WriteCatalog, which sets a new time.
  std::filesystem::last_write_time(CatalogFile(),
                                   std::filesystem::last_write_time(dir_.file("S.sco")));
  ASSERT_EQ(Open(), 1) << Entries();
  EXPECT_EQ(GetRows("CUSTOMER").at(0).at("NAME"), "Anna");
  // The data file is opened directly, without the catalog, because the rows read above pass
  // through the new definition and would not prove that the file itself was changed. Columns count
  // from 1 here: 1 is ID, 2 is NAME.
  storage::DbfTable file;
  ASSERT_TRUE(file.Init(dir_.file("CUST")).ok());
  EXPECT_EQ(file.ColumnWidth(2), 30);
}

TEST_F(CatalogOpenTest, ARestructuredTableKeepsItsRowsInOrderAndGetsNewIndexes) {
  WriteCatalog({Customers()});
  ASSERT_EQ(Open(), 1) << Entries();
  // The rows are stored as 3, 1, 2, which is neither the order of the IDs nor that of the names. A
  // copy that followed an index instead of the data file would come out in another order. The last
  // row has an empty memo and an empty Binary value, which must stay empty.
  PutRows("CUSTOMER", {{{"ID", "3"}, {"NAME", "Carl"}, {"NOTES", "third"}, {"PIC", "c"}},
                       {{"ID", "1"}, {"NAME", "Anna"}, {"NOTES", "first"}, {"PIC", "a"}},
                       {{"ID", "2"}, {"NAME", "Bert"}, {"NOTES", ""}, {"PIC", ""}}});
  Unload();
  // Kept to show further down that the index file was really replaced; its keys were made for a
  // NAME 20 wide.
  const std::string old_index = quil::test::ReadFile(dir_.file("CU002.NDX"));
  TableSpec wider = Customers();
  wider.columns[1].width = 30;
  WriteCatalog({wider});
  ASSERT_EQ(Open(), 1) << Entries();
  const std::vector<Row> rows = GetRows("CUSTOMER");
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::vector<std::string>> expected = {
      {"   3", "Carl", "third", "c"}, {"   1", "Anna", "first", "a"}, {"   2", "Bert", "", ""}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].at("ID"), expected[i][0]);
    EXPECT_EQ(rows[i].at("NAME"), expected[i][1]);
    EXPECT_EQ(rows[i].at("NOTES"), expected[i][2]);
    EXPECT_EQ(rows[i].at("PIC"), expected[i][3]);
  }
  const quil::test::IndexWalk by_name = quil::test::CheckNdx(dir_.file("CU002.NDX"));
  ASSERT_EQ(by_name.problem, "");
  ASSERT_EQ(by_name.entries.size(), 3u);
  // Keys are padded to the column's width: "Anna" has 4 characters, so 26 blanks follow to make
  // 30. An index left from before would hold keys of 20.
  EXPECT_EQ(by_name.entries[0].key, "Anna" + std::string(26, ' '));  // 30 wide now.
  // The index sorts Anna first, but she is the second row in the data file, so the entry must
  // point to record 2. This ties the new index to the order of the copied rows.
  EXPECT_EQ(by_name.entries[0].record, 2u);
  EXPECT_NE(quil::test::ReadFile(dir_.file("CU002.NDX")), old_index);
  EXPECT_EQ(quil::test::ReadFile(dir_.file("S.sco")), quil::test::ReadFile(CatalogFile()));
  // No file with "qx" in its name may be left once the restructuring is over. Names() already
  // skips the commit log, whose name would match as well.
  for (const std::string& name : Names(dir_.path())) {
    EXPECT_EQ(name.find("qx"), std::string::npos) << name;
  }
}

TEST_F(CatalogOpenTest, AnIndexAddedToTheCatalogIsBuiltAndTheDataFileStays) {
  WriteCatalog({Customers()});
  ASSERT_EQ(Open(), 1) << Entries();
  PutRows("CUSTOMER", {{{"ID", "2"}, {"NAME", "Bert"}}, {{"ID", "1"}, {"NAME", "Anna"}}});
  Unload();
  const std::string data = quil::test::ReadFile(dir_.file("CUST.DBF"));
  TableSpec more = Customers();
  // Added at the end, so the two existing indexes keep their numbers and the new one becomes the
  // third, CU003.NDX. An expression over several columns is allowed.
  more.indexes.push_back("NAME + ID");
  WriteCatalog({more});
  ASSERT_EQ(Open(), 1) << Entries();
  EXPECT_EQ(quil::test::ReadFile(dir_.file("CUST.DBF")), data);
  const quil::test::IndexWalk walk = quil::test::CheckNdx(dir_.file("CU003.NDX"));
  ASSERT_EQ(walk.problem, "");
  ASSERT_EQ(walk.entries.size(), 2u);
  // Bert was stored first and Anna second, so the first key in NAME order belongs to record 2.
  // That shows the index was filled from the existing rows.
  EXPECT_EQ(walk.entries[0].record, 2u);
}

// One column V of table T changes between two openings; the row (ID 1, V
// `stored`) comes out as `expected`, or the opening fails with `entries`
// and changes no file.
struct ChangeCase {
  // Describes the case and also becomes the test's name once everything but letters and digits is
  // dropped, so two cases must differ in more than blanks and punctuation.
  const char* what;
  ColumnSpec old_column;
  std::vector<ColumnSpec> new_columns;  // After ID.
  // The switches of the changed table, for text too wide, numbers too wide, and values that cannot
  // be converted. In the cases below, 1 makes the opening fail and 2 puts the column's default in
  // place of the value; 3, used for `character`, cuts the text to the new width.
  std::int16_t character = 3, numeric = 1, conversion = 1;
  std::string stored;
  // Without a value the opening must fail, and only then is `entries` compared. With a value it is
  // the complete row, so a dropped column must be absent from it.
  std::optional<Row> expected;
  std::vector<std::string> entries;
};

// Builds a version of the column under test. The name and id 2 are fixed, so the old and the new
// definition count as the same column even when the type differs. Types are given as numbers; the
// cases use 1 for character, 2 numeric, 3 date, 4 AutoKey, 5 memo, 6 logical and 7 Binary.
ColumnSpec V(int type, std::int16_t width, std::int16_t decimals = 0, std::string def = "") {
  return {"V", type, width, decimals, std::move(def), 2};
}

// The three entries a refused conversion leaves, in order: the rule broken, the value and its
// column, and the failed opening. `value` is the text as reported, not as put in: a number 8 wide
// appears with its leading blanks, as in "   12.50".
std::vector<std::string> Failed(std::string rule, std::string value) {
  return {std::move(rule), "Error converting data \"" + value + "\" in column \"V\".",
          "Could not open the catalog \"S\"."};
}

class CatalogChangeTest : public CatalogOpenTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(CatalogChangeTest, TheRowSurvivesAsTheConversionRulesSayOrNothingChanges) {
  const ChangeCase& c = GetParam();
  const TableSpec before =
      MakeTable("T", "T.DBF", "TI", QXFormat_dBase4 + 256 * QXIndex_NDX, {kId, c.old_column}, "ID");
  WriteCatalog({before});
  ASSERT_EQ(Open(), 1) << Entries();
  PutRows("T", {{{"ID", "1"}, {"V", c.stored}}});
  Unload();
  TableSpec after = before;
  // The list is built anew from ID and the case's columns, so an empty `new_columns` drops V and a
  // second entry adds a column. The switches below are set on the new definition alone; the first
  // opening ran with the defaults.
  after.columns = {kId};
  after.columns.insert(after.columns.end(), c.new_columns.begin(), c.new_columns.end());
  after.character_overflows = c.character;
  after.numeric_overflows = c.numeric;
  after.conversion_errors = c.conversion;
  WriteCatalog({after});
  // Taken after the changed catalog is written, since that write alters S.SC itself. A failed
  // opening must then leave everything as it is here, including the backup copy that still holds
  // the old definition.
  const FileSnapshot files = FileSnapshot::Of(dir_.path());

  const int opened = Open();
  if (c.expected.has_value()) {
    ASSERT_EQ(opened, 1) << Entries();
    const std::vector<Row> rows = GetRows("T");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], *c.expected);
  } else {
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(TakeEntries(), c.entries);
    // The catalog stays loaded after the failure but must not count as open.
    EXPECT_FALSE(Loaded().open());
    const FileSnapshot now = FileSnapshot::Of(dir_.path());
    EXPECT_EQ(now, files) << FileSnapshot::Diff(files, now);
  }
}

// Ten characters fill the old column exactly and are twice the new width of 5, so cutting leaves
// "ABCDE".
const std::string kTen = "ABCDEFGHIJ";

// The three numbers in each case are the character, numeric and conversion switches, in that
// order. Some values worked out: "3.14159" into a numeric column 5 wide with 2 decimals becomes "
// 3.14", since the extra decimals are dropped without counting as an overflow; "123456" has six
// digits before the point and cannot fit in 5. The number 2449074 is a Julian day, which is 27
// March 1993. The text with a zero byte gives its length of 3, because a plain literal would end
// at that byte.
INSTANTIATE_TEST_SUITE_P(
    Changes, CatalogChangeTest,
    testing::Values(
        ChangeCase{"widen character",
                   V(1, 20),
                   {V(1, 30)},
                   3,
                   1,
                   1,
                   "hello",
                   Row{{"ID", "   1"}, {"V", "hello"}},
                   {}},
        ChangeCase{"narrow character, cut",
                   V(1, 10),
                   {V(1, 5)},
                   3,
                   1,
                   1,
                   kTen,
                   Row{{"ID", "   1"}, {"V", "ABCDE"}},
                   {}},
        ChangeCase{"narrow character, error",
                   V(1, 10),
                   {V(1, 5)},
                   1,
                   1,
                   1,
                   kTen,
                   std::nullopt,
                   Failed("Data is too wide to fit in column.", kTen)},
        ChangeCase{"narrow character, default",
                   V(1, 10),
                   {V(1, 5, 0, "dflt")},
                   2,
                   1,
                   1,
                   kTen,
                   Row{{"ID", "   1"}, {"V", "dflt"}},
                   {}},
        ChangeCase{"character to numeric",
                   V(1, 10),
                   {V(2, 5, 2)},
                   3,
                   1,
                   1,
                   "3.14159",
                   Row{{"ID", "   1"}, {"V", " 3.14"}},
                   {}},
        ChangeCase{"character to numeric, overflow error",
                   V(1, 10),
                   {V(2, 5, 2)},
                   3,
                   1,
                   1,
                   "123456",
                   std::nullopt,
                   Failed("Data is too wide to fit in column.", "123456")},
        ChangeCase{"character to numeric, overflow default",
                   V(1, 10),
                   {V(2, 5, 2, "0")},
                   3,
                   2,
                   1,
                   "123456",
                   Row{{"ID", "   1"}, {"V", "    0"}},
                   {}},
        ChangeCase{"character to numeric, not a number",
                   V(1, 10),
                   {V(2, 5, 2)},
                   3,
                   1,
                   1,
                   "abc",
                   std::nullopt,
                   Failed("Data is not a valid numeric value.", "abc")},
        ChangeCase{"character to numeric, not a number, default",
                   V(1, 10),
                   {V(2, 5, 2, "1")},
                   3,
                   1,
                   2,
                   "abc",
                   Row{{"ID", "   1"}, {"V", "    1"}},
                   {}},
        ChangeCase{"character to logical",
                   V(1, 3),
                   {V(6, 1)},
                   3,
                   1,
                   1,
                   "y",
                   Row{{"ID", "   1"}, {"V", "y"}},
                   {}},
        ChangeCase{"character to logical, error",
                   V(1, 3),
                   {V(6, 1)},
                   3,
                   1,
                   1,
                   "yes",
                   std::nullopt,
                   Failed("Text data is not a valid character for a logical value.", "yes")},
        ChangeCase{"character to logical, default",
                   V(1, 3),
                   {V(6, 1, 0, "F")},
                   3,
                   1,
                   2,
                   "yes",
                   Row{{"ID", "   1"}, {"V", "F"}},
                   {}},
        ChangeCase{"character to auto key",
                   V(1, 6),
                   {V(4, 6)},
                   3,
                   1,
                   1,
                   "12",
                   std::nullopt,
                   Failed("Restructure of existing data to an AutoKey is not allowed.", "12")},
        ChangeCase{"numeric to date",
                   V(2, 8),
                   {V(3, 0)},
                   3,
                   1,
                   1,
                   "2449074",
                   Row{{"ID", "   1"}, {"V", "19930327"}},
                   {}},
        ChangeCase{"numeric with decimals to date",
                   V(2, 8, 2),
                   {V(3, 0)},
                   3,
                   1,
                   1,
                   "12.50",
                   std::nullopt,
                   Failed("Cannot convert a decimal number to a date.", "   12.50")},
        ChangeCase{"date to character",
                   V(3, 0),
                   {V(1, 10)},
                   3,
                   1,
                   1,
                   "19930327",
                   Row{{"ID", "   1"}, {"V", "19930327"}},
                   {}},
        ChangeCase{"logical to numeric",
                   V(6, 1),
                   {V(2, 4)},
                   3,
                   1,
                   1,
                   "T",
                   std::nullopt,
                   Failed("Converting a logical value to a numeric value is not allowed.", "T")},
        // The zero byte shows as \x00, and the entries after it follow.
        ChangeCase{"binary with a zero byte to memo",
                   V(7, 0),
                   {V(5, 0)},
                   3,
                   1,
                   1,
                   std::string("A\0B", 3),
                   std::nullopt,
                   Failed("The data in the binary field contains non-printable characters (i.e. "
                          "byte values less than 32) and cannot be converted to a character or "
                          "memo field.",
                          "A\\x00B")},
        ChangeCase{"column dropped", V(1, 10), {}, 3, 1, 1, "gone", Row{{"ID", "   1"}}, {}},
        ChangeCase{"column added with a default",
                   V(1, 10),
                   {V(1, 10), {"W", QXType_Character, 5, 0, "new", 3}},
                   3,
                   1,
                   1,
                   "kept",
                   Row{{"ID", "   1"}, {"V", "kept"}, {"W", "new"}},
                   {}}),
    [](const testing::TestParamInfo<ChangeCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name, so the
      // blanks and commas are left out: "narrow character, cut" becomes "narrowcharactercut".
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

}  // namespace
}  // namespace quil::catalog
