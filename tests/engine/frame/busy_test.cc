// Busy notification: what a program's own notify window receives, what the
// session's own notify window does with the wait dialog, and the rules that
// pair begins with ends.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "frame/wait_dialog.h"
#include "include/quilbase.h"
#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/support/session_fixture.h"

// LeakSanitizer: the wait dialog's font reaches fontconfig, which keeps its
// caches until the process ends; that is no leak of ours. Only the library
// is named, never a function of ours. The sanitizer's runtime looks the
// function up in the executable, so it must be visible.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace quil::frame {
namespace {

// One message a program's notify window received: its number, WPARAM, and
// LPARAM as text ("(null)" for 0, "-1", or the text it points to).
struct Received {
  UINT message;
  WPARAM wparam;
  std::string lparam;
  bool operator==(const Received&) const = default;
};
std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message < QXWM_BEGINBUSY || message > QXWM_ENDBUSY) {
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  std::string text = lparam == 0    ? "(null)"
                     : lparam == -1 ? "-1"
                                    : std::string(reinterpret_cast<const char*>(lparam));
  Log().push_back({message, wparam, std::move(text)});
  return 0;
}

// The cursor's display count, unchanged.
int CursorCount() {
  ShowCursor(TRUE);
  return ShowCursor(FALSE);
}

class BusyTest : public quil::test::SessionTest {
 protected:
  BusyTest() {
    UseVirtualClock(true);
    Log().clear();
  }
  ~BusyTest() override {
    TheWaitDialog().Close();
    if (recorder_) DestroyWindow(recorder_);
    UseVirtualClock(false);
  }
  // A program's own window, made the session's notify window.
  void UseRecorder() {
    static const bool registered = [] {
      WNDCLASS window_class;
      window_class.lpfnWndProc = &RecorderProc;
      window_class.lpszClassName = "Busy Recorder";
      return RegisterClass(&window_class) != 0;
    }();
    ASSERT_TRUE(registered);
    recorder_ = CreateWindow("Busy Recorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(recorder_ != nullptr);
    ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, recorder_), 1);
  }
  // One second passes and the long operation sends a tick.
  void SecondThenTick() {
    AdvanceVirtualClock(WaitDialog::kFramePeriodMs);
    TickBusy(user_);
  }

  HWND recorder_;
};

TEST_F(BusyTest, AProgramsWindowReceivesBeginTextTicksAndEndInOrder) {
  UseRecorder();
  BeginBusy(user_, "Opening Catalog...");
  EXPECT_TRUE(BusyShown(user_));
  ChangeBusyText(user_, "Restructuring Database...");
  for (int row = 0; row < 3; ++row)
    TickBusy(user_);
  EXPECT_TRUE(BusyShown(user_));
  EndBusy(user_);
  EXPECT_FALSE(BusyShown(user_));
  const std::vector<Received> expected = {
      {QXWM_BEGINBUSY, 0, "Opening Catalog..."},
      {QXWM_BUSYTEXT, 0, "Restructuring Database..."},
      {QXWM_BUSYTICK, 0, "-1"},
      {QXWM_BUSYTICK, 0, "-1"},
      {QXWM_BUSYTICK, 0, "-1"},
      {QXWM_ENDBUSY, 0, "-1"},
  };
  EXPECT_EQ(Log(), expected);
  EXPECT_FALSE(TheWaitDialog().shown());  // The own window was not told.
}

