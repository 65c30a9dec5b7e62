// Timers on the virtual clock: one WM_TIMER per due interval, never piled up
// when the queue is not read, on the timer's own period; stopped by
// KillTimer and by the window's destruction; procedures called through
// DispatchMessage.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "platform/core/core.h"
#include "tests/platform/core/core_fixture.h"

namespace plat::test {
namespace {

class TimerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    hwnd_ = MakeTopLevel(cls_.name(), "T");
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    CoreTest::TearDown();
  }

  // The ids of the WM_TIMER messages waiting now, taken from the queue.
  std::vector<WPARAM> TakeTicks() {
    std::vector<WPARAM> ids;
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
      ids.push_back(msg.wParam);
    return ids;
  }

  ScopedClass cls_{"CoreTimer", &RecordingProc};
  HWND hwnd_;
};

using Ids = std::vector<WPARAM>;

TEST_F(TimerTest, OneTickPerDueInterval) {
  ASSERT_EQ(SetTimer(hwnd_, 1, 1000, nullptr), 1u);
  EXPECT_EQ(TakeTicks(), Ids{});
  AdvanceVirtualClock(999);
  EXPECT_EQ(TakeTicks(), Ids{});
  AdvanceVirtualClock(1);
  EXPECT_EQ(TakeTicks(), Ids{1});
  EXPECT_EQ(TakeTicks(), Ids{});
  AdvanceVirtualClock(1000);
  EXPECT_EQ(TakeTicks(), Ids{1});
  KillTimer(hwnd_, 1);
}

// The fault: a timer that posts a WM_TIMER per period floods a program
// that was busy; and one that restarts its period when read drifts.
TEST_F(TimerTest, UnreadTicksCoalesceAndKeepThePeriod) {
  SetTimer(hwnd_, 1, 1000, nullptr);
  AdvanceVirtualClock(5500);
  EXPECT_EQ(TakeTicks(), Ids{1});
  AdvanceVirtualClock(499);  // 5999: the next tick is at 6000, not 6500.
  EXPECT_EQ(TakeTicks(), Ids{});
  AdvanceVirtualClock(1);
  EXPECT_EQ(TakeTicks(), Ids{1});
  KillTimer(hwnd_, 1);
}

TEST_F(TimerTest, PeekWithoutRemoveLeavesTheTickPending) {
  SetTimer(hwnd_, 1, 100, nullptr);
  AdvanceVirtualClock(100);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.hwnd, hwnd_);
  EXPECT_EQ(msg.lParam, 0);
  EXPECT_EQ(TakeTicks(), Ids{1});
  KillTimer(hwnd_, 1);
}

TEST_F(TimerTest, TicksComeBehindPostedMessagesOldestTimerFirst) {
  SetTimer(hwnd_, 2, 300, nullptr);
  SetTimer(hwnd_, 1, 100, nullptr);
  AdvanceVirtualClock(300);
  PostMessage(hwnd_, WM_USER, 0, 0);
  MSG msg;
  std::vector<std::string> order;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(MessageName(msg.message) + " " + std::to_string(msg.wParam));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"WM_USER 0", "WM_TIMER 1", "WM_TIMER 2"}));
  KillTimer(hwnd_, 1);
  KillTimer(hwnd_, 2);
}

TEST_F(TimerTest, KillTimerStopsTheTimerAndItsPendingTick) {
  SetTimer(hwnd_, 1, 100, nullptr);
  SetTimer(hwnd_, 2, 100, nullptr);
  AdvanceVirtualClock(100);
  EXPECT_TRUE(KillTimer(hwnd_, 1));
  EXPECT_FALSE(KillTimer(hwnd_, 1));
  EXPECT_FALSE(KillTimer(hwnd_, 3));
  EXPECT_EQ(TakeTicks(), Ids{2});
  AdvanceVirtualClock(1000);
  EXPECT_EQ(TakeTicks(), Ids{2});
  KillTimer(hwnd_, 2);
}

TEST_F(TimerTest, SettingATimerAgainRestartsIt) {
  SetTimer(hwnd_, 1, 1000, nullptr);
  AdvanceVirtualClock(900);
  SetTimer(hwnd_, 1, 1000, nullptr);
  AdvanceVirtualClock(900);
  EXPECT_EQ(TakeTicks(), Ids{});
  AdvanceVirtualClock(100);
  EXPECT_EQ(TakeTicks(), Ids{1});
  EXPECT_EQ(SetTimer(hwnd_, 0x10000, 10, nullptr), 0u);  // Would not fit WM_TIMER's WPARAM.
  KillTimer(hwnd_, 1);
}

TEST_F(TimerTest, DestroyingTheWindowKillsItsTimers) {
  const HWND other = MakeTopLevel(cls_.name(), "O");
  SetTimer(other, 1, 100, nullptr);
  AdvanceVirtualClock(100);
  DestroyWindow(other);
  EXPECT_EQ(TakeTicks(), Ids{});
  AdvanceVirtualClock(1000);
  EXPECT_EQ(TakeTicks(), Ids{});
  EXPECT_FALSE(KillTimer(other, 1));
}

std::vector<std::string> g_calls;
void RecordingTimerProc(HWND hwnd, UINT message, UINT id, DWORD time) {
  g_calls.push_back(std::to_string(hwnd.value()) + " " + MessageName(message) + " " +
                    std::to_string(id) + " " + std::to_string(time));
}

TEST_F(TimerTest, TimerWithoutWindowGetsAFreshIdAndCallsItsProcedure) {
  const UINT first = SetTimer(nullptr, 5, 100, &RecordingTimerProc);
  const UINT second = SetTimer(nullptr, 5, 100, &RecordingTimerProc);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_TRUE(KillTimer(nullptr, second));

  g_calls.clear();
  AdvanceVirtualClock(100);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, first);
  EXPECT_EQ(DispatchMessage(&msg), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"0 WM_TIMER " + std::to_string(first) + " " +
                                               std::to_string(GetTickCount())}));
  EXPECT_TRUE(KillTimer(nullptr, first));
}

// A WM_TIMER whose LPARAM is not the procedure of a live timer must not be
// called through: it would jump to whatever the number points at.
TEST_F(TimerTest, DispatchCallsOnlyTheProcedureOfALiveTimer) {
  g_calls.clear();
  Log().clear();
  const UINT id = SetTimer(hwnd_, 4, 100, &RecordingTimerProc);
  MSG forged;
  forged.hwnd = hwnd_;
  forged.message = WM_TIMER;
  forged.wParam = 4;
  forged.lParam = 0x1234;
  EXPECT_EQ(DispatchMessage(&forged), 0);
  KillTimer(hwnd_, id);
  forged.lParam = reinterpret_cast<LPARAM>(&RecordingTimerProc);
  EXPECT_EQ(DispatchMessage(&forged), 0);  // Killed: its tick no longer calls.
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace plat::test
