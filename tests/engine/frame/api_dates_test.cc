// The date exports as programs call them: the order of their checks, the
// session's default picture, two-digit years read around the platform
// clock's year, the 256-byte message buffers,
// and the one box they may show (an invalid user handle). A date that does
// not read is an answer, not a warning: no other box appears.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "companion/companion.h"
#include "frame/dates.h"
#include "frame/frame.h"
#include "frame/messages.h"
#include "include/quilbase.h"
#include "platform/api/test_hooks.h"
#include "tests/support/session_fixture.h"

namespace quil::frame {
namespace {

std::string Lib(int number) {
  char buffer[QUILTOOL_MAX_TEXT + 1] = {};
  QuilToolGetText(buffer, static_cast<std::int16_t>(number));
  return buffer;
}

// A message buffer of 256 bytes with guard bytes after it; starts full of
// "x", so a call that leaves it unterminated or writes past it shows.
class MessageBuffer {
 public:
  MessageBuffer() { std::memset(bytes_, 'x', sizeof bytes_); }
  char* data() { return bytes_; }
  std::string text() const {
    const void* end = std::memchr(bytes_, '\0', kRoom);
    return end == nullptr ? "(unterminated)"
                          : std::string(bytes_, static_cast<const char*>(end) - bytes_);
  }
  bool guard_intact() const {
    for (std::size_t i = kRoom; i < sizeof bytes_; ++i) {
      if (bytes_[i] != 'x') return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kRoom = 256;
  char bytes_[kRoom + 16];
};

// The engine's own delivery: a failing call shows its box, which no test
// here expects.
class DateExportTest : public quil::test::SessionTest {
 protected:
  DateExportTest() : SessionTest("dates", quil::test::Delivery::kMessageBoxes) {}
  void TearDown() override { EXPECT_TRUE(boxes_.boxes().empty()) << boxes_.boxes().front().text; }
};

TEST_F(DateExportTest, ValidDateFormatAnswersWithThePictureCheck) {
  struct Case {
    const char* picture;
    int16_t result;
    std::string message;
  };
  const Case kCases[] = {
      {nullptr, 0, "Date format string is empty."},
      {"", 0, "Date format string is empty."},
      {"DD/MM/YY", 1, ""},
      {"d/m/y", 1, ""},
      {"DM", 0, ValidatePicture("DM").message()},
      {"DD^MM", 0, "Unbalanced quote symbols (^) in date format string \"DD^MM\"."},
      {"abc", 0, "Date format string \"abc\" does not contain any date format symbols."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.picture == nullptr ? "(null)" : c.picture);
    MessageBuffer message;
    EXPECT_EQ(DB_VALIDDATEFORMAT(c.picture, message.data()), c.result);
    EXPECT_EQ(message.text(), c.message);
    EXPECT_TRUE(message.guard_intact());
    EXPECT_EQ(DB_VALIDDATEFORMAT(c.picture, nullptr), c.result);  // No buffer: no write.
  }
}

TEST_F(DateExportTest, ValidDateChecksInOrderThenParsesWithThePicture) {
  struct Case {
    const char* date;
    const char* picture;
    int16_t result;
    std::string message;
  };
  const Case kCases[] = {
      {nullptr, nullptr, 0, "Date is empty."},  // The date is checked first.
      {"", "DD/MM/YY", 0, "Date is empty."},
      {"21/03/99", nullptr, 0, "Date format string is empty."},
      {"21/03/99", "", 0, "Date format string is empty."},
      {"21/03/99", "DD/MM/DD", 0,
       "Invalid date format - Date format string \"DD/MM/DD\" must have contiguous \"D\", "
       "\"d\" symbols."},
      {"13", "DM", 0, "Invalid date format - " + ValidatePicture("DM").message()},
      {"21/03/99", "DD/MM/YY", 1, ""},
      {"010203", "DDMMYY", 1, ""},
      {"31/04/99", "DD/MM/YY", 0, Lib(7)},
      {"3/4/2001", "MM/DD/YYYY", 0, Lib(18)},
      {"d/m/y", "d/m/y", 0, Lib(13)},  // A valid picture the parser cannot read.
      {"21/03/x9", "DD/MM/YY", 0, std::string(msg::kInvalidYear)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.date == nullptr ? "(null)" : c.date) + " through " +
                 (c.picture == nullptr ? "(null)" : c.picture));
    MessageBuffer message;
    EXPECT_EQ(DB_VALIDDATE(user_, c.date, c.picture, message.data()), c.result);
    EXPECT_EQ(message.text(), c.message);
    EXPECT_EQ(DB_VALIDDATE(user_, c.date, c.picture, nullptr), c.result);
  }
}

TEST_F(DateExportTest, ValidDefaultDateUsesTheSessionsPicture) {
  struct Step {
    const char* set_format;  // nullptr: keep the current one.
    const char* date;
    int16_t result;
    std::string message;
  };
  const Step kSteps[] = {
      {nullptr, "20240305", 1, ""},  // The initial picture is YYYYMMDD.
      {nullptr, "20240230", 0, Lib(8)},
      {nullptr, "05/03/2024", 0, Lib(18)},
      {nullptr, "", 0, "Date is empty."},
      {nullptr, nullptr, 0, "Date is empty."},
      {"DD/MM/YYYY", "05/03/2024", 1, ""},
      {nullptr, "20240305", 0, Lib(18)},
      {"DD MMMM YY", "05 March 24", 1, ""},
      {nullptr, "05 Marc 24", 0, Lib(4)},  // No month name found.
  };
  for (const auto& step : kSteps) {
    if (step.set_format != nullptr) {
      ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, step.set_format), 1);
    }
    SCOPED_TRACE(step.date == nullptr ? "(null)" : step.date);
    MessageBuffer message;
    EXPECT_EQ(DB_VALIDDEFAULTDATE(user_, step.date, message.data()), step.result);
    EXPECT_EQ(message.text(), step.message);
  }
}

TEST_F(DateExportTest, InvalidUserHandlesShowTheFramesBoxAndAnswer) {
  const QXUSER kBad[] = {0, static_cast<QXUSER>(user_ + 1000)};
  for (QXUSER bad : kBad) {
    SCOPED_TRACE(bad);
    MessageBuffer m1, m2, m3;
    char date_string[9] = "xxxxxxxx";
    EXPECT_EQ(DB_VALIDDATE(bad, "21/03/99", "DD/MM/YY", m1.data()), 0);
    EXPECT_EQ(DB_VALIDDEFAULTDATE(bad, "20240305", m2.data()), 0);
    EXPECT_EQ(QUIL_PARSEDATE(bad, "20240305", "YYYYMMDD", date_string, m3.data()), 0);
    EXPECT_EQ(m1.text(), "Invalid user handle.");
    EXPECT_EQ(m2.text(), "Invalid user handle.");
    EXPECT_EQ(m3.text(), "Invalid user handle.");
    EXPECT_STREQ(date_string, "");
    ASSERT_EQ(boxes_.boxes().size(), 3u);
    const char* kFunctions[] = {"DB_ValidDate", "DB_ValidDefaultDate", "QUIL_ParseDate"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(boxes_.boxes()[i].text, "Invalid User handle.");
      EXPECT_EQ(boxes_.boxes()[i].caption, std::string("QUILPREV : ") + kFunctions[i]);
    }
    boxes_.Clear();
  }
}

TEST_F(DateExportTest, ParseDateGivesTheDateStringOrItsReason) {
  struct Case {
    const char* text;
    const char* picture;
    int16_t result;
    std::string date_string;
    std::string message;
  };
  const Case kCases[] = {
      // In 2025 (the virtual clock below) two digits reach 2035 and 1936.
      {"010205", "DDMMYY", 1, "20050201", ""},  {"010427", "MMDDYY", 1, "20270104", ""},
      {"010235", "DDMMYY", 1, "20350201", ""},  {"010236", "DDMMYY", 1, "19360201", ""},
      {"20240305", nullptr, 1, "20240305", ""},  // The session's default picture.
      {"20240305", "", 1, "20240305", ""},      {"21 mar 1999", "DD MMM YYYY", 1, "19990321", ""},
      {"21/03/99", "DD/MM", 0, "", Lib(17)},    {nullptr, "DD/MM/YY", 0, "", Lib(10)},
  };
  UseVirtualClock(true);
  SetVirtualLocalDateTime(2025, 3, 1, 9, 0, 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.text == nullptr ? "(null)" : c.text) + " through " +
                 (c.picture == nullptr ? "(null)" : c.picture));
    MessageBuffer message;
    char date_string[9 + 4];
    std::memset(date_string, 'x', sizeof date_string);
    EXPECT_EQ(QUIL_PARSEDATE(user_, c.text, c.picture, date_string, message.data()), c.result);
    EXPECT_EQ(std::string(date_string), c.date_string);
    EXPECT_EQ(date_string[9], 'x');  // Nine bytes at most.
    EXPECT_EQ(message.text(), c.message);
    EXPECT_EQ(QUIL_PARSEDATE(user_, c.text, c.picture, nullptr, nullptr), c.result);
  }
  // The window moves with the clock: in 2030, 36 is 2036.
  SetVirtualLocalDateTime(2030, 3, 1, 9, 0, 0);
  char date_string[9];
  EXPECT_EQ(QUIL_PARSEDATE(user_, "010236", "DDMMYY", date_string, nullptr), 1);
  EXPECT_EQ(std::string(date_string), "20360201");
  UseVirtualClock(false);
}

