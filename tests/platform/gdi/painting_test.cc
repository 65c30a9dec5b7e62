// Painting windows: BeginPaint erases and clips to the update region and
// empties it, GetDC and the owner-draw DC draw into the window's image, the
// widget side hears what changed, and a window renders with its visible
// children, whether or not it was ever shown.
#include <QBrush>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "platform/gdi/paint_bridge.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/headless.h"

namespace quil::test {
namespace {

// Follows a window's pixels from an invalid rectangle to the image that the widget side shows.
// Invalidate marks an area, Render makes the window paint what is pending and returns the picture,
// and TestWindow keeps the messages and the last PAINTSTRUCT for inspection. A new window starts
// with everything to be painted, so tests about a later change render once first to clear that.
// RecordingHost listens on the widget side, and its list is emptied after the first render for the
// same reason.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;

// A null rectangle stands for the whole window. With erase false, the next BeginPaint sends no
// WM_ERASEBKGND.
void Invalidate(HWND hwnd, const RECT* rect, bool erase = true) {
  plat::PaintHost().Invalidate(hwnd, rect, erase);
}

bool HasUpdate(HWND hwnd) {
  RECT bounds;
  bool erase = false;
  // The answer is whether anything is left to paint. The bounds and the erase flag are needed for
  // the call and then dropped.
  return plat::PaintHost().GetUpdate(hwnd, &bounds, &erase);
}

// The rectangle is far larger than the windows used here, so any pixel that does not turn black
// was protected by clipping.
void FillBlack(HDC dc, const PAINTSTRUCT&) {
  const RECT all{0, 0, 1000, 1000};
  FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
}

// Right and bottom are exclusive, as in GDI rectangles.
bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Records what the widget side would be told.
class RecordingHost : public plat::PaintHost {
 public:
  // The host registers its own address, so it has to outlive the windows that report to it. Tests
  // declare it before the window, and reverse destruction then removes the window first.
  RecordingHost() { plat::AttachPaintHost(this); }
  ~RecordingHost() override { plat::AttachPaintHost(nullptr); }
  // A copy would not be the registered object, and its destructor would detach the original.
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;
  void ImageChanged(HWND hwnd, const RECT& rect) override { changes.push_back({hwnd, rect}); }
  struct Change {
    HWND hwnd;
    RECT rect;
  };
  std::vector<Change> changes;
};

TEST(GdiPaintingTest, FirstRenderErasesAndPaintsTheWholeWindow) {
  TestWindow window(20, 10, nullptr);
  const QImage image = Render(window.hwnd());
  ASSERT_EQ(image.size(), QSize(20, 10));
  std::vector<UINT> painting;
  // Other messages may arrive during a render, so just these two are compared for order.
  for (UINT m : window.messages()) {
    if (m == WM_ERASEBKGND || m == WM_PAINT) painting.push_back(m);
  }
  EXPECT_EQ(painting, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}))
      << "WM_ERASEBKGND comes from inside BeginPaint";
  const PAINTSTRUCT& paint = window.last_paint();
  EXPECT_EQ(window.last_erase_dc(), paint.hdc) << "the erase uses the paint DC";
  EXPECT_EQ(paint.rcPaint.right, 20);
  EXPECT_EQ(paint.rcPaint.bottom, 10);
  EXPECT_FALSE(paint.fErase) << "the background was erased";
  EXPECT_FALSE(HasUpdate(window.hwnd())) << "BeginPaint emptied the update region";
  EXPECT_EQ(image.pixel(5, 5), kWhite);
  // Remembers where the second render begins in the message list, so the first WM_PAINT is not
  // counted again.
  const std::size_t seen = window.messages().size();
  Render(window.hwnd());
  for (std::size_t i = seen; i < window.messages().size(); ++i) {
    EXPECT_NE(window.messages()[i], static_cast<UINT>(WM_PAINT)) << "nothing to paint again";
  }
}

