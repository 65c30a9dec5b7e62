// The standard controls inside the layer: their window procedures, the
// state each keeps on its window (platform/core's ControlState), and the
// views a screen backend puts in front of them.
//
// A control works without a screen: its state is the truth for everything a
// program can ask (text, items, selection, check), and its procedure does
// all the work input asks for (a typed character, a click), so a subclass
// procedure in front of it sees every message first. A view only shows the
// state and answers what only a screen knows (which item is under a point,
// whether text still fits), and passes on what the user did in the parts of
// a widget that have no messages of their own (a combo box's drop-down).
//
// No Qt type appears here; the views are made in the controls' *_widget.cc
// files.
#pragma once

#include <string>
#include <vector>

#include "platform/api/controls.h"
#include "platform/api/input.h"
#include "platform/api/window.h"
#include "platform/controls/edit_model.h"
#include "platform/core/window_record.h"

namespace plat {

enum class ControlKind { kNone, kButton, kEdit, kListBox, kComboBox, kStatic, kScrollBar };

// The kind of a window's class, by its class procedure (so a program's class
// made from a standard one's procedure counts too).
ControlKind ControlKindOf(const WindowRecord& window);

// Registers the standard classes; the core calls StartWindowLayer, which
// calls this.
void RegisterControlClasses();

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// WM_COMMAND to the control's parent: wParam its id, lParam MAKELONG(its
// handle, code). Sent at once.
void NotifyParent(HWND control, WORD code);

// The colours a control's parent chose with WM_CTLCOLOR. `custom` is false
// when the parent answered 0 (the control keeps its own look).
struct ControlColors {
  bool custom = false;
  HBRUSH brush;
  COLORREF text = 0;
  COLORREF background = 0;
  bool opaque = true;         // The text's background is painted (OPAQUE mode).
  bool shows_parent = false;  // ShowsParentBackground(control, brush).
};
ControlColors AskControlColors(HWND control, WORD kind);

// Whether `brush`, answered by `control`'s parent to WM_CTLCOLOR, stands for
// the parent's own background: a hollow brush, or a solid one of the
// colour of the parent's class background. A control whose text sits on
// its parent (a text static, a check box, a radio button) then shows what
// the parent painted under it instead of filling itself: on a parent that
// paints a shaded background, a flat box of the class colour would stand
// out.
bool ShowsParentBackground(HWND control, HBRUSH brush);

// Whether the instance asked for the three-dimensional look of its dialogs
// (Ctl3dRegister and Ctl3dAutoSubclass).
bool Ctl3dAutoSubclassed(HINSTANCE instance);

// The clipboard's text (Windows-1252): the screen's clipboard when a screen
// has one, the layer's own otherwise.
void SetClipboardAnsi(const std::string& text);
std::string ClipboardAnsi();

// ------------------------------------------------------------------ Edit

class EditState;

class EditView {
 public:
  virtual ~EditView() = default;
  // The model's text, selection or the style changed.
  virtual void Refresh() = 0;
  virtual void RefreshSelection() = 0;
  virtual void RefreshFont() = 0;
  // Moves the caret as the key does on the screen (visual lines, words);
  // the view puts the new selection into the state. False when the key is
  // not one it moves by.
  virtual bool Navigate(int virtual_key, bool shift, bool control) = 0;
  // A mouse message in client coordinates: places or extends the caret.
  virtual void Mouse(UINT message, POINT point, WPARAM keys) = 0;
  // Whether this text would show without scrolling: the width of a
  // single-line edit, the lines of a multi-line one.
  virtual bool FitsWidth(const EditModel& candidate) = 0;
  virtual bool FitsHeight(const EditModel& candidate) = 0;
  // The model positions where visual lines start, wrapping included; empty
  // when the edit does not wrap.
  virtual std::vector<int> WrappedLineStarts() = 0;
  virtual int FirstVisibleLine() = 0;
  virtual void ScrollLines(int lines) = 0;
};

class EditState : public ControlState {
 public:
  EditState(HWND window, bool multiline) : hwnd(window), model(multiline) {}

  HWND hwnd;
  EditModel model;
  int limit = 30000;  // EM_LIMITTEXT; typing stops there.
  bool modified = false;
  bool focused = false;
  char password_char = '*';
  HFONT font;
  bool format_lines = false;  // EM_FMTLINES (kept, not acted on).
  EditView* view = nullptr;   // Set by the view while it lives.

