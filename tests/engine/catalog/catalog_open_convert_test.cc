// A catalog opened for the first time, without a backup copy, takes over
// the files already beside it: a dBase file another program wrote is
// adopted (its k-th field becomes the catalog's column with id k), and a
// table of the previous release is converted, rows marked deleted left out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/storage.h"
#include "tests/engine/catalog/catalog_open_fixture.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/independent_readers.h"
#include "tests/support/index_checker.h"
#include "tests/support/temp_dir.h"

namespace quil::catalog {
namespace {

using test::CatalogOpenTest;
using test::ColumnSpec;
using test::TableSpec;
using Row = std::map<std::string, std::string>;

// Puts hand-made or independently written table files beside a catalog, opens the catalog and
// checks the rows, index files and messages that result. The table specs here describe table T in
// T.DBF with index name TI; an empty previous extension leads to adoption of T.DBF, while OLD
// makes the opening convert T.OLD. Files must be in place before Open, and snapshots are taken
// between the last write and Open, so that a difference can come only from the opening.
// PreviousFile supplies the old-format bytes for both the successful and the failing conversions.
TableSpec TableT(std::vector<ColumnSpec> columns, std::string primary_key,
                 std::string previous_extension = "") {
  TableSpec table;
  table.name = "T";
  table.file = "T.DBF";
  table.index = "TI";
  table.columns = std::move(columns);
  table.primary_key = std::move(primary_key);
  table.previous_extension = std::move(previous_extension);
  return table;
}

TEST_F(CatalogOpenTest, ADbaseFileThatPythonDbfWroteIsAdoptedFieldByField) {
  // The delete list counts rows from 0, so 1 marks Bert, who must be absent from the rows and from
  // the file read back later.
  const std::string request = R"({"spec": "NAME C(10); QTY N(8,2); WHEN D; OK L; NOTES M",
    "rows": [["Anna", 12.5, "date:2024-03-05", true, "a memo from elsewhere"],
             ["Bert", -3, "date:1999-12-31", false, ""],
             ["Carl", 0, "date:2000-02-29", true, "line one"]],
    "delete": [1]})";
  const auto written = quil::test::RunIndependentReader("write-dbf", dir_.file("T.DBF"), request);
  ASSERT_EQ(written.exit_code, 0) << written.out;
  // The catalog's names differ from the file's: only the ids count.
  WriteCatalog({TableT({{"CUSTOMER", QXType_Character, 20, 0, "", 1},
                        {"AMOUNT", QXType_Numeric, 9, 2, "", 2},
                        {"SINCE", QXType_Date, 0, 0, "", 3},
                        {"ACTIVE", QXType_Logical, 0, 0, "", 4},
                        {"REMARKS", QXType_Memo, 0, 0, "", 5}},
                       "CUSTOMER")});
  ASSERT_EQ(Open(), 1) << Entries();
  const std::vector<Row> rows = GetRows("T");
  // Numbers come back in the catalog's width, not the file's: 12.5 from an N(8,2) field is padded
  // to nine characters for AMOUNT.
  const std::vector<Row> expected = {
      {{"CUSTOMER", "Anna"},
       {"AMOUNT", "    12.50"},
       {"SINCE", "20240305"},
       {"ACTIVE", "T"},
       {"REMARKS", "a memo from elsewhere"}},
      {{"CUSTOMER", "Carl"},
       {"AMOUNT", "     0.00"},
       {"SINCE", "20000229"},
       {"ACTIVE", "T"},
       {"REMARKS", "line one"}},
  };
  EXPECT_EQ(rows, expected);
  // Another program's reader agrees with what the adoption wrote (memo
  // texts are stored as lines, each ended by CR LF).
  const auto read = quil::test::RunIndependentReader("xbase", dir_.file("T.DBF"));
  ASSERT_EQ(read.exit_code, 0) << read.out;
  // The field names are now the catalog's, which shows that the file itself was rewritten. Bert is
  // gone from it too, not just hidden by the engine.
  EXPECT_EQ(read.out,
            "fields CUSTOMER,AMOUNT,SINCE,ACTIVE,REMARKS\n"
            "  Anna|12.5|2024-03-05|T|a memo from elsewhere\\r\\n\n"
            "  Carl|0|2000-02-29|T|line one\\r\\n\n");
  EXPECT_TRUE(std::filesystem::exists(dir_.file("TI001.NDX")));
  EXPECT_TRUE(std::filesystem::exists(dir_.file("S.sco")));
}

