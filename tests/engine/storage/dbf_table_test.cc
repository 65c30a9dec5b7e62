// DbfTable: which headers it accepts and how it counts records, where an
// append lands, how moves end, and each column type's stored and display
// forms. Files are built byte by byte (tests/support/dbf_bytes.h).
#include "storage/dbf_table.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "platform/api/test_hooks.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/dbf_bytes.h"

namespace quil::storage {
namespace {

using test::DbfBuilder;

// NAME C(6), QTY N(4): the table most cases start from.
DbfBuilder TwoColumns() {
  // A record is 11 bytes: the deletion flag, 6 of NAME and 4 of QTY. Rows are given without the
  // flag, as 10 characters with the number right-aligned, such as "ANNA     7".
  return DbfBuilder().Column("NAME", 'C', 6).Column("QTY", 'N', 4);
}

// Most cases build a file's bytes, let Init read its header and Open open it, then compare either
// the record's fields or the whole file with bytes built the same way.
class DbfTableTest : public FileTest {
 protected:
  DbfTableTest() {
    // A dBASE header stores the date of the last update. With the clock fixed, a file that the
    // table has rewritten can be compared byte for byte with a built one.
    UseVirtualClock(true);
    SetVirtualLocalDateTime(2024, 3, 5, 12, 0, 0);
  }
  ~DbfTableTest() override { UseVirtualClock(false); }

  // Writes T.DBF and returns the table path without extension.
  std::string Write(const std::string& bytes) {
    // The file gets its extension here, but the returned path has none, because Init adds .DBF
    // itself.
    test::WriteFile(Path("T.DBF"), bytes);
    return Path("T");
  }
  std::string OnDisk() { return test::ReadFile(Path("T.DBF")); }

