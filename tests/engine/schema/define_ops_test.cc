// The definition operations: each check with its exact message, and the
// order of the checks (rows that break two rules show which one wins).
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "schema/schema.h"
#include "tests/engine/schema/catalog_fixture.h"
#include "tests/support/scoped_upcalls.h"

namespace quil::schema {
namespace {

using test::TestCatalog;

// The format number carries the data format in its low byte and the index format in its high byte,
// which is why the rows below write sums such as 3 * 256 + 2.
constexpr std::uint16_t kDbase4Ndx = kFormatDbase4 + 256 * kIndexNdx;
// The longest accepted name and the shortest one that is too long, for both tables and columns.
const std::string k40(40, 'N');
const std::string k41(41, 'N');

// An absent text (a null pointer from a program) in a table of cases.
constexpr const char* kAbsent = nullptr;
// A null pointer has to arrive as an absent argument and not as an empty text, because several
// operations answer the two with different messages.
OptionalText Arg(const char* text) {
  return TextArg(text);
}

TEST(StartCatalog, RefusesBadNamesAndFileNamesThatDoNotFit) {
  // A slash, 96 letters and a slash make 98 characters, the longest directory accepted. The
  // refused row has 97 letters and so 99 characters.
  const std::string dir98 = "/" + std::string(96, 'd') + "/";
  struct Case {
    const char* name;
    std::string file;
    std::string message;  // Empty: accepted.
  };
  // The accepted names between them use the permitted punctuation and the ends of the letter and
  // digit ranges, at up to the full eight characters. The last two rows do the same for the file
  // part: SALESABC.SCX has 12 characters and fits, SALESABCD.SCX has 13.
  const Case kCases[] = {
      {kAbsent, "/t/S.SC", "Name of the Catalog has not been specified."},
      {"", "/t/S.SC", "Catalog name must be at least 1 and not more than 8 characters in length."},
      {"ABCDEFGHI", "/t/S.SC",
       "Catalog name must be at least 1 and not more than 8 characters in length."},
      {"AB.CDEFGH", "/t/S.SC",  // Length is checked before the characters.
       "Catalog name must be at least 1 and not more than 8 characters in length."},
      {"AB.C", "/t/S.SC", "Catalog name must contain only valid DOS file-name characters."},
      {"A B", "/t/S.SC", "Catalog name must contain only valid DOS file-name characters."},
      {"A*", "/t/S.SC", "Catalog name must contain only valid DOS file-name characters."},
      {"A\"", "/t/S.SC", "Catalog name must contain only valid DOS file-name characters."},
      {"A|", "/t/S.SC", "Catalog name must contain only valid DOS file-name characters."},
      {"\xC4", "/t/S.SC", "Catalog name must contain only valid DOS file-name characters."},
      {"!#$%&'()", "/t/S.SC", ""},
      {"-09@AZ^_", "/t/S.SC", ""},
      {"`az{}~", "/t/S.SC", ""},
      {"SALES", dir98 + "SALES.SC", ""},
      {"SALES", "/" + std::string(97, 'd') + "/SALES.SC",
       "Catalog \"SALES\" - the directory of the catalog file \"/" + std::string(97, 'd') +
           "/SALES.SC\" is longer than 98 characters."},
      {"SALES", "/t/SALESABC.SCX", ""},
      {"SALES", "/t/SALESABCD.SCX",
       "Catalog \"SALES\" - the name of the catalog file \"/t/SALESABCD.SCX\" without its "
       "directory is longer than 12 characters."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name == nullptr ? "(absent)" : c.name);
    // A fresh record for each row, so that what a refused start may have set cannot influence the
    // next one.
    CatalogRecord catalog;
    const Status started = StartCatalog(catalog, Arg(c.name), c.file);
    EXPECT_EQ(started.message(), c.message);
    // An accepted row has an empty message and a successful status also gives an empty one, so the
    // result itself is compared as well.
    EXPECT_EQ(started.ok(), c.message.empty());
  }
}

TEST(StartCatalog, SplitsTheFileNameAtItsLastSeparatorOrDriveColon) {
  struct Case {
    std::string_view file;
    std::string_view directory;
    std::string_view file_part;
  };
  // The split comes after the last separator of either kind: "a\b/c.sc" is divided at the slash
  // and keeps its backslash in the directory. A drive colon counts when no separator follows it,
  // and a bare name has an empty directory.
  constexpr Case kCases[] = {
      {"/tmp/a/SALES.SC", "/tmp/a/", "SALES.SC"},
      {"C:\\DATA\\SALES.SC", "C:\\DATA\\", "SALES.SC"},
      {"a\\b/c.sc", "a\\b/", "c.sc"},
      {"C:SALES.SC", "C:", "SALES.SC"},
      {"SALES.SC", "", "SALES.SC"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    CatalogRecord catalog;
    ASSERT_TRUE(StartCatalog(catalog, "SALES", c.file).ok());
    EXPECT_EQ(catalog.directory(), c.directory);
    EXPECT_EQ(catalog.file_part(), c.file_part);
    // The directory keeps its separator or colon, so putting the two parts together gives back the
    // name exactly as the program wrote it.
    EXPECT_EQ(catalog.FileName(), c.file);
    EXPECT_EQ(catalog.version(), kVersionStamp);
    EXPECT_FALSE(catalog.open());
  }
}

TEST(AddBaseTable, ChecksRunInOrderWithTheirMessages) {
  struct Case {
    const char* what;
    const char* table;
    const char* file;
    const char* index;
    std::uint16_t format;
    const char* extension;
    std::string message;
  };
  // The row keeps a bare pointer to this text, so the string must live as long as the table of
  // cases.
  const std::string name41 = k41;
  // Where a row breaks two rules, the expected message shows which check comes first.
  // "DATA\CUST.DBF" has 13 characters and a path, and its length is reported; "AB.CDE" has six
  // characters and a dot, and again the length wins. The name "cust" with format 256 has both a
  // bad data format and a taken name, and the format is reported.
  const Case kCases[] = {
      {"name absent", kAbsent, "T.DBF", "T", kDbase4Ndx, kAbsent, "Table Name must be specified."},
      {"name empty, file absent", "", kAbsent, "T", kDbase4Ndx, kAbsent,
       "Table Name must be specified."},
      {"name of 41", name41.c_str(), "T.DBF", "T", kDbase4Ndx, kAbsent,
       "Table \"" + name41 + "\" - a table name must not be more than 40 characters in length."},
      {"file absent", "T", kAbsent, "T", kDbase4Ndx, kAbsent, "Table File Name must be specified."},
      {"file empty", "T", "", "T", kDbase4Ndx, kAbsent,
       "Table File Name must be 1 to 12 characters in length."},
      {"file of 13 with a path", "T", "DATA\\CUST.DBF", "T", kDbase4Ndx, kAbsent,
       "Table File Name must be 1 to 12 characters in length."},
      {"file with backslash", "T", "D\\CUST.DBF", "T", kDbase4Ndx, kAbsent,
       "Table File Name should not contain a path."},
      {"file with slash", "T", "D/CUST.DBF", "T", kDbase4Ndx, kAbsent,
       "Table File Name should not contain a path."},
      {"index absent", "T", "T.DBF", kAbsent, kDbase4Ndx, kAbsent, "Index Name must be specified."},
      {"index empty", "T", "T.DBF", "", kDbase4Ndx, kAbsent,
       "Index Name must be 1 to 5 characters in length."},
      {"index of 6 with a dot", "T", "T.DBF", "AB.CDE", kDbase4Ndx, kAbsent,
       "Index Name must be 1 to 5 characters in length."},
      {"index with backslash", "T", "T.DBF", "A\\B", kDbase4Ndx, kAbsent,
       "Index Name should not contain a path."},
      {"index with dot", "T", "T.DBF", "A.B", kDbase4Ndx, kAbsent,
       "Index Name should not contain an extension."},
      {"data format 0", "T", "T.DBF", "T", 256, kAbsent, "Invalid data format in Table \"T\"."},
      {"data format 6", "T", "T.DBF", "T", 256 + 6, kAbsent, "Invalid data format in Table \"T\"."},
      {"data format 1", "T", "T.DBF", "T", 256 + 1, kAbsent,
       "File format not yet supported in Table \"T\"."},
      {"data format 3", "T", "T.DBF", "T", 256 + 3, kAbsent,
       "File format not yet supported in Table \"T\"."},
      {"data format 4", "T", "T.DBF", "T", 256 + 4, kAbsent,
       "File format not yet supported in Table \"T\"."},
      {"index format 0", "T", "T.DBF", "T", 5, kAbsent,
       "Index format not yet supported in Table \"T\"."},
      {"index format 3", "T", "T.DBF", "T", 3 * 256 + 2, kAbsent,
       "Index format not yet supported in Table \"T\"."},
      {"index format 4", "T", "T.DBF", "T", 4 * 256 + 2, kAbsent,
       "Index format not yet supported in Table \"T\"."},
      {"index format 5", "T", "T.DBF", "T", 5 * 256 + 2, kAbsent,
       "Invalid index format in Table \"T\"."},
      {"format before the name's uniqueness", "cust", "T.DBF", "T", 256, kAbsent,
       "Invalid data format in Table \"cust\"."},
      {"name taken, other case", "cust", "T.DBF", "T", kDbase4Ndx, kAbsent,
       "Table \"cust\" already exists in the Catalog."},
      {"file taken, other case", "T", "cust.dbf", "T", kDbase4Ndx, kAbsent,
       "A table with file name \"cust.dbf\" already exists in the Catalog."},
      {"extension of 4", "T", "T.DBF", "T", kDbase4Ndx, "ABCD",
       "Table \"T\" - the previous-format file extension must not be more than 3 characters in "
       "length."},
  };
  TestCatalog catalog;
  // The rows about taken names collide with this table, by its name and by its file name. Both
  // comparisons ignore letter case.
  catalog.Base("CUST", "CUST.DBF");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StatusOr<TableDef*> table =
        AddBaseTable(*catalog, Arg(c.table), Arg(c.file), Arg(c.index), c.format, Arg(c.extension));
    ASSERT_FALSE(table.ok());
    EXPECT_EQ(table.status().message(), c.message);
  }
  EXPECT_EQ(catalog->tables().count(), 1u);  // Nothing was added.
}

TEST(AddBaseTable, AcceptsNamesThatFitAndStartsTheDefinition) {
  TestCatalog catalog;
  StatusOr<TableDef*> table =
      AddBaseTable(*catalog, k40, "CUSTOMER.DBF", "CUSTX", kFormatDbase3 + 256 * kIndexNtx, "QXD");
  ASSERT_TRUE(table.ok()) << table.status().message();
  const TableDef& t = *table.value();
  EXPECT_EQ(t.kind(), TableKind::kBase);
  EXPECT_EQ(t.catalog(), catalog.handle());
  EXPECT_EQ(t.name(), k40);
  EXPECT_EQ(t.file_name(), "CUSTOMER.DBF");
  EXPECT_EQ(t.index_name(), "CUSTX");
  // Data format 2 in the low byte and index format 2 in the high byte.
  EXPECT_EQ(t.format(), 0x0202);
  EXPECT_EQ(t.previous_extension(), "QXD");
  EXPECT_EQ(t.version(), kVersionStamp);
  EXPECT_EQ(t.reserved(), (std::array<std::uint8_t, kTableReservedSize>{}));
  // The settings 3, 1 and 1 are the starting values of a new base table; a program that wants
  // others has to change them afterwards.
  EXPECT_EQ(t.character_overflows(), 3);
  EXPECT_EQ(t.numeric_overflows(), 1);
  EXPECT_EQ(t.conversion_errors(), 1);
  // Both paths start empty, and file names then use the catalog's directory, as the FileNames
  // tests show.
  EXPECT_TRUE(t.table_path().empty());
  EXPECT_TRUE(t.index_path().empty());
  EXPECT_EQ(t.primary_key_index(), nullptr);
  // Tables are numbered from 1 in the catalog. The list holds handles, and the handle must lead
  // back to this same object.
  EXPECT_EQ(catalog->tables().At(1), t.self());
  EXPECT_EQ(frame::GlobalHandles().Find<TableDef>(t.self()), &t);
}

TEST(AddDerivedTable, ChecksRunInOrderWithTheirMessages) {
  struct Case {
    const char* table;
    const char* expression;
    std::string message;
  };
  const std::string name41 = k41;
  // The second row lacks both name and expression and gets the message about the name. "Cust" is
  // taken and its expression contains a set order; the taken name is reported, so the expression
  // is looked at later.
  const Case kCases[] = {
      {kAbsent, "RESTRICT (CUST, A = 1)", "Table Name must be specified for a new table."},
      {"", kAbsent, "Table Name must be specified for a new table."},
      {name41.c_str(), "CUST",
       "Table \"" + name41 + "\" - a table name must not be more than 40 characters in length."},
      {"BIG", kAbsent, "Derived table must specify a relational expression."},
      {"BIG", "", "Derived table must specify a relational expression."},
      {"Cust", "CUST set order (A)", "Table \"Cust\" already exists in the Catalog."},
      {"BIG", "CUST set order (A)",
       "\"Set Order\" is not valid in a relational expression. Use the \"DB_SetOrder\" function "
       "after the table has been opened."},
  };
  TestCatalog catalog;
  catalog.Base("CUST", "CUST.DBF");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    StatusOr<TableDef*> table = AddDerivedTable(*catalog, Arg(c.table), Arg(c.expression));
    ASSERT_FALSE(table.ok());
    EXPECT_EQ(table.status().message(), c.message);
  }
  // BIG was refused three times above and must still be free: a refused definition does not
  // reserve its name.
  StatusOr<TableDef*> table = AddDerivedTable(*catalog, "BIG", "RESTRICT (CUST, A > 1)");
  ASSERT_TRUE(table.ok()) << table.status().message();
  EXPECT_EQ(table.value()->kind(), TableKind::kDerived);
  EXPECT_EQ(table.value()->expression(), "RESTRICT (CUST, A > 1)");
  EXPECT_EQ(table.value()->index_name(), "");
  // CUST and BIG; the refused rows added nothing.
  EXPECT_EQ(catalog->tables().count(), 2u);
}

TEST(AddDerivedTable, TheQueryLayersBuilderMakesTheDefinitionOrRefusesIt) {
  TestCatalog catalog;
  quil::test::ScopedUpcalls upcalls;
  // This assignment has to come after the catalog is made, because TestCatalog installs a builder
  // of its own that accepts everything. The builder is handed the new table and either adds the
  // columns to it or returns a status, which AddDerivedTable passes on unchanged.
  upcalls->build_derived_table = [](CatalogRecord&, TableDef& table, std::string_view expression) {
    if (expression == "BAD") return Status::InvalidInput("Syntax error.");
    return AddColumn(table, "X", 1, 5, 0, "", 1);
  };
  StatusOr<TableDef*> refused = AddDerivedTable(*catalog, "D1", "BAD");
  StatusOr<TableDef*> built = AddDerivedTable(*catalog, "D2", "GOOD");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().message(), "Syntax error.");
  ASSERT_TRUE(built.ok());
  // The one column was added by the builder, which shows that it works on the very table the
  // caller gets back.
  ASSERT_EQ(built.value()->columns().size(), 1u);
  // D1 was refused by the builder and must not stay in the catalog, so D2 is the only table.
  EXPECT_EQ(catalog->tables().count(), 1u);
}

