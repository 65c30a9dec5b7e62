// Window life: the messages of creation and destruction in the original's
// order, creation that a procedure refuses, destruction from inside a
// window's own procedure, and handles that fail once their window is gone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "tests/platform/core/core_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

// Creates and destroys windows whose procedures write the messages they get into a shared log,
// then compares the whole log, so a missing, extra or misplaced message fails. Some procedures
// refuse creation, destroy their own window or try to make a child in the middle of a message. The
// log and the globals that steer or count calls outlive a single step, so they are set or cleared
// just before the step being checked.
class WindowLifecycleTest : public CoreTest {
 protected:
  // Needed by name as well: RefusingProc and SpawningOnDestroy make their children from
  // "CoreLife".
  ScopedClass cls_{"CoreLife", &RecordingProc};
};

// Counts the WM_USER messages that really arrive. The result of SendMessage cannot tell, because a
// dead handle and DefWindowProc both give 0.
int g_user_calls = 0;
LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER) ++g_user_calls;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(WindowLifecycleTest, StaleHandleFailsEveryCheck) {
  // The four extra bytes make offset 0 valid for a live window, so the failure of SetWindowWord
  // below is due to the handle alone.
  ScopedClass counting("CoreCounting", &CountingProc, 4);
  const HWND hwnd = MakeTopLevel(counting.name(), "W");
  ASSERT_TRUE(IsWindow(hwnd));
  ASSERT_TRUE(DestroyWindow(hwnd));

  g_user_calls = 0;
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(g_user_calls, 0);
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
  EXPECT_FALSE(SetWindowText(hwnd, "x"));
  EXPECT_EQ(SetWindowWord(hwnd, 0, 1), 0);
  EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE), 0);
  EXPECT_EQ(SetTimer(hwnd, 1, 100, nullptr), 0u);
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_FALSE(DestroyWindow(hwnd));
  // Values that must not name a window: the null handle, all bits set, and the highest slot number
  // with nothing in the upper four bits.
  for (const WORD never : {WORD{0}, WORD{0xFFFF}, WORD{0x0FFF}}) {
    SCOPED_TRACE(never);
    EXPECT_FALSE(IsWindow(HWND(never)));
  }
}

// The fault: a handle table that reuses a slot without a new generation
// lets a stale handle reach the next window in that slot.
TEST_F(WindowLifecycleTest, StaleHandleDoesNotReachTheNextWindowInItsSlot) {
  ScopedClass counting("CoreCounting", &CountingProc);
  const HWND stale = MakeTopLevel(counting.name(), "W");
  ASSERT_TRUE(DestroyWindow(stale));
  HWND reused;
  // The low 12 bits of a handle are its slot, so there are at most 4096 slots, and 9000 creations
  // are enough to go round them twice.
  for (int i = 0; i < 9000 && !reused; ++i) {
    const HWND hwnd = MakeTopLevel(counting.name(), "W");
    ASSERT_TRUE(hwnd);
    // Same slot, different handle: 0x1005 and 0x2005 would both be slot 5 and differ only in the
    // upper four bits.
    if ((hwnd.value() & 0x0FFF) == (stale.value() & 0x0FFF)) {
      reused = hwnd;
    } else {
      // Windows in other slots are destroyed at once, so the table does not fill up before the
      // wanted slot returns.
      DestroyWindow(hwnd);
    }
  }
  ASSERT_TRUE(reused) << "the slot never came round again";
  EXPECT_NE(reused, stale);
  g_user_calls = 0;
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_EQ(SendMessage(stale, WM_USER, 0, 0), 0);
  EXPECT_EQ(g_user_calls, 0);
  // This send gives 0 just as the stale one did; the count of 1 is what shows that it arrived.
  EXPECT_EQ(SendMessage(reused, WM_USER, 0, 0), 0);
  EXPECT_EQ(g_user_calls, 1);
  DestroyWindow(reused);
}