TEST_F(CatalogOpenTest, AFileThatIsNoDbaseFileIsNotAdoptedAndStaysAsItWas) {
  quil::test::WriteFile(dir_.file("T.DBF"), std::string(64, 'x'));
  WriteCatalog({TableT({{"ID", QXType_Numeric, 4, 0, "", 1}}, "ID")});
  // Taken after the catalog is written, so the comparison covers T.DBF and the catalog file as
  // well as any file the failed opening might leave behind.
  const quil::test::FileSnapshot before = quil::test::FileSnapshot::Of(dir_.path());
  EXPECT_EQ(Open(), 0);
  // The specific cause comes first and the general failure last; the comparison fixes this order
  // and allows no further entries.
  EXPECT_EQ(TakeEntries(), (std::vector<std::string>{"The existing file is not a dBase file.",
                                                     "Could not open the catalog \"S\"."}));
  const quil::test::FileSnapshot after = quil::test::FileSnapshot::Of(dir_.path());
  EXPECT_EQ(after, before) << quil::test::FileSnapshot::Diff(before, after);
  EXPECT_FALSE(after.files.count("S.sco"));
}

// The previous release's table file, built byte by byte.
class PreviousFile {
 public:
  // The fixed part is 199 zero bytes with the AutoKey counter at offset 4 and the two version
  // words at 79 and 81. Bytes puts the column count right behind it, at offset 199.
  explicit PreviousFile(std::uint32_t counter) : bytes_(199, '\0') {
    Put32(4, counter);
    Put16(79, 38529);
    Put16(81, 152);
  }
  PreviousFile& Column(std::uint16_t type, const std::string& name, std::uint32_t id,
                       std::uint16_t width, std::uint16_t decimals = 0) {
    columns_ += Le16(type) + Field(name, 41) + Le32(id);
    // The record's length depends on the type: type 4 has no default text, type 3 no width, and
    // only type 2 has decimals. A width passed for type 3 is ignored.
    if (type != 4) columns_ += Field("", 41);
    if (type != 3) columns_ += Le16(width);
    if (type == 2) columns_ += Le16(decimals);
    ++count_;
    return *this;
  }
  // The row is taken as raw bytes: a deletion mark, then the column values in file order without
  // separators. Its length isn't checked against the columns, which lets a test supply a short
  // row.
  PreviousFile& Row(const std::string& row) {
    rows_ += row;
    return *this;
  }
  std::string Bytes() const {
    std::string out = bytes_ + Le32(count_) + columns_;
    // The key and index texts are the same whatever columns were added, and each length counts the
    // terminator, so ID has 3. The zero is appended as a char because one written inside a literal
    // would end the string there.
    out += Le16(3) + std::string("ID") + '\0';                        // Primary key.
    out += Le32(1) + Le16(4) + "ABC" + '\0' + std::string(43, '\0');  // A foreign key.
    out += Le32(1) + Le16(5) + "NAME" + '\0';                         // An index.
    return out + rows_;
  }

 private:
  static std::string Le16(std::uint16_t v) {
    // The braces build a string from exactly two chars, so a zero byte is kept as data.
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  }
  static std::string Le32(std::uint32_t v) {
    return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
  }
  static std::string Field(const std::string& text, std::size_t size) {
    std::string out = text;
    out.resize(size, '\0');
    return out;
  }
  // Overwrites in place with the same number of bytes, so the fixed part stays 199 bytes long and
  // later offsets don't move.
  void Put16(std::size_t at, std::uint16_t v) { bytes_.replace(at, 2, Le16(v)); }
  void Put32(std::size_t at, std::uint32_t v) { bytes_.replace(at, 4, Le32(v)); }

