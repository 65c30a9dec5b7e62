// The help window (ordinal 43): a program's help file read into topics, the
// topics listed on the left, the chosen one's text on the right, and a
// keyword to look up below. One window for the process; a new call shows
// its topic in the window that is open. Its keys: Tab moves through the
// controls, Alt and an underlined letter presses that button (or, for the
// keyword's label, moves to the keyword), and Esc closes the window. Closed,
// it gives the focus back to the window that had it when help was asked
// for.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "companion/help_file.h"
#include "platform/platform.h"

namespace {

constexpr char kHelpClass[] = "QuilTool Help";
constexpr int kMargin = 8;
constexpr int kListWidth = 150;
constexpr int kRowHeight = 24;

enum ControlId : WORD {
  kTopics = 1,
  kText = 2,
  kKeyword = 3,
  kFind = 4,
  kContents = 5,
  kClose = 6,
  kStatus = 7,
  kKeywordLabel = 8,
};

// Sent to the help window by its key hook: act on the control `wParam` as
// its mnemonic asks.
constexpr UINT kMnemonicMessage = WM_USER + 0x51;

// The controls whose captions underline a letter, and what the letter does:
// press the control, or move the focus to `focus`.
struct MnemonicControl {
  WORD id;
  WORD focus;  // 0: the control is a button, pressed.
};
constexpr MnemonicControl kMnemonicControls[] = {
    {kKeywordLabel, kKeyword}, {kFind, 0}, {kContents, 0}, {kClose, 0}};

struct Help {
  HWND window;
  HHOOK keys;
  HWND return_focus;  // Had the focus before the help window took it.
  std::string file;
  std::vector<quiltool::HelpTopic> topics;
};

Help& State() {
  static Help help;
  return help;
}

HWND Item(WORD id) {
  return GetDlgItem(State().window, id);
}

// Succeeds only when the whole file arrives: a short read is a failure, and so is a size of
// 16777216 bytes (2^24) or more. Once opened, the file is closed on every path.
bool ReadWhole(const std::string& path, std::string* bytes) {
  HFILE file;
  if (FileOpen(path, OF_READ, &file) != kDosOk) return false;
  std::uint64_t size = 0;
  bool ok = FileSize(file, &size) == kDosOk && size < (std::uint64_t{1} << 24);
  if (ok) {
    bytes->assign(size, '\0');
    std::uint32_t done = 0;
    ok = FileRead(file, bytes->data(), static_cast<std::uint32_t>(size), &done) == kDosOk &&
         done == size;
  }
  FileClose(file);
  return ok;
}

// The file as named (relative names from the current directory), or else
// beside the program.
bool ReadHelpFile(const std::string& name, std::string* bytes) {
  if (ReadWhole(name, bytes)) return true;
  char program[512];
  if (GetModuleFileName(nullptr, program, sizeof program) == 0) return false;
  std::string beside(program);
  const std::size_t slash = beside.find_last_of("/\\");
  if (slash == std::string::npos) return false;
  const std::size_t base = name.find_last_of("/\\");
  // Only the last part of the name is kept: "docs/app.hlp" with the program "/opt/quil/app" gives
  // "/opt/quil/app.hlp".
  beside = beside.substr(0, slash + 1) + (base == std::string::npos ? name : name.substr(base + 1));
  return ReadWhole(beside, bytes);
}

// The letter a caption underlines ("&x"; "&&" is an ampersand), lower
// case, or 0.
char MnemonicOf(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    }
    ++i;
  }
  return 0;
}

std::string CaptionOf(HWND hwnd) {
  char text[64] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

bool InHelpWindow(HWND hwnd) {
  const HWND help = State().window;
  for (HWND at = hwnd; at; at = GetParent(at)) {
    if (at == help) return true;
  }
  return false;
}

// The help window's keys, seen before the control with the focus gets
// them (whatever that control does with keys): Esc becomes WM_CLOSE, and
// an Alt+letter one of the captions underlines becomes kMnemonicMessage,
// both to the help window. Other keys go on as they came; an Alt+letter
// nothing underlines beeps there as anywhere.
LRESULT HelpKeys(int code, WPARAM remove, LPARAM lparam) {
  auto* msg = reinterpret_cast<MSG*>(lparam);
  if (code == HC_ACTION && (remove & PM_REMOVE) != 0 && msg != nullptr &&
      IsWindow(State().window) && InHelpWindow(msg->hwnd)) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
      *msg = MSG{State().window, WM_CLOSE, 0, 0, msg->time, msg->pt};
    } else if (msg->message == WM_SYSCHAR) {
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(msg->wParam)));
      for (const MnemonicControl& control : kMnemonicControls) {
        if (MnemonicOf(CaptionOf(Item(control.id))) != letter) continue;
        *msg = MSG{State().window, kMnemonicMessage, control.id, 0, msg->time, msg->pt};
        break;
      }
    }
  }
  return CallNextHookEx(State().keys, code, remove, lparam);
}

