// Buttons: what a click does to each kind (only automatic ones change their
// check), radio groups, pressing with the mouse and with Space, BM_ state,
// and the owner-drawn button's WM_DRAWITEM sequence.
#include <algorithm>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

LRESULT Check(HWND button) {
  return SendMessage(button, BM_GETCHECK, 0, 0);
}

class ButtonTest : public ParentTest<NoScreenTest> {
 protected:
  HWND Make(DWORD style, WORD id, int y = 10, const char* text = "B") {
    return parent().Child("BUTTON", text, WS_VISIBLE | style, 10, y, 80, 20, id);
  }
};

// A click is BN_CLICKED for every kind; the automatic kinds change their
// check first, the plain ones leave it to the program.
TEST_F(ButtonTest, ClickChangesOnlyAutomaticButtons) {
  struct Case {
    const char* what;
    DWORD style;
    LRESULT after_one;
    LRESULT after_two;
  };
  const Case kCases[] = {
      {"push button", BS_PUSHBUTTON, 0, 0},
      {"check box", BS_CHECKBOX, 0, 0},
      {"automatic check box", BS_AUTOCHECKBOX, 1, 0},
      {"three states", BS_AUTO3STATE, 1, 2},
      {"radio button", BS_RADIOBUTTON, 0, 0},
      {"automatic radio button", BS_AUTORADIOBUTTON, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND button = Make(c.style, 50);
    parent().Take();
    SendMessage(button, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(button), c.after_one);
    SendMessage(button, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(button), c.after_two);
    EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 50 BN_CLICKED", "WM_COMMAND 50 BN_CLICKED"}));
    DestroyWindow(button);
  }
}

// An automatic radio button clears the other automatic ones of its group:
// from the last WS_GROUP sibling up to the next one.
TEST_F(ButtonTest, AutomaticRadioButtonsExcludeWithinTheirGroup) {
  const HWND a = Make(BS_AUTORADIOBUTTON | WS_GROUP, 101, 10);
  const HWND b = Make(BS_AUTORADIOBUTTON, 102, 30);
  const HWND plain = Make(BS_RADIOBUTTON, 103, 50);
  const HWND c = Make(BS_AUTORADIOBUTTON | WS_GROUP, 104, 70);  // The next group.
  SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(plain, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(c, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(a), 0);
  EXPECT_EQ(Check(b), 1);
  EXPECT_EQ(Check(plain), 1);  // Not automatic: the program's to clear.
  EXPECT_EQ(Check(c), 1);
}

TEST_F(ButtonTest, CheckAndStateMessages) {
  const HWND box = Make(BS_CHECKBOX, 60);
  const HWND push = Make(BS_PUSHBUTTON, 61, 40);
  SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(Check(box), BST_CHECKED);
  SendMessage(box, BM_SETCHECK, BST_INDETERMINATE, 0);  // Two states only.
  EXPECT_EQ(Check(box), BST_CHECKED);
  SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(Check(push), 0);
  SendMessage(push, BM_SETSTATE, TRUE, 0);
  SetFocus(push);
  EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
  SendMessage(push, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0), BST_FOCUS);
  EXPECT_EQ(SendMessage(box, BM_GETSTATE, 0, 0), BST_CHECKED);
}

// Space pressed and released clicks; a repeat of the key while it is down
// does not click again.
TEST_F(ButtonTest, SpaceClicksOnRelease) {
  const HWND button = Make(BS_AUTOCHECKBOX, 70);
  parent().Take();
  SendMessage(button, WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  SendMessage(button, WM_KEYDOWN, VK_SPACE, static_cast<LPARAM>(KF_REPEAT | 1));
  EXPECT_EQ(parent().Take(), Lines{});
  SendMessage(button, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(KF_UP | KF_REPEAT | 1));
  EXPECT_EQ(Check(button), 1);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 70 BN_CLICKED"}));
}

// The mouse: a release outside the button after a press inside is no click.
TEST_F(ButtonTest, ReleasingOutsideIsNoClick) {
  const HWND button = Make(BS_PUSHBUTTON, 80);
  parent().Take();
  SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), button);
  EXPECT_EQ(GetFocus(), button);
  SendMessage(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
  EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
  EXPECT_EQ(GetCapture(), HWND());
  EXPECT_EQ(parent().Take(), Lines{});
  // Back inside before the release, it is one.
  SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessage(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
  SendMessage(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
  SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 80 BN_CLICKED"}));
}

TEST_F(ButtonTest, DoubleClickIsReportedByRadioAndOwnerDrawnButtons) {
  struct Case {
    DWORD style;
    Lines log;
  };
  const Case kCases[] = {
      {BS_RADIOBUTTON, {"WM_COMMAND 90 BN_DOUBLECLICKED"}},
      {BS_PUSHBUTTON, {"WM_COMMAND 90 BN_CLICKED"}},  // A second press.
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.style);
    const HWND button = Make(c.style, 90);
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    parent().Take();
    SendMessage(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(parent().Take(), c.log);
    DestroyWindow(button);
  }
}

// The owner hears each change of an owner-drawn button as it happens, with
// the state after it: focus, press, release, then the click.
TEST_F(ButtonTest, OwnerDrawnButtonDrawsEachChange) {
  const HWND button = Make(BS_OWNERDRAW, 23);
  UpdateWindow(button);
  EXPECT_EQ(parent().Take(), (Lines{"WM_DRAWITEM 23 ODA_DRAWENTIRE"}));
  SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(parent().Take(),
            (Lines{"WM_DRAWITEM 23 ODA_FOCUS ODS_FOCUS",
                   "WM_DRAWITEM 23 ODA_SELECT ODS_SELECTED ODS_FOCUS",
                   "WM_DRAWITEM 23 ODA_SELECT ODS_FOCUS", "WM_COMMAND 23 BN_CLICKED"}));
  SetFocus(nullptr);
  EXPECT_EQ(parent().Take(), (Lines{"WM_DRAWITEM 23 ODA_FOCUS"}));
  EnableWindow(button, FALSE);
  UpdateWindow(button);
  EXPECT_EQ(parent().Take(), (Lines{"WM_DRAWITEM 23 ODA_DRAWENTIRE ODS_DISABLED"}));
}

using ButtonScreenTest = ParentTest<ScreenTest>;

// On the screen the widget shows the button's state, and a click made with
// the mouse comes through the procedure like any other.
TEST_F(ButtonScreenTest, MouseClickThroughTheScreen) {
  const HWND button =
      parent().Child("BUTTON", "&Save", WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 80, 20, 40);
  Pump();
  parent().Take();
  Press(button, 5, 5);
  auto* widget = qobject_cast<QAbstractButton*>(WidgetOf(button));
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isDown());
  Release(button, 5, 5);
  EXPECT_FALSE(widget->isDown());
  EXPECT_TRUE(widget->isChecked());
  EXPECT_EQ(Check(button), 1);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 40 BN_CLICKED"}));
  EXPECT_TRUE(widget->shortcut().isEmpty());  // "&Save" is no Qt shortcut.
}

// The owner's drawing (through the DC of WM_DRAWITEM) is what the button
// shows.
TEST_F(ButtonScreenTest, OwnerDrawingShowsOnTheScreen) {
  WNDCLASS wc;
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_DRAWITEM) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const HBRUSH red =
          CreateSolidBrush((item->itemState & ODS_SELECTED) != 0 ? RGB(0, 0, 255) : RGB(255, 0, 0));
      FillRect(item->hDC, &item->rcItem, red);
      DeleteObject(red);
      return TRUE;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
  };
  wc.lpszClassName = "QuilOwnerOfDrawnButton";
  ASSERT_NE(RegisterClass(&wc), 0);
  const HWND owner = CreateWindow("QuilOwnerOfDrawnButton", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                                  100, 100, nullptr, nullptr, nullptr, nullptr);
  const HWND button = CreateWindow("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 32,
                                   32, owner, HMENU(23), nullptr, nullptr);
  Pump();
  const QImage before = WidgetOf(button)->grab().toImage();
  EXPECT_EQ(before.pixelColor(16, 16), QColor(255, 0, 0));
  Press(button, 5, 5);
  const QImage pressed = WidgetOf(button)->grab().toImage();
  EXPECT_EQ(pressed.pixelColor(16, 16), QColor(0, 0, 255));
  Release(button, 5, 5);
  DestroyWindow(owner);
  EXPECT_TRUE(UnregisterClass("QuilOwnerOfDrawnButton", nullptr));
}