TEST_F(BusyTest, ABeginWhileBusyIsSwallowedAndANullTextIsPassedOn) {
  UseRecorder();
  BeginBusy(user_, nullptr);
  BeginBusy(user_, "Building index...");  // Nested: the text would change instead.
  ChangeBusyText(user_, nullptr);         // No text: nothing is sent.
  EndBusy(user_);
  BeginBusy(user_, "Packing Table...");  // Ended, so a begin goes out again.
  EndBusy(user_);
  const std::vector<Received> expected = {
      {QXWM_BEGINBUSY, 0, "(null)"},
      {QXWM_ENDBUSY, 0, "-1"},
      {QXWM_BEGINBUSY, 0, "Packing Table..."},
      {QXWM_ENDBUSY, 0, "-1"},
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(BusyTest, TicksAndTextsWithoutABeginAreSentAllTheSame) {
  UseRecorder();
  TickBusy(user_);
  ChangeBusyText(user_, "Importing Ascii file...");
  EXPECT_FALSE(BusyShown(user_));
  const std::vector<Received> expected = {
      {QXWM_BUSYTICK, 0, "-1"},
      {QXWM_BUSYTEXT, 0, "Importing Ascii file..."},
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(BusyTest, ANotifyWindowOfZeroGetsNothing) {
  ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, nullptr), 1);
  BeginBusy(user_, "Opening Catalog...");
  EXPECT_FALSE(BusyShown(user_));
  TickBusy(user_);
  ChangeBusyText(user_, "Restructuring Database...");
  EndBusy(user_);
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(TheWaitDialog().shown());
}

TEST_F(BusyTest, TheOwnWindowShowsTheWaitDialogWithTheHourglass) {
  const HCURSOR before = GetCursor();
  const int count = CursorCount();
  BeginBusy(user_, nullptr);
  const WaitDialog& dialog = TheWaitDialog();
  ASSERT_TRUE(dialog.shown());
  EXPECT_EQ(dialog.text(), "The database is busy.");
  EXPECT_EQ(dialog.frame(), 0);
  EXPECT_EQ(dialog.picture(), "PC_1");
  EXPECT_EQ(dialog.progress(), -1);
  EXPECT_TRUE(GetCursor() == LoadCursor(nullptr, IDC_WAIT));
  EXPECT_EQ(CursorCount(), count + 1);
  ChangeBusyText(user_, "Restructuring Database...");
  EXPECT_EQ(dialog.text(), "Restructuring Database...");
  EndBusy(user_);
  EXPECT_FALSE(dialog.shown());
  EXPECT_TRUE(GetCursor() == before);
  EXPECT_EQ(CursorCount(), count);
}

TEST_F(BusyTest, EachSecondATickLetsThePictureMoveOnThroughSixFrames) {
  BeginBusy(user_, "Opening Catalog...");
  const WaitDialog& dialog = TheWaitDialog();
  TickBusy(user_);  // No second has passed: nothing to handle.
  EXPECT_EQ(dialog.frame(), 0);
  const std::vector<int> kFrames = {1, 2, 3, 4, 5, 6, 1, 2};
  for (int frame : kFrames) {
    SCOPED_TRACE(frame);
    SecondThenTick();
    EXPECT_EQ(dialog.frame(), frame);
    EXPECT_EQ(dialog.picture(), "PC_" + std::to_string(frame));
    EXPECT_EQ(dialog.progress_text(), "");  // The engine's ticks carry no progress.
  }
  EndBusy(user_);
}

TEST_F(BusyTest, AKnownProgressShowsInTenthsOnTheNextFrame) {
  BeginBusy(user_, "Importing Ascii file...");
  const HWND own = session().own_notify_window();
  SendMessage(own, QXWM_BUSYTICK, 0, 457);
  EXPECT_EQ(TheWaitDialog().progress(), 457);
  SendMessage(own, QXWM_BUSYTICK, 0, 457);  // The timer is due only after a second.
  EXPECT_EQ(TheWaitDialog().progress_text(), "");
  AdvanceVirtualClock(WaitDialog::kFramePeriodMs);
  SendMessage(own, QXWM_BUSYTICK, 0, 457);
  EXPECT_EQ(TheWaitDialog().progress_text(), "45%");
  EndBusy(user_);
}

// A tick handles only a message of the wait dialog, never the program's.
TEST_F(BusyTest, ATickPumpsNothingButTheDialogsOwnMessages) {
  UseRecorder();
  ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, session().own_notify_window()), 1);
  ASSERT_TRUE(PostMessage(recorder_, QXWM_BUSYTEXT, 0, 0));
  TickBusy(user_);  // No dialog yet.
  BeginBusy(user_, "Packing Table...");
  SecondThenTick();
  EXPECT_EQ(TheWaitDialog().frame(), 1);
  EXPECT_TRUE(Log().empty());
  MSG message;
  EXPECT_TRUE(PeekMessage(&message, recorder_, 0, 0, PM_REMOVE));
  EndBusy(user_);
}

TEST_F(BusyTest, TwoSessionsShareTheOneDialogAndTheFirstEndClosesIt) {
  const QXUSER other = DB_INIT("OTHER", 0);
  ASSERT_NE(other, 0);
  BeginBusy(user_, "Packing Table...");
  BeginBusy(other, "Rebuilding Indexes...");
  EXPECT_TRUE(BusyShown(user_));
  EXPECT_TRUE(BusyShown(other));
  EXPECT_EQ(TheWaitDialog().text(), "Rebuilding Indexes...");
  EndBusy(user_);
  EXPECT_FALSE(TheWaitDialog().shown());
  EXPECT_TRUE(BusyShown(other));  // Its own flag stays until its own end.
  EndBusy(other);
  EXPECT_FALSE(BusyShown(other));
  DB_EXIT(other);
}

TEST_F(BusyTest, AnUnknownSessionIsToldNothing) {
  BeginBusy(0, "Opening Catalog...");
  TickBusy(0);
  EndBusy(0);
  EXPECT_FALSE(BusyShown(0));
  EXPECT_FALSE(TheWaitDialog().shown());
}

