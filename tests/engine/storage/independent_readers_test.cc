// Files our objects write, read by readers we did not write (python3-dbfread,
// python3-dbf, perl XBase), and a file python3-dbf writes, read by ours. The
// readers print one canonical line per record (independent_readers.py); the
// expected lines are built here from the same values the files got.
#include "tests/support/independent_readers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "platform/api/test_hooks.h"
#include "storage/dbf_creator.h"
#include "storage/dbf_table.h"
#include "storage/memo_file.h"
#include "tests/engine/storage/file_fixture.h"

namespace quil::storage {
namespace {

using test::RunIndependentReader;

// One record's values, used both by WriteTable to store them and by Expected to print them. Rows
// are built by position, so the field order matters; a row that leaves out the last value is not
// deleted.
struct Row {
  std::string name;
  double qty = 0;
  int count = 0;
  std::int32_t when = 0;  // Julian day number; 0 leaves the date blank.
  bool ok = false;
  std::string notes;
  bool deleted = false;
};

// How a reader prints a memo text we wrote: every stored line followed by
// its CR LF. The empty text is block "0", which readers take as no memo.
std::string MemoAsStored(const std::string& text) {
  if (text.empty()) return "<null>";
  std::string out;
  // A text that is an exact multiple of the width gets no extra empty line, as the loop stops at
  // its end. The break is added as the four visible characters \r\n, which keeps each record on
  // one output line.
  for (std::size_t at = 0; at < text.size(); at += MemoFile::kStoreLineWidth) {
    out += text.substr(at, MemoFile::kStoreLineWidth) + "\\r\\n";
  }
  return out;
}

// Prints a number without padding: -3 gives "-3", and 12.5 becomes "12.500000" and then "12.5".
// Whole values return early, so the trimming never eats the zeros of a number like 100. Values
// must fit a long long and need no more than six decimals.
std::string Number(double value) {
  const auto whole = static_cast<long long>(value);
  if (static_cast<double>(whole) == value) return std::to_string(whole);
  std::string text = std::to_string(value);
  while (text.back() == '0')
    text.pop_back();
  return text;
}

std::string IsoDate(std::int32_t day) {
  if (day <= 0) return "<null>";
  const frame::CalendarDate date = frame::DateOfJulianDay(day);
  // Ten characters and the terminator, which is enough for years of up to four digits.
  char text[11];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

class IndependentReadersTest : public FileTest {
 protected:
  // Pins the clock to noon on 5 March 2024 so that runs do not depend on the day. The setting
  // lives outside the fixture, so the destructor has to switch it off for the tests that follow.
  IndependentReadersTest() {
    UseVirtualClock(true);
    SetVirtualLocalDateTime(2024, 3, 5, 12, 0, 0);
  }
  ~IndependentReadersTest() override { UseVirtualClock(false); }

  // Writes T.DBF (and T.DBT) with every column type, row by row, as the
  // table store does: memo text first, then the record.
  void WriteTable(MemoVariant variant, const std::vector<Row>& rows) {
    // A test may call this twice for the same path; the second Create must replace the old table,
    // or its rows would show up in the reader's output.
    DbfCreator creator(Path("T"), variant);
    ASSERT_TRUE(creator.AddColumn("NAME", 'C', 10, 0).ok());
    ASSERT_TRUE(creator.AddColumn("QTY", 'N', 8, 2).ok());
    ASSERT_TRUE(creator.AddColumn("COUNT", 'N', 5, 0).ok());
    ASSERT_TRUE(creator.AddColumn("WHEN", 'D', 8, 0).ok());
    ASSERT_TRUE(creator.AddColumn("OK", 'L', 1, 0).ok());
    ASSERT_TRUE(creator.AddColumn("NOTES", 'M', 10, 0).ok());
    ASSERT_TRUE(creator.Create().ok());
    DbfTable table;
    ASSERT_TRUE(table.Init(Path("T")).ok());
    ASSERT_TRUE(table.Open().ok());
    MemoFile memo;
    // Takes the version from the table just opened, so the memo layout matches what the table's
    // header says.
    ASSERT_TRUE(memo.Init(Path("T"), table.version()).ok());
    ASSERT_TRUE(memo.Open().ok());
    memo.SetLineWidth(MemoFile::kStoreLineWidth);
    for (const Row& row : rows) {
      table.BlankRecord();
      ASSERT_TRUE(table.PutRaw("NAME", row.name).ok());
      ASSERT_TRUE(table.PutNumber("QTY", row.qty).ok());
      ASSERT_TRUE(table.PutNumber("COUNT", row.count).ok());
      // A row without a date leaves the column as BlankRecord set it.
      if (row.when > 0) {
        ASSERT_TRUE(table.PutDate("WHEN", row.when).ok());
      }
      ASSERT_TRUE(table.PutLogical("OK", row.ok).ok());
      memo.SetText(row.notes);
      StatusOr<std::uint32_t> first = memo.WriteMemo(0);
      ASSERT_TRUE(first.ok());
      // The record refers to its memo by block number, stored as text, so the memo has to be
      // written before the record.
      ASSERT_TRUE(table.PutRaw("NOTES", std::to_string(first.value())).ok());
      ASSERT_TRUE(table.AppendRecord().ok());
      // Marks the record just appended, which must still be the current one.
      if (row.deleted) {
        ASSERT_TRUE(table.DeleteCurrent().ok());
      }
    }
    // Both files are closed before any reader opens them by path.
    ASSERT_TRUE(memo.Close().ok());
    ASSERT_TRUE(table.Close().ok());
  }

  // The reader's lines for `rows`; dbfread lists deleted records last.
  static std::string Expected(const std::vector<Row>& rows, bool deleted_last) {
    std::string out = "fields NAME,QTY,COUNT,WHEN,OK,NOTES\n";
    // Anna's row becomes "  Anna|12.5|7|2024-03-05|T|short note\r\n" and a newline; a deleted row
    // starts with "* " instead of two spaces.
    const auto line = [](const Row& row) {
      return std::string(row.deleted ? "* " : "  ") + row.name + "|" + Number(row.qty) + "|" +
             std::to_string(row.count) + "|" + IsoDate(row.when) + "|" + (row.ok ? "T" : "F") +
             "|" + MemoAsStored(row.notes) + "\n";
    };
    for (const Row& row : rows) {
      if (!deleted_last || !row.deleted) out += line(row);
    }
    // The second pass adds the rows the first one skipped: Anna, Bert (deleted), Carl is listed as
    // Anna, Carl, Bert.
    if (deleted_last) {
      for (const Row& row : rows) {
        if (row.deleted) out += line(row);
      }
    }
    return out;
  }

  // Each row brings its own edge cases: negative numbers, a blank date, a long memo on a deleted
  // row, an empty name and memo, a count that fills all five digits, and a name with a byte above
  // 0x7F.
  static std::vector<Row> EveryKindOfRow() {
    return {
        {"Anna", 12.5, 7, frame::JulianDayNumber(2024, 3, 5), true, "short note"},
        {"Bert", -3, 0, 0, false, std::string(600, 'm'), true},
        {"", 0, 99999, frame::JulianDayNumber(1999, 12, 31), false, ""},
        {"Caf\xE9", 0.25, -12, frame::JulianDayNumber(1900, 1, 1), true, "x"},
    };
  }
};

TEST_F(IndependentReadersTest, DbfreadAndDbfReadEveryColumnTypeAndDeletedRows) {
  std::vector<Row> rows = EveryKindOfRow();
  WriteTable(MemoVariant::kDbase3, rows);
  const auto dbfread = RunIndependentReader("dbfread", Path("T.DBF"));
  EXPECT_EQ(dbfread.exit_code, 0) << dbfread.out;
  EXPECT_EQ(dbfread.out, Expected(rows, /*deleted_last=*/true));
  // python3-dbf 0.96 stops at a memo column holding "0" (the empty memo):
  // it hands its own empty text to the decoder. The rest it reads.
  std::erase_if(rows, [](const Row& row) { return row.notes.empty(); });
  WriteTable(MemoVariant::kDbase3, rows);
  const auto dbf = RunIndependentReader("dbf", Path("T.DBF"));
  EXPECT_EQ(dbf.exit_code, 0) << dbf.out;
  EXPECT_EQ(dbf.out, Expected(rows, /*deleted_last=*/false));
}

TEST_F(IndependentReadersTest, AnEmptyTableReadsAsNoRecords) {
  WriteTable(MemoVariant::kDbase3, {});
  for (const char* tool : {"dbfread", "dbf"}) {
    SCOPED_TRACE(tool);
    const auto output = RunIndependentReader(tool, Path("T.DBF"));
    EXPECT_EQ(output.exit_code, 0) << output.out;
    // With no rows only the "fields" line is left, so the order flag makes no difference.
    EXPECT_EQ(output.out, Expected({}, true));
  }
}

TEST_F(IndependentReadersTest, Dbase3MemosOfEveryLengthReadBackWithTheirNeighbours) {
  std::vector<Row> rows;
  for (std::size_t length : {0, 1, 249, 250, 251, 505, 506, 507, 1011, 1012}) {
    std::string text(length, ' ');
    // Steps five letters at a time, which runs through all 26 before repeating, so lost or shifted
    // characters show. The length sets the first letter: 249 starts at 'p', 250 at 'q'.
    for (std::size_t i = 0; i < length; ++i)
      text[i] = static_cast<char>('a' + (i * 5 + length) % 26);
    rows.push_back({"L" + std::to_string(length), 0, 0, 0, false, text});
    // A short memo after each tested one shows whether the longer text spilled over or its end was
    // misjudged.
    rows.push_back({"NEIGHBOUR", 0, 0, 0, false, "neighbour of " + std::to_string(length)});
  }
  WriteTable(MemoVariant::kDbase3, rows);
  const auto dbfread = RunIndependentReader("dbfread", Path("T.DBF"));
  EXPECT_EQ(dbfread.exit_code, 0) << dbfread.out;
  EXPECT_EQ(dbfread.out, Expected(rows, true));
  // And through our own objects, exactly.
  DbfTable table;
  ASSERT_TRUE(table.Init(Path("T")).ok());
  ASSERT_TRUE(table.Open().ok());
  MemoFile memo;
  ASSERT_TRUE(memo.Init(Path("T"), table.version()).ok());
  ASSERT_TRUE(memo.Open().ok());
  memo.SetLineWidth(MemoFile::kStoreLineWidth);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    ASSERT_TRUE(table.GoRecord(static_cast<std::int32_t>(i + 1)).ok());
    // Goes back from the stored block number to the text. For the empty memo that number is 0, and
    // ReadMemo must accept it and give an empty text.
    const auto first = static_cast<std::uint32_t>(DbfTable::ParseNumber(table.GetRaw("NOTES")));
    ASSERT_TRUE(memo.ReadMemo(first).ok());
    EXPECT_EQ(memo.JoinedText(), rows[i].notes);
  }
}

TEST_F(IndependentReadersTest, PerlXBaseReadsDbase4Memos) {
  std::vector<Row> rows = EveryKindOfRow();
  // Adds a memo longer than Bert's 600 characters; unlike the python3-dbf run, the row with the
  // empty memo stays in.
  rows.push_back({"LONG", 1, 1, 0, true, std::string(1012, 'q')});
  WriteTable(MemoVariant::kDbase4, rows);
  const auto xbase = RunIndependentReader("xbase", Path("T.DBF"));
  EXPECT_EQ(xbase.exit_code, 0) << xbase.out;
  EXPECT_EQ(xbase.out, Expected(rows, /*deleted_last=*/false));
}

TEST_F(IndependentReadersTest, OursReadsADbase3TableWithMemoThatPythonDbfWrote) {
  // In this raw string \r\n stays as typed and is a JSON escape, so the writer gets a real CR LF.
  // The "delete" list counts from 0: 1 means Bert.
  const std::string request = R"({"spec": "NAME C(10); QTY N(8,2); WHEN D; OK L; NOTES M",
    "rows": [["Anna", 12.5, "date:2024-03-05", true, "a memo from elsewhere"],
             ["Bert", -3, "date:1999-12-31", false, ""],
             ["Carl", 0, "date:2000-02-29", true, "line one\r\nline two"]],
    "delete": [1]})";
  const auto written = RunIndependentReader("write-dbf", Path("P.DBF"), request);
  ASSERT_EQ(written.exit_code, 0) << written.out;
  DbfTable table;
  ASSERT_TRUE(table.Init(Path("P")).ok()) << TakeWarnings();
  ASSERT_TRUE(table.Open().ok());
  EXPECT_EQ(table.version(), 0x83);
  EXPECT_EQ(table.known_count(), 3u);
  MemoFile memo;
  ASSERT_TRUE(memo.Init(Path("P"), table.version()).ok());
  ASSERT_TRUE(memo.Open().ok());
  memo.SetLineWidth(MemoFile::kStoreLineWidth);
  // Differs from Row in holding the date as GetDisplay shows it, with slashes.
  struct Expect {
    std::string name;
    double qty;
    std::string when;
    bool ok;
    std::string notes;
    bool deleted;
  };
  // Carl's memo comes back as "line oneline two" because JoinedText puts the stored lines together
  // without their CR LF.
  const Expect kRows[] = {
      {"Anna", 12.5, "2024/03/05", true, "a memo from elsewhere", false},
      {"Bert", -3, "1999/12/31", false, "", true},
      {"Carl", 0, "2000/02/29", true, "line oneline two", false},
  };
  for (int i = 0; i < 3; ++i) {
    const Expect& e = kRows[i];
    SCOPED_TRACE(e.name);
    // Moving by record number also reaches Bert's deleted record, whose values must still be
    // readable.
    ASSERT_TRUE(table.GoRecord(i + 1).ok());
    EXPECT_EQ(table.GetDisplay("NAME"), e.name);
    EXPECT_EQ(table.GetNumber("QTY").value(), e.qty);
    EXPECT_EQ(table.GetDisplay("WHEN"), e.when);
    EXPECT_EQ(table.GetLogical("OK").value(), e.ok);
    EXPECT_EQ(table.deleted(), e.deleted);
    const auto first = static_cast<std::uint32_t>(DbfTable::ParseNumber(table.GetRaw("NOTES")));
    ASSERT_TRUE(memo.ReadMemo(first).ok());
    EXPECT_EQ(memo.JoinedText(), e.notes);
  }
}

}  // namespace
}  // namespace quil::storage
