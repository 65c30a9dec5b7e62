// Library start for the engine's fuzz targets, as libquilbase.so runs it when
// it is loaded: libFuzzer calls this once before the first input.
#include <cstdlib>

#include "fuzz/fuzz_entry.h"
#include "library.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (!quil::StartLibrary()) std::abort();
  return 0;
}
