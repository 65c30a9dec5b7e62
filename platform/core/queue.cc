// The per-process message queue and its timers.
//
// Posted messages wait in order. WM_QUIT is a flag, not a message: it comes
// out once the posted messages ahead of it are gone. Input (keys and mouse,
// from a screen backend) waits in a queue of its own behind them, so the
// characters TranslateMessage posts for a key come before the next key.
// WM_PAINT is not queued either: it is made for a window whose update region
// is not empty when nothing posted or typed waits. A timer is a record with
// its next due time on the layer clock; when that time has passed the timer
// becomes pending and the queue hands out one WM_TIMER for it, however many
// periods went by, after everything else (as the original makes timer
// messages only when nothing else waits). Its next due time stays on the
// timer's own period.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/api/clock.h"
#include "platform/api/input.h"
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

struct InputEntry {
  MSG msg;
  InputDetail detail;
};

struct QueueState {
  std::deque<MSG> posted;
  std::deque<InputEntry> input;
  std::optional<InputEntry> last_taken;  // The input message taken last, for TranslateMessage.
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

bool WaitForNextMessage() {
  return WaitForMessage(nullptr, 0, 0);
}

bool RunNestedLoop(const std::function<bool()>& done, const std::function<void()>& on_first_idle,
                   const char* stuck_note) {
  bool idle_told = !on_first_idle;
  while (!done()) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    if (!idle_told) {
      idle_told = true;
      on_first_idle();
      continue;
    }
    if (!WaitForNextMessage()) {
      std::fputs(stuck_note, stderr);
      return false;
    }
  }
  return true;
}

void ForgetWindowMessages(HWND hwnd) {
  std::erase_if(State().posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(State().input, [hwnd](const InputEntry& e) { return e.msg.hwnd == hwnd; });
  for (std::uint16_t handle : TimerHandles()) {
    if (State().timers.Find(handle)->hwnd == hwnd) State().timers.Remove(handle);
  }
}

void PostInputMessage(const MSG& msg, const InputDetail& detail) {
  QueueState& q = State();
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: NoteAsyncKey(msg.wParam, true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: NoteAsyncKey(msg.wParam, false); break;
  }
  if (msg.message == WM_MOUSEMOVE && !q.input.empty()) {
    InputEntry& last = q.input.back();
    if (last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == msg.hwnd &&
        last.msg.wParam == msg.wParam) {
      last = InputEntry{msg, detail};
      return;
    }
  }
  q.input.push_back(InputEntry{msg, detail});
}

const InputDetail* TakenInputDetail(const MSG& msg) {
  const std::optional<InputEntry>& last = State().last_taken;
  if (!last) return nullptr;
  const MSG& m = last->msg;
  if (m.hwnd != msg.hwnd || m.message != msg.message || m.wParam != msg.wParam ||
      m.lParam != msg.lParam || m.time != msg.time) {
    return nullptr;
  }
  return &last->detail;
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

namespace plat {
namespace {

// Takes an input message: the key state follows it, and a mouse message
// first lets the window under the pointer choose the cursor, as on the
// original.
void TakeInput(QueueState& q, std::deque<InputEntry>::iterator entry) {
  q.last_taken = *entry;
  q.input.erase(entry);
  const MSG& msg = q.last_taken->msg;
  NoteTakenInput(msg, &q.last_taken->detail);
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && !GetCapture()) {
    SendMessage(msg.hwnd, WM_SETCURSOR, msg.hwnd.value(),
                MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(msg.message)));
  }
}

BOOL Hand(MSG* msg, UINT remove) {
  RunGetMessageHooks(msg, remove);
  return TRUE;
}

}  // namespace
}  // namespace plat

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_first, UINT filter_last, UINT remove) {
  if (msg == nullptr) return FALSE;
  if (plat::WindowBackend* backend = plat::window_backend()) backend->ProcessEvents();
  plat::QueueState& q = plat::State();
  plat::UpdateTimers(plat::LayerNowMs());
  const bool take = (remove & PM_REMOVE) != 0;
  const auto wanted = [&](const MSG& m) {
    return plat::ForFilter(hwnd, m.hwnd) && plat::InRange(m.message, filter_first, filter_last);
  };

  const auto posted = std::find_if(q.posted.begin(), q.posted.end(), wanted);
  if (posted != q.posted.end()) {
    *msg = *posted;
    if (take) q.posted.erase(posted);
    return plat::Hand(msg, remove);
  }
  if (q.quit_pending && plat::InRange(WM_QUIT, filter_first, filter_last)) {
    *msg = plat::MakeMsg(nullptr, WM_QUIT, q.quit_code, 0);
    if (take) q.quit_pending = false;
    return plat::Hand(msg, remove);
  }
  const auto input = std::find_if(q.input.begin(), q.input.end(),
                                  [&](const plat::InputEntry& e) { return wanted(e.msg); });
  if (input != q.input.end()) {
    *msg = input->msg;
    if (take) plat::TakeInput(q, input);
    return plat::Hand(msg, remove);
  }
  if (plat::InRange(WM_PAINT, filter_first, filter_last)) {
    if (const HWND paint = plat::NextWindowToPaint(hwnd)) {
      *msg = plat::MakeMsg(paint, WM_PAINT, 0, 0);
      if (take) plat::MarkPaintHandedOut(paint);
      return plat::Hand(msg, remove);
    }
  }
  if (!plat::InRange(WM_TIMER, filter_first, filter_last)) return FALSE;
  plat::TimerRecord* timer = plat::NextPendingTimer(hwnd);
  if (timer == nullptr) return FALSE;
  *msg = plat::MakeMsg(timer->hwnd, WM_TIMER, static_cast<WPARAM>(timer->id),
                       reinterpret_cast<LPARAM>(timer->proc));
  if (take) timer->pending = false;
  return plat::Hand(msg, remove);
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
  if (msg->message == WM_PAINT) return plat::SendPaint(msg->hwnd);
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A key-down posts the characters it types (WM_CHAR, or WM_SYSCHAR with
// Alt), with the key's lParam. The characters come from the screen's
// keyboard layout when the key came from the screen, and from a US layout
// and the key state otherwise. The result is TRUE for every message.
BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return TRUE;
  const plat::InputDetail* detail = plat::TakenInputDetail(*msg);
  const std::string chars = detail != nullptr ? detail->chars : plat::CharsForKey(msg->wParam);
  const UINT char_message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  for (const char c : chars) {
    PostMessage(msg->hwnd, char_message, static_cast<BYTE>(c), msg->lParam);
  }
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
