// The gallery's dialog, made from its template "GALLERY DIALOG": a name, a
// group of automatic radio buttons, a check box, a default OK button and
// Cancel. It keeps what was chosen when OK ends it.
#include "companion/companion.h"
#include "tools/gallery/gallery.h"

namespace gallery {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DialogItem kItems[] = {
    {"STATIC", "&Name:", -1, kChild | SS_LEFT, 8, 10, 30, 8},
    {"EDIT", "", kDialogName, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 8, 80, 12},
    {"BUTTON", "&Kind", -1, kChild | BS_GROUPBOX, 8, 26, 112, 40},
    {"BUTTON", "&Software", kDialogSoftware, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
     14, 38, 100, 10},
    {"BUTTON", "&Hardware", kDialogHardware, kChild | BS_AUTORADIOBUTTON, 14, 50, 100, 10},
    {"BUTTON", "&Remember", kDialogRemember, kChild | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 8,
     72, 80, 10},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 130, 8, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 130, 26, 40, 14},
    {"STATIC", "GALLERY", -1, kChild | SS_ICON, 136, 50, 20, 20},
    {"STATIC", "Enter keeps, Esc cancels.", -1, kChild | SS_LEFT, 8, 86, 160, 8},
};

}  // namespace

const DialogTemplate kOptionsTemplate = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                         20,
                                         20,
                                         180,
                                         98,
                                         "Gallery: Options",
                                         "MS Sans Serif",
                                         8,
                                         kItems,
                                         std::size(kItems)};

namespace {

BOOL OnInit(HWND dialog) {
  QuilToolPrepareDialog(dialog, 0);
  const Options& o = CurrentOptions();
  SetDlgItemText(dialog, kDialogName, o.name.c_str());
  CheckRadioButton(dialog, kDialogSoftware, kDialogHardware, o.kind);
  CheckDlgButton(dialog, kDialogRemember, o.remember ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;  // The focus goes to the first tab stop, the name.
}

void Keep(HWND dialog) {
  Options& o = CurrentOptions();
  char name[32] = "";
  GetDlgItemText(dialog, kDialogName, name, sizeof name);
  o.name = name;
  o.kind = IsDlgButtonChecked(dialog, kDialogHardware) ? kDialogHardware : kDialogSoftware;
  o.remember = IsDlgButtonChecked(dialog, kDialogRemember) == BST_CHECKED;
}

// The dialog procedure: WM_PAINT passes with nothing drawn, and WM_CLOSE
// becomes Cancel in the default processing.
BOOL DLGPROC_OPTIONS(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog);
    case WM_COMMAND:
      if (HIWORD(lparam) != BN_CLICKED) return FALSE;
      if (wparam == IDOK) {
        Keep(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (wparam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

Options& CurrentOptions() {
  static Options options;
  return options;
}

// As the programs open their dialogs: a procedure instance, DialogBox, the
// instance freed unless the dialog could not be made.
int RunOptionsDialog(HWND owner) {
  const HINSTANCE instance = GetModuleHandle(kModuleName);
  const LONG proc = MakeProcInstance(&DLGPROC_OPTIONS, instance);
  const int result = DialogBox(instance, kDialogTemplate, owner, proc);
  if (result != -1) FreeProcInstance(proc);
  return result;
}

}  // namespace gallery