TEST(GdiPaintingTest, PaintingIsClippedToTheUpdateRectangle) {
  struct Case {
    const char* what;
    RECT update;
  };
  // The last rectangle reaches past the 12 x 8 window and must be cut to (10,6)-(12,8), both in
  // rcPaint and in the pixels.
  for (const Case& c : {Case{"a band", RECT{0, 2, 12, 4}}, Case{"a corner", RECT{8, 5, 12, 8}},
                        Case{"beyond the client area", RECT{10, 6, 40, 40}}}) {
    SCOPED_TRACE(c.what);
    TestWindow window(12, 8, nullptr, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // Uses up the initial update of the whole window. Otherwise the small rectangle would merely
    // join it and nothing would be clipped.
    Render(window.hwnd());
    // Set after the first render, so the window is still all white when the clipped black fill
    // comes.
    window.set_paint(FillBlack);
    Invalidate(window.hwnd(), &c.update);
    const QImage image = Render(window.hwnd());
    const RECT expected{c.update.left, c.update.top, std::min(c.update.right, 12),
                        std::min(c.update.bottom, 8)};
    EXPECT_EQ(window.last_paint().rcPaint.left, expected.left);
    EXPECT_EQ(window.last_paint().rcPaint.right, expected.right);
    EXPECT_EQ(window.last_paint().rcPaint.bottom, expected.bottom);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(image.pixel(x, y), Inside(expected, x, y) ? kBlack : kWhite) << x << "," << y;
      }
    }
  }
}

TEST(GdiPaintingTest, EraseResultSetsFErase) {
  TestWindow window(8, 8, nullptr);
  // A result of 0 from WM_ERASEBKGND says that the background was not erased. BeginPaint passes
  // this on as fErase, leaving the job to the painter.
  window.set_erase_result(0);
  Render(window.hwnd());
  EXPECT_TRUE(window.last_paint().fErase) << "the erase did nothing";
  Invalidate(window.hwnd(), nullptr, false);
  const std::size_t seen = window.messages().size();
  Render(window.hwnd());
  for (std::size_t i = seen; i < window.messages().size(); ++i) {
    EXPECT_NE(window.messages()[i], static_cast<UINT>(WM_ERASEBKGND)) << "not asked to erase";
  }
  EXPECT_FALSE(window.last_paint().fErase);
}

TEST(GdiPaintingTest, InvalidatingWhilePaintingPaintsAgain) {
  TestWindow window(8, 8, nullptr);
  bool once = false;
  window.set_paint([&](HDC, const PAINTSTRUCT&) {
    // Without the guard each further paint would invalidate the corner again and the window would
    // never settle.
    if (once) return;
    once = true;
    const RECT corner{0, 0, 2, 2};
    Invalidate(window.hwnd(), &corner);
  });
  Render(window.hwnd());
  // BeginPaint empties the update region before the handler runs, so the corner marked during
  // painting is new work. EndPaint must not wipe it out.
  EXPECT_TRUE(HasUpdate(window.hwnd()));
}

