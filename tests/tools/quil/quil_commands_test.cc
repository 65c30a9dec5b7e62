// The quil subcommands run as a person runs them: the built binary as a
// process on catalogs the tests make with `quil create`, checking standard
// output, standard error and the exit status.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/quil/quil_fixture.h"

namespace quil::test {
namespace {

// The text comes back byte for byte, so kShopSchema has to be laid out exactly as the listing
// prints it, spacing and blank lines included.
TEST_F(QuilCommandTest, SchemaPrintsTheListingThatCreateRead) {
  QuilOk("create shop.sc --from -", kShopSchema);
  EXPECT_EQ(QuilOk("schema shop.sc"), kShopSchema);
  // The catalog name comes from the file, whatever the file is called.
  std::filesystem::copy_file(File("shop.sc"), File("copy.sc"));
  // The argument has no extension here, and quil still finds copy.sc.
  EXPECT_EQ(QuilOk("schema copy"), kShopSchema);
}

TEST_F(QuilCommandTest, SchemaTextCrossesTheTerminalAsUtf8AndIsStoredAsWindows1252) {
  std::string schema = kShopSchema;
  const std::string from = "Default \"nobody\"";
  // A hex escape swallows the hex digits that follow it. The r ends \xBC here; a word going on
  // with a letter from a to f would need the literal split in two.
  schema.replace(schema.find(from), from.size(), "Default \"Z\xC3\xBCrich\"");
  QuilOk("create shop.sc --from -", schema);
  // The umlaut is the two bytes C3 BC in the text and the single byte FC in the catalog file. This
  // line checks the way in, the next one the way back.
  EXPECT_NE(ReadFile(File("shop.sc")).find("Z\xFCrich"), std::string::npos);
  EXPECT_EQ(QuilOk("schema shop.sc"), schema);
}

TEST_F(QuilCommandTest, SchemaFullAddsTheDefaultsCreateTookForAbsentLines) {
  QuilOk("create shop.sc --from -", kShopSchema);
  const std::string full = QuilOk("schema --full shop.sc");
  // The expected piece starts at the last ordinary line of Customer and ends at the heading of
  // Orders, so it also fixes where the added lines stand. Customer has five columns, numbered from
  // 1 when the schema gives no ids.
  const std::string customer_options =
      "   Index (Name)\n"
      "\n"
      "   Index Name \"CUST\"\n"
      "   Format dBase3 NDX\n"
      "   Character Overflows 3\n"
      "   Numeric Overflows 1\n"
      "   Conversion Errors 1\n"
      "   Column Ids 1, 2, 3, 4, 5\n"
      "\n"
      "Orders   (data in ORDERS.DBF in Vantor format)\n";
  EXPECT_NE(full.find(customer_options), std::string::npos) << full;
  // The index name is ORDER although the data file is ORDERS.DBF: the index files are called
  // ORDER001.NDX and ORDER002.NDX, which leaves five characters before the three digits.
  const std::string orders_options =
      "   Foreign Key (Id) references Customer\n"
      "\n"
      "   Index Name \"ORDER\"\n"
      "   Format dBase3 NDX\n"
      "   Character Overflows 3\n"
      "   Numeric Overflows 1\n"
      "   Conversion Errors 1\n"
      "   Column Ids 1, 2, 3, 4\n"
      "   Foreign Key Options 36\n"
      "\n";
  // Orders is the last table, so its options must end the output, with nothing after the blank
  // line.
  EXPECT_TRUE(full.ends_with(orders_options)) << full;
}

// The Customer values all differ from the ones create takes for absent lines, for example
// Character Overflows 1 where the default is 3. A line that was read but not stored would
// therefore come back changed.
TEST_F(QuilCommandTest, OptionalLinesRoundTripToAByteIdenticalCatalogFile) {
  std::string schema = kShopSchema;
  const std::string options =
      "   Index Name \"KUNDE\"\n"
      "   Format dBase4 NTX\n"
      "   Previous Extension \"DAT\"\n"
      "   Character Overflows 1\n"
      "   Numeric Overflows 2\n"
      "   Conversion Errors 2\n"
      "   Column Ids 10, 20, 30, 40, 50\n"
      "\n";
  // A table's optional lines follow its own keys and indexes. Customer's go in just before the
  // heading of Orders, and those of Orders can simply be appended because it is the last table.
  schema.insert(schema.find("Orders   ("), options);
  schema +=
      "   Index Name \"ORD\"\n"
      "   Format dBase4 NDX\n"
      "   Character Overflows 2\n"
      "   Numeric Overflows 1\n"
      "   Conversion Errors 1\n"
      "   Column Ids 7, 5, 3, 1\n"
      "   Foreign Key Options 73\n"
      "\n";
  QuilOk("create a.sc --from -", schema);
  EXPECT_EQ(QuilOk("schema --full a.sc"), schema);
  // The second catalog keeps the file name a.sc in another directory, so a difference between the
  // two files cannot come from the name.
  std::filesystem::create_directory(File("b"));
  QuilOk("create b/a.sc --from -", QuilOk("schema --full a.sc"));
  // Comparing bytes goes further than comparing listings: it would also show a stored value that
  // the listing does not print.
  EXPECT_EQ(ReadFile(File("b/a.sc")), ReadFile(File("a.sc")));
}

TEST_F(QuilCommandTest, DemoCatalogsRoundTripThroughSchemaAndCreate) {
  QuilOk("demo demo");
  std::filesystem::create_directory(File("copy"));
  for (const std::string catalog : {"srvca11.SC", "summona.sc"}) {
    SCOPED_TRACE(catalog);
    // The copy needs the full listing. The plain one leaves out the optional lines, and create
    // would fill in its defaults for them.
    QuilOk("create copy/" + catalog + " --from -", QuilOk("schema --full demo/" + catalog));
    EXPECT_EQ(ReadFile(File("copy/" + catalog)), ReadFile(File("demo/" + catalog)));
    EXPECT_EQ(QuilOk("schema copy/" + catalog), QuilOk("schema demo/" + catalog));
  }
}

// Each case spoils one place in a good schema, so the message can only be about that place. The
// cases cover both the text reader's own refusals and those of the engine, which must name a line
// of the input too.
TEST_F(QuilCommandTest, CreateRefusesBadInputOnItsLineAndMakesNoFile) {
  struct Case {
    const char* name;
    std::string from;  // Replaced in the shop schema...
    std::string to;    // ...by this.
    std::string err;
  };
  const Case kCases[] = {
      {"title", "Schema For Catalog \"SHOP\"", "Schema of SHOP",
       "<stdin>:1: the first line must be Schema For Catalog \"NAME\"\n"},
      {"unknown type", "Character  12  Default \"nobody\"", "Text  12",
       "<stdin>:10: unknown column type \"Text\" (Character, Numeric, AutoKey, Date, Logical, "
       "Memo or Binary)\n"},
      {"missing width", "Character  10", "Character",
       "<stdin>:23: the width of column \"Item\" is missing\n"},
      {"text after a column", "Logical   ", "Logical   yes",
       "<stdin>:13: unexpected text \"yes\" after column \"Active\"\n"},
      {"no primary key", "   Primary Key (Number)\n", "",
       "<stdin>:19: table \"Orders\" has no Primary Key line\n"},
      {"foreign key to a missing table", "references Customer", "references Client",
       "<stdin>:28: the foreign key references table \"Client\", which the schema lacks\n"},
      {"unknown group line", "   Index (Name)", "   Key (Name)",
       "<stdin>:17: unexpected line \"Key (Name)\" (expected Primary Key, Foreign Key, Index or "
       "one of the optional lines)\n"},
      {"bad format", "   Index (Name)\n", "   Index (Name)\n   Format dBase5 NDX\n",
       "<stdin>:18: Format takes a data format (dBase3 or dBase4) and an index format (NDX or "
       "NTX)\n"},
      {"ids for too few columns", "   Index (Name)\n", "   Index (Name)\n   Column Ids 1, 2\n",
       "<stdin>:18: Column Ids lists 2 ids for 5 columns\n"},
      {"engine refuses a column", "Numeric    7 2", "Numeric    2 2",
       "<stdin>:12: Column \"Credit\" has too many decimals to fit in the specified width.\n"},
      {"engine refuses a key column", "Primary Key (Number)", "Primary Key (Numero)",
       "<stdin>:26: Column \"Numero\" in PK does not exist in the table \"Orders\".\n"},
      {"engine refuses duplicate ids", "   Index (Name)\n",
       "   Index (Name)\n   Column Ids 1, 2, 3, 4, 1\n",
       "<stdin>:13: Creating column \"Active\" with the same Id as a column already in the "
       "table.\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string schema = kShopSchema;
    const std::size_t at = schema.find(c.from);
    // Without this stop a piece that is no longer in kShopSchema would make replace throw, and the
    // case would not say why. Only the first occurrence is replaced, so the piece has to be first
    // found where the case means it.
    ASSERT_NE(at, std::string::npos);
    schema.replace(at, c.from.size(), c.to);
    const QuilRun run = Quil("create bad.sc --from -", schema);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    // The engine's refusals come while the catalog is being built, so this also checks that
    // nothing half made is left behind.
    EXPECT_FALSE(std::filesystem::exists(File("bad.sc")));
  }
}

TEST_F(QuilCommandTest, CreateRefusesADirectoryTooLongForTheTablesFiles) {
  // The catalog's own name fits (80 characters with its directory), but a
  // table's file of up to 12 characters would not.
  const std::filesystem::path deep = File(std::string(60, 'd'));
  // The 76 characters are 15 for the temporary directory with its slash, 60 for the letters and 1
  // for the final slash. The catalog s.sc makes that 80, which just fits, while a 12-character
  // table file would come to 88. A temporary directory of another length would change these
  // counts.
  std::filesystem::create_directory(deep);
  const QuilRun run = Quil("create " + (deep / "s.sc").string() + " --from -", kShopSchema);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("quil create: the directory \"" + deep.string() +
                                  "/\" has 76 characters;"))
      << run.err;
  EXPECT_TRUE(
      run.err.ends_with("may have at most 68 (its final \"/\" included). Nothing was "
                        "made.\n"))
      << run.err;
  // The refusal has to come before the first file is written, so the directory stays as empty as
  // it was made.
  EXPECT_TRUE(std::filesystem::is_empty(deep));
}

TEST_F(QuilCommandTest, CreateLeavesAnExistingCatalogFileAlone) {
  // The content is no catalog at all, so the refusal must rest on the file being there and not on
  // what it holds.
  WriteFile(File("shop.sc"), "precious");
  const QuilRun run = Quil("create shop.sc --from -", kShopSchema);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quil: Catalog file \"" + File("shop.sc").string() + "\" already exists.\n");
  EXPECT_EQ(ReadFile(File("shop.sc")), "precious");
}

TEST_F(QuilCommandTest, TablesCountsLiveAndDeletedRowsAndListsIndexFiles) {
  MakeShop();
  // Deleting only marks the row in the data file. The three customers become 2 live and 1 deleted,
  // and the pack below takes the marked one out, giving 2 and 0.
  QuilOk("do shop.sc \"DELETE Customer RESTRICT ( Name = ^Jones^ )\"");
  EXPECT_EQ(QuilOk("tables shop.sc"),
            "Table     Kind  Data file   Rows  Deleted  Index files\n"
            "--------  ----  ----------  ----  -------  -------------------------\n"
            "Customer  base  CUST.DBF       2        1  CUST001.NDX CUST002.NDX\n"
            "Orders    base  ORDERS.DBF     0        0  ORDER001.NDX ORDER002.NDX\n");
  QuilOk("pack shop.sc Customer");
  EXPECT_NE(QuilOk("tables shop.sc").find("Customer  base  CUST.DBF       2        0"),
            std::string::npos);
  // The counts are the data file's: a primary-key index that lost its
  // entries (its root leaf says it holds none) hides no row.
  std::string index = ReadFile(File("CUST001.NDX"));
  // An NDX file is made of 512-byte blocks, the first being its header. These two bytes open the
  // second block and are the low and high byte of its entry count.
  index[512] = index[513] = '\0';
  WriteFile(File("CUST001.NDX"), index);
  EXPECT_NE(QuilOk("tables shop.sc").find("Customer  base  CUST.DBF       2        0"),
            std::string::npos);
}

TEST_F(QuilCommandTest, ShowPrintsRowsInTheChosenFormOrderAndCondition) {
  MakeShop();
  struct Case {
    const char* args;
    std::string out;
  };
  // The missing date of Jones shows the three forms: blanks in the table, nothing between the
  // commas in CSV, null in JSON. CSV lines end in CR LF, the other forms in LF. The limit counts
  // rows after sorting, so Jones and Müller are printed and Smith is cut. The Name column is six
  // wide because Müller counts as six characters, though it takes seven bytes.
  const Case kCases[] = {
      {"",
       "Id  Name    Joined    Credit  Active\n"
       "--  ------  --------  ------  ------\n"
       " 1  Smith   19930327   12.50  T\n"
       " 2  M\xC3\xBCller  20240101    3.00  F\n"
       " 3  Jones               7.00  T\n"},
      {"--order Name --columns Name,Credit --limit 2",
       "Name    Credit\n"
       "------  ------\n"
       "Jones     7.00\n"
       "M\xC3\xBCller    3.00\n"},
      {"--where \"Credit > 5\" --format csv",
       "Id,Name,Joined,Credit,Active\r\n"
       "1,Smith,19930327,12.50,T\r\n"
       "3,Jones,,7.00,T\r\n"},
      {"--where \"Active = ^F^\" --format json",
       "[\n"
       "  {\"Id\": 2, \"Name\": \"M\xC3\xBCller\", \"Joined\": \"20240101\", \"Credit\": 3.00, "
       "\"Active\": false}\n"
       "]\n"},
      {"--where \"Credit > 100\" --format json", "[]\n"},
      {"--columns Joined --format json --limit 3",
       "[\n  {\"Joined\": \"19930327\"},\n  {\"Joined\": \"20240101\"},\n  {\"Joined\": "
       "null}\n]\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(QuilOk(std::string("show shop.sc Customer ") + c.args), c.out);
  }
}

TEST_F(QuilCommandTest, FailuresExitWithOneAndTheEngineReport) {
  MakeShop();
  struct Case {
    const char* args;
    std::string err;
  };
  // Positions count from 1 in the condition as typed: the $ in "Credit = $5" is the 10th
  // character, and the ^ that is never closed in "Name = ^Smith" is the 8th. The $ case stands in
  // single quotes because the shell would replace $5 inside double quotes.
  const Case kCases[] = {
      {"show shop.sc Nobody",
       "quil: The table \"Nobody\" does not exist in any of the opened catalogs.\n"},
      {"show shop.sc Customer --columns Name,Age",
       "Column \"Age\" does not exist in table \"Customer\".\n"},
      {"tables missing.sc", "quil: Cannot find system catalog \"missing\" in file \"" +
                                (std::filesystem::path(dir_.path()) / "missing.sc").string() +
                                "\".\n"},
      {"export shop.sc Orders out.txt",
       "quil: Cannot carry out an ASCII export on a table with Memo columns.\n"
       "quil export: --csv writes Memo and Binary columns too.\n"},
      // --verbose: the engine's whole report.
      {"--verbose export shop.sc Orders out.txt",
       "Cannot carry out an ASCII export on a table with Memo columns.\n"
       "-----------------------------------------------\n"
       "Error in \"DB_ExportAscii\".\n"
       "quil export: --csv writes Memo and Binary columns too.\n"},
      {"do shop.sc \"UPDATE Customer SET Credit = 1\"",
       "quil: ( expected in \"UPDATE\" command.\n"},
      // The syntax-error form on one line, a condition named as the person
      // wrote it.
      {"show shop.sc Customer --where 'Credit = $5'",
       "quil: Syntax error in expression \"Credit = $5\" at position 10: $ cannot be used in "
       "an expression.\n"},
      {"show shop.sc Customer --where \"Credit = 5 .AND.\"",
       "quil: \"(\" or column name expected in condition.\n"},
      {"show shop.sc Customer --where \"Name = ^Smith\"",
       "quil: Syntax error in condition \"Name = ^Smith\" at position 8: ^ symbol expected "
       "(unterminated literal string).\n"},
      {"tables .", "quil: \".\" is a directory; name a catalog file in it (it holds shop.sc).\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    // The cases share one shop, so a case added here must not change what the later ones rely on.
    const QuilRun run = Quil(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(QuilCommandTest, DoRunsCommandsInTurnOrAllInOneTransaction) {
  MakeShop();
  const std::string raise = "\"UPDATE Customer RESTRICT ( Name = ^Smith^ ) SET ( Credit = 99 )\"";
  // Fails because Customer has no column Nothing. It runs second, when the first command has
  // already made its change.
  const std::string bad = "\"DELETE Customer RESTRICT ( Nothing = 1 )\"";
  // Reads the value with a new quil process, so it sees what the earlier run left in the files and
  // not that run's own view.
  const auto smith_credit = [this] {
    return QuilOk("show shop.sc Customer --where \"Name = ^Smith^\" --columns Credit --format csv");
  };
  // --atomic: the failing second command takes the first one's change back.
  QuilRun run = Quil("do --atomic shop.sc " + raise + " " + bad);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.ends_with(
      "quil do: command 2 failed; the transaction was rolled back, nothing changed.\n"))
      << run.err;
  // The atomic run has to come first: it must find and leave 12.50, while the run after it changes
  // the credit for good.
  EXPECT_EQ(smith_credit(), "Credit\r\n12.50\r\n");
  // Without it the first command's change stays.
  run = Quil("do shop.sc " + raise + " " + bad);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.ends_with("quil do: command 2 failed; the commands before it ran.\n"))
      << run.err;
  EXPECT_EQ(smith_credit(), "Credit\r\n99.00\r\n");
}

// Each command says what it changed; a script holds one command a line,
// from a file or standard input, and a failure names its line.
TEST_F(QuilCommandTest, DoSaysWhatEachCommandChangedAndReadsScripts) {
  MakeShop();
  // The fields follow the order of the columns, so the empty first and third ones are Id and
  // Joined.
  WriteFile(File("more.txt"), ",Brown,,1,T\r\n,Green,,2,F\r\n");
  // Credits of 3 and 7 are below 10, so two rows are updated before Brown and Green arrive. BEGIN
  // WORK and ROLLBACK WORK print nothing, and the rollback does not undo the commands before BEGIN
  // WORK.
  EXPECT_EQ(QuilOk("do shop.sc \"UPDATE Customer RESTRICT ( Credit < 10 ) SET ( Credit = 0 )\" "
                   "\"INSERT INTO Customer FROM ASCII FILE more.txt DELIMITED BY ,\" "
                   "\"DELETE Customer RESTRICT ( Name = ^Brown^ )\" \"BEGIN WORK\" "
                   "\"ROLLBACK WORK\""),
            "Updated 2 rows of \"Customer\".\n"
            "Added 2 rows to \"Customer\".\n"
            "Deleted 1 row of \"Customer\".\n");
  // The script mixes both comment marks, an empty line and a CR LF line end among LF ones; only
  // the two commands may run.
  const std::string script =
      "# Credits for the good customers\n"
      "UPDATE Customer RESTRICT ( Active = ^T^ ) SET ( Credit = Credit + 1 )\n"
      "\n"
      "-- and away with the rest\r\n"
      "DELETE Customer RESTRICT ( Active = ^F^ )\n";
  WriteFile(File("script.txt"), script);
  // Smith and Jones are active, so 12.50 becomes 13.50 and the 0 set above becomes 1.00. Müller
  // and Green are the two rows deleted.
  EXPECT_EQ(QuilOk("do shop.sc -f script.txt --atomic"),
            "Updated 2 rows of \"Customer\".\nDeleted 2 rows of \"Customer\".\n");
  EXPECT_EQ(QuilOk("show shop.sc Customer --format csv --columns Name,Credit"),
            "Name,Credit\r\nSmith,13.50\r\nJones,1.00\r\n");
  const QuilRun failed =
      Quil("do shop.sc -f - --atomic", "DELETE Customer\nUPDATE Customer SET ( Nothing = 1 )\n");
  EXPECT_EQ(failed.status, 1);
  // The first command reports as soon as it has run, so its line is on standard output although
  // the rollback then undoes the deletion.
  EXPECT_EQ(failed.out, "Deleted 2 rows of \"Customer\".\n");
  EXPECT_EQ(failed.err,
            "quil do: <stdin>:2: Column \"Nothing\" does not exist in table \"Customer\" or is an "
            "ambiguous column reference.\n"
            "quil do: <stdin>:2 failed; the transaction was rolled back, nothing changed.\n");
  EXPECT_EQ(QuilOk("show shop.sc Customer --format csv --columns Name"),
            "Name\r\nSmith\r\nJones\r\n");
}

TEST_F(QuilCommandTest, ExportWritesTheLayoutsImportReads) {
  MakeShop();
  // Columns stand at their full widths without separators: 4 for Id, 12 for Name, 8 for the date,
  // 7 for Credit and 1 for Active. The umlaut is the one byte FC even on standard output; as two
  // bytes it would push the later columns out of place.
  const std::string fixed =
      "   1Smith       19930327  12.50T\r\n"
      "   2M\xFCller      20240101   3.00F\r\n"
      "   3Jones                  7.00T\r\n";
  EXPECT_EQ(QuilOk("export shop.sc Customer -"), fixed);
  // The quotes keep the shell from ending the command at the semicolon. With a delimiter, text
  // loses its padding and an empty date vanishes, but numbers keep their leading blanks.
  QuilOk("export shop.sc Customer semi.txt --delimiter ';'");
  EXPECT_EQ(ReadFile(File("semi.txt")),
            "   1;Smith;19930327;  12.50;T\r\n   2;M\xFCller;20240101;   3.00;F\r\n"
            "   3;Jones;;   7.00;T\r\n");
}

TEST_F(QuilCommandTest, PackAndReindexWorkOnOneTable) {
  MakeShop();
  QuilOk("do shop.sc \"DELETE Customer RESTRICT ( Credit < 10 )\"");
  // Reindexing runs while the deleted rows of Müller and Jones are still in the data file, and
  // packing after it. Smith, with 12.50, must be the only row that either leaves to be read.
  QuilOk("reindex shop.sc Customer");
  QuilOk("pack shop.sc Customer");
  EXPECT_EQ(QuilOk("show shop.sc Customer --order Name --format csv --columns Name"),
            "Name\r\nSmith\r\n");
  const QuilRun run = Quil("pack shop.sc Nobody");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quil: The table \"Nobody\" does not exist in any of the opened catalogs.\n");
}

TEST_F(QuilCommandTest, ShellRunsLinesOnItsCatalogAndKeepsTransactionsAcrossThem) {
  MakeShop();
  // The show after DELETE runs inside the open transaction and must find no rows; the one after
  // ROLLBACK WORK finds the credits 3 and 7 again. The show below quit must not run.
  const std::string lines =
      "show Customer --columns Name --format csv --limit 1\n"
      "do BEGIN WORK\n"
      "do DELETE Customer\n"
      "show Customer --format csv --columns Name\n"
      "do ROLLBACK WORK\n"
      "show Customer --format csv --columns Name --where \"Credit < 10\"\n"
      "frobnicate\n"
      "quit\n"
      "show Customer\n";
  const QuilRun run = Quil("shell shop.sc", lines);
  // A heading alone is the emptied table. The text has no prompts, since the input is not a
  // terminal.
  EXPECT_EQ(run.out,
            "Name\r\nSmith\r\n"
            "Deleted 3 rows of \"Customer\".\n"
            "Name\r\n"
            "Name\r\nM\xC3\xBCller\r\nJones\r\n");
  EXPECT_EQ(run.err, "quil: unknown command \"frobnicate\"; `quil help` lists the commands.\n");
  EXPECT_EQ(run.status, 2);  // The status of the last command run.
}

TEST_F(QuilCommandTest, ShellRollsBackATransactionLeftOpen) {
  MakeShop();
  // The input ends with neither COMMIT WORK nor quit, so the shell itself has to close the
  // transaction.
  const QuilRun run = Quil("shell shop.sc", "do BEGIN WORK\ndo DELETE Customer\n");
  EXPECT_EQ(run.err, "quil shell: the transaction in progress was rolled back.\n");
  // A new process reads the table, which shows that the rows are back in the files.
  EXPECT_EQ(QuilOk("show shop.sc Customer --format csv --columns Id"), "Id\r\n1\r\n2\r\n3\r\n");
}

TEST_F(QuilCommandTest, LongWorkShowsAProgressLineOnlyOnATerminal) {
  MakeShop();
  // Not a terminal: nothing on standard error (QuilOk checks it).
  QuilOk("reindex shop.sc Customer");
  // script(1) gives quil a terminal; standard output and error both go to it.
  if (std::system("command -v script > /dev/null") != 0) GTEST_SKIP() << "no script(1)";
  // Quil starts the command line with the binary, so "x" gives it an unknown command whose error
  // is thrown away, and the shell then runs script after the semicolon. The option -e hands on
  // quil's exit status and /dev/null takes the typescript.
  const QuilRun run = Quil("x 2> /dev/null; script -qec '" + std::string(QUIL_BINARY) +
                           " reindex shop.sc Customer' /dev/null");
  // The sequence \r\x1b[K returns to the start of the line and erases it. It comes before each
  // message and again after it, so no progress text is left on the screen.
  EXPECT_EQ(run.out, "\r\x1b[KOpening Catalog...\r\x1b[K\r\x1b[KRebuilding Indexes...\r\x1b[K");
  // An import counts its lines against the whole.
  std::string lines;
  // Sixty lines are enough to pass the count of 50 looked for below, with some still to go.
  for (int i = 0; i < 60; ++i)
    lines += ",Name" + std::to_string(i) + ",,1,T\n";
  WriteFile(File("more.txt"), lines);
  const QuilRun import = Quil("x 2> /dev/null; script -qec '" + std::string(QUIL_BINARY) +
                              " import shop.sc Customer more.txt --delimited' /dev/null");
  EXPECT_NE(import.out.find("\r\x1b[KImporting more.txt... 50 of 60"), std::string::npos)
      << import.out;
  EXPECT_NE(import.out.find("Added 60 rows to \"Customer\"."), std::string::npos) << import.out;
}

// Asking for help is a success with status 0, while a command line that cannot be understood ends
// with 2, apart from the 1 of a command that failed at its work.
TEST_F(QuilCommandTest, EveryCommandHasHelpAndRefusesMissingArguments) {
  struct Case {
    const char* command;
    const char* missing;  // The usage error without arguments.
  };
  const Case kCases[] = {
      {"tables", "CATALOG is required"},  {"schema", "CATALOG is required"},
      {"show", "CATALOG is required"},    {"do", "CATALOG is required"},
      {"import", "CATALOG is required"},  {"export", "CATALOG is required"},
      {"pack", "CATALOG is required"},    {"reindex", "CATALOG is required"},
      {"create", "CATALOG is required"},  {"shell", "CATALOG is required"},
      {"report", "CATALOG is required"},  {"add", "CATALOG is required"},
      {"upgrade", "CATALOG is required"}, {"check", "CATALOG is required"},
      {"demo", "DIR is required"},        {"date", "PICTURE is required"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    for (const std::string& ask :
         {std::string(c.command) + " --help", "help " + std::string(c.command)}) {
      SCOPED_TRACE(ask);
      const QuilRun help = Quil(ask);
      EXPECT_EQ(help.status, 0);
      EXPECT_NE(help.out.find(std::string("Usage: quil ") + c.command), std::string::npos)
          << help.out;
      // The program's own options, which go before the command.
      EXPECT_NE(help.out.find("--user ID"), std::string::npos) << help.out;
      EXPECT_NE(help.out.find("-v, --verbose"), std::string::npos) << help.out;
    }
    const QuilRun bare = Quil(c.command);
    EXPECT_EQ(bare.status, 2);
    // Only the start is compared, so the text after the message may change freely.
    EXPECT_TRUE(bare.err.starts_with(c.missing)) << bare.err;
  }
  // No shop was made in this test, so the bad format must be refused before the catalog is looked
  // for; a missing catalog would end with status 1.
  const QuilRun format = Quil("show shop.sc Customer --format xml");
  EXPECT_EQ(format.status, 2);
  EXPECT_NE(format.err.find("--format: xml not in {table,csv,json}"), std::string::npos)
      << format.err;
}

}  // namespace
}  // namespace quil::test
