/*
 * Turns a test's keys and clicks into Qt events on the widget that shows a window, then runs the
 * Qt and window message queues until both are quiet. Keys go to whatever window GetFocus names, so
 * a test sets the focus first, while clicks name their window and are mapped into the coordinates
 * of the widget they hit. PressKey, TypeText and ClickAt end in Pump, so results can be checked as
 * soon as they return.
 */
#include "tests/companion/shared_screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include "platform/api/test_hooks.h"

// LeakSanitizer: fontconfig keeps its caches until the process ends, which
// is no leak of ours. Only the library is named, never a function of ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace quiltool::test {
namespace {

// A widget without the property gives an invalid value, which must be refused before the
// conversion: it would read as 0 and match a null handle.
bool Shows(const QWidget* widget, HWND hwnd) {
  const QVariant value = widget->property("quilHwnd");
  return value.isValid() && value.toUInt() == hwnd.value();
}

}  // namespace

void SharedScreenTest::SetUp() {
  StartScreen();
  UseVirtualClock(true);
}

// Waiting messages are handled while the focus, the clock and the screen are still there, then
// these are undone, the screen last.
void SharedScreenTest::TearDown() {
  Pump();
  SetFocus(nullptr);
  UseVirtualClock(false);
  StopScreen();
}

// Qt events can post messages and handled messages can cause Qt events, so the two take turns
// until a round handles no message and finds none waiting. The limits of 100 rounds and 10000
// messages a round turn endless posting into a test failure instead of a hang.
void Pump() {
  MSG msg;
  for (int round = 0; round < 100; ++round) {
    QCoreApplication::processEvents();
    bool any = false;
    for (int n = 0; n < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
      any = true;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    QCoreApplication::processEvents();
    if (!any && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
  }
  ADD_FAILURE() << "the queue never ran empty";
}

QWidget* WidgetOf(HWND hwnd) {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (Shows(widget, hwnd)) return widget;
  }
  return nullptr;
}

QWidget* MouseWidgetAt(HWND hwnd, int x, int y, QPoint* at) {
  QWidget* whole = WidgetOf(hwnd);
  if (whole == nullptr) return nullptr;
  // The client area starts where the window's frame ends.
  POINT client{0, 0};
  ClientToScreen(hwnd, &client);
  RECT window;
  GetWindowRect(hwnd, &window);
  const bool top_level = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) == 0;
  // Moves a client point into the whole widget's coordinates. For a child with a frame one pixel
  // wide the offset is (1, 1), so client point (10, 10) becomes (11, 11).
  const QPoint offset =
      top_level ? QPoint(0, 0) : QPoint(client.x - window.left, client.y - window.top);
  const QPoint point = offset + QPoint(x, y);
  // The innermost widget of this window's under the point (a host's client
  // widget), or the whole widget.
  QWidget* inner = whole->childAt(point);
  // childAt may return a helper widget that carries no handle, so the search climbs to the nearest
  // one that does.
  while (inner != nullptr && !inner->property("quilHwnd").isValid())
    inner = inner->parentWidget();
  // If the widget found belongs to another window, such as a child control, the click still goes
  // to the window that was asked for.
  QWidget* target = inner != nullptr && Shows(inner, hwnd) ? inner : whole;
  *at = target->mapFrom(whole, point);
  return target;
}

void InjectKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = WidgetOf(GetFocus());
  ASSERT_NE(target, nullptr) << "no window with a widget has the focus";
  QTest::keyClick(target, static_cast<Qt::Key>(qt_key), modifiers);
}

void InjectText(const std::string& ascii) {
  QWidget* target = WidgetOf(GetFocus());
  ASSERT_NE(target, nullptr) << "no window with a widget has the focus";
  for (const char c : ascii)
    QTest::keyClick(target, c);
}

void PressKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  InjectKey(qt_key, modifiers);
  Pump();
}

// Each character is fully handled before the next is sent, so the next one goes to whatever window
// has the focus by then.
void TypeText(const std::string& ascii) {
  for (const char c : ascii) {
    InjectText(std::string(1, c));
    Pump();
  }
}

void ClickAt(HWND hwnd, int x, int y) {
  QPoint at;
  QWidget* target = MouseWidgetAt(hwnd, x, y, &at);
  ASSERT_NE(target, nullptr) << "the window has no widget";
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
  Pump();
}

std::string WindowTextOf(HWND hwnd) {
  // Text longer than 1023 characters is cut, since the terminator takes the last byte.
  char text[1024] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

}  // namespace quiltool::test
