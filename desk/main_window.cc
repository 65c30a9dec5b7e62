// The main window ("SRVCA11MainWindow Class"): the request fields bound to
// the request and history tables, the viewer of open requests, the picture
// buttons and the push buttons, the painted labels, the Alt+letter table,
// and the request commands (Clear, Save, Modify, Move, Delete, Load).
//
// Modify, Move and print-current act on the row last loaded into the fields
// (LoadedRow), found again by its reference: the viewer's refresh, the next
// number's walk and Save's uniqueness search all move the table cursor.
#include <cctype>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The viewers of the desk: raised titles, no resizing by the user, grid
// lines, whole rows selected.
constexpr DWORD kViewerStyle = WS_BORDER | QXTBS_RAISEDTITLES | QXTBS_NORESIZE | QXTBS_GRIDLINES;
constexpr LPARAM kAllColumns = 0xFFFF;

HWND Item(HWND main, WORD id) {
  return GetDlgItem(main, id);
}

// ------------------------------------------------------------- Controls ----

struct ControlSpec {
  WORD id;
  const char* window_class;
  const char* text;
  DWORD style;
  int x, y, width, height;
  int tab;   // The place in the Tab order; 0: none.
  int slot;  // The subclass slot; 0: not subclassed.
};

constexpr DWORD kPicture = BS_OWNERDRAW | WS_GROUP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_GROUP;
constexpr DWORD kEdit = WS_BORDER;
constexpr DWORD kMultiline = WS_BORDER | ES_MULTILINE | ES_OEMCONVERT | WS_VSCROLL | WS_HSCROLL;

// In creation order.
constexpr ControlSpec kControls[] = {
    {kDeleteButton, "BUTTON", "", kPicture, 114, 4, 32, 32, 4, kButtonSlot},
    {kNumberEdit, "EDIT", "", kEdit, 249, 8, 85, 24, 7, kEditSlot},
    {kRequestViewer, QX_TABLE_CLASS, "", kViewerStyle, 0, 42, 637, 125, 13, 0},
    {kModifyButton, "BUTTON", "", kPicture, 189, 4, 32, 32, 6, kButtonSlot},
    {kPrintButton, "BUTTON", "", kPicture, 5, 4, 32, 32, 1, kButtonSlot},
    {kSearchButton, "BUTTON", "", kPicture, 41, 4, 32, 32, 2, kButtonSlot},
    {kExitButton, "BUTTON", "", kPicture, 77, 4, 32, 32, 3, kButtonSlot},
    {kHelpButton, "BUTTON", "", kPicture, 151, 4, 32, 32, 5, kButtonSlot},
    {kContactsButton, "BUTTON", "&Contacts..", kPush, 544, 424, 89, 32, 30, kButtonSlot},
    {kDescriptionEdit, "EDIT", "", kMultiline | ES_WANTRETURN, 464, 189, 158, 119, 22, kEditSlot},
    {kFixEdit, "EDIT", "", kMultiline, 464, 328, 158, 90, 23, kEditSlot},
    {kHistoryButton, "BUTTON", "&History..", kPush, 407, 424, 130, 32, 29, kButtonSlot},
    {kCategoryList, "LISTBOX", "", LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_VSCROLL, 285, 189, 129,
     119, 20, 0},
    {kMaintenanceButton, "BUTTON", "&Maintenance..", kPush, 120, 424, 137, 32, 27, kButtonSlot},
    {kAnswerButton, "BUTTON", "A&nswer", kPush, 11, 424, 96, 32, 26, kButtonSlot},
    {kAboutButton, "BUTTON", "About", kPush, 586, 4, 46, 32, 12, kButtonSlot},
    {kDateEdit, "EDIT", "", kEdit, 496, 8, 85, 24, 11, kEditSlot},
    {kSaveButton, "BUTTON", "Sa&ve", kPush, 342, 4, 46, 32, 8, kButtonSlot},
    {kClearButton, "BUTTON", "Clea&r", kPush, 394, 4, 46, 32, 9, kButtonSlot},
    {kCompletedEdit, "EDIT", "", kEdit, 119, 289, 94, 24, 17, kEditSlot},
    {kAssignedDateEdit, "EDIT", "", kEdit, 119, 253, 94, 24, 16, kEditSlot},
    {kAssignedEdit, "EDIT", "", kEdit, 119, 219, 120, 24, 15, kEditSlot},
    {kMoveButton, "BUTTON", "Mov&e", kPush, 446, 4, 46, 32, 10, kButtonSlot},
    {kEquipmentButton, "BUTTON", "E&quipment List..", kPush, 264, 424, 137, 32, 28, kButtonSlot},
    {kOriginatorEdit, "EDIT", "", kEdit | ES_OEMCONVERT, 119, 183, 120, 24, 14, kEditSlot},
    {kUrgencyEdit, "EDIT", "", kEdit, 119, 360, 95, 24, 19, kEditSlot},
    {kCompletedDateEdit, "EDIT", "", kEdit, 119, 326, 95, 24, 18, kEditSlot},
    // Plain radio buttons outside any group: the window checks them.
    {kSoftwareRadio, "BUTTON", "Software", BS_RADIOBUTTON, 337, 341, 86, 26, 24, kButtonSlot},
    {kHardwareRadio, "BUTTON", "Hardware", BS_RADIOBUTTON, 337, 363, 86, 26, 25, kButtonSlot},
    {kCategoryEdit, "EDIT", "", kEdit | ES_OEMCONVERT, 286, 313, 128, 24, 21, kEditSlot},
    {kStatusLine, "EDIT", "", ES_READONLY | ES_OEMCONVERT, 225, 400, 235, 22, 0, kEditSlot},
};

