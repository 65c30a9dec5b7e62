// Column values through the exports: every typed read and write, the text
// form, defaults and auto keys, the 48-bit real layout, the null-row rule,
// and the failures with their texts.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/storage.h"
#include "tests/engine/query/query_fixture.h"

namespace quil::query::test {
namespace {

using schema::ColumnType;
using schema::TableDef;
using Entries = std::vector<std::string>;

// Bytes are given in storage order, byte 0 first. A list may hold at most six, and a shorter one
// leaves the remaining bytes zero.
Real48 RealOf(std::initializer_list<std::uint8_t> bytes) {
  Real48 real{};
  std::copy(bytes.begin(), bytes.end(), real.bytes);
  return real;
}

// As a vector the six bytes compare by element, and a failed expectation prints them.
std::vector<std::uint8_t> BytesOf(const Real48& real) {
  return std::vector<std::uint8_t>(real.bytes, real.bytes + 6);
}

// ITEMS: one column of every type, most with a default.
class ColumnValuesTest : public QueryTest {
 protected:
  // The order of these calls fixes the positions that the tests by position use: ID is 1, NAME 2,
  // QTY 3, BIG 4, CODE 5, DUE 6, NOTES 7, PAID 8 and PHOTO 9. The widths and decimals are built
  // into the expected texts as well, so a new column belongs at the end, and even there the tests
  // for position 10 must change.
  ColumnValuesTest() : items_(Table("ITEMS", "ITEMS.DBF")) {
    Column(items_, "ID", ColumnType::kCharacter, 4);
    Column(items_, "NAME", ColumnType::kCharacter, 10, 0, "none");
    Column(items_, "QTY", ColumnType::kNumeric, 8, 2, "1.5");
    Column(items_, "BIG", ColumnType::kNumeric, 14, 1, "7");
    Column(items_, "CODE", ColumnType::kAutoKey, 6);
    Column(items_, "DUE", ColumnType::kDate, 0, 0, "20240101");
    Column(items_, "NOTES", ColumnType::kMemo);
    Column(items_, "PAID", ColumnType::kLogical, 0, 0, "T");
    Column(items_, "PHOTO", ColumnType::kBinary);
    PrimaryKey(items_, "ID");
    CreateFiles(items_);
    table_ = Open(items_);
  }

  // Adds a row with `id` after `puts`, and stands on it.
  void AddRow(
      const char* id, const std::function<void()>& puts = [] {}) {
    // Clearing first makes the columns of the previous row untouched again, so that what `puts`
    // leaves alone gets its default at the add. An ASSERT that fails inside `puts` ends only that
    // function: the row is still added and the test goes on.
    ASSERT_EQ(DB_BUFFERCLEAR(user_, table_), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table_, "ID", id), 1);
    puts();
    AddBufferedRow(table_);
    // The add alone does not put the cursor on the row, and the reads fail without a current row.
    ASSERT_EQ(DB_GETROWBYREF(user_, table_, id), 1) << testing::PrintToString(TakeEntries());
  }

  std::string Text(const char* column) {
    // DB_GETTEXT is not told the size of the buffer, so 1024 must exceed every text read through
    // here; the longest is a memo of 600 characters. The "?" makes a read that wrote nothing
    // visible in the comparison.
    char text[1024] = "?";
    EXPECT_EQ(DB_GETTEXT(user_, table_, column, text), 1) << testing::PrintToString(TakeEntries());
    return text;
  }

  // Gives access to the engine's own state of a column, above all the untouched flag, which
  // decides whether the add writes the default over it.
  ColumnBinding& Binding(const char* column) { return *Record(table_).FindBinding(column).value(); }

  TableDef& items_;
  QXTABLE table_ = 0;
};

// ---- Text forms --------------------------------------------------------------------

TEST_F(ColumnValuesTest, EachWriteReadsBackInItsTextForm) {
  const std::string memo(600, 'm');
  struct Case {
    const char* column;
    std::function<std::int16_t(QXUSER, QXTABLE)> put;
    std::string text;
  };
  // Numbers come back right-aligned in the full column width: 12.5 put as a real into QTY, 8 wide
  // with 2 decimals, is three spaces and "12.50", while "-3" put as text into BIG keeps its digits
  // after twelve spaces. PAID reads "F" because the low byte of 0x100 is zero. The CODE case puts
  // nothing, since the add itself derives the key.
  const Case kCases[] = {
      {"NAME", [](QXUSER u, QXTABLE t) { return DB_PUTTEXT(u, t, "NAME", "Widget"); }, "Widget"},
      {"QTY", [](QXUSER u, QXTABLE t) { return DB_PUTREAL(u, t, "QTY", QUIL_DOUBLETOREAL(12.5)); },
       "   12.50"},
      {"BIG", [](QXUSER u, QXTABLE t) { return DB_PUTTEXT(u, t, "BIG", "-3"); }, "            -3"},
      {"DUE", [](QXUSER u, QXTABLE t) { return DB_PUTDATE(u, t, "DUE", "20240315"); }, "20240315"},
      {"NOTES", [&memo](QXUSER u, QXTABLE t) { return DB_PUTTEXT(u, t, "NOTES", memo.c_str()); },
       memo},
      {"PAID", [](QXUSER u, QXTABLE t) { return DB_PUTLOGICAL(u, t, "PAID", 0x100); }, "F"},
      {"CODE", [](QXUSER, QXTABLE) -> std::int16_t { return 1; }, "     1"},
  };
  // The puts run inside AddRow, between the clear and the add, and the texts are read only after
  // the move back to the row.
  AddRow("0001", [&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.column);
      ASSERT_EQ(c.put(user_, table_), 1) << testing::PrintToString(TakeEntries());
    }
  });
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(Text(c.column), c.text);
  }
  EXPECT_EQ(Text("items.name"), "Widget");  // The qualified name, any case.
}

