// ASCII import and export through the C interface: files of both layouts
// written and read back byte for byte (characters above 127 included), the
// field rules of an import, lines that cannot be added, the failures of
// both directions with their entries, and the busy notification.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/engine/query/c_catalog.h"

namespace quil::query::test {
namespace {

using quil::test::ReadFile;
using quil::test::WriteFile;
using Strings = std::vector<std::string>;

const TableSpec kItems = {.name = "Items",
                          .file = "ITEMS.DBF",
                          .index = "IT",
                          .columns = {{"Code", QXType_Character, 6},
                                      {"Name", QXType_Character, 12, 0, "none"},
                                      {"Price", QXType_Numeric, 8, 2, "1.50"},
                                      {"Since", QXType_Date},
                                      {"Active", QXType_Logical, 0, 0, "T"}},
                          .primary_key = "Code",
                          .indexes = {"Name"}};
// Must keep the order of the columns in kItems, since the expected rows are written as
// Code|Name|Price|Since|Active.
const std::vector<const char*> kItemColumns = {"Code", "Name", "Price", "Since", "Active"};

// The same columns, empty, for the rows read back.
TableSpec CopyOfItems() {
  TableSpec copy = kItems;
  copy.name = "Copy";
  copy.file = "COPY.DBF";
  copy.index = "CO";
  return copy;
}

const TableSpec kNotes = {.name = "Notes",
                          .file = "NOTES.DBF",
                          .index = "NO",
                          .columns = {{"Id", QXType_Numeric, 4}, {"Text", QXType_Memo}},
                          .primary_key = "Id"};
const TableSpec kBlobs = {.name = "Blobs",
                          .file = "BLOBS.DBF",
                          .index = "BL",
                          .columns = {{"Id", QXType_Numeric, 4}, {"Data", QXType_Binary}},
                          .primary_key = "Id"};
const TableSpec kSerial = {.name = "Serial",
                           .file = "SERIAL.DBF",
                           .index = "SE",
                           .columns = {{"Id", QXType_AutoKey, 6}, {"Name", QXType_Character, 8}},
                           .primary_key = "Id"};

// Removes the blank character only. 0xA0, CR and LF stay, which the cases with those bytes rely
// on.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Text of blanks alone has no first character to start from; without this return, substr would
  // be called with npos and throw.
  if (first == std::string_view::npos) return "";
  // For "  lead  " first is 2 and the last non-blank is 5, so 5 - 2 + 1 = 4 characters are kept.
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Rows with the blanks around each field removed, for readable tables.
Strings TrimmedRows(const Strings& rows) {
  Strings out;
  for (const std::string& row : rows) {
    std::string trimmed;
    std::size_t from = 0;
    // The loop has no condition because the last field has no bar after it: it must still be
    // trimmed and added before the break. With bar at npos the count passed to substr is huge, and
    // substr cuts it at the end of the row.
    for (std::size_t bar = row.find('|');; bar = row.find('|', from)) {
      trimmed += Trimmed(std::string_view(row).substr(from, bar - from));
      if (bar == std::string::npos) break;
      trimmed += '|';
      from = bar + 1;
    }
    out.push_back(trimmed);
  }
  return out;
}

// A fixed-width line: each field blank-padded to its width (Items' widths
// with a date picture of eight characters unless told otherwise), CR LF
// at the end.
std::string FixedLine(const Strings& fields, std::vector<std::size_t> widths = {6, 12, 8, 8, 1}) {
  std::string line;
  // Fewer fields than widths are allowed and give a short line: {"D4", "n"} becomes 6 + 12
  // characters and CR LF, 20 bytes. More fields than widths would read past the vector.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    line += fields[i];
    // The comparison keeps the unsigned subtraction from wrapping. A field longer than its width
    // is written whole and would shift the ones after it.
    if (fields[i].size() < widths[i]) line.append(widths[i] - fields[i].size(), ' ');
  }
  return line + "\r\n";
}

// Fixture with all five tables in one catalog and Items open. Tests that need another table open
// it themselves through Open.
class AsciiTest : public CCatalogTest {
 protected:
  AsciiTest() {
    // Has to run before Open, which finds its table in the catalog opened here.
    MakeCatalog({kItems, CopyOfItems(), kNotes, kBlobs, kSerial});
    // No wait dialog: these tests watch the busy messages through their own
    // window where they need them.
    DB_SETNOTIFYWINDOW(user_, HWND{});
    items_ = Open("Items");
  }
  // The faults and the cap are set without a session handle, so a test that stops early at an
  // ASSERT would leave them on for the next one. This body runs before the base destructor, so
  // DB_EXIT already works without them.
  ~AsciiTest() override {
    DisarmFileFaults();
    SetFreeSpaceCap(0);
  }