  std::string bytes_;
  std::string columns_;
  std::string rows_;
  std::uint32_t count_ = 0;
};

TEST_F(CatalogOpenTest, APreviousReleaseTableIsConvertedByColumnIds) {
  PreviousFile old(41);
  old.Column(2, "ID", 1, 4)
      .Column(1, "NAME", 2, 8)
      .Column(3, "BORN", 3, 0)
      .Column(4, "SERIAL", 4, 6)
      .Column(1, "DROPPED", 9, 3);
  // Each row is 1 + 4 + 8 + 8 + 6 + 3 = 30 bytes, as the column widths demand with 8 for the date.
  // The zzz belongs to id 9, which the catalog lacks, so it must be read past and dropped.
  old.Row(" " + std::string("   1") + "Anna    " + "19930327" + "    40" + "zzz")
      .Row("*" + std::string("   2") + "Gone    " + "19930328" + "    41" + "zzz")
      .Row(" " + std::string("   3") + "Carl    " + "        " + "    39" + "zzz");
  quil::test::WriteFile(dir_.file("T.OLD"), old.Bytes());
  quil::test::WriteFile(dir_.file("T.001"), "the previous release's index");
  WriteCatalog({TableT({{"ID", QXType_Numeric, 4, 0, "", 1},
                        {"NAME", QXType_Character, 10, 0, "", 2},
                        {"BORN", QXType_Date, 0, 0, "", 3},
                        {"SERIAL", QXType_AutoKey, 6, 0, "", 4},
                        {"EXTRA", QXType_Character, 5, 0, "x", 5}},
                       "ID", "OLD")});
  ASSERT_EQ(Open(), 1) << Entries();
  // EXTRA has id 5, which the old file lacks, so it takes its default x. Carl's blank date reads
  // back as an empty text.
  const std::vector<Row> expected = {
      {{"ID", "   1"},
       {"NAME", "Anna"},
       {"BORN", "19930327"},
       {"SERIAL", "    40"},
       {"EXTRA", "x"}},
      {{"ID", "   3"}, {"NAME", "Carl"}, {"BORN", ""}, {"SERIAL", "    39"}, {"EXTRA", "x"}},
  };
  EXPECT_EQ(GetRows("T"), expected);
  // The next AutoKey the engine gives is the old counter + 1.
  storage::BinaryColumnFile binary;
  binary.Assign(user_, dir_.file("T.DBF"));
  ASSERT_TRUE(binary.ReadHeader().ok());
  // The counter has to come from the old header. The largest SERIAL among the kept rows is 40, and
  // counting on from there would hand out the deleted row's 41 again.
  EXPECT_EQ(binary.auto_key(), 41);
  EXPECT_TRUE(std::filesystem::exists(dir_.file("T.OLD")));  // Never written.
  // Nothing reads the previous release's index files of a converted table.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("T.001")));
}

