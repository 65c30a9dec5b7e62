// Window scroll bars (shown by their range, moved by the program only),
// the scroll-bar control, beeps, the clipboard on the screen and the
// three-dimensional look's registrations.
#include <cstdint>
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "platform/qt/qt_peer.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

QScrollBar* VerticalBarOf(HWND hwnd) {
  for (QScrollBar* bar : WidgetOf(hwnd)->findChildren<QScrollBar*>()) {
    if (bar->orientation() == Qt::Vertical) return bar;
  }
  return nullptr;
}

using ScrollBarTest = ScreenTest;

// An empty range hides a window's bar and gives its place to the client
// area, which the window hears as WM_SIZE.
TEST_F(ScrollBarTest, RangeShowsAndHidesTheWindowsBar) {
  const HWND w = MakeLoggingWindow("W", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 100);
  Pump();
  RECT client;
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  EXPECT_EQ(GetWindowLong(w, GWL_STYLE) & static_cast<LONG>(WS_VSCROLL), 0);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_FALSE(VerticalBarOf(w)->isVisible());
  SetScrollRange(w, SB_VERT, 0, 10, TRUE);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 200 - 17);
  EXPECT_TRUE(VerticalBarOf(w)->isVisible());
  EXPECT_EQ(SetScrollPos(w, SB_VERT, 99, TRUE), 0);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);  // Clamped to the range.
  EXPECT_EQ(VerticalBarOf(w)->value(), 10);
  DestroyWindow(w);
}

// Clicking the bar tells the window what was asked; the thumb stays where
// the program puts it.
TEST_F(ScrollBarTest, ClickingTheBarAsksTheWindow) {
  const HWND w = MakeLoggingWindow("W", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 100);
  SetScrollRange(w, SB_VERT, 0, 10, TRUE);
  SetScrollPos(w, SB_VERT, 5, TRUE);
  Pump();
  WindowLog().clear();
  QScrollBar* bar = VerticalBarOf(w);
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                    QPoint(bar->width() / 2, bar->height() - 3));
  Pump();
  EXPECT_EQ(TakeWindowLog({"WM_VSCROLL"}),
            (Lines{"W WM_VSCROLL 0001 0,0", "W WM_VSCROLL 0008 0,0"}));
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);
  EXPECT_EQ(bar->value(), 5);
  DestroyWindow(w);
}

// The scroll-bar control keeps its range as SB_CTL; its keys tell its
// parent, with the control in lParam's high word.
TEST_F(ScrollBarTest, ScrollBarControlTellsItsParent) {
  const HWND parent = MakeLoggingWindow("P", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  const HWND bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 80,
                                parent, HMENU(5), nullptr, nullptr);
  SetScrollRange(bar, SB_CTL, 0, 20, TRUE);
  SetScrollPos(bar, SB_CTL, 7, TRUE);
  Pump();
  WindowLog().clear();
  SendMessage(bar, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(
      TakeWindowLog({"WM_VSCROLL"}),
      (Lines{"P WM_VSCROLL 0001 0," + std::to_string(static_cast<std::int16_t>(bar.value()))}));
  auto* widget = qobject_cast<QScrollBar*>(WidgetOf(bar));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->maximum(), 20);
  EXPECT_EQ(widget->value(), 7);
  DestroyWindow(parent);
}

using ScreenServicesTest = ScreenTest;

TEST_F(ScreenServicesTest, BeepsGoToTheHook) {
  std::vector<UINT> beeps;
  SetBeepHook([&beeps](UINT type) { beeps.push_back(type); });
  MessageBeep(0);
  MessageBeep(MB_ICONSTOP);
  SetBeepHook({});
  MessageBeep(0);  // Headless and without a hook: nothing to hear.
  EXPECT_EQ(beeps, (std::vector<UINT>{0, MB_ICONSTOP}));
}

// Edits copy to and paste from the screen's clipboard, in the programs'
// character set.
TEST_F(ScreenServicesTest, EditsShareTheScreensClipboard) {
  const HWND parent = MakeLoggingWindow("P", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  const HWND edit = CreateWindow("EDIT", "Caf\xE9", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                 150, 24, parent, HMENU(1), nullptr, nullptr);
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 4));
  SendMessage(edit, WM_COPY, 0, 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Caf\xC3\xA9"));
  QGuiApplication::clipboard()->setText(QString::fromUtf8("na\xC3\xAFve"));
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 4));
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), "na\xEFve");
  DestroyWindow(parent);
}

TEST(Ctl3dTest, RegistrationsAreKeptPerInstance) {
  const HINSTANCE desk(7);
  EXPECT_FALSE(Ctl3dAutoSubclass(desk));  // Not registered yet.
  EXPECT_TRUE(Ctl3dRegister(desk));
  EXPECT_TRUE(Ctl3dEnabled());
  EXPECT_TRUE(Ctl3dAutoSubclass(desk));
  EXPECT_TRUE(Ctl3dUnregister(desk));
  EXPECT_FALSE(Ctl3dUnregister(desk));
  EXPECT_FALSE(Ctl3dEnabled());
}

}  // namespace
}  // namespace plat::test
