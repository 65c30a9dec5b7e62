// The main of the engine's test programs: library start, as libquilbase.so
// runs it when it is loaded, so that every test sees the engine a program
// sees -- every module started, in layer order, before the first call.
#include <gtest/gtest.h>

#include "library.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!quil::StartLibrary()) return 1;
  return RUN_ALL_TESTS();
}
