// Windows: the table of window records, creation and destruction with the
// messages the original sends, SendMessage, and procedure tokens.
//
// A record leaves the handle table right after its WM_NCDESTROY, so from then
// on its handle fails every check. It may still be in use by calls on the
// stack (a procedure that destroyed its own window has not returned yet):
// those calls pin it, and the last one to return frees it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/handle_table.h"
#include "platform/core/window_pin.h"

namespace plat {
namespace {

struct WindowState {
  HandleTable<WindowRecord> windows;
  std::vector<std::unique_ptr<WindowRecord>> dead;  // Out of the table, still pinned.
  std::vector<WNDPROC> procs;                       // procs[token - kFirstToken].
};

WindowState& State() {
  static WindowState state;
  return state;
}

// Tokens start above every 16-bit value, so a token never looks like a handle.
constexpr LONG kFirstToken = 0x00010000;

SIZE ScreenSize() {
  const WindowBackend* backend = window_backend();
  return backend != nullptr ? backend->ScreenSize() : SIZE{640, 480};
}

// CW_USEDEFAULT: an overlapped window gets the middle three quarters of the
// screen; a child or pop-up gets 0.
RECT CreationRect(DWORD style, int x, int y, int width, int height) {
  const bool overlapped = (style & (WS_CHILD | WS_POPUP)) == 0;
  const SIZE screen = ScreenSize();
  if (x == CW_USEDEFAULT) {
    x = overlapped ? screen.cx / 8 : 0;
    y = overlapped ? screen.cy / 8 : 0;
  }
  if (width == CW_USEDEFAULT) {
    width = overlapped ? screen.cx * 3 / 4 : 0;
    height = overlapped ? screen.cy * 3 / 4 : 0;
  }
  return RECT{x, y, x + width, y + height};
}

// The top-level window at the top of `hwnd`'s parent chain.
HWND TopLevelOf(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  while (w != nullptr && (w->style & WS_CHILD) != 0) {
    WindowRecord* up = FindWindowRecord(w->parent);
    if (up == nullptr) break;
    w = up;
  }
  return w == nullptr ? HWND() : w->self;
}

void SendParentNotify(const WindowRecord& child, UINT event) {
  if ((child.style & WS_CHILD) == 0 || (child.ex_style & WS_EX_NOPARENTNOTIFY) != 0) return;
  SendMessage(child.parent, WM_PARENTNOTIFY, static_cast<WPARAM>(event),
              MAKELPARAM(child.self.value(), child.id));
}

void MarkDestroying(WindowRecord& w) {
  w.destroying = true;
  for (HWND child : w.children) {
    if (WindowRecord* c = FindWindowRecord(child)) MarkDestroying(*c);
  }
}

// WM_DESTROY goes to a window before its children.
void SendDestroyMessages(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return;
  Pin pin(w);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  const std::vector<HWND> children = w->children;  // Procedures may change the list.
  for (HWND child : children)
    SendDestroyMessages(child);
}

// Takes a window out of the table, after its WM_NCDESTROY.
void Remove(WindowRecord& w) {
  const HWND hwnd = w.self;
  ForgetWindowMessages(hwnd);
  ForgetFocusAndCapture(hwnd);
  if (WindowBackend* backend = window_backend()) backend->OnDestroy(w);
  w.peer.reset();
  if (WindowRecord* parent = FindWindowRecord(w.parent)) {
    std::erase(parent->children, hwnd);
  }
  ForgetClassWindow(*w.window_class);
  w.alive = false;
  std::unique_ptr<WindowRecord> record = State().windows.Remove(hwnd.value());
  if (w.pins > 0) State().dead.push_back(std::move(record));
  // Otherwise nothing uses it any more and it dies here.
}

// WM_NCDESTROY goes to the children before their window.
void FinishDestroy(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return;
  Pin pin(w);
  const std::vector<HWND> children = w->children;
  for (HWND child : children)
    FinishDestroy(child);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  Remove(*w);
}

std::vector<HWND> WindowsOwnedBy(HWND owner) {
  std::vector<HWND> owned;
  State().windows.ForEach([&](std::uint16_t handle, const WindowRecord& w) {
    if ((w.style & WS_CHILD) == 0 && w.owner == owner) owned.push_back(HWND(handle));
  });
  return owned;
}

// Hides a window that is being destroyed: a child the way ShowWindow does
// (it hears WM_SHOWWINDOW), a top-level window silently, as the original.
void HideForDestroy(WindowRecord& w) {
  if ((w.style & WS_VISIBLE) == 0) return;
  if ((w.style & WS_CHILD) != 0) {
    ShowWindow(w.self, SW_HIDE);
    return;
  }
  w.style &= ~WS_VISIBLE;
  if (WindowBackend* backend = window_backend()) backend->OnShow(w, SW_HIDE);
}

// Sends WM_SIZE then WM_MOVE with the client size and origin, as after
// WM_CREATE.
bool SendSizeAndMove(WindowRecord& w) {
  RECT client;
  GetClientRect(w.self, &client);
  const WPARAM kind = (w.style & WS_MAXIMIZE) != 0   ? SIZE_MAXIMIZED
                      : (w.style & WS_MINIMIZE) != 0 ? SIZE_MINIMIZED
                                                     : SIZE_RESTORED;
  SendMessage(w.self, WM_SIZE, kind, MAKELPARAM(LOWORD(client.right), LOWORD(client.bottom)));
  if (!w.alive) return false;
  const WindowBackend* backend = window_backend();
  const RECT insets = backend != nullptr ? backend->FrameInsets(w.style, w.ex_style) : RECT{};
  SendMessage(w.self, WM_MOVE, 0,
              MAKELPARAM(LOWORD(w.rect.left + insets.left), LOWORD(w.rect.top + insets.top)));
  return w.alive;
}

// The record and its links, before any message.
WindowRecord* MakeRecord(ClassRecord& window_class, DWORD ex_style, DWORD style, const RECT& rect,
                         HWND parent, HMENU menu, HINSTANCE instance) {
  auto record = std::make_unique<WindowRecord>();
  WindowRecord& w = *record;
  w.window_class = &window_class;
  w.proc = window_class.proc;
  w.style = style & ~WS_VISIBLE;  // Shown after creation, as on the original.
  w.ex_style = ex_style;
  w.id = menu.value();
  w.instance = instance;
  if ((style & WS_CHILD) != 0) {
    w.parent = parent;
  } else {
    w.owner = TopLevelOf(parent);
  }
  w.rect = rect;
  w.extra.assign(static_cast<std::size_t>(window_class.window_extra), 0);
  const std::uint16_t handle = State().windows.Add(std::move(record));
  if (handle == 0) return nullptr;
  WindowRecord* added = State().windows.Find(handle);
  added->self = HWND(handle);
  ++window_class.window_count;
  if (WindowRecord* p = FindWindowRecord(added->parent)) p->children.push_back(added->self);
  return added;
}

}  // namespace

void Unpin(WindowRecord* record) {
  if (--record->pins > 0 || record->alive) return;
  std::erase_if(State().dead, [record](const auto& dead) { return dead.get() == record; });
}

WindowRecord* FindWindowRecord(HWND hwnd) {
  return State().windows.Find(hwnd.value());
}

bool IsSelfOrDescendant(HWND ancestor, HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  while (w != nullptr) {
    if (w->self == ancestor) return true;
    if ((w->style & WS_CHILD) == 0) return false;
    w = FindWindowRecord(w->parent);
  }
  return false;
}

std::size_t LiveWindowCount() {
  return State().windows.live_count();
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> top;
  State().windows.ForEach([&](std::uint16_t handle, const WindowRecord& w) {
    if ((w.style & WS_CHILD) == 0) top.push_back(HWND(handle));
  });
  return top;
}

LONG ProcToken(WNDPROC proc) {
  if (proc == nullptr) return 0;
  std::vector<WNDPROC>& procs = State().procs;
  auto it = std::find(procs.begin(), procs.end(), proc);
  if (it == procs.end()) it = procs.insert(procs.end(), proc);
  return kFirstToken + static_cast<LONG>(it - procs.begin());
}

WNDPROC ProcFromToken(LONG token) {
  const std::vector<WNDPROC>& procs = State().procs;
  if (token < kFirstToken || token - kFirstToken >= static_cast<LONG>(procs.size())) {
    return nullptr;
  }
  return procs[static_cast<std::size_t>(token - kFirstToken)];
}

}  // namespace plat

HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, class_name, window_name, style, x, y, width, height, parent, menu,
                        instance, param);
}

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
  plat::ClassRecord* window_class = plat::FindClassRecord(class_name);
  if (window_class == nullptr) return nullptr;
  const plat::WindowRecord* parent_record = plat::FindWindowRecord(parent);
  if (parent && (parent_record == nullptr || parent_record->destroying)) return nullptr;
  if ((style & WS_CHILD) != 0 && parent_record == nullptr) return nullptr;

  const RECT rect = plat::CreationRect(style, x, y, width, height);
  plat::WindowRecord* w =
      plat::MakeRecord(*window_class, ex_style, style, rect, parent, menu, instance);
  if (w == nullptr) return nullptr;
  const HWND hwnd = w->self;
  plat::Pin pin(w);
  if (plat::WindowBackend* backend = plat::window_backend()) backend->OnCreate(*w);

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cy = rect.bottom - rect.top;
  cs.cx = rect.right - rect.left;
  cs.y = rect.top;
  cs.x = rect.left;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = window_name;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;
  const LPARAM cs_param = reinterpret_cast<LPARAM>(&cs);

  if (SendMessage(hwnd, WM_NCCREATE, 0, cs_param) == 0) {
    // Never became a window for its procedure: only WM_NCDESTROY follows.
    if (w->alive) {
      plat::MarkDestroying(*w);
      plat::FinishDestroy(hwnd);
    }
    return nullptr;
  }
  if (!w->alive) return nullptr;
  if (SendMessage(hwnd, WM_CREATE, 0, cs_param) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!w->alive || !plat::SendSizeAndMove(*w)) return nullptr;
  plat::SendParentNotify(*w, WM_CREATE);
  if (!w->alive) return nullptr;
  if ((style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOW);
  return w->alive ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr || w->destroying) return FALSE;  // Gone, or already on its way out.
  plat::Pin pin(w);
  plat::MarkDestroying(*w);
  plat::SendParentNotify(*w, WM_DESTROY);
  // The focus and the capture leave the dying windows first: a child's focus
  // goes to its parent, as hiding it would do.
  plat::MoveFocusOutOf(hwnd, (w->style & WS_CHILD) != 0 ? w->parent : HWND());
  plat::ReleaseCaptureInside(hwnd);
  if (!w->alive) return TRUE;
  plat::HideForDestroy(*w);
  if ((w->style & WS_CHILD) == 0) {
    for (HWND owned : plat::WindowsOwnedBy(hwnd))
      DestroyWindow(owned);
  }
  plat::SendDestroyMessages(hwnd);
  plat::FinishDestroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return plat::FindWindowRecord(hwnd) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return nullptr;
  if ((w->style & WS_CHILD) != 0) return w->parent;
  if ((w->style & WS_POPUP) != 0) return w->owner;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  return w == nullptr ? 0 : w->id;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  const plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::string& name = w->window_class->name;
  const std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(name.data(), n, buffer);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr || w->proc == nullptr) return 0;
  plat::Pin pin(w);
  return w->proc(hwnd, message, wparam, lparam);
}

LONG MakeProcToken(WNDPROC proc) {
  return plat::ProcToken(proc);
}

LRESULT CallWindowProc(LONG proc_token, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC proc = plat::ProcFromToken(proc_token);
  if (proc == nullptr) return 0;
  plat::WindowRecord* w = plat::FindWindowRecord(hwnd);
  if (w == nullptr) return proc(hwnd, message, wparam, lparam);
  plat::Pin pin(w);
  return proc(hwnd, message, wparam, lparam);
}