TEST_F(DateExportTest, FormatDateWritesTheTextOrItsReason) {
  struct Case {
    const char* date_string;
    const char* picture;
    int16_t result;
    std::string text;
    std::string message;
  };
  const Case kCases[] = {
      {"19990321", "D~ Mmmm YYYY", 1, "21st March 1999", ""},
      {"20050107", "_D/_M/YY", 1, " 7/ 1/05", ""},
      {"19990321", nullptr, 1, "", ""},  // No picture: nothing to show.
      {"20240431", "DD/MM/YYYY", 0, "", Lib(7)},
      {nullptr, "DD/MM/YYYY", 0, "", Lib(1)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.date_string == nullptr ? "(null)" : c.date_string));
    MessageBuffer text, message;
    EXPECT_EQ(QUIL_FORMATDATE(c.date_string, c.picture, text.data(), message.data()), c.result);
    EXPECT_EQ(text.text(), c.text);
    EXPECT_EQ(message.text(), c.message);
    EXPECT_EQ(QUIL_FORMATDATE(c.date_string, c.picture, nullptr, nullptr), c.result);
  }
}

// Texts longer than a buffer are cut to 255 characters and terminated; the
// byte after the buffer is never written.
TEST_F(DateExportTest, LongTextsAreCutToTheBuffer) {
  const std::string long_literal = "^" + std::string(300, 'a') + "^DD";
  MessageBuffer text, message;
  EXPECT_EQ(QUIL_FORMATDATE("19990321", long_literal.c_str(), text.data(), message.data()), 1);
  EXPECT_EQ(text.text(), std::string(255, 'a'));
  EXPECT_TRUE(text.guard_intact());

  const std::string unbalanced = "DD^" + std::string(300, 'b');
  MessageBuffer check;
  EXPECT_EQ(DB_VALIDDATEFORMAT(unbalanced.c_str(), check.data()), 0);
  EXPECT_EQ(check.text(), ValidatePicture(unbalanced).message().substr(0, 255));
  EXPECT_TRUE(check.guard_intact());

  MessageBuffer valid;
  EXPECT_EQ(DB_VALIDDATE(user_, "21/03/99", unbalanced.c_str(), valid.data()), 0);
  EXPECT_EQ(valid.text(),
            ("Invalid date format - " + ValidatePicture(unbalanced).message()).substr(0, 255));
  EXPECT_TRUE(valid.guard_intact());
}

}  // namespace
}  // namespace quil::frame
