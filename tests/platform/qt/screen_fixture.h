// What the screen tests share: a fixture on the Qt screen (headless) and the
// virtual clock that checks no window outlives its test, a pump that runs
// the queue until nothing is left, input injected through Qt Test into the
// widgets that show a window (so it takes the same path as a person's
// typing), and a parent window that writes down what its children tell it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <QPoint>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace plat::test {

// Windows with no screen at all (as the engine and its tests use them), on
// the virtual clock; every window made in a test must be gone at its end.
class NoScreenTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  std::size_t windows_at_start_ = 0;
};

// The same on the Qt screen (offscreen when there is no display).
class ScreenTest : public NoScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Runs the queue the way a program's loop does (TranslateMessage,
// DispatchMessage), with Qt's event processing, until nothing is waiting.
void Pump();
// Sends a typed character to a window as the queue would deliver it.
void SendChars(HWND hwnd, const std::string& ansi);
// The window's text (up to 1000 characters).
std::string TextOf(HWND hwnd);

// The widget that shows the window (made now if the window is visible),
// the one its mouse events arrive at, and the one its keys go to.
QWidget* WidgetOf(HWND hwnd);
QWidget* MouseWidgetOf(HWND hwnd);
QWidget* KeyWidgetOf(HWND hwnd);
// A point of the window's client area in MouseWidgetOf's coordinates.
QPoint WidgetPoint(HWND hwnd, int x, int y);

// Input as a person gives it, followed by a Pump.
void Click(HWND hwnd, int x, int y);
void DoubleClick(HWND hwnd, int x, int y);
void Press(HWND hwnd, int x, int y);
void MoveTo(HWND hwnd, int x, int y);
void Release(HWND hwnd, int x, int y);
// Keys go to the widget of the window with the focus.
void Type(const std::string& utf8);
void Key(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A top-level window whose procedure logs what its children tell it:
// "WM_COMMAND 24 EN_SETFOCUS", "WM_DRAWITEM 23 ODA_SELECT ODS_SELECTED",
// "WM_CTLCOLOR 2" and so on, and otherwise behaves as DefWindowProc.
class LoggingParent {
 public:
  explicit LoggingParent(DWORD style = WS_OVERLAPPED | WS_VISIBLE, int width = 400,
                         int height = 300);
  ~LoggingParent();
  LoggingParent(const LoggingParent&) = delete;
  LoggingParent& operator=(const LoggingParent&) = delete;

  HWND hwnd() const { return hwnd_; }
  // A child control of the parent at client position (x, y).
  HWND Child(const char* class_name, const char* text, DWORD style, int x, int y, int width,
             int height, WORD id);
  std::vector<std::string> Take();  // The log so far, emptied.

  static std::vector<std::string>& Log();

 private:
  HWND hwnd_;
};

// Windows of a program's class whose procedure writes the input, focus and
// paint messages it gets into WindowLog() as lines like
// "A WM_LBUTTONDOWN 0001 5,6" (the name is the window's title; wParam in hex;
// the key messages' lParam flags as KF_ names), then passes everything to
// DefWindowProc. WM_PAINT validates through BeginPaint and EndPaint.
HWND MakeLoggingWindow(const char* name, DWORD style, int x, int y, int width, int height,
                       HWND parent = nullptr, bool double_clicks = true);
std::vector<std::string>& WindowLog();
// Only the lines that start with one of these message names.
std::vector<std::string> TakeWindowLog(const std::vector<std::string>& messages = {});

// A test fixture with a LoggingParent made after the fixture's own set-up
// and destroyed before its tear-down.
template <typename Base>
class ParentTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    parent_ = std::make_unique<LoggingParent>();
  }
  void TearDown() override {
    parent_.reset();
    Base::TearDown();
  }
  LoggingParent& parent() { return *parent_; }

 private:
  std::unique_ptr<LoggingParent> parent_;
};

// The name of a notification code of a control class, for log lines.
std::string NotificationName(const std::string& class_name, WORD code);

}  // namespace plat::test
