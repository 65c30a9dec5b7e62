// The support desk (srvca11): the names, control ids and state its windows
// share, and the operations one window offers another. Each window class
// has its own file (main_window.cc, machine_list_window.cc,
// contacts_window.cc, history_window.cc, on the shared pattern of
// table_window.cc); start-up and shut-down are in startup.cc, the request
// table's operations in requests.cc, what the windows share in shared.cc,
// the resources in resources.cc, and the commands whose dialogs are still
// to come in pending.cc.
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

// The main window's timer: the poll for requests sent by the client.
inline constexpr UINT kPollTimer = 1;
inline constexpr UINT kPollMilliseconds = 30000;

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
  HWND history_window;  // While the history window is open.
  HICON icon;
  HBRUSH control_brush;  // Behind the main window's controls.
  HBRUSH main_class_brush;
  HBRUSH list_class_brush;  // The three smaller windows' class background.
  int16_t result_flag = 0;  // The out-flag of the engine's _C calls.
  LoadedRow loaded;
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

// The icon "srvca" and the bitmaps "ODB_{N,S,F,D}_{1..6}".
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
// Enables the Answer button while a request waits in the later table.
void RefreshAnswerButton(HWND main);

// ---- The request table (requests.cc) ----------------------------------------

// The text of `column` in the table's current row, whole (a date as
// YYYYMMDD); "" after the engine has reported a failure.
std::string ColumnText(QXTABLE table, const char* column);
// The reference of the table's current row; "" when it has none.
std::string CurrentRowReference(QXTABLE table);
// Remembers the table's current row as the one the main window's fields
// show (after DB_EDITSFROMROW), or forgets it.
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

// ---- Commands whose dialogs are still to come (pending.cc) ------------------

void RunPrintReportDialog(HWND main);
void RunSearchDialog(HWND main);
void RunMaintenanceDialog(HWND main);
void RunAboutBox(HWND main);
void AnswerWaitingRequest(HWND main);
// The 30-second poll for requests sent by the client (WM_TIMER of timer 1).
void PollForRequests(HWND main);

}  // namespace desk