  // Init and Open must succeed.
  void OpenTable(DbfTable& table, const std::string& bytes) {
    // An ASSERT_ that fails here leaves just this helper; the test that called it goes on. The
    // warnings are taken only on failure, to explain it.
    ASSERT_TRUE(table.Init(Write(bytes)).ok()) << TakeWarnings();
    ASSERT_TRUE(table.Open().ok()) << TakeWarnings();
  }
};

// The stored counts are too low, right and far too high, and the result is 3 each time: the bytes
// after the header divided by the 11 of a record. The end marker is less than a record and adds
// nothing.
TEST_F(DbfTableTest, TheRecordCountComesFromTheFileSizeNotTheHeader) {
  for (std::uint32_t stored : {0u, 2u, 3u, 99u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(stored);
    DbfTable table;
    ASSERT_TRUE(table
                    .Init(Write(TwoColumns()
                                    .Row("ANNA     7")
                                    .Row("BERT    12")
                                    .Row("CARL     1")
                                    .StoredCount(stored)
                                    .Bytes()))
                    .ok());
    EXPECT_EQ(table.known_count(), 3u);
    // Init alone is enough to know the columns and the count; the table is not open yet.
    EXPECT_EQ(table.state(), DbfTable::State::kKnown);
    ASSERT_EQ(table.column_count(), 2);
    EXPECT_EQ(table.columns()[1].name, "QTY");
    // Offsets are within the record, whose byte 0 is the deletion flag: 1 + 6 = 7.
    EXPECT_EQ(table.columns()[1].offset, 7u);
  }
}

TEST_F(DbfTableTest, DamagedHeadersAreFaultsNamingTheFile) {
  struct Damage {
    const char* what;
    std::function<std::string()> bytes;
    int fault;
    std::string reason;
  };
  const std::string bad_header = "the header does not describe the records";
  // Lengths that contradict each other or the file are 1008, an unknown version 1001, and a known
  // version with an unsupported memo layout 1007. The smallest header is 33 bytes, 32 fixed and
  // the terminator. In the last case the record is 8 bytes long, but its columns need 1 + 6 + 4 =
  // 11.
  const Damage kDamage[] = {
      {"shorter than the fixed header", [] { return TwoColumns().Bytes().substr(0, 20); }, 1008,
       bad_header},
      {"unknown version byte", [] { return DbfBuilder(0x30).Column("A", 'C', 1).Bytes(); }, 1001,
       "not a data file of a known version"},
      {"version byte F5", [] { return DbfBuilder(0xF5).Column("A", 'C', 1).Bytes(); }, 1007,
       "its memo layout (version byte F5) cannot be read or written"},
      {"record length 0", [] { return TwoColumns().RecordLength(0).Bytes(); }, 1008, bad_header},
      {"header length past the end", [] { return TwoColumns().HeaderLength(4000).Bytes(); }, 1008,
       bad_header},
      {"header length below 33", [] { return TwoColumns().HeaderLength(20).Bytes(); }, 1008,
       bad_header},
      {"columns wider than the record",
       [] { return TwoColumns().RecordLength(8).Row("ANNA     7").Bytes(); }, 1008, bad_header},
  };
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.what);
    DbfTable table;
    EXPECT_EQ(table.Init(Write(d.bytes())).code(), StatusCode::kReported);
    EXPECT_EQ(table.status_code(), d.fault);
    // A refused header must not leave the table in the state that says its columns and count can
    // be used.
    EXPECT_NE(table.state(), DbfTable::State::kKnown);
    EXPECT_EQ(TakeWarnings(), "Storage fault " + std::to_string(d.fault) + " in file \"" +
                                  Path("T.DBF") + "\": " + d.reason + ".");
    EXPECT_FALSE(table.is_open());
  }
}

TEST_F(DbfTableTest, AMissingFileIsFaultTwo) {
  DbfTable table;
  EXPECT_EQ(table.Init(Path("NONE")).code(), StatusCode::kReported);
  // A missing file has a state of its own, so a caller can tell it from a damaged one without
  // looking at the fault number.
  EXPECT_EQ(table.state(), DbfTable::State::kNoFile);
  EXPECT_EQ(table.status_code(), 2);
  EXPECT_EQ(TakeWarnings(),
            "Storage fault 2 in file \"" + Path("NONE.DBF") + "\": the file does not exist.");
}

TEST_F(DbfTableTest, VersionBytesSayWhetherTheTableHasMemoColumns) {
  struct Case {
    std::uint8_t version;
    bool memo;
  };
  for (const Case c : {Case{0x03, false}, Case{0x83, true}, Case{0x8B, true}}) {
    // A uint8_t would be printed as a character; the conversion makes the trace show a number.
    SCOPED_TRACE(int{c.version});
    DbfTable table;
    // The one column is a character column in each case, so has_memo is answered from the version
    // byte and not from the columns.
    ASSERT_TRUE(table.Init(Write(DbfBuilder(c.version).Column("A", 'C', 1).Bytes())).ok());
    EXPECT_EQ(table.version(), c.version);
    EXPECT_EQ(table.has_memo(), c.memo);
  }
}

TEST_F(DbfTableTest, DescriptorsEndAtTheirTerminatorWhereverItIs) {
  // Other writers make headers of 32 x n + 34 bytes, or leave room after
  // the terminator; the records still start at the header length.
  for (std::size_t padding : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{263}}) {
    SCOPED_TRACE(padding);
    DbfTable table;
    // Two columns make a header of 32 + 64 + 1 = 97 bytes, so these paddings give 98, 128 and 360
    // besides. Neither the column count nor the record's position may depend on the terminator
    // being the last byte.
    OpenTable(table, TwoColumns().HeaderPadding(padding).Row("ANNA     7").Bytes());
    ASSERT_EQ(table.column_count(), 2);
    EXPECT_EQ(table.known_count(), 1u);
    ASSERT_TRUE(table.GoRecord(1).ok());
    EXPECT_EQ(table.GetRaw("NAME"), "ANNA  ");
    EXPECT_EQ(table.GetNumber("QTY").value(), 7.0);
  }
}

