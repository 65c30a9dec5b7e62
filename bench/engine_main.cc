// The main of the engine's benchmarks: library start, as libquilbase.so runs
// it when it is loaded, then the benchmarks.
#include <benchmark/benchmark.h>

#include "library.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!quil::StartLibrary()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
