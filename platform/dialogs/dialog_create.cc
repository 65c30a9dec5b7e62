// Making a dialog from its template: the template font and its base units,
// dialog units to pixels, the dialog window at its place, its controls in
// template order, and WM_INITDIALOG before anything shows.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/api/controls.h"
#include "platform/api/dialog.h"
#include "platform/api/gdi.h"
#include "platform/api/input.h"
#include "platform/api/screen.h"
#include "platform/core/core.h"
#include "platform/dialogs/dialog_manager.h"

namespace plat {
namespace {

// Integer resource ids travel in the pointer itself as values below 0x10000. Null passes this test
// too, so CopyText and CopyOptional check for null as well, and neither reads such a value as a
// string.
bool IsIntResource(LPCSTR name) {
  return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

// Null becomes an empty string and an integer id becomes its number as text: 101 gives "#101".
std::string CopyText(LPCSTR text) {
  if (text == nullptr) return std::string();
  if (IsIntResource(text)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(text));
  return text;
}

// Null and integer ids both count as absent. MakeDialogWindow then uses an empty caption or the
// standard dialog class, and MakeDialog the system font.
std::optional<std::string> CopyOptional(LPCSTR text) {
  if (text == nullptr || IsIntResource(text)) return std::nullopt;
  return std::string(text);
}

// The font a template names, at its point size on the screen. Dialog fonts
// are bold, as the original draws its dialogs.
HFONT MakeTemplateFont(const OwnedTemplate& dialog) {
  // The caller must have checked that font_face holds a value, because it is dereferenced below.
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A negative height asks for the character height without internal leading. At 96 dpi, 8 points
  // give 8 * 96 / 72 = 10.67, rounded to 11 and passed as -11.
  return CreateFont(-MulDiv(dialog.point_size, dpi > 0 ? dpi : 96, 72), 0, 0, 0, FW_BOLD, 0, 0, 0,
                    ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    VARIABLE_PITCH | FF_SWISS, dialog.font_face->c_str());
}

// A stock object, which must not be deleted; MakeDialog leaves owns_font false when it uses this
// font.
HFONT SystemFont() {
  return HFONT(GetStockObject(SYSTEM_FONT));
}

// A position and a size in dialog units, each turned into pixels on its
// own (so a size does not depend on where it starts).
RECT PlaceOf(int x, int y, int cx, int cy, BaseUnits base) {
  // With base.x = 7, x = 2 gives 4 pixels and cx = 1 gives 2, so the right edge is 6. Converting
  // the edge itself (3 units) would give 5, as DialogUnitsToPixels does.
  const int left = MulDiv(x, base.x, 4);
  const int top = MulDiv(y, base.y, 8);
  return RECT{left, top, left + MulDiv(cx, base.x, 4), top + MulDiv(cy, base.y, 8)};
}

// Without a backend the frame has no thickness, so window and client rectangles coincide.
RECT FrameInsetsFor(DWORD style, DWORD ex_style) {
  const WindowBackend* backend = window_backend();
  return backend != nullptr ? backend->FrameInsets(style, ex_style) : RECT{};
}

// Where the dialog's client area goes: in the owner's client area, unless
// the template says the screen (DS_ABSALIGN) or there is no owner.
POINT ClientOrigin(const OwnedTemplate& dialog, HWND owner, POINT offset) {
  // A child dialog also keeps its offset, since CreateWindowEx takes child positions relative to
  // the parent.
  if ((dialog.style & WS_CHILD) != 0 || (dialog.style & DS_ABSALIGN) != 0 || !owner) {
    return offset;
  }
  POINT origin = offset;
  ClientToScreen(owner, &origin);
  return origin;
}

// The dialog's window: hidden until its controls exist and it has heard
// WM_INITDIALOG.
HWND MakeDialogWindow(HINSTANCE instance, const OwnedTemplate& dialog, HWND owner, BaseUnits base) {
  const RECT client = PlaceOf(dialog.x, dialog.y, dialog.cx, dialog.cy, base);
  const DWORD style = dialog.style & ~WS_VISIBLE;
  const DWORD ex_style = (dialog.style & DS_MODALFRAME) != 0 ? WS_EX_DLGMODALFRAME : 0;
  const RECT insets = FrameInsetsFor(style, ex_style);
  const POINT origin = ClientOrigin(dialog, owner, POINT{client.left, client.top});
  // The template measures the client area, so the frame is added around it and the origin moves
  // back by the left and top insets. A client 200 wide with insets of 3 on each side makes a
  // window 206 wide, starting 3 pixels further left.
  const int width = client.right - client.left + insets.left + insets.right;
  const int height = client.bottom - client.top + insets.top + insets.bottom;
  const LPCSTR class_name = dialog.class_name ? dialog.class_name->c_str() : DialogClassName();
  // The owner goes in as the parent argument: CreateWindowEx makes it the parent for WS_CHILD, and
  // otherwise takes the top-level window above it as the owner.
  return CreateWindowEx(ex_style, class_name, dialog.caption ? dialog.caption->c_str() : "", style,
                        origin.x - insets.left, origin.y - insets.top, width, height, owner,
                        HMENU(), instance, nullptr);
}

bool MakeControls(HWND hwnd, HINSTANCE instance, const OwnedTemplate& dialog, BaseUnits base,
                  HFONT font) {
  // Creation order becomes the order of the dialog's child list, which the Tab and arrow keys
  // walk, so the items must not be reordered here.
  for (const OwnedItem& item : dialog.items) {
    const RECT r = PlaceOf(item.x, item.y, item.cx, item.cy, base);
    // WS_CHILD is forced whatever the template says. The id is cut to 16 bits, the same form
    // GetDlgItem compares, so -1 is stored as 65535.
    const HWND control =
        CreateWindowEx(0, item.class_name.c_str(), item.text.c_str(), item.style | WS_CHILD, r.left,
                       r.top, r.right - r.left, r.bottom - r.top, hwnd,
                       HMENU(static_cast<WORD>(item.id)), instance, nullptr);
    if (!control) return false;
    SendMessage(control, WM_SETFONT, font.value(), FALSE);
    // Creating a control sends messages that can run program code, such as WM_PARENTNOTIFY to the
    // dialog, and that code may destroy the dialog.
    if (!IsWindow(hwnd)) return false;
  }
  return true;
}

}  // namespace

// Copies the strings so that nothing points into the caller's template. Bad optional strings are
// dropped, but an item without a class name rejects the whole template.
std::optional<OwnedTemplate> CopyTemplate(const DialogTemplate& dialog) {
  OwnedTemplate copy;
  copy.style = dialog.style;
  copy.x = dialog.x;
  copy.y = dialog.y;
  copy.cx = dialog.cx;
  copy.cy = dialog.cy;
  copy.caption = CopyOptional(dialog.caption);
  copy.font_face = CopyOptional(dialog.font_face);
  copy.point_size = dialog.point_size;
  copy.class_name = CopyOptional(dialog.class_name);
  // A null item array is accepted only with a count of zero.
  if (dialog.item_count > 0 && dialog.items == nullptr) return std::nullopt;
  for (std::size_t i = 0; i < dialog.item_count; ++i) {
    const DialogItem& item = dialog.items[i];
    if (item.class_name == nullptr || IsIntResource(item.class_name)) return std::nullopt;
    copy.items.push_back(OwnedItem{item.class_name, CopyText(item.text), item.id, item.style,
                                   item.x, item.y, item.cx, item.cy});
  }
  return copy;
}

// An empty font means the system font. One average character width is 4 horizontal dialog units
// and one character height is 8 vertical ones.
BaseUnits BaseUnitsOf(HFONT font) {
  const HDC dc = GetDC(nullptr);
  const HFONT old = SelectObject(dc, font ? font : SystemFont());
  TEXTMETRIC metrics;
  const BOOL ok = GetTextMetrics(dc, &metrics);
  // The old font goes back before the DC is released, so the DC does not keep a font that may be
  // deleted later.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (!ok) return BaseUnits{8, 16};  // The system font's on the original.
  return BaseUnits{metrics.tmAveCharWidth, metrics.tmHeight};
}

// Converts each edge by itself, so a width can differ by a pixel depending on where it starts;
// PlaceOf avoids that for controls.
RECT DialogUnitsToPixels(const RECT& units, BaseUnits base) {
  return RECT{MulDiv(units.left, base.x, 4), MulDiv(units.top, base.y, 8),
              MulDiv(units.right, base.x, 4), MulDiv(units.bottom, base.y, 8)};
}

HWND MakeDialog(HINSTANCE instance, const OwnedTemplate& dialog, HWND owner, WNDPROC proc,
                LPARAM init, bool modal) {
  EnsureDialogClass();
  // Checked before the font is made, so this exit has nothing to free.
  if (dialog.class_name && FindClassRecord(dialog.class_name->c_str()) == nullptr) return nullptr;
  HFONT font = dialog.font_face ? MakeTemplateFont(dialog) : SystemFont();
  // Only a font created here is owned; the system font standing in after a failed CreateFont is
  // not.
  const bool owns_font = dialog.font_face.has_value() && font;
  if (!font) font = SystemFont();
  const BaseUnits base = BaseUnitsOf(font);
  const HWND hwnd = MakeDialogWindow(instance, dialog, owner, base);
  DialogState* state = DialogStateOf(hwnd);
  if (state == nullptr) {
    // Not a dialog after all (a class whose procedure skips DefDlgProc).
    if (hwnd) DestroyWindow(hwnd);
    // No dialog state exists to take over the font, so it is deleted here.
    if (owns_font) DeleteObject(font);
    return nullptr;
  }
  // The state is filled before the controls are made and WM_INITDIALOG is sent, so MapDialogRect
  // already works there. From here the state records who owns the font, and later exits do not
  // delete it.
  state->modal = modal;
  state->font = font;
  state->owns_font = owns_font;
  state->base = base;
  if (!MakeControls(hwnd, instance, dialog, base, font)) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Set only once the controls exist, so the dialog procedure hears nothing of their creation. The
  // window stores a LONG, hence a token instead of the pointer.
  SetWindowLong(hwnd, DWL_DLGPROC, ProcToken(proc));
  const HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  // wParam proposes the first tab stop. A nonzero answer accepts it, while 0 means the procedure
  // has dealt with the focus itself.
  const LRESULT focus = SendMessage(hwnd, WM_INITDIALOG, first.value(), init);
  if (!IsWindow(hwnd)) return nullptr;
  if (focus != 0 && first) DialogSetFocus(hwnd, first);
  // A modal dialog is left hidden here. ShowWindow sends messages, so the handle is tested once
  // more before it is returned.
  if (!modal && (dialog.style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOWNORMAL);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

}  // namespace plat

// Width in the low word, height in the high word: 8 by 16 gives 0x00100008.
LONG GetDialogBaseUnits() {
  const plat::BaseUnits base = plat::BaseUnitsOf(HFONT());
  return MAKELONG(static_cast<WORD>(base.x), static_cast<WORD>(base.y));
}

// Converts in place, and leaves the rectangle untouched when the window has no dialog state.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  const plat::DialogState* state = plat::DialogStateOf(dialog);
  if (state == nullptr || rect == nullptr) return FALSE;
  *rect = plat::DialogUnitsToPixels(*rect, state->base);
  return TRUE;
}

// The instance plays no part: the same procedure gets the same token each time, and null gives 0.
LONG MakeProcInstance(WNDPROC proc, HINSTANCE /*instance*/) {
  return plat::ProcToken(proc);
}

// Tokens last for the life of the process, since the same procedure may also
// be a window's procedure; freeing an instance has nothing to give back.
void FreeProcInstance(LONG /*proc_instance*/) {}

namespace {

// A null template stands for both a name that was not found and a copy that CopyTemplate refused.
HWND CreateFromTemplate(HINSTANCE instance, const plat::OwnedTemplate* dialog, HWND owner,
                        WNDPROC proc, LPARAM init) {
  if (dialog == nullptr) return nullptr;
  return plat::MakeDialog(instance, *dialog, owner, proc, init, false);
}

int RunFromTemplate(HINSTANCE instance, const plat::OwnedTemplate* dialog, HWND owner, WNDPROC proc,
                    LPARAM init) {
  if (dialog == nullptr) return -1;
  // Read before MakeDialog, which can move the focus into the new dialog.
  const HWND focus_before = GetFocus();
  const HWND hwnd = plat::MakeDialog(instance, *dialog, owner, proc, init, true);
  if (!hwnd) return -1;
  return plat::RunModalDialog(hwnd, owner, focus_before);
}

}  // namespace

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, name, owner, proc, 0);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, LONG proc_instance) {
  return CreateDialogParam(instance, name, owner, proc_instance, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  return CreateFromTemplate(instance, plat::FindDialogTemplate(instance, name), owner, proc, init);
}

// A token that ProcFromToken does not know becomes a null procedure; it does not stop the dialog
// from being made.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, LONG proc_instance,
                       LPARAM init) {
  return CreateDialogParam(instance, name, owner, plat::ProcFromToken(proc_instance), init);
}

