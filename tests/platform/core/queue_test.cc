// The message queue: posted messages in order, the window and range filters,
// WM_QUIT after what was posted before it, messages of destroyed windows
// dropped, and GetMessage ending instead of hanging when nothing can come.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "platform/core/core.h"
#include "tests/platform/core/core_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

// Posts messages to live windows and checks what PeekMessage and GetMessage hand back, and in
// which order. Drain turns the taken messages into text lines; a filtered call followed by an
// unfiltered one shows both what a filter takes and what it leaves. Time is the virtual clock, so
// the timer tests need no real waiting.
class QueueTest : public CoreTest {
 protected:
  // As a member, the class stays registered for the whole test body. Windows of it must be
  // destroyed in the body, because a class with windows cannot be unregistered.
  ScopedClass cls_{"CoreQueue", &RecordingProc};
};

// "name MESSAGE wparam" for each message taken with these filters until none is left.
Lines Drain(HWND filter, UINT first, UINT last) {
  Lines taken;
  MSG msg;
  // PM_REMOVE is what lets this loop end: without it the same message would be found again on each
  // pass.
  while (PeekMessage(&msg, filter, first, last, PM_REMOVE)) {
    std::string who = "-";
    if (msg.hwnd) {
      char title[16];
      GetWindowText(msg.hwnd, title, sizeof title);
      who = title;
    }
    taken.push_back(who + " " + MessageName(msg.message) + " " + std::to_string(msg.wParam));
  }
  return taken;
}

