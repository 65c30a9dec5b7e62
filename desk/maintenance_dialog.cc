// The maintenance dialog ("maintance"): adds entries to and removes them
// from the category list of the kind the main window shows (software while
// its Software button is checked, hardware otherwise), keeping the
// dialog's list and the main window's category list as the table is.
//
// The entry goes between carets in the set expression and the condition, so
// an entry with a caret is refused before anything is done. An entry is
// added to the lists only once the table has it: a name the table refuses
// (one it holds already) leaves both lists as they were.
#include <string>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

constexpr int kEntryLimit = 24;

struct CategoryKind {
  QXTABLE table;
  const char* column;
};

// Read every time it is needed: the main window's buttons decide.
CategoryKind KindShown() {
  const Desk& desk = TheDesk();
  const bool software =
      SendMessage(GetDlgItem(desk.main, kSoftwareRadio), BM_GETCHECK, 0, 0) == BST_CHECKED;
  return software ? CategoryKind{desk.sware, "sware_name"} : CategoryKind{desk.hware, "hware_name"};
}

void LoadList(HWND list, const CategoryKind& kind) {
  DB_TABLETOLISTBOX(TheDesk().user, kind.table, list, "", 1);
}

void ReloadBothLists(HWND dialog, const CategoryKind& kind) {
  LoadList(GetDlgItem(dialog, kMaintenanceList), kind);
  LoadList(GetDlgItem(TheDesk().main, kCategoryList), kind);
}

// "{column} = ^{entry}^"; "" after saying why when the entry holds a caret.
std::string EntryCondition(HWND dialog, const CategoryKind& kind, const std::string& entry,
                           const char* caption) {
  if (entry.find('^') != std::string::npos) {
    const std::string text = Filled(msg::kCaretRefused, "field", msg::kCategoryField);
    MessageBox(dialog, text.c_str(), caption, MB_OK | MB_ICONHAND);
    return "";
  }
  return std::string(kind.column) + " = ^" + entry + "^";
}

void OnAdd(HWND dialog) {
  const HWND edit = GetDlgItem(dialog, kMaintenanceEdit);
  const std::string entry = ControlText(edit, kEntryLimit);
  if (entry.empty()) {
    MessageBox(dialog, msg::kMustEnterText, msg::kAddCaption, MB_OK | MB_ICONHAND);
    SetFocus(edit);
    return;
  }
  const CategoryKind kind = KindShown();
  const std::string expression = EntryCondition(dialog, kind, entry, msg::kAddCaption);
  if (expression.empty()) {
    SetFocus(edit);
    return;
  }
  if (DB_ADDROW(TheDesk().user, kind.table, expression.c_str()) != 0) ReloadBothLists(dialog, kind);
}

void OnDelete(HWND dialog) {
  Desk& desk = TheDesk();
  const HWND list = GetDlgItem(dialog, kMaintenanceList);
  const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (index < 0) {
    MessageBox(dialog, msg::kMustSelectItem, msg::kDeleteCaption, MB_OK | MB_ICONHAND);
    SetFocus(list);
    return;
  }
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  std::string entry(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry.data()));
  entry.resize(entry.find('\0'));
  const CategoryKind kind = KindShown();
  const std::string condition = EntryCondition(dialog, kind, entry, msg::kDeleteCaption);
  if (condition.empty()) return;
  DB_GETFIRSTROWWHERE_C(desk.user, kind.table, condition.c_str(), &desk.result_flag);
  if (desk.result_flag == 0) return;
  DB_DELETEROW_C(desk.user, kind.table, &desk.result_flag);
  ReloadBothLists(dialog, kind);
}

BOOL OnInitDialog(HWND dialog) {
  QuilToolPrepareDialog(dialog, 0);
  LoadList(GetDlgItem(dialog, kMaintenanceList), KindShown());
  SetFocus(GetDlgItem(dialog, kMaintenanceEdit));
  return FALSE;  // The focus is set.
}

BOOL OnCommand(HWND dialog, WORD id, WORD code) {
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kMaintenanceAdd: OnAdd(dialog); return TRUE;
    case kMaintenanceDelete: OnDelete(dialog); return TRUE;
    case kMaintenanceDone: EndDialog(dialog, kMaintenanceDone); return TRUE;
  }
  return FALSE;
}

}  // namespace

LRESULT DLGPROC_MAINTANCE(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam), HIWORD(lparam));
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
  }
  return FALSE;
}

void RunMaintenanceDialog(HWND main) {
  RunDialog(main, "maintance", &DLGPROC_MAINTANCE);
}

}  // namespace desk
