// The bounded text reads: DB_GETTEXT's text into a buffer of a stated size,
// with its full length in 32 bits -- long memos included, which the 16-bit
// length refuses -- and DB_GETTEXT's checks and messages under their own
// function names.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/file.h"
#include "platform/api/test_hooks.h"
#include "tests/engine/query/query_fixture.h"

namespace quil::query::test {
namespace {

using schema::ColumnType;
using Entries = std::vector<std::string>;

class BoundedTextTest : public QueryTest {
 protected:
  BoundedTextTest() : notes_(Table("NOTES", "NOTES.DBF")) {
    Column(notes_, "ID", ColumnType::kCharacter, 4);
    Column(notes_, "DUE", ColumnType::kDate);
    Column(notes_, "BODY", ColumnType::kMemo);
    PrimaryKey(notes_, "ID");
    CreateFiles(notes_);
    table_ = Open(notes_);
  }

  void AddRow(const char* id, const std::string& body) {
    ASSERT_EQ(DB_BUFFERCLEAR(user_, table_), 1);
    ASSERT_EQ(DB_PUTTEXT(user_, table_, "ID", id), 1);
    ASSERT_EQ(DB_PUTDATE(user_, table_, "DUE", "20240229"), 1);
    if (body.size() <= 32767) {
      ASSERT_EQ(DB_PUTTEXT(user_, table_, "BODY", body.c_str()), 1);
    } else {
      // Longer texts are refused at every write of the engine's: written
      // as another program would write them.
      storage::TableStore* file = Record(table_).cursor().PrimaryCursor()->table_file();
      ASSERT_TRUE(file->PutMemoText("BODY", body).ok());
      Record(table_).FindBinding("BODY").value()->untouched = false;
    }
    AddBufferedRow(table_);
    ASSERT_EQ(DB_GETROWBYREF(user_, table_, id), 1) << testing::PrintToString(TakeEntries());
  }

