// The export dialog ("export_file"): writes the open requests to a text
// file, fixed width ("Ascii") or comma-delimited ("Ascii Delimited"),
// after asking before an existing file is replaced. The dialog stays open
// for another export. The engine replaces the file only once the export
// is complete, so a failed export leaves an existing file as it was.
#include <string>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

constexpr int kFileNameLimit = 53;
constexpr int16_t kComma = 44;

bool Exists(const std::string& file) {
  UINT attributes = 0;
  return FileGetAttributes(file, &attributes) == kDosOk;
}

void OnOk(HWND dialog) {
  const Desk& desk = TheDesk();
  const HWND edit = GetDlgItem(dialog, kExportFileEdit);
  const std::string file = ControlText(edit, kFileNameLimit);
  if (file.empty()) {
    MessageBox(dialog, msg::kMustEnterFilename, msg::kExportCaption, MB_OK | MB_ICONHAND);
    SetFocus(edit);
    return;
  }
  if (Exists(file) && MessageBox(dialog, msg::kOverwriteQuestion, msg::kOverwriteCaption,
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  if (IsDlgButtonChecked(dialog, kExportAscii)) {
    DB_EXPORTASCII(desk.user, desk.requests, file.c_str());
  } else {
    DB_EXPORTASCIIDELIMITED(desk.user, desk.requests, kComma, file.c_str());
  }
}

BOOL OnInitDialog(HWND dialog) {
  QuilToolPrepareDialog(dialog, 0);
  CheckRadioButton(dialog, kExportAscii, kExportDelimited, kExportAscii);
  SetFocus(GetDlgItem(dialog, kExportFileEdit));
  return FALSE;  // The focus is set.
}

BOOL OnCommand(HWND dialog, WORD id, WORD code) {
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kExportOk: OnOk(dialog); return TRUE;
    case kExportCancel: EndDialog(dialog, kExportCancel); return TRUE;
  }
  return FALSE;
}

}  // namespace

LRESULT DLGPROC_EXPORT_FILE(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam), HIWORD(lparam));
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
  }
  return FALSE;
}

int RunExportDialog(HWND owner) {
  return RunDialog(owner, "export_file", &DLGPROC_EXPORT_FILE);
}

}  // namespace desk
