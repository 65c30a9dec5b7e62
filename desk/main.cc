// The support desk program: on the X display when there is one, headless
// otherwise (or with QUIL_HEADLESS=1). It works on the catalog "srvca11"
// of the current directory ("srvca11.SC"; `quil demo DIR` makes one).
#include "desk/desk.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, desk::kModuleName, &desk::DeskWinMain);
}
