// quil import and export as a person uses them with files made elsewhere:
// lines ending in LF or CR LF, a header line to pass over, every refused
// line named and nothing added then, standard input named as such; and CSV
// as a round trip through show, export and import for every column type.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/quil/quil_fixture.h"

namespace quil::test {
namespace {

// Every column type, with defaults that an empty value must not become.
const std::string kKitSchema =
    "Schema For Catalog \"KIT\"\n"
    "========================\n"
    "\n"
    "Tables\n"
    "======\n"
    "\n"
    "Parts   (data in PARTS.DBF in Vantor format)\n"
    "\n" +
    SchemaColumn("Id", "AutoKey    4") +
    SchemaColumn("Name", "Character  12  Default \"unnamed\"") +
    SchemaColumn("Qty", "Numeric    6 1  Default \"1\"") +
    SchemaColumn("Made", "Date       Default \"19930101\"") + SchemaColumn("Ok", "Logical   ") +
    SchemaColumn("Notes", "Memo   ") + SchemaColumn("Pic", "Binary   ") +
    "\n"
    "   Primary Key (Id)\n"
    "\n";

class TransferTest : public QuilCommandTest {};

TEST_F(TransferTest, ImportTakesLinesEndingInLfOrCrLfAndPassesOverAHeader) {
  struct Case {
    const char* what;
    std::string file;
    const char* options;
  };
  const Case kCases[] = {
      {"CR LF", ",Smith,19930327,12.5,T\r\n,Jones,,7,T\r\n", "--delimited"},
      {"LF", ",Smith,19930327,12.5,T\n,Jones,,7,T\n", "--delimited"},
      {"LF, the last line without it", ",Smith,19930327,12.5,T\n,Jones,,7,T", "--delimited"},
      {"a header passed over",
       "Id,Name,Joined,Credit,Active\n,Smith,19930327,12.5,T\n,Jones,,7,T\n",
       "--delimited --skip-header"},
      {"fixed widths", "    Smith       19930327  12.50T\n    Jones                  7.00T\n", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    QuilOk("create shop.sc --from -", kShopSchema);
    WriteFile(File("in.txt"), c.file);
    EXPECT_EQ(QuilOk("import shop.sc Customer in.txt " + std::string(c.options)),
              "Added 2 rows to \"Customer\".\n");
    EXPECT_EQ(QuilOk("show shop.sc Customer --format csv"),
              "Id,Name,Joined,Credit,Active\r\n1,Smith,19930327,12.50,T\r\n2,Jones,,7.00,T\r\n");
  }
}

// Every line is tried and every refused one named, with its line, where
// its field starts and its column; then nothing is added.
TEST_F(TransferTest, ImportNamesEveryRefusedLineAndAddsNothing) {
  QuilOk("create shop.sc --from -", kShopSchema);
  WriteFile(File("in.txt"),
            "|Brown|27/03/1993|1|T\n"
            "|Green|31/04/1993|2|T\n"
            "|Grey|01/01/1993|x|T\n"
            "|White|02/01/1993|3|T\n"
            "7|Black|||\n");
  const QuilRun run =
      Quil("import shop.sc Customer in.txt --delimiter '|' --date-format DD/MM/YYYY");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "in.txt:2:8: column \"Joined\": Error formatting the date \"31/04/1993\" - must be a "
            "valid date in the format \"DD/MM/YYYY\". April, June, September and November have "
            "only 30 days.\n"
            "in.txt:3:18: column \"Credit\": \"AddRow\": Invalid numeric data.\n"
            "in.txt:5:1: column \"Id\": Column \"Id\" is an auto key column and will derive its "
            "value automatically.\n"
            "quil import: 3 of 5 lines were refused; nothing was added.\n");
  EXPECT_EQ(QuilOk("show shop.sc Customer --format csv --columns Name"), "Name\r\n");
}

TEST_F(TransferTest, ImportFromStandardInputNamesItSo) {
  QuilOk("create shop.sc --from -", kShopSchema);
  const QuilRun run = Quil("import shop.sc Customer - --delimited", ",Smith,1993032,1,T\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("<stdin>:1:8: column \"Joined\": ")) << run.err;
  EXPECT_EQ(QuilOk("import shop.sc Customer - --delimited", ",Smith,19930327,1,T\n"),
            "Added 1 row to \"Customer\".\n");
}

// CSV carries every column type there and back: show's and export's CSV
// read into an empty copy of the table give the same rows, AutoKey values,
// memo texts, Binary bytes, leading blanks and empty values (not the
// defaults) included. (A memo's line breaks are the memo file's own line
// ends, which its texts do not keep.)
TEST_F(TransferTest, CsvIsARoundTripForEveryColumnType) {
  QuilOk("create kit.sc --from -", kKitSchema);
  // The rows through the engine's own add path, then a gap in the AutoKey
  // numbers and a Binary value put by a program.
  WriteFile(File("rows.csv"),
            "Id,Name,Qty,Made,Ok,Notes,Pic\r\n"
            "1,Bolt,12.5,19930327,T,\"two, \"\"quoted\"\"\",00ff10\r\n"
            "4,  lead,\"\",\"\",F,,\r\n"
            "9,\"\",-3,20000229,,\"\",6869\r\n");
  EXPECT_EQ(QuilOk("import kit.sc Parts rows.csv --csv"), "Added 3 rows to \"Parts\".\n");
  const std::string shown = QuilOk("show kit.sc Parts --format csv");
  EXPECT_EQ(shown,
            "Id,Name,Qty,Made,Ok,Notes,Pic\r\n"
            "1,Bolt,12.5,19930327,T,\"two, \"\"quoted\"\"\",00ff10\r\n"
            "4,  lead,,,F,,\r\n"
            "9,,-3.0,20000229,F,,6869\r\n");
  EXPECT_EQ(QuilOk("export kit.sc Parts out.csv --csv"),
            "Wrote 3 rows of \"Parts\" to \"out.csv\".\n");
  const std::string exported = ReadFile(File("out.csv"));
  EXPECT_EQ(exported,
            "Id,Name,Qty,Made,Ok,Notes,Pic\r\n"
            "1,Bolt,12.5,19930327,T,\"two, \"\"quoted\"\"\",00ff10\r\n"
            "4,  lead,\"\",\"\",F,,\r\n"
            "9,\"\",-3.0,20000229,F,,6869\r\n");
  EXPECT_FALSE(std::filesystem::exists(File("out.csv.~quil")));  // Renamed into place.
  std::filesystem::create_directory(File("copy"));
  QuilOk("create copy/kit.sc --from -", kKitSchema);
  EXPECT_EQ(QuilOk("import copy/kit.sc Parts out.csv --csv"), "Added 3 rows to \"Parts\".\n");
  EXPECT_EQ(QuilOk("export copy/kit.sc Parts - --csv"), exported);
  // The AutoKey counter went past the values read: the next row is 10.
  QuilOk("add copy/kit.sc Parts \"Name = ^Nut^\"");
  EXPECT_EQ(QuilOk("show copy/kit.sc Parts --columns Id,Name --format csv --where \"Id > 9\""),
            "Id,Name\r\n10,Nut\r\n");
}

TEST_F(TransferTest, CsvImportRefusesWhatItCannotPlace) {
  QuilOk("create kit.sc --from -", kKitSchema);
  struct Case {
    const char* what;
    std::string file;
    std::string err;
  };
  const Case kCases[] = {
      {"an unknown column", "Id,Colour\n1,red\n",
       "quil import: rows.csv:1: Column \"Colour\" does not exist in table \"Parts\".\n"},
      {"too few fields", "Id,Name\n1\n",
       "rows.csv:2: 1 fields for the 2 columns of the first line\n"
       "quil import: 1 of 1 lines were refused; nothing was added.\n"},
      {"a quote left open", "Id,Name\n1,\"Bolt\n",
       "rows.csv:2: a quoted field is not closed\n"
       "quil import: 1 of 1 lines were refused; nothing was added.\n"},
      {"a Binary value that is no hexadecimal", "Id,Pic\n1,xyz\n",
       "rows.csv:2: column \"Pic\": a Binary value is hexadecimal digits\n"
       "quil import: 1 of 1 lines were refused; nothing was added.\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteFile(File("rows.csv"), c.file);
    const QuilRun run = Quil("import kit.sc Parts rows.csv --csv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(QuilOk("show kit.sc Parts --format csv --columns Id"), "Id\r\n");
}

TEST_F(TransferTest, AddPutsOneRowInByHand) {
  MakeShop();
  EXPECT_EQ(QuilOk("add shop.sc Customer \"Name = ^Brown, Ann^, Credit = 2\""),
            "Added 1 row to \"Customer\".\n");
  EXPECT_EQ(QuilOk("show shop.sc Customer --format csv --columns Id,Name --where \"Id = 4\""),
            "Id,Name\r\n4,\"Brown, Ann\"\r\n");
  // The same in the shell, without the catalog.
  EXPECT_EQ(QuilOk("shell shop.sc",
                   "add Customer \"Name = ^Lee^\"\n"
                   "show Customer --format csv --columns Id,Name --where "
                   "\"Name = ^Lee^\"\n"),
            "Added 1 row to \"Customer\".\nId,Name\r\n5,Lee\r\n");
  const QuilRun run = Quil("add shop.sc Customer \"Name = ^x^ y\"");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quil: Syntax error in set expression \"Name = ^x^ y\" at position 11: \",\" or the "
            "end of the set expression expected after the closing ^.\n");
}

}  // namespace
}  // namespace quil::test
