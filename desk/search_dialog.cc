// The search dialog ("search"): finds open or finished requests whose
// checked fields hold the search text, shows each match in the main
// window's fields (which then hold the loaded row, as a choice in the
// viewer does), goes on with Next and back with Previous, and prints a
// match on request.
//
// The text goes between carets in the condition, so a text with a caret is
// refused before anything is searched: it would end the literal, and the
// rest of the text would rewrite the condition ("x^ .OR. number ~ ^*"
// matches every row). Next and Previous go on with the search OK started,
// in the table it searched: ticking "Search History Database" afterwards
// disables them until OK searches the other table. With "Print Each Match"
// ticked, OK and Next print each match once in a search (Previous never
// prints), with this dialog owning the print job, so that the main window
// stays disabled under it.
#include <cctype>
#include <set>
#include <string>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

constexpr int kSearchTextLimit = 53;

// The check boxes in the order their pieces join the condition.
struct SearchField {
  WORD id;
  const char* column;
};
constexpr SearchField kSearchFields[] = {
    {kSearchDescription, "descrip"}, {kSearchComplete, "completed"}, {kSearchNumber, "number"},
    {kSearchCategory, "type_lb"},    {kSearchDate, "date"},          {kSearchFix, "fix"},
};

// What the dialog keeps between messages; owned by RunSearchDialog, lent
// to the dialog through its user-data slot.
struct SearchState {
  QXTABLE table = 0;              // The table OK searched; 0 before a match.
  std::set<std::string> printed;  // The rows printed in this search, by reference.
};

