// The dialog manager inside the layer: templates as the layer keeps them,
// the state a dialog keeps on its window, and the pieces the dialog files
// share (making a dialog, its focus moves). No Qt type appears here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/dialog.h"
#include "platform/api/gdi.h"
#include "platform/core/window_record.h"

namespace plat {

// A template with its own copies of every text, so a registered template
// does not depend on the caller's tables. A text that is a number (an
// integer resource name in the pointer, as an SS_ICON control may name its
// icon) becomes "#number", the form resource names take as text.
struct OwnedItem {
  std::string class_name;
  std::string text;
  int id = -1;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

struct OwnedTemplate {
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  std::optional<std::string> caption;
  std::optional<std::string> font_face;
  int point_size = 0;
  std::vector<OwnedItem> items;
  std::optional<std::string> class_name;
};

// A copy of `dialog`, or nothing when it is not a usable template (an item
// without a class).
std::optional<OwnedTemplate> CopyTemplate(const DialogTemplate& dialog);

// The template registered under (instance, name), or nullptr (resources).
const OwnedTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name);

// Pixels per 4 horizontal and per 8 vertical dialog units: the average
// character width and the character height of a font.
struct BaseUnits {
  int x = 0;
  int y = 0;
};
BaseUnits BaseUnitsOf(HFONT font);
RECT DialogUnitsToPixels(const RECT& units, BaseUnits base);

// What a dialog keeps on its window (the record's control slot): whether it
// runs modally and has ended, its result, its font and base units, its
// default push button and the control that had the focus last.
class DialogState : public ControlState {
 public:
  ~DialogState() override;

  bool modal = false;
  bool ended = false;
  int result = 0;
  HFONT font;
  bool owns_font = false;
  BaseUnits base;
  int default_id = 0;  // DM_SETDEFID's; 0: the first BS_DEFPUSHBUTTON.
  HWND last_focus;
};

// The dialog state of a window of a dialog class, or nullptr.
DialogState* DialogStateOf(HWND hwnd);

// The layer's dialog class ("#32770"), registered on first use.
LPCSTR DialogClassName();
void EnsureDialogClass();

// Makes a dialog from a template: window, controls, fonts, procedure and
// WM_INITDIALOG. nullptr when any of it cannot be made.
HWND MakeDialog(HINSTANCE instance, const OwnedTemplate& dialog, HWND owner, WNDPROC proc,
                LPARAM init, bool modal);
// The modal loop of DialogBox: from showing the dialog to its destruction,
// after which the focus goes back to `focus_before` (where it was before
// the dialog was made).
int RunModalDialog(HWND dialog, HWND owner, HWND focus_before);

// The direct child of `dialog` that is or contains `hwnd`, or nullptr.
HWND DialogChildOf(HWND dialog, HWND hwnd);
// Gives a control the focus as the dialog manager does: an edit (any
// control answering DLGC_HASSETSEL) gets all its text selected.
void DialogSetFocus(HWND dialog, HWND control);
// The control's WM_GETDLGCODE answer for `msg` (nullptr: none).
LRESULT DialogCodeOf(HWND control, const MSG* msg);

// The dialog's background brush: the one its procedure answers for
// CTLCOLOR_DLG, or the layer's default.
HBRUSH DefaultDialogBrush(HWND dialog);

}  // namespace plat
