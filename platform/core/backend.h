// WindowBackend: what shows the core's windows on a screen. The core works
// alone (no backend: nothing is shown, message boxes go to standard error);
// a screen backend attaches once and the core then tells it about every
// window change and lets it run its own event processing inside GetMessage
// and PeekMessage. No widget type appears here, so the core builds and tests
// without one.
#pragma once

#include <string>

#include "platform/api/types.h"
#include "platform/core/window_record.h"

namespace plat {

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Window changes, each called after the record has changed. OnCreate comes
  // before WM_NCCREATE (so children made in WM_CREATE find their parent's
  // peer) and may set window.peer; OnDestroy comes after WM_NCDESTROY, and
  // the core then destroys the peer. OnShow passes the ShowWindow command,
  // also when the visibility stayed the same.
  virtual void OnCreate(WindowRecord& /*window*/) {}
  virtual void OnDestroy(WindowRecord& /*window*/) {}
  virtual void OnShow(WindowRecord& /*window*/, int /*command*/) {}
  virtual void OnMove(WindowRecord& /*window*/) {}
  virtual void OnTextChanged(WindowRecord& /*window*/) {}
  virtual void OnEnable(WindowRecord& /*window*/) {}
  virtual void OnStyleChanged(WindowRecord& /*window*/) {}
  virtual void OnCursorChanged(HCURSOR /*cursor*/, int /*display_count*/) {}
  // Focus and capture moved (to nullptr: nowhere); called between
  // WM_KILLFOCUS and WM_SETFOCUS, when the core's focus already names the
  // new window.
  virtual void OnFocusChanged(WindowRecord* /*focus*/) {}
  // Makes the window's top-level window the active one on the screen, so
  // that the screen's keys reach the window with the focus (a modal dialog
  // or message box has ended).
  virtual void Activate(WindowRecord& /*window*/) {}
  virtual void OnCaptureChanged(WindowRecord* /*capture*/) {}
  // A part of the client area (client coordinates) was invalidated.
  virtual void OnInvalidated(WindowRecord& /*window*/, const RECT& /*rect*/) {}
  // A window's scroll bar (SB_HORZ, SB_VERT or SB_CTL) changed range or
  // position; showing or hiding a window scroll bar is a style change.
  virtual void OnScrollBarChanged(WindowRecord& /*window*/, int /*bar*/) {}
  // The window moved in its siblings' z-order (WindowRecord::children of its
  // parent already shows the new order).
  virtual void OnZOrderChanged(WindowRecord& /*window*/) {}
  // WM_SETREDRAW switched the window's drawing off or back on.
  virtual void OnRedrawChanged(WindowRecord& /*window*/) {}
  virtual void Beep(UINT /*type*/) {}
  // The screen's clipboard, text in Windows-1252; false when the screen has
  // none (the layer then keeps the text itself).
  virtual bool SetClipboardText(const std::string& /*ansi*/) { return false; }
  virtual bool GetClipboardText(std::string* /*ansi*/) { return false; }

  // Event processing. ProcessEvents handles what is pending without waiting;
  // input it turns into messages is posted or sent before it returns.
  // WaitForEvents waits at most `timeout_ms` (no limit when negative) for an
  // event and handles it; it returns false when nothing could ever wake it,
  // and GetMessage then reports the misuse instead of hanging.
  virtual void ProcessEvents() {}
  virtual bool WaitForEvents(int /*timeout_ms*/) { return false; }

  // Screen facts. The frame insets are the non-client edges of a window of
  // that style (client area = window minus insets).
  virtual bool HasDisplay() const { return false; }
  virtual SIZE ScreenSize() const { return {640, 480}; }
  virtual RECT FrameInsets(DWORD /*style*/, DWORD /*ex_style*/) const { return {}; }

  // Shows a modal message box and returns the button chosen; 0 leaves the box
  // to the core (standard error and the default button).
  virtual int ShowMessageBox(HWND /*owner*/, const std::string& /*text*/,
                             const std::string& /*caption*/, UINT /*flags*/) {
    return 0;
  }
};

}  // namespace plat