TEST(GdiPaintingTest, GetDcDrawsIntoTheWindowAndTellsTheWidgetSide) {
  RecordingHost host;
  TestWindow window(10, 6, nullptr, HBRUSH(GetStockObject(WHITE_BRUSH)));
  Render(window.hwnd());
  host.changes.clear();
  HDC dc = GetDC(window.hwnd());
  ASSERT_TRUE(dc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT part{2, 1, 5, 3};
  FillRect(dc, &part, red);
  EXPECT_TRUE(host.changes.empty()) << "told when the DC is released";
  ReleaseDC(window.hwnd(), dc);
  DeleteObject(red);
  // One report for the whole use of the DC, with the bounds of what was drawn and not of the
  // window.
  ASSERT_EQ(host.changes.size(), 1u);
  EXPECT_EQ(host.changes[0].hwnd, window.hwnd());
  EXPECT_EQ(host.changes[0].rect.left, 2);
  EXPECT_EQ(host.changes[0].rect.top, 1);
  EXPECT_EQ(host.changes[0].rect.right, 5);
  EXPECT_EQ(host.changes[0].rect.bottom, 3);
  const QImage image = Render(window.hwnd());
  EXPECT_EQ(image.pixel(3, 2), kRed);
  // x = 5 is the exclusive right edge of the red part, so it keeps the background.
  EXPECT_EQ(image.pixel(5, 2), kWhite);

  // EndPaint tells about the painted rectangle.
  host.changes.clear();
  const RECT band{0, 4, 10, 6};
  Invalidate(window.hwnd(), &band);
  Render(window.hwnd());
  ASSERT_EQ(host.changes.size(), 1u);
  EXPECT_EQ(host.changes[0].rect.top, 4);
}

TEST(GdiPaintingTest, ItemDcDrawsIntoTheControlsImage) {
  RecordingHost host;
  TestWindow button(8, 8, nullptr, HBRUSH(GetStockObject(WHITE_BRUSH)));
  Render(button.hwnd());
  host.changes.clear();
  HDC dc = plat::BeginItemDC(button.hwnd());
  ASSERT_TRUE(dc);
  const RECT all{0, 0, 8, 8};
  FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  plat::EndItemDC(button.hwnd(), dc);
  ASSERT_EQ(host.changes.size(), 1u);
  EXPECT_EQ(host.changes[0].rect.right, 8);
  // What the widget's paintEvent does: draw the image with its painter.
  QImage widget(8, 8, QImage::Format_ARGB32);
  // Green is drawn by nobody here, so a pixel that is still green was not touched.
  widget.fill(Qt::green);
  QPainter painter(&widget);
  // The window image is black all over, but only the left 4 columns are asked for. Column 1
  // therefore turns black and column 6 stays green.
  plat::DrawWindowImage(button.hwnd(), painter, RECT{0, 0, 4, 8});
  // The painter has to finish before the image under it is read.
  painter.end();
  EXPECT_EQ(widget.pixel(1, 1), kBlack);
  EXPECT_EQ(widget.pixel(6, 1), qRgb(0, 255, 0)) << "outside the dirty rectangle";
}

TEST(GdiPaintingTest, PaintWindowBringsTheImageUpToDateOnTheWidgetsPainter) {
  // This window has never been rendered, so its first painting must happen inside PaintWindow.
  TestWindow window(6, 4, FillBlack);
  QImage widget(6, 4, QImage::Format_ARGB32);
  widget.fill(Qt::green);
  QPainter painter(&widget);
  plat::PaintWindow(window.hwnd(), painter, RECT{0, 0, 6, 4});
  painter.end();
  EXPECT_EQ(widget.pixel(0, 0), kBlack);
  EXPECT_EQ(widget.pixel(5, 3), kBlack);
  EXPECT_FALSE(HasUpdate(window.hwnd()));
}

TEST(GdiPaintingTest, RenderDrawsVisibleChildrenInZOrder) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  TestWindow parent(30, 20, nullptr, HBRUSH(GetStockObject(WHITE_BRUSH)));
  TestWindow top(10, 10, FillBlack, HBRUSH(GetStockObject(BLACK_BRUSH)), parent.hwnd(), 1);
  TestWindow below(10, 10, nullptr, red, parent.hwnd(), 2);
  TestWindow hidden(10, 10, nullptr, HBRUSH(GetStockObject(BLACK_BRUSH)), parent.hwnd(), 3);
  // The first child covers columns 10 to 19 and the second 15 to 24, both on rows 5 to 14. Pixel
  // (17,7) lies in both and shows which is on top, (12,7) and (22,7) belong to one child each, and
  // (27,7) is bare parent. The sibling created first is the upper one.
  MoveWindow(top.hwnd(), 10, 5, 10, 10, FALSE);
  MoveWindow(below.hwnd(), 15, 5, 10, 10, FALSE);
  MoveWindow(hidden.hwnd(), 0, 0, 5, 5, FALSE);
  ShowWindow(hidden.hwnd(), SW_HIDE);
  const QImage image = Render(parent.hwnd());
  EXPECT_EQ(image.pixel(2, 2), kWhite) << "the hidden child";
  EXPECT_EQ(image.pixel(12, 7), kBlack) << "the first child";
  EXPECT_EQ(image.pixel(17, 7), kBlack) << "the first child is on top";
  EXPECT_EQ(image.pixel(22, 7), kRed) << "the second child";
  EXPECT_EQ(image.pixel(27, 7), kWhite);
  DeleteObject(red);
}

