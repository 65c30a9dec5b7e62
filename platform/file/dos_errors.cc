/*
 * Turns an errno value into a DOS error code: errors with a fixed counterpart are matched first,
 * and the kind of operation decides only for the rest.
 */
#include "platform/file/dos_errors.h"

#include <errno.h>

#include "platform/api/file.h"

namespace plat {

int DosCodeFromErrno(int error, IoKind kind) {
  switch (error) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENOTEMPTY:
    case EBUSY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosNotEnoughMemory;
    case EEXIST: return kDosFileExists;
    case EXDEV: return kDosNotSameDevice;
    case EAGAIN:
    case EDEADLK: return kDosSharingViolation;
    // A full disk or exceeded quota is a write error whatever `kind` says.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskWriteError;
    case EINVAL: return kDosInvalidFunction;
    default: break;
  }
  // EIO and whatever else the system may report: blame the disk for
  // transfers, and refuse anything else.
  switch (kind) {
    case IoKind::kRead: return kDosDiskReadError;
    case IoKind::kWrite: return kDosDiskWriteError;
    case IoKind::kOther: break;
  }
  // Only kOther gets here: EIO gives kDosDiskWriteError, as it does for kWrite, while kRead has
  // already answered kDosDiskReadError.
  return error == EIO ? kDosDiskWriteError : kDosAccessDenied;
}

}  // namespace plat
