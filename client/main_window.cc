// The request client's main window: the problem, From and category fields,
// the category list, the Exit, Send, Print and Help buttons, the painted
// labels and shadowed title, the Alt+letter table run by the window and by
// every subclassed control, and the commands.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "client/client.h"
#include "client/messages.h"
#include "companion/companion.h"

namespace summona {
namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr int kProblemLimit = 249;

HWND Item(HWND main, WORD id) {
  return GetDlgItem(main, id);
}

void Press(HWND main, WORD id) {
  QuilToolPressButton(Item(main, id), 0, 0);
}

// ---------------------------------------------------------------- Keys ----

// By the upper-cased character: a letter focuses its field or presses its
// button (companion ordinal 109); any other focuses the problem.
void RunAltTable(HWND main, WPARAM character) {
  switch (std::toupper(static_cast<unsigned char>(character))) {
    case 'C': SetFocus(Item(main, kCategoryList)); return;
    case 'E': Press(main, kExitButton); return;
    case 'F': SetFocus(Item(main, kFromEdit)); return;
    case 'H': Press(main, kHelpButton); return;
    case 'P': Press(main, kPrintButton); return;
    case 'S': Press(main, kSendButton); return;
  }
  SetFocus(Item(main, kProblemEdit));
}

// Every subclassed control runs the Alt table on WM_SYSCHAR, then passes the
// message on to its previous procedure, kept in the parent's extra bytes --
// unless the table ended the program (Exit), which destroyed the control.
LRESULT Subclassed(int slot, HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND main = GetParent(control);
  const LONG previous = GetWindowLong(main, slot);
  if (message == WM_SYSCHAR) {
    RunAltTable(main, wparam);
    if (!IsWindow(control)) return 0;
  }
  return CallWindowProc(previous, control, message, wparam, lparam);
}

// ------------------------------------------------------------- Controls ----

struct ControlSpec {
  WORD id;
  const char* cls;
  const char* text;
  DWORD style;
  int x, y, width, height;
  int tab;  // The place in the Tab order (companion ordinal 121).
  int slot;
};

constexpr DWORD kButton = BS_PUSHBUTTON | WS_GROUP;
constexpr ControlSpec kControls[] = {
    {kProblemEdit, "EDIT", "", ES_MULTILINE | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 21, 141, 357,
     111, 8, kEditSlot},
    {kExitButton, "BUTTON", "&Exit", kButton, 3, 3, 50, 27, 1, kButtonSlot},
    {kSendButton, "BUTTON", "&Send", kButton, 52, 3, 50, 27, 2, kButtonSlot},
    {kHelpButton, "BUTTON", "&Help", kButton, 152, 3, 50, 27, 4, kButtonSlot},
    {kPrintButton, "BUTTON", "&Print", kButton, 102, 3, 50, 27, 3, kButtonSlot},
    {kFromEdit, "EDIT", "", WS_BORDER, 65, 45, 141, 24, 5, kEditSlot},
    {kCategoryEdit, "EDIT", "", WS_BORDER, 65, 78, 141, 24, 7, kEditSlot},
    {kCategoryList, "LISTBOX", "", LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_VSCROLL, 232, 54, 143, 67,
     6, kListSlot},
};

WNDPROC SubclassFor(int slot) {
  switch (slot) {
    case kEditSlot: return &EDITSUBCLASS_MAINWINDOW;
    case kButtonSlot: return &BUTTONSUBCLASS_MAINWINDOW;
  }
  return &LISTSUBCLASS_MAINWINDOW;
}

bool MakeControls(HWND main, HINSTANCE instance) {
  for (const ControlSpec& c : kControls) {
    const HWND control =
        CreateWindow(c.cls, c.text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | c.style, c.x, c.y,
                     c.width, c.height, main, HMENU(c.id), instance, nullptr);
    if (!control) return false;
    QuilToolNumberControl(control, static_cast<std::int16_t>(c.tab));
    QuilToolSubclassControl(main, control, SubclassFor(c.slot), static_cast<std::int16_t>(c.slot));
  }
  return true;
}

// --------------------------------------------------------------- Brush ----

// The window's brush, in the 2-byte block whose handle the extra bytes hold
// at offset 0.
HBRUSH WindowBrush(HWND main) {
  const HGLOBAL block(GetWindowWord(main, kBrushBlockOffset));
  const auto* word = static_cast<const std::uint16_t*>(GlobalLock(block));
  if (word == nullptr) return nullptr;
  const HBRUSH brush(*word);
  GlobalUnlock(block);
  return brush;
}

void SetWindowBrush(HWND main, HBRUSH brush) {
  const HGLOBAL block(GetWindowWord(main, kBrushBlockOffset));
  auto* word = static_cast<std::uint16_t*>(GlobalLock(block));
  if (word == nullptr) return;
  *word = brush.value();
  GlobalUnlock(block);
}

// --------------------------------------------------------------- Paint ----

// The labels may run past their boxes in a wider font than the one they
// were measured for.
void Label(HDC dc, const char* text, RECT r, UINT format = DT_NOCLIP) {
  DrawText(dc, text, -1, &r, format);
}

void OnPaint(HWND main) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(main, &ps);
  if (!dc) {
    MessageBeep(0);
    MessageBox(main, msg::kNoDeviceContext, msg::kWindowCaption, MB_OK);
    return;
  }
  QuilToolPaintBackground(main, dc, 2, 33);
  SetTextColor(dc, kWhite);
  SetBkMode(dc, TRANSPARENT);
  Label(dc, msg::kProblemLabel, RECT{22, 118, 154, 138});
  Label(dc, msg::kFromLabel, RECT{18, 48, 65, 68});
  Label(dc, msg::kCategoryLabel, RECT{230, 34, 289, 55});
  // The title twice, black and then cyan a little to the right: a shadow.
  const HFONT title = QuilToolCreateFont(-24, 700, 1, 0, 0, 0, 1, 2, 34, "MS Sans Serif");
  const HFONT previous = SelectObject(dc, title);
  SetTextColor(dc, kBlack);
  Label(dc, kTitle, RECT{245, 3, 367, 31}, DT_WORDBREAK | DT_NOCLIP);
  SetTextColor(dc, kCyan);
  Label(dc, kTitle, RECT{249, 3, 371, 31}, DT_WORDBREAK | DT_NOCLIP);
  SelectObject(dc, previous);
  DeleteObject(title);
  EndPaint(main, &ps);
}

