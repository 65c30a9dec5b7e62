// The catalog viewer: the tables of a catalog in a list box (the engine's
// list-box loader) and the chosen one in the engine's table viewer control,
// on the engine's and the platform's shared libraries as the desk uses
// them. Usage: catalog_viewer <catalog file> [catalog name]; the name
// defaults to the file's name without its extension. It writes what it
// hears, one line each ("READY {table}", "TABLE {table}", "SELECT {row
// reference}", "OPEN {row reference}"), so that a person or a test can
// follow it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "quilbase.h"

namespace {

constexpr char kModuleName[] = "CATVIEW";
constexpr char kClassName[] = "CATVIEWMainWindow Class";
constexpr WORD kTableList = 101;
constexpr WORD kViewer = 102;
constexpr WORD kStatus = 103;
constexpr int kMargin = 8;
constexpr int kListWidth = 140;
constexpr int kStatusHeight = 20;

std::string g_catalog_file;
std::string g_catalog_name;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// What the window keeps between messages. Made in WM_CREATE, owned by the
// window through its user-data slot, destroyed in WM_NCDESTROY.
struct State {
  HWND list;
  HWND viewer;
  HWND status;
  HFONT font;
  QXUSER user = 0;
  QXTABLE table = 0;
};

State* StateOf(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

void SetStatus(const State& state, const std::string& text) {
  SetWindowText(state.status, text.c_str());
}

// The text of a loaded cell of the viewer.
std::string CellText(HWND viewer, LPARAM cell) {
  const LRESULT length = SendMessage(viewer, TBV_GETCELLLENGTH, 0, cell);
  if (length <= 0) return {};
  HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(length));
  SendMessage(viewer, TBV_GETCELLTEXT, block.value(), cell);
  std::string text(static_cast<const char*>(GlobalLock(block)));
  GlobalUnlock(block);
  GlobalFree(block);
  return text;
}

// Shows the table named `name`: a new handle in the viewer, then the old
// one closed (the viewer never closes a table).
void ShowTable(State& state, const std::string& name) {
  const QXTABLE table = DB_OPENTABLE(state.user, name.c_str());
  if (table == 0) return;
  SendMessage(state.viewer, TBV_ATTACH, 0, MAKELPARAM(state.user, table));
  SendMessage(state.viewer, TBV_ARRANGE, 0, 0);
  SendMessage(state.viewer, TBV_LOADNEXT, 0, 0);
  if (state.table != 0) DB_CLOSETABLE(state.user, state.table);
  state.table = table;
  SetStatus(state,
            "Table " + name + ": " + std::to_string(DB_NUMCOLUMNS(state.user, table)) + " columns");
  Say("TABLE " + name);
}

std::string SelectedTable(const State& state) {
  const int16_t length = DB_GETLBITEMLENGTH(state.list, -1, 0);
  if (length <= 0) return {};
  std::string name(static_cast<std::size_t>(length) + 1, '\0');
  DB_GETLBITEM(state.list, -1, 0, name.data());
  name.resize(name.find('\0'));
  return name;
}

void Layout(const State& state, int width, int height) {
  const int body = std::max(0, height - 3 * kMargin - kStatusHeight);
  MoveWindow(state.list, kMargin, kMargin, kListWidth, body, TRUE);
  MoveWindow(state.viewer, 2 * kMargin + kListWidth, kMargin,
             std::max(0, width - 3 * kMargin - kListWidth), body, TRUE);
  MoveWindow(state.status, kMargin, height - kMargin - kStatusHeight,
             std::max(0, width - 2 * kMargin), kStatusHeight, TRUE);
}

HWND Child(HWND parent, const char* window_class, DWORD style, WORD id) {
  return CreateWindow(window_class, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                      HMENU(id), nullptr, nullptr);
}

LRESULT OnCreate(HWND hwnd) {
  auto state = std::make_unique<State>();
  state->list =
      Child(hwnd, "LISTBOX", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, kTableList);
  state->viewer = Child(hwnd, QX_TABLE_CLASS,
                        WS_BORDER | WS_TABSTOP | QXTBS_RAISEDTITLES | QXTBS_GRIDLINES, kViewer);
  state->status = Child(hwnd, "STATIC", SS_LEFT, kStatus);
  if (!state->list || !state->viewer || !state->status) return -1;
  state->font =
      CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  for (HWND control : {state->list, state->viewer, state->status})
    SendMessage(control, WM_SETFONT, state->font.value(), 0);
  state->user = DB_INIT("CATVIEW", 0);
  if (state->user == 0) return -1;
  if (DB_LOADCATALOG(state->user, g_catalog_name.c_str(), g_catalog_file.c_str()) != 1 ||
      DB_OPENCATALOG(state->user, g_catalog_name.c_str()) != 1) {
    DB_EXIT(state->user);
    return -1;
  }
  State* owned_by_window = state.release();  // WM_NCDESTROY takes it back.
  SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned_by_window));
  RECT client;
  GetClientRect(hwnd, &client);
  Layout(*owned_by_window, client.right, client.bottom);
  DB_LOADLISTBOX_TABLES(g_catalog_name.c_str(), owned_by_window->list);
  SendMessage(owned_by_window->list, LB_SETCURSEL, 0, 0);
  const std::string first = SelectedTable(*owned_by_window);
  if (!first.empty()) ShowTable(*owned_by_window, first);
  Say("READY " + first);
  return 0;
}