TEST_F(WindowLifecycleTest, ParentAndTwoChildrenHearTheOriginalsOrder) {
  const HWND p = MakeTopLevel(cls_.name(), "P", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND a = MakeChild(cls_.name(), "A", p, 1, WS_VISIBLE);
  const HWND b = MakeChild(cls_.name(), "B", p, 2, WS_VISIBLE);
  ASSERT_TRUE(p && a && b);
  // The parent hears of a child after the child's size and move but before it is shown. P has no
  // parent, so its own creation sends no WM_PARENTNOTIFY.
  EXPECT_EQ(Log(), (Lines{
                       "P WM_NCCREATE",
                       "P WM_CREATE",
                       "P WM_SIZE 200,100",
                       "P WM_MOVE 10,20",
                       "P WM_SHOWWINDOW 1",
                       "A WM_NCCREATE",
                       "A WM_CREATE",
                       "A WM_SIZE 50,30",
                       "A WM_MOVE 5,6",
                       "P WM_PARENTNOTIFY WM_CREATE A",
                       "A WM_SHOWWINDOW 1",
                       "B WM_NCCREATE",
                       "B WM_CREATE",
                       "B WM_SIZE 50,30",
                       "B WM_MOVE 5,6",
                       "P WM_PARENTNOTIFY WM_CREATE B",
                       "B WM_SHOWWINDOW 1",
                   }));
  Log().clear();
  // One call takes all three windows. Children that go with their parent send it no
  // WM_PARENTNOTIFY, unlike a child destroyed alone.
  ASSERT_TRUE(DestroyWindow(p));
  // WM_DESTROY parents first, WM_NCDESTROY children first; a top-level
  // window is hidden without WM_SHOWWINDOW.
  EXPECT_EQ(Log(), (Lines{
                       "P WM_DESTROY",
                       "A WM_DESTROY",
                       "B WM_DESTROY",
                       "A WM_NCDESTROY",
                       "B WM_NCDESTROY",
                       "P WM_NCDESTROY",
                   }));
  for (const HWND hwnd : {p, a, b}) {
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

TEST_F(WindowLifecycleTest, DestroyingAChildAloneTellsItsParentFirst) {
  const HWND p = MakeTopLevel(cls_.name(), "P", WS_OVERLAPPED | WS_VISIBLE);
  const HWND a = MakeChild(cls_.name(), "A", p, 1, WS_VISIBLE);
  // Q has the style that suppresses parent notification and was never visible, so its destruction
  // shows neither WM_PARENTNOTIFY nor WM_SHOWWINDOW. For a child window the menu argument carries
  // its id, here 3.
  const HWND quiet = CreateWindowEx(WS_EX_NOPARENTNOTIFY, cls_.name(), "Q", WS_CHILD, 0, 0, 1, 1, p,
                                    HMENU(3), nullptr, nullptr);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(a));
  ASSERT_TRUE(DestroyWindow(quiet));
  EXPECT_EQ(Log(), (Lines{
                       "P WM_PARENTNOTIFY WM_DESTROY A",
                       "A WM_SHOWWINDOW 0",
                       "A WM_DESTROY",
                       "A WM_NCDESTROY",
                       "Q WM_DESTROY",
                       "Q WM_NCDESTROY",
                   }));
  DestroyWindow(p);
}

// Fails creation at one message, making a child in WM_CREATE first.
UINT g_fail_at = 0;
LRESULT RefusingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  RecordingProc(hwnd, message, wparam, lparam);
  // Gives the refused window a child, so that the cleanup after a failed WM_CREATE has something
  // to take along.
  if (message == WM_CREATE) MakeChild("CoreLife", "C", hwnd, 1);
  // The two messages refuse in different ways: WM_NCCREATE with zero, WM_CREATE with -1. A zero
  // from WM_CREATE means that creation goes on.
  if (message == g_fail_at) return message == WM_NCCREATE ? FALSE : -1;
  return message == WM_NCCREATE ? TRUE : 0;
}

TEST_F(WindowLifecycleTest, RefusedCreationDestroysTheWindowAndReturnsNull) {
  struct Case {
    UINT fail_at;
    Lines log;
  };
  // A window refused at WM_NCCREATE gets WM_NCDESTROY but no WM_DESTROY. One refused at WM_CREATE
  // goes through the full destruction, child included.
  const Case kCases[] = {
      {WM_NCCREATE, {"R WM_NCCREATE", "R WM_NCDESTROY"}},
      {WM_CREATE,
       {"R WM_NCCREATE", "R WM_CREATE", "C WM_NCCREATE", "C WM_CREATE", "C WM_SIZE 50,30",
        "C WM_MOVE 5,6", "R WM_PARENTNOTIFY WM_CREATE C", "R WM_DESTROY", "C WM_DESTROY",
        "C WM_NCDESTROY", "R WM_NCDESTROY"}},
  };
  ScopedClass refusing("CoreRefusing", &RefusingProc);
  for (const Case& c : kCases) {
    SCOPED_TRACE(MessageName(c.fail_at));
    Log().clear();
    g_fail_at = c.fail_at;
    // Compared again after the refusal, to catch a window or child record left behind even when
    // the log looks right.
    const std::size_t before = LiveWindowCount();
    EXPECT_FALSE(MakeTopLevel(refusing.name(), "R"));
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(LiveWindowCount(), before);
  }
}

LRESULT SelfDestroyingOnCreate(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CREATE) {
    // The 0 returned afterwards reports success, so creation has to find out for itself that the
    // window is gone and give back a null handle.
    DestroyWindow(hwnd);
    return 0;
  }
  return RecordingProc(hwnd, message, wparam, lparam);
}

