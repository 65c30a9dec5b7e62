// The focus and the mouse capture: one window each, for the whole process.
// The focus moves with WM_KILLFOCUS to the window losing it and WM_SETFOCUS
// to the one gaining it; a window that stops being able to hold the focus or
// the capture (hidden, disabled, destroyed) gives them up here.
#include "platform/api/input.h"
#include "platform/core/core.h"

namespace plat {
namespace {

struct FocusState {
  HWND focus;
  HWND capture;
};

FocusState& State() {
  static FocusState state;
  return state;
}

void TellFocus() {
  if (WindowBackend* backend = window_backend()) {
    backend->OnFocusChanged(FindWindowRecord(State().focus));
  }
}

void TellCapture() {
  if (WindowBackend* backend = window_backend()) {
    backend->OnCaptureChanged(FindWindowRecord(State().capture));
  }
}

}  // namespace

void MoveFocusOutOf(HWND hwnd, HWND successor) {
  const HWND focus = State().focus;
  if (!focus || !IsSelfOrDescendant(hwnd, focus)) return;
  SetFocus(successor);
}

void ReleaseCaptureInside(HWND hwnd) {
  const HWND capture = State().capture;
  if (capture && IsSelfOrDescendant(hwnd, capture)) ReleaseCapture();
}

void ForgetFocusAndCapture(HWND hwnd) {
  if (State().focus == hwnd) {
    State().focus = nullptr;
    TellFocus();
  }
  if (State().capture == hwnd) {
    State().capture = nullptr;
    TellCapture();
  }
}

void ReturnFocusAfterModal(HWND before, HWND owner_top) {
  const HWND now = GetFocus();
  if ((!now || now == owner_top) && now != before && IsWindow(before) && IsWindowVisible(before) &&
      IsWindowEnabled(before)) {
    SetFocus(before);
  }
  WindowRecord* active = FindWindowRecord(GetFocus() ? GetFocus() : owner_top);
  if (WindowBackend* backend = window_backend(); backend != nullptr && active != nullptr) {
    backend->Activate(*active);
  }
}

}  // namespace plat

HWND SetFocus(HWND hwnd) {
  plat::FocusState& s = plat::State();
  const HWND previous = s.focus;
  if (hwnd && !IsWindow(hwnd)) return previous;
  if (hwnd == previous) return previous;
  // GetFocus names the new window while the old one hears WM_KILLFOCUS.
  s.focus = hwnd;
  if (IsWindow(previous)) {
    SendMessage(previous, WM_KILLFOCUS, hwnd.value(), 0);
    // The losing window moved the focus elsewhere itself: that move stands.
    if (s.focus != hwnd) return previous;
  }
  if (hwnd && !IsWindow(hwnd)) {
    // Destroyed while the old focus heard WM_KILLFOCUS.
    s.focus = nullptr;
    plat::TellFocus();
    return previous;
  }
  plat::TellFocus();
  if (hwnd) SendMessage(hwnd, WM_SETFOCUS, previous.value(), 0);
  return previous;
}

HWND GetFocus() {
  return plat::State().focus;
}

HWND SetCapture(HWND hwnd) {
  plat::FocusState& s = plat::State();
  const HWND previous = s.capture;
  if (hwnd && !IsWindow(hwnd)) return previous;
  s.capture = hwnd;
  if (previous != hwnd) plat::TellCapture();
  return previous;
}

void ReleaseCapture() {
  if (!plat::State().capture) return;
  plat::State().capture = nullptr;
  plat::TellCapture();
}

HWND GetCapture() {
  return plat::State().capture;
}