// The table's cursor follows the selection (TBV_SYNCCURSOR); the row is
// named by its reference.
void OnViewerNotice(State& state, WORD code) {
  const LRESULT selection = SendMessage(state.viewer, TBV_GETSELECTION, 0, 0);
  if (selection == -1 || SendMessage(state.viewer, TBV_SYNCCURSOR, 0, 0) != 0) return;
  std::string reference(static_cast<std::size_t>(DB_GETREFSIZE(state.user, state.table)), '\0');
  DB_MAKEROWREF(state.user, state.table, reference.data());
  reference.resize(reference.find('\0'));
  const std::string first = CellText(state.viewer, MAKELPARAM(LOWORD(selection), 0));
  SetStatus(state, "Row " + reference + ": " + first);
  Say((code == QXTBN_DBLCLK ? "OPEN " : "SELECT ") + reference);
}

void OnCommand(State& state, WORD id, WORD code) {
  if (id == kTableList && code == LBN_SELCHANGE) ShowTable(state, SelectedTable(state));
  if (id == kViewer) OnViewerNotice(state, code);
}

void OnDestroy(State& state) {
  if (state.table != 0) DB_CLOSETABLE(state.user, state.table);
  DB_EXIT(state.user);
  PostQuitMessage(0);
}

LRESULT WNDPROC_CATVIEW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  State* state = StateOf(hwnd);
  if (state == nullptr && message != WM_CREATE) {
    return DefWindowProc(hwnd, message, wparam, lparam);  // Before WM_CREATE or after WM_NCDESTROY.
  }
  switch (message) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_SIZE: Layout(*state, LOWORD(lparam), HIWORD(lparam)); return 0;
    case WM_SETFOCUS: SetFocus(state->viewer); return 0;
    case WM_COMMAND: OnCommand(*state, wparam, HIWORD(lparam)); return 0;
    case WM_DESTROY: OnDestroy(*state); return 0;
    case WM_NCDESTROY: {
      std::unique_ptr<State> owned(state);  // Back from the window; freed at the brace.
      DeleteObject(owned->font);
      SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
      return DefWindowProc(hwnd, message, wparam, lparam);
    }
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

int CatalogViewerMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                      int show) {
  WNDCLASS window_class;
  window_class.lpfnWndProc = &WNDPROC_CATVIEW;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = kClassName;
  if (RegisterClass(&window_class) == 0) return 1;
  const std::string title = "Quil Catalog Viewer - " + g_catalog_file;
  HWND main = CreateWindow(kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, 760, 420, nullptr, nullptr, instance, nullptr);
  if (!main) {
    std::fprintf(stderr, "catalog_viewer: cannot open the catalog \"%s\"\n",
                 g_catalog_file.c_str());
    return 1;
  }
  ShowWindow(main, show);
  UpdateWindow(main);
  SetFocus(main);  // And so to the viewer (WM_SETFOCUS).
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: catalog_viewer <catalog file> [catalog name]\n");
    return 2;
  }
  g_catalog_file = argv[1];
  if (argc > 2) {
    g_catalog_name = argv[2];
  } else {
    const std::string base = g_catalog_file.substr(g_catalog_file.find_last_of("/\\") + 1);
    g_catalog_name = base.substr(0, base.find('.'));
  }
  return RunProgram(argc, argv, kModuleName, &CatalogViewerMain);
}
