// placeholder being written
#pragma once
#include <cstdint>
#define QUIL_EXPORT extern "C" __attribute__((visibility("default")))
QUIL_EXPORT int16_t WEP(int16_t exit_type);
