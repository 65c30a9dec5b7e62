// The contacts window ("SRVCA11contacts Class"): the contact list in a
// viewer, and a contact's name, phone, fax and BBS numbers in fields bound
// to the table "contact".
#include "desk/messages.h"
#include "desk/table_window.h"

namespace desk {
namespace {

// Describes one window as constant tables, gathers them in kSpec and leaves the work to the shared
// table-window code. The window's messages go through WNDPROC_CONTACTS with that spec; those of
// its edits and buttons go through the two subclass procedures, where WM_SYSCHAR leads to
// RunAltTable before the control's previous procedure runs. The last number of each control row
// follows the layout, not the row order: Fax at y 180 has 4 and BBS at y 208 has 5.
constexpr TableControl kControls[] = {
    {kContactsModify, "BUTTON", "&Modify", 230, 242, 60, 32, 9},
    {kContactsDone, "BUTTON", "&Done", 7, 242, 60, 32, 6},
    {kContactsAdd, "BUTTON", "&Add", 155, 242, 60, 32, 8},
    {kContactsDelete, "BUTTON", "D&elete", 81, 242, 60, 32, 7},
    {kContactsViewer, QX_TABLE_CLASS, "", 7, 5, 281, 109, 1},
    {kContactNameEdit, "EDIT", "", 60, 123, 165, 24, 2},
    {kPhoneEdit, "EDIT", "", 60, 151, 165, 24, 3},
    {kBbsEdit, "EDIT", "", 60, 208, 165, 24, 5},
    {kFaxEdit, "EDIT", "", 60, 180, 165, 24, 4},
};

constexpr BoundEdit kFields[] = {
    {kContactNameEdit, "name", 24, "Name"},
    {kPhoneEdit, "phone", 14, "Phone"},
    {kFaxEdit, "fax", 14, "Fax"},
    {kBbsEdit, "bbs", 14, "BBS"},
};

constexpr WORD kAddOrder[] = {kContactNameEdit, kPhoneEdit, kFaxEdit, kBbsEdit};

// These ids belong to the main window (31 and 46), not to this window's controls.
constexpr WORD kMainButtons[] = {kContactsButton, kEquipmentButton};

constexpr PaintedLabel kLabels[] = {
    {"&Name", {10, 127, 127, 147}, DT_WORDBREAK},
    {"&Phone", {8, 154, 119, 178}, DT_WORDBREAK},
    {"&Fax", {8, 182, 124, 202}, DT_WORDBREAK},
    {"&BBS", {8, 209, 93, 228}, 0},
};

// Delete answers to E because Done has D. N has no row here: the name field is given as other_key
// in kSpec. The flag is true for buttons and false for edits.
constexpr AltKey kKeys[] = {
    {'A', kContactsAdd, true},    {'D', kContactsDone, true}, {'E', kContactsDelete, true},
    {'M', kContactsModify, true}, {'B', kBbsEdit, false},     {'F', kFaxEdit, false},
    {'P', kPhoneEdit, false},
};

// The table and window handles are named by pointers to Desk members, because their values exist
// only at run time. The initializers must keep the order in which TableWindowSpec declares its
// members.
const TableWindowSpec kSpec = {
    .class_name = kContactsClass,
    .caption = "Servica: Contacts",
    .box_caption = "contacts",
    .width = 300,
    .height = 300,
    .table = &Desk::contact,
    .open_window = &Desk::contacts_window,
    .controls = kControls,
    .fields = kFields,
    .add_order = kAddOrder,
    .key_field = kContactNameEdit,
    .main_buttons = kMainButtons,
    .labels = kLabels,
    .keys = kKeys,
    .other_key = kContactNameEdit,
    .titles = {},
    .align_titles_again = true,
    .viewer = kContactsViewer,
    .done = kContactsDone,
    .add = kContactsAdd,
    .modify = kContactsModify,
    .remove = kContactsDelete,
    .help = 0,
    .first_focus = kContactNameEdit,
    .added = msg::kContactAdded,
    .add_error = msg::kContactAddError,
    .modified = msg::kContactModified,
    .edit_subclass = &EDITSUBCLASS_CONTACTS,
    .button_subclass = &BUTTONSUBCLASS_CONTACTS,
};

// An AltTable takes only a window and a character, so this wrapper supplies the spec.
void RunAltTable(HWND hwnd, WPARAM character) {
  RunTableAltTable(kSpec, hwnd, character);
}

}  // namespace

LRESULT WNDPROC_CONTACTS(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return TableWindowProc(kSpec, hwnd, message, wparam, lparam);
}

// The slot must match the control's kind: the edits' previous procedure is kept at byte 4 of the
// parent's extra bytes, the buttons' at 8.
LRESULT EDITSUBCLASS_CONTACTS(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return SubclassedMessage(kEditSlot, &RunAltTable, hwnd, message, wparam, lparam);
}

LRESULT BUTTONSUBCLASS_CONTACTS(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return SubclassedMessage(kButtonSlot, &RunAltTable, hwnd, message, wparam, lparam);
}

int OpenContactsWindow(HWND owner) {
  return OpenTableWindow(kSpec, owner);
}

}  // namespace desk
