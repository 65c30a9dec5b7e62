// Update regions and WM_PAINT: where the queue puts a paint among the other
// messages, which window paints first, what the window filter takes, what
// becomes of a paint nobody validates, and how invalidation spreads; and a
// program's painting showing through its widget.
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"
#include "tests/support/headless.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

// Takes every waiting message (dispatching it) and names it.
Lines Drain(HWND filter = nullptr) {
  Lines taken;
  MSG msg;
  while (PeekMessage(&msg, filter, 0, 0, PM_REMOVE)) {
    taken.push_back(TextOf(msg.hwnd) + " " +
                    (msg.message == WM_PAINT   ? "WM_PAINT"
                     : msg.message == WM_TIMER ? "WM_TIMER"
                                               : "message " + std::to_string(msg.message)));
    DispatchMessage(&msg);
  }
  return taken;
}

class PaintTest : public NoScreenTest {
 protected:
  void TearDown() override {
    for (HWND hwnd : made_)
      DestroyWindow(hwnd);
    NoScreenTest::TearDown();
  }
  HWND Make(const char* name, DWORD style, HWND parent = nullptr, int x = 0, int y = 0) {
    const HWND hwnd = MakeLoggingWindow(name, style, x, y, 100, 100, parent);
    if (!parent) made_.push_back(hwnd);
    return hwnd;
  }

 private:
  std::vector<HWND> made_;
};

TEST_F(PaintTest, PaintComesAfterPostedMessagesAndBeforeTimers) {
  const HWND w = Make("W", WS_POPUP | WS_VISIBLE);
  Drain();
  SetTimer(w, 1, 10, nullptr);
  AdvanceVirtualClock(10);
  InvalidateRect(w, nullptr, TRUE);
  PostMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(Drain(), (Lines{"W message 1024", "W WM_PAINT", "W WM_TIMER"}));
  KillTimer(w, 1);
}

TEST_F(PaintTest, ParentsPaintBeforeTheirChildren) {
  const HWND parent = Make("Parent", WS_POPUP);
  Make("Child", WS_CHILD | WS_VISIBLE, parent, 10, 10);
  ShowWindow(parent, SW_SHOW);
  EXPECT_EQ(Drain(), (Lines{"Parent WM_PAINT", "Child WM_PAINT"}));
  EXPECT_EQ(Drain(), Lines{});  // Painted: nothing more to paint.
}

// A window filter takes that window's paint (and its children's), not the
// others', which stay for later.
TEST_F(PaintTest, WindowFilterTakesOnlyThatWindowsPaint) {
  const HWND a = Make("A", WS_POPUP | WS_VISIBLE);
  const HWND b = Make("B", WS_POPUP | WS_VISIBLE);
  Drain();
  InvalidateRect(a, nullptr, FALSE);
  InvalidateRect(b, nullptr, FALSE);
  EXPECT_EQ(Drain(b), (Lines{"B WM_PAINT"}));
  EXPECT_EQ(Drain(), (Lines{"A WM_PAINT"}));
}

// A loop that takes messages without dispatching them gets each paint once,
// instead of the same one for ever; the region waits for its window.
TEST_F(PaintTest, TakingWithoutDispatchingEnds) {
  const HWND w = Make("W", WS_POPUP | WS_VISIBLE);
  MSG msg;
  int taken = 0;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && taken < 10)
    ++taken;
  EXPECT_EQ(taken, 1);
  EXPECT_TRUE(GetUpdateRect(w, nullptr, FALSE));
  InvalidateRect(w, nullptr, FALSE);  // Anew: it comes again.
  EXPECT_EQ(Drain(), (Lines{"W WM_PAINT"}));
}

