// errno values as the DOS codes of platform/api/file.h.
#pragma once

namespace plat {

// What the failing call was doing: a failure of the disk itself is a read
// error when reading and a write error otherwise.
enum class IoKind { kRead, kWrite, kOther };

int DosCodeFromErrno(int error, IoKind kind = IoKind::kOther);

}  // namespace plat