// A group box's frame runs along the middle of its title, broken where the
// title is, so a control placed just below the title's line (as dialog
// templates place them) is clear of it.
TEST_F(ButtonScreenTest, AGroupBoxFrameRunsThroughTheMiddleOfItsTitle) {
  const HWND group =
      parent().Child("BUTTON", "&Output", WS_VISIBLE | BS_GROUPBOX, 10, 10, 160, 80, 60);
  Pump();
  const QImage image = WidgetOf(group)->grab().toImage();
  TEXTMETRIC metrics;
  const HDC dc = GetDC(group);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(dc, &metrics);
  ReleaseDC(group, dc);
  const QColor ground = image.pixelColor(80, 60);  // Inside, under nothing.
  // The first row that is not the background, at the right (clear of the title).
  int line = -1;
  for (int y = 0; y < image.height() && line < 0; ++y) {
    if (image.pixelColor(140, y) != ground) line = y;
  }
  EXPECT_GE(line, metrics.tmHeight / 2 - 2);
  EXPECT_LE(line, metrics.tmHeight / 2 + 2);
  // Below the title the inside is clear all along.
  for (int y = metrics.tmHeight + 1; y < metrics.tmHeight + 6; ++y) {
    SCOPED_TRACE(y);
    for (int x = 4; x < 150; x += 7)
      EXPECT_EQ(image.pixelColor(x, y), ground) << x;
  }
  // The title breaks the line: on the line's row under the title, the
  // background or the title's own pixels, never a whole run of the line.
  int run = 0, longest = 0;
  for (int x = 12; x < 40; ++x) {
    run = image.pixelColor(x, line) == image.pixelColor(140, line) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 10);
}

}  // namespace
}  // namespace plat::test