void OnMnemonic(WORD id) {
  for (const MnemonicControl& control : kMnemonicControls) {
    if (control.id != id) continue;
    if (control.focus != 0) {
      SetFocus(Item(control.focus));
    } else {
      SendMessage(Item(id), BM_CLICK, 0, 0);
    }
  }
}

void SetStatus(const std::string& text) {
  SetWindowText(Item(kStatus), text.c_str());
}

// Brings text, list selection and caption to the same topic. An index past the end changes
// nothing. Setting the selection by message sends no LBN_SELCHANGE, so this does not come back
// through OnCommand.
void ShowTopic(std::size_t index) {
  const Help& help = State();
  if (index >= help.topics.size()) return;
  SetWindowText(Item(kText), help.topics[index].text.c_str());
  SendMessage(Item(kTopics), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  const std::string caption = "Help - " + help.topics[index].title;
  SetWindowText(help.window, caption.c_str());
}

void FindKeyword(const std::string& keyword) {
  if (const std::optional<std::size_t> index = quiltool::FindHelpTopic(State().topics, keyword)) {
    ShowTopic(*index);
    SetStatus("");
    return;
  }
  // The first topic is shown before the status is set, so the user sees the contents together with
  // the reason.
  ShowTopic(0);
  SetStatus("No topic for the keyword \"" + keyword + "\".");
}

void OnFind() {
  char keyword[128] = "";
  GetWindowText(Item(kKeyword), keyword, sizeof keyword);
  FindKeyword(keyword);
}

// The size here is a placeholder, as Layout places the controls. For a child window the menu
// argument carries the control's id, which GetDlgItem later finds.
HWND Child(HWND parent, const char* cls, const char* text, DWORD style, WORD id) {
  return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent, HMENU(id),
                      GetModuleHandle("QUILTOOL"), nullptr);
}

// Two rows are kept free at the bottom, for the keyword controls and the status line. In a client
// area of 500 by 350, `bottom` is 350 - 8 - 48 = 294, the text starts at x = 166 and is 326 wide,
// and the status line ends at 342, one margin above the edge.
void Layout(HWND window) {
  RECT c;
  GetClientRect(window, &c);
  const int bottom = c.bottom - kMargin - 2 * kRowHeight;
  const int text_left = kMargin + kListWidth + kMargin;
  MoveWindow(Item(kTopics), kMargin, kMargin, kListWidth, bottom - kMargin, TRUE);
  MoveWindow(Item(kText), text_left, kMargin, c.right - text_left - kMargin, bottom - kMargin,
             TRUE);
  const int row = bottom + 4;
  MoveWindow(Item(kKeywordLabel), kMargin, row + 4, 64, 18, TRUE);
  MoveWindow(Item(kKeyword), kMargin + 66, row, 150, 22, TRUE);
  MoveWindow(Item(kFind), kMargin + 222, row, 60, kRowHeight, TRUE);
  MoveWindow(Item(kContents), kMargin + 288, row, 80, kRowHeight, TRUE);
  MoveWindow(Item(kClose), c.right - kMargin - 60, row, 60, kRowHeight, TRUE);
  MoveWindow(Item(kStatus), kMargin, row + kRowHeight + 2, c.right - 2 * kMargin, 18, TRUE);
}