  // The three rows every export test writes: characters above 127 in
  // names (0xA0, a no-break space, last in one of them, where trailing
  // blanks are removed), a negative number, a row without a date.
  void AddItems() {
    // Values that hold blanks or special characters stand between ^ marks here; in an import file
    // the same mark is plain data.
    Add(items_, "Code = A1, Name = ^Caf\xE9 cr\xE8me^, Price = 12.5, Since = 20240305, Active = T");
    // An empty value after "Since =" gives the row without a date, seen in the exports as eight
    // blanks or as two delimiters side by side.
    Add(items_, "Code = B2, Name = ^Na\xEFve\xA0^, Price = -3, Since = , Active = F");
    // Y is another way to write true: the expected exports show T for this row.
    Add(items_, "Code = C3, Name = ^\xFF\x80\x81^, Price = 0, Since = 19991231, Active = Y");
    (void)TakeDelivered();
  }

  // Only builds a path in the test's temporary directory; the file exists once WriteFile or an
  // export has made it.
  std::string File(const char* name) const { return dir_.file(name); }
  // Returns the call's own 1 or 0 instead of asserting, because the failure tests use it too.
  int16_t Import(QXTABLE table, char delimiter, const std::string& file) {
    return DB_IMPORTASCIIDELIMITED(user_, table, delimiter, file.c_str());
  }

