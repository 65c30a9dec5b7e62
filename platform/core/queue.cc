// The per-process message queue and its timers.
//
// Posted messages wait in order. WM_QUIT is a flag, not a message: it comes
// out once the posted messages ahead of it are gone. A timer is a record with
// its next due time on the layer clock; when that time has passed the timer
// becomes pending and the queue hands out one WM_TIMER for it, however many
// periods went by, after every posted message (as the original makes timer
// messages only when nothing else waits). Its next due time stays on the
// timer's own period.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "platform/api/clock.h"
#include "platform/core/core.h"
#include "platform/core/handle_table.h"

namespace plat {
namespace {

struct TimerRecord {
  HWND hwnd;
  UINT id = 0;
  std::uint64_t interval = 0;  // Milliseconds, at least 1.
  TIMERPROC proc = nullptr;
  std::uint64_t next_due = 0;
  bool pending = false;
  std::uint64_t pending_since = 0;  // The due time it became pending at: older ticks go first.
  std::uint64_t serial = 0;         // Creation order, for ties.
};

struct QueueState {
  std::deque<MSG> posted;
  bool quit_pending = false;
  WPARAM quit_code = 0;
  HandleTable<TimerRecord> timers;
  std::uint64_t next_serial = 0;
};

QueueState& State() {
  static QueueState state;
  return state;
}

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (first <= message && message <= last);
}

// A window filter takes the window's own messages and its descendants'.
bool ForFilter(HWND filter, HWND target) {
  return !filter || target == filter || IsSelfOrDescendant(filter, target);
}

std::vector<std::uint16_t> TimerHandles() {
  std::vector<std::uint16_t> handles;
  State().timers.ForEach(
      [&](std::uint16_t handle, const TimerRecord&) { handles.push_back(handle); });
  return handles;
}

std::uint16_t FindTimer(HWND hwnd, UINT id) {
  std::uint16_t found = 0;
  State().timers.ForEach([&](std::uint16_t handle, const TimerRecord& t) {
    if (t.hwnd == hwnd && t.id == id) found = handle;
  });
  return found;
}

// Makes due timers pending and moves their next due time past `now` on their
// own period.
void UpdateTimers(std::uint64_t now) {
  State().timers.ForEach([now](std::uint16_t, TimerRecord& t) {
    if (now < t.next_due) return;
    if (!t.pending) {
      t.pending = true;
      t.pending_since = t.next_due;
    }
    t.next_due += ((now - t.next_due) / t.interval + 1) * t.interval;
  });
}

TimerRecord* NextPendingTimer(HWND filter) {
  TimerRecord* best = nullptr;
  State().timers.ForEach([&](std::uint16_t, TimerRecord& t) {
    if (!t.pending || !ForFilter(filter, t.hwnd)) return;
    if (best == nullptr || t.pending_since < best->pending_since ||
        (t.pending_since == best->pending_since && t.serial < best->serial)) {
      best = &t;
    }
  });
  return best;
}

// The earliest time a timer that could answer this filter is due.
std::optional<std::uint64_t> NextTimerDue(HWND filter, UINT first, UINT last) {
  if (!InRange(WM_TIMER, first, last)) return std::nullopt;
  std::optional<std::uint64_t> next;
  State().timers.ForEach([&](std::uint16_t, const TimerRecord& t) {
    if (ForFilter(filter, t.hwnd) && (!next || t.next_due < *next)) next = t.next_due;
  });
  return next;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = GetTickCount();
  return msg;
}

// Waits until something that could answer the filter may have arrived.
// Returns false when nothing ever could.
bool WaitForMessage(HWND filter, UINT first, UINT last) {
  const std::optional<std::uint64_t> due = NextTimerDue(filter, first, last);
  WindowBackend* backend = window_backend();
  if (VirtualClockOn()) {
    // Waiting on the virtual clock is time passing: on to the next tick.
    if (!due) return false;
    AdvanceVirtualClockTo(*due);
    return true;
  }
  const std::uint64_t now = LayerNowMs();
  const std::int64_t timeout =
      due ? static_cast<std::int64_t>(*due > now ? *due - now : 0) : std::int64_t{-1};
  if (backend != nullptr) {
    const int wait = static_cast<int>(std::min<std::int64_t>(timeout, 0x7FFFFFFF));
    if (backend->WaitForEvents(wait)) return true;
  }
  if (!due) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
  return true;
}

}  // namespace

