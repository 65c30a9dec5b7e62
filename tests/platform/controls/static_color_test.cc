// Statics, painted through GDI, and WM_CTLCOLOR: each control asks its
// parent with its own kind, and what the parent answers is what shows.
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"
#include "tests/support/headless.h"

namespace plat::test {
namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);

std::uint32_t Pixel(const RenderedWindow& r, int x, int y) {
  return r.pixels[static_cast<std::size_t>(y * r.width + x)] & 0xFFFFFF;
}

constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// A parent that answers WM_CTLCOLOR as the desk does: a grey brush and white
// text for every kind, and writes down the kinds it was asked for.
struct ColorParent {
  ColorParent() {
    WNDCLASS wc;
    wc.lpfnWndProc = &Proc;
    wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "QuilColorParent";
    EXPECT_NE(RegisterClass(&wc), 0);
    brush = CreateSolidBrush(kGrey);
    hwnd = CreateWindow("QuilColorParent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                        nullptr, nullptr, nullptr);
  }
  ~ColorParent() {
    DestroyWindow(hwnd);
    DeleteObject(brush);
    EXPECT_TRUE(UnregisterClass("QuilColorParent", nullptr));
  }

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CTLCOLOR) {
      kinds().push_back(HIWORD(lparam));
      SetTextColor(HDC(wparam), RGB(255, 255, 255));
      SetBkMode(HDC(wparam), TRANSPARENT);
      return brush.value();
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  static std::vector<WORD>& kinds() {
    static std::vector<WORD> k;
    return k;
  }

  HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h) const {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd, HMENU(9),
                        nullptr, nullptr);
  }

  static inline HBRUSH brush;
  HWND hwnd;
};

using StaticTest = NoScreenTest;

// A text static fills itself with the parent's brush and draws its text in
// the parent's colour.
TEST_F(StaticTest, TextOnTheParentsBrushAndColour) {
  ColorParent parent;
  const HWND label = parent.Child("STATIC", "Please Wait", SS_CENTER, 10, 10, 120, 20);
  ColorParent::kinds().clear();
  RenderedWindow r;
  ASSERT_TRUE(RenderWindowPixels(label, &r));
  EXPECT_EQ(ColorParent::kinds(), (std::vector<WORD>{CTLCOLOR_STATIC}));
  EXPECT_EQ(Pixel(r, 1, 1), Rgb(128, 128, 128));
  int white = 0;
  for (std::uint32_t p : r.pixels)
    white += (p & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
  EXPECT_GT(white, 20);  // The text.
}

// The kinds of text alignment put the same text in three places.
TEST_F(StaticTest, AlignmentMovesTheText) {
  LoggingParent parent;
  struct Case {
    const char* what;
    DWORD style;
  };
  const Case kCases[] = {{"left", SS_LEFT}, {"centred", SS_CENTER}, {"right", SS_RIGHT}};
  std::vector<int> lefts;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND label = parent.Child("STATIC", "Text", WS_VISIBLE | c.style, 0, 0, 200, 20, 1);
    StartDrawLog(label);
    RenderedWindow r;
    RenderWindowPixels(label, &r);
    int found = -1;
    for (const DrawCall& call : TakeDrawLog(label)) {
      if (call.op == "DrawText" && call.text == "Text") found = call.rect.left;
    }
    lefts.push_back(found);
    DestroyWindow(label);
  }
  ASSERT_EQ(lefts.size(), 3u);
  EXPECT_EQ(lefts[0], 0);
  EXPECT_GT(lefts[1], lefts[0]);
  EXPECT_GT(lefts[2], lefts[1]);
}

// A frame paints its edge only: what a program drew inside it through
// GetDC is still there after the frame paints again.
TEST_F(StaticTest, FrameKeepsWhatWasDrawnInside) {
  LoggingParent parent;
  const HWND frame = parent.Child("STATIC", "", WS_VISIBLE | SS_BLACKFRAME, 10, 10, 48, 48, 102);
  UpdateWindow(frame);
  const HDC dc = GetDC(frame);
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT inside{10, 10, 38, 38};
  FillRect(dc, &inside, red);
  DeleteObject(red);
  ReleaseDC(frame, dc);
  InvalidateRect(frame, nullptr, TRUE);
  UpdateWindow(frame);
  RenderedWindow r;
  ASSERT_TRUE(RenderWindowPixels(frame, &r));
  EXPECT_EQ(Pixel(r, 20, 20), Rgb(255, 0, 0));
  EXPECT_EQ(Pixel(r, 0, 20), Rgb(0, 0, 0));  // The frame.
}