TEST_F(ColumnValuesTest, UntouchedColumnsGetTheirDefaultsWhenTheRowIsAdded) {
  // Only ID is put here, so every other column reaches the add untouched.
  AddRow("0001");
  struct Case {
    const char* column;
    std::string text;
  };
  // Defaults are put as text: a number keeps the digits it was given.
  const Case kCases[] = {{"NAME", "none"},    {"QTY", "     1.5"}, {"BIG", "             7"},
                         {"DUE", "20240101"}, {"NOTES", ""},       {"PAID", "T"},
                         {"CODE", "     1"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(Text(c.column), c.text);
  }
  // PHOTO has no default, and a column without a value reports the length 0, not a failure.
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "PHOTO"), 0);
}

// An empty text writes the default but leaves the column untouched, so the
// add writes the default again; any other text makes it touched.
TEST_F(ColumnValuesTest, EmptyTextWritesTheDefaultAndLeavesTheColumnUntouched) {
  // A text that is not empty goes first, so that the flag is seen to change in both directions.
  ASSERT_EQ(DB_PUTTEXT(user_, table_, "NAME", "x"), 1);
  EXPECT_FALSE(Binding("NAME").untouched);
  ASSERT_EQ(DB_PUTTEXT(user_, table_, "NAME", ""), 1);
  EXPECT_TRUE(Binding("NAME").untouched);
  // The raw field shows that the default was written at the put, before a row is added: "none"
  // padded with six spaces to the width of 10.
  EXPECT_EQ(Record(table_).cursor().PrimaryCursor()->table_file()->GetRaw("NAME"), "none      ");
  ASSERT_EQ(DB_PUTDATE(user_, table_, "DUE", ""), 1);
  EXPECT_FALSE(Binding("DUE").untouched);  // A put of a date always counts.
}

TEST_F(ColumnValuesTest, AutoKeysCountOnFromTheTablesCounter) {
  AddRow("0001");
  AddRow("0002");
  EXPECT_EQ(Text("CODE"), "     2");
  // The counter in the binary column file's header is the last key given.
  const std::string header = quil::test::ReadFile(FileOf("ITEMS.DBB")).substr(0, 4);
  // The counter takes the first four bytes with the lowest byte first, so 2, 0, 0, 0 is the key 2
  // of the second row.
  EXPECT_EQ(header, Bytes({2, 0, 0, 0}));
  // Opening the table again shows that the counter is taken up from the file: the next key is 3
  // and not 1.
  Close(table_);
  table_ = Open(items_);
  AddRow("0003");
  EXPECT_EQ(Text("CODE"), "     3");
}

TEST_F(ColumnValuesTest, BufferClearMakesEveryColumnUntouchedAgain) {
  // Two columns are given values other than their defaults, so that the clear has something to
  // undo and the defaults read at the end can't be leftovers.
  ASSERT_EQ(DB_PUTTEXT(user_, table_, "NAME", "Gone"), 1);
  ASSERT_EQ(DB_PUTLOGICAL(user_, table_, "PAID", 0), 1);
  ASSERT_EQ(DB_BUFFERCLEAR(user_, table_), 1);
  // The loop takes in the columns that were never put as well, so the clear must hold for the
  // whole record.
  for (const ColumnBinding& binding : Record(table_).bindings()) {
    SCOPED_TRACE(binding.column->name());
    EXPECT_TRUE(binding.untouched);
  }
  // ID is put after the clear, which would otherwise have wiped the key that the move below looks
  // for.
  ASSERT_EQ(DB_PUTTEXT(user_, table_, "ID", "0001"), 1);
  AddBufferedRow(table_);
  ASSERT_EQ(DB_GETROWBYREF(user_, table_, "0001"), 1);
  EXPECT_EQ(Text("NAME"), "none");
  EXPECT_EQ(Text("PAID"), "T");
}

TEST_F(ColumnValuesTest, ClearColumnWritesTheDefaultAndLeavesAutoKeyAndBinaryAlone) {
  storage::TableStore& file = *Record(table_).cursor().PrimaryCursor()->table_file();
  ASSERT_EQ(DB_PUTTEXT(user_, table_, "NAME", "Widget"), 1);
  ASSERT_EQ(DB_PUTDATE(user_, table_, "DUE", "20241224"), 1);
  const std::uint8_t data[] = {1, 2, 3};
  ASSERT_EQ(DB_PUTBINARY(user_, table_, "PHOTO", data, 3), 1);
  const std::string photo = file.GetRaw("PHOTO");
  // DB_PUTTEXT refuses an auto key column, so the value that the clear must leave alone is written
  // straight to the table store.
  ASSERT_TRUE(file.PutRaw("CODE", "42").ok());

  // The call succeeds for all four columns and adds no entry, even for CODE and PHOTO, which it
  // doesn't change.
  for (const char* column : {"NAME", "DUE", "CODE", "PHOTO"}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(DB_CLEARCOLUMN(user_, table_, column), 1);
  }
  EXPECT_EQ(file.GetRaw("NAME"), "none      ");
  EXPECT_EQ(file.GetRaw("DUE"), "20240101");
  EXPECT_TRUE(Binding("NAME").untouched);
  // Here the date column does become untouched, unlike after DB_PUTDATE with an empty text, which
  // writes the same default but leaves the column counted as put.
  EXPECT_TRUE(Binding("DUE").untouched);
  EXPECT_EQ(file.GetRaw("CODE"), "    42");
  EXPECT_EQ(file.GetRaw("PHOTO"), photo);
  // PHOTO keeps the touched state from its put as well as its reference.
  EXPECT_FALSE(Binding("PHOTO").untouched);
  EXPECT_TRUE(TakeEntries().empty());
}