TEST_F(WindowLifecycleTest, WindowDestroyedDuringItsCreationYieldsNoHandle) {
  ScopedClass cls("CoreGoneEarly", &SelfDestroyingOnCreate);
  EXPECT_FALSE(MakeTopLevel(cls.name(), "G"));
  // WM_CREATE is absent because its branch returns before RecordingProc can log it. No WM_SIZE or
  // WM_MOVE may follow once the window is destroyed.
  EXPECT_EQ(Log(), (Lines{"G WM_NCCREATE", "G WM_DESTROY", "G WM_NCDESTROY"}));
}

// Destroys its own window on WM_USER and goes on using the handle, as a
// procedure that closes itself does; the record must outlive the call.
LRESULT SelfDestroyingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER) {
    // Logged by hand, since this branch returns without reaching RecordingProc.
    LogLine(hwnd, "WM_USER");
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowLong(hwnd, 0), 0);
    // Another message number than WM_USER, so that a wrong delivery could not enter this branch a
    // second time.
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 0);
    // The default procedure is called directly with the dead handle. Reading the old title "S"
    // would give 1 instead of 0.
    EXPECT_EQ(DefWindowProc(hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
    // This value must still reach the caller of SendMessage although the window was destroyed
    // during the call.
    return 7;
  }
  if (message == WM_DESTROY) {
    // Runs for S and for its child K, because both windows use this class.
    EXPECT_FALSE(DestroyWindow(hwnd));  // Already on its way out: nothing twice.
  }
  return RecordingProc(hwnd, message, wparam, lparam);
}