// The fields bound to the request and history tables, in binding order,
// with the longest text each keeps (its limit) and the name a refusal gives.
struct RequestField {
  WORD id;
  const char* bound_column;  // The spelling the fields are bound with.
  const char* column;        // The spelling of Save's and Modify's expressions.
  int limit;
  const char* name;
};
constexpr RequestField kFields[] = {
    {kDescriptionEdit, "descrip", "descrip", 248, "Description"},
    {kUrgencyEdit, "urgency", "urgency", 1, "Urgency"},
    {kDateEdit, "dATE", "date", 8, "Date"},
    {kNumberEdit, "NUMBER", "number", 5, "Number"},
    {kCompletedEdit, "COMPLETED", "completed", 14, "Completed"},
    {kCompletedDateEdit, "COMPLETED_DATE", "completed_date", 8, "Completed Date"},
    {kOriginatorEdit, "ORIgN", "orign", 33, "Originator"},
    {kAssignedEdit, "ASSIGNED", "assigned", 33, "Assigned"},
    {kAssignedDateEdit, "ASSIGNED_DATE", "assigned_date", 8, "Assigned Date"},
    {kCategoryEdit, "TYPE_LB", "type_lb", 23, "Catagory"},
    {kFixEdit, "fix", "fix", 248, "Fix"},
};

// The order of the values in Save's and Modify's set expressions.
constexpr WORD kExpressionOrder[] = {
    kDescriptionEdit,   kDateEdit,     kOriginatorEdit, kAssignedEdit,
    kAssignedDateEdit,  kNumberEdit,   kUrgencyEdit,    kCompletedEdit,
    kCompletedDateEdit, kCategoryEdit, kFixEdit,
};

const RequestField& FieldOf(WORD id) {
  for (const RequestField& field : kFields) {
    if (field.id == id) return field;
  }
  return kFields[0];
}

WNDPROC SubclassFor(int slot) {
  return slot == kEditSlot ? &EDITSUBCLASS_MAINWINDOW : &BUTTONSUBCLASS_MAINWINDOW;
}

// Makes the controls in order; the first that cannot be made ends the
// making, and the window goes on without the rest.
void MakeControls(HWND main) {
  for (const ControlSpec& c : kControls) {
    const HWND control =
        CreateWindow(c.window_class, c.text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | c.style, c.x,
                     c.y, c.width, c.height, main, HMENU(c.id), TheDesk().instance, nullptr);
    if (!control) return;
    if (c.tab != 0) QuilToolNumberControl(control, static_cast<int16_t>(c.tab));
    if (c.slot != 0)
      QuilToolSubclassControl(main, control, SubclassFor(c.slot), static_cast<int16_t>(c.slot));
  }
}