// Row values read into the bindings' buffers and written back give the row
// again, every type in its own form (a binary column keeps its reference).
TEST_F(ColumnValuesTest, RowValuesLoadedAndStoredGiveTheRowAgain) {
  const std::uint8_t data[] = {0, 1, 2, 250};
  AddRow("0001", [&] {
    ASSERT_EQ(DB_PUTTEXT(user_, table_, "NAME", "Widget"), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table_, "QTY", "-2.25"), 1);
    ASSERT_EQ(DB_PUTDATE(user_, table_, "DUE", "20240315"), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table_, "NOTES", "several\r\nlines"), 1);
    ASSERT_EQ(DB_PUTLOGICAL(user_, table_, "PAID", 0), 1);
    ASSERT_EQ(DB_PUTBINARY(user_, table_, "PHOTO", data, 4), 1);
  });
  OpenTable& open = Record(table_);
  std::vector<std::string> before;
  // A binary column gets an empty placeholder in the list, which keeps the lists in step; its
  // reference is compared in raw form at the end instead.
  for (ColumnBinding& binding : open.bindings())
    before.push_back(binding.column->type() == ColumnType::kBinary ? "" : TextOf(binding).value());
  storage::TableStore& file = *open.cursor().PrimaryCursor()->table_file();
  const std::string photo = file.GetRaw("PHOTO");

  storage::CallScope scope(user_);
  // After the load each binding must hold a value, the binary and auto key columns included, since
  // the record is wiped next and nothing else could restore it.
  ASSERT_TRUE(open.cursor().LoadRowValues().ok());
  for (const ColumnBinding& binding : open.bindings()) {
    SCOPED_TRACE(binding.column->name());
    EXPECT_TRUE(binding.value.has_value());
  }
  // With the record blanked, the texts compared below can only come from the buffers. Without this
  // step a store that wrote nothing would pass too.
  file.BlankRecord();
  ASSERT_TRUE(open.cursor().StoreRowValues().ok()) << testing::PrintToString(TakeEntries());
  std::vector<std::string> after;
  for (ColumnBinding& binding : open.bindings()) {
    EXPECT_FALSE(binding.value.has_value());  // Each buffer is freed once written.
    after.push_back(binding.column->type() == ColumnType::kBinary ? "" : TextOf(binding).value());
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(file.GetRaw("PHOTO"), photo);
  EXPECT_EQ(file.GetRaw("CODE"), "     1");  // No auto-key check on the way back.
}

// ---- Integers and reals ------------------------------------------------------------

TEST_F(ColumnValuesTest, GetIntRoundsHalvesAwayFromZeroAndRefusesValuesOutsideLong) {
  struct Case {
    const char* stored;
    std::int32_t value;   // When `failure` is empty.
    std::string failure;  // The cause before "Error in "DB_GetInt".".
  };
  // Rounding comes before the range check: 2147483647.4 rounds down to the largest value and is
  // accepted, while 2147483647.5 rounds up to 2147483648 and is refused. At the lower end
  // -2147483648.5 rounds to -2147483649. The longest text has 13 characters and fits BIG, which is
  // 14 wide with 1 decimal. The smallest value is written as a subtraction because 2147483648 is
  // no 32-bit int.
  const Case kCases[] = {
      {"12.5", 13, ""},
      {"-12.5", -13, ""},
      {"12.4", 12, ""},
      {"0", 0, ""},
      {"2147483647.4", 2147483647, ""},
      {"-2147483648", -2147483647 - 1, ""},
      {"2147483647.5", 0, "Value in column is larger than a long integer."},
      {"2147483648", 0, "Value in column is larger than a long integer."},
      {"-2147483648.5", 0, "Value in column is smaller than a long integer."},
      {"-2147483649", 0, "Value in column is smaller than a long integer."},
  };
  int id = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    char key[5];
    // Each case gets a row of its own, with the keys "0001", "0002" and so on. They fill the four
    // characters of ID, and the fifth byte is for the closing zero.
    std::snprintf(key, sizeof key, "%04d", ++id);
    AddRow(key, [&] { ASSERT_EQ(DB_PUTTEXT(user_, table_, "BIG", c.stored), 1); });
    std::int32_t value = 99;
    if (c.failure.empty()) {
      EXPECT_EQ(DB_GETINT(user_, table_, "BIG", &value), 1);
      EXPECT_EQ(value, c.value);
      // Set back to 99, so that the second call can't pass on the value the first one left.
      value = 99;
      EXPECT_EQ(DB_GETINT_C(user_, table_, "BIG", &value), 1);
      EXPECT_EQ(value, c.value);
    } else {
      EXPECT_EQ(DB_GETINT(user_, table_, "BIG", &value), 0);
      EXPECT_EQ(TakeEntries(), (Entries{c.failure, "Error in \"DB_GetInt\"."}));
    }
  }
}

TEST_F(ColumnValuesTest, GetRealGivesTheSixByteLayout) {
  struct Case {
    const char* stored;
    std::vector<std::uint8_t> bytes;
  };
  // Byte 0 is the exponent plus 129, and zero there stands for the value 0. The mantissa's leading
  // 1 is not stored, and its fraction runs down from the low seven bits of byte 5. For 12.5, 0x84
  // is 132 and gives 2^3, and 0x48 is 72/128 = 0.5625, so 1.5625 * 8. For 0.1 the fraction 0.6
  // repeats as 0xCC, and the lowest byte rounds up to 0xCD.
  const Case kCases[] = {
      {"12.5", {0x84, 0, 0, 0, 0, 0x48}},   // 1.5625 * 2^3
      {"-12.5", {0x84, 0, 0, 0, 0, 0xC8}},  // The sign in the top bit of byte 5.
      {"1", {0x81, 0, 0, 0, 0, 0}},
      {"0", {0, 0, 0, 0, 0, 0}},
      {"0.1", {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},  // 1.6 * 2^-4, mantissa rounded up.
  };
  int id = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    char key[5];
    std::snprintf(key, sizeof key, "%04d", ++id);
    AddRow(key, [&] { ASSERT_EQ(DB_PUTTEXT(user_, table_, "QTY", c.stored), 1); });
    // Filled with nines because most expected bytes are zero: a byte the call left unwritten would
    // otherwise go unnoticed.
    Real48 real = RealOf({9, 9, 9, 9, 9, 9});
    EXPECT_EQ(DB_GETREAL(user_, table_, "QTY", &real), 1);
    EXPECT_EQ(BytesOf(real), c.bytes);
  }
}

