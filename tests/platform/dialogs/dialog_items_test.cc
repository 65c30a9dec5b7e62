// The dialog-item calls: texts cut to the buffer, numbers read and written
// with their 16-bit rules, check boxes and radio ranges, and what happens
// for an id no control has.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/dialogs/dialog_fixture.h"

namespace plat::test {
namespace {

// The radio buttons are plain ones, so a click does not check them and any check mark comes from
// the calls under test. Id 999 is deliberately absent and stands for a missing control in the
// tests.
constexpr DialogItem kItems[] = {
    {"EDIT", "", 101, WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 12},
    {"BUTTON", "A", 201, BS_RADIOBUTTON | WS_VISIBLE | WS_GROUP, 4, 20, 40, 10},
    {"BUTTON", "B", 202, BS_RADIOBUTTON | WS_VISIBLE, 4, 30, 40, 10},
    {"BUTTON", "C", 203, BS_RADIOBUTTON | WS_VISIBLE, 4, 40, 40, 10},
    {"BUTTON", "Check", 301, BS_AUTOCHECKBOX | WS_VISIBLE, 50, 20, 40, 10},
    {"LISTBOX", "", 401, LBS_SORT | WS_VISIBLE, 50, 30, 40, 30},
};
// There is no WS_VISIBLE in the style, so the dialog stays hidden. The item calls work on it all
// the same.
constexpr DialogTemplate kItemsDialog = {WS_POPUP, 0,       0, 100,    70,
                                         nullptr,  nullptr, 0, kItems, std::size(kItems)};

// Every test starts with a new dialog, so texts and check marks never carry over from one test to
// the next.
class DialogItemsTest : public NoScreenTest {
 protected:
  void SetUp() override {
    NoScreenTest::SetUp();
    dialog_ = CreateDialogIndirect(TestInstance(), &kItemsDialog, nullptr, &RecordingDialogProc);
    ASSERT_TRUE(dialog_);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    NoScreenTest::TearDown();
  }
  HWND dialog_;
};

TEST_F(DialogItemsTest, GetDlgItemIntReadsSixteenBitNumbersAndSaysWhenItCannot) {
  struct Case {
    const char* text;
    BOOL is_signed;
    UINT value;
    BOOL translated;
  };
  // Unsigned reading accepts 0 to 65535 and signed reading -32768 to 32767. Blanks around the
  // number are skipped, but one inside it, as in "4 2", or a trailing letter makes the whole text
  // invalid.
  const Case kCases[] = {
      {"42", FALSE, 42, TRUE},    {"  42  ", FALSE, 42, TRUE},
      {"0", TRUE, 0, TRUE},       {"-17", TRUE, static_cast<UINT>(-17), TRUE},
      {"-17", FALSE, 0, FALSE},   {"65535", FALSE, 65535, TRUE},
      {"65536", FALSE, 0, FALSE}, {"32767", TRUE, 32767, TRUE},
      {"32768", TRUE, 0, FALSE},  {"-32768", TRUE, static_cast<UINT>(-32768), TRUE},
      {"12a", FALSE, 0, FALSE},   {"", FALSE, 0, FALSE},
      {"-", TRUE, 0, FALSE},      {"4 2", FALSE, 0, FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    SetDlgItemText(dialog_, 101, c.text);
    // -1 is neither TRUE nor FALSE, so the comparison also proves that the call wrote the flag.
    // Only the flag tells a real "0" from a failure, as both return 0.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dialog_, 101, &translated, c.is_signed), c.value);
    EXPECT_EQ(translated, c.translated);
  }
  BOOL translated = -1;
  EXPECT_EQ(GetDlgItemInt(dialog_, 999, &translated, FALSE), 0u);
  EXPECT_FALSE(translated);
}

TEST_F(DialogItemsTest, SetDlgItemIntWritesSignedOrUnsignedDecimalText) {
  struct Case {
    UINT value;
    BOOL is_signed;
    const char* text;
  };
  // The same value 65535 is written in two ways: unsigned it is "65535", while signed its 16 bits
  // 0xFFFF read as "-1".
  const Case kCases[] = {
      {7, FALSE, "7"},
      {static_cast<UINT>(-5), TRUE, "-5"},
      {65535, FALSE, "65535"},
      {65535, TRUE, "-1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(SetDlgItemInt(dialog_, 101, c.value, c.is_signed));
    EXPECT_EQ(TextOf(GetDlgItem(dialog_, 101)), c.text);
  }
  EXPECT_FALSE(SetDlgItemInt(dialog_, 999, 1, FALSE));
}

TEST_F(DialogItemsTest, GetDlgItemTextCutsToTheBufferAndTerminates) {
  SetDlgItemText(dialog_, 101, "abcdef");
  // Filled without a terminator, so EXPECT_STREQ can only succeed if the call writes one. Four
  // bytes leave room for "abc" and the terminator.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(GetDlgItemText(dialog_, 101, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "abc");
  char empty[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(GetDlgItemText(dialog_, 999, empty, sizeof empty), 0);
  // Even for a missing control the buffer is terminated, so a caller that ignores the 0 reads an
  // empty string and not old contents.
  EXPECT_STREQ(empty, "");
}

// CheckRadioButton works on plain (not automatic) radio buttons too, which
// only the program checks.
TEST_F(DialogItemsTest, CheckRadioButtonChecksOneAndClearsTheRestOfTheRange) {
  ASSERT_TRUE(CheckRadioButton(dialog_, 201, 203, 202));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 201), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 202), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 203), 0u);
  // The range is now 201 to 202, and moving the check back to 201 has to clear 202.
  ASSERT_TRUE(CheckRadioButton(dialog_, 201, 202, 201));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 201), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 202), 0u);
  // Checks 203 directly, next to the already checked 201. The next call covers only 201 to 202, so
  // two buttons of the group end up checked: the range decides what is cleared, not the group.
  CheckDlgButton(dialog_, 203, BST_CHECKED);
  ASSERT_TRUE(CheckRadioButton(dialog_, 201, 202, 202));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 203), BST_CHECKED);  // Outside the range: kept.
}

TEST_F(DialogItemsTest, CheckDlgButtonAndSendDlgItemMessageReachTheControl) {
  ASSERT_TRUE(CheckDlgButton(dialog_, 301, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 301), BST_CHECKED);
  EXPECT_FALSE(CheckDlgButton(dialog_, 999, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 999), 0u);
  // "b" goes in before "a", so finding "a" at index 0 below shows that LBS_SORT took effect and
  // that the strings arrived through lParam.
  SendDlgItemMessage(dialog_, 401, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
  SendDlgItemMessage(dialog_, 401, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
  EXPECT_EQ(SendDlgItemMessage(dialog_, 401, LB_GETCOUNT, 0, 0), 2);
  char first[8];
  SendDlgItemMessage(dialog_, 401, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_STREQ(first, "a");
  // The list box holds two entries by now, so 0 can only mean that no control was reached.
  EXPECT_EQ(SendDlgItemMessage(dialog_, 999, LB_GETCOUNT, 0, 0), 0);
  EXPECT_FALSE(GetDlgItem(dialog_, 999));
  EXPECT_FALSE(GetDlgItem(nullptr, 101));
}

}  // namespace
}  // namespace plat::test