// Buttons sit on the window's grey; everything else keeps its colours.
LRESULT OnCtlColor(HWND main, WPARAM wparam, LPARAM lparam) {
  if (HIWORD(lparam) != CTLCOLOR_BTN) return DefWindowProc(main, WM_CTLCOLOR, wparam, lparam);
  const HDC dc(wparam);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return WindowBrush(main).value();
}

// ------------------------------------------------------------ Commands ----

// A double click on a category copies it into the category field.
void CopyChosenCategory(HWND main) {
  const HWND list = Item(main, kCategoryList);
  const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  SetWindowText(Item(main, kCategoryEdit), text.c_str());
}

void OnCommand(HWND main, Client& client, WORD id, WORD code) {
  if (id == kCategoryList) {
    if (code == LBN_DBLCLK) CopyChosenCategory(main);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case kExitButton: ShutDown(client); return;
    case kSendButton: SendRequest(main); return;
    case kHelpButton: QuilToolShowHelp(kHelpFile, QUILTOOL_HELP_CONTENTS, ""); return;
    case kPrintButton: PrintRequest(main); return;
  }
}

// ----------------------------------------------------------- Lifecycle ----

// The brush block, and the program's state from CreateWindow's parameter.
LRESULT OnNcCreate(HWND main, WPARAM wparam, LPARAM lparam) {
  const HGLOBAL block = GlobalAlloc(GHND, 2);
  if (!block) {
    MessageBeep(0);
    MessageBox(nullptr, msg::kOutOfMemory, msg::kWindowCaption, MB_OK);
    return FALSE;
  }
  SetWindowWord(main, kBrushBlockOffset, block.value());
  const auto* create = reinterpret_cast<const CREATESTRUCT*>(lparam);
  SetWindowLongPtr(main, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  return DefWindowProc(main, WM_NCCREATE, wparam, lparam);
}

LRESULT OnCreate(HWND main, Client& client) {
  QuilToolAttachWindow(main, 20);
  const HBRUSH brush = CreateSolidBrush(kGrey);
  SetClassWord(main, GCW_HBRBACKGROUND, brush.value());
  SetWindowBrush(main, brush);
  if (!MakeControls(main, client.instance)) return -1;
  SendMessage(Item(main, kProblemEdit), EM_LIMITTEXT, kProblemLimit, 0);
  // Without the table (or a session) the list stays empty: the request can
  // still be sent.
  if (client.user != 0 && client.categories != 0) {
    DB_TABLETOLISTBOX(client.user, client.categories, Item(main, kCategoryList), "", 1);
  }
  SetFocus(Item(main, kProblemEdit));
  return 0;
}

void OnDestroy(HWND main) {
  DeleteObject(WindowBrush(main));
  PostQuitMessage(0);
  QuilToolDetachWindow(main);
}

LRESULT OnNcDestroy(HWND main, WPARAM wparam, LPARAM lparam) {
  GlobalFree(HGLOBAL(GetWindowWord(main, kBrushBlockOffset)));
  SetWindowWord(main, kBrushBlockOffset, 0);
  SetWindowLongPtr(main, GWLP_USERDATA, 0);
  return DefWindowProc(main, WM_NCDESTROY, wparam, lparam);
}

}  // namespace

Client* ClientOf(HWND main) {
  return reinterpret_cast<Client*>(GetWindowLongPtr(main, GWLP_USERDATA));
}

std::string FieldText(HWND main, WORD id, std::size_t limit) {
  const HWND field = GetDlgItem(main, id);
  const std::size_t length = std::min(limit, static_cast<std::size_t>(GetWindowTextLength(field)));
  std::string text(length + 1, '\0');
  const int got = GetWindowText(field, text.data(), static_cast<int>(length + 1));
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

LRESULT WNDPROC_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) return OnNcCreate(hwnd, wparam, lparam);
  Client* client = ClientOf(hwnd);
  if (client == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE: return OnCreate(hwnd, *client);
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_CTLCOLOR: return OnCtlColor(hwnd, wparam, lparam);
    case WM_SYSCHAR: RunAltTable(hwnd, wparam); return 0;
    case WM_COMMAND: OnCommand(hwnd, *client, LOWORD(wparam), HIWORD(lparam)); return 0;
    // The shut-down has destroyed the window: nothing is left to pass the
    // message on to.
    case WM_CLOSE: ShutDown(*client); return 0;
    case WM_DESTROY: OnDestroy(hwnd); return 0;
    case WM_NCDESTROY: return OnNcDestroy(hwnd, wparam, lparam);
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT EDITSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Subclassed(kEditSlot, hwnd, message, wparam, lparam);
}

LRESULT BUTTONSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Subclassed(kButtonSlot, hwnd, message, wparam, lparam);
}

LRESULT LISTSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Subclassed(kListSlot, hwnd, message, wparam, lparam);
}

}  // namespace summona
