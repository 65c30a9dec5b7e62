// The request client program: on the X display when there is one, headless
// otherwise (or with QUIL_HEADLESS=1). Start it in the support desk's folder.
#include "client/client.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, summona::kModuleName, &summona::SummonaWinMain);
}