// A real that the column can hold exactly comes back with the same six
// bytes; AutoKey columns read as reals too.
TEST_F(ColumnValuesTest, RealsRoundTripThroughNumericColumns) {
  // BIG keeps one decimal, so each value must need no more than that to come back unchanged. In
  // the second, 0x95 is 149 and gives 2^20, and the fraction is 22/128 + 64/32768, which makes
  // 1230848. In -0.5 the exponent byte 0x80 gives 2^-1 and byte 5 holds only the sign.
  const Real48 kValues[] = {
      RealOf({0x84, 0, 0, 0, 0, 0x48}),     // 12.5
      RealOf({0x95, 0, 0, 0, 0x40, 0x16}),  // A seven-digit value with one decimal.
      RealOf({0x80, 0, 0, 0, 0, 0x80}),     // -0.5
      RealOf({0, 0, 0, 0, 0, 0}),           // 0
  };
  int id = 0;
  for (const Real48& value : kValues) {
    SCOPED_TRACE(testing::PrintToString(BytesOf(value)));
    char key[5];
    std::snprintf(key, sizeof key, "%04d", ++id);
    AddRow(key, [&] { ASSERT_EQ(DB_PUTREAL(user_, table_, "BIG", value), 1); });
    Real48 back{};
    EXPECT_EQ(DB_GETREAL(user_, table_, "BIG", &back), 1);
    EXPECT_EQ(BytesOf(back), BytesOf(value));
  }
  // The cursor still stands on the last of the four rows, whose auto key is 4: 0x83 is 131 and
  // gives 2^2 with an empty fraction.
  Real48 code{};
  EXPECT_EQ(DB_GETREAL(user_, table_, "CODE", &code), 1);
  EXPECT_EQ(BytesOf(code), (std::vector<std::uint8_t>{0x83, 0, 0, 0, 0, 0}));  // 4
}

// The largest real does not fit a column of 14 characters: the table store
// refuses it and the column keeps what it held.
TEST_F(ColumnValuesTest, ARealTooWideForTheColumnIsRefused) {
  // Gives the column a known value, so that the last check can tell a refused put from one that
  // blanked or cut the field.
  ASSERT_EQ(DB_PUTTEXT(user_, table_, "BIG", "5"), 1);
  // The exponent byte 0xFF gives 2^126 and the full fraction comes close to doubling it, so the
  // value is about 1.7 * 10^38. That takes 39 digits where the column has 14 characters.
  EXPECT_EQ(DB_PUTREAL(user_, table_, "BIG", RealOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})), 0);
  const Entries entries = TakeEntries();
  // Two entries are expected, the cause and then the call's own; only the second is compared word
  // for word.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1], "Error in \"DB_PutReal\".");
  EXPECT_EQ(Record(table_).cursor().PrimaryCursor()->table_file()->GetRaw("BIG"), "             5");
}

// ---- Dates --------------------------------------------------------------------------

TEST_F(ColumnValuesTest, GetDateShowsTheDateInTheDefaultPicture) {
  AddRow("0001", [&] { ASSERT_EQ(DB_PUTDATE(user_, table_, "DUE", "20240315"), 1); });
  AddRow("0002", [&] {
    ASSERT_EQ(DB_PUTTEXT(user_, table_, "NAME", "no date"), 1);
    // The store is written directly because DB_PUTDATE with an empty text would write the default
    // date. The column must then be marked as touched by hand, or the add would put 20240101 over
    // the empty date.
    ASSERT_TRUE(Record(table_).cursor().PrimaryCursor()->table_file()->PutRaw("DUE", "").ok());
    Binding("DUE").untouched = false;
  });
  struct Case {
    const char* picture;
    const char* shown;
  };
  // The letters of a picture count in either case, and YY shows the last two digits of the year:
  // 20240315 becomes 03/15/24.
  const Case kCases[] = {
      {"YYYYMMDD", "20240315"}, {"DD/MM/YYYY", "15/03/2024"}, {"mm/dd/yy", "03/15/24"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.picture);
    // The picture belongs to the session and not to the table or row, so one call covers the reads
    // from both rows below.
    ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, c.picture), 1);
    char date[64] = "?";
    ASSERT_EQ(DB_GETROWBYREF(user_, table_, "0001"), 1);
    EXPECT_EQ(DB_GETDATE(user_, table_, "DUE", date), 1);
    EXPECT_STREQ(date, c.shown);
    // The second row has no date, and its text is empty in each picture, not the picture's
    // separators around blanks.
    ASSERT_EQ(DB_GETROWBYREF(user_, table_, "0002"), 1);
    EXPECT_EQ(DB_GETDATE(user_, table_, "DUE", date), 1);
    EXPECT_STREQ(date, "");
    EXPECT_EQ(DB_GETFORMATTEDDATE(user_, table_, "DUE", c.picture, date), 1);
    EXPECT_STREQ(date, "");
  }
  // The session's picture is still mm/dd/yy from the last round, so the dots below show that
  // DB_GETFORMATTEDDATE goes by its own argument.
  ASSERT_EQ(DB_GETROWBYREF(user_, table_, "0001"), 1);
  char date[64] = "?";
  EXPECT_EQ(DB_GETFORMATTEDDATE(user_, table_, "DUE", "DD.MM.YYYY", date), 1);
  EXPECT_STREQ(date, "15.03.2024");
  EXPECT_EQ(Text("DUE"), "20240315");  // The text form is the stored date whatever the picture.
}

