// The Tab order of plain windows (ordinals 120 to 122): a message hook that
// sees each Tab key before TranslateMessage and any window procedure, and
// moves the focus by the numbers the program gave its controls.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "companion/companion.h"
#include "platform/platform.h"

namespace {

struct TabState {
  std::set<std::uint16_t> attached;      // Top-level windows.
  std::map<std::uint16_t, int> numbers;  // Control -> its place in the order.
  HHOOK hook;
};

TabState& State() {
  static TabState state;
  return state;
}

HWND TopLevelOf(HWND hwnd) {
  HWND at = hwnd;
  while (at && (GetWindowLong(at, GWL_STYLE) & WS_CHILD) != 0) {
    const HWND up = GetParent(at);
    if (!up) break;
    at = up;
  }
  return at;
}

bool CanTakeFocus(HWND hwnd) {
  return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && IsWindowEnabled(TopLevelOf(hwnd));
}

// The numbered controls of `window` that can take the focus, in number
// order; forgets controls that are gone.
std::vector<std::pair<int, HWND>> OrderOf(HWND window) {
  std::vector<std::pair<int, HWND>> order;
  auto& numbers = State().numbers;
  for (auto it = numbers.begin(); it != numbers.end();) {
    const HWND control(it->first);
    if (!IsWindow(control)) {
      it = numbers.erase(it);
      continue;
    }
    if (TopLevelOf(control) == window && CanTakeFocus(control))
      order.emplace_back(it->second, control);
    ++it;
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return order;
}

// Moves the focus on from `from`; false when the window has nothing to take
// it (the key then goes on as it came).
bool MoveFocus(HWND window, HWND from, bool previous) {
  const std::vector<std::pair<int, HWND>> order = OrderOf(window);
  if (order.empty()) return false;
  const auto own = State().numbers.find(from.value());
  HWND target = previous ? order.back().second : order.front().second;
  if (own != State().numbers.end()) {
    const int number = own->second;
    if (previous) {
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (it->first < number) {
          target = it->second;
          break;
        }
      }
    } else {
      for (const auto& [n, control] : order) {
        if (n > number) {
          target = control;
          break;
        }
      }
    }
  }
  SetFocus(target);
  return true;
}

LRESULT TabFilter(int code, WPARAM remove, LPARAM lparam) {
  auto* msg = reinterpret_cast<MSG*>(lparam);
  if (code == HC_ACTION && (remove & PM_REMOVE) != 0 && msg != nullptr &&
      msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
    const HWND window = TopLevelOf(msg->hwnd);
    if (State().attached.count(window.value()) != 0 &&
        MoveFocus(window, msg->hwnd, GetKeyState(VK_SHIFT) < 0)) {
      msg->message = WM_NULL;  // Taken: no character, no procedure sees it.
    }
  }
  return CallNextHookEx(State().hook, code, remove, lparam);
}

}  // namespace

void QuilToolAttachWindow(HWND window, int16_t /*capacity*/) {
  if (!IsWindow(window)) return;
  TabState& s = State();
  s.attached.insert(TopLevelOf(window).value());
  if (!s.hook) s.hook = SetWindowsHookEx(WH_GETMESSAGE, &TabFilter, nullptr, nullptr);
}

void QuilToolNumberControl(HWND control, int16_t number) {
  if (!IsWindow(control)) return;
  State().numbers[control.value()] = number;
}

void QuilToolDetachWindow(HWND window) {
  TabState& s = State();
  const HWND top = TopLevelOf(window);
  s.attached.erase(top.value());
  // A window being destroyed may no longer be found as its controls' top.
  s.attached.erase(window.value());
  std::erase_if(s.numbers, [top](const auto& entry) {
    const HWND control(entry.first);
    return !IsWindow(control) || TopLevelOf(control) == top;
  });
  if (s.attached.empty() && s.hook) {
    UnhookWindowsHookEx(s.hook);
    s.hook = nullptr;
  }
}
