// The equipment, contacts and history windows' shared behaviour (see
// table_window.h): creation with the viewer and the bindings, painting,
// control colours, the Alt+letter table and the commands.
#include "desk/table_window.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "desk/messages.h"

namespace desk {
namespace {

// The class brush and each window's own brush are both made in this colour, so a button painted
// with one blends into a window filled with the other.
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr DWORD kViewerStyle = WS_BORDER | QXTBS_RAISEDTITLES | QXTBS_NORESIZE | QXTBS_GRIDLINES;
constexpr LPARAM kAllColumns = 0xFFFF;

// What a window keeps between messages: the reference of the row its
// fields show. Made in WM_CREATE, owned by the window through its
// user-data slot, taken back in WM_NCDESTROY.
struct State {
  std::string loaded;  // Empty: no row loaded.
};

// Null until OnCreate fills the slot and again once WM_NCDESTROY has emptied it, so
// TableWindowProc tests the result before it hands the state on.
State* StateOf(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

// The spec names a member of Desk rather than a handle, so the handle is read afresh at each call,
// after OpenDatabase has set it.
QXTABLE TableOf(const TableWindowSpec& spec) {
  return TheDesk().*spec.table;
}

HWND Item(HWND hwnd, WORD id) {
  return GetDlgItem(hwnd, id);
}

void FocusFirst(const TableWindowSpec& spec, HWND hwnd) {
  SetFocus(Item(hwnd, spec.first_focus));
}

void Refresh(const TableWindowSpec& spec, HWND hwnd) {
  SendMessage(Item(hwnd, spec.viewer), TBV_REFRESH, 0, -1);
}

// No is the default button, so pressing Enter without reading changes nothing.
int Ask(HWND hwnd, const char* question, const char* caption) {
  return MessageBox(hwnd, question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

void Say(HWND hwnd, const char* text) {
  MessageBox(hwnd, text, msg::kServica, MB_OK);
}

// ------------------------------------------------------------- Creation ----

void MakeControls(const TableWindowSpec& spec, HWND hwnd) {
  for (const TableControl& c : spec.controls) {
    const std::string window_class = c.window_class;
    const bool edit = window_class == "EDIT";
    const bool viewer = window_class == QX_TABLE_CLASS;
    const DWORD style = edit ? WS_BORDER : viewer ? kViewerStyle : BS_PUSHBUTTON | WS_GROUP;
    const HWND control =
        CreateWindow(c.window_class, c.text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, c.x,
                     c.y, c.width, c.height, hwnd, HMENU(c.id), TheDesk().instance, nullptr);
    if (!control) return;
    QuilToolNumberControl(control, static_cast<int16_t>(c.tab));
    // SubclassedMessage finds the procedure to pass on to in the parent's slot, not in the
    // control. All edits therefore share one slot and all buttons another, and a new kind of
    // control needs a slot of its own.
    if (edit) QuilToolSubclassControl(hwnd, control, spec.edit_subclass, kEditSlot);
    if (!edit && !viewer) QuilToolSubclassControl(hwnd, control, spec.button_subclass, kButtonSlot);
  }
}

void EnableMainButtons(const TableWindowSpec& spec, bool enable) {
  for (WORD id : spec.main_buttons) {
    EnableWindow(GetDlgItem(TheDesk().main, id), enable ? TRUE : FALSE);
  }
}

LRESULT OnCreate(const TableWindowSpec& spec, HWND hwnd) {
  Desk& desk = TheDesk();
  auto state = std::make_unique<State>();
  // From here the window owns the state. This comes first because TableWindowProc gives every
  // other message to DefWindowProc while the slot is empty.
  SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
  QuilToolAttachWindow(hwnd, 20);
  // Zero means no brush yet: OnCtlColor falls back to the default colours until the real one is
  // stored below.
  SetWindowWord(hwnd, kBrushWord, 0);
  if (spec.open_window != nullptr) desk.*spec.open_window = hwnd;
  // The three windows have classes of their own that share one brush: each
  // class takes it when its first window is made, whichever window came first.
  if (!desk.list_class_brush) desk.list_class_brush = CreateSolidBrush(kSilver);
  SetClassWord(hwnd, GCW_HBRBACKGROUND, desk.list_class_brush.value());
  // This brush belongs to the one window, and OnDestroy deletes it. It must not be the class
  // brush, which later windows still paint with.
  SetWindowWord(hwnd, kBrushWord, CreateSolidBrush(kSilver).value());
  // The controls must exist before the steps below, which look up the viewer and the edits by id.
  MakeControls(spec, hwnd);
  EnableMainButtons(spec, false);
  const QXTABLE table = TableOf(spec);
  const HWND viewer = Item(hwnd, spec.viewer);
  SendMessage(viewer, TBV_ATTACH, 0, MAKELPARAM(desk.user, table));
  // The bindings are what DB_EDITSFROMROW and DB_EDITSUPDATEROW work through. The typing limit is
  // the one AddValues later reads with, so an added value is not cut short.
  for (const BoundEdit& field : spec.fields) {
    DB_EDITATTACH(desk.user, table, field.column, Item(hwnd, field.id));
    SendMessage(Item(hwnd, field.id), EM_LIMITTEXT, static_cast<WPARAM>(field.limit), 0);
  }
  // A result other than 0 means the viewer could not be set up. Returning 0 still lets the window
  // open, only without the remaining steps.
  if (SendMessage(viewer, TBV_ARRANGE, 0, 0) != 0) return 0;
  SendMessage(viewer, TBV_SETTITLEALIGN, kAllColumns, 1);
  if (SendMessage(viewer, TBV_LOADNEXT, 0, 0) != 0) return 0;
  if (spec.align_titles_again) SendMessage(viewer, TBV_SETTITLEALIGN, kAllColumns, 1);
  // Title columns count from 0 and the engine's positions from 1: SetViewerTitle asks for the
  // width of position 3 to title column 2.
  for (const ViewerTitle& title : spec.titles) {
    SetViewerTitle(viewer, table, title.column, title.text);
  }
  FocusFirst(spec, hwnd);
  return 0;
}

// ---------------------------------------------------------- Paint, keys ----

void OnPaint(const TableWindowSpec& spec, HWND hwnd) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  // Without a device context there is nothing to draw on, so the method leaves before EndPaint.
  if (!dc) {
    MessageBeep(0);
    MessageBox(hwnd, msg::kNoDeviceContext, spec.box_caption, MB_TASKMODAL | MB_ICONHAND | MB_OK);
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  for (const PaintedLabel& label : spec.labels) {
    // DrawText takes a rectangle it may write to, so it gets a copy and the spec's label stays as
    // it was.
    RECT rect = label.rect;
    DrawText(dc, label.text, -1, &rect, label.format);
  }
  EndPaint(hwnd, &ps);
}

// Buttons stand on the window's grey.
LRESULT OnCtlColor(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  const HBRUSH brush(GetWindowWord(hwnd, kBrushWord));
  // The high word of lparam tells the kind of control. Edits and the other kinds keep the default
  // colours.
  if (HIWORD(lparam) != CTLCOLOR_BTN || !brush) {
    return DefWindowProc(hwnd, WM_CTLCOLOR, wparam, lparam);
  }
  const HDC dc(wparam);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return brush.value();
}

// ------------------------------------------------------------ Commands ----

std::vector<SetValue> AddValues(const TableWindowSpec& spec, HWND hwnd) {
  std::vector<SetValue> values;
  // The outer loop sets the order of the columns in the set expression, whatever order the fields
  // are listed in. An id without a field adds nothing.
  for (WORD id : spec.add_order) {
    for (const BoundEdit& field : spec.fields) {
      if (field.id == id)
        values.push_back({field.column, ControlText(Item(hwnd, id), field.limit), field.name});
    }
  }
  return values;
}

const BoundEdit* FieldOf(const TableWindowSpec& spec, WORD id) {
  for (const BoundEdit& field : spec.fields) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

std::string WithoutTrailingBlanks(std::string text) {
  // The cast matters where char is signed: the byte 0xE9 would compare as -23 and be stripped as a
  // blank, but as 233 it stays.
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.pop_back();
  return text;
}

// The reference of the row whose key column holds `key` exactly (the
// condition's "=" ignores letter case), or "" when there is none.
std::string RowWithKey(QXTABLE table, const char* column, const std::string& key) {
  Desk& desk = TheDesk();
  const std::string condition = std::string(column) + " = ^" + key + "^";
  const std::string wanted = WithoutTrailingBlanks(key);
  DB_GETFIRSTROWWHERE_C(desk.user, table, condition.c_str(), &desk.result_flag);
  // With the key "Smith" the condition also finds "SMITH"; the comparison passes over it and the
  // search goes on. On success the table's cursor is left on the row found, which
  // CurrentRowReference needs.
  while (desk.result_flag != 0) {
    if (WithoutTrailingBlanks(ColumnText(table, column)) == wanted)
      return CurrentRowReference(table);
    DB_GETNEXTROWWHERE_C(desk.user, table, &desk.result_flag);
  }
  return {};
}

void OnAdd(const TableWindowSpec& spec, HWND hwnd, State& state) {
  const Desk& desk = TheDesk();
  const QXTABLE table = TableOf(spec);
  const SetExpression expression = QuotedSetExpression(AddValues(spec, hwnd));
  // A value with a caret has been reported by RefusedWithMessage, and nothing is added. The focus
  // returns to the first field in every case.
  if (!RefusedWithMessage(hwnd, expression)) {
    if (DB_ADDROW(desk.user, table, expression.text.c_str()) != 0) {
      Refresh(spec, hwnd);
      // The fields show the new row: Modify changes it.
      if (const BoundEdit* key = FieldOf(spec, spec.key_field); key != nullptr) {
        // If the row is not found again, the reference becomes empty and Modify refuses to run
        // until a row is chosen.
        state.loaded = RowWithKey(table, key->column, ControlText(Item(hwnd, key->id), key->limit));
      }
      Say(hwnd, spec.added);
    } else {
      Say(hwnd, spec.add_error);
    }
  }
  FocusFirst(spec, hwnd);
}

void OnModify(const TableWindowSpec& spec, HWND hwnd, State& state) {
  const Desk& desk = TheDesk();
  const QXTABLE table = TableOf(spec);
  if (state.loaded.empty()) {
    MessageBox(hwnd, msg::kNoLoadedEntry, msg::kServica, MB_OK | MB_ICONHAND);
    return;
  }
  if (Ask(hwnd, msg::kModifyQuestion, msg::kConfirmModify) != IDYES) return;
  // The cursor may have moved since the fields were filled, for instance by a deletion. It is put
  // back on the loaded row first, and if that fails the update is not tried, so no other row is
  // overwritten.
  const bool modified = DB_GETROWBYREF(desk.user, table, state.loaded.c_str()) != 0 &&
                        DB_EDITSUPDATEROW(desk.user, table) != 0;
  // A changed key changes the row's reference.
  if (modified) state.loaded = CurrentRowReference(table);
  Refresh(spec, hwnd);
  if (modified) {
    Say(hwnd, spec.modified);
    FocusFirst(spec, hwnd);
  } else {
    MessageBox(hwnd, msg::kCouldNotModify, msg::kModifyError, MB_OK | MB_ICONHAND);
  }
}

// Deletes the row selected in the viewer; nothing while none is.
void OnDelete(const TableWindowSpec& spec, HWND hwnd, State& state) {
  Desk& desk = TheDesk();
  const QXTABLE table = TableOf(spec);
  const HWND viewer = Item(hwnd, spec.viewer);
  if (SendMessage(viewer, TBV_GETSELECTION, 0, 0) == -1) return;
  if (Ask(hwnd, msg::kDeleteQuestion, msg::kConfirmDelete) != IDYES) return;
  // This moves the table's cursor to the selected row. Going on after a failure would delete
  // whatever row happened to be current.
  if (SendMessage(viewer, TBV_SYNCCURSOR, 0, 0) != 0) return;
  // Taken before the deletion, while the row is still there to be named.
  const std::string reference = CurrentRowReference(table);
  // Only deleting the loaded row unloads it; after deleting another, Modify still works on the row
  // in the fields.
  if (DB_DELETEROW_C(desk.user, table, &desk.result_flag) != 0 && reference == state.loaded) {
    state.loaded.clear();
  }
  Refresh(spec, hwnd);
  if (!spec.fields.empty()) FocusFirst(spec, hwnd);
}

// Done, and closing the window: the bindings end, the window goes and the
// main window's buttons come back.
void OnDone(const TableWindowSpec& spec, HWND hwnd) {
  const Desk& desk = TheDesk();
  // The bindings point at edits that go with the window, so they end before it is destroyed.
  for (const BoundEdit& field : spec.fields) {
    DB_EDITDETACH(desk.user, TableOf(spec), field.column);
  }
  // WM_DESTROY and WM_NCDESTROY run inside this call, so the window's State is already freed when
  // it returns and must not be touched afterwards.
  DestroyWindow(hwnd);
  EnableMainButtons(spec, true);
  SetFocus(GetDlgItem(desk.main, kNumberEdit));
}

// A row chosen in the viewer (double click or Enter) becomes current and
// fills the fields.
void OnRowChosen(const TableWindowSpec& spec, HWND hwnd, State& state) {
  const QXTABLE table = TableOf(spec);
  if (SendMessage(Item(hwnd, spec.viewer), TBV_SYNCCURSOR, 0, 0) != 0) return;
  // A window without fields only moves the cursor; it has nothing to load.
  if (spec.fields.empty()) return;
  // The reference changes only when the fields were filled, so the two keep naming the same row.
  if (DB_EDITSFROMROW(TheDesk().user, table) != 0) state.loaded = CurrentRowReference(table);
}

LRESULT OnCommand(const TableWindowSpec& spec, HWND hwnd, State& state, WPARAM wparam,
                  LPARAM lparam) {
  const WORD id = wparam;
  const WORD code = HIWORD(lparam);
  // Tested before BN_CLICKED, because the viewer sends notification codes of its own.
  if (id == spec.viewer) {
    if (code == QXTBN_DBLCLK) OnRowChosen(spec, hwnd, state);
    return 0;
  }
  // Id 0 goes no further, so a command that a spec leaves at 0 matches nothing below.
  if (code != BN_CLICKED || id == 0) return DefWindowProc(hwnd, WM_COMMAND, wparam, lparam);
  if (id == spec.add) {
    OnAdd(spec, hwnd, state);
  } else if (id == spec.modify) {
    OnModify(spec, hwnd, state);
  } else if (id == spec.remove) {
    OnDelete(spec, hwnd, state);
  } else if (id == spec.done) {
    OnDone(spec, hwnd);
  } else if (id == spec.help) {
    QuilToolShowHelp(kHelpFile, QUILTOOL_HELP_KEY, "History");
  } else {
    return DefWindowProc(hwnd, WM_COMMAND, wparam, lparam);
  }
  return 0;
}

void OnDestroy(const TableWindowSpec& spec, HWND hwnd) {
  DeleteObject(HBRUSH(GetWindowWord(hwnd, kBrushWord)));
  SetWindowWord(hwnd, kBrushWord, 0);
  Desk& desk = TheDesk();
  // Cleared only while it still names this window, so that another window's entry survives.
  if (spec.open_window != nullptr && desk.*spec.open_window == hwnd) desk.*spec.open_window = {};
  QuilToolDetachWindow(hwnd);
}

}  // namespace

void RunTableAltTable(const TableWindowSpec& spec, HWND hwnd, WPARAM character) {
  // Letters are compared in upper case, so a spec must list its keys that way: Alt+a arrives as
  // 'a' and matches 'A'. The first matching entry wins.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  for (const AltKey& key : spec.keys) {
    if (key.letter != c) continue;
    if (key.press) {
      QuilToolPressButton(Item(hwnd, key.id), 0, 0);
    } else {
      SetFocus(Item(hwnd, key.id));
    }
    return;
  }
  SetFocus(Item(hwnd, spec.other_key));
}

LRESULT TableWindowProc(const TableWindowSpec& spec, HWND hwnd, UINT message, WPARAM wparam,
                        LPARAM lparam) {
  State* state = StateOf(hwnd);
  if (state == nullptr && message != WM_CREATE) {
    return DefWindowProc(hwnd, message, wparam, lparam);  // Before WM_CREATE or after WM_NCDESTROY.
  }
  switch (message) {
    case WM_CREATE: return OnCreate(spec, hwnd);
    case WM_PAINT: OnPaint(spec, hwnd); return 0;
    case WM_CTLCOLOR: return OnCtlColor(hwnd, wparam, lparam);
    case WM_COMMAND: return OnCommand(spec, hwnd, *state, wparam, lparam);
    case WM_SYSCHAR: RunTableAltTable(spec, hwnd, wparam); return 0;
    // Closing takes the same path as Done and skips DefWindowProc, since OnDone destroys the
    // window itself.
    case WM_CLOSE: OnDone(spec, hwnd); return 0;
    case WM_DESTROY: OnDestroy(spec, hwnd); return 0;
    case WM_NCDESTROY: {
      std::unique_ptr<State> owned(state);  // Back from the window; freed at the brace.
      // With the slot empty, a message arriving after this one finds no state and gets the default
      // handling instead of freed memory.
      SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
      return DefWindowProc(hwnd, message, wparam, lparam);
    }
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

int OpenTableWindow(const TableWindowSpec& spec, HWND owner) {
  // WM_CREATE runs inside this call, so the viewer and the bindings are set up by the time it
  // returns.
  const HWND hwnd =
      CreateWindow(spec.class_name, spec.caption, WS_VISIBLE | WS_CAPTION, CW_USEDEFAULT, 0,
                   spec.width, spec.height, owner, nullptr, TheDesk().instance, nullptr);
  if (!hwnd) return 0;
  UpdateWindow(hwnd);
  return 1;
}

}  // namespace desk
