// The backend attachment: a screen backend hears about every window change
// and owns a peer per window, runs its event processing inside
// PeekMessage / GetMessage, answers message boxes when it has a display, and
// gives the frame insets that make the client area smaller than the window.
#include "platform/core/backend.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/dialog.h"
#include "platform/api/test_hooks.h"
#include "platform/core/core.h"
#include "tests/platform/core/core_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

// Stands in for a screen: each callback appends one line to `events`, and the plain fields let a
// test script what the backend does next. The peers hold a reference to `events`, so the backend
// must outlive every window created while it is attached.
class FakeBackend : public WindowBackend {
 public:
  class Peer : public WindowPeer {
   public:
    Peer(Lines& events, std::string name) : events_(events), name_(std::move(name)) {}
    // The peer reports its own end, which lets a test see that it is freed after OnDestroy and not
    // before.
    ~Peer() override { events_.push_back("peer of " + name_ + " freed"); }

   private:
    Lines& events_;
    std::string name_;
  };

  void OnCreate(WindowRecord& w) override {
    // Uses the class name because the title comes later: the expected sequence has "create
    // CoreBackend" first and "text W" after it.
    events.push_back("create " + w.window_class->name);
    w.peer = std::make_unique<Peer>(events, w.window_class->name);
  }
  void OnDestroy(WindowRecord& w) override { events.push_back("destroy " + w.text); }
  void OnShow(WindowRecord& w, int command) override {
    events.push_back("show " + w.text + " " + std::to_string(command));
  }
  void OnMove(WindowRecord& w) override {
    events.push_back("move " + w.text + " " + std::to_string(w.rect.left) + "," +
                     std::to_string(w.rect.top));
  }
  void OnTextChanged(WindowRecord& w) override { events.push_back("text " + w.text); }
  void OnEnable(WindowRecord& w) override {
    // The flag reads 1 for enabled: EnableWindow(hwnd, FALSE) sets WS_DISABLED, the comparison is
    // false, and the line ends in 0.
    events.push_back("enable " + w.text + " " + std::to_string((w.style & WS_DISABLED) == 0));
  }
  void OnCursorChanged(HCURSOR cursor, int count) override {
    events.push_back("cursor " + std::to_string(CursorResourceId(cursor)) + " " +
                     std::to_string(count));
  }
  void ProcessEvents() override {
    ++processed;
    if (input_for) {
      PostMessage(input_for, WM_COMMAND, 77, 0);
      // Clearing the target makes one request give one message, however often the layer processes
      // events.
      input_for = nullptr;
    }
  }
  bool WaitForEvents(int timeout_ms) override {
    waits.push_back(timeout_ms);
    if (wake_with) PostMessage(wake_with, WM_USER, 0, 0);
    // True means something was posted and the queue is worth another look; false tells GetMessage
    // that nothing will come. Unlike `input_for`, `wake_with` stays set until the test clears it.
    return wake_with != nullptr;
  }
  bool HasDisplay() const override { return display; }
  SIZE ScreenSize() const override { return {1024, 768}; }
  RECT FrameInsets(DWORD style, DWORD) const override {
    // WS_CAPTION is more than one bit, so the whole mask is compared; a style with just the border
    // bit gets no insets. The four values are thicknesses per side, taking 4 + 4 = 8 from the
    // width and 24 + 4 = 28 from the height.
    return (style & WS_CAPTION) == WS_CAPTION ? RECT{4, 24, 4, 4} : RECT{};
  }
  int ShowMessageBox(HWND, const std::string& text, const std::string& caption,
                     UINT flags) override {
    events.push_back("box " + caption + ": " + text);
    // Masking leaves the button set alone, so icon or default-button flags don't hide a yes/no
    // box. Returning 0 means the backend gave no answer.
    return (flags & MB_TYPEMASK) == MB_YESNO ? IDYES : 0;
  }

  Lines events;
  int processed = 0;
  HWND input_for;
  HWND wake_with;
  std::vector<int> waits;
  bool display = true;
};

class BackendTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    AttachWindowBackend(&backend_);
  }
  void TearDown() override {
    // Detached before the base drains the queue, so that the draining no longer calls into the
    // fake.
    AttachWindowBackend(nullptr);
    CoreTest::TearDown();
  }

  // Declared before the class registration and therefore destroyed after it.
  FakeBackend backend_;
  ScopedClass cls_{"CoreBackend", &RecordingProc};
};

TEST_F(BackendTest, BackendHearsEveryChangeAndItsPeerDiesWithTheWindow) {
  const HWND hwnd = MakeTopLevel(cls_.name(), "W", WS_OVERLAPPED | WS_VISIBLE);
  SetWindowText(hwnd, "V");
  MoveWindow(hwnd, 3, 4, 10, 10, TRUE);
  EnableWindow(hwnd, FALSE);
  DestroyWindow(hwnd);
  // "show W 5" is SW_SHOW from the creation with WS_VISIBLE. Destroying a visible window hides it
  // first ("show V 0"), then reports the destruction, and frees the peer last.
  EXPECT_EQ(backend_.events,
            (Lines{"create CoreBackend", "text W", "show W 5", "text V", "move V 3,4", "enable V 0",
                   "show V 0", "destroy V", "peer of CoreBackend freed"}));
}