  // What the view reports when the user moved the caret or selected on the
  // screen.
  void SelectFromView(int anchor, int caret) { model.Select(anchor, caret); }
};

// The edit state of a window (of the edit class), or nullptr.
EditState* EditStateOf(HWND hwnd);

// ------------------------------------------------------------- List box

struct ListItem {
  std::string text;
  DWORD data = 0;
};

class ListView {
 public:
  virtual ~ListView() = default;
  // Items [first, first + count) were inserted / are about to be removed.
  virtual void Inserted(int first, int count) = 0;
  virtual void Removed(int first, int count) = 0;
  virtual void Reset() = 0;
  virtual void RefreshSelection() = 0;
  virtual void RefreshLook() = 0;  // Font, tab stops, drawing switched back on.
  // Screen knowledge: the item under a client point (-1: none), the first
  // visible item, how many items a page shows, an item's rectangle.
  virtual int ItemAt(POINT point) = 0;
  virtual int TopIndex() = 0;
  virtual void SetTopIndex(int index) = 0;
  virtual int PageSize() = 0;
  virtual RECT ItemRect(int index) = 0;
  virtual int ItemHeight() = 0;
  virtual void EnsureVisible(int index) = 0;
};

class ListBoxState : public ControlState {
 public:
  explicit ListBoxState(HWND window) : hwnd(window) {}

  HWND hwnd;
  std::vector<ListItem> items;
  int selected = -1;           // LB_ERR: none.
  int caret = 0;               // The item with the focus rectangle.
  std::vector<int> tab_stops;  // Dialog units; empty: every 32.
  HFONT font;
  bool redraw = true;
  bool focused = false;
  bool tracking = false;  // The mouse is down in the list.
  ListView* view = nullptr;
};

ListBoxState* ListBoxStateOf(HWND hwnd);

// Sorted insertion and search, shared with the combo box's list.
int SortedPlace(const std::vector<ListItem>& items, const std::string& text);
// LB_FINDSTRING (prefix) and LB_FINDSTRINGEXACT: the first match after
// `after` (-1: from the start), wrapping; -1 when none.
int FindItem(const std::vector<ListItem>& items, int after, const std::string& text, bool exact);

// ------------------------------------------------------------ Combo box

class ComboView {
 public:
  virtual ~ComboView() = default;
  virtual void Inserted(int first, int count) = 0;
  virtual void Removed(int first, int count) = 0;
  virtual void Reset() = 0;
  virtual void RefreshSelection() = 0;
  virtual void RefreshText() = 0;
  virtual void RefreshFont() = 0;
  virtual void ShowDropDown(bool show) = 0;
  virtual bool DroppedDown() = 0;
  // Typing into a drop-down's edit field goes to the screen's editor, which
  // reports the text back (EditChangedOnScreen).
  virtual void ForwardKey(UINT message, WPARAM wparam, LPARAM lparam) = 0;
};

class ComboBoxState : public ControlState {
 public:
  explicit ComboBoxState(HWND window) : hwnd(window) {}

  HWND hwnd;
  std::vector<ListItem> items;
  int selected = -1;
  std::string edit_text;  // CBS_DROPDOWN's field.
  int edit_limit = 0;     // CB_LIMITTEXT; 0: none.
  HFONT font;
  int dropped_height = 0;  // The list's height below the field.
  bool focused = false;
  bool redraw = true;
  ComboView* view = nullptr;

  // What the view reports: an item chosen in the drop-down, the drop-down
  // closing, the field's text edited.
  void ChosenOnScreen(int index);
  void ClosedOnScreen();
  void EditChangedOnScreen(const std::string& text);
};

ComboBoxState* ComboBoxStateOf(HWND hwnd);

// --------------------------------------------------------------- Button

class ButtonView {
 public:
  virtual ~ButtonView() = default;
  virtual void Refresh() = 0;  // Check, pushed state, focus, text, style.
};

class ButtonState : public ControlState {
 public:
  explicit ButtonState(HWND window) : hwnd(window) {}

  HWND hwnd;
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;  // BM_SETSTATE / the mouse or Space holding it down.
  bool focused = false;
  bool mouse_down = false;  // Captured after a press inside.
  bool space_down = false;
  HFONT font;
  ButtonView* view = nullptr;
};

ButtonState* ButtonStateOf(HWND hwnd);
DWORD ButtonKind(HWND hwnd);
// Sends WM_DRAWITEM for an owner-drawn button with `action`, painting into
// `dc` (the state comes from the button).
void SendDrawItem(HWND button, HDC dc, UINT action);

// --------------------------------------------------------------- Static

// The icon a static control shows (SS_ICON), or nullptr.
HICON StaticIcon(HWND hwnd);

// ----------------------------------------------------------- Scroll bar

// A move of a scroll bar, as its owner hears it: a window's own bar
// (SB_HORZ, SB_VERT) tells the window, lParam MAKELONG(pos, 0); a
// scroll-bar control (SB_CTL) tells its parent, lParam MAKELONG(pos, the
// control). Sent at once.
void SendScrollMessage(HWND hwnd, int bar, WPARAM code, int pos);

}  // namespace plat