// Hands the two painting messages straight to the layer's default handling and leaves the rest to
// DefWindowProc. For WM_ERASEBKGND the DC to erase travels in wparam, and the result tells whether
// the erase was done.
LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: return plat::DefaultEraseBackground(hwnd, HDC(wparam));
    case WM_PAINT: plat::DefaultPaint(hwnd); return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST(GdiPaintingTest, DefaultProcessingErasesWithTheClassBackground) {
  struct Case {
    const char* name;
    HBRUSH background;
    QRgb pixel;
  };
  HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
  // A class background can be a system colour index plus one in place of a brush handle, so
  // COLOR_BTNFACE + 1 must come out as the grey button face. A class without a background leaves
  // the pixels white.
  const Case cases[] = {
      {"GdiTestFace", HBRUSH(COLOR_BTNFACE + 1), qRgb(192, 192, 192)},
      {"GdiTestTeal", teal, qRgb(0, 128, 128)},
      {"GdiTestBare", nullptr, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WNDCLASS wc;
    wc.lpfnWndProc = DefaultProc;
    wc.hbrBackground = c.background;
    wc.lpszClassName = c.name;
    ASSERT_TRUE(RegisterClass(&wc));
    HWND hwnd = CreateWindow(c.name, "", WS_POPUP, 0, 0, 6, 6, nullptr, nullptr, nullptr, nullptr);
    const QImage image = Render(hwnd);
    EXPECT_EQ(image.pixel(3, 3), c.pixel);
    EXPECT_FALSE(HasUpdate(hwnd)) << "the default paint validates";
    // The window goes before its class, since a class with a living window cannot be unregistered.
    // The teal brush is deleted after the loop, when no class refers to it any longer.
    DestroyWindow(hwnd);
    UnregisterClass(c.name, nullptr);
  }
  DeleteObject(teal);
}

TEST(GdiPaintingTest, WindowDrawLogRecordsEveryDcOnTheWindow) {
  TestWindow window(20, 10, [](HDC dc, const PAINTSTRUCT&) { Rectangle(dc, 1, 2, 5, 6); });
  // The log belongs to the window and not to one DC, so it has to start before the render to catch
  // the erase, the paint DC and the later GetDC alike.
  StartDrawLog(window.hwnd());
  Render(window.hwnd());
  HDC dc = GetDC(window.hwnd());
  MoveTo(dc, 0, 0);
  LineTo(dc, 3, 0);
  ReleaseDC(window.hwnd(), dc);
  StopDrawLog(window.hwnd());
  const std::vector<DrawCall> calls = TakeDrawLog(window.hwnd());
  std::vector<std::string> described;
  for (const DrawCall& call : calls)
    described.push_back(DescribeDrawCall(call));
  // MoveTo leaves no entry of its own, but its position appears as the start of the line. The
  // value 0x0000000D is R2_COPYPEN, the default drawing mode.
  const std::vector<std::string> expected = {
      "FillRect (0,0)-(20,10) #FFFFFF",  // The erase.
      "Rectangle (1,2)-(5,6) #000000 rop 0x0000000D",
      "LineTo (0,0)-(3,0) #000000 rop 0x0000000D",
  };
  EXPECT_EQ(described, expected);
  EXPECT_TRUE(TakeDrawLog(window.hwnd()).empty()) << "taking empties the log";
}

TEST(GdiPaintingTest, OverlayImagesAreTransparentWhereNothingWasDrawn) {
  TestWindow control(6, 4, FillBlack);
  // Set before anything is drawn, so the image starts out transparent and not white.
  plat::SetWindowImageKind(control.hwnd(), plat::ImageKind::kOverlay);
  HDC dc = GetDC(control.hwnd());
  SetPixel(dc, 1, 1, RGB(255, 0, 0));
  ReleaseDC(control.hwnd(), dc);
  const QImage image = Render(control.hwnd());
  EXPECT_EQ(image.pixel(1, 1), kRed);
  // FillBlack is installed but never runs for an overlay, otherwise this pixel would be opaque
  // black.
  EXPECT_EQ(qAlpha(image.pixel(3, 3)), 0) << "Qt paints the control; no WM_PAINT fills it";
}

TEST(GdiPaintingTest, EveryPaintingDcIsReleased) {
  // Taken outside the scope, so the count covers two paints and the destruction of the window.
  const int dcs = LiveDcCount();
  {
    TestWindow window(8, 8, FillBlack);
    Render(window.hwnd());
    Invalidate(window.hwnd(), nullptr);
    Render(window.hwnd());
  }
  EXPECT_EQ(LiveDcCount(), dcs);
}

TEST(GdiPaintingTest, DcsOfADestroyedWindowDrawNowhere) {
  // Both handles outlive the window on purpose. Its destructor runs at the end of the inner scope
  // while the DC is still held.
  HDC dc;
  HWND gone;
  {
    TestWindow window(8, 8, nullptr);
    gone = window.hwnd();
    dc = GetDC(gone);
  }
  // Drawing still reports success, but there are no pixels behind the DC, as GetPixel shows next.
  // The holder can and should release it in the usual way.
  EXPECT_TRUE(Rectangle(dc, 0, 0, 4, 4));
  EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
  EXPECT_EQ(ReleaseDC(gone, dc), 1);
  PAINTSTRUCT paint;
  EXPECT_FALSE(BeginPaint(gone, &paint));
  EXPECT_FALSE(GetDC(gone));
  EXPECT_FALSE(RenderWindowPixels(gone, nullptr));
  EXPECT_TRUE(Render(gone).isNull());
}

TEST(GdiPaintingTest, EndPaintTakesOnlyItsOwnPaintStruct) {
  TestWindow window(4, 4, nullptr);
  TestWindow other(4, 4, nullptr);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window.hwnd(), &paint);
  ASSERT_TRUE(dc);
  // The wrong window is refused without closing the paint, which is why the matching EndPaint
  // below still succeeds. After that the struct is used up and a repeat fails.
  EXPECT_FALSE(EndPaint(other.hwnd(), &paint));
  EXPECT_EQ(ReleaseDC(window.hwnd(), dc), 0) << "a paint DC is ended, not released";
  EXPECT_TRUE(EndPaint(window.hwnd(), &paint));
  EXPECT_FALSE(EndPaint(window.hwnd(), &paint));
}

