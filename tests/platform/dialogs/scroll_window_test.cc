// Scrolling: ScrollDC moves what a DC shows and reports the strip it leaves;
// ScrollWindow moves a window's picture, invalidates only the uncovered
// part (and a pending update region with the pixels), and moves the
// children when the whole client area scrolls.
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "platform/platform.h"
#include "tests/platform/dialogs/dialog_fixture.h"

namespace plat::test {
namespace {

constexpr int kSize = 20;

// A window whose paint is a stripe per row: row y gets grey level 10 * y
// (so a pixel says which row it came from), drawn only where asked.
LRESULT StripesProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    for (int y = ps.rcPaint.top; y < ps.rcPaint.bottom; ++y) {
      const BYTE grey = static_cast<BYTE>(10 * y);
      const HBRUSH brush = CreateSolidBrush(RGB(grey, grey, grey));
      const RECT row{ps.rcPaint.left, y, ps.rcPaint.right, y + 1};
      FillRect(dc, &row, brush);
      DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return TRUE;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

class ScrollWindowTest : public NoScreenTest {
 protected:
  void SetUp() override {
    NoScreenTest::SetUp();
    static const bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = &StripesProc;
      wc.lpszClassName = "QuilTestStripes";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    hwnd_ = CreateWindow("QuilTestStripes", "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr,
                         nullptr, nullptr, nullptr);
    UpdateWindow(hwnd_);
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    NoScreenTest::TearDown();
  }
  int Grey(int x, int y) {
    const HDC dc = GetDC(hwnd_);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd_, dc);
    return GetRValue(c);
  }
  HWND hwnd_;
};

TEST_F(ScrollWindowTest, ScrollingMovesThePictureAndInvalidatesOnlyTheUncoveredStrip) {
  struct Case {
    const char* what;
    int dx, dy;
    RECT uncovered;
    int probe_y, grey;  // A moved pixel: where it is now and where it came from.
  };
  const Case kCases[] = {
      {"down 5", 0, 5, {0, 0, kSize, 5}, 12, 70},
      {"up 3", 0, -3, {0, kSize - 3, kSize, kSize}, 4, 70},
      {"right 4", 4, 0, {0, 0, 4, kSize}, 9, 90},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
    ScrollWindow(hwnd_, c.dx, c.dy, nullptr, nullptr);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(hwnd_, &update, FALSE));
    EXPECT_EQ(update.left, c.uncovered.left);
    EXPECT_EQ(update.top, c.uncovered.top);
    EXPECT_EQ(update.right, c.uncovered.right);
    EXPECT_EQ(update.bottom, c.uncovered.bottom);
    EXPECT_EQ(Grey(10, c.probe_y), c.grey);
    ValidateRect(hwnd_, nullptr);
  }
}

TEST_F(ScrollWindowTest, APendingUpdateRegionMovesWithThePixels) {
  const RECT pending{0, 2, kSize, 4};
  InvalidateRect(hwnd_, &pending, FALSE);
  ScrollWindow(hwnd_, 0, 10, nullptr, nullptr);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(hwnd_, &update, FALSE));
  // The old rows 2-4 are now rows 12-14; the top 10 rows are uncovered.
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 14);
}

TEST_F(ScrollWindowTest, ScrollDCReportsTheStripItLeavesAndKeepsOutsideTheRectangle) {
  const HDC dc = GetDC(hwnd_);
  const RECT area{0, 0, 10, kSize};
  RECT left{};
  ASSERT_TRUE(ScrollDC(dc, 0, 4, &area, nullptr, nullptr, &left));
  ReleaseDC(hwnd_, dc);
  EXPECT_EQ(left.left, 0);
  EXPECT_EQ(left.top, 0);
  EXPECT_EQ(left.right, 10);
  EXPECT_EQ(left.bottom, 4);
  EXPECT_EQ(Grey(5, 10), 60);    // Inside: from row 6.
  EXPECT_EQ(Grey(15, 10), 100);  // Outside the rectangle: untouched.
  EXPECT_FALSE(ScrollDC(HDC(), 0, 1, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ScrollWindowTest, ScrollingTheWholeClientAreaMovesTheChildren) {
  const HWND child = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 2, 3, 5, 5, hwnd_, HMENU(1),
                                  nullptr, nullptr);
  ScrollWindow(hwnd_, 4, -2, nullptr, nullptr);
  RECT r;
  GetWindowRect(child, &r);
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  EXPECT_EQ(r.left - origin.x, 6);
  EXPECT_EQ(r.top - origin.y, 1);
  const RECT part{0, 0, 10, 10};
  ScrollWindow(hwnd_, 4, 0, &part, nullptr);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left - origin.x, 6);  // A part scrolled: children stay.
}

}  // namespace
}  // namespace plat::test
