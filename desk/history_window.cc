// The history window ("SRVCA11history Class"): the finished requests in a
// viewer, to browse and prune; Help shows the help file's "History" topic.
#include "desk/messages.h"
#include "desk/table_window.h"

namespace desk {
namespace {

constexpr TableControl kControls[] = {
    {kHistoryViewer, QX_TABLE_CLASS, "", 6, 19, 560, 109, 1},
    {kHistoryDone, "BUTTON", "&Done", 7, 139, 60, 32, 3},
    {kHistoryDelete, "BUTTON", "D&elete", 81, 140, 60, 32, 4},
    {kHistoryHelp, "BUTTON", "&Help", 157, 140, 60, 32, 6},
};

constexpr WORD kMainButtons[] = {kHistoryButton};

constexpr PaintedLabel kLabels[] = {
    {"H&istory Table", {7, 0, 105, 20}, DT_WORDBREAK},
};

constexpr AltKey kKeys[] = {
    {'D', kHistoryDone, true},
    {'E', kHistoryDelete, true},
    {'H', kHistoryHelp, true},
};

constexpr ViewerTitle kTitles[] = {{0, "Problem"},  {2, "Description"},     {9, "Assigned Date"},
                                   {1, "Catagory"}, {10, "Completed Date"}, {3, "Originator"}};

const TableWindowSpec kSpec = {
    .class_name = kHistoryClass,
    .caption = "Servica: History",
    .box_caption = "history",
    .width = 575,
    .height = 210,
    .table = &Desk::history,
    .open_window = &Desk::history_window,
    .controls = kControls,
    .fields = {},
    .add_order = {},
    .key_field = 0,
    .main_buttons = kMainButtons,
    .labels = kLabels,
    .keys = kKeys,
    .other_key = kHistoryViewer,
    .titles = kTitles,
    .align_titles_again = false,
    .viewer = kHistoryViewer,
    .done = kHistoryDone,
    .add = 0,
    .modify = 0,
    .remove = kHistoryDelete,
    .help = kHistoryHelp,
    .first_focus = kHistoryViewer,
    .added = nullptr,
    .add_error = nullptr,
    .modified = nullptr,
    .edit_subclass = nullptr,
    .button_subclass = &BUTTONSUBCLASS_HISTORY,
};

void RunAltTable(HWND hwnd, WPARAM character) {
  RunTableAltTable(kSpec, hwnd, character);
}

}  // namespace

LRESULT WNDPROC_HISTORY(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return TableWindowProc(kSpec, hwnd, message, wparam, lparam);
}

LRESULT BUTTONSUBCLASS_HISTORY(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return SubclassedMessage(kButtonSlot, &RunAltTable, hwnd, message, wparam, lparam);
}

// The history window has no list box; the procedure is there for one.
LRESULT LISTSUBCLASS_HISTORY(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return SubclassedMessage(kListSlot, &RunAltTable, hwnd, message, wparam, lparam);
}

int OpenHistoryWindow(HWND owner) {
  return OpenTableWindow(kSpec, owner);
}

}  // namespace desk