void OnCreate(HWND window) {
  State().window = window;
  State().keys = SetWindowsHookEx(WH_GETMESSAGE, &HelpKeys, nullptr, nullptr);
  QuilToolAttachWindow(window, 6);
  const HWND controls[] = {
      Child(window, "LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kTopics),
      Child(window, "EDIT", "",
            WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, kText),
      Child(window, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, kKeyword),
      Child(window, "BUTTON", "&Find", BS_PUSHBUTTON, kFind),
      Child(window, "BUTTON", "&Contents", BS_PUSHBUTTON, kContents),
      Child(window, "BUTTON", "C&lose", BS_PUSHBUTTON, kClose),
  };
  for (int i = 0; i < 6; ++i)
    QuilToolNumberControl(controls[i], static_cast<int16_t>(i + 1));
  Child(window, "STATIC", "", SS_LEFT | SS_NOPREFIX, kStatus);
  Child(window, "STATIC", "&Keyword:", SS_LEFT, kKeywordLabel);
  Layout(window);
}

void OnCommand(HWND window, WORD id, WORD code) {
  switch (id) {
    case kTopics:
      if (code == LBN_SELCHANGE) {
        const LRESULT index = SendMessage(Item(kTopics), LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives a negative value when nothing is selected.
        if (index >= 0) ShowTopic(static_cast<std::size_t>(index));
      }
      return;
    case kFind:
      if (code == BN_CLICKED) OnFind();
      return;
    case kContents:
      if (code == BN_CLICKED) ShowTopic(0);
      return;
    case kClose:
      if (code == BN_CLICKED) DestroyWindow(window);
      return;
  }
}

LRESULT HelpProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: OnCreate(hwnd); return 0;
    case WM_SIZE: Layout(hwnd); return 0;
    case WM_COMMAND: OnCommand(hwnd, wparam, HIWORD(lparam)); return 0;
    case kMnemonicMessage: OnMnemonic(wparam); return 0;
    case WM_DESTROY: {
      QuilToolDetachWindow(hwnd);
      if (State().keys) UnhookWindowsHookEx(State().keys);
      const HWND back = State().return_focus;
      State() = Help{};
      // Before the window's controls go, so that the focus does not fall
      // to whatever window comes next.
      if (IsWindow(back) && IsWindowVisible(back) && IsWindowEnabled(back)) SetFocus(back);
      return 0;
    }
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// CreateWindow runs OnCreate before it returns, so on success State().window and the controls are
// ready for use.
bool EnsureWindow() {
  if (IsWindow(State().window)) return true;
  // The class is registered once per process, and the result is remembered: a failed registration
  // is not tried again.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &HelpProc;
    wc.hInstance = RegisterModule("QUILTOOL");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one in place of a real brush.
    wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kHelpClass;
    return RegisterClass(&wc) != 0;
  }();
  if (!registered) return false;
  return CreateWindow(kHelpClass, "Help", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0, 520,
                      380, nullptr, nullptr, GetModuleHandle("QUILTOOL"), nullptr) != nullptr;
}

// Loads `file` into the window (once per file).
bool Load(const std::string& file) {
  // While the window stays open, a repeated call with the same name skips reading, so changes to
  // the file on disk are not picked up.
  if (IsWindow(State().window) && State().file == file) return true;
  std::string bytes;
  if (!ReadHelpFile(file, &bytes)) {
    MessageBox(nullptr, ("Cannot open the help file \"" + file + "\".").c_str(), "Help",
               MB_OK | MB_ICONSTOP);
    return false;
  }
  std::vector<quiltool::HelpTopic> topics = quiltool::ParseHelp(bytes);
  if (topics.empty())
    topics.push_back(quiltool::HelpTopic{"Contents", {}, "(This file is empty.)"});
  // The window comes only after reading and parsing, so an unreadable file opens none and leaves
  // the topics already shown untouched.
  if (!EnsureWindow()) return false;
  Help& help = State();
  help.file = file;
  help.topics = std::move(topics);
  const HWND list = Item(kTopics);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const quiltool::HelpTopic& topic : help.topics) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(topic.title.c_str()));
  }
  return true;
}

}  // namespace

BOOL QuilToolShowHelp(const char* help_file, uint16_t command, const char* data) {
  if (command == QUILTOOL_HELP_QUIT) {
    if (IsWindow(State().window)) DestroyWindow(State().window);
    return TRUE;
  }
  if (help_file == nullptr || !Load(help_file)) return FALSE;
  SetStatus("");
  switch (command) {
    case QUILTOOL_HELP_KEY: FindKeyword(data == nullptr ? "" : data); break;
    case QUILTOOL_HELP_CONTEXT: {
      const long number = data == nullptr ? 0 : std::strtol(data, nullptr, 10);
      ShowTopic(number > 0 ? static_cast<std::size_t>(number - 1) : 0);
      break;
    }
    default: ShowTopic(0); break;
  }
  const HWND focus = GetFocus();
  if (focus && focus != State().window && GetParent(focus) != State().window) {
    State().return_focus = focus;
  }
  SetFocus(Item(kTopics));
  return TRUE;
}

HWND QuilToolHelpWindow(void) {
  return IsWindow(State().window) ? State().window : HWND();
}