TEST_F(DbfTableTest, AnAppendOverwritesATrailingEndMarkerOrPartialRecord) {
  struct Case {
    const char* what;
    DbfBuilder file;
  };
  // A built file ends in 0x1A unless EndMarker(false) is given. In each case less than one record
  // follows the first, so the count is 1 and the new record belongs at 97 + 11 = 108, over
  // whatever is there.
  const Case kCases[] = {
      {"ends after the last record", TwoColumns().Row("ANNA     7").EndMarker(false)},
      {"ends in 0x1A", TwoColumns().Row("ANNA     7")},
      {"ends in a partial record", TwoColumns().Row("ANNA     7").EndMarker(false).Trailing("BE")},
      {"partial record after 0x1A", TwoColumns().Row("ANNA     7").Trailing("BERT")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    DbfTable table;
    OpenTable(table, c.file.Bytes());
    // The buffer is blanked first, so a field that is not put afterwards would be spaces and not
    // left from an earlier record.
    table.BlankRecord();
    ASSERT_TRUE(table.PutRaw("NAME", "DORA").ok());
    ASSERT_TRUE(table.PutNumber("QTY", 3).ok());
    ASSERT_TRUE(table.AppendRecord().ok());
    EXPECT_EQ(table.current_record(), 2);
    EXPECT_EQ(table.state(), DbfTable::State::kOpen);  // The header was written.
    const std::string expected =
        TwoColumns().Row("ANNA     7").Row("DORA     3").StoredCount(2).Bytes();
    // Comparing the whole file shows that nothing of the old tail survives and that one end marker
    // follows the new record.
    EXPECT_EQ(OnDisk(), expected);
  }
}

TEST_F(DbfTableTest, ANewTableIsEmptyAndItsFirstMoveEndsBothWays) {
  DbfTable table;
  OpenTable(table, TwoColumns().Bytes());
  // The one byte after the header is the end marker.
  EXPECT_EQ(OnDisk().size(), std::size_t{TwoColumns().header_length()} + 1);
  EXPECT_EQ(table.RecordCount().value(), 0u);
  ASSERT_TRUE(table.GoRecord(DbfTable::kFirst).ok());
  // With no record to stand on, the move succeeds and both flags are set, so a loop in either
  // direction stops at once.
  EXPECT_TRUE(table.at_end());
  EXPECT_TRUE(table.at_start());
}

// Running past an end is not an error: the status is ok, a flag is set, and the record and its
// fields stay as they were. Loops must therefore test at_end or at_start and not the status.
TEST_F(DbfTableTest, MovesPastEitherEndSetAFlagAndKeepTheRecord) {
  DbfTable table;
  OpenTable(table, TwoColumns().Row("ANNA     7").Row("BERT    12", true).Bytes());
  ASSERT_TRUE(table.GoRecord(DbfTable::kPrevious).ok());  // No current record yet.
  EXPECT_TRUE(table.at_start());
  ASSERT_TRUE(table.GoRecord(DbfTable::kFirst).ok());
  EXPECT_EQ(table.current_record(), 1);
  ASSERT_TRUE(table.GoRecord(DbfTable::kPrevious).ok());
  EXPECT_TRUE(table.at_start());
  EXPECT_FALSE(table.at_end());
  EXPECT_EQ(table.current_record(), 1);
  EXPECT_EQ(table.GetRaw("NAME"), "ANNA  ");
  ASSERT_TRUE(table.GoRecord(DbfTable::kLast).ok());
  EXPECT_EQ(table.current_record(), 2);
  // A deleted record is still a record: moves stop on it and report the flag, and skipping it is
  // up to the caller.
  EXPECT_TRUE(table.deleted());
  ASSERT_TRUE(table.GoRecord(3).ok());
  EXPECT_TRUE(table.at_end());
  EXPECT_EQ(table.current_record(), 2);
  EXPECT_EQ(table.GetRaw("NAME"), "BERT  ");
  ASSERT_TRUE(table.GoRecord(DbfTable::kNext).ok());
  EXPECT_TRUE(table.at_end());
  // A negative number that is none of the named moves is refused with fault 1002, unlike record 3,
  // which is merely past the end.
  EXPECT_EQ(table.GoRecord(-5).code(), StatusCode::kReported);
  EXPECT_EQ(table.status_code(), 1002);
  TakeWarnings();
}

TEST_F(DbfTableTest, DeleteAndRecallRewriteTheFlag) {
  DbfTable table;
  OpenTable(table, TwoColumns().Row("ANNA     7").Row("BERT    12").Bytes());
  ASSERT_TRUE(table.GoRecord(2).ok());
  ASSERT_TRUE(table.DeleteCurrent().ok());
  EXPECT_TRUE(table.deleted());
  // The table is closed before the file is read, so the comparison sees what it leaves on disk.
  // The expected bytes differ from the original ones just in the flag of record 2.
  ASSERT_TRUE(table.Close().ok());
  EXPECT_EQ(OnDisk(), TwoColumns().Row("ANNA     7").Row("BERT    12", true).Bytes());
  // Open works again after Close without another Init. Going to record 2 then reads the flag back
  // from the file.
  ASSERT_TRUE(table.Open().ok());
  ASSERT_TRUE(table.GoRecord(2).ok());
  EXPECT_TRUE(table.deleted());
  ASSERT_TRUE(table.RecallCurrent().ok());
  ASSERT_TRUE(table.Close().ok());
  EXPECT_EQ(OnDisk(), TwoColumns().Row("ANNA     7").Row("BERT    12").Bytes());
}

TEST_F(DbfTableTest, AWriteAfterTheFileShrankAppendsInsteadOfLeavingAGap) {
  const std::string bytes =
      TwoColumns().Row("ANNA     7").Row("BERT    12").Row("CARL     1").Bytes();
  DbfTable table;
  OpenTable(table, bytes);
  EXPECT_EQ(table.known_count(), 3u);
  {
    BlockFile other(Path("T.DBF"));  // Another object cuts the last record.
    ASSERT_TRUE(other.Reset(1).ok());
    // This leaves the header and two records of 11 bytes, without an end marker, while `table`
    // still remembers three records.
    ASSERT_TRUE(other.Truncate(TwoColumns().header_length() + 2 * 11).ok());
  }
  table.BlankRecord();
  ASSERT_TRUE(table.PutRaw("NAME", "DORA").ok());
  // Record 3 was there when the table was opened, but is now one past the end. It is written
  // directly after record 2, at 97 + 22 = 119, and the end marker follows it. QTY was not put, so
  // it stays blank.
  ASSERT_TRUE(table.WriteRecord(3).ok());
  EXPECT_EQ(OnDisk(), TwoColumns().Row("ANNA     7").Row("BERT    12").Row("DORA      ").Bytes());
}

TEST_F(DbfTableTest, EachTypeStoresTextByItsRule) {
  DbfTable table;
  OpenTable(table, DbfBuilder()
                       .Column("C", 'C', 4)
                       .Column("N", 'N', 4)
                       .Column("D", 'D', 8)
                       .Column("L", 'L', 1)
                       .Column("M", 'M', 10)
                       .Row("")
                       .Bytes());
  struct Case {
    const char* column;
    std::string text;
    std::string stored;
  };
  // Text is left-aligned and cut to the width. Numbers lose their outer spaces and are
  // right-aligned, and an empty one is all spaces, not 0. Memo block numbers are right-aligned in
  // their 10 characters.
  const Case kCases[] = {
      {"C", "ab", "ab  "},   {"C", "abcdef", "abcd"},   {"N", "12", "  12"},
      {"N", " 12 ", "  12"}, {"N", "", "    "},         {"D", "20240305", "20240305"},
      {"L", "T", "T"},       {"M", "12", "        12"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.text);
    // The put and the get work on the record in memory, so no record has to be current and nothing
    // is written to the file.
    ASSERT_TRUE(table.PutRaw(c.column, c.text).ok());
    EXPECT_EQ(table.GetRaw(c.column), c.stored);
  }
}

TEST_F(DbfTableTest, ANumberWiderThanItsColumnIsRefusedAndTheColumnKept) {
  DbfTable table;
  OpenTable(table, TwoColumns().Row("ANNA     7").Bytes());
  ASSERT_TRUE(table.GoRecord(1).ok());
  // A number is not cut as text is, because "1234" would be a wrong value. The refusal is
  // kInvalidInput with its message in the status, not a storage fault already reported as a
  // warning.
  const Status put = table.PutNumber("QTY", 12345);
  EXPECT_EQ(put.code(), StatusCode::kInvalidInput);
  EXPECT_EQ(put.message(), "Column \"QTY\" cannot hold \"12345\": it is 4 characters wide.");
  EXPECT_EQ(table.GetRaw("QTY"), "   7");
  // The sign takes a place too: -1000 needs 5 characters and the column has 4.
  EXPECT_EQ(table.PutRaw("QTY", "-1000").code(), StatusCode::kInvalidInput);
  EXPECT_EQ(table.GetRaw("QTY"), "   7");
}

TEST_F(DbfTableTest, NumbersAreFixedPointWithTheColumnsDecimals) {
  struct Case {
    double value;
    int decimals;
    std::string text;
  };
  // Exact halves are rounded away from zero, so 2.5 gives 3 and 0.125 gives 0.13, where rounding
  // to even would give 2 and 0.12. The double nearest to 1.005 lies just below it, hence 1.00. A
  // result that rounds to zero loses its minus sign.
  const Case kCases[] = {
      {3.5, 2, "3.50"},         {-3.5, 2, "-3.50"}, {2.5, 0, "3"},
      {-2.5, 0, "-3"},          {0.125, 2, "0.13"}, {-0.001, 2, "0.00"},
      {1e10, 0, "10000000000"}, {1.005, 2, "1.00"}, {123.456, 1, "123.5"},
      {0.0, 3, "0.000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DbfTable::FormatNumber(c.value, c.decimals), c.text);
    EXPECT_EQ(DbfTable::ParseNumber(c.text), std::stod(c.text));
  }
  DbfTable table;
  OpenTable(table, DbfBuilder().Column("AMOUNT", 'N', 8, 2).Row("").Bytes());
  ASSERT_TRUE(table.PutNumber("AMOUNT", 3.5).ok());
  EXPECT_EQ(table.GetRaw("AMOUNT"), "    3.50");
  EXPECT_EQ(table.GetNumber("AMOUNT").value(), 3.5);
}

TEST_F(DbfTableTest, NumberTextThatDoesNotReadCompletelyIsZero) {
  struct Case {
    std::string text;
    double value;
  };
  // After the outer spaces are dropped, the whole text must be a decimal number. C's strtod would
  // read 12 from "12a" and 16 from "0x10", and accepts "inf" and "nan"; here they all give 0, so
  // the result does not tell bad text from a real zero.
  const Case kCases[] = {
      {"  12.50", 12.5}, {"-3", -3},  {"+4", 4}, {"1e3", 1000}, {"1.5E-2", 0.015}, {" 7 ", 7},
      {".5", 0.5},       {"12a", 0},  {"", 0},   {".", 0},      {"1..2", 0},       {"inf", 0},
      {"nan", 0},        {"0x10", 0}, {"1e", 0}, {"- 1", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(DbfTable::ParseNumber(c.text), c.value);
  }
}

TEST_F(DbfTableTest, DatesAreStoredAsEightDigitsAndShownYearFirst) {
  DbfTable table;
  OpenTable(table, DbfBuilder().Column("WHEN", 'D', 8).Row("").Bytes());
  const std::int32_t day = frame::JulianDayNumber(2024, 3, 5);
  struct Case {
    const char* what;
    std::function<Status()> put;
    std::string stored;
    std::string display;
    std::int32_t day;
  };
  // Day 0 and a negative day differ just in the stored form, zeros or spaces; both are shown as
  // 00/00/0000 and read back as 0. Display text that is no date, such as February 30, is accepted
  // and stored as spaces.
  const Case kCases[] = {
      {"a date", [&] { return table.PutDate("WHEN", day); }, "20240305", "2024/03/05", day},
      {"day number 0", [&] { return table.PutDate("WHEN", 0); }, "00000000", "00/00/0000", 0},
      {"a negative day", [&] { return table.PutDate("WHEN", -1); }, "        ", "00/00/0000", 0},
      {"display text", [&] { return table.PutDisplay("WHEN", "1999/12/31"); }, "19991231",
       "1999/12/31", frame::JulianDayNumber(1999, 12, 31)},
      {"display text that is no date", [&] { return table.PutDisplay("WHEN", "1999/02/30"); },
       "        ", "00/00/0000", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.put().ok());
    EXPECT_EQ(table.GetRaw("WHEN"), c.stored);
    EXPECT_EQ(table.GetDisplay("WHEN"), c.display);
    EXPECT_EQ(table.GetDate("WHEN").value(), c.day);
  }
}

// The short way a reader takes to a stored date's text agrees with the
// display form's long way, for every kind of field: dates at the ends of
// the calendar and around leap days, months and days out of range, and
// fields that are no eight digits.
TEST_F(DbfTableTest, ADateIsShownAsStoredExactlyWhenItsDisplayFormSaysSo) {
  // These fields are blank, all zeros, too short, too long, or have a space, slash, dash or letter
  // where a digit belongs.
  std::vector<std::string> fields = {"        ",  "00000000", "2024031 ", " 2024031", "2024/3/5",
                                     "20240305x", "2024030",  "1999-1-1", "abcdefgh"};
  // The years include 1900, which is divisible by 4 but no leap year, and 2000, which is one.
  // Months 0 and 13 and days 0 and 32 are never valid; days 29 to 31 are valid in some months.
  for (const int year : {0, 1, 4, 99, 100, 400, 1900, 1999, 2000, 2024, 4000, 8000, 9999}) {
    for (int month = 0; month <= 13; ++month) {
      for (const int day : {0, 1, 28, 29, 30, 31, 32}) {
        char field[16];
        std::snprintf(field, sizeof field, "%04d%02d%02d", year, month, day);
        fields.push_back(field);
      }
    }
  }
  for (const std::string& field : fields) {
    SCOPED_TRACE(field);
    // The long way, for 20240305: parse it to a day number, format that as 2024/03/05, drop the
    // slashes and compare with the field. Text that is no date gives an empty string, which equals
    // none of these fields, so the short way must say false.
    const std::int32_t day = frame::ParseStorageDateText(field);
    std::string shown = day > 0 ? frame::StorageDateText(day) : std::string();
    std::erase(shown, '/');
    EXPECT_EQ(DbfTable::DateShownAsStored(field), shown == field);
  }
}

// The short way above leaves out the way back from the day number: it
// must give every calendar date of a four-digit year as it was.
TEST(DateDayNumbers, EveryDateOfAFourDigitYearComesBackFromItsDayNumber) {
  int dates = 0;
  for (int year = 0; year <= 9999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        // Days that a month does not have are passed over and not counted, and so are the days of
        // year 0 before March.
        if (!frame::IsStorageDate(year, month, day)) continue;
        ++dates;
        const std::int32_t number = frame::JulianDayNumber(year, month, day);
        const frame::CalendarDate back = frame::DateOfJulianDay(number);
        // The number must also be positive, because the reader takes 0 and below to mean that
        // there is no date.
        if (number <= 0 || back.year != year || back.month != month || back.day != day) {
          ADD_FAILURE() << year << "-" << month << "-" << day << " is day " << number;
          // A mistake in the conversion could hit millions of dates, so the first one ends the
          // test.
          return;
        }
      }
    }
  }
  // 0000-03-01 to 9999-12-31.
  EXPECT_EQ(dates, frame::JulianDayNumber(9999, 12, 31) - frame::kFirstJulianDay + 1);
}

TEST_F(DbfTableTest, LogicalAndMemoColumnsShowTheirDisplayForms) {
  DbfTable table;
  OpenTable(table, DbfBuilder().Column("OK", 'L', 1).Column("NOTES", 'M', 10).Row("").Bytes());
  struct Case {
    std::string logical;
    bool value;
    std::string memo;
    std::string memo_display;
  };
  // A memo field counts as empty when it is blank or holds a single right-aligned 0, and is then
  // shown in lower case. The test is on the text and not on its value: "00" is shown as filled.
  // For a logical column T and y are true here, and "?" counts as false.
  const Case kCases[] = {
      {"T", true, "         0", "---memo---"},  {"y", true, "          ", "---memo---"},
      {"F", false, "        12", "---MEMO---"}, {"N", false, "         1", "---MEMO---"},
      {"?", false, "        00", "---MEMO---"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.logical + "/" + c.memo);
    ASSERT_TRUE(table.PutRaw("OK", c.logical).ok());
    ASSERT_TRUE(table.PutRaw("NOTES", c.memo).ok());
    EXPECT_EQ(table.GetLogical("OK").value(), c.value);
    // The display form is made from the value, so a stored y is shown as T and a stored N as F.
    EXPECT_EQ(table.GetDisplay("OK"), c.value ? "T" : "F");
    EXPECT_EQ(table.GetDisplay("NOTES"), c.memo_display);
  }
  ASSERT_TRUE(table.PutLogical("OK", false).ok());
  EXPECT_EQ(table.GetRaw("OK"), "F");
}

TEST_F(DbfTableTest, ColumnsAreFoundByTheirNameAsStored) {
  DbfTable table;
  OpenTable(table, DbfBuilder()
                       .Column("CUSTOMERNUM", 'C', 2)
                       .Column("lower", 'C', 2)
                       .Column("QTY", 'N', 2)
                       .Bytes());
  // The name asked for is trimmed, put in upper case and cut to 10 characters before it is
  // compared with the stored names. So "customernum" finds the column stored as CUSTOMERNU, while
  // a column stored in lower case cannot be found by name.
  EXPECT_EQ(table.FindColumn("qty  "), &table.columns()[2]);
  EXPECT_EQ(table.FindColumn("customernum"), &table.columns()[0]);
  EXPECT_EQ(table.FindColumn("lower"), nullptr);
  // These accessors count columns from 1, whereas columns() is indexed from 0. A number outside 1
  // to 3 gives an empty name, type or text and no fault.
  EXPECT_EQ(table.ColumnName(1), "CUSTOMERNU");
  EXPECT_EQ(table.ColumnName(0), "");
  EXPECT_EQ(table.ColumnType(4), '\0');
  EXPECT_EQ(table.ColumnWidth(3), 2);
  EXPECT_EQ(table.GetRaw("NONE"), "");
  EXPECT_EQ(table.GetRaw(9), "");
}

TEST_F(DbfTableTest, TypedAccessByNameNeedsAColumnOfThatType) {
  DbfTable table;
  OpenTable(table, TwoColumns().Row("ANNA     7").Bytes());
  struct Case {
    const char* what;
    std::function<Status()> call;
    int fault;
  };
  // Fault 1003 means that there is no such column and 1004 that its type is another. The raw calls
  // check just for the column, and reading raw from a missing one gives an empty string instead of
  // a fault.
  const Case kCases[] = {
      {"number of no column", [&] { return table.GetNumber("NONE").status(); }, 1003},
      {"number of a C column", [&] { return table.GetNumber("NAME").status(); }, 1004},
      {"date of an N column", [&] { return table.PutDate("QTY", 1); }, 1004},
      {"logical of no column", [&] { return table.GetLogical("NONE").status(); }, 1003},
      {"raw put to no column", [&] { return table.PutRaw("NONE", "x"); }, 1003},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call().code(), StatusCode::kReported);
    EXPECT_EQ(table.status_code(), c.fault);
    // The message is checked for its fault number alone; its full form is compared in the tests of
    // damaged and missing files.
    EXPECT_NE(TakeWarnings().find("Storage fault " + std::to_string(c.fault)), std::string::npos);
  }
}

}  // namespace
}  // namespace quil::storage
