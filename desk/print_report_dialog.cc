// The print-report dialog ("print_report"): prints the checked reports in
// the order requests, contacts, equipment, history, each a print job of its
// own owned by this dialog, which stays open; and opens the export dialog.
// "Current" prints the request loaded into the main window's fields (a
// choice in the viewer or a search's match), and says so when there is
// none.
#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

void PrintRequests(HWND dialog) {
  if (IsDlgButtonChecked(dialog, kReportAll)) {
    PrintRequestReport(dialog, RequestRows::kAll);
  } else if (MakeLoadedRequestCurrent(dialog)) {
    PrintRequestReport(dialog, RequestRows::kCurrent);
  }
}

void OnPrint(HWND dialog) {
  if (IsDlgButtonChecked(dialog, kReportDatabase)) PrintRequests(dialog);
  if (IsDlgButtonChecked(dialog, kReportContact)) PrintContactsReport(dialog);
  if (IsDlgButtonChecked(dialog, kReportEquipment)) PrintEquipmentReport(dialog);
  if (IsDlgButtonChecked(dialog, kReportHistory)) PrintHistoryReport(dialog, false);
}

BOOL OnInitDialog(HWND dialog) {
  QuilToolPrepareDialog(dialog, 0);
  CheckRadioButton(dialog, kReportCurrent, kReportAll, kReportCurrent);
  CheckDlgButton(dialog, kReportDatabase, BST_CHECKED);
  return TRUE;  // The focus goes to the first control.
}

BOOL OnCommand(HWND dialog, WORD id, WORD code) {
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case IDOK: OnPrint(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case kReportExport: RunExportDialog(dialog); return TRUE;
  }
  return FALSE;
}

}  // namespace

LRESULT DLGPROC_PRINT_REPORT(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam), HIWORD(lparam));
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
  }
  return FALSE;
}

void RunPrintReportDialog(HWND main) {
  RunDialog(main, "print_report", &DLGPROC_PRINT_REPORT);
}

}  // namespace desk
