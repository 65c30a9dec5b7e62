// Where windows are on the Qt screen: a child's widget at exactly the
// position and size CreateWindow and MoveWindow give, a top-level window's
// client area the window less the original's frame, coordinate conversion,
// z-order, and the system metrics programs lay out by.
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/qt/qt_peer.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using GeometryTest = ScreenTest;

QRect ClientWidgetRect(HWND hwnd) {
  const QtPeer* peer = PeerOf(hwnd);
  return QRect(peer->ClientOffset(), peer->ChildParent()->size());
}

// Children of every kind sit where they were made, to the pixel; a move
// takes the widget along.
TEST_F(GeometryTest, ChildWidgetsSitAtTheirExactRectangles) {
  const HWND main = MakeLoggingWindow("Main", WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 640, 480);
  struct Case {
    const char* what;
    const char* cls;
    DWORD style;
    QRect rect;
  };
  const Case kCases[] = {
      {"owner-drawn button", "BUTTON", BS_OWNERDRAW, QRect(114, 4, 32, 32)},
      {"edit", "EDIT", WS_BORDER, QRect(249, 8, 85, 24)},
      {"multi-line edit", "EDIT", WS_BORDER | ES_MULTILINE | WS_VSCROLL | WS_HSCROLL,
       QRect(464, 189, 158, 119)},
      {"list box", "LISTBOX", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT,
       QRect(285, 189, 129, 119)},
      {"push button", "BUTTON", BS_PUSHBUTTON, QRect(544, 424, 89, 32)},
      {"radio button", "BUTTON", BS_RADIOBUTTON, QRect(337, 341, 86, 26)},
      {"status line", "EDIT", ES_READONLY, QRect(225, 400, 235, 22)},
      {"program window", "QuilTestWindow", WS_BORDER, QRect(0, 42, 637, 125)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND child = CreateWindow(c.cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | c.style,
                                    c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height(), main,
                                    HMENU(30), nullptr, nullptr);
    ASSERT_TRUE(child);
    QWidget* widget = WidgetOf(child);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), c.rect);
    EXPECT_EQ(widget->parentWidget(), PeerOf(main)->ChildParent());
    MoveWindow(child, 7, 9, 50, 40, TRUE);
    EXPECT_EQ(widget->geometry(), QRect(7, 9, 50, 40));
    DestroyWindow(child);
  }
  DestroyWindow(main);
}

// The client area is the window less the frame, caption and scroll bars of
// the original's metrics; a top-level widget is that client area (the
// window manager draws the rest) at its place on the screen.
TEST_F(GeometryTest, ClientAreaIsTheWindowLessTheOriginalsFrame) {
  struct Case {
    const char* what;
    DWORD style;
    RECT insets;  // left, top, right, bottom
  };
  const Case kCases[] = {
      {"caption", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, {1, 20, 1, 1}},
      {"sizing frame", WS_OVERLAPPEDWINDOW, {4, 23, 4, 4}},
      {"dialog frame", WS_POPUP | WS_DLGFRAME, {4, 4, 4, 4}},
      {"border", WS_POPUP | WS_BORDER, {1, 1, 1, 1}},
      {"scroll bars", WS_POPUP | WS_VSCROLL | WS_HSCROLL, {0, 0, 17, 17}},
      {"none", WS_POPUP, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND hwnd = MakeLoggingWindow("W", c.style | WS_VISIBLE, 30, 40, 400, 300);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 400 - c.insets.left - c.insets.right);
    EXPECT_EQ(client.bottom, 300 - c.insets.top - c.insets.bottom);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    EXPECT_EQ(origin.x, 30 + c.insets.left);
    EXPECT_EQ(origin.y, 40 + c.insets.top);
    EXPECT_EQ(ClientWidgetRect(hwnd).size(), QSize(client.right, client.bottom));
    if ((c.style & WS_CAPTION) == WS_CAPTION) {
      EXPECT_EQ(WidgetOf(hwnd)->geometry().topLeft(), QPoint(origin.x, origin.y));
    }
    DestroyWindow(hwnd);
  }
}

// A captioned window's frame has the buttons its style asks for and no
// others: no close button without a system menu, no maximize button
// without WS_MAXIMIZEBOX.
TEST_F(GeometryTest, AFrameHasTheButtonsItsStyleAsksFor) {
  struct Case {
    const char* what;
    DWORD style;
    bool close, minimize, maximize;
  };
  const Case kCases[] = {
      {"caption only", WS_CAPTION, false, false, false},
      {"system menu and minimize", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true, true, false},
      {"overlapped window", WS_OVERLAPPEDWINDOW, true, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND hwnd = MakeLoggingWindow("W", c.style | WS_VISIBLE, 30, 40, 300, 200);
    const Qt::WindowFlags flags = WidgetOf(hwnd)->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close);
    EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.close);
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimize);
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximize);
    DestroyWindow(hwnd);
  }
}

