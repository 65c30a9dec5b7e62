// The request client's start-up, window class, shut-down and message loop.
#include <cstdint>
#include <memory>
#include <string>

#include "client/client.h"
#include "client/messages.h"
#include "companion/companion.h"

namespace summona {
namespace {

bool RegisterMainClass(HINSTANCE instance) {
  WNDCLASS existing;
  if (GetClassInfo(instance, kMainClass, &existing)) return true;  // Registered by a first start.
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = &WNDPROC_MAINWINDOW;
  wc.cbWndExtra = kWindowExtra;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
  wc.lpszMenuName = "";
  wc.lpszClassName = kMainClass;
  return RegisterClass(&wc) != 0;
}

// A user id of its own from the clock, 0 to 103, so that programs on one
// engine seldom draw the same one.
std::string DrawUserId() {
  const LocalDateTime now = GetLocalDateTime();
  SeedRandom15(static_cast<UINT>((now.hour * 60 + now.minute) * 60 + now.second));
  return std::to_string(Random15() * 104 / (RAND15_MAX + 1));
}

void EndSession(Client& client) {
  if (client.categories != 0) DB_CLOSETABLE(client.user, client.categories);
  client.categories = 0;
  if (client.registered_3d) Ctl3dUnregister(client.instance);
  client.registered_3d = false;
  if (client.user != 0) DB_EXIT(client.user);
  client.user = 0;
}

// The catalog "summona" from the current folder and its category table.
// false when the program must end.
bool OpenDatabase(Client& client) {
  std::string folder;
  GetCurrentDir(&folder);  // Ends in "/"; empty (the catalog then fails to load) if unreadable.
  const std::string catalog = folder + kCatalogFile;
  client.registered_3d = Ctl3dRegister(client.instance) != 0;
  Ctl3dAutoSubclass(client.instance);
  client.user = DB_INIT(DrawUserId().c_str(), 0);
  if (client.user == 0) {
    QuilToolStartupRefused(nullptr);
    return true;  // The program runs without its list.
  }
  const char* failure = nullptr;
  if (DB_LOADCATALOG(client.user, kCatalogName, catalog.c_str()) == 0) {
    failure = msg::kNoLoadCatalog;
  } else if (DB_OPENCATALOG(client.user, kCatalogName) == 0) {
    failure = msg::kNoOpenCatalog;
  }
  if (failure != nullptr) {
    MessageBox(nullptr, failure, msg::kCatalogCaption, MB_OK);
    EndSession(client);
    return false;
  }
  client.categories = DB_OPENTABLE(client.user, kCategoryTable);
  if (client.categories == 0) {
    MessageBox(nullptr, msg::kNoCategoryTable, msg::kCategoryCaption, MB_OK);
  }
  return true;
}

}  // namespace

Client::~Client() {
  if (main && IsWindow(main)) DestroyWindow(main);
  EndSession(*this);
}

std::unique_ptr<Client> StartClient(HINSTANCE instance) {
  if (!RegisterMainClass(instance)) return nullptr;
  RegisterResources(instance);
  auto client = std::make_unique<Client>();
  client->instance = instance;
  if (!OpenDatabase(*client)) return nullptr;
  client->main = CreateWindow(kMainClass, kTitle,
                              WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                              CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, client.get());
  if (!client->main) return nullptr;
  UpdateWindow(client->main);
  client->icon = LoadIcon(instance, kIconName);
  if (client->icon) SetClassWord(client->main, GCW_HICON, client->icon.value());
  return client;
}

void ShutDown(Client& client) {
  EndSession(client);
  if (client.icon) DestroyIcon(client.icon);
  client.icon = nullptr;
  if (client.main && IsWindow(client.main)) DestroyWindow(client.main);
  client.main = nullptr;
  PostQuitMessage(0);
}

int SummonaWinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  const std::unique_ptr<Client> client = StartClient(instance);
  if (client == nullptr) return 0;
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace summona