void ForgetWindowMessages(HWND hwnd) {
  std::erase_if(State().posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
  for (std::uint16_t handle : TimerHandles()) {
    if (State().timers.Find(handle)->hwnd == hwnd) State().timers.Remove(handle);
  }
}

void ShiftTimers(std::int64_t delta_ms) {
  State().timers.ForEach([delta_ms](std::uint16_t, TimerRecord& t) {
    const std::int64_t due = static_cast<std::int64_t>(t.next_due) + delta_ms;
    t.next_due = static_cast<std::uint64_t>(std::max<std::int64_t>(due, 0));
  });
}

}  // namespace plat

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // A null window posts to the program itself; a stale one is refused.
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  plat::State().posted.push_back(plat::MakeMsg(hwnd, message, wparam, lparam));
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  plat::State().quit_pending = true;
  plat::State().quit_code = static_cast<WPARAM>(exit_code);
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_first, UINT filter_last, UINT remove) {
  if (msg == nullptr) return FALSE;
  if (plat::WindowBackend* backend = plat::window_backend()) backend->ProcessEvents();
  plat::QueueState& q = plat::State();
  plat::UpdateTimers(plat::LayerNowMs());
  const bool take = (remove & PM_REMOVE) != 0;

  const auto posted = std::find_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) {
    return plat::ForFilter(hwnd, m.hwnd) && plat::InRange(m.message, filter_first, filter_last);
  });
  if (posted != q.posted.end()) {
    *msg = *posted;
    if (take) q.posted.erase(posted);
    return TRUE;
  }
  if (q.quit_pending && plat::InRange(WM_QUIT, filter_first, filter_last)) {
    *msg = plat::MakeMsg(nullptr, WM_QUIT, q.quit_code, 0);
    if (take) q.quit_pending = false;
    return TRUE;
  }
  if (!plat::InRange(WM_TIMER, filter_first, filter_last)) return FALSE;
  plat::TimerRecord* timer = plat::NextPendingTimer(hwnd);
  if (timer == nullptr) return FALSE;
  *msg = plat::MakeMsg(timer->hwnd, WM_TIMER, static_cast<WPARAM>(timer->id),
                       reinterpret_cast<LPARAM>(timer->proc));
  if (take) timer->pending = false;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_first, UINT filter_last) {
  if (msg == nullptr) return FALSE;
  for (;;) {
    if (PeekMessage(msg, hwnd, filter_first, filter_last, PM_REMOVE)) {
      return msg->message != WM_QUIT ? TRUE : FALSE;
    }
    if (!plat::WaitForMessage(hwnd, filter_first, filter_last)) break;
  }
  // On the original this call would never return. Ending the loop instead
  // keeps a test (or a program with nothing left to do) from hanging.
  std::fputs(
      "GetMessage: no message can arrive (the queue is empty, no timer is set and nothing "
      "else can post one); returning as for WM_QUIT\n",
      stderr);
  *msg = plat::MakeMsg(nullptr, WM_QUIT, 0, 0);
  return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only the procedure of a live timer is called: a WM_TIMER posted with
    // any other LPARAM would otherwise jump to an arbitrary address.
    const std::uint16_t handle = plat::FindTimer(msg->hwnd, msg->wParam);
    const plat::TimerRecord* timer = plat::State().timers.Find(handle);
    if (timer == nullptr || reinterpret_cast<LPARAM>(timer->proc) != msg->lParam) return 0;
    timer->proc(msg->hwnd, WM_TIMER, timer->id, GetTickCount());
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* /*msg*/) {
  return TRUE;
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc) {
  if (hwnd && !IsWindow(hwnd)) return 0;
  if (hwnd && id > 0xFFFF) return 0;  // WM_TIMER carries the id in a 16-bit WPARAM.
  plat::QueueState& q = plat::State();
  // Setting a window's timer again restarts it.
  if (hwnd) {
    if (const std::uint16_t old = plat::FindTimer(hwnd, id)) q.timers.Remove(old);
  }
  auto timer = std::make_unique<plat::TimerRecord>();
  timer->hwnd = hwnd;
  timer->id = id;
  timer->interval = std::max<UINT>(elapse_ms, 1);
  timer->proc = proc;
  timer->next_due = plat::LayerNowMs() + timer->interval;
  timer->serial = q.next_serial++;
  const std::uint16_t handle = q.timers.Add(std::move(timer));
  if (handle == 0) return 0;
  if (!hwnd) {
    q.timers.Find(handle)->id = handle;  // The handle is the fresh id.
    return handle;
  }
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  const std::uint16_t handle = plat::FindTimer(hwnd, id);
  if (handle == 0) return FALSE;
  plat::State().timers.Remove(handle);
  return TRUE;
}