// The rows share one set of windows. Each row posts five messages numbered 1 to 5 in wParam, so
// the numbers show the posting order, and the second Drain empties the queue for the next row.
TEST_F(QueueTest, FiltersTakeTheirMessagesInOrderAndLeaveTheRest) {
  struct Case {
    const char* what;
    bool by_window;  // Filter on window A (its child C included).
    UINT first;
    UINT last;
    Lines taken;
    Lines left;
  };
  // A range of 0 to 0 means no range at all. Otherwise both ends are included: WM_USER to WM_USER
  // + 1 takes messages 1 and 5 of window A. WM_COMMAND lies below WM_USER and stays behind.
  const Case kCases[] = {
      {"everything",
       false,
       0,
       0,
       {"A WM_USER 1", "B WM_USER 2", "C WM_COMMAND 3", "- WM_USER 4", "A WM_USER+1 5"},
       {}},
      {"one window and its children",
       true,
       0,
       0,
       {"A WM_USER 1", "C WM_COMMAND 3", "A WM_USER+1 5"},
       {"B WM_USER 2", "- WM_USER 4"}},
      {"a range",
       false,
       WM_USER,
       WM_USER,
       {"A WM_USER 1", "B WM_USER 2", "- WM_USER 4"},
       {"C WM_COMMAND 3", "A WM_USER+1 5"}},
      {"a window and a range",
       true,
       WM_USER,
       WM_USER + 1,
       {"A WM_USER 1", "A WM_USER+1 5"},
       {"B WM_USER 2", "C WM_COMMAND 3", "- WM_USER 4"}},
  };
  const HWND a = MakeTopLevel(cls_.name(), "A");
  const HWND b = MakeTopLevel(cls_.name(), "B");
  const HWND c = MakeChild(cls_.name(), "C", a, 1);
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(PostMessage(a, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessage(b, WM_USER, 2, 0));
    ASSERT_TRUE(PostMessage(c, WM_COMMAND, 3, 0));
    ASSERT_TRUE(PostMessage(nullptr, WM_USER, 4, 0));
    ASSERT_TRUE(PostMessage(a, WM_USER + 1, 5, 0));
    EXPECT_EQ(Drain(k.by_window ? a : HWND(), k.first, k.last), k.taken);
    EXPECT_EQ(Drain(nullptr, 0, 0), k.left);
  }
  // This takes the child C along, so only B is left to destroy.
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(QueueTest, PeekWithoutRemoveLeavesTheMessage) {
  const HWND a = MakeTopLevel(cls_.name(), "A");
  PostMessage(a, WM_USER, 9, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(msg.wParam, 9);
  EXPECT_EQ(Drain(nullptr, 0, 0), (Lines{"A WM_USER 9"}));
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  DestroyWindow(a);
}

TEST_F(QueueTest, QuitComesAfterThePostedMessagesAndOnce) {
  const HWND a = MakeTopLevel(cls_.name(), "A");
  PostMessage(a, WM_USER, 1, 0);
  // Message 2 is posted after this call and must still arrive before WM_QUIT, so the quit cannot
  // simply take its place in line among the posted messages.
  PostQuitMessage(3);
  PostMessage(a, WM_USER, 2, 0);
  SetTimer(a, 7, 10, nullptr);
  AdvanceVirtualClock(10);  // A due timer waits behind WM_QUIT.
  MSG msg;
  Lines seen;
  // GetMessage returns zero for WM_QUIT, which ends the loop with the quit message still in msg
  // and the exit code 3 in its wParam.
  while (GetMessage(&msg, nullptr, 0, 0)) {
    seen.push_back(MessageName(msg.message) + " " + std::to_string(msg.wParam));
    // A repeating timer could feed this loop forever if WM_QUIT did not come first, so a tick ends
    // it and the checks below fail instead.
    if (msg.message == WM_TIMER) break;
  }
  EXPECT_EQ(seen, (Lines{"WM_USER 1", "WM_USER 2"}));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3);
  EXPECT_EQ(Drain(nullptr, 0, 0), (Lines{"A WM_TIMER 7"}));  // No second WM_QUIT.
  DestroyWindow(a);
}

TEST_F(QueueTest, MessagesOfADestroyedWindowAreDropped) {
  const HWND a = MakeTopLevel(cls_.name(), "A");
  const HWND b = MakeTopLevel(cls_.name(), "B");
  const HWND c = MakeChild(cls_.name(), "C", a, 1);
  PostMessage(a, WM_USER, 1, 0);
  PostMessage(c, WM_USER, 2, 0);
  PostMessage(b, WM_USER, 3, 0);
  // C is destroyed with its parent, so messages 1 and 2 both vanish and only the one for B
  // remains.
  DestroyWindow(a);
  EXPECT_EQ(Drain(nullptr, 0, 0), (Lines{"B WM_USER 3"}));
  DestroyWindow(b);
}

LRESULT AnswerWithWParam(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Doubling shows that the procedure's own result travels back through DispatchMessage: 21 goes
  // in and 42 comes out.
  if (message == WM_USER) return wparam * 2;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(QueueTest, DispatchSendsToTheWindowsProcedure) {
  ScopedClass cls("CoreDispatch", &AnswerWithWParam);
  const HWND hwnd = MakeTopLevel(cls.name(), "W");
  PostMessage(hwnd, WM_USER, 21, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_TRUE(TranslateMessage(&msg));
  EXPECT_EQ(DispatchMessage(&msg), 42);
  DestroyWindow(hwnd);
  EXPECT_EQ(DispatchMessage(&msg), 0);  // The window is gone.
}

TEST_F(QueueTest, GetMessageReportsAQueueNothingCanReach) {
  const HWND a = MakeTopLevel(cls_.name(), "A");
  PostMessage(a, WM_USER, 1, 0);  // Not for the filter below.
  testing::internal::CaptureStderr();
  MSG msg;
  // The filter admits only WM_COMMAND, the queue holds only WM_USER and no timer is set, so
  // waiting would never end. The zero result lets an ordinary message loop stop.
  const BOOL result = GetMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(result);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(err,
            "GetMessage: no message can arrive (the queue is empty, no timer is set and nothing "
            "else can post one); returning as for WM_QUIT\n");
  EXPECT_EQ(Drain(nullptr, 0, 0), (Lines{"A WM_USER 1"}));
  DestroyWindow(a);
}

TEST_F(QueueTest, GetMessageWaitsOnTheVirtualClockForTheNextTimer) {
  const HWND a = MakeTopLevel(cls_.name(), "A");
  // The longer timer is set first, so the order of arrival can only come from the due times.
  SetTimer(a, 1, 30000, nullptr);
  SetTimer(a, 2, 21000, nullptr);
  const DWORD start = GetTickCount();
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 2);
  // GetMessage moves the virtual clock itself: 21000 ms to timer 2, then 9000 more to timer 1.
  // Timer 2 is not due again until 42000.
  EXPECT_EQ(GetTickCount() - start, 21000u);
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 1);
  EXPECT_EQ(GetTickCount() - start, 30000u);
  DestroyWindow(a);
}

}  // namespace
}  // namespace plat::test
