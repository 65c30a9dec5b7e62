// Windows on the headless screen for tests that reach the layer only through
// its shared library, as the programs do (the companion library's and the
// gallery's tests): the screen started with the virtual clock, the queue run
// as a program's loop runs it, and keys and clicks given to the widgets that
// show a window, found by the window handle each widget carries.
#pragma once

#include <string>

#include <QPoint>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace quiltool::test {

// The screen and the virtual clock, for the length of a test.
class SharedScreenTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Runs the queue (TranslateMessage, DispatchMessage) until nothing waits.
void Pump();

// The widget that is the whole window, and the deepest one of the window's
// own under one of its client points (where a click lands).
QWidget* WidgetOf(HWND hwnd);
QWidget* MouseWidgetAt(HWND hwnd, int x, int y, QPoint* at);

// A key as a person presses it: to the window with the focus (through any
// widget of the program's), then Pump.
void PressKey(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TypeText(const std::string& ascii);
// The same without running the queue, for a loop that runs it itself (a
// modal dialog's).
void InjectKey(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void InjectText(const std::string& ascii);
// A click at a client point of the window, then Pump.
void ClickAt(HWND hwnd, int x, int y);

std::string WindowTextOf(HWND hwnd);

}  // namespace quiltool::test
