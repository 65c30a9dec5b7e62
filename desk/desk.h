// The support desk (srvca11): the names, control ids and state its windows
// share, and the operations one window offers another. Each window class
// has its own file (main_window.cc, machine_list_window.cc,
// contacts_window.cc, history_window.cc, on the shared pattern of
// table_window.cc); start-up and shut-down are in startup.cc, the request
// table's operations in requests.cc, what the windows share in shared.cc,
// the resources in resources.cc, the dialogs in <dialog>_dialog.cc (their
// templates in dialogs.cc), the printed reports in reports.cc, and the
// request intake (the poll, the Answer button) in intake.cc with its
// help-request dialog in help_request_dialog.cc.
//
// The desk reaches the engine only through its C interface, as an outside
// program does: one session, one catalog ("srvca11" in the current
// directory) and its seven tables, opened at start-up and kept to the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "quilbase.h"

namespace requests {
class RequestPoll;
}

namespace desk {

inline constexpr char kModuleName[] = "SRVCA11";
inline constexpr char kMainClass[] = "SRVCA11MainWindow Class";
inline constexpr char kEquipmentClass[] = "SRVCA11machine_list Class";
inline constexpr char kContactsClass[] = "SRVCA11contacts Class";
inline constexpr char kHistoryClass[] = "SRVCA11history Class";
inline constexpr char kMainTitle[] = "Servica Ver 1.1";
inline constexpr char kCatalogName[] = "srvca11";
inline constexpr char kCatalogFile[] = "srvca11.SC";
inline constexpr char kHelpFile[] = "srvca11.hlp";
inline constexpr char kIconName[] = "srvca";
// The date picture of the session and of every date field.
inline constexpr char kDatePicture[] = "mm/dd/yy";

// The extra bytes of every window class of the desk: at 0 the window's own
// background brush (a handle), at 4, 8 and 12 the previous procedures of its
// subclassed edits, buttons and list boxes (companion ordinal 105).
inline constexpr int kWindowExtra = 22;
inline constexpr int kBrushWord = 0;
inline constexpr int kEditSlot = 4;
inline constexpr int kButtonSlot = 8;
inline constexpr int kListSlot = 12;

// The main window's controls.
enum MainId : WORD {
  kDeleteButton = 23,  // Owner-drawn, picture 1 (a waste bin).
  kNumberEdit = 24,
  kRequestViewer = 25,
  kModifyButton = 26,  // Picture 2 (a magic wand).
  kPrintButton = 27,   // Picture 3 (a printer).
  kSearchButton = 28,  // Picture 4 (a magnifying glass).
  kExitButton = 29,    // Picture 5 (a figure leaving by a door).
  kHelpButton = 30,    // Picture 6 (a question mark).
  kContactsButton = 31,
  kDescriptionEdit = 32,
  kFixEdit = 33,
  kHistoryButton = 34,
  kCategoryList = 35,
  kMaintenanceButton = 36,
  kAnswerButton = 37,
  kAboutButton = 38,
  kDateEdit = 39,
  kSaveButton = 40,
  kClearButton = 41,
  kCompletedEdit = 42,
  kAssignedDateEdit = 43,
  kAssignedEdit = 44,
  kMoveButton = 45,
  kEquipmentButton = 46,
  kOriginatorEdit = 47,
  kUrgencyEdit = 48,
  kCompletedDateEdit = 49,
  kSoftwareRadio = 50,
  kHardwareRadio = 51,
  kCategoryEdit = 52,
  kStatusLine = 53,
};

// The equipment window's controls.
enum EquipmentId : WORD {
  kEquipmentViewer = 1,
  kEquipmentModify = 2,
  kEquipmentDone = 3,
  kEquipmentAdd = 4,
  kEquipmentDelete = 5,
  kEquipmentNameEdit = 6,
  kSerialNumberEdit = 7,
  kPurchaseDateEdit = 8,
  kIdNumberEdit = 9,
};

// The contacts window's controls.
enum ContactsId : WORD {
  kContactsModify = 10,
  kContactsDone = 11,
  kContactsAdd = 12,
  kContactsDelete = 13,
  kContactsViewer = 14,
  kContactNameEdit = 15,
  kPhoneEdit = 16,
  kBbsEdit = 17,
  kFaxEdit = 18,
};

// The history window's controls.
enum HistoryId : WORD {
  kHistoryViewer = 19,
  kHistoryDone = 20,
  kHistoryDelete = 21,
  kHistoryHelp = 22,
};

// The main window's timer: the poll for requests sent by the client. Tests
// that drive the program itself may shorten its period with the environment
// variable QUIL_DESK_POLL_MS (milliseconds, 100 to 30000; any other value
// gives 30000); nothing else sets it.
inline constexpr UINT kPollTimer = 1;
inline constexpr UINT kPollMilliseconds = 30000;
inline constexpr char kPollPeriodVariable[] = "QUIL_DESK_POLL_MS";

// The help-request dialog's controls and its timer, which answers later by
// itself when nobody reacts.
enum HelpRequestId : WORD {
  kAnswerNowButton = 102,
  kAnswerLaterButton = 104,
  kHelpRequestSpare = 99,  // An empty static text.
};
inline constexpr char kHelpRequestTemplate[] = "help_request";
inline constexpr UINT kAutoAnswerTimer = 7;
inline constexpr UINT kAutoAnswerMilliseconds = 21000;

// The row whose values the main window's fields show: the table it came
// from (the request table or the history table) and its row reference. The
// table cursors move under every walk (the viewer's refresh, the next
// number, a uniqueness search), so the commands that act on "the shown
// request" go back to it by its reference first.
struct LoadedRow {
  QXTABLE table = 0;
  std::string reference;
  bool empty() const { return table == 0; }
};

// The state of the program, one per process: the engine session, the
// catalog's tables (0 when one could not be opened), the windows and the
// GDI objects of the main window.
struct Desk {
  HINSTANCE instance;
  QXUSER user = 0;
  QXTABLE requests = 0;  // "srvca": the open requests.
  QXTABLE sware = 0;     // The software categories.
  QXTABLE hware = 0;     // The hardware categories.
  QXTABLE contact = 0;
  QXTABLE equip = 0;
  QXTABLE history = 0;  // The finished requests.
  QXTABLE later = 0;    // Requests kept for answering later.
  HWND main;
  // While each is open: the three smaller windows.
  HWND history_window;
  HWND equipment_window;
  HWND contacts_window;
  HICON icon;
  HBRUSH control_brush;  // Behind the main window's controls.
  HBRUSH main_class_brush;
  HBRUSH list_class_brush;  // The three smaller windows' class background.
  int16_t result_flag = 0;  // The out-flag of the engine's _C calls.
  LoadedRow loaded;
  // The reference of the "later" row whose request the fields show since
  // Answer; "" when they show none. The row leaves the table only when Save
  // has stored the request.
  std::string answered_later;
  bool polling = false;  // While a poll for requests runs.
};
Desk& TheDesk();

// ---- Start-up and shut-down (startup.cc) ------------------------------------

// Registers the four window classes (once per process); false when one
// cannot be registered.
bool RegisterClasses(HINSTANCE instance);
// Opens the session, the catalog "srvca11" of the current directory and its
// tables. False, after saying why, when the program cannot run: no session,
// or the catalog or one of the first five tables would not open (the
// history and later tables may fail; their handles stay 0).
bool OpenDatabase();
// The desk's start as the program runs it, up to its message loop: the
// resources and classes registered, the database opened and the main window
// made. nullptr when the program ends at once.
HWND StartDesk(HINSTANCE instance);
// The program: StartDesk, then the message loop. Returns WM_QUIT's code.
int DeskWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
// Exit (the button and WM_CLOSE): packs the tables when no other program has
// the catalog open, ends the session, and destroys the main window.
void ShutDown(HWND main);

// ---- Resources (resources.cc) -----------------------------------------------

// The icon "srvca", the bitmaps "ODB_{N,S,F,D}_{1..6}" and the dialog
// templates.
void RegisterResources(HINSTANCE instance);

// ---- Window procedures ------------------------------------------------------

LRESULT WNDPROC_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT EDITSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BUTTONSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT WNDPROC_MACHINE_LIST(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT EDITSUBCLASS_MACHINE_LIST(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BUTTONSUBCLASS_MACHINE_LIST(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT WNDPROC_CONTACTS(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT EDITSUBCLASS_CONTACTS(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BUTTONSUBCLASS_CONTACTS(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT WNDPROC_HISTORY(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BUTTONSUBCLASS_HISTORY(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT LISTSUBCLASS_HISTORY(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The three smaller windows, owned by the main window: each returns 1 when
// it made its window, 0 otherwise.
int OpenEquipmentWindow(HWND owner);
int OpenContactsWindow(HWND owner);
int OpenHistoryWindow(HWND owner);

// ---- The main window's fields (main_window.cc) ------------------------------

// Clear: the fields emptied, today's date and the next request number in
// Date and Number, the focus on Number; nothing is loaded any more.
void ClearRequestFields(HWND main);
// Puts the next request number into the Number field (requests.cc).
void PutNextRequestNumber(HWND main);

// ---- The request table (requests.cc) ----------------------------------------

// The text of `column` in the table's current row, whole (a date as
// YYYYMMDD); "" after the engine has reported a failure.
std::string ColumnText(QXTABLE table, const char* column);
// The reference of the table's current row; "" when it has none.
std::string CurrentRowReference(QXTABLE table);
// Remembers the table's current row as the one the main window's fields
// show (after DB_EDITSFROMROW), or forgets it; either way the fields no
// longer show a request answered from the "later" table.
void RememberLoadedRow(QXTABLE table);
void ForgetLoadedRow();
// Whether a request of the request table is loaded: false, after a message
// box owned by `owner`, when none is or the loaded row is one of the
// history.
bool CheckLoadedRequest(HWND owner);
// Makes the loaded row the current row of the request table for a command
// that changes it (Modify, Move, print-current): CheckLoadedRequest, then
// the row found again by its reference.
bool MakeLoadedRequestCurrent(HWND owner);
// The largest request number plus 1, in 32-bit arithmetic (1 for an empty
// table); 0 when that would need more than five digits.
long NextRequestNumber();
// Move: the loaded request copied into the history table and deleted from
// the request table, in one transaction. True when it moved.
bool MoveLoadedRequestToHistory(HWND main);
// Whether `text` is a request number the Number field may hold: 1 to 5
// digits.
bool IsRequestNumber(std::string_view text);

// ---- Set expressions (shared.cc) ---------------------------------------------

// One value of a set expression: the column, the value as typed, and the
// field's name for a refusal.
struct SetValue {
  const char* column;
  std::string value;
  const char* field;
};
// "column=^value^,..." with every value between carets, so that commas and
// equals signs stay part of the value. A value holding "^" cannot be
// written so: `refused_field` then names the first such field and `text` is
// empty.
struct SetExpression {
  std::string text;
  const char* refused_field = nullptr;
};
SetExpression QuotedSetExpression(const std::vector<SetValue>& values);
// Shows why the expression was refused ("The Originator cannot hold the
// character "^"."), caption "Servica"; true when it was refused.
bool RefusedWithMessage(HWND owner, const SetExpression& expression);

// ---- Small helpers shared by the windows (shared.cc) -------------------------

// At most `limit` characters of a control's text.
std::string ControlText(HWND control, int limit);
// `pattern` with "{name}" replaced by `value`.
std::string Filled(std::string_view pattern, std::string_view name, std::string_view value);
// Today by the platform clock, "mm/dd/yy".
std::string TodaysDate();
// A window's Alt+letter table, run on WM_SYSCHAR's character.
using AltTable = void (*)(HWND window, WPARAM character);
// A subclassed control's message: on WM_SYSCHAR its parent's `alt_table`
// first; then, for every message, the control's previous procedure, kept
// at `slot` of the parent's extra bytes.
LRESULT SubclassedMessage(int slot, AltTable alt_table, HWND control, UINT message, WPARAM wparam,
                          LPARAM lparam);

// Gives the column at `column` (from 0) of a viewer over `table` the title
// `title`, and widens the column when the title needs more characters than
// the column shows (its data's width or its name's length, the longer).
void SetViewerTitle(HWND viewer, QXTABLE table, WPARAM column, const char* title);

// ---- Request intake (intake.cc, help_request_dialog.cc) ---------------------

// The period of timer 1 in milliseconds (kPollMilliseconds unless the test
// setting above gives another).
UINT PollPeriod();
// The poll for requests sent by the client (WM_TIMER of timer 1): when a
// request waits and the desk shows no modal dialog, box or print job, the
// help-request dialog; then the Answer button's state; then the request's
// files removed unless it is still to be answered. A tick inside a poll, or
// while a window of the desk is disabled, does nothing.
void PollForRequests(HWND main);
// Enables the Answer button while a request waits in the "later" table that
// the fields do not show already; disables it without the table.
void RefreshAnswerButton(HWND main);
// The Answer button: the oldest request of the "later" table that the fields
// do not already show, into Originator, Category and Description.
void AnswerWaitingRequest(HWND main);
// Save has stored the fields: the "later" row they were answered from (if
// any) leaves the table.
void FinishAnsweredRequest(HWND main);

// How a help-request dialog ended.
enum class HelpRequestEnd {
  kAnsweredNow,    // The request is in the main window's fields.
  kSavedForLater,  // The request is a row of the "later" table.
  kNotSaved,       // Answer Later could not store it: its files stay for the next poll.
  kDismissed,      // Closed without an answer.
  kNotShown,       // The dialog could not be made.
};
// Runs "help_request" modally over `main` for the request `poll` found.
HelpRequestEnd RunHelpRequestDialog(HWND main, const requests::RequestPoll& poll);
LRESULT DLGPROC_HELP_REQUEST(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Dialogs (one <dialog>_dialog.cc each; templates in dialogs.cc) ---------

// Registers the templates of the desk's dialogs ("search", "maintance",
// "print_report", "export_file", "ABOUT_BOX", "help_request").
void RegisterDialogTemplates(HINSTANCE instance);
// Runs the template `name` as a modal dialog of `owner` through a procedure
// instance of `procedure`, handing it `state` (WM_INITDIALOG's lParam); the
// dialog's result, -1 when it cannot be made.
int RunDialog(HWND owner, const char* name, DLGPROC procedure, void* state = nullptr);

// The dialogs the main window opens, each with the main window as owner.
void RunSearchDialog(HWND main);
void RunMaintenanceDialog(HWND main);
void RunPrintReportDialog(HWND main);
void RunAboutBox(HWND main);
// The print-report dialog's export dialog.
int RunExportDialog(HWND owner);

LRESULT DLGPROC_SEARCH(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DLGPROC_MAINTANCE(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DLGPROC_PRINT_REPORT(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DLGPROC_EXPORT_FILE(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DLGPROC_ABOUT_BOX(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The search dialog's controls.
enum SearchId : WORD {
  kSearchCancel = 101,
  kSearchOk = 102,
  kSearchTextEdit = 103,
  kSearchNext = 104,
  kSearchPrevious = 105,
  kSearchFieldGroup = 106,
  kSearchDescription = 107,
  kSearchComplete = 108,
  kSearchNumber = 109,
  kSearchCategory = 110,
  kSearchDate = 111,
  kSearchFix = 112,
  kSearchPrintEach = 114,
  kSearchHistory = 115,
};

// The maintenance dialog's controls.
enum MaintenanceId : WORD {
  kMaintenanceDone = 103,
  kMaintenanceAdd = 104,
  kMaintenanceDelete = 105,
  kMaintenanceEdit = 106,
  kMaintenanceList = 107,
};

// The print-report dialog's controls (Print is IDOK, Cancel IDCANCEL).
enum PrintReportId : WORD {
  kReportCurrent = 101,
  kReportAll = 102,
  kReportContact = 103,
  kReportDatabase = 104,
  kReportHistory = 105,
  kReportEquipment = 106,
  kReportExport = 107,
};

// The export dialog's controls.
enum ExportId : WORD {
  kExportFileEdit = 101,
  kExportOk = 102,
  kExportCancel = 103,
  kExportAscii = 104,
  kExportDelimited = 105,
  kExportOutputGroup = 106,
};

// The about box's controls.
enum AboutId : WORD {
  kAboutOk = 101,
  kAboutMemoryGroup = 103,
  kAboutFreeMemory = 155,
  kAboutFreeResources = 156,
};

// The about box's two lines, from the memory figures: the free memory in
// kilobytes ("Free Memory: %ld K", or "%ld K below, %ld K above" when the
// system has an expanded-memory page frame), and the smaller of the free
// percentages of the GDI and USER heaps (GetHeapSpaces's figures).
std::string FreeMemoryText(DWORD win_flags, DWORD free_not_banked, DWORD free_all);
std::string FreeResourcesText(DWORD gdi_spaces, DWORD user_spaces);

// ---- Reports (reports.cc) ---------------------------------------------------

// Each report is built from scratch, bound to the temporary derived table
// "ReptTabl" in a second engine session ("SRVCA11") and printed through the
// print dialog as a job owned by `parent`; the table is dropped and the
// report destroyed on every path. 1 when the report was printed, 0
// otherwise (a failure has said why through the engine or the report's
// "System Error" box; a cancelled print dialog prints nothing).
//
// The request report prints every request, the request table's current row
// (the print-report dialog makes the loaded request current first), or, for
// a search, its current match.
enum class RequestRows { kAll, kCurrent, kSearchMatch };
int PrintRequestReport(HWND parent, RequestRows rows);
// The history report: every finished request, or the history table's
// current row (a search's match), found by its key.
int PrintHistoryReport(HWND parent, bool search_match);
int PrintContactsReport(HWND parent);
int PrintEquipmentReport(HWND parent);
// The derived table the reports print from.
inline constexpr char kReportTable[] = "ReptTabl";

}  // namespace desk