  // Opened by the constructor. A test that closes it must open the table again before it reads
  // rows.
  QXTABLE items_ = 0;
};

// ---- Round trips -------------------------------------------------------------------

struct Layout {
  // Also the source of the test's name, from which all but letters and digits are dropped. What
  // remains must be different for each layout, as gtest refuses duplicate names.
  const char* what;
  char delimiter;  // Blank: the fixed-width calls.
  const char* bytes;
};

// The exact bytes of the three rows: fixed width pads each field to its
// width (6, 12, 8, a date's 8 in "YYYYMMDD", 1); delimited removes
// trailing blanks only, so numbers keep their leading ones.
const Layout kLayouts[] = {
    {"fixed width", ' ',
     "A1    Caf\xE9 cr\xE8me     12.5020240305T\r\n"
     "B2    Na\xEFve\xA0         -3.00        F\r\n"
     "C3    \xFF\x80\x81             0.0019991231T\r\n"},
    {"delimited by ;", ';',
     "A1;Caf\xE9 cr\xE8me;   12.50;20240305;T\r\n"
     "B2;Na\xEFve\xA0;   -3.00;;F\r\n"
     "C3;\xFF\x80\x81;    0.00;19991231;T\r\n"},
    {"delimited by tab", '\t',
     "A1\tCaf\xE9 cr\xE8me\t   12.50\t20240305\tT\r\n"
     "B2\tNa\xEFve\xA0\t   -3.00\t\tF\r\n"
     "C3\t\xFF\x80\x81\t    0.00\t19991231\tT\r\n"},
};

// Runs the same round trip once per layout. Export and ImportInto choose the matching pair of
// calls from the delimiter, so the test body does not depend on the layout.
class AsciiRoundTrip : public AsciiTest, public testing::WithParamInterface<Layout> {
 protected:
  // A blank picks DB_EXPORTASCII here and is never handed to the delimited call; the field cases
  // further down cover a blank passed as the delimiter.
  int16_t Export(QXTABLE table, const std::string& file) {
    const char delimiter = GetParam().delimiter;
    return delimiter == ' ' ? DB_EXPORTASCII(user_, table, file.c_str())
                            : DB_EXPORTASCIIDELIMITED(user_, table, delimiter, file.c_str());
  }
  int16_t ImportInto(QXTABLE table, const std::string& file) {
    const char delimiter = GetParam().delimiter;
    return delimiter == ' ' ? DB_IMPORTASCII(user_, table, file.c_str())
                            : Import(table, delimiter, file);
  }
};

// Goes from Items to a file, from the file into Copy and from Copy to a second file. The row
// comparison shows that the values arrived, and the second export shows that nothing in their
// stored form changed the bytes.
TEST_P(AsciiRoundTrip, ExportWritesEveryColumnAndImportReadsItBackByteForByte) {
  AddItems();
  ASSERT_EQ(Export(items_, File("items.txt")), 1) << testing::PrintToString(TakeDelivered());
  // The expected bytes are a C string, so this comparison works only while no row contains a zero
  // byte.
  EXPECT_EQ(ReadFile(File("items.txt")), GetParam().bytes);

  const QXTABLE copy = Open("Copy");
  ASSERT_EQ(ImportInto(copy, File("items.txt")), 1) << testing::PrintToString(TakeDelivered());
  EXPECT_EQ(Rows(copy, kItemColumns), Rows(items_, kItemColumns));
  ASSERT_EQ(Export(copy, File("copy.txt")), 1);
  EXPECT_EQ(ReadFile(File("copy.txt")), GetParam().bytes);
  // A call can return 1 and still deliver a report; this makes sure that none of them did.
  EXPECT_TRUE(TakeDelivered().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, AsciiRoundTrip, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& layout) {
                           std::string name;
                           // gtest accepts only letters, digits and underscores in a name:
                           // "delimited by ;" becomes "delimitedby" and "fixed width" becomes
                           // "fixedwidth".
                           for (const char* c = layout.param.what; *c != '\0'; ++c) {
                             // Without the cast a negative char passed to isalnum would be
                             // undefined behaviour.
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// The row added last has the highest code but the lowest name, so the walk
// by the name index and the walk by the key differ.
TEST_F(AsciiTest, ExportWalksInTheTablesOrder) {
  AddItems();
  // Since is left out and has no default, which gives the empty field in "1.00,,T"; the T is the
  // default of Active.
  Add(items_, "Code = Z9, Name = Abe, Price = 1");
  ASSERT_EQ(DB_SETORDER(user_, items_, "Name"), 1);
  ASSERT_EQ(DB_EXPORTASCIIDELIMITED(user_, items_, ',', File("o.txt").c_str()), 1);
  EXPECT_EQ(ReadFile(File("o.txt")),
            "Z9,Abe,    1.00,,T\r\n"  // Names in byte order: 0x41, 0x43, 0x4E, 0xFF.
            "A1,Caf\xE9 cr\xE8me,   12.50,20240305,T\r\n"
            "B2,Na\xEFve\xA0,   -3.00,,F\r\n"
            "C3,\xFF\x80\x81,    0.00,19991231,T\r\n");
  // The export leaves the cursor where a walk to the end leaves it.
  const auto code_before = [&] {
    // The position of the cursor is compared through the row before it, here the last row of the
    // walk. Each call moves the cursor, so it can be used only once per walk.
    uint8_t found = 0;
    EXPECT_EQ(DB_GETPREVROW(user_, items_, &found), 1);
    // Room for the six characters of Code and the terminator.
    char code[8] = {};
    EXPECT_EQ(DB_GETTEXT(user_, items_, "Code", code), 1);
    return std::string(code);
  };
  // Must be read before Rows runs, since that walks the same cursor to the end again.
  const std::string after_export = code_before();
  (void)Rows(items_, {"Code"});
  EXPECT_EQ(after_export, code_before());
}

// ---- The fields of an import -----------------------------------------------------------

struct FieldCase {
  const char* what;
  char delimiter;  // Blank: the fixed layout, through the delimited call.
  std::string file;
  Strings rows;  // Code|Name|Price|Since|Active, blanks around removed.
};

const FieldCase kFieldCases[] = {
    {"fewer fields than columns leave the defaults", ';', "D4;Dora", {"D4|Dora|1.50||T"}},
    {"an empty field leaves its default", ';', "D4;;7;;F", {"D4|none|7.00||F"}},
    {"a field of blanks is empty", ';', "D4;    ;2", {"D4|none|2.00||T"}},
    {"^ and , are taken unchanged", ';', "D4;^a,b^ c^;2", {"D4|^a,b^ c^|2.00||T"}},
    {"the fixed layout takes , and ^ unchanged",
     ' ',
     FixedLine({"D4", "a,b^,^c", "3"}),
     {"D4|a,b^,^c|3.00||T"}},
    {"each fixed field at its place",
     ' ',
     FixedLine({"D4", "n", "-4", "20240101", "F"}),
     {"D4|n|-4.00|20240101|F"}},
    {"a short fixed line gives the fields it reaches", ' ', "D4    Dora", {"D4|Dora|1.50||T"}},
    {"the last line may end without CR LF", ';', "D4;x\r\nE5;y", {"D4|x|1.50||T", "E5|y|1.50||T"}},
    // Lines end in CR LF or, as files made on Linux end them, in LF alone;
    // a lone CR is data.
    {"a lone CR is data, a lone LF ends the line",
     ';',
     "D4;a\rb\nE5;c\r\n",
     {"D4|a\rb|1.50||T", "E5|c|1.50||T"}},
    {"lines ending in LF", ';', "D4;x\nE5;y\n", {"D4|x|1.50||T", "E5|y|1.50||T"}},
    {"text past the last column is not read",
     ';',
     "D4;n;1;20240101;F;extra;more",
     {"D4|n|1.00|20240101|F"}},
};

TEST_F(AsciiTest, ImportTakesTheNonEmptyFieldsOfEachLine) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.what);
    // The null condition deletes all rows. The cases reuse the key D4, so a row left from the case
    // before would make the next import fail as a duplicate.
    ASSERT_EQ(DB_DELETEROWS(user_, items_, nullptr), 1);
    WriteFile(File("in.txt"), std::string(c.file));
    EXPECT_EQ(Import(items_, c.delimiter, File("in.txt")), 1)
        << testing::PrintToString(TakeDelivered());
    // Trimmed because a number comes back right-aligned in its column: Price reads as "    7.00",
    // while the case says 7.00.
    EXPECT_EQ(TrimmedRows(Rows(items_, kItemColumns)), c.rows);
  }
}

// The rows of the table above have the blanks around each field removed;
// here the name is read as stored.
TEST_F(AsciiTest, ImportRemovesTrailingBlanksOnly) {
  WriteFile(File("in.txt"), "D4;  lead  ;1\r\n");
  ASSERT_EQ(Import(items_, ';', File("in.txt")), 1) << testing::PrintToString(TakeDelivered());
  // FixedLine pads the name to "  lead      ", so this field carries the padding of the layout as
  // well as its own blanks, and both have to go.
  WriteFile(File("in.txt"), FixedLine({"E5", "  lead  "}));
  ASSERT_EQ(DB_IMPORTASCII(user_, items_, File("in.txt").c_str()), 1)
      << testing::PrintToString(TakeDelivered());
  // Compared without TrimmedRows, which would also remove the leading blanks that this test is
  // about.
  EXPECT_EQ(Rows(items_, {"Code", "Name"}), (Strings{"D4|  lead", "E5|  lead"}));
}

// The open point of the layout: a line longer than the fields of the
// columns (here 100,000 bytes past them) is read whole, and the next line
// starts where its CR LF ends, not somewhere inside it.
TEST_F(AsciiTest, ALineOfAnyLengthIsReadWhole) {
  // Far longer than a line of Items could need. If reading stopped inside it, the remaining x
  // characters would turn up as a row of their own or as a failed add.
  const std::string tail(100'000, 'x');
  WriteFile(File("in.txt"), "D4;long;1;20240101;T;" + tail + "\r\nE5;next;2\r\n");
  ASSERT_EQ(Import(items_, ';', File("in.txt")), 1) << testing::PrintToString(TakeDelivered());
  EXPECT_EQ(TrimmedRows(Rows(items_, kItemColumns)),
            (Strings{"D4|long|1.00|20240101|T", "E5|next|2.00||T"}));
}

// One date written in a picture, and the same date as the table gives it back.
struct DateCase {
  const char* picture;
  char delimiter;
  std::string line;
  // In YYYYMMDD, the form in which DB_GETTEXT returns a date.
  const char* since;
};

// Dates are read through the session's default picture; in the fixed
// layout their field is as wide as a date written in it.
const DateCase kDateCases[] = {
    {"DD.MM.YYYY", ';', "D4;n;1;05.03.2024", "20240305"},
    {"DD.MM.YYYY", ' ', FixedLine({"D4", "n", "1", "05.03.2024", "F"}, {6, 12, 8, 10, 1}),
     "20240305"},
    {"MM/DD/YY", ' ', FixedLine({"D4", "n", "1", "12/31/99", "F"}), "19991231"},
};

TEST_F(AsciiTest, ImportReadsDatesInTheDefaultPicture) {
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(std::string(c.picture) + " " + std::string(c.line));
    ASSERT_EQ(DB_DELETEROWS(user_, items_, nullptr), 1);
    // Has to be set before the import, which both reads the date by this picture and, in the fixed
    // layout, takes the field's width from it. DD.MM.YYYY needs a field of 10, while MM/DD/YY
    // fills the usual 8.
    ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, c.picture), 1);
    WriteFile(File("in.txt"), std::string(c.line));
    ASSERT_EQ(Import(items_, c.delimiter, File("in.txt")), 1)
        << testing::PrintToString(TakeDelivered());
    // Put back at once, so that the case's picture is in force for the import alone.
    ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "YYYYMMDD"), 1);
    const Strings since = Rows(items_, {"Since"});
    EXPECT_EQ(since, Strings{c.since});
  }
}

