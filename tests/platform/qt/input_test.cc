// Input from the screen: keys and mouse become the original's messages, in
// the queue's order, with their parameters; TranslateMessage types what the
// screen's keyboard types; the key state follows the messages as they are
// taken; a message hook sees keys before TranslateMessage.
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

class InputTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    main_ = MakeLoggingWindow("Main", WS_VISIBLE | WS_POPUP, 0, 0, 300, 200);
    child_ = MakeLoggingWindow("Child", WS_CHILD | WS_VISIBLE, 20, 30, 100, 80, main_);
    Pump();
    WindowLog().clear();
  }
  void TearDown() override {
    DestroyWindow(main_);
    ScreenTest::TearDown();
  }

  HWND main_;
  HWND child_;
};

TEST_F(InputTest, KeysComeAsKeyDownCharKeyUp) {
  SetFocus(child_);
  Pump();
  WindowLog().clear();
  Type("a");
  EXPECT_EQ(TakeWindowLog({"WM_KEYDOWN", "WM_CHAR", "WM_KEYUP"}),
            (Lines{"Child WM_KEYDOWN 0041 r1", "Child WM_CHAR 0061",
                   "Child WM_KEYUP 0041 r1 KF_REPEAT KF_UP"}));
  Type("B");
  EXPECT_EQ(TakeWindowLog({"WM_CHAR"}), (Lines{"Child WM_CHAR 0042"}));
}

// With Alt a key is a system key and types a system character; the
// character keeps its case as typed (the desk upper-cases it itself).
TEST_F(InputTest, AltMakesSystemKeysAndSystemCharacters) {
  SetFocus(child_);
  Pump();
  WindowLog().clear();
  Key(Qt::Key_Q, Qt::AltModifier);
  const Lines log = TakeWindowLog({"WM_SYSKEYDOWN", "WM_SYSCHAR", "WM_SYSKEYUP", "WM_CHAR"});
  EXPECT_NE(std::find(log.begin(), log.end(), "Child WM_SYSKEYDOWN 0051 r1 KF_ALTDOWN"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Child WM_SYSCHAR 0071"), log.end());
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(),
                    [](const std::string& l) { return l.find("WM_CHAR") != std::string::npos; }),
      0);
}

// What a key types: the screen's character (accents included), control
// codes for Ctrl+letter, nothing for Delete and the caret keys.
TEST_F(InputTest, TranslateMessageTypesWhatTheScreenTypes) {
  SetFocus(child_);
  Pump();
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    Lines chars;
  };
  const Case kCases[] = {
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, {"Child WM_CHAR 0003"}},
      {"Enter", Qt::Key_Return, Qt::NoModifier, {"Child WM_CHAR 000D"}},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, {"Child WM_CHAR 0008"}},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, {"Child WM_CHAR 0009"}},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, {}},
      {"Left", Qt::Key_Left, Qt::NoModifier, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WindowLog().clear();
    Key(c.key, c.modifiers);
    EXPECT_EQ(TakeWindowLog({"WM_CHAR"}), c.chars);
  }
  WindowLog().clear();
  Type("\xC3\xA9");  // é
  EXPECT_EQ(TakeWindowLog({"WM_CHAR"}), (Lines{"Child WM_CHAR 00E9"}));
}