// Every field keeps no more than its column stores (and the Number field
// no more than five digits).
void LimitFields(HWND main) {
  for (const RequestField& field : kFields) {
    SendMessage(Item(main, field.id), EM_LIMITTEXT, static_cast<WPARAM>(field.limit), 0);
  }
}

void BindFields(QXTABLE table) {
  const Desk& desk = TheDesk();
  for (const RequestField& field : kFields) {
    DB_EDITATTACH(desk.user, table, field.bound_column, Item(desk.main, field.id));
  }
}

void LoadCategories(HWND main, QXTABLE table) {
  DB_TABLETOLISTBOX(TheDesk().user, table, Item(main, kCategoryList), "", 1);
}

void RefreshViewer(HWND main) {
  SendMessage(Item(main, kRequestViewer), TBV_REFRESH, 0, -1);
}

// The viewer over the request table; false when a step fails and the rest
// is left undone.
bool SetUpViewer(HWND main) {
  const Desk& desk = TheDesk();
  const HWND viewer = Item(main, kRequestViewer);
  SendMessage(viewer, TBV_ATTACH, 0, MAKELPARAM(desk.user, desk.requests));
  if (SendMessage(viewer, TBV_ARRANGE, 0, 0) != 0) return false;
  SendMessage(viewer, TBV_SETTITLEALIGN, kAllColumns, 1);
  if (SendMessage(viewer, TBV_LOADNEXT, 0, 0) != 0) return false;
  SendMessage(viewer, TBV_SETTITLEALIGN, kAllColumns, 1);
  // Names no column, so every column stays shown.
  SendMessage(viewer, TBV_SETCOLUMNS, 0, reinterpret_cast<LPARAM>("0,1,2"));
  struct Title {
    WPARAM column;
    const char* text;
  };
  static constexpr Title kTitles[] = {{0, "Problem"},  {2, "Description"},     {9, "Assigned Date"},
                                      {1, "Catagory"}, {10, "Completed Date"}, {3, "Originator"}};
  for (const Title& title : kTitles) {
    SetViewerTitle(viewer, desk.requests, title.column, title.text);
  }
  return true;
}

