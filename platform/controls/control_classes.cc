// The standard controls' classes, registered when the layer starts, and what
// the controls share: notifications, colours from the parent, the clipboard
// and the three-dimensional look's registrations.
#include <cstdint>
#include <set>
#include <string>

#include "platform/api/controls.h"
#include "platform/api/gdi.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"

namespace plat {
namespace {

// Registers the six standard control classes from one table and holds what the controls share. A
// window's kind is later read back from its class procedure, so ControlKindOf has to name the same
// procedures as the table. Notifications and colour questions go to the parent by SendMessage, so
// the parent has handled them before the caller goes on. The fallback clipboard text and the sets
// of Ctl3d instances live in function-local statics, built at first use.
struct ClassSpec {
  const char* name;
  WNDPROC proc;
  UINT style;
  LPCSTR cursor;
};

const ClassSpec kClasses[] = {
    {"BUTTON", &ButtonProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
    {"EDIT", &EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM},
    {"LISTBOX", &ListBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
    {"COMBOBOX", &ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
    {"STATIC", &StaticProc, CS_PARENTDC, IDC_ARROW},
    {"SCROLLBAR", &ScrollBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, IDC_ARROW},
};

std::string& LayerClipboard() {
  static std::string text;
  return text;
}

struct Ctl3dState {
  std::set<WORD> registered;
  std::set<WORD> subclassed;
};

Ctl3dState& Ctl3d() {
  static Ctl3dState state;
  return state;
}

}  // namespace

void StartWindowLayer() {
  RegisterControlClasses();
}

void RegisterControlClasses() {
  for (const ClassSpec& spec : kClasses) {
    WNDCLASS wc;
    // CS_GLOBALCLASS is added for the whole table, since windows of any instance may use these
    // classes.
    wc.style = spec.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = spec.proc;
    wc.hCursor = LoadCursor(nullptr, spec.cursor);
    wc.lpszClassName = spec.name;
    RegisterSystemClass(wc);
  }
}

ControlKind ControlKindOf(const WindowRecord& window) {
  // A window without a class gives a null procedure, which matches no control and ends as kNone.
  const WNDPROC proc = window.window_class == nullptr ? nullptr : window.window_class->proc;
  if (proc == &ButtonProc) return ControlKind::kButton;
  if (proc == &EditProc) return ControlKind::kEdit;
  if (proc == &ListBoxProc) return ControlKind::kListBox;
  if (proc == &ComboBoxProc) return ControlKind::kComboBox;
  if (proc == &StaticProc) return ControlKind::kStatic;
  if (proc == &ScrollBarProc) return ControlKind::kScrollBar;
  return ControlKind::kNone;
}

void NotifyParent(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (!parent) return;
  const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
  SendMessage(parent, WM_COMMAND, id, MAKELPARAM(control.value(), code));
}

ControlColors AskControlColors(HWND control, WORD kind) {
  ControlColors colors;
  const HWND parent = GetParent(control);
  if (!parent) return colors;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return colors;
  const LRESULT answer =
      SendMessage(parent, WM_CTLCOLOR, dc.value(), MAKELPARAM(control.value(), kind));
  colors.brush = HBRUSH(static_cast<std::uint16_t>(answer));
  colors.custom = static_cast<bool>(colors.brush);
  colors.text = GetTextColor(dc);
  colors.background = GetBkColor(dc);
  colors.opaque = GetBkMode(dc) != TRANSPARENT;
  colors.shows_parent = colors.custom && ShowsParentBackground(control, colors.brush);
  DeleteDC(dc);
  return colors;
}

bool ShowsParentBackground(HWND control, HBRUSH brush) {
  LOGBRUSH answered;
  if (!brush || GetObject(brush, sizeof answered, &answered) != sizeof answered) return false;
  if (answered.lbStyle == BS_HOLLOW) return true;
  if (answered.lbStyle != BS_SOLID) return false;
  const WORD background = GetClassWord(GetParent(control), GCW_HBRBACKGROUND);
  if (background == 0) return false;
  if (background <= COLOR_BTNHIGHLIGHT + 1) return answered.lbColor == GetSysColor(background - 1);
  LOGBRUSH own;
  return GetObject(HBRUSH(background), sizeof own, &own) == sizeof own && own.lbStyle == BS_SOLID &&
         own.lbColor == answered.lbColor;
}

bool Ctl3dAutoSubclassed(HINSTANCE instance) {
  return Ctl3d().subclassed.count(instance.value()) != 0;
}

void SetClipboardAnsi(const std::string& text) {
  LayerClipboard() = text;
  // The layer's copy is written even when there is a backend, so ClipboardAnsi has text to return
  // if the backend later gives none.
  if (WindowBackend* backend = window_backend()) backend->SetClipboardText(text);
}

std::string ClipboardAnsi() {
  std::string text;
  if (WindowBackend* backend = window_backend(); backend && backend->GetClipboardText(&text)) {
    return text;
  }
  return LayerClipboard();
}

}  // namespace plat

BOOL Ctl3dRegister(HINSTANCE instance) {
  plat::Ctl3d().registered.insert(instance.value());
  return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE instance) {
  // Ctl3dRegister has to come first: an instance that is not registered is refused, which keeps
  // `subclassed` a subset of `registered`.
  if (plat::Ctl3d().registered.count(instance.value()) == 0) return FALSE;
  plat::Ctl3d().subclassed.insert(instance.value());
  return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE instance) {
  // Registrations are not counted, so one call here undoes any number of Ctl3dRegister calls by
  // the instance.
  const bool was = plat::Ctl3d().registered.erase(instance.value()) > 0;
  plat::Ctl3d().subclassed.erase(instance.value());
  return was ? TRUE : FALSE;
}

BOOL Ctl3dEnabled() {
  return plat::Ctl3d().registered.empty() ? FALSE : TRUE;
}
