// The combo box: items read back as the engine's loaders fill them, the
// window as high as its field, selection by keys, and the drop-down on the
// screen with the notifications of a choice made in it.
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

LPARAM Text(const char* text) {
  return reinterpret_cast<LPARAM>(text);
}

std::vector<std::string> Items(HWND combo) {
  std::vector<std::string> items;
  const LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[64] = "";
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0),
              SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), Text(text)));
    items.push_back(text);
  }
  return items;
}

class ComboBoxTest : public ParentTest<NoScreenTest> {
 protected:
  HWND Make(DWORD style) {
    return parent().Child("COMBOBOX", "", WS_VISIBLE | style, 10, 10, 120, 150, 40);
  }
};

TEST_F(ComboBoxTest, ItemsReadBackAndResetAsTheLoadersUseThem) {
  const HWND sorted = Make(CBS_DROPDOWNLIST | CBS_SORT);
  const HWND plain = Make(CBS_DROPDOWNLIST);
  for (const char* s : {"Printer", "monitor", "Keyboard"}) {
    SendMessage(sorted, CB_ADDSTRING, 0, Text(s));
    SendMessage(plain, CB_ADDSTRING, 0, Text(s));
  }
  EXPECT_EQ(Items(sorted), (Lines{"Keyboard", "monitor", "Printer"}));
  EXPECT_EQ(Items(plain), (Lines{"Printer", "monitor", "Keyboard"}));
  EXPECT_EQ(SendMessage(sorted, CB_GETLBTEXT, 3, Text("")), CB_ERR);
  EXPECT_EQ(SendMessage(sorted, CB_FINDSTRINGEXACT, 0xFFFF, Text("MONITOR")), 1);
  EXPECT_EQ(SendMessage(sorted, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessage(sorted, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(sorted, CB_GETCURSEL, 0, 0), CB_ERR);
}

// The window is as high as its field; the rest of the height it was made
// with is where the list drops to.
TEST_F(ComboBoxTest, WindowIsTheFieldAndTheListDropsBelow) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  RECT window;
  GetWindowRect(combo, &window);
  EXPECT_EQ(window.bottom - window.top, 24);
  EXPECT_EQ(window.right - window.left, 120);
  RECT dropped;
  SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 150);
}

// The window text of a drop-down list is its chosen item; of a drop-down,
// its field.
TEST_F(ComboBoxTest, WindowTextIsTheChoiceOrTheField) {
  const HWND list = Make(CBS_DROPDOWNLIST);
  const HWND field = Make(CBS_DROPDOWN);
  for (HWND combo : {list, field}) {
    SendMessage(combo, CB_ADDSTRING, 0, Text("alpha"));
    SendMessage(combo, CB_ADDSTRING, 0, Text("beta"));
  }
  SendMessage(list, CB_SETCURSEL, 1, 0);
  SendMessage(field, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(TextOf(list), "beta");
  EXPECT_EQ(TextOf(field), "beta");
  EXPECT_EQ(SetWindowText(list, "ALPHA"), TRUE);  // Names an item: it is chosen.
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, WM_SETTEXT, 0, Text("gamma")), CB_ERR);
  SetWindowText(field, "gamma");
  EXPECT_EQ(TextOf(field), "gamma");
  EXPECT_EQ(SendMessage(field, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboBoxTest, KeysMoveTheChoiceAndNotify) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  for (const char* s : {"alpha", "beta", "bravo"})
    SendMessage(combo, CB_ADDSTRING, 0, Text(s));
  parent().Take();
  SendMessage(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(combo, WM_CHAR, 'b', 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  SendMessage(combo, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 40 CBN_SELCHANGE", "WM_COMMAND 40 CBN_SELCHANGE",
                                    "WM_COMMAND 40 CBN_SELCHANGE", "WM_COMMAND 40 CBN_SELCHANGE"}));
}

using ComboBoxScreenTest = ParentTest<ScreenTest>;

// A click drops the list; choosing an item in it tells the parent what
// changed, that the choice stands, and that the list closed.
TEST_F(ComboBoxScreenTest, ChoosingInTheDropDownNotifiesTheParent) {
  const HWND combo =
      parent().Child("COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 120, 40);
  for (const char* s : {"alpha", "beta", "gamma"})
    SendMessage(combo, CB_ADDSTRING, 0, Text(s));
  Pump();
  parent().Take();
  Click(combo, 30, 10);
  auto* widget = qobject_cast<QComboBox*>(WidgetOf(combo));
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->view()->isVisible());
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 40 CBN_SETFOCUS", "WM_COMMAND 40 CBN_DROPDOWN"}));
  QAbstractItemView* popup = widget->view();
  const QRect item = popup->visualRect(popup->model()->index(2, 0));
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextOf(combo), "gamma");
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 40 CBN_SELCHANGE", "WM_COMMAND 40 CBN_SELENDOK",
                                    "WM_COMMAND 40 CBN_CLOSEUP"}));
}

TEST_F(ComboBoxScreenTest, TypingIntoTheFieldIsReportedAsEdits) {
  const HWND combo =
      parent().Child("COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWN, 10, 10, 120, 120, 40);
  Pump();
  SetFocus(combo);
  parent().Take();
  Type("ab");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(TextOf(combo), "a");
  auto* widget = qobject_cast<QComboBox*>(WidgetOf(combo));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->lineEdit()->text(), "a");
  EXPECT_EQ(parent().Take(),
            (Lines{"WM_COMMAND 40 CBN_EDITUPDATE", "WM_COMMAND 40 CBN_EDITCHANGE",
                   "WM_COMMAND 40 CBN_EDITUPDATE", "WM_COMMAND 40 CBN_EDITCHANGE",
                   "WM_COMMAND 40 CBN_EDITUPDATE", "WM_COMMAND 40 CBN_EDITCHANGE"}));
}

}  // namespace
}  // namespace plat::test