void CheckType(HWND main, bool software) {
  CheckDlgButton(main, kSoftwareRadio, software ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(main, kHardwareRadio, software ? BST_UNCHECKED : BST_CHECKED);
}

const char* CheckedType(HWND main) {
  return IsDlgButtonChecked(main, kHardwareRadio) ? "Hardware" : "Software";
}

LRESULT OnCreate(HWND main) {
  Desk& desk = TheDesk();
  QuilToolAttachWindow(main, 20);
  desk.main = main;
  if (!desk.main_class_brush) {
    desk.main_class_brush = CreateSolidBrush(kGrey);
    SetClassWord(main, GCW_HBRBACKGROUND, desk.main_class_brush.value());
  }
  SetWindowWord(main, kBrushWord, CreateSolidBrush(kGrey).value());
  MakeControls(main);
  desk.control_brush = CreateSolidBrush(kGrey);
  RefreshAnswerButton(main);
  if (SetTimer(main, kPollTimer, PollPeriod(), nullptr) == 0) {
    MessageBox(main, msg::kTimerError, msg::kServica, MB_OK);
  }
  SetWindowText(Item(main, kDateEdit), TodaysDate().c_str());
  CheckType(main, true);
  BindFields(desk.requests);
  BindFields(desk.history);
  LimitFields(main);
  LoadCategories(main, desk.sware);
  DB_SETDEFAULTDATEFORMAT(desk.user, kDatePicture);
  if (SetUpViewer(main)) {
    PutNextRequestNumber(main);
    SetFocus(Item(main, kNumberEdit));
  }
  return 0;
}

// --------------------------------------------------------------- Paint ----

// A label starts where its rectangle does. The fonts that stand in for the
// window's run wider than the rectangles were made for, so a text that
// needs more room on one line gets it to the right rather than being cut.
void Label(HDC dc, const char* text, RECT rect, UINT format = DT_WORDBREAK) {
  RECT needed = rect;
  DrawText(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
  if (needed.right > rect.right) rect.right = needed.right;
  DrawText(dc, text, -1, &rect, format);
}

// Selects a new font, deleting the one the last call selected.
class PaintFont {
 public:
  explicit PaintFont(HDC dc) : dc_(dc) {}
  ~PaintFont() { Use(nullptr); }
  PaintFont(const PaintFont&) = delete;
  PaintFont& operator=(const PaintFont&) = delete;
  void Use(HFONT font) {
    if (font_) {
      SelectObject(dc_, original_);
      DeleteObject(font_);
    }
    font_ = font;
    if (font_) original_ = SelectObject(dc_, font_);
  }

 private:
  HDC dc_;
  HFONT font_;
  HFONT original_;
};

HFONT SystemBold() {
  return QuilToolCreateFont(16, FW_BOLD, 0, 0, 0, 0, 1, 2, 34, "System");
}

void OnPaint(HWND main) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(main, &ps);
  if (!dc) {
    MessageBeep(0);
    MessageBox(main, msg::kNoDeviceContext, msg::kMainWindowName,
               MB_TASKMODAL | MB_ICONHAND | MB_OK);
    return;
  }
  QuilToolPaintBackground(main, dc, 2, 40);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kWhite);
  Label(dc, "&Assigned", RECT{8, 222, 68, 242});
  Label(dc, "&Originator", RECT{8, 186, 88, 209});
  Label(dc, "A&ssigned Date", RECT{8, 255, 110, 275}, 0);
  Label(dc, "Comple&ted Date", RECT{8, 328, 122, 347}, 0);
  PaintFont font(dc);
  font.Use(QuilToolCreateFont(-24, FW_BOLD, 0, 0, 0, 0, 1, 2, 18, "MS Serif"));
  SetTextColor(dc, kBlack);
  Label(dc, "&#", RECT{229, 7, 254, 37});
  font.Use(SystemBold());
  SetTextColor(dc, kWhite);
  Label(dc, "&Urgency", RECT{8, 364, 68, 384});
  Label(dc, "&Description", RECT{464, 170, 545, 187});
  Label(dc, "&Fix", RECT{464, 309, 512, 328});
  Label(dc, "Comp&leted", RECT{8, 292, 86, 311});
  Label(dc, "Catagor&y", RECT{312, 171, 372, 191});
  QuilToolDrawFrame(dc, 5, 171, 116, 389, 1, kBlack, kWhite);
  font.Use(SystemBold());
  SetTextColor(dc, kWhite);
  Label(dc, "Pro&blem", RECT{265, 354, 325, 374});
  QuilToolDrawFrame(dc, 258, 171, 444, 390, 1, kBlack, kWhite);
  font.Use(nullptr);
  EndPaint(main, &ps);
}

// Edits, lists, buttons and statics stand on the grey in white.
LRESULT OnCtlColor(HWND main, WPARAM wparam, LPARAM lparam) {
  const HDC dc(wparam);
  switch (HIWORD(lparam)) {
    case CTLCOLOR_EDIT:
    case CTLCOLOR_LISTBOX:
    case CTLCOLOR_BTN:
    case CTLCOLOR_STATIC:
      SetBkColor(dc, kGrey);
      SetTextColor(dc, kWhite);
      return TheDesk().control_brush.value();
    case CTLCOLOR_MSGBOX: return TheDesk().control_brush.value();
    case CTLCOLOR_DLG:
    case CTLCOLOR_SCROLLBAR: return 0;
  }
  return DefWindowProc(main, WM_CTLCOLOR, wparam, lparam);
}

// The picture buttons: "ODB_" + state + number, drawn by the companion.
void OnDrawItem(const DRAWITEMSTRUCT& item) {
  int picture = 0;
  switch (item.CtlID) {
    case kDeleteButton: picture = 1; break;
    case kModifyButton: picture = 2; break;
    case kPrintButton: picture = 3; break;
    case kSearchButton: picture = 4; break;
    case kExitButton: picture = 5; break;
    case kHelpButton: picture = 6; break;
    default: return;
  }
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const char* state = "N_";
  if ((item.itemAction & ODA_DRAWENTIRE) != 0) {
    if ((item.itemState & ODS_DISABLED) != 0) {
      state = "D_";
    } else if (focused) {
      state = "F_";
    }
  } else if ((item.itemAction & ODA_SELECT) != 0) {
    if ((item.itemState & ODS_SELECTED) != 0) {
      state = "S_";
    } else if (focused) {
      state = "F_";
    }
  } else if ((item.itemAction & ODA_FOCUS) != 0) {
    if (focused) state = "F_";
  } else {
    return;
  }
  const std::string name = std::string("ODB_") + state + std::to_string(picture);
  const HBITMAP bitmap = LoadBitmap(TheDesk().instance, name.c_str());
  if (!bitmap) return;
  QuilToolDrawBitmap(item.hwndItem, bitmap, 0, 3, SRCCOPY);
  DeleteObject(bitmap);
}

