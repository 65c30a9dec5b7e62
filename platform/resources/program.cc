// A program's start: its module and instance, the screen its windows show
// on, and the call of its WinMain.
#include "platform/api/program.h"

#include <cstdlib>
#include <string>

#include "platform/api/resources.h"
#include "platform/api/window.h"
#include "platform/qt/qt_backend.h"

namespace {

bool HeadlessAsked() {
  const char* value = std::getenv("QUIL_HEADLESS");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

}  // namespace

void StartScreen() {
  // Qt reads the platform once, when the application is made.
  if (HeadlessAsked()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::AttachQtBackend();
}

void StopScreen() {
  plat::DetachQtBackend();
}

BOOL ScreenStarted() {
  return plat::QtBackendAttached() ? TRUE : FALSE;
}

int RunProgram(int argc, char** argv, LPCSTR module_name, WINMAIN win_main) {
  if (win_main == nullptr) return 1;
  const HINSTANCE instance = RegisterModule(module_name);
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  StartScreen();
  const int result = win_main(instance, nullptr, command_line.data(), SW_SHOWNORMAL);
  StopScreen();
  return result;
}
