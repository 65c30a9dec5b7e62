// The focus, the mouse capture and the cursor: their messages and rules,
// and the screen following them.
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

class FocusTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    main_ = MakeLoggingWindow("Main", WS_VISIBLE | WS_POPUP, 0, 0, 300, 200);
    a_ = MakeLoggingWindow("A", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, main_);
    b_ = MakeLoggingWindow("B", WS_CHILD | WS_VISIBLE, 150, 10, 100, 80, main_);
    Pump();
    WindowLog().clear();
  }
  void TearDown() override {
    DestroyWindow(main_);
    ScreenTest::TearDown();
  }

  HWND main_;
  HWND a_;
  HWND b_;
};

LONG g_previous = 0;

LRESULT ReportFocusDuringKill(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KILLFOCUS) {
    WindowLog().push_back("while killing, focus is " + TextOf(GetFocus()));
  }
  return CallWindowProc(g_previous, hwnd, message, wparam, lparam);
}

TEST_F(FocusTest, SetFocusKillsThenSetsAndReturnsThePrevious) {
  EXPECT_EQ(SetFocus(a_), HWND());
  EXPECT_EQ(SetFocus(b_), a_);
  EXPECT_EQ(SetFocus(b_), b_);  // No change, no messages.
  EXPECT_EQ(TakeWindowLog({"WM_SETFOCUS", "WM_KILLFOCUS"}),
            (Lines{"A WM_SETFOCUS ", "A WM_KILLFOCUS B", "B WM_SETFOCUS A"}));
  EXPECT_EQ(GetFocus(), b_);
  EXPECT_EQ(QApplication::focusWidget(), KeyWidgetOf(b_));
}

// While the old window hears WM_KILLFOCUS, GetFocus already names the new.
TEST_F(FocusTest, GetFocusNamesTheNewWindowDuringKillFocus) {
  SetFocus(a_);
  g_previous = SetWindowLong(a_, GWL_WNDPROC, MakeProcToken(&ReportFocusDuringKill));
  WindowLog().clear();
  SetFocus(b_);
  EXPECT_EQ(TakeWindowLog({"while"}), (Lines{"while killing, focus is B"}));
  SetWindowLong(a_, GWL_WNDPROC, g_previous);
}

// A focused window that goes away gives the focus up: hidden or destroyed to
// its parent, disabled to nobody.
TEST_F(FocusTest, FocusLeavesWindowsThatGo) {
  struct Case {
    const char* what;
    void (*act)(HWND);
    bool to_parent;
  };
  const Case kCases[] = {
      {"hidden", [](HWND h) { ShowWindow(h, SW_HIDE); }, true},
      {"disabled", [](HWND h) { EnableWindow(h, FALSE); }, false},
      {"destroyed", [](HWND h) { DestroyWindow(h); }, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND w = MakeLoggingWindow("W", WS_CHILD | WS_VISIBLE, 0, 100, 50, 50, main_);
    SetFocus(w);
    c.act(w);
    EXPECT_EQ(GetFocus(), c.to_parent ? main_ : HWND());
    if (IsWindow(w)) DestroyWindow(w);
    SetFocus(nullptr);
  }
}

TEST_F(FocusTest, KeysGoToTheFocusWhereverTheyLand) {
  SetFocus(b_);
  Pump();
  WindowLog().clear();
  // The key arrives at A's widget, as if the screen delivered it there.
  QTest::keyClick(KeyWidgetOf(a_), Qt::Key_X);
  Pump();
  EXPECT_EQ(TakeWindowLog({"WM_CHAR"}), (Lines{"B WM_CHAR 0078"}));
}

// While a window holds the capture, the mouse is its, in its coordinates,
// wherever the pointer is.
TEST_F(FocusTest, CaptureTakesTheMouseWhereverItIs) {
  EXPECT_EQ(SetCapture(a_), HWND());
  EXPECT_EQ(GetCapture(), a_);
  MoveTo(b_, 5, 5);
  EXPECT_EQ(TakeWindowLog({"WM_MOUSEMOVE"}), (Lines{"A WM_MOUSEMOVE 0000 145,5"}));
  Press(main_, 2, 3);
  EXPECT_EQ(TakeWindowLog({"WM_LBUTTONDOWN"}), (Lines{"A WM_LBUTTONDOWN 0001 -8,-7"}));
  Release(main_, 2, 3);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), HWND());
  MoveTo(b_, 6, 6);
  EXPECT_EQ(TakeWindowLog({"WM_MOUSEMOVE"}), (Lines{"B WM_MOUSEMOVE 0000 6,6"}));
}

TEST_F(FocusTest, HidingOrDisablingReleasesTheCapture) {
  SetCapture(a_);
  ShowWindow(a_, SW_HIDE);
  EXPECT_EQ(GetCapture(), HWND());
  SetCapture(b_);
  EnableWindow(b_, FALSE);
  EXPECT_EQ(GetCapture(), HWND());
  SetCapture(main_);
  DestroyWindow(b_);
  EXPECT_EQ(GetCapture(), main_);  // Only a capture inside the window goes with it.
  ReleaseCapture();
}

using CursorTest = ScreenTest;

// The cursor is the screen's at once, shown or hidden by the display count.
TEST_F(CursorTest, CursorShapesReachTheScreen) {
  struct Case {
    LPCSTR id;
    Qt::CursorShape shape;
  };
  const Case kCases[] = {
      {IDC_WAIT, Qt::WaitCursor},      {IDC_ARROW, Qt::ArrowCursor},
      {IDC_IBEAM, Qt::IBeamCursor},    {IDC_SIZEWE, Qt::SizeHorCursor},
      {IDC_SIZENS, Qt::SizeVerCursor}, {IDC_CROSS, Qt::CrossCursor},
  };
  const HCURSOR before = GetCursor();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shape);
    SetCursor(LoadCursor(nullptr, c.id));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.shape);
  }
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const int shown = ShowCursor(TRUE);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  while (ShowCursor(FALSE) >= 0) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  while (ShowCursor(TRUE) < shown - 1) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetCursor(before);
}

}  // namespace
}  // namespace plat::test
