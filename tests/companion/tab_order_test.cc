// The Tab order of a plain window (ordinals 120, 121, 122), with Tab keys a
// person presses: the focus follows the numbers, passes over hidden and
// disabled controls and wraps; the keys are taken before any procedure sees
// them, so a subclass procedure never hears them and an unsubclassed list
// box is reached all the same; detaching gives Tab back to the controls.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "companion/companion.h"
#include "platform/platform.h"
#include "tests/companion/shared_screen.h"

namespace quiltool::test {
namespace {

constexpr int kEditSlot = 4;
constexpr int kButtonSlot = 8;

std::vector<std::string>& SubclassLog() {
  static std::vector<std::string> log;
  return log;
}

// As the programs' subclass procedures do: note the key, pass everything on
// to the previous procedure kept in the parent's extra bytes.
LRESULT EditSubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN || message == WM_CHAR) {
    SubclassLog().push_back((message == WM_KEYDOWN ? "WM_KEYDOWN " : "WM_CHAR ") +
                            std::to_string(wparam));
  }
  return CallWindowProc(GetWindowLong(GetParent(hwnd), kEditSlot), hwnd, message, wparam, lparam);
}

LRESULT ButtonSubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return CallWindowProc(GetWindowLong(GetParent(hwnd), kButtonSlot), hwnd, message, wparam, lparam);
}

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, message, wparam, lparam);
}

class TabOrderTest : public SharedScreenTest {
 protected:
  void SetUp() override {
    SharedScreenTest::SetUp();
    static const bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = &MainProc;
      wc.cbWndExtra = 22;
      wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
      wc.lpszClassName = "CompanionTabMain";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    main_ = CreateWindow("CompanionTabMain", "Main", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                         400, 300, nullptr, nullptr, nullptr, nullptr);
    QuilToolAttachWindow(main_, 20);
    button_ = Child("BUTTON", "&Save", BS_PUSHBUTTON, 10, 10, 1);
    edit_ = Child("EDIT", "", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER, 10, 50, 150, 60, 2);
    list_ = Child("LISTBOX", "", LBS_NOTIFY | WS_BORDER, 200, 50, 100, 80, 3);
    disabled_ = Child("EDIT", "", WS_BORDER | WS_DISABLED, 10, 150, 100, 24, 4);
    hidden_ = Child("EDIT", "", WS_BORDER, 10, 180, 100, 24, 5);
    ShowWindow(hidden_, SW_HIDE);
    status_ = Child("EDIT", "", ES_READONLY, 10, 220, 200, 22, 0);
    QuilToolSubclassControl(main_, edit_, &EditSubclass, kEditSlot);
    QuilToolSubclassControl(main_, button_, &ButtonSubclass, kButtonSlot);
    Pump();
    SubclassLog().clear();
  }
  void TearDown() override {
    QuilToolDetachWindow(main_);
    DestroyWindow(main_);
    SharedScreenTest::TearDown();
  }
  // A control, numbered when `number` is not 0.
  HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
             int number) {
    const HWND control = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, main_,
                                      HMENU(static_cast<WORD>(100 + number)), nullptr, nullptr);
    if (number != 0) QuilToolNumberControl(control, static_cast<int16_t>(number));
    return control;
  }
  HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int number) {
    return Child(cls, text, style, x, y, 80, 30, number);
  }
  // The number the focused control was given (its id is 100 + number).
  int FocusNumber() { return GetFocus() ? GetDlgCtrlID(GetFocus()) - 100 : -1; }

  HWND main_, button_, edit_, list_, disabled_, hidden_, status_;
};

TEST_F(TabOrderTest, TabAndShiftTabFollowTheNumbersPassingOverWhatCannotTakeTheFocus) {
  SetFocus(button_);
  std::vector<int> forward;
  for (int i = 0; i < 4; ++i) {
    PressKey(Qt::Key_Tab);
    forward.push_back(FocusNumber());
  }
  EXPECT_EQ(forward, (std::vector<int>{2, 3, 1, 2}));
  std::vector<int> backward;
  for (int i = 0; i < 3; ++i) {
    PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    backward.push_back(FocusNumber());
  }
  EXPECT_EQ(backward, (std::vector<int>{1, 3, 2}));
}

// The filter takes the key before TranslateMessage and dispatching: the
// edit's subclass hears neither the key nor a tab character, and the
// multi-line edit gets no tab.
TEST_F(TabOrderTest, TheKeyIsTakenBeforeAnyProcedureSeesIt) {
  SetFocus(edit_);
  TypeText("a");
  PressKey(Qt::Key_Tab);
  EXPECT_TRUE(GetFocus() == list_);  // Not subclassed, reached all the same.
  EXPECT_EQ(SubclassLog(), (std::vector<std::string>{"WM_KEYDOWN 65", "WM_CHAR 97"}));
  EXPECT_EQ(WindowTextOf(edit_), "a");
}

TEST_F(TabOrderTest, FromAControlWithoutANumberTabGoesToTheFirstAndShiftTabToTheLast) {
  SetFocus(status_);
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(FocusNumber(), 1);
  SetFocus(status_);
  PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(FocusNumber(), 3);  // 4 is disabled, 5 hidden.
  EnableWindow(disabled_, TRUE);
  ShowWindow(hidden_, SW_SHOW);
  SetFocus(status_);
  PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(FocusNumber(), 5);
}

TEST_F(TabOrderTest, AfterDetachingTabIsTheControlsOwnAgain) {
  QuilToolDetachWindow(main_);
  SetFocus(edit_);
  PressKey(Qt::Key_Tab);
  EXPECT_TRUE(GetFocus() == edit_);
  EXPECT_EQ(WindowTextOf(edit_), "\t");
  EXPECT_EQ(SubclassLog(), (std::vector<std::string>{"WM_KEYDOWN 9", "WM_CHAR 9"}));
}

// Two attached windows keep their orders apart.
TEST_F(TabOrderTest, EachWindowKeepsItsOwnOrder) {
  const HWND other = CreateWindow("CompanionTabMain", "Other", WS_OVERLAPPED | WS_VISIBLE, 420, 0,
                                  200, 200, nullptr, nullptr, nullptr, nullptr);
  QuilToolAttachWindow(other, 20);
  const HWND first = CreateWindow("BUTTON", "x", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, other,
                                  HMENU(7), nullptr, nullptr);
  const HWND second = CreateWindow("BUTTON", "y", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, other,
                                   HMENU(8), nullptr, nullptr);
  QuilToolNumberControl(first, 1);
  QuilToolNumberControl(second, 2);
  SetFocus(second);
  PressKey(Qt::Key_Tab);
  EXPECT_TRUE(GetFocus() == first);
  SetFocus(list_);
  PressKey(Qt::Key_Tab);
  EXPECT_TRUE(GetFocus() == button_);
  QuilToolDetachWindow(other);
  DestroyWindow(other);
}

}  // namespace
}  // namespace quiltool::test