// The date is still written as YYYYMMDD; only the width of its field follows the picture. For
// DD.MM.YYYY that means 20240305 and two blanks.
TEST_F(AsciiTest, AFixedExportPadsDatesToTheWidthOfTheDefaultPicture) {
  AddItems();
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
  ASSERT_EQ(DB_EXPORTASCII(user_, items_, File("o.txt").c_str()), 1);
  // 39 bytes are the first line: 6 + 12 + 8 + 10 + 1 for the fields and 2 for CR LF. The price is
  // passed with its leading blanks because FixedLine pads on the right only.
  EXPECT_EQ(ReadFile(File("o.txt")).substr(0, 39),
            FixedLine({"A1", "Caf\xE9 cr\xE8me", "   12.50", "20240305", "T"}, {6, 12, 8, 10, 1}));
}

TEST_F(AsciiTest, MemoColumnsImportLikeText) {
  const QXTABLE notes = Open("Notes");
  // Id takes four characters and the memo the next ten, "memo text!". The rest, " more", lies past
  // the last column and is not read.
  WriteFile(File("in.txt"), "   1memo text! more\r\n");
  ASSERT_EQ(DB_IMPORTASCII(user_, notes, File("in.txt").c_str()), 1)
      << testing::PrintToString(TakeDelivered());
  // In the delimited layout the memo is not held to ten characters: it runs to the end of the
  // line.
  WriteFile(File("in.txt"), "2;a memo longer than ten, with ^ and ,\r\n");
  ASSERT_EQ(Import(notes, ';', File("in.txt")), 1) << testing::PrintToString(TakeDelivered());
  EXPECT_EQ(Rows(notes, {"Id", "Text"}),
            (Strings{"   1|memo text!", "   2|a memo longer than ten, with ^ and ,"}));
}