// A key-down that did not come from the screen (a program's own) types what
// a US keyboard would.
TEST_F(InputTest, TranslateMessageWithoutTheScreensKeyboard) {
  struct Case {
    WPARAM key;
    Lines chars;
  };
  const Case kCases[] = {
      {'A', {"Child WM_CHAR 0061"}},
      {'7', {"Child WM_CHAR 0037"}},
      {VK_RETURN, {"Child WM_CHAR 000D"}},
      {VK_OEM_MINUS, {"Child WM_CHAR 002D"}},
      {VK_NUMPAD0 + 4, {"Child WM_CHAR 0034"}},
      {VK_DELETE, {}},
      {VK_F1, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    MSG msg;
    msg.hwnd = child_;
    msg.message = WM_KEYDOWN;
    msg.wParam = c.key;
    msg.lParam = 1;
    TranslateMessage(&msg);
    Pump();
    EXPECT_EQ(TakeWindowLog({"WM_CHAR"}), c.chars);
  }
}

LRESULT ShiftProbe(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN && wparam == VK_TAB) {
    WindowLog().push_back(std::string("Tab with shift ") +
                          (GetKeyState(VK_SHIFT) < 0 ? "down" : "up"));
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// GetKeyState answers for the message being handled: Shift+Tab's handler
// sees Shift down, a later plain Tab's sees it up.
TEST_F(InputTest, KeyStateFollowsTheMessagesTaken) {
  SetWindowLong(child_, GWL_WNDPROC, MakeProcToken(&ShiftProbe));
  SetFocus(child_);
  Pump();
  WindowLog().clear();
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  Key(Qt::Key_Tab);
  EXPECT_EQ(TakeWindowLog({"Tab"}), (Lines{"Tab with shift down", "Tab with shift up"}));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(InputTest, MouseMessagesInClientCoordinates) {
  MoveTo(main_, 150, 150);
  EXPECT_EQ(TakeWindowLog({"WM_MOUSEMOVE"}), (Lines{"Main WM_MOUSEMOVE 0000 150,150"}));
  Click(child_, 5, 6);
  EXPECT_EQ(TakeWindowLog({"WM_LBUTTONDOWN", "WM_LBUTTONUP"}),
            (Lines{"Child WM_LBUTTONDOWN 0001 5,6", "Child WM_LBUTTONUP 0000 5,6"}));
  QTest::mouseClick(MouseWidgetOf(child_), Qt::LeftButton, Qt::ShiftModifier,
                    WidgetPoint(child_, 7, 8));
  Pump();
  EXPECT_EQ(TakeWindowLog({"WM_LBUTTONDOWN"}), (Lines{"Child WM_LBUTTONDOWN 0005 7,8"}));
}

// A window whose class does not take double clicks gets a second press.
TEST_F(InputTest, DoubleClicksNeedTheClassStyle) {
  const HWND plain =
      MakeLoggingWindow("Plain", WS_CHILD | WS_VISIBLE, 150, 30, 100, 80, main_, false);
  Pump();
  const Lines kButtons = {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_LBUTTONDBLCLK"};
  TakeWindowLog();
  DoubleClick(child_, 5, 5);
  EXPECT_EQ(TakeWindowLog(kButtons),
            (Lines{"Child WM_LBUTTONDOWN 0001 5,5", "Child WM_LBUTTONUP 0000 5,5",
                   "Child WM_LBUTTONDBLCLK 0001 5,5", "Child WM_LBUTTONUP 0000 5,5"}));
  DoubleClick(plain, 5, 5);
  EXPECT_EQ(TakeWindowLog(kButtons),
            (Lines{"Plain WM_LBUTTONDOWN 0001 5,5", "Plain WM_LBUTTONUP 0000 5,5",
                   "Plain WM_LBUTTONDOWN 0001 5,5", "Plain WM_LBUTTONUP 0000 5,5"}));
}

// A disabled window, or one whose top-level window is disabled, gets no
// input at all.
TEST_F(InputTest, DisabledWindowsGetNoInput) {
  EnableWindow(child_, FALSE);
  Click(child_, 5, 5);
  EXPECT_EQ(TakeWindowLog({"WM_LBUTTONDOWN", "WM_LBUTTONUP"}), Lines{});
  EnableWindow(child_, TRUE);
  EnableWindow(main_, FALSE);
  Click(child_, 5, 5);
  EXPECT_EQ(TakeWindowLog({"WM_LBUTTONDOWN", "WM_LBUTTONUP"}), Lines{});
  EnableWindow(main_, TRUE);
  Click(child_, 5, 5);
  EXPECT_EQ(TakeWindowLog({"WM_LBUTTONDOWN"}), (Lines{"Child WM_LBUTTONDOWN 0001 5,5"}));
}

// The window manager's close button asks the window; closing is its
// procedure's business (DefWindowProc destroys it).
TEST_F(InputTest, CloseButtonAsksTheWindow) {
  const HWND top = MakeLoggingWindow("Top", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 10, 10, 100, 100);
  Pump();
  WindowLog().clear();
  WidgetOf(top)->close();
  Pump();
  EXPECT_EQ(TakeWindowLog({"WM_SYSCOMMAND", "WM_CLOSE"}),
            (Lines{"Top WM_SYSCOMMAND F060 0,0", "Top WM_CLOSE"}));
  EXPECT_FALSE(IsWindow(top));
}

HWND g_next_focus;

// What the companion's tab order does: a message hook takes Tab before
// TranslateMessage makes it a character, and moves the focus.
LRESULT TabHook(int code, WPARAM remove, LPARAM lparam) {
  auto* msg = reinterpret_cast<MSG*>(lparam);
  if (code == HC_ACTION && remove == PM_REMOVE && msg->message == WM_KEYDOWN &&
      msg->wParam == VK_TAB) {
    SetFocus(g_next_focus);
    msg->message = WM_NULL;
  }
  return 0;
}

TEST_F(InputTest, MessageHookSeesTabBeforeItIsTyped) {
  const HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 150, 30, 100, 80,
                                 main_, HMENU(2), nullptr, nullptr);
  g_next_focus = child_;
  const HHOOK hook = SetWindowsHookEx(WH_GETMESSAGE, &TabHook, nullptr, nullptr);
  ASSERT_TRUE(hook);
  SetFocus(edit);
  Key(Qt::Key_Tab);
  EXPECT_EQ(TextOf(edit), "");
  EXPECT_EQ(GetFocus(), child_);
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
  SetFocus(edit);
  Key(Qt::Key_Tab);
  EXPECT_EQ(TextOf(edit), "\t");
}

// Moving over a window lets it choose the cursor: its class cursor.
TEST_F(InputTest, MouseMoveAppliesTheClassCursor) {
  const HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 150, 30, 100, 24, main_,
                                 HMENU(2), nullptr, nullptr);
  Pump();
  MoveTo(child_, 3, 3);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  MoveTo(edit, 3, 3);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
}

}  // namespace
}  // namespace plat::test