// The fault this catches: a dBase file adopted while a backup exists keeps
// index files that describe another layout or other record numbers.
TEST_F(CatalogOpenTest, ATableAdoptedBesideABackupGetsItsIndexFilesBuiltAgain) {
  // This first opening leaves the backup copy, so U is the only table that is new to the second
  // one.
  WriteCatalog({TableT({{"ID", QXType_Numeric, 4, 0, "", 1}}, "ID")});
  ASSERT_EQ(Open(), 1) << Entries();
  Unload();
  const auto written = quil::test::RunIndependentReader(
      "write-dbf", dir_.file("U.DBF"),
      R"json({"spec": "ID N(4,0); NAME C(8)", "rows": [[7, "Gus"], [3, "Cid"]]})json");
  ASSERT_EQ(written.exit_code, 0) << written.out;
  // The junk sits under the very name U's first index file will have. If the opening kept it, the
  // index walk below would fail.
  quil::test::WriteFile(dir_.file("UI001.NDX"), std::string(512, 'x'));  // Not this table's.
  TableSpec added =
      TableT({{"ID", QXType_Numeric, 4, 0, "", 1}, {"NAME", QXType_Character, 8, 0, "", 2}}, "ID");
  added.name = "U";
  added.file = "U.DBF";
  added.index = "UI";
  // T is described exactly as before, so the only change from the backup is the added U.
  WriteCatalog({TableT({{"ID", QXType_Numeric, 4, 0, "", 1}}, "ID"), added});
  ASSERT_EQ(Open(), 1) << Entries();
  // Rows come in record order, 7 then 3, while the index must list them by key; the differing
  // orders make the record number checked below meaningful.
  EXPECT_EQ(GetRows("U"), (std::vector<Row>{{{"ID", "   7"}, {"NAME", "Gus"}},
                                            {{"ID", "   3"}, {"NAME", "Cid"}}}));
  const quil::test::IndexWalk walk = quil::test::CheckNdx(dir_.file("UI001.NDX"));
  ASSERT_EQ(walk.problem, "");
  ASSERT_EQ(walk.entries.size(), 2u);
  EXPECT_EQ(walk.entries[0].record, 2u);  // ID 3 first.
}

TEST_F(CatalogOpenTest, APreviousReleaseTableFailsAsItsFileSays) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> entries;
  };
  PreviousFile memo(0);
  memo.Column(5, "NOTES", 1, 10);
  PreviousFile short_row(0);
  // A row with an ID of width 4 takes 5 bytes; this one has a mark and three characters, 4 in all,
  // so the file ends one byte early.
  short_row.Column(2, "ID", 1, 4).Row(" " + std::string("  1"));
  std::string not_previous = PreviousFile(0).Bytes();
  // Clears the low byte of the first version word, turning 0x9681 into 0x9600; the rest of the
  // file stays well formed.
  not_previous[79] = 0;
  // The two cuts fall on either side of the version words, which end at offset 83. With 82 bytes
  // the second word is half there and the file isn't recognised; with 150 it is recognised, but
  // ends inside the 199-byte fixed part, so a read error is reported.
  const Case cases[] = {
      {"a column of type 5",
       memo.Bytes(),
       {"Invalid column type.", "Could not open the catalog \"S\"."}},
      {"a row cut short",
       short_row.Bytes(),
       {"File read error.", "Could not open the catalog \"S\"."}},
      {"no version words",
       not_previous,
       {"The old system catalog file (.SCO) for this database is missing.",
        "Could not open the catalog \"S\"."}},
      {"cut within the version words",
       PreviousFile(0).Bytes().substr(0, 82),
       {"The old system catalog file (.SCO) for this database is missing.",
        "Could not open the catalog \"S\"."}},
      {"cut before the columns",
       PreviousFile(0).Bytes().substr(0, 150),
       {"File read error.", "Could not open the catalog \"S\"."}},
  };
  // Each case in a directory of its own, through the fixture's catalog.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the directory keeps one case's files out of the next, and it is made again under
    // the same path because dir_ still refers to it.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    quil::test::WriteFile(dir_.file("T.OLD"), c.bytes);
    WriteCatalog({TableT({{"ID", QXType_Numeric, 4, 0, "", 1}}, "ID", "OLD")});
    const quil::test::FileSnapshot before = quil::test::FileSnapshot::Of(dir_.path());
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
    const quil::test::FileSnapshot after = quil::test::FileSnapshot::Of(dir_.path());
    EXPECT_EQ(after, before) << quil::test::FileSnapshot::Diff(before, after);
    // Each round writes a new catalog under the same name, so the one from this round has to be
    // gone first.
    Unload();
  }
}

}  // namespace
}  // namespace quil::catalog
