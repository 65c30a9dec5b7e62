// The records behind class atoms and window handles. The rest of the layer
// (the screen backend, the controls, the dialog manager) reads them through
// plat::FindWindowRecord and plat::FindClassRecord; only the core changes
// them, so that every change sends the messages it owes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/api/window.h"

namespace plat {

// What a screen backend hangs on a window (its widget). The window owns it
// and destroys it after the backend's OnDestroy, so a backend never has to
// find its peers again to free them.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
};

// What a standard control keeps (its text model, items, check state): the
// controls hang it on their windows, and the window owns it. It outlives the
// window's peer, so a control's widget may still read it while it goes.
class ControlState {
 public:
  virtual ~ControlState() = default;
};

// The part of a window that needs painting, as one bounding rectangle in
// client coordinates. `handed_out` is set while a WM_PAINT for it has been
// taken from the queue and not yet dispatched, so a loop that removes
// messages without dispatching them does not receive the same paint forever.
struct UpdateRegion {
  RECT bounds;
  bool empty = true;
  bool erase = false;
  bool handed_out = false;
  unsigned validations = 0;  // Counts validations, so dispatch sees whether a paint validated.
};

// One scroll bar of a window (SB_HORZ, SB_VERT) or of a scroll-bar control
// (SB_CTL): its range and thumb position.
struct ScrollBarState {
  int min = 0;
  int max = 0;
  int pos = 0;
};

struct ClassRecord {
  ATOM atom = 0;
  std::string name;  // As registered; looked up without regard to case.
  UINT style = 0;
  WNDPROC proc = nullptr;
  int window_extra = 0;     // Bytes of extra window memory per window.
  std::vector<BYTE> extra;  // The class's own extra bytes, zero-filled.
  HINSTANCE instance;
  HICON icon;
  HCURSOR cursor;
  HBRUSH background;  // A brush, or a system colour index + 1.
  std::string menu_name;
  bool has_menu_name = false;
  // Registered by the layer (the standard controls): shared by every program,
  // never unregistered, and found after the program's own classes, so a
  // program's class of the same name takes its place.
  bool system = false;
  // Live windows of the class. UnregisterClass refuses while there are any,
  // which is what keeps WindowRecord::window_class valid.
  int window_count = 0;
};

struct WindowRecord {
  HWND self;
  ClassRecord* window_class = nullptr;
  WNDPROC proc = nullptr;  // Head of the procedure chain (a subclass, or the class's).
  DWORD style = 0;         // WS_VISIBLE and WS_DISABLED are the visible and enabled state.
  DWORD ex_style = 0;
  WORD id = 0;  // A child's id; the menu handle of any other window.
  HINSTANCE instance;
  HWND parent;                 // Child windows only.
  HWND owner;                  // Other windows only: the top-level window that owns it.
  std::vector<HWND> children;  // In z-order, top first; a new child goes last.
  std::string text;            // Windows-1252.
  RECT rect;                   // In the parent's client coordinates, or on the screen.
  std::vector<BYTE> extra;     // Extra window bytes, zero-filled at creation.
  LONG_PTR user_data = 0;      // GWLP_USERDATA.
  UpdateRegion update;
  ScrollBarState scroll[3];  // Indexed by SB_HORZ, SB_VERT, SB_CTL.
  bool redraw_off = false;   // WM_SETREDRAW(FALSE) in effect.
  // Declared before the peer, so it is destroyed after it.
  std::unique_ptr<ControlState> control;
  std::unique_ptr<WindowPeer> peer;

  // Life. `destroying` is set for the whole window tree when DestroyWindow
  // starts on it (creating a child of it or destroying it again then fails);
  // `alive` is cleared when the handle leaves the table after WM_NCDESTROY.
  // `pins` counts the calls on the stack that still use the record (a
  // procedure that destroyed its own window is one): a dead record is freed
  // when the last of them returns.
  bool destroying = false;
  bool alive = true;
  int pins = 0;
};

}  // namespace plat
