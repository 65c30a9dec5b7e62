// The templates of the desk's dialogs (search, maintenance, print report,
// export, about box, help request) as tables in dialog units, and the one way each is run:
// a procedure instance, DialogBox, the instance freed.
#include <iterator>
#include <vector>

#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

constexpr DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kLabel = kShown | SS_LEFT;
constexpr DWORD kEditBox = kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kCheck = kShown | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = kShown | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefaultButton = kShown | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kGroupBox = kShown | BS_GROUPBOX;
// The first radio button of a group starts it and takes the Tab stop.
constexpr DWORD kFirstRadio = kShown | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kRadio = kShown | BS_AUTORADIOBUTTON;
constexpr DWORD kIcon = kShown | SS_ICON;

constexpr DialogItem kSearchItems[] = {
    {"STATIC", "Search For:", -1, kLabel, 8, 5, 41, 8},
    {"EDIT", "", kSearchTextEdit, kEditBox, 51, 3, 91, 12},
    {"BUTTON", "&Search Field", kSearchFieldGroup, kGroupBox, 4, 19, 145, 40},
    {"BUTTON", "&Description", kSearchDescription, kCheck | WS_GROUP, 8, 30, 48, 12},
    {"BUTTON", "Co&mplete", kSearchComplete, kCheck, 8, 40, 43, 12},
    {"BUTTON", "Da&te", kSearchDate, kCheck, 64, 30, 28, 12},
    {"BUTTON", "N&umber", kSearchNumber, kCheck, 64, 41, 38, 12},
    {"BUTTON", "C&atagory", kSearchCategory, kCheck, 106, 31, 38, 12},
    {"BUTTON", "&Fix", kSearchFix, kCheck, 106, 42, 23, 12},
    {"BUTTON", "&Ok", kSearchOk, kDefaultButton | WS_GROUP, 151, 1, 34, 14},
    {"BUTTON", "&Cancel", kSearchCancel, kButton, 151, 15, 34, 14},
    {"BUTTON", "&Next", kSearchNext, kButton, 151, 29, 34, 14},
    {"BUTTON", "&Previous", kSearchPrevious, kButton, 151, 43, 34, 14},
    {"BUTTON", "P&rint Each Match", kSearchPrintEach, kCheck, 5, 60, 63, 12},
    {"BUTTON", "Search History Database", kSearchHistory, kCheck, 78, 60, 93, 12},
};

constexpr DialogItem kMaintenanceItems[] = {
    {"STATIC", "Add/Remove items in the Catagory List Box", -1, kLabel, 24, 4, 160, 8},
    {"STATIC", "Enter:", -1, kLabel, 5, 21, 24, 8},
    {"EDIT", "", kMaintenanceEdit, kEditBox, 30, 19, 76, 12},
    {"BUTTON", "&Done", kMaintenanceDone, kButton, 9, 37, 29, 14},
    {"BUTTON", "&Add", kMaintenanceAdd, kButton, 46, 37, 24, 14},
    {"BUTTON", "De&lete", kMaintenanceDelete, kButton, 78, 37, 29, 14},
    {"LISTBOX", "", kMaintenanceList,
     kShown | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS, 116, 19,
     69, 38},
};

constexpr DialogItem kPrintReportItems[] = {
    {"BUTTON", "Report &Type", -1, kGroupBox, 8, 9, 63, 42},
    {"BUTTON", "&Current", kReportCurrent, kFirstRadio, 12, 24, 50, 12},
    {"BUTTON", "&All", kReportAll, kRadio, 12, 37, 50, 12},
    {"BUTTON", "&Print", IDOK, kDefaultButton | WS_GROUP, 136, 13, 40, 14},
    {"BUTTON", "&Cancel", IDCANCEL, kButton, 136, 31, 40, 14},
    {"BUTTON", "E&xport..", kReportExport, kButton, 136, 50, 40, 14},
    {"BUTTON", "Print &Report", -1, kGroupBox, 9, 60, 118, 47},
    {"BUTTON", "C&ontact", kReportContact, kCheck | WS_GROUP, 16, 75, 48, 12},
    {"BUTTON", "Data&base", kReportDatabase, kCheck, 68, 75, 52, 12},
    {"BUTTON", "&History", kReportHistory, kCheck, 16, 88, 48, 12},
    {"BUTTON", "&Equipment", kReportEquipment, kCheck, 68, 88, 52, 12},
    {"STATIC", kIconName, -1, kIcon, 152, 85, 16, 16},
};

constexpr DialogItem kExportItems[] = {
    {"STATIC", "Filename:", -1, kLabel, 5, 10, 38, 8},
    {"EDIT", "", kExportFileEdit, kEditBox, 45, 8, 76, 12},
    {"BUTTON", "&Ok", kExportOk, kDefaultButton, 9, 37, 29, 14},
    {"BUTTON", "&Cancel", kExportCancel, kButton, 47, 37, 29, 14},
    {"BUTTON", "Output", kExportOutputGroup, kGroupBox, 86, 25, 80, 35},
    {"BUTTON", "Ascii", kExportAscii, kFirstRadio, 98, 34, 64, 12},
    {"BUTTON", "Ascii Delimited", kExportDelimited, kRadio, 98, 46, 64, 12},
};