TEST_F(AsciiTest, AutoKeysAreGivenToEveryRowAndRefuseAField) {
  const QXTABLE serial = Open("Serial");
  // The first field is empty on both lines, so the add gives the keys 1 and 2.
  WriteFile(File("in.txt"), ";first\r\n;second\r\n");
  ASSERT_EQ(Import(serial, ';', File("in.txt")), 1) << testing::PrintToString(TakeDelivered());
  EXPECT_EQ(TrimmedRows(Rows(serial, {"Id", "Name"})), (Strings{"1|first", "2|second"}));

  // A key in the file is refused even though 7 is still free.
  WriteFile(File("in.txt"), "7;third\r\n");
  EXPECT_EQ(Import(serial, ';', File("in.txt")), 0);
  const Strings delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 1u);
  // One report holds the whole chain, with the cause first, then the add, the file, and last the
  // call that the program made.
  EXPECT_EQ(Entries(delivered[0]),
            (Strings{"Column \"Id\" is an auto key column and will derive its value "
                     "automatically.",
                     "Error in \"DB_AddRow\".",
                     "Error adding row from Ascii file \"" + File("in.txt") + "\".",
                     "Error in \"DB_ImportAsciiDelimited\"."}));
  EXPECT_EQ(TrimmedRows(Rows(serial, {"Id", "Name"})), (Strings{"1|first", "2|second"}));
}

// ---- Lines that cannot be added ------------------------------------------------------------

struct BadLineCase {
  // A file whose second or first line fails, with a good line after it that must not be reached.
  const char* what;
  std::string_view file;
  Strings rows;           // What the table holds afterwards.
  // Compared ahead of the two entries that the import adds, which are the same for all cases.
  Strings first_entries;  // The add's own entries.
};

// The add's entries differ with the cause: a bad number ends in "Error in "DB_AddRow"", while the
// key cases end in the integrity text. In the last case the file starts with an empty line, which
// is not skipped but taken as a row without a key.
const BadLineCase kBadLines[] = {
    {"a number that is none",
     "D4;ok;1\r\nE5;bad;x\r\nF6;never;2\r\n",
     {"D4|ok|1.00||T"},
     {"\"AddRow\": Invalid numeric data.", "Error in \"DB_AddRow\"."}},
    {"a key that is there already",
     "D4;ok;1\r\nD4;again;2\r\nF6;never;3\r\n",
     {"D4|ok|1.00||T"},
     {"Primary Key value \"D4\" is not unique.",
      "Adding row to the \"Items\" table would violate referential integrity restrictions."}},
    {"a line without a key",
     "\r\nD4;never;1\r\n",
     {},
     {"One of the columns of the Primary Key is empty.",
      "Adding row to the \"Items\" table would violate referential integrity restrictions."}},
};

TEST_F(AsciiTest, TheFirstLineThatCannotBeAddedStopsTheImportAndIsReported) {
  for (const BadLineCase& c : kBadLines) {
    SCOPED_TRACE(c.what);
    // Both D4 and the rows kept from the case before would otherwise disturb the key checks.
    ASSERT_EQ(DB_DELETEROWS(user_, items_, nullptr), 1);
    WriteFile(File("in.txt"), std::string(c.file));
    EXPECT_EQ(Import(items_, ';', File("in.txt")), 0);
    EXPECT_EQ(TrimmedRows(Rows(items_, kItemColumns)), c.rows);
    const Strings delivered = TakeDelivered();
    // The failure comes as one report, not as one for each level of the call.
    ASSERT_EQ(delivered.size(), 1u);
    Strings expected = c.first_entries;
    expected.push_back("Error adding row from Ascii file \"" + File("in.txt") + "\".");
    expected.push_back("Error in \"DB_ImportAsciiDelimited\".");
    EXPECT_EQ(Entries(delivered[0]), expected);
  }
}