// The main window of the desk: 640 x 480 with a caption keeps every control
// of its table inside the client area.
TEST_F(GeometryTest, TheDesksMainWindowHoldsItsLowestControls) {
  const HWND main = MakeLoggingWindow("Main", WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                      0, 0, 640, 480);
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 638);
  EXPECT_EQ(client.bottom, 459);
  EXPECT_GE(client.bottom, 424 + 32);  // The buttons along the bottom.
  EXPECT_GE(client.right, 544 + 89);
  DestroyWindow(main);
}

TEST_F(GeometryTest, PointsConvertBetweenClientAndScreen) {
  const HWND main = MakeLoggingWindow("Main", WS_VISIBLE | WS_CAPTION, 100, 50, 300, 200);
  const HWND child =
      MakeLoggingWindow("Child", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 100, main);
  POINT p{3, 4};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 100 + 1 + 10 + 1 + 3);
  EXPECT_EQ(p.y, 50 + 20 + 20 + 1 + 4);
  ScreenToClient(main, &p);
  EXPECT_EQ(p.x, 10 + 1 + 3);
  EXPECT_EQ(p.y, 20 + 1 + 4);
  POINT screen{100 + 1 + 10 + 1 + 3, 50 + 20 + 20 + 1 + 4};
  EXPECT_EQ(WindowFromPoint(screen), child);
  EXPECT_EQ(ChildWindowFromPoint(main, POINT{15, 25}), child);
  EXPECT_EQ(ChildWindowFromPoint(main, POINT{200, 150}), main);
  EXPECT_EQ(ChildWindowFromPoint(main, POINT{-5, 5}), HWND());
  DestroyWindow(main);
}

// The first child is on top, as the original orders them; SetWindowPos
// moves one and its widget with it.
TEST_F(GeometryTest, ZOrderOfChildrenAndTheirWidgets) {
  const HWND main = MakeLoggingWindow("Main", WS_VISIBLE | WS_POPUP, 0, 0, 200, 200);
  const HWND first = MakeLoggingWindow("First", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, main);
  const HWND second = MakeLoggingWindow("Second", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, main);
  QWidget* client = PeerOf(main)->ChildParent();
  const auto top_at = [client](int x, int y) {
    QWidget* w = client->childAt(x, y);
    while (w != nullptr && w->parentWidget() != client)
      w = w->parentWidget();
    return w;
  };
  EXPECT_EQ(top_at(75, 75), WidgetOf(first));
  EXPECT_EQ(WindowFromPoint(POINT{75, 75}), first);
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(top_at(75, 75), WidgetOf(second));
  EXPECT_EQ(WindowFromPoint(POINT{75, 75}), second);
  SetWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(top_at(75, 75), WidgetOf(first));
  SetWindowPos(second, nullptr, 120, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(WidgetOf(second)->geometry(), QRect(120, 0, 100, 100));
  DestroyWindow(main);
}

TEST_F(GeometryTest, SystemMetricsAreTheOriginalsAndTheScreensSize) {
  struct Case {
    int index;
    int value;
  };
  const Case kCases[] = {
      {SM_CYCAPTION, 20},   {SM_CXBORDER, 1},   {SM_CXDLGFRAME, 4}, {SM_CXFRAME, 4},
      {SM_CXVSCROLL, 17},   {SM_CYHSCROLL, 17}, {SM_CXICON, 32},    {SM_CYMENU, 18},
      {SM_MOUSEPRESENT, 1}, {SM_DEBUG, 0},      {999, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GetSystemMetrics(c.index), c.value);
  }
  EXPECT_GE(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_GE(GetSystemMetrics(SM_CYSCREEN), 480);
}

// A window that is never shown never gets a widget.
TEST_F(GeometryTest, HiddenWindowsHaveNoWidget) {
  const HWND hidden = MakeLoggingWindow("Hidden", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  const HWND child = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, hidden, HMENU(1),
                                  nullptr, nullptr);
  EXPECT_EQ(PeerOf(hidden), nullptr);
  EXPECT_TRUE(IsWindowVisible(child) == FALSE);
  SendMessage(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("works without one"));
  EXPECT_EQ(TextOf(child), "works without one");
  ShowWindow(hidden, SW_SHOW);
  ASSERT_NE(PeerOf(child), nullptr);
  EXPECT_TRUE(PeerOf(child)->widget()->isVisible());
  DestroyWindow(hidden);
}

}  // namespace
}  // namespace plat::test