TEST(AddColumn, ChecksRunInOrderWithTheirMessages) {
  struct Case {
    const char* what;
    const char* name;
    int type;
    std::int16_t width;
    std::int16_t decimals;
    const char* default_text;
    std::uint32_t id;
    std::string message;
  };
  // These three strings are named variables because the rows hold pointers into them.
  const std::string name41 = k41;
  const std::string default41(41, 'd');
  const std::string default40(40, 'd');
  // Rows that break two rules fix the order: too many decimals is reported before a taken name, a
  // taken name and an overlong default before a bad type, and a bad type before a taken id. The
  // last row uses a default of exactly 40 characters, which passes, so that the id is what gets
  // refused.
  const Case kCases[] = {
      {"name absent", kAbsent, 1, 5, 0, "", 9,
       "Name not specified when creating column for table \"T\"."},
      {"name empty", "", 1, 5, 0, "", 9,
       "Name not specified when creating column for table \"T\"."},
      {"name of 41", name41.c_str(), 1, 5, 0, "", 9,
       "Column \"" + name41 + "\" - a column name must not be more than 40 characters in length."},
      {"numeric 5.5, before the name's uniqueness", "name", 2, 5, 5, "", 9,
       "Column \"name\" has too many decimals to fit in the specified width."},
      {"name taken, before the type", "name", 9, 5, 0, "", 9,
       "Column \"name\" already exists in table \"T\"."},
      {"default of 41, before the type", "B", 0, 5, 0, default41.c_str(), 9,
       "The default value for column \"B\" is too large."},
      {"type 0, before the id", "B", 0, 5, 0, "", 1, "Column \"B\" has an invalid column type."},
      {"type 8", "B", 8, 5, 0, "", 9, "Column \"B\" has an invalid column type."},
      {"id taken", "B", 1, 5, 0, default40.c_str(), 1,
       "Creating column \"B\" with the same Id as a column already in the table."},
  };
  TestCatalog catalog;
  TableDef& table = catalog.Base("T", "T.DBF");
  // This column gets id 1 and the name NAME. The rows with "name" collide with it in another
  // letter case, and the rows with id 1 collide with its id.
  catalog.Column(table, "NAME", ColumnType::kCharacter, 10);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Status added =
        AddColumn(table, Arg(c.name), c.type, c.width, c.decimals, Arg(c.default_text), c.id);
    EXPECT_EQ(added.message(), c.message);
  }
  EXPECT_EQ(table.columns().size(), 1u);
  EXPECT_TRUE(AddColumn(table, "N6", 2, 6, 5, "", 2).ok());  // Width 6 holds 5 decimals.
}

