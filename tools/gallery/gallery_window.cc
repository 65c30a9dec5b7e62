// The gallery's main window: its controls in creation order, numbered for
// the companion's Tab order and subclassed for the Alt+letter table as the
// programs' windows are, painted labels and frames, control colours, owner
// drawing, a scroll bar, and the commands that open the dialog, a message
// box, the print dialog (gallery_print.cc) and the help window.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "companion/companion.h"
#include "tools/gallery/gallery.h"

namespace gallery {
namespace {

// The extra bytes hold, at 4, 8 and 12, the previous procedures of the
// subclassed edits, buttons and list box, as the programs' windows do.
constexpr int kWindowExtra = 22;
// The slots lie four bytes apart because GetWindowLong reads a whole LONG from each. None is 0,
// which leaves 0 free in ControlSpec to mean a control that is not subclassed.
constexpr int kEditSlot = 4;
constexpr int kButtonSlot = 8;
constexpr int kListSlot = 12;
// The class background, the control brush and the text background in OnCtlColor share this grey.
// Changing it in one of them would leave visible boxes behind the statics and buttons.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// One State serves the whole process and outlives the window, so OnCreate resets the fields that
// belong to a window. The instance must be set before the window is created, because MakeControls
// reads it during WM_CREATE.
struct State {
  HINSTANCE instance;
  // Receives each line passed to Say; while it is empty, the lines go to stdout.
  std::function<void(const std::string&)> sink;
  // Called from WM_ENTERIDLE with the window handle taken from that message's lparam; it may be
  // empty.
  std::function<void(HWND)> idle_hook;
  // Made in OnCreate and deleted in OnDestroy. OnCtlColor hands it out for every static and
  // button, so it has to live as long as they are drawn.
  HBRUSH control_brush;
  // Keeps READY to one line for each window, however often it is repainted.
  bool painted = false;
  // The scroll bar's position, kept within 0 to 100 by OnScroll. Steps start from this value, not
  // from a position read back from the control.
  int value = 0;
};

State& Gallery() {
  static State state;
  return state;
}

HWND Item(HWND main, WORD id) {
  return GetDlgItem(main, id);
}

// Longer text is cut to 299 characters plus the terminator. The description is limited to 249 in
// FillControls, so it fits whole.
std::string TextOf(HWND hwnd) {
  char text[300] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

// Line breaks as "\n", so a line of output stays one line.
std::string OneLine(std::string text) {
  // Carriage returns are dropped and each line feed becomes a backslash and an n, so a break typed
  // as CR LF gives one mark, not two.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    out += text[i] == '\n' ? std::string("\\n") : std::string(1, text[i]);
  }
  return out;
}

// The name is upper-cased so that CodeName can compare it exactly with its table, whatever case
// the system reports.
std::string ClassOf(HWND hwnd) {
  char name[32] = "";
  GetClassName(hwnd, name, sizeof name);
  std::string upper(name);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The class has to be part of the lookup because the classes reuse the same numbers: LBN_SELCHANGE
// and CBN_SELCHANGE are both 1. A pair that is not in the table comes out as its number, such as
// "code 7".
std::string CodeName(HWND control, WORD code) {
  const std::string cls = ClassOf(control);
  struct Name {
    const char* cls;
    WORD code;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {"EDIT", EN_SETFOCUS, "EN_SETFOCUS"},
      {"EDIT", EN_KILLFOCUS, "EN_KILLFOCUS"},
      {"EDIT", EN_CHANGE, "EN_CHANGE"},
      {"EDIT", EN_UPDATE, "EN_UPDATE"},
      {"EDIT", EN_MAXTEXT, "EN_MAXTEXT"},
      {"LISTBOX", LBN_SELCHANGE, "LBN_SELCHANGE"},
      {"LISTBOX", LBN_DBLCLK, "LBN_DBLCLK"},
      {"LISTBOX", LBN_SETFOCUS, "LBN_SETFOCUS"},
      {"LISTBOX", LBN_KILLFOCUS, "LBN_KILLFOCUS"},
      {"COMBOBOX", CBN_SELCHANGE, "CBN_SELCHANGE"},
      {"COMBOBOX", CBN_SETFOCUS, "CBN_SETFOCUS"},
      {"COMBOBOX", CBN_KILLFOCUS, "CBN_KILLFOCUS"},
      {"COMBOBOX", CBN_DROPDOWN, "CBN_DROPDOWN"},
      {"COMBOBOX", CBN_CLOSEUP, "CBN_CLOSEUP"},
      {"COMBOBOX", CBN_SELENDOK, "CBN_SELENDOK"},
      {"BUTTON", BN_CLICKED, "BN_CLICKED"},
      {"BUTTON", BN_DOUBLECLICKED, "BN_DOUBLECLICKED"},
  };
  for (const Name& n : kNames) {
    if (cls == n.cls && code == n.code) return n.name;
  }
  return "code " + std::to_string(code);
}

// ---------------------------------------------------------------- Keys ----

// The Alt+letter table, run on the upper-cased character by the window and
// by every subclassed control: a letter focuses its field or presses its
// button (companion ordinal 109); any other focuses the name.
void RunAltTable(HWND main, WPARAM character) {
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  struct Key {
    char letter;
    WORD id;
    bool press;
  };
  // The letters must agree with the underlined ones in kControls and in the labels OnPaint draws,
  // since nothing derives one from the other. The radio buttons and the check box get the focus
  // here without being pressed, so Alt+W moves to Hardware but does not choose it.
  static constexpr Key kKeys[] = {
      {'N', kNameEdit, false},     {'E', kOemEdit, false},       {'C', kDescriptionEdit, false},
      {'Y', kCategoryList, false}, {'F', kSoftwareRadio, false}, {'W', kHardwareRadio, false},
      {'B', kBoldCheck, false},    {'A', kAsciiRadio, false},    {'D', kDelimitedRadio, false},
      {'S', kSubmitButton, true},  {'L', kDialogButton, true},   {'M', kMessageButton, true},
      {'H', kHelpButton, true},    {'X', kExitButton, true},     {'P', kPrintButton, true},
  };
  for (const Key& k : kKeys) {
    if (k.letter != c) continue;
    if (k.press) {
      QuilToolPressButton(Item(main, k.id), 0, 0);
    } else {
      SetFocus(Item(main, k.id));
    }
    return;
  }
  SetFocus(Item(main, kNameEdit));
}

// Common body of the three subclass procedures. The previous procedure comes from the parent's
// extra bytes, so a subclassed control must be a direct child of the main window. A slot holds one
// procedure for all its controls, so controls sharing a slot must also share a window class.
LRESULT Subclassed(int slot, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND main = GetParent(hwnd);
  // Read before the Alt table runs, because a letter can press a button whose command destroys the
  // main window, and the slot could not be read after that.
  const LONG previous = GetWindowLong(main, slot);
  if (message == WM_SYSCHAR) {
    Say("SUBCLASS " + std::to_string(GetDlgCtrlID(hwnd)) + " WM_SYSCHAR " +
        std::string(1, static_cast<char>(wparam)));
    RunAltTable(main, wparam);
  }
  // WM_SYSCHAR is passed on as well, so the control's own procedure still sees the character after
  // the table has acted on it.
  return CallWindowProc(previous, hwnd, message, wparam, lparam);
}

LRESULT EditSubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Subclassed(kEditSlot, hwnd, message, wparam, lparam);
}
LRESULT ButtonSubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Subclassed(kButtonSlot, hwnd, message, wparam, lparam);
}
LRESULT ListSubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Subclassed(kListSlot, hwnd, message, wparam, lparam);
}

