// The pattern the equipment, contacts and history windows share: a table
// viewer over one table of the catalog, edit fields bound to its columns
// (none in the history window), Add, Modify, Delete and Done buttons, painted
// labels and an Alt+letter table. Each window describes itself in a
// TableWindowSpec (machine_list_window.cc, contacts_window.cc,
// history_window.cc); table_window.cc does the rest.
//
// Modify works on the row last loaded into the fields or added from them,
// found again by its reference; Delete on the row selected in the viewer,
// and nothing while none is. Closing the window is Done.
#pragma once

#include <span>

#include "desk/desk.h"

namespace desk {

// A child control, in creation order. Edits get WS_BORDER, buttons WS_GROUP.
struct TableControl {
  WORD id;
  const char* window_class;  // "BUTTON", "EDIT" or the viewer's class.
  const char* text;
  int x, y, width, height;
  int tab;  // The place in the Tab order.
};

// An edit bound to a column: the longest text it keeps and its name in a
// refusal.
struct BoundEdit {
  WORD id;
  const char* column;
  int limit;
  const char* name;
};

struct PaintedLabel {
  const char* text;
  RECT rect;
  UINT format;
};

struct AltKey {
  char letter;
  WORD id;
  bool press;  // Press the button (else focus the control).
};

struct ViewerTitle {
  WPARAM column;
  const char* text;
};

struct TableWindowSpec {
  const char* class_name;
  const char* caption;
  const char* box_caption;  // The caption of the window's own error boxes.
  int width, height;
  QXTABLE Desk::*table;
  HWND Desk::*open_window;  // Where the desk keeps the open window; may be null.
  std::span<const TableControl> controls;
  std::span<const BoundEdit> fields;   // In binding order.
  std::span<const WORD> add_order;     // The fields in the order of Add's expression.
  WORD key_field;                      // The field of the primary key (Add finds the row by it).
  std::span<const WORD> main_buttons;  // Disabled in the main window while open.
  std::span<const PaintedLabel> labels;
  std::span<const AltKey> keys;
  WORD other_key;  // Focused by any other Alt+letter.
  std::span<const ViewerTitle> titles;
  bool align_titles_again;                       // Before the titles are set.
  WORD viewer, done, add, modify, remove, help;  // 0: the window has none.
  WORD first_focus;                              // At creation and after each change.
  const char* added;
  const char* add_error;
  const char* modified;
  WNDPROC edit_subclass;
  WNDPROC button_subclass;
};

// The window's procedure, as each window's exported procedure runs it.
LRESULT TableWindowProc(const TableWindowSpec& spec, HWND hwnd, UINT message, WPARAM wparam,
                        LPARAM lparam);
// The Alt+letter table of the window `hwnd` of `spec`.
void RunTableAltTable(const TableWindowSpec& spec, HWND hwnd, WPARAM character);
// Makes the window, owned by `owner`: 1, or 0 when it cannot be made.
int OpenTableWindow(const TableWindowSpec& spec, HWND owner);

}  // namespace desk
