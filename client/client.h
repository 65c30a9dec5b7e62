// The request client (summona): the small program an end user runs to ask
// the support desk for help. It lists the categories of its own catalog
// ("summona.sc" in the current folder), takes who asks and what the problem
// is, sends the request to the desk in the same folder as the request files
// (requests/requests.h) and prints it through the engine's report writer.
//
// Like any outside program it reaches the engine only through quilbase.h,
// the platform through platform.h and the companion through its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "quilbase.h"

namespace summona {

inline constexpr char kModuleName[] = "SUMMONA";
inline constexpr char kMainClass[] = "SUMMONAMainWindow Class";
inline constexpr char kTitle[] = "Summona";
inline constexpr char kCatalogName[] = "summona";
inline constexpr char kCatalogFile[] = "summona.sc";
inline constexpr char kCategoryTable[] = "catagory";
inline constexpr char kHelpFile[] = "summona.hlp";
inline constexpr char kIconName[] = "srvca";

// The main window's controls.
enum ControlId : WORD {
  kProblemEdit = 1,  // Multi-line, at most 249 characters typed.
  kExitButton = 2,
  kSendButton = 3,
  kHelpButton = 4,
  kPrintButton = 5,
  kFromEdit = 6,
  kCategoryEdit = 7,  // The category chosen (or typed).
  kCategoryList = 8,  // The catalog's categories, sorted.
};

// The main window's 22 extra bytes: at 0 the handle of a 2-byte block
// holding the window's brush; at 4, 8 and 12 the previous procedures of the
// subclassed edits, buttons and list box (stored by the companion's
// subclassing, ordinal 105).
inline constexpr int kWindowExtra = 22;
inline constexpr int kBrushBlockOffset = 0;
inline constexpr int kEditSlot = 4;
inline constexpr int kButtonSlot = 8;
inline constexpr int kListSlot = 12;

// What the program holds from start-up to shut-down. The main window
// borrows it through its user-data slot; whoever started the program owns
// it (SummonaWinMain, or a test).
struct Client {
  Client() = default;
  ~Client();  // Ends what the shut-down did not (a window destroyed otherwise).
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  HINSTANCE instance;
  QXUSER user = 0;
  QXTABLE categories = 0;  // 0 when the table did not open: the list stays empty.
  HWND main;
  HICON icon;
  bool registered_3d = false;
};

// Start-up: the window class (once per process), the catalog, the main
// window shown with its class icon. nullptr when the program must end
// (class or window not made, or the catalog not loaded or opened, after
// its message).
std::unique_ptr<Client> StartClient(HINSTANCE instance);
// The program: StartClient, then the message loop. Returns WM_QUIT's code.
int SummonaWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
// Exit and WM_CLOSE: the table closed, the three-dimensional look and the
// session ended, the icon let go, the main window destroyed, the quit
// message posted.
void ShutDown(Client& client);

// The main window (main_window.cc).
LRESULT WNDPROC_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT EDITSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BUTTONSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT LISTSUBCLASS_MAINWINDOW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
Client* ClientOf(HWND main);
// The text of the main window's field `id`, at most `limit` characters of it.
std::string FieldText(HWND main, WORD id, std::size_t limit = SIZE_MAX);

// Send (send.cc): the request files from the window's fields, and a box
// that says what came of it.
void SendRequest(HWND main);

// Print (printout.cc): the request being typed, on one page.
void PrintRequest(HWND main);

// The program's pictures (resources.cc).
void RegisterResources(HINSTANCE instance);

}  // namespace summona