TEST(AddColumn, EachTypeReportsItsWidthAndDecimals) {
  struct Case {
    ColumnType type;
    std::int16_t width, decimals;
    std::int16_t reported_width, reported_decimals;
    std::string_view default_kept;
  };
  // Every row passes decimals of 2 and a default of "x" to show what each type keeps. Decimals
  // survive for numeric columns alone. Date, memo, logical and binary columns ignore the given
  // width and report 10, 10, 1 and 12. An auto-key column drops the default text.
  constexpr Case kCases[] = {
      {ColumnType::kCharacter, 30, 2, 30, 0, "x"}, {ColumnType::kNumeric, 8, 2, 8, 2, "x"},
      {ColumnType::kDate, 3, 2, 10, 0, "x"},       {ColumnType::kAutoKey, 6, 2, 6, 0, ""},
      {ColumnType::kMemo, 3, 2, 10, 0, "x"},       {ColumnType::kLogical, 3, 2, 1, 0, "x"},
      {ColumnType::kBinary, 3, 2, 12, 0, "x"},
  };
  TestCatalog catalog;
  TableDef& table = catalog.Base("T", "T.DBF");
  std::uint32_t id = 1;
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const std::string name = "C" + std::to_string(id);
    ASSERT_TRUE(
        AddColumn(table, name, static_cast<int>(c.type), c.width, c.decimals, "x", id).ok());
    const ColumnDef& column = *table.columns().back();
    EXPECT_EQ(column.type(), c.type);
    EXPECT_EQ(column.width(), c.reported_width);
    EXPECT_EQ(column.decimals(), c.reported_decimals);
    EXPECT_EQ(column.default_text(), c.default_kept);
    EXPECT_EQ(column.id(), id);
    EXPECT_EQ(column.QualifiedName(), "T." + name);
    // Ids are given out from 1 in the order of definition here, so the column with id 3 stands at
    // index 2 of the positions.
    EXPECT_EQ(table.positions()[id - 1], &column);
    ++id;
  }
}