// Rows added before the bad line stay unless the caller's transaction is
// rolled back.
TEST_F(AsciiTest, AnImportInsideATransactionIsUndoneByItsRollback) {
  WriteFile(File("in.txt"), "D4;ok;1\r\nE5;bad;x\r\n");
  ASSERT_EQ(DB_BEGINWORK(user_), 1);
  // The failed import does not end the caller's transaction: the D4 row is still pending and goes
  // with the rollback.
  EXPECT_EQ(Import(items_, ';', File("in.txt")), 0);
  ASSERT_EQ(DB_ROLLBACKWORK(user_), 1);
  EXPECT_EQ(Rows(items_, kItemColumns), Strings{});
}

// ---- Failures of the calls ----------------------------------------------------------------

struct FailureCase {
  const char* what;
  std::string_view function;
  Strings entries;  // "{file}" stands for the file's name.
};

// Runs three failures in a row and checks their reports together afterwards, in the order of the
// calls.
TEST_F(AsciiTest, ImportFailuresNameTheFile) {
  const std::string missing = File("missing.txt");
  EXPECT_EQ(DB_IMPORTASCII(user_, items_, missing.c_str()), 0);
  WriteFile(File("in.txt"), "D4;n\r\n");
  // Armed only after in.txt has been written, and disarmed before the next import, so it hits
  // nothing but the import's own reading.
  ArmFileFault(FileOp::kRead, 1, kDosDiskReadError);
  EXPECT_EQ(Import(items_, ';', File("in.txt")), 0);
  DisarmFileFaults();
  // Under this cap the import gives up with "Out of memory."; 0 takes the cap away again.
  SetFreeSpaceCap(10'999);
  EXPECT_EQ(Import(items_, ';', File("in.txt")), 0);
  SetFreeSpaceCap(0);

  const Strings delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(Entries(delivered[0]), (Strings{"Could not find/open Ascii file \"" + missing + "\".",
                                            "Error in \"DB_ImportAscii\"."}));
  EXPECT_EQ(Entries(delivered[1]),
            (Strings{"Disk error reading Ascii file \"" + File("in.txt") + "\".",
                     "Error in \"DB_ImportAsciiDelimited\"."}));
  EXPECT_EQ(Entries(delivered[2]),
            (Strings{"Out of memory.", "Error in \"DB_ImportAsciiDelimited\"."}));
  // None of the three imports got as far as adding a row.
  EXPECT_EQ(Rows(items_, kItemColumns), Strings{});
}

// Both tables are empty, so the refusal comes from the types of their columns and not from any
// row.
TEST_F(AsciiTest, TablesWithMemoOrBinaryColumnsAreRefusedBeforeTheFileIsMade) {
  const QXTABLE notes = Open("Notes");
  const QXTABLE blobs = Open("Blobs");
  EXPECT_EQ(DB_EXPORTASCII(user_, notes, File("notes.txt").c_str()), 0);
  EXPECT_EQ(DB_EXPORTASCIIDELIMITED(user_, blobs, ';', File("blobs.txt").c_str()), 0);
  const Strings delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(Entries(delivered[0]),
            (Strings{"Cannot carry out an ASCII export on a table with Memo columns.",
                     "Error in \"DB_ExportAscii\"."}));
  EXPECT_EQ(Entries(delivered[1]),
            (Strings{"Cannot carry out an ASCII export on a table with Binary columns.",
                     "Error in \"DB_ExportAsciiDelimited\"."}));
  // Shows that the refusal comes first: an export that made its file earlier would leave an empty
  // one behind.
  EXPECT_FALSE(std::filesystem::exists(File("notes.txt")));
  EXPECT_FALSE(std::filesystem::exists(File("blobs.txt")));
}

TEST_F(AsciiTest, ExportFailuresToMakeOrWriteTheFileAreReported) {
  AddItems();
  // The directory does not exist, so the file cannot be made. This failure has a text without the
  // file name, unlike the write failure below.
  EXPECT_EQ(DB_EXPORTASCII(user_, items_, File("no/such/dir.txt").c_str()), 0);
  ArmFileFault(FileOp::kWrite, 1, kDosDiskWriteError);
  EXPECT_EQ(DB_EXPORTASCIIDELIMITED(user_, items_, ';', File("o.txt").c_str()), 0);
  // Makes sure that the export failed because of the armed fault and not for another reason.
  EXPECT_TRUE(FileFaultFired(FileOp::kWrite));
  DisarmFileFaults();
  const Strings delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(Entries(delivered[0]),
            (Strings{"Disk write error in Ascii export.", "Error in \"DB_ExportAscii\"."}));
  EXPECT_EQ(Entries(delivered[1]),
            (Strings{"Disk error writing Ascii file \"" + File("o.txt") + "\".",
                     "Error in \"DB_ExportAsciiDelimited\"."}));
}

// An export replaces its file in one step: whatever fails on the way, an
// existing file keeps its bytes (another program may be reading it) and no
// half-written or temporary file is left beside it.
TEST_F(AsciiTest, AFailedExportLeavesTheExistingFileAsItWas) {
  AddItems();
  const std::string file = File("o.txt");
  const std::string old_bytes = "kept\r\n";
  const auto files_beside = [&] {
    Strings names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.dir())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("o.txt")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  struct Case {
    const char* what;
    FileOp op;
    int nth;
    const char* cause;  // "{file}" is the target.
  };
  const Case kCases[] = {
      {"the first write fails", FileOp::kWrite, 1, "Disk error writing Ascii file \"{file}\"."},
      {"the temporary file cannot be made", FileOp::kCreate, 1,
       "Disk write error in Ascii export."},
      {"the finished file cannot replace the old one", FileOp::kRename, 1,
       "Disk write error in Ascii export."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteFile(file, old_bytes);
    ArmFileFault(c.op, c.nth, kDosDiskWriteError);
    EXPECT_EQ(DB_EXPORTASCIIDELIMITED(user_, items_, ';', file.c_str()), 0);
    EXPECT_TRUE(FileFaultFired(c.op));
    DisarmFileFaults();
    std::string cause = c.cause;
    if (const std::size_t at = cause.find("{file}"); at != std::string::npos) {
      cause.replace(at, 6, file);
    }
    const Strings delivered = TakeDelivered();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(Entries(delivered[0]), (Strings{cause, "Error in \"DB_ExportAsciiDelimited\"."}));
    EXPECT_EQ(ReadFile(file), old_bytes);
    EXPECT_EQ(files_beside(), Strings{"o.txt"});
  }

  // A read-only file is refused before anything is written, as it was when
  // export truncated the file in place.
  ASSERT_EQ(FileSetAttributes(file, FA_READONLY), kDosOk);
  EXPECT_EQ(DB_EXPORTASCII(user_, items_, file.c_str()), 0);
  EXPECT_EQ(Entries(TakeDelivered().at(0)),
            (Strings{"Disk write error in Ascii export.", "Error in \"DB_ExportAscii\"."}));
  EXPECT_EQ(ReadFile(file), old_bytes);
  EXPECT_EQ(files_beside(), Strings{"o.txt"});
  ASSERT_EQ(FileSetAttributes(file, 0), kDosOk);

  // A leftover temporary name of an earlier export is passed over, and the
  // export replaces the old file whole.
  WriteFile(file + ".~0", "leftover");
  ASSERT_EQ(DB_EXPORTASCIIDELIMITED(user_, items_, ';', file.c_str()), 1)
      << testing::PrintToString(TakeDelivered());
  EXPECT_EQ(ReadFile(file), kLayouts[1].bytes);
  EXPECT_EQ(ReadFile(file + ".~0"), "leftover");
  EXPECT_EQ(files_beside(), (Strings{"o.txt", "o.txt.~0"}));
}

TEST_F(AsciiTest, EveryCallChecksItsTableHandle) {
  const QXTABLE copy = Open("Copy");
  // The variable keeps the old handle value, which is what the calls below are given.
  ASSERT_EQ(DB_CLOSETABLE(user_, copy), 1);
  // The file is never made. The imports still report the handle, so that check comes before the
  // file is opened.
  const std::string file = File("x.txt");
  EXPECT_EQ(DB_IMPORTASCII(user_, copy, file.c_str()), 0);
  EXPECT_EQ(DB_IMPORTASCIIDELIMITED(user_, copy, ';', file.c_str()), 0);
  EXPECT_EQ(DB_EXPORTASCII(user_, copy, file.c_str()), 0);
  EXPECT_EQ(DB_EXPORTASCIIDELIMITED(user_, copy, ';', file.c_str()), 0);
  // With a closed table this call reports the handle, not that it is withdrawn.
  EXPECT_EQ(DB_IMPORTDBASE(user_, copy, 0, 0), 0);
  // Must follow the order of the calls above, as the reports are compared by position.
  const char* const kNames[] = {"DB_ImportAscii", "DB_ImportAsciiDelimited", "DB_ExportAscii",
                                "DB_ExportAsciiDelimited", "DB_ImportDbase"};
  Strings expected;
  for (const char* name : kNames) {
    expected.push_back("Error in \"" + std::string(name) +
                       "\" - invalid table handle or table is not open.");
  }
  // Each report is a single entry without separators, so whole reports can be compared without
  // Entries.
  EXPECT_EQ(TakeDelivered(), expected);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// With an open table the call still fails, and its one entry has no "Error in" entry after it.
TEST_F(AsciiTest, ImportDbaseIsWithdrawn) {
  EXPECT_EQ(DB_IMPORTDBASE(user_, items_, 1, 2), 0);
  EXPECT_EQ(TakeDelivered(),
            Strings{"\"DB_ImportDbase\" is no longer supported in Version 1.5 and later."});
}

// ---- Busy notification ----------------------------------------------------------------------

struct Received {
  // One busy message as the window saw it.
  UINT message;
  // Holds a copy of the text, so the log does not depend on the sender's pointer once the message
  // has been handled.
  std::string lparam;  // "-1", or the text it points to.
  // Lets whole logs be compared, which checks order and number of the messages in one step.
  bool operator==(const Received&) const = default;
};
// The window procedure gets no pointer to the test, so the log is shared by the process and
// cleared for each test by the fixture.
std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}
// What the window does at the n-th tick (0: nothing).
std::function<void()>& OnTick() {
  // Called at each tick for as long as it is set, not at one particular tick; an empty function
  // does nothing.
  static std::function<void()> on_tick;
  return on_tick;
}

LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Relies on QXWM_BUSYTICK lying between the other two values. The remaining messages, such as
  // those from making and destroying the window, get their default handling.
  if (message < QXWM_BEGINBUSY || message > QXWM_ENDBUSY) {
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  // -1 is not a pointer and has to be recognised before the cast. The entry is made before the
  // callback runs, so the log keeps the order of arrival.
  Log().push_back(
      {message, lparam == -1 ? "-1" : std::string(reinterpret_cast<const char*>(lparam))});
  // The first pair of parentheses fetches the stored function, the second runs it.
  if (message == QXWM_BUSYTICK && OnTick()) OnTick()();
  return 0;
}

// Adds a window that records the busy messages and makes it the session's notification window, in
// place of the null one set by the base class.
class AsciiBusyTest : public AsciiTest {
 protected:
  AsciiBusyTest() {
    // Log and callback outlive a test, so what an earlier one left must go before the window can
    // receive anything.
    Log().clear();
    OnTick() = nullptr;
    // A window class can be registered only once under its name; the static runs this for the
    // first test and keeps the result for the later ones.
    static const bool registered = [] {
      WNDCLASS window_class;
      window_class.lpfnWndProc = &RecorderProc;
      window_class.lpszClassName = "Import Recorder";
      return RegisterClass(&window_class) != 0;
    }();
    EXPECT_TRUE(registered);
    recorder_ = CreateWindow("Import Recorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_TRUE(recorder_ != nullptr);
    EXPECT_EQ(DB_SETNOTIFYWINDOW(user_, recorder_), 1);
  }
  ~AsciiBusyTest() override {
    // The callback may hold this test's pointer, so it is dropped before the object goes away.
    OnTick() = nullptr;
    DestroyWindow(recorder_);
  }

  HWND recorder_;
};

const Received kBegin = {QXWM_BEGINBUSY, "Importing Ascii file..."};
const Received kTick = {QXWM_BUSYTICK, "-1"};
const Received kEnd = {QXWM_ENDBUSY, "-1"};

TEST_F(AsciiBusyTest, AnImportTicksOncePerRowAddedAndEndsOnEveryPath) {
  WriteFile(File("in.txt"), "D4;a\r\nE5;b\r\nF6;c\r\n");
  ASSERT_EQ(Import(items_, ';', File("in.txt")), 1);
  EXPECT_EQ(Log(), (std::vector<Received>{kBegin, kTick, kTick, kTick, kEnd}));

  Log().clear();
  // G7 is added and ticks once. The second G7 fails on the key, so it gives no tick, and H8 is
  // never reached. New codes are needed because the rows of the first import are still there.
  WriteFile(File("in.txt"), "G7;a\r\nG7;again\r\nH8;c\r\n");
  ASSERT_EQ(Import(items_, ';', File("in.txt")), 0);
  // The end message comes after a failed import too; without it a program would go on showing that
  // it is busy.
  EXPECT_EQ(Log(), (std::vector<Received>{kBegin, kTick, kEnd}));
}

// The fault this guards against: going on with a table record that the
// program's window closed while it answered a tick.
TEST_F(AsciiBusyTest, AWindowThatClosesTheTableAtATickStopsTheImport) {
  // Runs inside the import, after D4 has been added and before E5 is read.
  OnTick() = [this] { EXPECT_EQ(DB_CLOSETABLE(user_, items_), 1); };
  WriteFile(File("in.txt"), "D4;a\r\nE5;b\r\n");
  EXPECT_EQ(Import(items_, ';', File("in.txt")), 0);
  OnTick() = nullptr;
  EXPECT_EQ(Log(), (std::vector<Received>{kBegin, kTick, kEnd}));
  // The report is the one for an invalid handle, with no entry about the file or about adding a
  // row.
  EXPECT_EQ(
      TakeDelivered(),
      Strings{"Error in \"DB_ImportAsciiDelimited\" - invalid table handle or table is not open."});
  // The old handle is closed, so the rows are read through a new one. D4 was added before the tick
  // and stays.
  const QXTABLE reopened = Open("Items");
  EXPECT_EQ(TrimmedRows(Rows(reopened, {"Code"})), Strings{"D4"});
}

}  // namespace
}  // namespace quil::query::test
