// The entry points libFuzzer (and fuzz/replay_main.cc) call: every target
// defines LLVMFuzzerTestOneInput, the engine's targets also
// LLVMFuzzerInitialize (fuzz/engine_start.cc).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
