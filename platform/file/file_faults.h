// The file faults of platform/api/test_hooks.h, as the file API consults them.
#pragma once

#include "platform/api/test_hooks.h"

namespace plat {

// Counts one call of kind `op`. Returns the armed code when this is the call
// the fault was armed for (the caller then fails without touching the disk),
// otherwise kDosOk.
int TakeFileFault(FileOp op);

// Counts one call that changed a file or a directory (it succeeded): the
// armed crash ends the process here.
void NoteFileChange();
// Counts one commit of data to disk.
void NoteFileFlush();

}  // namespace plat