SearchState* StateOf(HWND dialog) {
  return reinterpret_cast<SearchState*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

QXTABLE TableOfHistoryBox(HWND dialog) {
  const Desk& desk = TheDesk();
  return IsDlgButtonChecked(dialog, kSearchHistory) ? desk.history : desk.requests;
}

void Say(HWND dialog, const std::string& text, UINT icon) {
  MessageBox(dialog, text.c_str(), msg::kSearchCaption, MB_OK | icon);
}

// Next and Previous work while the box names the table of the last match.
void EnableNextPrevious(HWND dialog, const SearchState& state) {
  const bool on = state.table != 0 && state.table == TableOfHistoryBox(dialog);
  EnableWindow(GetDlgItem(dialog, kSearchNext), on);
  EnableWindow(GetDlgItem(dialog, kSearchPrevious), on);
}

// " descrip ~ ^*{text}*^ .OR. fix ~ ^*{text}*^" for the checked fields; ""
// when none is.
std::string Condition(HWND dialog, const std::string& text) {
  std::string condition;
  for (const SearchField& field : kSearchFields) {
    if (!IsDlgButtonChecked(dialog, field.id)) continue;
    condition += condition.empty() ? " " : " .OR. ";
    condition += field.column;
    condition += " ~ ^*" + text + "*^";
  }
  return condition;
}

// The type buttons of the main window as the shown row has it, so that a
// Modify after the search keeps the row's type.
void ShowRowType(QXTABLE table) {
  std::string type = ColumnText(table, "type");
  while (!type.empty() && type.back() == ' ')
    type.pop_back();
  for (char& c : type)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool software = type == "software";
  const HWND main = TheDesk().main;
  CheckDlgButton(main, kSoftwareRadio, software ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(main, kHardwareRadio, software ? BST_UNCHECKED : BST_CHECKED);
}

void PrintMatch(HWND dialog, SearchState& state) {
  const std::string reference = CurrentRowReference(state.table);
  if (!state.printed.insert(reference).second) return;  // Printed already in this search.
  if (state.table == TheDesk().history) {
    PrintHistoryReport(dialog, true);
  } else {
    PrintRequestReport(dialog, RequestRows::kSearchMatch);
  }
}

// The searched table's current row into the main window's fields.
void ShowMatch(HWND dialog, SearchState& state, bool may_print) {
  const Desk& desk = TheDesk();
  DB_EDITSFROMROW(desk.user, state.table);
  RememberLoadedRow(state.table);
  ShowRowType(state.table);
  if (may_print && IsDlgButtonChecked(dialog, kSearchPrintEach)) PrintMatch(dialog, state);
}

void OnOk(HWND dialog, SearchState& state) {
  Desk& desk = TheDesk();
  const QXTABLE table = TableOfHistoryBox(dialog);
  DB_GETFIRSTROW_C(desk.user, table, &desk.result_flag);
  const HWND edit = GetDlgItem(dialog, kSearchTextEdit);
  const std::string text = ControlText(edit, kSearchTextLimit);
  if (text.empty()) {
    Say(dialog, msg::kMustEnterSearchText, MB_ICONHAND);
    SetFocus(edit);
    return;
  }
  if (text.find('^') != std::string::npos) {
    Say(dialog, Filled(msg::kCaretRefused, "field", msg::kSearchTextField), MB_ICONHAND);
    SetFocus(edit);
    return;
  }
  const std::string condition = Condition(dialog, text);
  if (condition.empty()) {
    Say(dialog, msg::kMustCheckSearchField, MB_ICONHAND);
    CheckDlgButton(dialog, kSearchDescription, BST_CHECKED);
    return;
  }
  DB_GETFIRSTROWWHERE_C(desk.user, table, condition.c_str(), &desk.result_flag);
  state.table = desk.result_flag != 0 ? table : 0;
  state.printed.clear();
  EnableNextPrevious(dialog, state);
  if (state.table == 0) {
    Say(dialog, msg::kNoMatchFound, 0);
    return;
  }
  ShowMatch(dialog, state, true);
}

void OnNextOrPrevious(HWND dialog, SearchState& state, bool next) {
  Desk& desk = TheDesk();
  if (state.table == 0 || state.table != TableOfHistoryBox(dialog)) return;
  if (next) {
    DB_GETNEXTROWWHERE_C(desk.user, state.table, &desk.result_flag);
  } else {
    DB_GETPREVROWWHERE_C(desk.user, state.table, &desk.result_flag);
  }
  if (desk.result_flag == 0) {
    Say(dialog, msg::kNoMatchFound, 0);
    return;
  }
  ShowMatch(dialog, state, next);
}

BOOL OnInitDialog(HWND dialog, SearchState* state) {
  QuilToolPrepareDialog(dialog, 0);
  SetWindowLongPtr(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  CheckDlgButton(dialog, kSearchDescription, BST_CHECKED);
  EnableNextPrevious(dialog, *state);
  SetFocus(GetDlgItem(dialog, kSearchTextEdit));
  return FALSE;  // The focus is set.
}

BOOL OnCommand(HWND dialog, SearchState& state, WORD id, WORD code) {
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kSearchOk: OnOk(dialog, state); return TRUE;
    case kSearchNext: OnNextOrPrevious(dialog, state, true); return TRUE;
    case kSearchPrevious: OnNextOrPrevious(dialog, state, false); return TRUE;
    case kSearchHistory: EnableNextPrevious(dialog, state); return TRUE;
    case kSearchCancel:
      EndDialog(dialog, kSearchCancel);
      SetFocus(GetDlgItem(TheDesk().main, kNumberEdit));
      return TRUE;
  }
  return FALSE;
}

}  // namespace

LRESULT DLGPROC_SEARCH(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return OnInitDialog(dialog, reinterpret_cast<SearchState*>(lparam));
  SearchState* state = StateOf(dialog);
  if (state == nullptr) return FALSE;  // Before WM_INITDIALOG.
  switch (message) {
    case WM_COMMAND: return OnCommand(dialog, *state, LOWORD(wparam), HIWORD(lparam));
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
  }
  return FALSE;
}

void RunSearchDialog(HWND main) {
  SearchState state;
  RunDialog(main, "search", &DLGPROC_SEARCH, &state);
}

}  // namespace desk