// ---------------------------------------------------------------- Keys ----

// The Alt+letter table on the upper-cased character: a letter focuses its
// field or presses its button; any other focuses Number.
void RunAltTable(HWND main, WPARAM character) {
  struct Key {
    char letter;
    WORD id;
    bool press;
  };
  static constexpr Key kKeys[] = {
      {'A', kAssignedEdit, false},      {'B', kSoftwareRadio, false},
      {'C', kContactsButton, true},     {'D', kDescriptionEdit, false},
      {'E', kMoveButton, true},         {'F', kFixEdit, false},
      {'H', kHistoryButton, true},      {'L', kCompletedEdit, false},
      {'M', kMaintenanceButton, true},  {'N', kAnswerButton, true},
      {'O', kOriginatorEdit, false},    {'Q', kEquipmentButton, true},
      {'R', kClearButton, true},        {'S', kAssignedDateEdit, false},
      {'T', kCompletedDateEdit, false}, {'U', kUrgencyEdit, false},
      {'V', kSaveButton, true},         {'Y', kCategoryList, false},
  };
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  for (const Key& key : kKeys) {
    if (key.letter != c) continue;
    if (key.press) {
      QuilToolPressButton(Item(main, key.id), 0, 0);
    } else {
      SetFocus(Item(main, key.id));
    }
    return;
  }
  SetFocus(Item(main, kNumberEdit));
}

// ------------------------------------------------------------ Commands ----

// The fields' values in expression order, each cut to its limit, with the
// type from the radio buttons last.
std::vector<SetValue> FieldValues(HWND main) {
  std::vector<SetValue> values;
  for (WORD id : kExpressionOrder) {
    const RequestField& field = FieldOf(id);
    values.push_back({field.column, ControlText(Item(main, id), field.limit), field.name});
  }
  values.push_back({"type", CheckedType(main), "Problem"});
  return values;
}

void FocusNumber(HWND main) {
  SetFocus(Item(main, kNumberEdit));
}

// The Number field's text when it is a request number; otherwise the
// refusal's box (and "" back).
std::string CheckedNumber(HWND main) {
  const std::string number = ControlText(Item(main, kNumberEdit), 23);
  if (number.empty()) {
    MessageBox(main, msg::kMustEnterNumber, msg::kNoNumberCaption, MB_OK | MB_ICONHAND);
  } else if (!IsRequestNumber(number)) {
    MessageBox(main, msg::kNumberMustBeDigits, msg::kInvalidNumberCaption, MB_OK | MB_ICONHAND);
    return "";
  }
  return number;
}

bool NumberTaken(const std::string& number) {
  Desk& desk = TheDesk();
  const std::string condition = "number ~ ^" + number + "^";
  DB_GETFIRSTROWWHERE_C(desk.user, desk.requests, condition.c_str(), &desk.result_flag);
  return desk.result_flag != 0;
}

// After Save the fields show the new request: it becomes the loaded row.
void LoadSavedRequest(const std::string& number) {
  Desk& desk = TheDesk();
  const std::string condition = "number = ^" + number + "^";
  DB_GETFIRSTROWWHERE_C(desk.user, desk.requests, condition.c_str(), &desk.result_flag);
  if (desk.result_flag != 0) {
    RememberLoadedRow(desk.requests);
  } else {
    ForgetLoadedRow();
  }
}