TEST_F(WindowLifecycleTest, WindowDestroyedFromInsideItsOwnProcedure) {
  ScopedClass cls("CoreSelfDestroy", &SelfDestroyingProc, 4);
  const HWND hwnd = MakeTopLevel(cls.name(), "S");
  const HWND child = MakeChild(cls.name(), "K", hwnd, 1);
  ASSERT_TRUE(hwnd && child);
  Log().clear();
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 7);
  EXPECT_EQ(Log(), (Lines{"S WM_USER", "S WM_DESTROY", "K WM_DESTROY", "K WM_NCDESTROY",
                          "S WM_NCDESTROY"}));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowLifecycleTest, CloseDestroysThroughTheDefaultProcedure) {
  const HWND hwnd = MakeTopLevel(cls_.name(), "W");
  Log().clear();
  // The procedure does not act on WM_CLOSE itself; the default handling destroys the window before
  // SendMessage returns.
  EXPECT_EQ(SendMessage(hwnd, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Log(), (Lines{"W WM_CLOSE", "W WM_DESTROY", "W WM_NCDESTROY"}));
}

TEST_F(WindowLifecycleTest, OwnedWindowsGoBeforeTheirOwner) {
  const HWND main = MakeTopLevel(cls_.name(), "M");
  const HWND child = MakeChild(cls_.name(), "C", main, 1);
  // A pop-up given a child as its parent is owned by the child's top-level window.
  const HWND popup =
      CreateWindow(cls_.name(), "U", WS_POPUP, 0, 0, 10, 10, child, nullptr, nullptr, nullptr);
  ASSERT_TRUE(popup);
  EXPECT_EQ(GetParent(popup), main);
  EXPECT_EQ(GetParent(child), main);
  EXPECT_EQ(GetParent(main), nullptr);
  Log().clear();
  // The owned pop-up is finished completely, through WM_NCDESTROY, before M hears WM_DESTROY. The
  // child C instead goes inside M's own destruction, between M's two messages.
  DestroyWindow(main);
  EXPECT_EQ(Log(), (Lines{"U WM_DESTROY", "U WM_NCDESTROY", "M WM_DESTROY", "C WM_DESTROY",
                          "C WM_NCDESTROY", "M WM_NCDESTROY"}));
  EXPECT_FALSE(IsWindow(popup));
}

TEST_F(WindowLifecycleTest, CreationNeedsALiveParentForAChild) {
  const HWND gone = MakeTopLevel(cls_.name(), "G");
  DestroyWindow(gone);
  EXPECT_FALSE(MakeChild(cls_.name(), "A", nullptr, 1));
  EXPECT_FALSE(MakeChild(cls_.name(), "A", gone, 1));
  // A pop-up can do without a parent, but a dead handle given as one is refused and not treated as
  // none.
  EXPECT_FALSE(
      CreateWindow(cls_.name(), "O", WS_POPUP, 0, 0, 1, 1, gone, nullptr, nullptr, nullptr));
  EXPECT_FALSE(MakeTopLevel("NoSuchClass", "N"));
}

// A child made while its parent is being destroyed would outlive the parent.
LRESULT SpawningOnDestroy(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    // The actual check of the test below, run while DestroyWindow is still at work on the parent.
    EXPECT_FALSE(MakeChild("CoreLife", "late", hwnd, 9));
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(WindowLifecycleTest, NoChildCanBeMadeForAWindowBeingDestroyed) {
  ScopedClass cls("CoreSpawning", &SpawningOnDestroy);
  const HWND hwnd = MakeTopLevel(cls.name(), "W");
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowLifecycleTest, DefaultPositionAndSizeForOverlappedWindowsOnly) {
  struct Case {
    const char* what;
    DWORD style;
    RECT rect;
  };
  // Without a screen the layer's screen is 640 x 480.
  const Case kCases[] = {
      {"overlapped", WS_OVERLAPPEDWINDOW, {80, 60, 560, 420}},
      {"pop-up", WS_POPUP, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // CW_USEDEFAULT as the left position makes the 123 beside it meaningless, and as the width it
    // does the same to the 456. A pop-up gets no default placement, so its position and size come
    // out as zero.
    const HWND hwnd = CreateWindow(cls_.name(), "", c.style, CW_USEDEFAULT, 123, CW_USEDEFAULT, 456,
                                   nullptr, nullptr, nullptr, nullptr);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(hwnd, &rect));
    // The overlapped default leaves an eighth of the screen free on each side: 640 / 8 = 80 and
    // 480 / 8 = 60, so the right edge is 560 and the bottom 420.
    EXPECT_EQ(rect.left, c.rect.left);
    EXPECT_EQ(rect.top, c.rect.top);
    EXPECT_EQ(rect.right, c.rect.right);
    EXPECT_EQ(rect.bottom, c.rect.bottom);
    DestroyWindow(hwnd);
  }
}

}  // namespace
}  // namespace plat::test