// ------------------------------------------------------------- Controls ----

struct ControlSpec {
  // Serves as the child window's identifier, by which Item finds the control again and WM_COMMAND
  // reports it.
  WORD id;
  const char* cls;
  const char* text;
  DWORD style;
  int x, y, width, height;
  int tab;   // 0: not in the Tab order.
  int slot;  // 0: not subclassed.
};

constexpr DWORD kEdit = WS_BORDER | ES_AUTOHSCROLL;
// The order matters beyond creation. WS_GROUP on Ascii starts a group that runs to the next
// control with WS_GROUP, the centred text, and an automatic radio button clears the others in its
// group. A radio button placed between those two would join the Ascii and Delimited pair. The Tab
// numbers run from 1 to 19 without a gap; the status line has 0 but is still subclassed, so
// Alt+letter works from it.
constexpr ControlSpec kControls[] = {
    {kNameEdit, "EDIT", "", kEdit, 88, 48, 200, 24, 1, kEditSlot},
    {kOemEdit, "EDIT", "", kEdit | ES_OEMCONVERT, 88, 80, 200, 24, 2, kEditSlot},
    {kDescriptionEdit, "EDIT", "",
     WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL |
         ES_AUTOHSCROLL,
     8, 132, 280, 112, 3, kEditSlot},
    {kStatusLine, "EDIT", "", ES_READONLY | ES_AUTOHSCROLL, 8, 262, 450, 22, 0, kEditSlot},
    {kCategoryList, "LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, 304, 68, 150,
     110, 4, kListSlot},
    {kKindCombo, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 304, 190, 150, 120, 5, 0},
    {kValueScroll, "SCROLLBAR", "", SBS_HORZ, 304, 226, 150, 17, 6, 0},
    {kValueText, "STATIC", "Value: 0", SS_CENTER, 304, 246, 150, 18, 0, 0},
    {kSoftwareRadio, "BUTTON", "So&ftware", BS_RADIOBUTTON, 470, 48, 150, 22, 7, kButtonSlot},
    {kHardwareRadio, "BUTTON", "Hard&ware", BS_RADIOBUTTON, 470, 72, 150, 22, 8, kButtonSlot},
    {kBoldCheck, "BUTTON", "&Bold", BS_AUTOCHECKBOX, 470, 98, 150, 22, 9, kButtonSlot},
    {kOutputGroup, "BUTTON", "Output", BS_GROUPBOX, 470, 124, 160, 72, 0, 0},
    {kAsciiRadio, "BUTTON", "&Ascii", BS_AUTORADIOBUTTON | WS_GROUP, 480, 144, 140, 20, 10,
     kButtonSlot},
    {kDelimitedRadio, "BUTTON", "&Delimited", BS_AUTORADIOBUTTON, 480, 168, 140, 20, 11,
     kButtonSlot},
    {kLeftText, "STATIC", "Left-aligned static text", SS_LEFT, 8, 292, 280, 18, 0, 0},
    {kCentredText, "STATIC", "Centred", SS_CENTER | WS_GROUP, 470, 204, 160, 18, 0, 0},
    {kRightText, "STATIC", "Right-aligned", SS_RIGHT, 470, 224, 160, 18, 0, 0},
    {kBlackFrame, "STATIC", "", SS_BLACKFRAME, 470, 246, 76, 44, 0, 0},
    {kGreyFrame, "STATIC", "", SS_GRAYFRAME, 554, 246, 76, 44, 0, 0},
    {kIcon, "STATIC", "GALLERY", SS_ICON, 492, 252, 32, 32, 0, 0},
    {kSubmitButton, "BUTTON", "&Submit", BS_DEFPUSHBUTTON, 350, 6, 70, 28, 12, kButtonSlot},
    {kDialogButton, "BUTTON", "Dia&log...", BS_PUSHBUTTON, 426, 6, 80, 28, 13, kButtonSlot},
    {kMessageButton, "BUTTON", "&Message...", BS_PUSHBUTTON, 512, 6, 90, 28, 14, kButtonSlot},
    {kPrintButton, "BUTTON", "&Print...", BS_PUSHBUTTON, 304, 298, 150, 28, 15, kButtonSlot},
    {kHelpButton, "BUTTON", "&Help", BS_PUSHBUTTON, 470, 298, 76, 28, 16, kButtonSlot},
    {kExitButton, "BUTTON", "E&xit", BS_PUSHBUTTON, 554, 298, 76, 28, 17, kButtonSlot},
    {kCheckPicture, "BUTTON", "", BS_OWNERDRAW, 270, 4, 32, 32, 18, kButtonSlot},
    {kCrossPicture, "BUTTON", "", BS_OWNERDRAW | WS_DISABLED, 306, 4, 32, 32, 19, kButtonSlot},
};