LRESULT PaintsNothing(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    WindowLog().push_back("forgot to paint");
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// A procedure that answers WM_PAINT without BeginPaint does not make the
// window paint for ever: the dispatch validates what it left.
TEST_F(PaintTest, APaintNobodyValidatesIsValidatedByTheDispatch) {
  const HWND w = Make("W", WS_POPUP);
  SetWindowLong(w, GWL_WNDPROC, MakeProcToken(&PaintsNothing));
  ShowWindow(w, SW_SHOW);
  Drain();
  EXPECT_EQ(TakeWindowLog(), (Lines{"forgot to paint"}));
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(TakeWindowLog(), (Lines{"forgot to paint"}));
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

TEST_F(PaintTest, InvalidatingReachesTheChildrenUnderItUnlessTheyAreClipped) {
  const HWND parent = Make("Parent", WS_POPUP | WS_VISIBLE);
  const HWND inside = Make("Inside", WS_CHILD | WS_VISIBLE, parent, 10, 10);
  const HWND outside = Make("Outside", WS_CHILD | WS_VISIBLE, parent, 150, 150);
  const HWND clipping = Make("Clipping", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  const HWND clipped = Make("Clipped", WS_CHILD | WS_VISIBLE, clipping, 10, 10);
  Drain();
  const RECT corner{0, 0, 30, 30};
  InvalidateRect(parent, &corner, FALSE);
  RECT bounds;
  ASSERT_TRUE(GetUpdateRect(inside, &bounds, FALSE));
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, 20);  // The corner in the child's coordinates.
  EXPECT_EQ(bounds.bottom, 20);
  EXPECT_FALSE(GetUpdateRect(outside, nullptr, FALSE));
  InvalidateRect(clipping, nullptr, FALSE);
  EXPECT_FALSE(GetUpdateRect(clipped, nullptr, FALSE));
  Drain();
}

// The region is one rectangle: validating a band across it cuts it; a hole
// in the middle leaves it.
TEST_F(PaintTest, ValidatingPartsOfTheRegion) {
  struct Case {
    const char* what;
    RECT validated;
    bool left;
    RECT bounds;
  };
  const Case kCases[] = {
      {"everything", {0, 0, 100, 100}, false, {}},
      {"a band across the top", {0, 0, 100, 40}, true, {0, 40, 100, 100}},
      {"a band down the right", {60, 0, 100, 100}, true, {0, 0, 60, 100}},
      {"a hole", {20, 20, 40, 40}, true, {0, 0, 100, 100}},
  };
  const HWND w = Make("W", WS_POPUP | WS_VISIBLE);
  Drain();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    InvalidateRect(w, nullptr, FALSE);
    ValidateRect(w, &c.validated);
    RECT bounds;
    ASSERT_EQ(GetUpdateRect(w, &bounds, FALSE) != FALSE, c.left);
    if (c.left) {
      EXPECT_EQ(bounds.left, c.bounds.left);
      EXPECT_EQ(bounds.top, c.bounds.top);
      EXPECT_EQ(bounds.right, c.bounds.right);
      EXPECT_EQ(bounds.bottom, c.bounds.bottom);
    }
    ValidateRect(w, nullptr);
  }
}

// Hidden windows get no paint; shown, they and their children do, and a
// hidden child leaves its place to its parent.
TEST_F(PaintTest, ShowingAndHidingPaint) {
  const HWND parent = Make("Parent", WS_POPUP | WS_VISIBLE);
  const HWND child = Make("Child", WS_CHILD, parent, 10, 10);
  Drain();
  InvalidateRect(child, nullptr, FALSE);
  EXPECT_EQ(Drain(), Lines{});
  ShowWindow(child, SW_SHOW);
  EXPECT_EQ(Drain(), (Lines{"Child WM_PAINT"}));
  ShowWindow(child, SW_HIDE);
  RECT bounds;
  ASSERT_TRUE(GetUpdateRect(parent, &bounds, FALSE));
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.right, 100);  // What the child covered, within the parent.
  Drain();
}

// UpdateWindow paints at once, without the queue.
TEST_F(PaintTest, UpdateWindowPaintsAtOnce) {
  const HWND w = Make("W", WS_POPUP | WS_VISIBLE);
  Drain();
  WindowLog().clear();
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(TakeWindowLog({"WM_PAINT"}), (Lines{"W WM_PAINT"}));
  UpdateWindow(w);  // Nothing left to paint.
  EXPECT_EQ(TakeWindowLog({"WM_PAINT"}), Lines{});
}

COLORREF g_fill = RGB(255, 0, 0);

LRESULT Fills(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    const HBRUSH brush = CreateSolidBrush(g_fill);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

using ScreenPaintTest = ScreenTest;

// What a program paints in WM_PAINT is what its widget shows, and shows
// again when it paints anew.
TEST_F(ScreenPaintTest, ProgramPaintingShowsThroughTheWidget) {
  WNDCLASS wc;
  wc.lpfnWndProc = &Fills;
  wc.lpszClassName = "QuilFills";
  ASSERT_NE(RegisterClass(&wc), 0);
  const HWND w = CreateWindow("QuilFills", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 60, 40,
                              nullptr, nullptr, nullptr, nullptr);
  g_fill = RGB(255, 0, 0);
  Pump();
  QImage shown = WidgetOf(w)->grab().toImage();
  EXPECT_EQ(shown.pixelColor(30, 20), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(0, 0, 0));  // The border.
  g_fill = RGB(0, 0, 255);
  InvalidateRect(w, nullptr, FALSE);
  Pump();
  shown = WidgetOf(w)->grab().toImage();
  EXPECT_EQ(shown.pixelColor(30, 20), QColor(0, 0, 255));
  const QImage rendered = quil::test::Render(w);
  EXPECT_EQ(rendered.size(), QSize(58, 38));  // The client area.
  EXPECT_EQ(rendered.pixelColor(10, 10), QColor(0, 0, 255));
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("QuilFills", nullptr));
}

}  // namespace
}  // namespace plat::test