TEST_F(ColumnValuesTest, PutDateReadsTheDefaultPicture) {
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD/MM/YYYY"), 1);
  storage::TableStore& file = *Record(table_).cursor().PrimaryCursor()->table_file();
  EXPECT_EQ(DB_PUTDATE(user_, table_, "DUE", "15/03/2024"), 1);
  EXPECT_EQ(file.GetRaw("DUE"), "20240315");
  // The default is stored as 20240101 although the session's picture is DD/MM/YYYY, so it is not
  // read through that picture.
  EXPECT_EQ(DB_PUTDATE(user_, table_, "DUE", ""), 1);
  EXPECT_EQ(file.GetRaw("DUE"), "20240101");

  // The text matches the picture, but February has no 31st, so the refusal comes from the calendar
  // and not from the form.
  EXPECT_EQ(DB_PUTDATE(user_, table_, "DUE", "31/02/2024"), 0);
  // The expected entry takes the parser's own message from a direct call, so this test fixes how
  // DB_PUTDATE wraps the message and not its wording.
  const StatusOr<std::string> parsed = frame::ParseDate("31/02/2024", "DD/MM/YYYY", 2024);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(TakeEntries(),
            (Entries{"Error formatting the date \"31/02/2024\" - must be a valid date in the "
                     "format \"DD/MM/YYYY\". " +
                         parsed.status().message(),
                     "Error in \"DB_PutDate\"."}));
  EXPECT_EQ(file.GetRaw("DUE"), "20240101");  // A failed put leaves what was there.
}

// ---- Text lengths, positions, logicals --------------------------------------------

TEST_F(ColumnValuesTest, TextLengthIsTheMemoLengthOrTheReportedWidth) {
  const std::string memo(600, 'n');
  AddRow("0001", [&] { ASSERT_EQ(DB_PUTTEXT(user_, table_, "NOTES", memo.c_str()), 1); });
  struct Case {
    const char* column;
    std::int16_t position;
    std::int16_t length;
  };
  // Apart from the memo, the length is the column's and not that of the text in it: NAME gives 10
  // while it holds "none", and DUE gives 10 although its text form has 8 characters. A buffer
  // sized from it can therefore be larger than the text needs.
  const Case kCases[] = {{"NAME", 2, 10},   {"QTY", 3, 8},  {"DUE", 6, 10},
                         {"NOTES", 7, 600}, {"PAID", 8, 1}, {"PHOTO", 9, 12}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.column);
    // Set to -1 before each of the four calls, so that no call can pass on the length written by
    // the one before.
    std::int16_t length = -1;
    EXPECT_EQ(DB_GETTEXTLENGTH(user_, table_, c.column, &length), 1);
    EXPECT_EQ(length, c.length);
    length = -1;
    EXPECT_EQ(DB_GETTEXTLENGTH_C(user_, table_, c.column, &length), 1);
    EXPECT_EQ(length, c.length);
    length = -1;
    EXPECT_EQ(DB_GETTEXTLENGTH_POS(user_, table_, c.position, &length), 1);
    EXPECT_EQ(length, c.length);
    length = -1;
    EXPECT_EQ(DB_GETTEXTLENGTH_POS_C(user_, table_, c.position, &length), 1);
    EXPECT_EQ(length, c.length);
  }
}