HWND CreateDialogIndirect(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                          DLGPROC proc) {
  return CreateDialogIndirectParam(instance, dialog, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                               DLGPROC proc, LPARAM init) {
  if (dialog == nullptr) return nullptr;
  const std::optional<plat::OwnedTemplate> copy = plat::CopyTemplate(*dialog);
  return CreateFromTemplate(instance, copy ? &*copy : nullptr, owner, proc, init);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, name, owner, proc, 0);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, LONG proc_instance) {
  return DialogBoxParam(instance, name, owner, proc_instance, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  return RunFromTemplate(instance, plat::FindDialogTemplate(instance, name), owner, proc, init);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, LONG proc_instance, LPARAM init) {
  return DialogBoxParam(instance, name, owner, plat::ProcFromToken(proc_instance), init);
}

int DialogBoxIndirect(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, dialog, owner, proc, 0);
}

// Failure is -1 here, not the null handle of the CreateDialog family. The copy lives on this stack
// frame until the modal loop has ended.
int DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                           DLGPROC proc, LPARAM init) {
  if (dialog == nullptr) return -1;
  const std::optional<plat::OwnedTemplate> copy = plat::CopyTemplate(*dialog);
  return RunFromTemplate(instance, copy ? &*copy : nullptr, owner, proc, init);
}