// Maps a slot to the procedure that reads the same slot. The two must agree, or a control's
// messages would go to another class's previous procedure.
WNDPROC SubclassFor(int slot) {
  switch (slot) {
    case kEditSlot: return &EditSubclass;
    case kButtonSlot: return &ButtonSubclass;
    case kListSlot: return &ListSubclass;
  }
  return nullptr;
}

// Stops at the first control that cannot be created. OnCreate then returns -1, Start gets a null
// window and the program ends with 1.
bool MakeControls(HWND main) {
  const HINSTANCE instance = Gallery().instance;
  for (const ControlSpec& c : kControls) {
    const HWND control =
        CreateWindow(c.cls, c.text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | c.style, c.x, c.y,
                     c.width, c.height, main, HMENU(c.id), instance, nullptr);
    if (!control) return false;
    if (c.tab != 0) QuilToolNumberControl(control, static_cast<int16_t>(c.tab));
    if (c.slot != 0)
      QuilToolSubclassControl(main, control, SubclassFor(c.slot), static_cast<int16_t>(c.slot));
  }
  return true;
}

// Needs every control to exist, so it runs after MakeControls. The name's limit of 20 is also
// quoted in the hint OnCommand shows.
void FillControls(HWND main) {
  SendMessage(Item(main, kNameEdit), EM_LIMITTEXT, 20, 0);
  SendMessage(Item(main, kDescriptionEdit), EM_LIMITTEXT, 249, 0);
  for (const char* category : {"Printer", "network", "Monitor", "keyboard", "Disk"}) {
    QuilToolAddListItem(Item(main, kCategoryList), category);
  }
  for (const char* kind : {"Request", "Question", "Complaint"}) {
    SendMessage(Item(main, kKindCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
  }
  // The combo box is not sorted, so index 0 is "Request". Without this a submit before any choice
  // would report an empty kind.
  SendMessage(Item(main, kKindCombo), CB_SETCURSEL, 0, 0);
  // The range must match the clamp in OnScroll.
  SetScrollRange(Item(main, kValueScroll), SB_CTL, 0, 100, FALSE);
  // CheckRadioButton clears every button whose identifier lies between the first two given, so no
  // other radio button's identifier may fall between Software and Hardware.
  CheckRadioButton(main, kSoftwareRadio, kHardwareRadio, kSoftwareRadio);
  CheckDlgButton(main, kAsciiRadio, BST_CHECKED);
}

// --------------------------------------------------------------- Paint ----

void Label(HDC dc, const char* text, RECT r, UINT format = DT_WORDBREAK) {
  // DrawText takes a pointer to a rectangle it may change, which is why r is a copy. Unless
  // DT_NOPREFIX is given, an ampersand underlines the letter after it.
  DrawText(dc, text, -1, &r, format);
}

// Labels here are painted, not controls, so their rectangles have to be kept in step by hand with
// kControls: "&Name:" starts at y 52 to sit beside the edit at y 48.
void OnPaint(HWND main) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(main, &ps);
  if (!dc) return;
  QuilToolPaintBackground(main, dc, 2, 40);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kWhite);
  Label(dc, "&Name:", RECT{8, 52, 84, 72});
  Label(dc, "O&EM text:", RECT{8, 84, 84, 104});
  Label(dc, "Des&cription:", RECT{8, 112, 200, 130});
  Label(dc, "Categor&y", RECT{304, 48, 460, 66});
  Label(dc, "Painted: left", RECT{8, 340, 300, 360}, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  Label(dc, "centred", RECT{8, 360, 300, 380}, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  Label(dc, "right", RECT{8, 380, 300, 400}, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  Label(dc, "&& no prefix: &A", RECT{8, 400, 300, 420}, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  const HFONT title = QuilToolCreateFont(-24, FW_BOLD, 0, 0, 0, 0, 1, 2, 18, "MS Serif");
  HFONT old = SelectObject(dc, title);
  SetTextColor(dc, kBlack);
  Label(dc, kTitle, RECT{8, 4, 262, 38});
  // The old font goes back before the title font is deleted, as a GDI object must not be deleted
  // while it is selected into a device context.
  SelectObject(dc, old);
  DeleteObject(title);
  const HFONT system = QuilToolCreateFont(16, FW_BOLD, 0, 0, 0, 0, 1, 2, 34, "System");
  old = SelectObject(dc, system);
  SetTextColor(dc, kWhite);
  Label(dc, "System 16 bold", RECT{310, 340, 630, 360});
  SelectObject(dc, old);
  DeleteObject(system);
  // These two frames surround the edits on the left and the category, kind and value controls in
  // the middle; moving those controls means moving the frames too.
  QuilToolDrawFrame(dc, 4, 44, 294, 250, 1, kBlack, kWhite);
  QuilToolDrawFrame(dc, 300, 44, 460, 270, 1, kBlack, kWhite);
  EndPaint(main, &ps);
  // Said after EndPaint, so whatever the sink does in response happens with the paint finished.
  if (!Gallery().painted) {
    Gallery().painted = true;
    Say("READY");  // The first paint is done: the window takes input.
  }
}

// Statics and buttons sit on the grey with white text; the rest keep the
// window colours.
LRESULT OnCtlColor(HWND main, WPARAM wparam, LPARAM lparam) {
  // The message packs the kind of control in the high word of lparam.
  const WORD kind = HIWORD(lparam);
  if (kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN) {
    return DefWindowProc(main, WM_CTLCOLOR, wparam, lparam);
  }
  const HDC dc(wparam);
  SetBkColor(dc, kGrey);
  SetTextColor(dc, kWhite);
  // The returned brush fills the control's background, while the background colour set above fills
  // the cells behind its letters. It stays owned by the state and is not made anew for each
  // message.
  return Gallery().control_brush.value();
}

// The picture's bitmap for the state: "GAL_{N,S,F,D}_{1,2}".
void OnDrawItem(const DRAWITEMSTRUCT& item) {
  std::string line = "WM_DRAWITEM " + std::to_string(item.CtlID);
  if ((item.itemAction & ODA_DRAWENTIRE) != 0) line += " ODA_DRAWENTIRE";
  if ((item.itemAction & ODA_SELECT) != 0) line += " ODA_SELECT";
  if ((item.itemAction & ODA_FOCUS) != 0) line += " ODA_FOCUS";
  if ((item.itemState & ODS_SELECTED) != 0) line += " ODS_SELECTED";
  if ((item.itemState & ODS_FOCUS) != 0) line += " ODS_FOCUS";
  if ((item.itemState & ODS_DISABLED) != 0) line += " ODS_DISABLED";
  Say(line);
  // Disabled wins over selected, and selected over focused, since several bits may be set at once.
  // The check picture, selected and focused, gives "GAL_S_1"; the cross is created disabled and so
  // starts as "GAL_D_2".
  const char* state = "N";
  if ((item.itemState & ODS_DISABLED) != 0) {
    state = "D";
  } else if ((item.itemState & ODS_SELECTED) != 0) {
    state = "S";
  } else if ((item.itemState & ODS_FOCUS) != 0) {
    state = "F";
  }
  const std::string name =
      std::string("GAL_") + state + "_" + (item.CtlID == kCheckPicture ? "1" : "2");
  const HBITMAP bitmap = LoadBitmap(Gallery().instance, name.c_str());
  // A picture that cannot be loaded leaves the button undrawn, though its line has already been
  // written.
  if (!bitmap) return;
  QuilToolDrawBitmap(item.hwndItem, bitmap, 0, 3, SRCCOPY);
  // The caller owns a bitmap from LoadBitmap, and one is loaded at every draw, so leaving this out
  // would leak one each time.
  DeleteObject(bitmap);
}

// ------------------------------------------------------------ Commands ----

std::string Selected(HWND list, UINT get_selection, UINT get_text) {
  // The messages are parameters so that the list box and the combo box share this code. Both
  // answer with a negative index when nothing is selected, which becomes an empty string.
  const LRESULT index = SendMessage(list, get_selection, 0, 0);
  if (index < 0) return "";
  // The get-text messages carry no buffer size, so items must stay below 64 characters. The
  // longest that FillControls adds, "Complaint", has 9.
  char text[64] = "";
  SendMessage(list, get_text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// Reports the form as one line. An untouched form gives empty name, oem, description and category,
// then kind=Request type=Software bold=0 output=Ascii value=0. The description is the one
// multi-line field and so goes through OneLine.
void OnSubmit(HWND main) {
  Say("SUBMIT name=" + TextOf(Item(main, kNameEdit)) + " oem=" + TextOf(Item(main, kOemEdit)) +
      " description=" + OneLine(TextOf(Item(main, kDescriptionEdit))) +
      " category=" + Selected(Item(main, kCategoryList), LB_GETCURSEL, LB_GETTEXT) +
      " kind=" + Selected(Item(main, kKindCombo), CB_GETCURSEL, CB_GETLBTEXT) +
      " type=" + (IsDlgButtonChecked(main, kHardwareRadio) ? "Hardware" : "Software") +
      " bold=" + std::to_string(IsDlgButtonChecked(main, kBoldCheck)) +
      " output=" + (IsDlgButtonChecked(main, kDelimitedRadio) ? "Delimited" : "Ascii") +
      " value=" + std::to_string(Gallery().value));
}

void OnDialog(HWND main) {
  const int result = RunOptionsDialog(main);
  // Read once the dialog has returned, so the line shows the options as the dialog left them.
  const Options& o = CurrentOptions();
  Say("DIALOG returned " + std::to_string(result) + " name=" + o.name +
      " kind=" + std::to_string(o.kind) + " remember=" + (o.remember ? "1" : "0"));
  SetFocus(Item(main, kNameEdit));
}

void OnMessage(HWND main) {
  // MB_DEFBUTTON2 makes No the button that Enter presses. The number reported is 6 for IDYES or 7
  // for IDNO.
  const int answer = MessageBox(main, "Keep the gallery's settings?", "Quil Gallery: Question",
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  Say("MESSAGEBOX returned " + std::to_string(answer));
}

void OnHint(HWND main, const char* hint) {
  SetWindowText(Item(main, kStatusLine), hint);
}

// Works in two stages because notification codes mean different things for each class. The edits
// and the list are dealt with and leave first; what remains is treated as a button, where
// BN_CLICKED is 0. A command without a control handle writes no WM_COMMAND line but still runs its
// action.
void OnCommand(HWND main, WORD id, HWND control, WORD code) {
  if (control) Say("WM_COMMAND " + std::to_string(id) + " " + CodeName(control, code));
  switch (id) {
    case kNameEdit:
      if (code == EN_SETFOCUS) OnHint(main, "Type a name (at most 20 characters)");
      return;
    case kDescriptionEdit:
      if (code == EN_SETFOCUS) OnHint(main, "Describe the problem");
      return;
    case kCategoryList:
      if (code == LBN_DBLCLK) {
        const std::string item = Selected(control, LB_GETCURSEL, LB_GETTEXT);
        // A double click copies the category into the OEM edit, replacing what was there.
        SetWindowText(Item(main, kOemEdit), item.c_str());
        Say("LIST " + item);
      }
      return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case kSubmitButton: OnSubmit(main); return;
    case kDialogButton: OnDialog(main); return;
    case kMessageButton: OnMessage(main); return;
    case kPrintButton: OnPrint(main); return;
    case kHelpButton:
      Say(std::string("HELP shown=") +
          (QuilToolShowHelp(kHelpFile, QUILTOOL_HELP_CONTENTS, "") ? "1" : "0"));
      return;
    // Leads through WM_DESTROY to OnDestroy, which posts the quit message that ends the loop.
    case kExitButton: DestroyWindow(main); return;
    case kSoftwareRadio:
    // These two are plain BS_RADIOBUTTON controls, which do not check themselves, so the click has
    // to move the mark here. The Ascii pair is automatic and needs no case.
    case kHardwareRadio: CheckRadioButton(main, kSoftwareRadio, kHardwareRadio, id); return;
  }
}

// Computes the new position from the stored one, then updates the state, the bar and the text
// together. A page right at 95 gives 105, which is clamped to 100. Codes not listed, such as
// SB_ENDSCROLL, change nothing and write no line.
void OnScroll(HWND main, WPARAM code, int thumb) {
  int value = Gallery().value;
  switch (code) {
    case SB_LINELEFT: value -= 1; break;
    case SB_LINERIGHT: value += 1; break;
    case SB_PAGELEFT: value -= 10; break;
    case SB_PAGERIGHT: value += 10; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: value = thumb; break;
    case SB_LEFT: value = 0; break;
    case SB_RIGHT: value = 100; break;
    default: return;
  }
  value = std::clamp(value, 0, 100);
  Gallery().value = value;
  // A scroll bar control does not move its own thumb; without this call it would spring back after
  // each step.
  SetScrollPos(Item(main, kValueScroll), SB_CTL, value, TRUE);
  SetDlgItemText(main, kValueText, ("Value: " + std::to_string(value)).c_str());
  Say("WM_HSCROLL " + std::to_string(code) + " " + std::to_string(value));
}

// The brush is made before the controls, so it is ready when they first ask for their colours.
// Returning -1 makes CreateWindow fail.
LRESULT OnCreate(HWND main) {
  QuilToolAttachWindow(main, 20);
  Gallery().control_brush = CreateSolidBrush(kGrey);
  Gallery().painted = false;
  Gallery().value = 0;
  if (!MakeControls(main)) return -1;
  FillControls(main);
  SetFocus(Item(main, kNameEdit));
  return 0;
}

void OnDestroy(HWND main) {
  QuilToolDetachWindow(main);
  DeleteObject(Gallery().control_brush);
  Gallery().control_brush = nullptr;
  Say("EXIT");
  PostQuitMessage(0);
}

LRESULT WNDPROC_GALLERY(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_CTLCOLOR: return OnCtlColor(hwnd, wparam, lparam);
    case WM_DRAWITEM: OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)); return TRUE;
    // The identifier is in wparam, the control's handle in the low word of lparam and the
    // notification code in the high word.
    case WM_COMMAND: OnCommand(hwnd, wparam, HWND(LOWORD(lparam)), HIWORD(lparam)); return 0;
    case WM_HSCROLL: OnScroll(hwnd, wparam, static_cast<std::int16_t>(LOWORD(lparam))); return 0;
    // Returning 0 keeps the character from DefWindowProc, so the Alt table alone decides what it
    // does when the window itself has the focus.
    case WM_SYSCHAR: RunAltTable(hwnd, wparam); return 0;
    case WM_ENTERIDLE:
      if (Gallery().idle_hook) Gallery().idle_hook(HWND(static_cast<WORD>(lparam)));
      return 0;
    case WM_DESTROY: OnDestroy(hwnd); return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

bool RegisterMainClass(HINSTANCE instance) {
  WNDCLASS existing;
  // The class stays registered after a window closes, so a second Start in the same process finds
  // it here and does not register it twice.
  if (GetClassInfo(instance, kMainClass, &existing)) return true;
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = &WNDPROC_GALLERY;
  // Without these bytes the subclass slots would have nowhere to live.
  wc.cbWndExtra = kWindowExtra;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, "GALLERY");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A brush of its own, not the state's control brush: that one is deleted with each window, while
  // the class lives on.
  wc.hbrBackground = CreateSolidBrush(kGrey);
  wc.lpszClassName = kMainClass;
  return RegisterClass(&wc) != 0;
}

}  // namespace

// Passing an empty function sends the lines back to stdout.
void SetOutput(std::function<void(const std::string&)> sink) {
  Gallery().sink = std::move(sink);
}

void Say(const std::string& line) {
  if (Gallery().sink) {
    Gallery().sink(line);
    return;
  }
  std::fputs((line + "\n").c_str(), stdout);
  // Flushed at each line so that a program reading through a pipe sees it at once and not when the
  // buffer fills.
  std::fflush(stdout);
}

void SetDialogIdleHook(std::function<void(HWND)> hook) {
  Gallery().idle_hook = std::move(hook);
}

// The order is fixed: the resources come before the class, which loads the GALLERY icon, and the
// class before the window. CreateWindow runs OnCreate before it returns, so a non-null result has
// all its controls.
HWND Start(HINSTANCE instance) {
  Gallery().instance = instance;
  RegisterResources(instance);
  if (!RegisterMainClass(instance)) return nullptr;
  return CreateWindow(kMainClass, kTitle,
                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 0, 0,
                      640, 480, nullptr, nullptr, instance, nullptr);
}

int GalleryWinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  Ctl3dRegister(instance);
  Ctl3dAutoSubclass(instance);
  const HWND main = Start(instance);
  if (!main) {
    Ctl3dUnregister(instance);
    return 1;
  }
  // Paints the window now instead of waiting for the loop, which brings the READY line forward.
  UpdateWindow(main);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  Ctl3dUnregister(instance);
  // WM_QUIT ends the loop, and its wParam is the 0 that OnDestroy posted.
  return static_cast<int>(msg.wParam);
}

}  // namespace gallery