// A memo text longer than a 16-bit length can say is refused at every
// write: it could not be read back.
TEST_F(ColumnValuesTest, AMemoLongerThanAShortLengthIsRefusedAtTheWrite) {
  // One more than 32767, the largest value a signed 16-bit length can hold.
  const std::string memo(32768, 'q');
  const std::string set = "ID = ^0002^, NOTES = ^" + memo + "^";
  const std::string too_long = "The memo text in column \"NOTES\" is longer than 32767 characters.";
  // DB_UPDATEROW needs a current row, which this provides for the refused update and for the
  // accepted one at the end.
  AddRow("0001");
  struct Case {
    const char* what;
    std::function<int()> call;
    Entries entries;
  };
  // The cause comes first each time. DB_ADDROW and DB_UPDATEROW then add two entries, the second
  // of which names the table, where DB_PUTTEXT adds one.
  const Case kCases[] = {
      {"DB_PUTTEXT",
       [&] { return DB_PUTTEXT(user_, table_, "NOTES", memo.c_str()); },
       {too_long, "Error in \"DB_PutText\"."}},
      {"DB_ADDROW",
       [&] { return DB_ADDROW(user_, table_, set.c_str()); },
       {too_long, "Error in \"DB_AddRow\".", "Error in \"DB_AddRow\" for table \"ITEMS\"."}},
      {"DB_UPDATEROW",
       [&] { return DB_UPDATEROW(user_, table_, ("NOTES = ^" + memo + "^").c_str()); },
       {too_long, "Error in \"DB_UpdateRow\".", "Error in \"DB_UpdateRow\" for table \"ITEMS\"."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
  // One character less is written and read back.
  const std::string longest(32767, 'q');
  ASSERT_EQ(DB_UPDATEROW(user_, table_, ("NOTES = ^" + longest + "^").c_str()), 1)
      << testing::PrintToString(TakeEntries());
  std::int16_t length = 0;
  EXPECT_EQ(DB_GETTEXTLENGTH(user_, table_, "NOTES", &length), 1);
  EXPECT_EQ(length, 32767);
}

// One written by another program is refused when read, rather than
// reported as a negative length that would size the caller's buffer.
TEST_F(ColumnValuesTest, AMemoLongerThanAShortLengthIsRefusedAtTheRead) {
  // In a signed 16-bit length 40000 would come out as 40000 - 65536 = -25536.
  const std::string memo(40000, 'q');
  AddRow("0001", [&] {
    storage::TableStore* file = Record(table_).cursor().PrimaryCursor()->table_file();
    // Goes to the table store directly, because the exports refuse a text of this length.
    ASSERT_TRUE(file->PutMemoText("NOTES", memo).ok());
    Binding("NOTES").untouched = false;  // Given a value: no default over it.
  });
  // Starts at 5, so that the 0 below is seen to be written by the failing call.
  std::int16_t length = 5;
  EXPECT_EQ(DB_GETTEXTLENGTH(user_, table_, "NOTES", &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{"The memo text in column \"NOTES\" is longer than 32767 characters.",
                     "Error in \"DB_GetLength\"."}));
}

TEST_F(ColumnValuesTest, PositionsCountTheVisibleColumnsFromOne) {
  AddRow("0001", [&] { ASSERT_EQ(DB_PUTTEXT(user_, table_, "NAME", "Widget"), 1); });
  char text[64] = "?";
  EXPECT_EQ(DB_GETTEXT_POS(user_, table_, 2, text), 1);
  EXPECT_STREQ(text, "Widget");
  // The default comes back as it was defined, "1.5", without the padding that the stored text of
  // QTY has.
  EXPECT_EQ(DB_GETDEFAULT_POS(user_, table_, 3, text), 1);
  EXPECT_STREQ(text, "1.5");
  // The table has nine columns, so 10 is the first position beyond them; 0 and -1 lie below the
  // first.
  for (std::int16_t position : {std::int16_t{0}, std::int16_t{10}, std::int16_t{-1}}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(DB_GETTEXT_POS(user_, table_, position, text), 0);
    EXPECT_EQ(TakeEntries(),
              (Entries{"Column position is out of range.", "Error in \"DB_GetText_Pos\"."}));
    EXPECT_EQ(DB_GETDEFAULT_POS(user_, table_, position, text), 0);
    EXPECT_EQ(TakeEntries(),
              (Entries{"Column position is out of range.", "Error in \"DB_GetDefault_Pos\"."}));
    // A failed length call sets the length to 0 and doesn't leave the caller's old value in place.
    std::int16_t length = 3;
    EXPECT_EQ(DB_GETTEXTLENGTH_POS(user_, table_, position, &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(TakeEntries(),
              (Entries{"Column position is out of range.", "Error in \"DB_GetLength_Pos\"."}));
  }
}

TEST_F(ColumnValuesTest, LogicalsReadAsOneOrZero) {
  // A low byte other than zero counts as true, and the read gives 1, not the 2 that was put.
  AddRow("0001", [&] { ASSERT_EQ(DB_PUTLOGICAL(user_, table_, "PAID", 2), 1); });
  std::int16_t value = 7;
  EXPECT_EQ(DB_GETLOGICAL(user_, table_, "PAID", &value), 1);
  EXPECT_EQ(value, 1);
  AddRow("0002", [&] { ASSERT_EQ(DB_PUTLOGICAL(user_, table_, "PAID", 0x0200), 1); });
  EXPECT_EQ(DB_GETLOGICAL(user_, table_, "PAID", &value), 1);
  EXPECT_EQ(value, 0);  // Only the low byte counts.
}

// ---- Binary values --------------------------------------------------------------------

TEST_F(ColumnValuesTest, BinaryValuesRoundTripThroughTheBinaryColumnFile) {
  // Multiplying by 7 and keeping the low byte runs through all 256 values before it repeats, with
  // a zero at 0, 256, 512 and 768. A copy that stopped at a zero byte would fail the comparison.
  std::vector<std::uint8_t> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7);  // Zero bytes included.
  AddRow("0001", [&] { ASSERT_EQ(DB_PUTBINARY(user_, table_, "PHOTO", data.data(), 1000), 1); });
  // A put of no bytes still counts as a value, so reading it back succeeds, unlike the read of a
  // column that was never put.
  AddRow("0002", [&] { ASSERT_EQ(DB_PUTBINARY(user_, table_, "PHOTO", nullptr, 0), 1); });

  ASSERT_EQ(DB_GETROWBYREF(user_, table_, "0001"), 1);
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "PHOTO"), 1000);
  std::vector<std::uint8_t> back(1000, 0xEE);
  EXPECT_EQ(DB_GETBINARY(user_, table_, "PHOTO", back.data()), 1);
  EXPECT_EQ(back, data);

  ASSERT_EQ(DB_GETROWBYREF(user_, table_, "0002"), 1);
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "PHOTO"), 0);
  EXPECT_EQ(DB_GETBINARY(user_, table_, "PHOTO", back.data()), 1);
  EXPECT_TRUE(TakeEntries().empty());
  // Two values: 128 header bytes, two blocks for the first, one for the second.
  EXPECT_EQ(quil::test::ReadFile(FileOf("ITEMS.DBB")).size(), 128u + 3 * 512);
}

TEST_F(ColumnValuesTest, AnEmptyBinaryColumnHasNoDataToGet) {
  AddRow("0001");
  std::uint8_t data[4] = {};
  // The length is 0 for a column without a value just as for an empty value that was put; only
  // DB_GETBINARY tells them apart, by failing here.
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "PHOTO"), 0);
  EXPECT_EQ(DB_GETBINARY(user_, table_, "PHOTO", data), 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{"The column \"PHOTO\" does not contain binary data - column is empty.",
                     "Error in \"DB_GetBinary\"."}));
}

// ---- Failures ------------------------------------------------------------------------------