void OnSave(HWND main) {
  Desk& desk = TheDesk();
  const std::string number = CheckedNumber(main);
  if (number.empty()) {
    FocusNumber(main);
    return;
  }
  if (NumberTaken(number)) {
    MessageBox(main, msg::kNumberMustBeUnique, msg::kInvalidNumberCaption, MB_OK | MB_ICONHAND);
    PutNextRequestNumber(main);
    FocusNumber(main);
    return;
  }
  const SetExpression expression = QuotedSetExpression(FieldValues(main));
  if (RefusedWithMessage(main, expression)) return;
  if (DB_ADDROW(desk.user, desk.requests, expression.text.c_str()) != 0) {
    FinishAnsweredRequest(main);
    RefreshViewer(main);
    LoadSavedRequest(number);
    MessageBox(main, msg::kEntryAdded, msg::kServica, MB_OK);
  } else {
    MessageBox(main, msg::kEntryAddError, msg::kServica, MB_OK);
  }
  SetFocus(Item(main, kDateEdit));
}

void OnModify(HWND main) {
  Desk& desk = TheDesk();
  if (!CheckLoadedRequest(main)) return;
  if (MessageBox(main, msg::kModifyQuestion, msg::kConfirmModify,
                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  const std::string number = CheckedNumber(main);
  if (!number.empty()) {
    const SetExpression expression = QuotedSetExpression(FieldValues(main));
    if (!RefusedWithMessage(main, expression) && MakeLoadedRequestCurrent(main)) {
      if (DB_UPDATEROW(desk.user, desk.requests, expression.text.c_str()) != 0) {
        // The number may have changed, and with it the row's reference.
        RememberLoadedRow(desk.requests);
        RefreshViewer(main);
        MessageBox(main, msg::kEntryModified, msg::kServica, MB_OK);
      } else {
        MessageBox(main, msg::kCouldNotModify, msg::kModifyError, MB_OK | MB_ICONHAND);
      }
    }
  }
  FocusNumber(main);
}

void OnMove(HWND main) {
  if (!MoveLoadedRequestToHistory(main)) return;
  const Desk& desk = TheDesk();
  if (IsWindow(desk.history_window)) {
    SendMessage(GetDlgItem(desk.history_window, kHistoryViewer), TBV_REFRESH, 0, -1);
  }
  MessageBox(main, msg::kHistoryAdded, msg::kServica, MB_OK);
  RefreshViewer(main);
}

// Delete works on the row selected in the viewer, and does nothing while
// none is.
void OnDelete(HWND main) {
  Desk& desk = TheDesk();
  const HWND viewer = Item(main, kRequestViewer);
  if (SendMessage(viewer, TBV_GETSELECTION, 0, 0) == -1) return;
  if (MessageBox(main, msg::kDeleteQuestion, msg::kConfirmDelete,
                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  if (SendMessage(viewer, TBV_SYNCCURSOR, 0, 0) != 0) return;
  const std::string reference = CurrentRowReference(desk.requests);
  if (DB_DELETEROW_C(desk.user, desk.requests, &desk.result_flag) != 0 &&
      desk.loaded.table == desk.requests && desk.loaded.reference == reference) {
    ForgetLoadedRow();
  }
  RefreshViewer(main);
}

void OnLoadChosen(HWND main) {
  Desk& desk = TheDesk();
  if (SendMessage(Item(main, kRequestViewer), TBV_SYNCCURSOR, 0, 0) != 0) return;
  DB_EDITSFROMROW(desk.user, desk.requests);
  RememberLoadedRow(desk.requests);
  std::string type = ColumnText(desk.requests, "type");
  for (char& c : type)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  CheckType(main, type == "software");
}

void OnCategoryChosen(HWND main) {
  const HWND list = Item(main, kCategoryList);
  const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  SetWindowText(Item(main, kCategoryEdit), text.c_str());
}

void OnType(HWND main, bool software) {
  CheckType(main, software);
  LoadCategories(main, software ? TheDesk().sware : TheDesk().hware);
}

// The help window takes the keys from here on; Number has the focus when
// the desk has them again.
void OnHelp(HWND main) {
  FocusNumber(main);
  QuilToolShowHelp(kHelpFile, QUILTOOL_HELP_CONTENTS, "");
}

// The status line's hint for a field that takes the focus.
const char* HintFor(WORD id) {
  switch (id) {
    case kNumberEdit: return msg::kHintNumber;
    case kDescriptionEdit: return msg::kHintDescription;
    case kFixEdit: return msg::kHintFix;
    case kCategoryList: return msg::kHintCategory;
    case kDateEdit: return msg::kHintDate;
    case kCompletedEdit: return msg::kHintCompleted;
    case kAssignedDateEdit: return msg::kHintAssignedDate;
    case kAssignedEdit: return msg::kHintAssigned;
    case kOriginatorEdit: return msg::kHintOriginator;
    case kUrgencyEdit: return msg::kHintUrgency;
    case kCompletedDateEdit: return msg::kHintCompletedDate;
  }
  return nullptr;
}

// True when the command was the window's; the rest go to DefWindowProc.
bool OnClick(HWND main, WORD id) {
  switch (id) {
    case kDeleteButton:
      OnDelete(main);
      FocusNumber(main);
      return true;
    case kModifyButton: OnModify(main); return true;
    case kPrintButton: RunPrintReportDialog(main); return true;
    case kSearchButton:
      RunSearchDialog(main);
      FocusNumber(main);
      return true;
    case kExitButton: ShutDown(main); return true;
    case kHelpButton: OnHelp(main); return true;
    case kContactsButton: OpenContactsWindow(main); return true;
    case kHistoryButton: OpenHistoryWindow(main); return true;
    case kMaintenanceButton: RunMaintenanceDialog(main); return true;
    case kAnswerButton: AnswerWaitingRequest(main); return true;
    case kAboutButton: RunAboutBox(main); return true;
    case kSaveButton: OnSave(main); return true;
    case kClearButton: ClearRequestFields(main); return true;
    case kMoveButton: OnMove(main); return true;
    case kEquipmentButton: OpenEquipmentWindow(main); return true;
    case kSoftwareRadio: OnType(main, true); return true;
    case kHardwareRadio: OnType(main, false); return true;
  }
  return false;
}

LRESULT OnCommand(HWND main, WPARAM wparam, LPARAM lparam) {
  const WORD id = wparam;
  const WORD code = HIWORD(lparam);
  if (id == kRequestViewer && code == QXTBN_DBLCLK) {
    OnLoadChosen(main);
    return 0;
  }
  if (id == kCategoryList && code == LBN_DBLCLK) {
    OnCategoryChosen(main);
    return 0;
  }
  const bool focus =
      (code == EN_SETFOCUS && id != kCategoryList) || (code == LBN_SETFOCUS && id == kCategoryList);
  if (const char* hint = HintFor(id); focus && hint != nullptr) {
    SetWindowText(Item(main, kStatusLine), hint);
    return 0;
  }
  if (code == BN_CLICKED && OnClick(main, id)) return 0;
  return DefWindowProc(main, WM_COMMAND, wparam, lparam);
}

void OnDestroy(HWND main) {
  DeleteObject(HBRUSH(GetWindowWord(main, kBrushWord)));
  SetWindowWord(main, kBrushWord, 0);
  PostQuitMessage(0);
  QuilToolDetachWindow(main);
}

}  // namespace

void ClearRequestFields(HWND main) {
  const Desk& desk = TheDesk();
  DB_EDITSCLEAR(desk.user, desk.requests);
  ForgetLoadedRow();
  SetWindowText(Item(main, kDateEdit), TodaysDate().c_str());
  PutNextRequestNumber(main);
  FocusNumber(main);
}

LRESULT WNDPROC_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_CTLCOLOR: return OnCtlColor(hwnd, wparam, lparam);
    case WM_DRAWITEM: OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)); return TRUE;
    case WM_SYSCHAR: RunAltTable(hwnd, wparam); return 0;
    case WM_COMMAND: return OnCommand(hwnd, wparam, lparam);
    case WM_TIMER:
      if (wparam == kPollTimer) PollForRequests(hwnd);
      return 0;
    case WM_CLOSE: ShutDown(hwnd); return 0;
    case WM_DESTROY: OnDestroy(hwnd); return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT EDITSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return SubclassedMessage(kEditSlot, &RunAltTable, hwnd, message, wparam, lparam);
}

LRESULT BUTTONSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return SubclassedMessage(kButtonSlot, &RunAltTable, hwnd, message, wparam, lparam);
}

}  // namespace desk
