// The desk's start and end: the window classes, the engine session with the
// catalog "srvca11" of the current directory and its tables, the main
// window and the message loop; and the shut-down that packs the tables and
// ends the session.
#include <cstdint>
#include <string>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

struct ClassSpec {
  const char* name;
  WNDPROC procedure;
};
constexpr ClassSpec kClasses[] = {
    {kEquipmentClass, &WNDPROC_MACHINE_LIST},
    {kContactsClass, &WNDPROC_CONTACTS},
    {kHistoryClass, &WNDPROC_HISTORY},
    {kMainClass, &WNDPROC_MAINWINDOW},
};

// Seconds since 1 January 1970 of the platform clock's local time (the
// virtual one in tests, so that a test's user id does not depend on when it
// runs).
std::int64_t ClockSeconds() {
  const LocalDateTime now = GetLocalDateTime();
  const std::int64_t y = now.month <= 2 ? now.year - 1 : now.year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t day_of_year =
      (153 * (now.month > 2 ? now.month - 3 : now.month + 9) + 2) / 5 + now.day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const std::int64_t days = era * 146097 + day_of_era - 719468;
  return ((days * 24 + now.hour) * 60 + now.minute) * 60 + now.second;
}

// The engine user id: a number from 0 to 103 drawn from a generator seeded
// with the clock, so that copies of the desk started at different times
// have different sessions.
std::string DrawUserId() {
  SeedRandom15(static_cast<UINT>(ClockSeconds()));
  const std::int32_t drawn = Random15();
  return std::to_string(drawn * 104 / 32768);
}

// The failure of a start-up step: its box, and the program ends.
bool StartupFailed(const char* message) {
  Desk& desk = TheDesk();
  MessageBox(nullptr, message, msg::kStartupError, MB_OK);
  Ctl3dUnregister(desk.instance);
  if (desk.user != 0) DB_EXIT(desk.user);
  desk.user = 0;
  PostQuitMessage(0);
  return false;
}

// The tables the desk cannot run without, in the order they are opened.
struct RequiredTable {
  const char* name;
  QXTABLE Desk::*handle;
  const char* failure;
};
constexpr RequiredTable kRequiredTables[] = {
    {"srvca", &Desk::requests, msg::kCouldNotOpenServica},
    {"sware", &Desk::sware, msg::kCouldNotOpenSoftware},
    {"hware", &Desk::hware, msg::kCouldNotOpenHardware},
    {"contact", &Desk::contact, msg::kCouldNotOpenContact},
    {"equip", &Desk::equip, msg::kCouldNotOpenEquipment},
};

// True when another program has the catalog open, so that packing its
// tables (which rewrites their files under the other program) must wait for
// an exit that finds the desk alone. When that cannot be told, nothing is
// packed: the rows marked deleted stay hidden until a later pack.
bool CatalogInUseElsewhere() {
  int16_t in_use = 1;
  if (QUIL_CATALOGINUSEBYOTHERS(TheDesk().user, kCatalogName, &in_use) == 0) return true;
  return in_use != 0;
}

}  // namespace

bool RegisterClasses(HINSTANCE instance) {
  for (const ClassSpec& spec : kClasses) {
    WNDCLASS existing;
    if (GetClassInfo(instance, spec.name, &existing)) continue;  // A host started the desk before.
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = spec.procedure;
    wc.cbWndExtra = kWindowExtra;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
    wc.lpszMenuName = "";
    wc.lpszClassName = spec.name;
    if (RegisterClass(&wc) == 0) return false;
  }
  return true;
}

bool OpenDatabase() {
  Desk& desk = TheDesk();
  std::string directory;
  GetCurrentDir(&directory);  // Ends in "/".
  const std::string catalog_path = directory + kCatalogFile;
  Ctl3dRegister(desk.instance);
  Ctl3dAutoSubclass(desk.instance);
  desk.user = DB_INIT(DrawUserId().c_str(), 0);
  if (desk.user == 0) {
    QuilToolStartupRefused(nullptr);
    Ctl3dUnregister(desk.instance);
    return false;
  }
  if (DB_LOADCATALOG(desk.user, kCatalogName, catalog_path.c_str()) == 0)
    return StartupFailed(msg::kCouldNotLoadCatalog);
  if (DB_OPENCATALOG(desk.user, kCatalogName) == 0) return StartupFailed(msg::kCouldNotOpenCatalog);
  for (const RequiredTable& table : kRequiredTables) {
    desk.*table.handle = DB_OPENTABLE(desk.user, table.name);
    if (desk.*table.handle == 0) return StartupFailed(table.failure);
  }
  desk.history = DB_OPENTABLE(desk.user, "history");
  if (desk.history == 0) MessageBox(nullptr, msg::kCouldNotOpenHistory, msg::kStartupError, MB_OK);
  desk.later = DB_OPENTABLE(desk.user, "later");
  if (desk.later == 0) MessageBox(nullptr, msg::kCouldNotOpenAnswer, msg::kStartupError, MB_OK);
  return true;
}

HWND StartDesk(HINSTANCE instance) {
  Desk& desk = TheDesk();
  const HBRUSH main_class_brush = desk.main_class_brush;
  const HBRUSH list_class_brush = desk.list_class_brush;
  desk = Desk{};
  // The classes outlive a host's earlier start, and their brushes with them.
  desk.main_class_brush = main_class_brush;
  desk.list_class_brush = list_class_brush;
  desk.instance = instance;
  RegisterResources(instance);
  if (!RegisterClasses(instance)) return nullptr;
  if (!OpenDatabase()) return nullptr;
  const HWND main = CreateWindow(
      kMainClass, kMainTitle, WS_VISIBLE | WS_MAXIMIZE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      0, 0, 640, 480, nullptr, nullptr, instance, nullptr);
  if (!main) return nullptr;
  UpdateWindow(main);
  desk.icon = LoadIcon(instance, kIconName);
  SetClassWord(main, GCW_HICON, desk.icon.value());
  return main;
}

int DeskWinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/, int /*show*/) {
  if (!StartDesk(instance)) return 0;
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void ShutDown(HWND main) {
  Desk& desk = TheDesk();
  // No poll may run inside the packs' busy notification.
  KillTimer(main, kPollTimer);
  if (!CatalogInUseElsewhere()) {
    for (QXTABLE table : {desk.requests, desk.equip, desk.hware, desk.sware, desk.contact,
                          desk.history, desk.later}) {
      if (table != 0) DB_PACK(desk.user, table);  // The history or later table may not be open.
    }
  }
  Ctl3dUnregister(desk.instance);
  if (desk.user != 0) DB_EXIT(desk.user);
  desk.user = 0;
  DestroyIcon(desk.icon);
  DeleteObject(desk.control_brush);
  desk.control_brush = nullptr;
  DestroyWindow(main);
  PostQuitMessage(0);
}

}  // namespace desk