TEST(GdiPaintingTest, WidgetsGetFontsAndBrushesAsQt) {
  HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  const QFont qt = plat::QFontOf(font);
  EXPECT_EQ(QFontInfo(qt).family(), QStringLiteral("Liberation Serif"));
  // A negative height gives the character size itself, so -20 becomes 20 pixels.
  EXPECT_EQ(qt.pixelSize(), 20);
  EXPECT_TRUE(qt.italic());
  EXPECT_EQ(qt.weight(), QFont::Bold);
  DeleteObject(font);
  const QFont fallback = plat::QFontOf(font);
  EXPECT_EQ(fallback.weight(), QFont::Bold) << "a stale handle gives the system font";

  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(plat::QBrushOf(brush).color(), QColor(1, 2, 3));
  DeleteObject(brush);
  // A stale brush handle gives no fill at all, the same as the stock null brush.
  EXPECT_EQ(plat::QBrushOf(brush).style(), Qt::NoBrush);
  EXPECT_EQ(plat::QBrushOf(HBRUSH(GetStockObject(NULL_BRUSH))).style(), Qt::NoBrush);
  // The index plus one form is understood here as well as in a class background.
  EXPECT_EQ(plat::QBrushOf(HBRUSH(COLOR_HIGHLIGHT + 1)).color(), QColor(0, 0, 128));
}

}  // namespace
}  // namespace quil::test
