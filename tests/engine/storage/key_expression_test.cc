// Key expressions: the language's type rules, key lengths and column lists,
// the fault for a term that names no column, and the key text of a row.
#include "storage/key_expression.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/storage/file_fixture.h"

namespace quil::storage {
namespace {

// NAME C(20), AMOUNT N(10,2), DUE D, ACTIVE L, CITY C(12), NOTES M; the
// record starts with the deletion flag.
std::vector<KeyField> Fields() {
  return {
      {"NAME", 'C', 20, 0, 1},   {"AMOUNT", 'N', 10, 2, 21}, {"DUE", 'D', 8, 0, 31},
      {"ACTIVE", 'L', 1, 0, 39}, {"CITY", 'C', 12, 0, 40},   {"NOTES", 'M', 10, 0, 52},
      {"RATE", 'F', 6, 3, 62},
  };
}

using KeyExpressionTest = FileTest;

TEST_F(KeyExpressionTest, EachFormCompilesToItsTypeLengthAndColumns) {
  struct Case {
    const char* expression;
    char type;
    int decimals;
    int length;
    std::vector<std::uint16_t> columns;
  };
  const Case kCases[] = {
      {"NAME+STR(AMOUNT)+DTOC(DUE)", 'C', 0, 38, {1, 2, 3}},
      {"AMOUNT", 'N', 2, 10, {2}},
      {"DUE", 'D', 0, 8, {3}},
      {"RATE", 'F', 3, 6, {7}},
      {"name + city", 'C', 0, 32, {1, 5}},  // Lower case, spaces around terms.
      {"  Name+City  ", 'C', 0, 32, {1, 5}},
      {"AMOUNT+NAME", 'N', 2, 10, {2}},  // A value key has one column only.
      {"ACTIVE+NAME", 'L', 0, 1, {4}},   // So has a logical key.
      {"NOTES+NAME", 'M', 0, 10, {6}},
      {"NAME+AMOUNT", 'C', 0, 30, {1, 2}},  // Not first: a character term.
      {"STR(AMOUNT)", 'C', 0, 10, {2}},     // Wrapped: a character term.
      {"DTOS(DUE)+NAME", 'C', 0, 28, {3, 1}},
      {"dtoc(due)", 'C', 0, 8, {3}},
      {"STR(AMOUNT", 'C', 0, 10, {2}},  // The ")" is only cut when present.
      {"NAME+", 'C', 0, 20, {1}},       // Nothing after the last "+".
      {"", 'C', 0, 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expression);
    BlockFile owner;
    const std::vector<KeyField> fields = Fields();
    StatusOr<CompiledKey> key = CompileKey(c.expression, fields, owner);
    ASSERT_TRUE(key.ok()) << key.status().message();
    EXPECT_EQ(key->type, c.type);
    EXPECT_EQ(key->decimals, c.decimals);
    EXPECT_EQ(key->length, c.length);
    EXPECT_EQ(key->columns, c.columns);
  }
  EXPECT_EQ(TakeWarnings(), "");
}

TEST_F(KeyExpressionTest, ATermThatNamesNoColumnIsFault1006) {
  const char* const kCases[] = {
      "STR(AMOUNT,10,2)",  // Further arguments are not supported.
      "NAME+NOSUCH",
      "NAME++CITY",  // An empty term.
      "UPPER(NAME)",
      "STR( AMOUNT )",  // The name inside keeps its leading space.
  };
  for (const char* expression : kCases) {
    SCOPED_TRACE(expression);
    BlockFile owner(Path("T.DBF"));
    const std::vector<KeyField> fields = Fields();
    StatusOr<CompiledKey> key = CompileKey(expression, fields, owner);
    ASSERT_FALSE(key.ok());
    EXPECT_EQ(owner.status_code(), 1006);
    EXPECT_EQ(TakeWarnings(), "Storage fault 1006 in file \"" + Path("T.DBF") +
                                  "\": a key expression names no column of the table.");
  }
}

TEST_F(KeyExpressionTest, OnlyTheFirst32TermsAreRead) {
  std::vector<std::string> names;
  std::vector<KeyField> fields;
  for (int i = 0; i < 40; ++i)
    names.push_back("C" + std::to_string(i));
  for (int i = 0; i < 40; ++i) {
    fields.push_back(
        {names[static_cast<std::size_t>(i)], 'C', 2, 0, 1 + 2 * static_cast<std::uint32_t>(i)});
  }
  std::string expression;
  for (int i = 0; i < 32; ++i)
    expression += "C" + std::to_string(i) + "+";
  expression += "NOSUCH+C33";  // Term 33 would fail if it were read.
  BlockFile owner;
  StatusOr<CompiledKey> key = CompileKey(expression, fields, owner);
  ASSERT_TRUE(key.ok()) << key.status().message();
  EXPECT_EQ(key->columns.size(), 32u);
  EXPECT_EQ(key->length, 64);
}

TEST_F(KeyExpressionTest, NamesMatchStoredNamesUpperCasedWithTrailingSpacesRemoved) {
  const std::vector<KeyField> fields = {
      {std::string_view("NAME\0\0\0", 7), 'C', 4, 0, 1},
      {"name", 'C', 4, 0, 5},  // A lower-case stored name cannot be addressed.
      {"NAME", 'C', 4, 0, 9},  // A later column of the same name loses.
  };
  EXPECT_EQ(FindKeyField(fields, "name  "), 0);
  EXPECT_EQ(FindKeyField(fields, " NAME"), -1);
  EXPECT_EQ(FindKeyField({fields.data() + 1, 1}, "name"), -1);
}

TEST_F(KeyExpressionTest, TheKeyOfARowIsTheStoredTextsOfItsColumns) {
  const std::vector<KeyField> fields = Fields();
  std::string row = " ";
  row += "Anna Smith          ";  // NAME
  row += "     12.50";            // AMOUNT
  row += "20240305";              // DUE
  row += "T";                     // ACTIVE
  row += "Leeds       ";          // CITY
  row += "         0";            // NOTES
  row += " 1.250";                // RATE
  const std::vector<std::uint8_t> record(row.begin(), row.end());
  struct Case {
    const char* expression;
    std::string key;
  };
  const Case kCases[] = {
      {"NAME+STR(AMOUNT)+DTOC(DUE)", "Anna Smith               12.5020240305"},
      {"AMOUNT", "     12.50"},
      {"DTOC(DUE)", "20240305"},  // DTOC gives YYYYMMDD.
      {"CITY+NAME", "Leeds       Anna Smith          "},
      {"ACTIVE+NAME", "T"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expression);
    BlockFile owner;
    StatusOr<CompiledKey> key = CompileKey(c.expression, fields, owner);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(EvaluateKey(key.value(), record), c.key);
    EXPECT_EQ(EvaluateKey(key.value(), record).size(), key->length);
  }
}

}  // namespace
}  // namespace quil::storage