// The dialog itself, as the "TIMER WAIT" template makes it.

std::string TextOf(HWND hwnd) {
  char text[256] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

COLORREF PictureAt(int x, int y) {
  const HWND picture = GetDlgItem(TheWaitDialog().window(), WaitDialog::kPictureId);
  const HDC dc = GetDC(picture);
  const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
  ReleaseDC(picture, dc);
  return c;
}

TEST_F(BusyTest, TheDialogIsTheTimerWaitTemplateCentredOnTheScreen) {
  BeginBusy(user_, "Opening Catalog...");
  const HWND dialog = TheWaitDialog().window();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowVisible(dialog));
  char class_name[32];
  GetClassName(dialog, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, "QX DB Wait Class");
  const DWORD style = static_cast<DWORD>(GetWindowLong(dialog, GWL_STYLE));
  EXPECT_EQ(style & WS_CAPTION, WS_DLGFRAME);  // A dialog frame, no caption.
  EXPECT_EQ(TextOf(GetDlgItem(dialog, WaitDialog::kTextId)), "Opening Catalog...");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, WaitDialog::kProgressId)), "");
  EXPECT_EQ(TextOf(GetNextDlgGroupItem(dialog, nullptr, FALSE)), "Please Wait");
  RECT size{0, 0, 164, 83};
  ASSERT_TRUE(MapDialogRect(dialog, &size));
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);
  ChangeBusyText(user_, "Restructuring Database...");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, WaitDialog::kTextId)), "Restructuring Database...");
  EndBusy(user_);
  EXPECT_FALSE(IsWindow(dialog));
}

// A long operation: a row every quarter of a second, a tick per row, over
// three and a half seconds. The picture moves on once a second, through
// the mask: the hand's pixel changes, the corner keeps the background.
TEST_F(BusyTest, TheFramesMoveOnOnceASecondWhileALongOperationTicks) {
  BeginBusy(user_, "Packing Table...");
  constexpr int kHandTip = 15;  // Frame 1's hand points straight up, through (15, 7).
  EXPECT_EQ(PictureAt(kHandTip, 7), RGB(255, 0, 0));
  const COLORREF corner = PictureAt(0, 0);
  EXPECT_NE(corner, RGB(0, 0, 0));  // Not the bitmap's black: the mask kept the background.
  std::vector<int> frames;
  std::vector<COLORREF> tips;
  for (int row = 0; row < 14; ++row) {
    AdvanceVirtualClock(250);
    TickBusy(user_);
    if (frames.empty() || frames.back() != TheWaitDialog().frame()) {
      frames.push_back(TheWaitDialog().frame());
      tips.push_back(PictureAt(kHandTip, 7));
    }
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(tips[1], RGB(255, 0, 0));      // PC_1: up.
  EXPECT_EQ(tips[2], RGB(255, 255, 255));  // PC_2: the hand has turned away.
  EXPECT_EQ(PictureAt(0, 0), corner);
  EndBusy(user_);
}

TEST_F(BusyTest, AKnownProgressIsShownInTheProgressField) {
  BeginBusy(user_, "Importing Ascii file...");
  const HWND own = session().own_notify_window();
  SendMessage(own, QXWM_BUSYTICK, 0, 1000);
  AdvanceVirtualClock(WaitDialog::kFramePeriodMs);
  SendMessage(own, QXWM_BUSYTICK, 0, 1000);
  EXPECT_EQ(TextOf(GetDlgItem(TheWaitDialog().window(), WaitDialog::kProgressId)), "100%");
  EndBusy(user_);
}

// The hourglass shows over the dialog too: its class's cursor.
TEST_F(BusyTest, TheDialogsClassHasTheHourglass) {
  BeginBusy(user_, nullptr);
  EXPECT_EQ(GetClassWord(TheWaitDialog().window(), GCW_HCURSOR),
            LoadCursor(nullptr, IDC_WAIT).value());
  EndBusy(user_);
}

// The pictures are the BMP files of engine/frame/wait_bitmaps, embedded by
// the build and registered under their names without the extension.
TEST_F(BusyTest, EveryPictureOfTheDialogIsRegisteredWithTheEngine) {
  BeginBusy(user_, nullptr);
  const HINSTANCE engine = GetModuleHandle("QUILBASE");
  ASSERT_TRUE(engine != nullptr);
  for (const char* name : {"PC_1", "PC_2", "PC_3", "PC_4", "PC_5", "PC_6", "PC_TIMER_MASK"}) {
    SCOPED_TRACE(name);
    const HBITMAP bitmap = LoadBitmap(engine, name);
    BITMAP info;
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 32);
    EXPECT_EQ(info.bmHeight, 32);
    DeleteObject(bitmap);
  }
  EndBusy(user_);
}

}  // namespace
}  // namespace quil::frame