TEST(SplitColumnList, TrimsEachNameAndStopsAtAnEmptyOne) {
  struct Case {
    std::string_view list;
    std::vector<std::string> names;
  };
  // An empty name ends the list without an error: "A + + B" yields A alone, and "+ A" yields
  // nothing. Blanks are trimmed at the ends of a name but kept inside it, so "A B" is one name.
  // Letter case is left as it is; matching names regardless of case is up to the callers.
  const Case kCases[] = {
      {"A", {"A"}},
      {"A + B + C", {"A", "B", "C"}},
      {"  a+\tb\r\n ", {"a", "b"}},
      {"A + + B", {"A"}},
      {"+ A", {}},
      {"", {}},
      {"A B + C", {"A B", "C"}},
      {"A +", {"A"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(SplitColumnList(c.list), c.names);
  }
}

// A table T with columns A, B, C (Character 10), W (Character 255).
class KeyTest : public testing::Test {
 protected:
  // W is wider than any key may be and serves the tests in which the names are right but the index
  // cannot be made.
  KeyTest() : table_(catalog_.Base("T", "T.DBF")) {
    for (const char* name : {"A", "B", "C"})
      catalog_.Column(table_, name, ColumnType::kCharacter, 10);
    catalog_.Column(table_, "W", ColumnType::kCharacter, 255);
  }
  std::string Names(const std::vector<const ColumnDef*>& columns) {
    return JoinColumnNames(columns);
  }

  // catalog_ must be declared before table_, because members are initialised in this order and
  // table_ refers to a table that catalog_ creates.
  TestCatalog catalog_;
  TableDef& table_;
};

TEST_F(KeyTest, PrimaryKeyResolvesTrimmedNamesInAnyCase) {
  ASSERT_TRUE(SetPrimaryKey(table_, "  a +b ").ok());
  EXPECT_EQ(Names(table_.primary_key()), "A + B");
  ASSERT_EQ(table_.indexes().size(), 1u);
  // The key made its own index. It is marked as not user-defined, which separates it from the
  // indexes a program asks for with AddIndex.
  EXPECT_FALSE(table_.indexes()[0]->user_defined);
  EXPECT_EQ(table_.primary_key_index(), table_.indexes()[0].get());
  // The key that exists is noticed first: a table takes one primary key, and a second call does
  // not replace it.
  EXPECT_EQ(SetPrimaryKey(table_, "C").message(), "Table \"T\" already has a Primary Key.");
}

TEST_F(KeyTest, PrimaryKeyKeepsTheColumnsNamedBeforeAMissingOne) {
  EXPECT_EQ(SetPrimaryKey(table_, "A + X + B").message(),
            "Column \"X\" in PK does not exist in the table \"T\".");
  // Names are resolved one by one and added to the key as they are found, so A is already there
  // when X fails. B, which comes after X, is not looked at.
  EXPECT_EQ(Names(table_.primary_key()), "A");
  // The index is made after all the names have been resolved, so a missing column leaves none
  // behind.
  EXPECT_TRUE(table_.indexes().empty());
}

TEST_F(KeyTest, PrimaryKeyReusesTheFirstIndexThatLeadsWithItsColumns) {
  ASSERT_TRUE(AddIndex(table_, "", "B").ok());
  ASSERT_TRUE(AddIndex(table_, "", "A + B + C").ok());
  // The index on B does not begin with A and is passed over. The one on A + B + C begins with both
  // key columns in their order, so it can serve the key and no third index is made.
  ASSERT_TRUE(SetPrimaryKey(table_, "A + B").ok());
  ASSERT_EQ(table_.indexes().size(), 2u);
  EXPECT_EQ(table_.primary_key_index(), table_.indexes()[1].get());
}

TEST_F(KeyTest, PrimaryKeyTooWideForItsIndexIsNotKept) {
  EXPECT_EQ(SetPrimaryKey(table_, "W").message(),
            "Column \"W\" is too wide to be part of a key or index.");
  // Here the names were found but the index could not be made, and the key is emptied again. Had
  // it been kept, the next call would be refused because the table already has a primary key.
  EXPECT_TRUE(table_.primary_key().empty());
  EXPECT_TRUE(SetPrimaryKey(table_, "A").ok());  // The program can go on defining.
}

TEST_F(KeyTest, ForeignKeyChecksRunInOrderWithTheirMessages) {
  struct Case {
    const char* columns;
    const char* referenced;
    std::uint16_t options;
    std::string message;
  };
  const std::string name41 = k41;
  // " + A" counts as unspecified because splitting stops at the empty first name. The rows with X
  // and a set-default option show that the options are checked before the columns are looked up.
  // "A + X" allows nulls, passes that check and so reaches the missing column.
  const Case kCases[] = {
      {kAbsent, kAbsent, 0, "Foreign Key column names in table \"T\" have not been specified."},
      {"", "R", 0, "Foreign Key column names in table \"T\" have not been specified."},
      {" + A", "R", 0, "Foreign Key column names in table \"T\" have not been specified."},
      {"A", kAbsent, 0, "Foreign Key references table in table \"T\" has not been specified."},
      {"A", "", 2, "Foreign Key references table in table \"T\" has not been specified."},
      {"A", name41.c_str(), 0,
       "Foreign Key for table \"T\" references a table name of more than 40 characters."},
      {"X", "R", kUpdateSetDefault,
       "Foreign Key for table \"T\" specifies nulls not allowed and Primary Key updates to set the "
       "Foreign Key to its default. These two options are not compatible."},
      {"X", "R", kDeleteSetDefault | kDeleteRestrict,
       "Foreign Key for table \"T\" specifies nulls not allowed and Primary Key deletions to set "
       "the Foreign Key to its default. These two options are not compatible."},
      {"A + X", "R", kNullsAllowed | kUpdateSetDefault,
       "Column \"X\" in FK does not exist in the table \"T\"."},
      {"W", "R", 0, "Column \"W\" is too wide to be part of a key or index."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(AddForeignKey(table_, Arg(c.columns), Arg(c.referenced), c.options).message(),
              c.message);
  }
  // A refusal at any stage must leave neither a foreign key nor an index made on its behalf.
  EXPECT_TRUE(table_.foreign_keys().empty());
  EXPECT_TRUE(table_.indexes().empty());
}

TEST_F(KeyTest, ForeignKeyOptionsWithNullsAllowedAreAccepted) {
  // The first two rows combine a set-default option with nulls allowed, the pairing that the
  // refused rows of the previous test lacked. The last has no options at all.
  const std::uint16_t kOptions[] = {
      kUpdateSetDefault | kNullsAllowed, kDeleteSetDefault | kNullsAllowed,
      kUpdateCascade | kDeleteRestrict, kUpdateRestrict | kDeleteCascade, 0};
  for (std::uint16_t options : kOptions) {
    SCOPED_TRACE(options);
    // The same columns and the same referenced table are accepted five times over; a repeated
    // foreign key is not treated as a duplicate.
    ASSERT_TRUE(AddForeignKey(table_, "b + A", "R", options).ok());
    EXPECT_EQ(table_.foreign_keys().back()->options, options);
  }
  ASSERT_EQ(table_.foreign_keys().size(), 5u);
  const ForeignKeyDef& key = *table_.foreign_keys()[0];
  EXPECT_EQ(key.referenced_table, "R");
  // The order in the key is that of the list, not that of the table's columns, while the names
  // appear as the table spells them.
  EXPECT_EQ(Names(key.columns), "B + A");
  // All five share the one supporting index the first made.
  ASSERT_EQ(table_.indexes().size(), 1u);
  EXPECT_FALSE(table_.indexes()[0]->user_defined);
  EXPECT_EQ(table_.foreign_keys()[4]->supporting_index, table_.indexes()[0].get());
}

TEST(ForeignKey, JoinedNamesMustFitTheirStoredField) {
  TestCatalog catalog;
  TableDef& table = catalog.Base("T", "T.DBF");
  const std::string n39(39, 'A'), m39(39, 'B'), o39(39, 'C');
  const std::string n40(40, 'D'), m40(40, 'E'), o40(40, 'F');
  // Logical columns are one character wide, so three of them stay far below the limit on key
  // width. That leaves the length of the joined names as the one thing that can refuse these keys.
  for (const std::string* name : {&n39, &m39, &o39, &n40, &m40, &o40})
    catalog.Column(table, *name, ColumnType::kLogical);
  // Three names of 39: 117 + 6 + 1 = 124 bytes of the 125.
  EXPECT_TRUE(AddForeignKey(table, n39 + "+" + m39 + "+" + o39, "R", 0).ok());
  // Three names of 40: 127 bytes.
  EXPECT_EQ(AddForeignKey(table, n40 + "+" + m40 + "+" + o40, "R", 0).message(),
            "Foreign Key for table \"T\" has column names that are too long to be stored "
            "together in the system catalog.");
  // Two names of 40 always fit: 83 of 84.
  EXPECT_TRUE(AddForeignKey(table, n40 + "+" + m40, "R", 0).ok());
}

TEST_F(KeyTest, IndexOnLeadingColumnsOfAnotherAddsNothing) {
  ASSERT_TRUE(AddIndex(table_, "", "A + B").ok());
  // The index on A + B already begins with A, so the request succeeds without adding anything, and
  // the name given with it is lost.
  ASSERT_TRUE(AddIndex(table_, "NAMED", "a").ok());
  ASSERT_EQ(table_.indexes().size(), 1u);
  EXPECT_EQ(table_.indexes()[0]->name, "");  // The name was not recorded.
  EXPECT_TRUE(table_.indexes()[0]->user_defined);
  // B is the second column of the existing index and not its first, so that index cannot stand in,
  // and a new one is made under the given name.
  ASSERT_TRUE(AddIndex(table_, "NAMED", "B").ok());
  ASSERT_EQ(table_.indexes().size(), 2u);
  EXPECT_EQ(table_.indexes()[1]->name, "NAMED");
  EXPECT_EQ(AddIndex(table_, "", "A + Z").message(),
            "Column \"Z\" in index does not exist in the table \"T\".");
}

TEST(AddIndex, DerivedTablesHaveNoIndexes) {
  TestCatalog catalog;
  // The expression names no real table. It is accepted because the fixture replaces the builder of
  // derived tables with one that merely returns success.
  StatusOr<TableDef*> derived = AddDerivedTable(*catalog, "D", "X");
  ASSERT_TRUE(derived.ok());
  // The table has no column A either, so the message shows that the kind of table is checked
  // before the columns.
  EXPECT_EQ(AddIndex(*derived.value(), "", "A").message(),
            "Indexes can not be created on derived tables (\"D\").");
}

TEST(MakeIndex, KeyWidthsAreThoseTheColumnTypesReport) {
  struct Case {
    std::vector<std::pair<ColumnType, std::int16_t>> columns;
    std::string_view message;  // Empty: accepted.
  };
  // The widths of the key columns may add up to 251: 200 + 51 passes and 200 + 52 does not. The
  // date and binary columns count with the 10 and 12 they report and not with the 0 passed in, so
  // 229 + 10 + 12 = 251 fits and 230 does not. A single column of 254 passes the check on one
  // column and fails on the total; 255 already fails the first.
  const Case kCases[] = {
      {{{ColumnType::kCharacter, 255}}, "Column \"C1\" is too wide to be part of a key or index."},
      {{{ColumnType::kCharacter, 254}}, "Btree key width in table \"T\" is too wide."},
      {{{ColumnType::kCharacter, 251}}, ""},
      {{{ColumnType::kCharacter, 200}, {ColumnType::kCharacter, 52}},
       "Btree key width in table \"T\" is too wide."},
      {{{ColumnType::kCharacter, 200}, {ColumnType::kCharacter, 51}}, ""},
      {{{ColumnType::kCharacter, 230}, {ColumnType::kDate, 0}, {ColumnType::kBinary, 0}},
       "Btree key width in table \"T\" is too wide."},
      {{{ColumnType::kCharacter, 229}, {ColumnType::kDate, 0}, {ColumnType::kBinary, 0}}, ""},
      {{{ColumnType::kNumeric, 250}, {ColumnType::kLogical, 0}}, ""},
      {{{ColumnType::kNumeric, 250}, {ColumnType::kLogical, 0}, {ColumnType::kLogical, 0}},
       "Btree key width in table \"T\" is too wide."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    // A new catalog for each case, because an index left by an earlier case could otherwise serve
    // the next one.
    TestCatalog catalog;
    TableDef& table = catalog.Base("T", "T.DBF");
    std::string list;
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      const std::string name = "C" + std::to_string(i + 1);
      catalog.Column(table, name, c.columns[i].first, c.columns[i].second);
      // Builds a list such as "C1 + C2 + C3", in the order of the case's columns.
      list += (i == 0 ? "" : " + ") + name;
    }
    EXPECT_EQ(AddIndex(table, "", list).message(), c.message);
    EXPECT_EQ(table.indexes().size(), c.message.empty() ? 1u : 0u);
  }
}

// Builds: CUST (PK ID), ORD (PK NO + LINE) with a foreign key to `target`.
struct ConsistencyCase {
  const char* what;
  // Called with an empty catalog for each case. The steps inside must all be accepted, so that the
  // broken rule is left for CheckConsistency to find.
  std::function<void(TestCatalog&)> build;
  std::string_view message;  // Empty: consistent.
};

TEST(CheckConsistency, RefusesTheFirstBrokenRuleInTableOrder) {
  auto customers = [](TestCatalog& c, bool with_key) {
    TableDef& t = c.Base("CUST", "CUST.DBF");
    c.Column(t, "ID", ColumnType::kNumeric, 6);
    c.Column(t, "NAME", ColumnType::kCharacter, 20);
    // Leaving out the key is allowed while a table is being defined, and is noticed when the whole
    // catalog is checked.
    if (with_key) {
      EXPECT_TRUE(SetPrimaryKey(t, "ID").ok());
    }
  };
  auto orders = [](TestCatalog& c, std::string_view fk, std::string_view target,
                   std::uint16_t options) {
    TableDef& t = c.Base("ORD", "ORD.DBF");
    // The three columns serve different cases: NO is the primary key, ID has a namesake in CUST,
    // and REF has none there.
    c.Column(t, "NO", ColumnType::kNumeric, 6);
    c.Column(t, "ID", ColumnType::kNumeric, 6);
    c.Column(t, "REF", ColumnType::kNumeric, 6);
    EXPECT_TRUE(SetPrimaryKey(t, "NO").ok());
    EXPECT_TRUE(AddForeignKey(t, fk, target, options).ok());
  };
  const ConsistencyCase kCases[] = {
      {"consistent",
       [&](TestCatalog& c) {
         customers(c, true);
         // The target is written in lower case and must still find CUST.
         orders(c, "ID", "cust", 0);
       },
       ""},
      {"a derived table needs no key",
       [&](TestCatalog& c) {
         customers(c, true);
         EXPECT_TRUE(AddDerivedTable(*c, "D", "CUST").ok());
       },
       ""},
      {"no primary key in the first table wins",
       [&](TestCatalog& c) {
         // Two rules are broken here: CUST has no key, and ORD refers to a table that does not
         // exist. CUST was defined first, so its fault is the one reported.
         customers(c, false);
         orders(c, "ID", "NONE", 0);
       },
       "Table \"CUST\" does not have a Primary Key."},
      {"missing referenced table",
       [&](TestCatalog& c) {
         customers(c, true);
         orders(c, "ID", "NONE", 0);
       },
       "Foreign Key in table \"ORD\" is referencing a table that does not exist (\"NONE\")."},
      {"nulls allowed on a key column",
       [&](TestCatalog& c) {
         customers(c, true);
         // NO is part of ORD's primary key and is also missing from CUST. The message about nulls
         // shows that this rule is applied before the columns are looked up in the referenced
         // table.
         orders(c, "NO", "CUST", kNullsAllowed);
       },
       "Foreign Key in table \"ORD\" has the nulls allowable integrity option but contains a "
       "column which is also part of the Primary Key. This is only permitted  if nulls are not "
       "allowed."},
      {"key column without nulls allowed is fine",
       [&](TestCatalog& c) {
         customers(c, true);
         // ORD is built by hand here because ID has to be its primary key and its foreign key at
         // once.
         TableDef& t = c.Base("ORD", "ORD.DBF");
         c.Column(t, "ID", ColumnType::kNumeric, 6);
         EXPECT_TRUE(SetPrimaryKey(t, "ID").ok());
         EXPECT_TRUE(AddForeignKey(t, "ID", "CUST", 0).ok());
       },
       ""},
      {"column missing in the referenced table",
       [&](TestCatalog& c) {
         customers(c, true);
         // REF exists in ORD, so the foreign key can be defined; that CUST has no such column
         // comes out in the check.
         orders(c, "REF", "CUST", 0);
       },
       "Foreign Key in table \"ORD\" has column \"REF\" that does not exist in referenced table "
       "\"CUST\"."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestCatalog catalog;
    c.build(catalog);
    EXPECT_EQ(CheckConsistency(*catalog).message(), c.message);
  }
}

TEST(LookupColumn, PlainNamesMustBeUniqueQualifiedNamesTakeTheFirstMatch) {
  TestCatalog catalog;
  TableDef& a = catalog.Base("A", "A.DBF");
  TableDef& b = catalog.Base("B", "B.DBF");
  // A definition whose columns come from two tables, as a join's do.
  TableDef joined(TableKind::kDerived, catalog.handle(), "J");
  // Each column remembers the table it was made for, so the two columns called ID can be told
  // apart as A.ID and B.ID although both now stand in `joined`.
  joined.AppendColumn(ColumnDef::Make(a, ColumnType::kCharacter, "ID", 5, 0, "", 1));
  joined.AppendColumn(ColumnDef::Make(a, ColumnType::kCharacter, "NAME", 5, 0, "", 2));
  joined.AppendColumn(ColumnDef::Make(b, ColumnType::kCharacter, "ID", 5, 0, "", 3));
  struct Case {
    std::string_view name;
    std::size_t position;
    std::string_view message;
  };
  // Positions count from 1. A name that is not found gives 0 with a successful status, whether it
  // is plain or qualified; the ambiguous plain name is the one case that is an error. Letter case
  // is ignored throughout.
  constexpr Case kCases[] = {
      {"name", 2, ""},
      {"b.id", 3, ""},
      {"A.ID", 1, ""},
      {"C.ID", 0, ""},
      {"NONE", 0, ""},
      {"id", 0,
       "Column name \"id\" is ambiguous (two or more columns in the table have the same name. Use "
       "the \"TableName . ColumnName\" format."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The columns were appended in the order of their positions, so both orders must give the same
    // answer.
    for (ColumnOrder order : {ColumnOrder::kDefinition, ColumnOrder::kPosition}) {
      StatusOr<std::size_t> found = LookupColumn(joined, c.name, order);
      if (c.message.empty()) {
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(found.value(), c.position);
      } else {
        EXPECT_EQ(found.status().message(), c.message);
      }
    }
  }
}

TEST(FileNames, FollowThePathsInTheirOrderOfPrecedence) {
  struct Case {
    const char* what;
    std::string_view table_path, index_path;
    std::uint16_t format;
    int number;
    std::string_view data, index, previous;
  };
  // Data files use the table path if there is one and the catalog's directory otherwise; index
  // files try the index path before both. A separator is added to "/data" but not to "/ix\", which
  // ends in one already. Index files carry the number in three digits after the index name, and in
  // the previous format the number is the extension after the data file's stem.
  constexpr Case kCases[] = {
      {"catalog's directory", "", "", kDbase4Ndx, 2, "/cat/CUSTOMER.DBF", "/cat/CUST002.NDX",
       "/cat/CUSTOMER.002"},
      {"table path without separator", "/data", "", kDbase4Ndx, 1, "/data/CUSTOMER.DBF",
       "/data/CUST001.NDX", "/data/CUSTOMER.001"},
      {"index path first", "/data/", "/ix\\", kFormatDbase3 + 512, 12, "/data/CUSTOMER.DBF",
       "/ix\\CUST012.NTX", "/ix\\CUSTOMER.012"},
  };
  // The table's own name differs from its file name, so the expected results show that file names
  // are built from the file and index names and not from CUSTOMERS.
  TestCatalog catalog("/cat/SALES.SC");
  TableDef& table = catalog.Base("CUSTOMERS", "CUSTOMER.DBF", "CUST");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // One table serves all the rows, so both paths and the format are set anew each time,
    // including to empty. The check after the loop uses what the last row left.
    table.set_table_path(std::string(c.table_path));
    table.set_index_path(std::string(c.index_path));
    table.set_format(c.format);
    EXPECT_EQ(DataFileName(*catalog, table), c.data);
    EXPECT_EQ(IndexFileName(*catalog, table, c.number), c.index);
    EXPECT_EQ(PreviousFormatIndexFileName(*catalog, table, c.number), c.previous);
  }
  EXPECT_EQ(IndexFileStem(*catalog, table, 3), "/ix\\CUST003");
}

TEST(FileNames, AnEmptyDirectoryGivesANameInTheCurrentDirectory) {
  // A catalog file given without a directory adds nothing in front of the names, not even a
  // separator.
  TestCatalog catalog("SALES.SC");
  TableDef& table = catalog.Base("ORDERS", "ORDERS.DBF", "ORD", kFormatDbase3 + 256 * kIndexNtx);
  EXPECT_EQ(DataFileName(*catalog, table), "ORDERS.DBF");
  for (int n : {1, 2, 3})
    EXPECT_EQ(IndexFileName(*catalog, table, n), "ORD00" + std::to_string(n) + ".NTX");
}

TEST(IndexKeyExpression, EachTypeGivesItsPart) {
  TestCatalog catalog;
  TableDef& t = catalog.Base("T", "T.DBF");
  catalog.Column(t, "A", ColumnType::kCharacter, 5);
  catalog.Column(t, "B", ColumnType::kNumeric, 5);
  catalog.Column(t, "D", ColumnType::kDate);
  catalog.Column(t, "K", ColumnType::kAutoKey, 6);
  catalog.Column(t, "FLAG", ColumnType::kLogical);
  catalog.Column(t, "LONGCOLUMNNAME", ColumnType::kCharacter, 5);
  catalog.Column(t, "M", ColumnType::kMemo);
  catalog.Column(t, "BIN", ColumnType::kBinary);
  struct Case {
    std::vector<std::string_view> columns;
    std::string_view expression;
    std::string_view message;
  };
  // Numeric and auto-key columns are wrapped in STR() and dates in DTOC(); character and logical
  // columns appear by name. A name is cut to ten characters, so LONGCOLUMNNAME becomes LONGCOLUMN.
  // With BIN before M the message is about binary columns: the first unsuitable column decides.
  const Case kCases[] = {
      {{"A", "B"}, "A+STR(B)", ""},
      {{"D"}, "DTOC(D)", ""},
      {{"K", "FLAG", "LONGCOLUMNNAME"}, "STR(K)+FLAG+LONGCOLUMN", ""},
      {{"A", "M"}, "", "Memo columns cannot be used in index expressions."},
      {{"BIN", "M"}, "", "Binary columns cannot be used in index expressions."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expression);
    // The definition is filled by hand and not through AddIndex, so what is tested is the
    // expression alone. The key columns are plain pointers into the table, which must outlive
    // them.
    IndexDef index;
    for (std::string_view name : c.columns)
      index.key_columns.push_back(t.FindColumnNamed(name));
    StatusOr<std::string> expression = IndexKeyExpression(index);
    if (c.message.empty()) {
      ASSERT_TRUE(expression.ok());
      EXPECT_EQ(expression.value(), c.expression);
    } else {
      EXPECT_EQ(expression.status().message(), c.message);
    }
  }
}

TEST(IndexKeyExpression, MayHoldAtMost255Characters) {
  TestCatalog catalog;
  TableDef& t = catalog.Base("T", "T.DBF");
  IndexDef index;
  // The index grows by one column in each pass. Sixteen parts take 16 * 16 - 1 = 255 characters
  // and just fit; the seventeenth would bring it to 271.
  for (int i = 1; i <= 17; ++i) {
    // The zeros keep every name at ten characters, NUMBER0009 as well as NUMBER0010, so each part
    // has the same length and no name is cut.
    const std::string name = "NUMBER" + std::string(i < 10 ? "000" : "00") + std::to_string(i);
    catalog.Column(t, name, ColumnType::kNumeric, 5);
    // The table holds its columns through owning pointers, so the address taken here stays valid
    // while further columns are added.
    index.key_columns.push_back(t.columns().back().get());
    StatusOr<std::string> expression = IndexKeyExpression(index);
    SCOPED_TRACE(i);
    // Each part is STR(NUMBER00nn): 15 characters, 16 with its "+".
    if (i <= 16) {
      ASSERT_TRUE(expression.ok());
      EXPECT_EQ(expression->size(), static_cast<std::size_t>(16 * i - 1));
    } else {
      EXPECT_EQ(expression.status().message(), "Index expression too long.");
    }
  }
}

}  // namespace
}  // namespace quil::schema
