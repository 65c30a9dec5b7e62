// The conversion of one stored value to a changed column definition: a
// row per rule of each pair of types, under the settings of the three
// switches, with the exact entries of each failure.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/query/query_fixture.h"

namespace quil::query::test {
namespace {

using Entries = std::vector<std::string>;

// Type is the code 1 to 7 that the helpers below fill in. Each shape is named "NEW", source and
// target alike, and that name is what Check expects in the second entry of a failure. A width left
// at 0, as in Shape(5) for a memo source, stands for a column whose width the row does not use.
ColumnShape Shape(int type, int width = 0, int decimals = 0, std::string default_text = "") {
  return ColumnShape{type, "NEW", width, decimals, std::move(default_text)};
}
ColumnShape Char(int width, std::string default_text = "") {
  return Shape(1, width, 0, std::move(default_text));
}
ColumnShape Num(int width, int decimals = 0, std::string default_text = "") {
  return Shape(2, width, decimals, std::move(default_text));
}
// The width is 10 although a stored date has eight digits, as "20240315" below. Ten is also the
// length of a date written as DD/MM/YYYY.
ColumnShape Date(std::string default_text = "") {
  return Shape(3, 10, 0, std::move(default_text));
}
// Takes no default text: the rows that convert another type to an auto key are refused outright,
// and auto key to auto key keeps the value.
ColumnShape Auto(int width) {
  return Shape(4, width);
}
// The 10 does not limit what a conversion to a memo may return. The same goes for the 12 of
// Binary, as a 300-byte memo passes into it whole.
ColumnShape Memo() {
  return Shape(5, 10);
}
ColumnShape Logical(std::string default_text = "") {
  return Shape(6, 1, 0, std::move(default_text));
}
ColumnShape Binary() {
  return Shape(7, 12);
}

// The arguments go in by position, so their order matters. The first governs text cut to a
// character width, the second a number or date too wide for its column, the third a value that
// cannot be read as the new type. For each of them, 2 means the new column's default text.
ConversionSwitches Switches(std::int16_t character, std::int16_t numeric, std::int16_t conversion) {
  return ConversionSwitches{character, numeric, conversion};
}
// Under these settings text that is too long is cut, while a number that is too wide or a value
// that cannot be read makes the conversion fail.
const ConversionSwitches kDefaults{};  // 3, 1, 1: a new table's settings.

struct Case {
  const char* what;
  ColumnShape from;
  ColumnShape to;
  ConversionSwitches switches;
  std::string value;
  std::optional<std::string> result;  // Nothing: the conversion fails.
  std::string cause;                  // The failure's first entry.
  // How the second entry shows the value, when not as it stands.
  std::optional<std::string> shown = std::nullopt;
};

class ConversionTest : public QueryTest {
 protected:
  void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    StatusOr<std::string> converted = ConvertValue(session(), c.from, c.to, c.switches, c.value);
    if (c.result.has_value()) {
      ASSERT_TRUE(converted.ok()) << testing::PrintToString(TakeEntries());
      EXPECT_EQ(converted.value(), *c.result);
      EXPECT_TRUE(TakeEntries().empty());
      return;
    }
    ASSERT_FALSE(converted.ok()) << converted.value();
    EXPECT_EQ(converted.status().code(), StatusCode::kReported);
    EXPECT_EQ(TakeEntries(),
              (Entries{c.cause, "Error converting data \"" + c.shown.value_or(c.value) +
                                    "\" in column \"NEW\"."}));
  }
  void CheckAll(const std::vector<Case>& cases) {
    for (const Case& c : cases)
      Check(c);
  }
};

TEST_F(ConversionTest, CharacterToCharacterFollowsTheCharacterOverflowSwitch) {
  // Ten characters against a width of 5: switch 3 gives "ABCDE", 1 fails, 2 gives "zz", and 7
  // returns the full ten although they exceed the width. Trailing blanks go before the width is
  // measured, so "ABC" with seven blanks fits even under switch 1.
  const std::string ten = "ABCDEFGHIJ";
  CheckAll({
      {"fits", Char(10), Char(5), kDefaults, "ABC", "ABC", ""},
      {"3 cuts", Char(10), Char(5), kDefaults, ten, "ABCDE", ""},
      {"1 fails", Char(10), Char(5), Switches(1, 1, 1), ten, std::nullopt,
       "Data is too wide to fit in column."},
      {"2 takes the default", Char(10), Char(5, "zz"), Switches(2, 1, 1), ten, "zz", ""},
      {"any other keeps", Char(10), Char(5), Switches(7, 1, 1), ten, ten, ""},
      {"padding is no data", Char(10), Char(5), Switches(1, 1, 1), "ABC       ", "ABC", ""},
      // The numeric and conversion switches do not act on text overflows.
      {"numeric switch ignored", Char(10), Char(5, "zz"), Switches(1, 2, 2), ten, std::nullopt,
       "Data is too wide to fit in column."},
  });
}

TEST_F(ConversionTest, TextToNumericFormatsWithTheNewDecimals) {
  const std::string long_memo(251, '1');
  CheckAll({
      {"rounded to the decimals", Char(10), Num(5, 2), kDefaults, "3.14159", " 3.14", ""},
      {"blanks around", Char(10), Num(5, 2), kDefaults, "  -1.5  ", "-1.50", ""},
      {"empty is 0", Char(10), Num(5, 2), kDefaults, "", " 0.00", ""},
      {"too wide", Char(10), Num(5, 2), kDefaults, "123456", std::nullopt,
       "Data is too wide to fit in column."},
      {"too wide, switch 2", Char(10), Num(5, 2, "0"), Switches(3, 2, 1), "123456", "0", ""},
      {"no number", Char(10), Num(5, 2), kDefaults, "12a", std::nullopt,
       "Data is not a valid numeric value."},
      {"no number, switch 2", Char(10), Num(5, 2, "9"), Switches(3, 1, 2), "12a", "9", ""},
      {"memo", Shape(5), Num(6), kDefaults, "42", "    42", ""},
      {"memo too long", Shape(5), Num(6), Switches(3, 2, 2), long_memo, std::nullopt,
       "Memo data is too long to convert to a numeric value."},
      // The value shows as it stands, placeholders and all, up to 255
      // characters.
      {"a placeholder in the value", Char(10), Num(5, 2), kDefaults, "{column}", std::nullopt,
       "Data is not a valid numeric value."},
      {"a long memo", Shape(5), Num(6), Switches(3, 2, 2), std::string(300, 'x'), std::nullopt,
       "Memo data is too long to convert to a numeric value.", std::string(255, 'x') + "..."},
  });
}

// The picture says how the text is read; the result has the stored eight-digit form under either
// one. Empty text gives an empty date and no error.
TEST_F(ConversionTest, TextToDateReadsTheDefaultPicture) {
  CheckAll({
      {"the date string", Char(10), Date(), kDefaults, "20240315", "20240315", ""},
      {"no date", Char(10), Date(), kDefaults, "2024-03-15", std::nullopt,
       "Cannot convert the data to date format."},
      {"no date, switch 2", Char(10), Date("20000101"), Switches(3, 1, 2), "March", "20000101", ""},
      {"empty text is no date", Char(10), Date(), kDefaults, "", "", ""},
  });
  // Has to come after the first table, whose rows expect the picture the session starts with. From
  // here on "20240315", accepted above, is refused because it does not match DD/MM/YYYY.
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD/MM/YYYY"), 1);
  CheckAll({
      {"the default picture", Shape(5), Date(), kDefaults, "15/03/2024", "20240315", ""},
      {"another picture", Char(10), Date(), kDefaults, "20240315", std::nullopt,
       "Cannot convert the data to date format."},
  });
}

// The letter is kept as written, so "y" stays "y" and is not turned into "T". Padding is dropped
// before the text is judged: "F  " passes as one letter, "yes" does not, and "X" is one letter but
// not a logical one.
TEST_F(ConversionTest, TextToLogicalKeepsOneLogicalLetter) {
  CheckAll({
      {"y", Char(3), Logical(), kDefaults, "y", "y", ""},
      {"F padded", Char(3), Logical(), kDefaults, "F  ", "F", ""},
      {"yes", Char(3), Logical(), kDefaults, "yes", std::nullopt,
       "Text data is not a valid character for a logical value."},
      {"X", Shape(5), Logical(), kDefaults, "X", std::nullopt,
       "Text data is not a valid character for a logical value."},
      {"yes, switch 2", Char(3), Logical("F"), Switches(3, 1, 2), "yes", "F", ""},
  });
}

TEST_F(ConversionTest, TextAndMemoToTextKindsAreKept) {
  // Longer than the width of each target it is sent to. Into Char(5) with character switch 1 the
  // memo still comes back whole, where the same switch makes a character source fail.
  const std::string long_text(300, 'w');
  CheckAll({
      {"character to memo", Char(10), Memo(), kDefaults, "hello", "hello", ""},
      {"character to binary", Char(10), Binary(), kDefaults, "hello", "hello", ""},
      {"memo to a narrow character", Shape(5), Char(5), Switches(1, 1, 1), long_text, long_text,
       ""},
      {"memo to binary", Shape(5), Binary(), kDefaults, long_text, long_text, ""},
  });
}

// To text, the number is written with the old column's decimals, so "  12.5" becomes "12.50". To
// numeric, it is trimmed and not rounded: "123.45" keeps two decimals in a column of 6 with 1, and
// fails at width 5 instead of shrinking to 123. For dates and logicals the old column's declared
// decimals decide, so " 2460385" from Num(8, 2) is refused though it is whole.
TEST_F(ConversionTest, NumericToOtherTypes) {
  CheckAll({
      {"to character", Num(8, 2), Char(10), kDefaults, "   12.50", "12.50", ""},
      {"old decimals kept", Num(8, 2), Char(10), kDefaults, "  12.5", "12.50", ""},
      {"blank to character", Num(8, 2), Char(10), kDefaults, "        ", "", ""},
      {"no number", Num(8, 2), Char(10), Switches(3, 2, 2), "   1x", std::nullopt,
       "Invalid numeric value"},
      {"too wide", Num(8, 2), Char(3), kDefaults, "   12.50", std::nullopt,
       "Value is too wide to fit in column."},
      {"too wide, switch 2", Num(8, 2), Char(3, "-"), Switches(3, 2, 1), "   12.50", "-", ""},
      {"memo has no width", Num(8, 2), Memo(), kDefaults, "12345.50", "12345.50", ""},
      {"to numeric, trimmed", Num(8, 2), Num(6, 1), kDefaults, "  123.45", "123.45", ""},
      {"to numeric, too wide", Num(8, 2), Num(5), kDefaults, "  123.45", std::nullopt,
       "Data is too wide to fit in column."},
      {"to numeric, switch 2", Num(8, 2), Num(5, 0, "0"), Switches(3, 2, 1), "  123.45", "0", ""},
      {"to date", Num(8), Date(), kDefaults, " 2460385", "20240315", ""},
      {"to date, decimals", Num(8, 2), Date(), kDefaults, " 2460385", std::nullopt,
       "Cannot convert a decimal number to a date."},
      {"to date, no number", Num(8), Date(), kDefaults, "x", std::nullopt,
       "Invalid numeric value."},
      {"to logical", Num(3), Logical(), kDefaults, "  5", "T", ""},
      {"to logical, zero", Num(3), Logical(), kDefaults, "  0", "F", ""},
      {"to logical, decimals", Num(5, 1), Logical(), kDefaults, "  5.0", std::nullopt,
       "Cannot convert a decimal number to a logical value."},
      {"to logical, no number", Num(3), Logical(), kDefaults, "  x", std::nullopt,
       "Invalid numeric value"},
      {"to auto key", Num(6), Auto(6), kDefaults, "     1", std::nullopt,
       "Restructure of existing data to an AutoKey is not allowed."},
  });
}

// Day numbers are the Julian day numbers of the table store's dates:
// 2024-03-15 is 2460385.
TEST_F(ConversionTest, DateToOtherTypes) {
  // A missing date may be stored as zeros or as nothing; the rows expect empty text from the first
  // and a right-aligned 0 from the second. Day number 2460385 has seven digits, so it fits Num(8)
  // and not Num(6). The ban on logical targets holds even with switches set to 2.
  CheckAll({
      {"to character as stored", Date(), Char(10), kDefaults, "20240315", "20240315", ""},
      {"no date to character", Date(), Char(10), kDefaults, "00000000", "", ""},
      {"to numeric", Date(), Num(8), kDefaults, "20240315", " 2460385", ""},
      {"no date to numeric", Date(), Num(8), kDefaults, "", "       0", ""},
      {"to numeric, too wide", Date(), Num(6), kDefaults, "20240315", std::nullopt,
       "Converted Julian value is too large to fit in column."},
      {"to numeric, switch 2", Date(), Num(6, 0, "0"), Switches(3, 2, 1), "20240315", "0", ""},
      {"to numeric, decimals", Date(), Num(8, 1), kDefaults, "20240315", std::nullopt,
       "Cannot convert a date to a decimal number."},
      {"to date", Date(), Date(), kDefaults, "20240315", "20240315", ""},
      {"to logical", Date(), Logical(), Switches(3, 2, 2), "20240315", std::nullopt,
       "Converting a date value to a logical value is not allowed."},
      {"to auto key", Date(), Auto(8), kDefaults, "20240315", std::nullopt,
       "Restructure of existing data to an AutoKey is not allowed."},
  });
  // With this picture a date takes ten characters instead of eight. Char(8), wide enough for the
  // stored digits, is now too narrow. The value "2024O315" in the last row has a letter O in place
  // of a zero and cannot be rewritten.
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD/MM/YYYY"), 1);
  CheckAll({
      {"in the default picture", Date(), Char(10), kDefaults, "20240315", "15/03/2024", ""},
      {"too wide for it", Date(), Char(8), kDefaults, "20240315", std::nullopt,
       "Converted date is too wide to fit in column."},
      {"too wide, switch 2", Date(), Char(8, "?"), Switches(3, 2, 1), "20240315", "?", ""},
      {"memo has no width", Date(), Memo(), kDefaults, "20240315", "15/03/2024", ""},
      {"no date to rewrite", Date(), Char(10), kDefaults, "2024O315", std::nullopt,
       "Error converting date to default format DD/MM/YYYY."},
  });
}

// Padding is dropped on the way to text or numeric, so "    42" fits a width of 2. Between auto
// keys the value is handed on untouched: it stays six characters long although the new width is 8.
TEST_F(ConversionTest, AutoKeyToOtherTypes) {
  CheckAll({
      {"to character", Auto(6), Char(6), kDefaults, "    42", "42", ""},
      {"to character, too wide", Auto(6), Char(1), kDefaults, "    42", std::nullopt,
       "AutoKey value is too wide to fit in column."},
      {"to character, no number", Auto(6), Char(6), kDefaults, "    4x", std::nullopt,
       "Invalid numeric value for AutoKey"},
      {"to numeric", Auto(6), Num(2), kDefaults, "    42", "42", ""},
      {"to numeric, too wide", Auto(6), Num(1), kDefaults, "    42", std::nullopt,
       "AutoKey data is too wide to fit in column."},
      {"to date", Auto(8), Date(), kDefaults, " 2460385", "20240315", ""},
      {"to auto key", Auto(6), Auto(8), kDefaults, "    42", "    42", ""},
      {"to logical", Auto(6), Logical(), kDefaults, "     1", "T", ""},
  });
}

TEST_F(ConversionTest, LogicalAndBinaryToOtherTypes) {
  const std::string with_zero("a\0b", 3);
  CheckAll({
      {"logical to character", Logical(), Char(5), kDefaults, "T", "T", ""},
      {"logical to logical", Logical(), Logical(), kDefaults, "F", "F", ""},
      {"logical to binary", Logical(), Binary(), kDefaults, "T", "T", ""},
      {"logical to numeric", Logical(), Num(3), kDefaults, "T", std::nullopt,
       "Converting a logical value to a numeric value is not allowed."},
      {"logical to date", Logical(), Date(), kDefaults, "T", std::nullopt,
       "Converting a logical value to a date value is not allowed."},
      {"binary to character", Binary(), Char(5), kDefaults, "hello", "hello", ""},
      {"binary too long", Binary(), Char(5), Switches(3, 2, 2), "hello!", std::nullopt,
       "The data in the binary field is too long too fit in the character field."},
      {"binary not printable", Binary(), Char(5), kDefaults, "a\x1f", std::nullopt,
       "The data in the binary field contains non-printable characters (i.e. byte values less "
       "than 32) and cannot be converted to a character or memo field.",
       "a\\x1F"},
      // The zero byte is shown, and the entry goes on after it.
      {"binary with a zero byte to memo", Binary(), Memo(), kDefaults, with_zero, std::nullopt,
       "The data in the binary field contains non-printable characters (i.e. byte values less "
       "than 32) and cannot be converted to a character or memo field.",
       "a\\x00b"},
      {"binary to memo", Binary(), Memo(), kDefaults, "\xe9t\xe9", "\xe9t\xe9", ""},
      {"binary to binary", Binary(), Binary(), kDefaults, with_zero, with_zero, ""},
      {"binary to numeric", Binary(), Num(3), kDefaults, "1", std::nullopt,
       "Converting a binary value to a numeric value is not allowed."},
      {"binary to date", Binary(), Date(), kDefaults, "1", std::nullopt,
       "Converting a binary value to a date value is not allowed."},
      {"binary to logical", Binary(), Logical(), kDefaults, "T", std::nullopt,
       "Converting a binary value to a logical value is not allowed."},
      {"character to auto key", Char(3), Auto(3), kDefaults, "1", std::nullopt,
       "Restructure of existing data to an AutoKey is not allowed."},
  });
}

// A type code outside 1..7 is an internal inconsistency: each pair has its
// fatal error number (a Numeric source says "Invalid column type.").
TEST_F(ConversionTest, UnknownTypeCodesRaiseTheirFatalErrors) {
  // Builds the expected first entry. The usual second entry with value and column must follow
  // these errors too, since the rows go through the same Check.
  const auto fatal = [](int number) {
    return "FATAL ERROR " + std::to_string(number) + " - please contact Vantor Technical Support.";
  };
  CheckAll({
      {"unknown source", Shape(9), Char(5), kDefaults, "x", std::nullopt, fatal(22)},
      {"character to unknown", Char(5), Shape(0), kDefaults, "x", std::nullopt, fatal(16)},
      {"auto key to unknown", Auto(5), Shape(8), kDefaults, "1", std::nullopt, fatal(17)},
      {"date to unknown", Date(), Shape(8), kDefaults, "20240101", std::nullopt, fatal(18)},
      {"logical to unknown", Logical(), Shape(8), kDefaults, "T", std::nullopt, fatal(19)},
      {"memo to unknown", Memo(), Shape(8), kDefaults, "x", std::nullopt, fatal(20)},
      {"binary to unknown", Binary(), Shape(8), kDefaults, "x", std::nullopt, fatal(21)},
      {"numeric to unknown", Num(5), Shape(8), kDefaults, "1", std::nullopt,
       "Invalid column type."},
  });
}

// The column-definition form takes the switches of the new column's table.
TEST_F(ConversionTest, DefinitionFormUsesTheNewTablesSwitches) {
  schema::TableDef& table = Table("T", "T.DBF");
  Column(table, "NAME", schema::ColumnType::kCharacter, 3, 0, "d");
  schema::TableDef& old_table = Table("OLD", "OLD.DBF");
  Column(old_table, "NAME", schema::ColumnType::kCharacter, 10);
  const schema::ColumnDef& from = *old_table.columns()[0];
  const schema::ColumnDef& to = *table.columns()[0];

  StatusOr<std::string> cut = ConvertValue(session(), from, to, "ABCDEF");
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut.value(), "ABC");
  table.set_character_overflows(schema::kOverflowUseDefault);
  StatusOr<std::string> defaulted = ConvertValue(session(), from, to, "ABCDEF");
  ASSERT_TRUE(defaulted.ok());
  EXPECT_EQ(defaulted.value(), "d");
  table.set_character_overflows(schema::kOverflowError);
  EXPECT_FALSE(ConvertValue(session(), from, to, "ABCDEF").ok());
  EXPECT_EQ(TakeEntries(), (Entries{"Data is too wide to fit in column.",
                                    "Error converting data \"ABCDEF\" in column \"NAME\"."}));
}

}  // namespace
}  // namespace quil::query::test
