// Memory figures for the engine's free-memory guards ("Out of memory." when
// less than a stated amount is free). Tests cap the figure (test_hooks.h) to
// make the guards fire.
#pragma once

#include "platform/api/types.h"

// Bytes of memory available to the process: what the system reports as
// available, the process's address-space limit, and the test cap, whichever
// is least. `flag` is accepted and ignored, as the original ignored it.
QUIL_PLATFORM_EXPORT DWORD GetFreeSpace(UINT flag);