constexpr DialogItem kAboutItems[] = {
    {"STATIC", kIconName, -1, kIcon, 9, 7, 16, 16},
    {"STATIC", msg::kAboutProgram, -1, kLabel, 40, 10, 120, 8},
    {"STATIC", msg::kAboutPurpose, -1, kLabel, 40, 22, 120, 8},
    {"BUTTON", "", kAboutMemoryGroup, kGroupBox, 4, 84, 95, 40},
    {"STATIC", "", kAboutFreeMemory, kLabel, 6, 95, 86, 8},
    {"STATIC", "", kAboutFreeResources, kLabel, 6, 110, 86, 8},
    {"BUTTON", "&Ok", kAboutOk, kDefaultButton, 123, 98, 32, 20},
};

// Without a system menu: the request is answered, not closed.
constexpr DWORD kHelpRequestStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
constexpr DialogItem kHelpRequestItems[] = {
    {"BUTTON", "&Answer Now", kAnswerNowButton, kButton, 9, 17, 49, 14},
    {"STATIC", "A user has requested Help from Summona.", -1, kLabel, 17, 3, 136, 8},
    {"BUTTON", "Answer &Later", kAnswerLaterButton, kButton, 112, 17, 49, 14},
    {"STATIC", "Answer Later saves the request ", -1, kLabel, 32, 34, 106, 8},
    {"STATIC", "In the Later database.", -1, kLabel, 50, 45, 71, 8},
    {"STATIC", "Select the Answer button to retrieve.", -1, kLabel, 25, 55, 121, 8},
    {"STATIC", "", kHelpRequestSpare, kLabel, 151, 56, 16, 8},
};

struct NamedTemplate {
  const char* name;
  DialogTemplate dialog;
};

template <std::size_t N>
constexpr DialogTemplate Template(int x, int y, int width, int height, const char* caption,
                                  const char* face, int points, const DialogItem (&items)[N]) {
  return DialogTemplate{kDialogStyle, x,      y,     width, height, caption,
                        face,         points, items, N,     nullptr};
}

const NamedTemplate kTemplates[] = {
    {"search", Template(10, 78, 186, 72, msg::kSearchCaption, "System", 10, kSearchItems)},
    {"maintance",
     Template(17, 73, 190, 60, "Servica: Maintenance", "System", 10, kMaintenanceItems)},
    {"print_report",
     Template(20, 20, 191, 115, "Servica - Reports", "MS Sans Serif", 8, kPrintReportItems)},
    {"export_file",
     Template(16, 92, 171, 67, "Servica: Export to File", "System", 10, kExportItems)},
    {"ABOUT_BOX", Template(8, 24, 228, 132, msg::kAboutCaption, "System", 10, kAboutItems)},
    {kHelpRequestTemplate,
     DialogTemplate{kHelpRequestStyle, 15, 93, 171, 67, "Servica: Help Request", "System", 10,
                    kHelpRequestItems, std::size(kHelpRequestItems), nullptr}},
};

// The templates were laid out for the dialog fonts of old, and the fonts
// that stand in for them here are wider than their average character width
// (which sets the dialog unit) lets the layout expect: a check box's or a
// label's text was cut. Every horizontal place and width is widened by
// 7/5, the heights and vertical places kept, so each dialog keeps its
// layout and every text shows whole.
constexpr int Widened(int units) {
  return units * 7 / 5;
}

// The platform copies a template when it is registered, so the widened
// copy need not outlive the call.
void RegisterWidened(HINSTANCE instance, const NamedTemplate& entry) {
  DialogTemplate dialog = entry.dialog;
  std::vector<DialogItem> items(dialog.items, dialog.items + dialog.item_count);
  for (DialogItem& item : items) {
    item.x = Widened(item.x);
    item.cx = Widened(item.cx);
  }
  dialog.cx = Widened(dialog.cx);
  dialog.items = items.data();
  RegisterDialogTemplate(instance, entry.name, &dialog);
}

}  // namespace

void RegisterDialogTemplates(HINSTANCE instance) {
  for (const NamedTemplate& entry : kTemplates) {
    RegisterWidened(instance, entry);
  }
}

int RunDialog(HWND owner, const char* name, DLGPROC procedure, void* state) {
  const HINSTANCE instance = TheDesk().instance;
  const LONG procedure_instance = MakeProcInstance(procedure, instance);
  const int result =
      DialogBoxParam(instance, name, owner, procedure_instance, reinterpret_cast<LPARAM>(state));
  if (result != -1) FreeProcInstance(procedure_instance);
  return result;
}

}  // namespace desk