TEST_F(ColumnValuesTest, TypedReadsRefuseColumnsOfAnotherType) {
  // The reads need a current row; without one they would fail the row test before the column's
  // type is looked at.
  AddRow("0001");
  char text[64];
  Real48 real{};
  std::int16_t logical = 0;
  std::uint8_t data[16];
  struct Case {
    const char* what;
    std::function<std::int16_t()> call;
    Entries entries;
  };
  const Case kCases[] = {
      {"real",
       [&] { return DB_GETREAL(user_, table_, "NAME", &real); },
       {"Cannot get a numeric value from a column that is not a numeric column.",
        "Error in \"DB_GetReal\"."}},
      {"date",
       [&] { return DB_GETDATE(user_, table_, "NAME", text); },
       {"Cannot get a date from a column that is not of date type.", "Error in \"DB_GetDate\"."}},
      {"formatted date",
       [&] { return DB_GETFORMATTEDDATE(user_, table_, "PAID", "DD", text); },
       {"Cannot get a date from a column that is not of date type.",
        "Error in \"DB_GetFormattedDate\"."}},
      {"logical",
       [&] { return DB_GETLOGICAL(user_, table_, "NAME", &logical); },
       {"Cannot get a logical value from a column that is not a logical column.",
        "Error in \"DB_GetLogical\"."}},
      {"binary",
       [&] { return DB_GETBINARY(user_, table_, "NAME", data); },
       {"Cannot get binary data from a column that is not a binary column.",
        "Error in \"DB_GetBinary\"."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
  // The length call returns -1 for a failure, because 0 is a valid length, and it adds the cause
  // without an "Error in" entry.
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "NAME"), -1);
  EXPECT_EQ(TakeEntries(),
            (Entries{"Cannot get binary data from a column that is not a binary column."}));
}

TEST_F(ColumnValuesTest, WritesRefuseColumnsOfAnotherType) {
  // No row is added here: the puts work on the row buffer and need no current row.
  const std::uint8_t data[] = {1};
  struct Case {
    const char* what;
    std::function<std::int16_t()> call;
    Entries entries;
  };
  // The column's type decides, not the value: "20240101" would be a valid date, yet DB_PUTTEXT
  // refuses it for DUE. The last case is the exception, as PHOTO is the right type and the length
  // is refused.
  const Case kCases[] = {
      {"text into a date",
       [&] { return DB_PUTTEXT(user_, table_, "DUE", "20240101"); },
       {"Cannot use \"PutText\" in a date column - use \"PutDate\".", "Error in \"DB_PutText\"."}},
      {"text into an auto key",
       [&] { return DB_PUTTEXT(user_, table_, "CODE", "5"); },
       {"Column \"CODE\" is an auto key column and will derive its value automatically.",
        "Error in \"DB_PutText\"."}},
      {"text into a binary column",
       [&] { return DB_PUTTEXT(user_, table_, "PHOTO", "abc"); },
       {"Cannot use \"PutText\" in a binary column - use \"PutBinary\".",
        "Error in \"DB_PutText\"."}},
      {"date into text",
       [&] { return DB_PUTDATE(user_, table_, "NAME", "20240101"); },
       {"Can only use \"PutDate\" on date columns.", "Error in \"DB_PutDate\"."}},
      {"logical into text",
       [&] { return DB_PUTLOGICAL(user_, table_, "NAME", 1); },
       {"Cannot put a logical value into a column that is not a logical column.",
        "Error in \"DB_PutLogical\"."}},
      {"real into an auto key",
       [&] { return DB_PUTREAL(user_, table_, "CODE", QUIL_DOUBLETOREAL(1)); },
       {"Column \"CODE\" is an auto key column and will derive its value automatically.",
        "Error in \"DB_PutReal\"."}},
      {"real into text",
       [&] { return DB_PUTREAL(user_, table_, "NAME", QUIL_DOUBLETOREAL(1)); },
       {"Cannot put a numeric value into a column that is not a numeric column.",
        "Error in \"DB_PutReal\"."}},
      {"binary into text",
       [&] { return DB_PUTBINARY(user_, table_, "NAME", data, 1); },
       {"Cannot put binary data into a column that is not a binary column.",
        "Error in \"DB_PutBinary\"."}},
      {"binary of a negative length",
       [&] { return DB_PUTBINARY(user_, table_, "PHOTO", data, -1); },
       {"Cannot put binary data of a negative length.", "Error in \"DB_PutBinary\"."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
}

// Some calls name an unknown column, others leave it to their "Error in"
// entry; DB_CLEARCOLUMN says both in one entry.
TEST_F(ColumnValuesTest, UnknownColumnsAreReportedAsEachCallSays) {
  AddRow("0001");
  char text[64];
  std::int32_t number = 0;
  Real48 real{};
  std::int16_t small = 0;
  const std::string unknown = "Column \"NOPE\" does not exist in the table.";
  struct Case {
    const char* what;
    std::function<std::int16_t()> call;
    Entries entries;
  };
  // The int, real and both date reads add only their own entry. The put of the date "x" reports
  // the column and not a malformed date, so the column is looked up before the text is parsed.
  // CUST.NAME is refused although ITEMS has a NAME, because the qualifier must be the table's own.
  const Case kCases[] = {
      {"int",
       [&] { return DB_GETINT(user_, table_, "NOPE", &number); },
       {"Error in \"DB_GetInt\"."}},
      {"real",
       [&] { return DB_GETREAL(user_, table_, "NOPE", &real); },
       {"Error in \"DB_GetReal\"."}},
      {"date",
       [&] { return DB_GETDATE(user_, table_, "NOPE", text); },
       {"Error in \"DB_GetDate\"."}},
      {"formatted date",
       [&] { return DB_GETFORMATTEDDATE(user_, table_, "NOPE", "DD", text); },
       {"Error in \"DB_GetFormattedDate\"."}},
      {"logical",
       [&] { return DB_GETLOGICAL(user_, table_, "NOPE", &small); },
       {unknown, "Error in \"DB_GetLogical\"."}},
      {"text",
       [&] { return DB_GETTEXT(user_, table_, "NOPE", text); },
       {unknown, "Error in \"DB_GetText\"."}},
      {"length",
       [&] { return DB_GETTEXTLENGTH(user_, table_, "NOPE", &small); },
       {unknown, "Error in \"DB_GetLength\"."}},
      {"put text",
       [&] { return DB_PUTTEXT(user_, table_, "NOPE", "x"); },
       {unknown, "Error in \"DB_PutText\"."}},
      {"put date",
       [&] { return DB_PUTDATE(user_, table_, "NOPE", "x"); },
       {unknown, "Error in \"DB_PutDate\"."}},
      {"another table's qualified name",
       [&] { return DB_PUTTEXT(user_, table_, "CUST.NAME", "x"); },
       {"Column \"CUST.NAME\" does not exist in the table.", "Error in \"DB_PutText\"."}},
      {"clear",
       [&] { return DB_CLEARCOLUMN(user_, table_, "NOPE"); },
       {"Error in \"DB_ClearColumn\" - column \"NOPE\" does not exist in the specified table."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
  // The cause stands alone here too, with -1 as the only sign of which call failed.
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "NOPE"), -1);
  EXPECT_EQ(TakeEntries(), (Entries{unknown}));
}

// Reads need a row: before any move they fail with the row test's one entry.
TEST_F(ColumnValuesTest, ReadsBeforeAnyMoveFailTheRowTest) {
  // Calls AddBufferedRow and not this class's AddRow, which would also move to the row.
  AddBufferedRow(table_);  // A row exists, but no move has reached it.
  char text[64];
  std::int32_t number = 0;
  struct Case {
    const char* name;
    std::function<std::int16_t()> call;
  };
  // DB_GETINT asks for a column that does not exist and still gets the row test's entry, which
  // shows that the row is checked before the column.
  const Case kCases[] = {
      {"DB_GetText", [&] { return DB_GETTEXT(user_, table_, "NAME", text); }},
      {"DB_GetText_Pos", [&] { return DB_GETTEXT_POS(user_, table_, 1, text); }},
      {"DB_GetInt", [&] { return DB_GETINT(user_, table_, "NOPE", &number); }},
      {"DB_GetDate", [&] { return DB_GETDATE(user_, table_, "DUE", text); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(TakeEntries(),
              (Entries{std::string("Error in \"") + c.name +
                       "\". Before retrieving data from a table row, you must move the table "
                       "cursor to point to a particular row (e.g. by calling one of the "
                       "\"DB_Get...\" routines)."}));
  }
}

// DB_GETBINARYLENGTH adds the row test's entry without delivering it;
// other failures are delivered as usual.
TEST_F(ColumnValuesTest, BinaryLengthKeepsTheRowTestEntryUndelivered) {
  // With error handling on, a delivered failure appears as a message box that the fixture records,
  // so the boxes show which entries were delivered.
  DB_ENABLEERRORHANDLING(user_, 1);
  // No row has been added or reached yet, so this call fails the row test.
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "PHOTO"), -1);
  EXPECT_TRUE(boxes_.boxes().empty());
  const Entries entries = TakeEntries();
  ASSERT_EQ(entries.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks how the entry
  // begins.
  EXPECT_EQ(entries[0].rfind("Error in \"DB_GetBinaryLength\". Before retrieving data", 0), 0u);

  AddRow("0001");
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "NAME"), -1);
  // Exactly one box also means that the row test's failure above was not delivered late.
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text,
            "Cannot get binary data from a column that is not a binary column.");
  EXPECT_EQ(boxes_.boxes()[0].caption, "RDBMS");
}

// ---- The null row --------------------------------------------------------------------

// On the empty partner row of an outer join every read gives the column's
// default value.
TEST_F(ColumnValuesTest, TheNullRowReadsEachColumnsDefault) {
  // Each stored value differs from its column's default: "Stored" against "none", 99 against 7,
  // false against true. A read that still went to the stored row would show.
  AddRow("0001", [&] {
    ASSERT_EQ(DB_PUTTEXT(user_, table_, "NAME", "Stored"), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table_, "BIG", "99"), 1);
    ASSERT_EQ(DB_PUTLOGICAL(user_, table_, "PAID", 0), 1);
  });
  // Sets the cursor's flag directly, which gives the state of an outer join's empty partner
  // without needing a second table. The record itself still holds the row.
  Record(table_).cursor().PrimaryCursor()->set_null_row(true);
  EXPECT_EQ(Text("NAME"), "none");
  // The default is given as it was defined, without the five spaces that the stored field has in
  // front of it.
  EXPECT_EQ(Text("QTY"), "1.5");
  EXPECT_EQ(Text("DUE"), "20240101");
  std::int32_t number = 0;
  EXPECT_EQ(DB_GETINT(user_, table_, "BIG", &number), 1);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(DB_GETINT(user_, table_, "CODE", &number), 1);
  EXPECT_EQ(number, 0);  // No default: 0.
  Real48 real{};
  EXPECT_EQ(DB_GETREAL(user_, table_, "QTY", &real), 1);
  // The exponent byte 0x81 gives 2^0 and 0x40 is 64/128, so 1 + 0.5.
  EXPECT_EQ(BytesOf(real), (std::vector<std::uint8_t>{0x81, 0, 0, 0, 0, 0x40}));  // 1.5
  std::int16_t logical = 0;
  EXPECT_EQ(DB_GETLOGICAL(user_, table_, "PAID", &logical), 1);
  EXPECT_EQ(logical, 1);
  EXPECT_EQ(DB_GETBINARYLENGTH(user_, table_, "PHOTO"), 0);
  // A default that is no whole number cannot be an integer.
  EXPECT_EQ(DB_GETINT(user_, table_, "QTY", &number), 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{"The column default value \"1.5\" is not a valid numeric value.",
                     "Error in \"DB_GetInt\"."}));
  // A move leaves the null row.
  std::uint8_t found = 0;
  // The move goes to the same single row, and its stored text comes back because the flag is gone,
  // not because the data changed.
  ASSERT_EQ(DB_GETFIRSTROW(user_, table_, &found), 1);
  EXPECT_EQ(Text("NAME"), "Stored");
}

}  // namespace
}  // namespace quil::query::test