  schema::TableDef& notes_;
  QXTABLE table_ = 0;
};

// Each read by name and by position: the full length whatever the room, the
// text cut to the room, and the length alone without a buffer.
TEST_F(BoundedTextTest, TheFullLengthComesWithAsMuchTextAsTheBufferHolds) {
  const std::string memo(40000, 'm');  // Beyond what DB_GETTEXTLENGTH can say.
  AddRow("0001", memo);
  struct Case {
    const char* column;
    std::int16_t position;
    std::string text;
  };
  const Case kCases[] = {{"ID", 1, "0001"}, {"DUE", 2, "20240229"}, {"BODY", 3, memo}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.column);
    const auto expected_length = static_cast<std::int32_t>(c.text.size());
    for (const std::int32_t size : {expected_length + 1, std::int32_t{3}, std::int32_t{1}}) {
      SCOPED_TRACE(size);
      const std::string fitting = c.text.substr(0, static_cast<std::size_t>(size - 1));
      std::vector<char> by_name(static_cast<std::size_t>(size) + 1, '#');
      std::int32_t length = -1;
      EXPECT_EQ(QUIL_GETTEXTBOUNDED(user_, table_, c.column, by_name.data(), size, &length), 1);
      EXPECT_EQ(length, expected_length);
      EXPECT_EQ(std::string(by_name.data()), fitting);
      EXPECT_EQ(by_name[static_cast<std::size_t>(size)], '#');  // Nothing written beyond.

      std::vector<char> by_position(static_cast<std::size_t>(size) + 1, '#');
      length = -1;
      EXPECT_EQ(
          QUIL_GETTEXTBOUNDED_POS(user_, table_, c.position, by_position.data(), size, &length), 1);
      EXPECT_EQ(length, expected_length);
      EXPECT_EQ(std::string(by_position.data()), fitting);
    }
    std::int32_t length = -1;
    char untouched = '#';
    EXPECT_EQ(QUIL_GETTEXTBOUNDED(user_, table_, c.column, nullptr, 100, &length), 1);
    EXPECT_EQ(length, expected_length);
    length = -1;
    EXPECT_EQ(QUIL_GETTEXTBOUNDED_POS(user_, table_, c.position, &untouched, 0, &length), 1);
    EXPECT_EQ(length, expected_length);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(QUIL_GETTEXTBOUNDED(user_, table_, c.column, nullptr, 0, nullptr), 1);
  }
  EXPECT_EQ(TakeEntries(), Entries{});
}

TEST_F(BoundedTextTest, FailuresGiveTheTextReadersEntriesAndNoLength) {
  const std::string before_row =
      "\". Before retrieving data from a table row, you must move the table cursor to point to a "
      "particular row (e.g. by calling one of the \"DB_Get...\" routines).";
  char text[16];
  std::int32_t length = 0;
  struct Case {
    const char* what;
    std::function<std::int16_t()> call;
    Entries entries;
  };
  const Case kBeforeAnyRow[] = {
      {"by name",
       [&] { return QUIL_GETTEXTBOUNDED(user_, table_, "ID", text, 16, &length); },
       {"Error in \"QUIL_GetTextBounded" + before_row}},
      {"by position",
       [&] { return QUIL_GETTEXTBOUNDED_POS(user_, table_, 1, text, 16, &length); },
       {"Error in \"QUIL_GetTextBounded_Pos" + before_row}},
  };
  AddBufferedRow(table_);  // A row exists, but no move has reached it.
  for (const Case& c : kBeforeAnyRow) {
    SCOPED_TRACE(c.what);
    std::strcpy(text, "old");
    length = 7;
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(TakeEntries(), c.entries);
  }

  std::uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROW(user_, table_, &found), 1);
  const Case kOnARow[] = {
      {"unknown column",
       [&] { return QUIL_GETTEXTBOUNDED(user_, table_, "NOPE", text, 16, &length); },
       {"Column \"NOPE\" does not exist in the table.", "Error in \"QUIL_GetTextBounded\"."}},
      {"position 0",
       [&] { return QUIL_GETTEXTBOUNDED_POS(user_, table_, 0, text, 16, &length); },
       {"Column position is out of range.", "Error in \"QUIL_GetTextBounded_Pos\"."}},
      {"position beyond the columns",
       [&] { return QUIL_GETTEXTBOUNDED_POS(user_, table_, 4, text, 16, &length); },
       {"Column position is out of range.", "Error in \"QUIL_GetTextBounded_Pos\"."}},
      {"closed table",
       [&] { return QUIL_GETTEXTBOUNDED(user_, 0, "ID", text, 16, &length); },
       {"Error in \"QUIL_GetTextBounded\" - invalid table handle or table is not open."}},
  };
  for (const Case& c : kOnARow) {
    SCOPED_TRACE(c.what);
    length = 7;
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
}

// A memo the memo file cannot give is a failure, never a length of 0 that
// a caller would take for an empty memo.
TEST_F(BoundedTextTest, AMemoThatCannotBeReadIsAFailure) {
  AddRow("0001", "a memo that is there");
  Close(table_);
  table_ = Open(notes_);
  std::uint8_t found = 0;
  ASSERT_EQ(DB_GETFIRSTROW(user_, table_, &found), 1);
  ASSERT_EQ(found, 1);
  std::int32_t length = 7;
  ArmFileFault(FileOp::kRead, 1, kDosDiskReadError);
  EXPECT_EQ(QUIL_GETTEXTBOUNDED(user_, table_, "BODY", nullptr, 0, &length), 0);
  const bool fired = FileFaultFired(FileOp::kRead);
  DisarmFileFaults();
  ASSERT_TRUE(fired);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(TakeEntries(), (Entries{"Disk read error", "Error in \"QUIL_GetTextBounded\"."}));
  EXPECT_EQ(QUIL_GETTEXTBOUNDED(user_, table_, "BODY", nullptr, 0, &length), 1);
  EXPECT_EQ(length, 20);
}

}  // namespace
}  // namespace quil::query::test
