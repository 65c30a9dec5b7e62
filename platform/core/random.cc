// The C run-time pseudo-random generator the programs seed: a linear
// congruential generator whose results are bits 30..16 of the state, so the
// same seed gives the same 15-bit sequence on every machine.
#include "platform/api/clock.h"

namespace {

DWORD g_random_state = 1;

}  // namespace

void SeedRandom15(UINT seed) {
  g_random_state = seed;
}

int Random15() {
  g_random_state = g_random_state * 214013u + 2531011u;
  return static_cast<int>((g_random_state >> 16) & RAND15_MAX);
}