TEST_F(BackendTest, DefaultsAndClientAreaFollowTheBackendsScreen) {
  const HWND hwnd = CreateWindow(cls_.name(), "W", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                 CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
  RECT rect;
  ASSERT_TRUE(GetWindowRect(hwnd, &rect));
  // With the fake's 1024 x 768 screen the default corner is an eighth in (1024 / 8 = 128, 768 / 8
  // = 96) and the default size three quarters (768 x 576).
  EXPECT_EQ(rect.left, 128);
  EXPECT_EQ(rect.top, 96);
  EXPECT_EQ(rect.right, 128 + 768);
  EXPECT_EQ(rect.bottom, 96 + 576);
  ASSERT_TRUE(GetClientRect(hwnd, &rect));
  EXPECT_EQ(rect.right, 768 - 8);
  EXPECT_EQ(rect.bottom, 576 - 28);
  // The indices count on exactly two messages being logged before WM_SIZE. The size is the client
  // area's, 768 - 8 by 576 - 28.
  EXPECT_EQ(Log()[2], "W WM_SIZE 760,548");
  EXPECT_EQ(Log()[3], "W WM_MOVE 132,120");  // The client area's origin.

  const HWND child = MakeChild(cls_.name(), "C", hwnd, 1);
  ASSERT_TRUE(GetWindowRect(child, &rect));
  // A child is placed from the parent's client origin, so the frame insets come between the
  // parent's corner and MakeChild's (5, 6): 137 and 126 on the screen.
  EXPECT_EQ(rect.left, 128 + 4 + 5);
  EXPECT_EQ(rect.top, 96 + 24 + 6);
  DestroyWindow(hwnd);
}

TEST_F(BackendTest, EventProcessingRunsInsidePeekMessage) {
  const HWND hwnd = MakeTopLevel(cls_.name(), "W");
  // Nothing is posted here; the message exists once ProcessEvents runs, so finding it proves that
  // PeekMessage called the backend before giving up.
  backend_.input_for = hwnd;
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_COMMAND);
  EXPECT_EQ(msg.wParam, 77);
  EXPECT_GE(backend_.processed, 1);
  DestroyWindow(hwnd);
}

// On the system clock GetMessage waits in the backend, no longer than the
// next timer; with nothing to wake it and no timer it ends.
TEST_F(BackendTest, RealClockWaitIsHandedToTheBackend) {
  const HWND hwnd = MakeTopLevel(cls_.name(), "W");
  SetTimer(hwnd, 1, 60000, nullptr);
  AdvanceVirtualClock(59000);
  UseVirtualClock(false);  // 1 s of the timer's period is left on the system clock too.
  backend_.wake_with = hwnd;
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_EQ(backend_.waits.size(), 1u);
  // A range, since real time passes between the clock switch and the wait: at most the 60000 -
  // 59000 = 1000 ms left.
  EXPECT_GT(backend_.waits[0], 0);
  EXPECT_LE(backend_.waits[0], 1000);

  // Both must go for the endless case: a timer would bound the wait, and a wake-up would bring a
  // message. The wait is then -1, no limit, and GetMessage returns FALSE with a note on standard
  // error.
  KillTimer(hwnd, 1);
  backend_.wake_with = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(backend_.waits.back(), -1);
  UseVirtualClock(true);
  DestroyWindow(hwnd);
}

TEST_F(BackendTest, MessageBoxGoesToABackendWithADisplay) {
  EXPECT_TRUE(HasDisplay());
  EXPECT_EQ(MessageBox(nullptr, "Sure?", "RDBMS", MB_YESNO), IDYES);
  // A box the backend leaves alone falls back to standard error.
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "Noted.", "RDBMS", MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "RDBMS: Noted.\n");
  backend_.display = false;
  EXPECT_FALSE(HasDisplay());
  testing::internal::CaptureStderr();
  // The fake would answer IDYES, so IDNO shows it was not asked: without a display the default
  // button decides, here the second. The event list below confirms it with just two boxes.
  EXPECT_EQ(MessageBox(nullptr, "Sure?", "RDBMS", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "RDBMS: Sure?\n");
  EXPECT_EQ(backend_.events, (Lines{"box RDBMS: Sure?", "box RDBMS: Noted."}));
}

TEST_F(BackendTest, CursorChangesReachTheBackend) {
  const HCURSOR before = GetCursor();
  const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  SetCursor(wait);
  SetCursor(wait);  // No change, nothing to say.
  const int count = ShowCursor(TRUE);
  ShowCursor(FALSE);
  SetCursor(before);
  // Four events: the wait cursor, the two display-count changes, and the old cursor put back.
  // ShowCursor returns the new count, so `count` - 1 is the value both before and after the pair.
  ASSERT_EQ(backend_.events.size(), 4u);
  EXPECT_EQ(backend_.events[0], "cursor 32514 " + std::to_string(count - 1));
  EXPECT_EQ(backend_.events[1], "cursor 32514 " + std::to_string(count));
  EXPECT_EQ(backend_.events[2], "cursor 32514 " + std::to_string(count - 1));
}

}  // namespace
}  // namespace plat::test