using ControlColorTest = ScreenTest;

// A parent as the gallery is: its class background is the grey it answers
// WM_CTLCOLOR with, and it paints a picture of its own over that (a red
// band here, a shaded background there).
struct PaintingParent {
  PaintingParent() {
    WNDCLASS wc;
    wc.lpfnWndProc = &Proc;
    wc.hbrBackground = CreateSolidBrush(kGrey);
    wc.lpszClassName = "QuilPaintingParent";
    EXPECT_NE(RegisterClass(&wc), 0);
    class_brush = wc.hbrBackground;
    brush = CreateSolidBrush(kGrey);
    hwnd = CreateWindow("QuilPaintingParent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200,
                        nullptr, nullptr, nullptr, nullptr);
  }
  ~PaintingParent() {
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClass("QuilPaintingParent", nullptr));
    DeleteObject(brush);
    DeleteObject(class_brush);
  }

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_CTLCOLOR:
        SetTextColor(HDC(wparam), RGB(255, 255, 255));
        SetBkColor(HDC(wparam), kGrey);
        return brush.value();
      case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        const RECT band{0, 0, 300, 60};
        FillRect(dc, &band, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
      }
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
  }

  static inline HBRUSH brush;
  HBRUSH class_brush;
  HWND hwnd;
};

// A control whose text sits on its parent shows the parent's picture under
// it when the parent answers with its own background's colour; its text
// and its box or circle still show.
TEST_F(ControlColorTest, OnTheParentsOwnBackgroundTheParentsPictureShowsThrough) {
  PaintingParent parent;
  struct Case {
    const char* what;
    const char* cls;
    DWORD style;
  };
  const Case kCases[] = {
      {"static", "STATIC", SS_LEFT},
      {"check box", "BUTTON", BS_AUTOCHECKBOX},
      {"radio button", "BUTTON", BS_RADIOBUTTON},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND control = CreateWindow(c.cls, "Label", WS_CHILD | WS_VISIBLE | c.style, 10, 40, 150,
                                      40, parent.hwnd, HMENU(9), nullptr, nullptr);
    Pump();
    const QImage image = quil::test::Render(parent.hwnd);
    ASSERT_FALSE(image.isNull());
    // Far from the text, the upper half is the parent's red, the lower its grey.
    EXPECT_EQ(image.pixelColor(150, 45), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(150, 75), QColor(128, 128, 128));
    int white = 0;
    for (int y = 40; y < 80; ++y) {
      for (int x = 10; x < 160; ++x)
        white += image.pixelColor(x, y) == QColor(255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(white, 20);  // The text.
    DestroyWindow(control);
  }
}

// Each control asks with its own kind as it paints, and shows the brush.
TEST_F(ControlColorTest, ControlsAskWithTheirKindAndShowTheBrush) {
  ColorParent parent;
  struct Case {
    const char* what;
    const char* cls;
    DWORD style;
    WORD kind;
  };
  const Case kCases[] = {
      {"edit", "EDIT", ES_AUTOHSCROLL, CTLCOLOR_EDIT},
      {"list box", "LISTBOX", 0, CTLCOLOR_LISTBOX},
      {"radio button", "BUTTON", BS_RADIOBUTTON, CTLCOLOR_BTN},
      {"check box", "BUTTON", BS_AUTOCHECKBOX, CTLCOLOR_BTN},
      {"static", "STATIC", SS_LEFT, CTLCOLOR_STATIC},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND control = parent.Child(c.cls, "", c.style, 10, 10, 100, 40);
    Pump();
    ColorParent::kinds().clear();
    InvalidateRect(control, nullptr, TRUE);
    const QImage image = quil::test::Render(control);
    ASSERT_FALSE(image.isNull());
    ASSERT_FALSE(ColorParent::kinds().empty());
    EXPECT_EQ(ColorParent::kinds().front(), c.kind);
    // Far from any text or frame, the control shows the parent's grey.
    EXPECT_EQ(image.pixelColor(image.width() - 10, image.height() - 10), QColor(128, 128, 128));
    DestroyWindow(control);
  }
}

}  // namespace
}  // namespace plat::test
