// Window classes: the program's own and the layer's (system) classes, looked
// up by name without regard to case or by atom, with their extra class bytes.
// A program's class of a system class's name takes its place for that
// program, as on the original.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/core/core.h"
#include "platform/core/handle_table.h"
#include "platform/core/word_bytes.h"

namespace plat {
namespace {

HandleTable<ClassRecord>& Classes() {
  static HandleTable<ClassRecord> classes;
  return classes;
}

// Integer atoms (MAKEINTATOM) travel in the name pointer.
bool IsIntAtom(LPCSTR name) {
  return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

// Class names are ASCII in practice; other bytes compare exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

ClassRecord* FindInTier(std::string_view name, bool system) {
  ClassRecord* found = nullptr;
  Classes().ForEach([&](std::uint16_t, ClassRecord& c) {
    if (found == nullptr && c.system == system && SameName(c.name, name)) found = &c;
  });
  return found;
}

// The layer's own classes come first, once, so that a program's class of
// the same name is found before them and never clashes with them.
void StartLayerOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StartWindowLayer();
}

ATOM Register(const WNDCLASS* wc, bool system) {
  if (!system) StartLayerOnce();
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      IsIntAtom(wc->lpszClassName) || wc->lpszClassName[0] == '\0' || wc->cbClsExtra < 0 ||
      wc->cbWndExtra < 0) {
    return 0;
  }
  if (FindInTier(wc->lpszClassName, system) != nullptr) return 0;
  auto record = std::make_unique<ClassRecord>();
  ClassRecord& c = *record;
  c.name = wc->lpszClassName;
  c.style = wc->style;
  c.proc = wc->lpfnWndProc;
  c.window_extra = wc->cbWndExtra;
  c.extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
  c.instance = wc->hInstance;
  c.icon = wc->hIcon;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  // A menu named by an integer id has no text to keep.
  if (wc->lpszMenuName != nullptr && !IsIntAtom(wc->lpszMenuName)) {
    c.menu_name = wc->lpszMenuName;
    c.has_menu_name = true;
  }
  c.system = system;
  const ATOM atom = Classes().Add(std::move(record));
  if (atom != 0) Classes().Find(atom)->atom = atom;
  return atom;
}

ClassRecord* ClassOf(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? nullptr : w->window_class;
}

}  // namespace

ClassRecord* FindClassRecord(LPCSTR name) {
  StartLayerOnce();
  if (name == nullptr) return nullptr;
  if (IsIntAtom(name)) {
    return Classes().Find(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name)));
  }
  ClassRecord* own = FindInTier(name, false);
  return own != nullptr ? own : FindInTier(name, true);
}

ATOM RegisterSystemClass(const WNDCLASS& window_class) {
  return Register(&window_class, true);
}

void ForgetClassWindow(ClassRecord& window_class) {
  --window_class.window_count;
}

}  // namespace plat

ATOM RegisterClass(const WNDCLASS* window_class) {
  return plat::Register(window_class, false);
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE /*instance*/) {
  plat::ClassRecord* c = plat::FindClassRecord(class_name);
  // System classes stay; a class with windows stays, or they would point at
  // nothing.
  if (c == nullptr || c->system || c->window_count > 0) return FALSE;
  plat::Classes().Remove(c->atom);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE /*instance*/, LPCSTR class_name, WNDCLASS* window_class) {
  const plat::ClassRecord* c = plat::FindClassRecord(class_name);
  if (c == nullptr || window_class == nullptr) return FALSE;
  window_class->style = c->style;
  window_class->lpfnWndProc = c->proc;
  window_class->cbClsExtra = static_cast<int>(c->extra.size());
  window_class->cbWndExtra = c->window_extra;
  window_class->hInstance = c->instance;
  window_class->hIcon = c->icon;
  window_class->hCursor = c->cursor;
  window_class->hbrBackground = c->background;
  window_class->lpszMenuName = c->has_menu_name ? c->menu_name.c_str() : nullptr;
  window_class->lpszClassName = class_name;
  return TRUE;
}

WORD GetClassWord(HWND hwnd, int offset) {
  const plat::ClassRecord* c = plat::ClassOf(hwnd);
  if (c == nullptr) return 0;
  switch (offset) {
    case GCW_HBRBACKGROUND: return c->background.value();
    case GCW_HCURSOR: return c->cursor.value();
    case GCW_HICON: return c->icon.value();
  }
  return plat::ReadWord(c->extra, offset).value_or(0);
}

WORD SetClassWord(HWND hwnd, int offset, WORD value) {
  plat::ClassRecord* c = plat::ClassOf(hwnd);
  if (c == nullptr) return 0;
  WORD previous = 0;
  switch (offset) {
    case GCW_HBRBACKGROUND:
      previous = c->background.value();
      c->background = HBRUSH(value);
      return previous;
    case GCW_HCURSOR:
      previous = c->cursor.value();
      c->cursor = HCURSOR(value);
      return previous;
    case GCW_HICON:
      previous = c->icon.value();
      c->icon = HICON(value);
      return previous;
  }
  return plat::WriteWord(c->extra, offset, value).value_or(0);
}

LONG GetClassLong(HWND hwnd, int offset) {
  const plat::ClassRecord* c = plat::ClassOf(hwnd);
  if (c == nullptr) return 0;
  if (offset == GCL_WNDPROC) return plat::ProcToken(c->proc);
  return plat::ReadLong(c->extra, offset).value_or(0);
}

LONG SetClassLong(HWND hwnd, int offset, LONG value) {
  plat::ClassRecord* c = plat::ClassOf(hwnd);
  if (c == nullptr) return 0;
  if (offset == GCL_WNDPROC) {
    // Only a token the layer gave out names a procedure; anything else would
    // be called as an address.
    const WNDPROC proc = plat::ProcFromToken(value);
    if (proc == nullptr) return 0;
    const LONG previous = plat::ProcToken(c->proc);
    c->proc = proc;
    return previous;
  }
  return plat::WriteLong(c->extra, offset, value).value_or(0);
}
