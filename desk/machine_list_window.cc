// The equipment window ("SRVCA11machine_list Class"): the equipment list in
// a viewer, and its ID number, name, serial number and purchase date in
// fields bound to the table "equip".
#include "desk/messages.h"
#include "desk/table_window.h"

namespace desk {
namespace {

// Rows stand in creation order, while the last numbers, 1 to 9 with no gap or repeat, follow
// another path: the viewer, the four edits from top to bottom, then Done, Delete, Add and Modify
// from left to right.
constexpr TableControl kControls[] = {
    {kEquipmentViewer, QX_TABLE_CLASS, "", 7, 5, 281, 109, 1},
    {kEquipmentModify, "BUTTON", "&Modify", 230, 242, 60, 32, 9},
    {kEquipmentDone, "BUTTON", "&Done", 7, 242, 60, 32, 6},
    {kEquipmentAdd, "BUTTON", "&Add", 155, 242, 60, 32, 8},
    {kEquipmentDelete, "BUTTON", "D&elete", 81, 242, 60, 32, 7},
    {kEquipmentNameEdit, "EDIT", "", 125, 123, 165, 24, 2},
    {kSerialNumberEdit, "EDIT", "", 125, 151, 165, 24, 3},
    {kPurchaseDateEdit, "EDIT", "", 125, 180, 108, 24, 4},
    {kIdNumberEdit, "EDIT", "", 125, 208, 165, 24, 5},
};

// Listed in the viewer's column order: kTitles counts columns from 0, so "id_num" is column 0 and
// "date" column 3. The serial number lives in the column named "ss_num".
constexpr BoundEdit kFields[] = {
    {kIdNumberEdit, "id_num", 6, "ID Number"},
    {kEquipmentNameEdit, "name", 24, "Equipment Name"},
    {kSerialNumberEdit, "ss_num", 24, "Serial Number"},
    {kPurchaseDateEdit, "date", 8, "Purchase Date"},
};

// The same four fields as kFields, but in screen order, with the ID number last instead of first.
constexpr WORD kAddOrder[] = {kEquipmentNameEdit, kSerialNumberEdit, kPurchaseDateEdit,
                              kIdNumberEdit};

// Both ids belong to buttons of the main window, not to controls made from kControls.
constexpr WORD kMainButtons[] = {kEquipmentButton, kContactsButton};

// Painted text is not a control, so its & only underlines a letter; the key itself works through
// kKeys or other_key.
constexpr PaintedLabel kLabels[] = {
    {"Equipment &Name", {10, 127, 127, 147}, DT_WORDBREAK},
    {"&Serial Number", {8, 154, 119, 178}, DT_WORDBREAK},
    {"&Purchase Date", {8, 182, 124, 202}, DT_WORDBREAK},
    {"&ID Number", {8, 209, 93, 228}, 0},
};

// True presses a button, false focuses a field. Letters must agree with the & in captions and
// labels: Done holds D, so Delete answers to E. N, underlined in "Equipment Name", has no row and
// is left to other_key.
constexpr AltKey kKeys[] = {
    {'A', kEquipmentAdd, true},      {'D', kEquipmentDone, true}, {'E', kEquipmentDelete, true},
    {'M', kEquipmentModify, true},   {'I', kIdNumberEdit, false}, {'P', kPurchaseDateEdit, false},
    {'S', kSerialNumberEdit, false},
};

constexpr ViewerTitle kTitles[] = {
    {0, "ID Number"}, {2, "Serial Number"}, {3, "Purchase Date"}, {1, "Equipment Name"}};

// The table and window are given as pointers to members of Desk, so their handles are looked up in
// the running desk, not fixed here before they exist. ModalUp reads the same equipment_window to
// hold back the request poll while this window is disabled.
const TableWindowSpec kSpec = {
    .class_name = kEquipmentClass,
    .caption = "Servica: Equipment List",
    .box_caption = "machine_list",
    .width = 300,
    .height = 300,
    .table = &Desk::equip,
    .open_window = &Desk::equipment_window,
    .controls = kControls,
    .fields = kFields,
    .add_order = kAddOrder,
    .key_field = kIdNumberEdit,
    .main_buttons = kMainButtons,
    .labels = kLabels,
    .keys = kKeys,
    .other_key = kEquipmentNameEdit,
    .titles = kTitles,
    .align_titles_again = true,
    .viewer = kEquipmentViewer,
    .done = kEquipmentDone,
    .add = kEquipmentAdd,
    .modify = kEquipmentModify,
    .remove = kEquipmentDelete,
    .help = 0,
    .first_focus = kEquipmentNameEdit,
    .added = msg::kEquipmentAdded,
    .add_error = msg::kEquipmentAddError,
    .modified = msg::kEquipmentModified,
    .edit_subclass = &EDITSUBCLASS_MACHINE_LIST,
    .button_subclass = &BUTTONSUBCLASS_MACHINE_LIST,
};

// SubclassedMessage takes a handler without a spec argument, so this wrapper ties the shared key
// handling to kSpec.
void RunAltTable(HWND hwnd, WPARAM character) {
  RunTableAltTable(kSpec, hwnd, character);
}

}  // namespace

LRESULT WNDPROC_MACHINE_LIST(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return TableWindowProc(kSpec, hwnd, message, wparam, lparam);
}

// The slot has to match the one the control was subclassed under, so edits and buttons need
// separate procedures.
LRESULT EDITSUBCLASS_MACHINE_LIST(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return SubclassedMessage(kEditSlot, &RunAltTable, hwnd, message, wparam, lparam);
}

LRESULT BUTTONSUBCLASS_MACHINE_LIST(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return SubclassedMessage(kButtonSlot, &RunAltTable, hwnd, message, wparam, lparam);
}

int OpenEquipmentWindow(HWND owner) {
  return OpenTableWindow(kSpec, owner);
}

}  // namespace desk
