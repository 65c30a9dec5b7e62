// Open files: one descriptor per HFILE, with the descriptor's own offset as
// the handle's position. Handles come from a HandleTable, so the value of a
// closed handle fails as kDosInvalidHandle instead of reaching a file opened
// later. Read-only is judged on the permission bits before opening, because
// the system lets root write anything.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include <linux/falloc.h>
#include <sys/stat.h>

#include "platform/api/file.h"
#include "platform/core/handle_table.h"
#include "platform/file/dos_errors.h"
#include "platform/file/dos_time.h"
#include "platform/file/file_faults.h"
#include "platform/file/path_rules.h"

namespace plat {
namespace {

// Owns one descriptor: destroying the record closes it, so a record that never gets a handle, or
// leaves the table, cannot leak its file. An fd of -1 marks a record whose descriptor was taken
// out, as FileClose does.
struct OpenFile {
  OpenFile(int descriptor, UINT access_mode) : fd(descriptor), access(access_mode) {}
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
  // A copy would close the same number twice, and the second close could hit a file opened in
  // between.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd;
  UINT access;  // OF_READ, OF_WRITE or OF_READWRITE.

  // The access modes are three separate values, not bits to test, so each check rules out the one
  // mode that forbids the operation.
  bool can_read() const { return access != OF_WRITE; }
  bool can_write() const { return access != OF_READ; }
};

// Built on first use and shared by every call here that takes or hands out an HFILE.
HandleTable<OpenFile>& Files() {
  static HandleTable<OpenFile> files;
  return files;
}

// The pointer is borrowed from the table and is good only until FileClose removes the record.
// Callers turn null into kDosInvalidHandle.
OpenFile* Find(HFILE file) {
  return Files().Find(file.value());
}

// Opens `system_path` and hands out its handle.
int OpenDescriptor(const std::string& system_path, int flags, UINT access, HFILE* file) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec. The mode 0666, less the umask,
  // matters only when the flags contain O_CREAT.
  const int fd = open(system_path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return DosCodeFromErrno(errno);
  const std::uint16_t handle = Files().Add(std::make_unique<OpenFile>(fd, access));
  if (handle == 0) return kDosTooManyOpenFiles;  // The record closed the descriptor.
  *file = HFILE(handle);
  return kDosOk;
}

// The default case is OF_READ: FileOpen refuses values above OF_READWRITE before it gets here.
int SystemFlags(UINT access) {
  switch (access) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
  }
}

// Both kinds of create: an existing file (in any letter case) is truncated,
// or refused with kDosFileExists when `must_be_new`.
int Create(std::string_view path, bool must_be_new, HFILE* file) {
  *file = nullptr;
  // Taken before the path is looked at, so an injected failure leaves the disk alone, and calls
  // that would fail anyway are counted too.
  if (const int fault = TakeFileFault(FileOp::kCreate); fault != kDosOk) return fault;
  ResolvedPath target;
  if (const int code = Resolve(path, &target); code != kDosOk) return code;
  if (target.exists) {
    if (must_be_new) return kDosFileExists;
    // This has to come before the open, because O_TRUNC would already have emptied the file.
    if (S_ISDIR(target.info.st_mode) || IsReadOnly(target.info)) return kDosAccessDenied;
  }
  // O_EXCL lets the system repeat the existence test as part of the open, so a file that appears
  // after Resolve is refused rather than opened.
  const int flags = O_RDWR | O_CREAT | (must_be_new ? O_EXCL : O_TRUNC);
  const int code = OpenDescriptor(target.system, flags, OF_READWRITE, file);
  // An armed crash ends the process here, with the file already created or emptied on disk but
  // before the caller has its handle.
  if (code == kDosOk) NoteFileChange();
  return code;
}

// Writes all of `count` bytes at `offset`, or what fits before a failure.
int WriteAllAt(int fd, std::uint64_t offset, const char* bytes, std::uint32_t count,
               std::uint32_t* done) {
  std::uint32_t total = 0;
  int code = kDosOk;
  // One pwrite may take less than it is given. With a count of 10 and a first result of 6, the
  // next round writes the remaining 4 bytes at offset + 6.
  while (total < count) {
    // pwrite leaves the descriptor's own position alone, so FileWriteAt does not disturb a
    // sequence of FileRead, FileWrite and FileSeek calls.
    const ssize_t n = pwrite(fd, bytes + total, count - total, static_cast<off_t>(offset + total));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 must end the loop as well, or it would spin without progress; errno says
    // nothing in that case, so the code is fixed.
    if (n <= 0) {
      code = n < 0 ? DosCodeFromErrno(errno, IoKind::kWrite) : kDosDiskWriteError;
      break;
    }
    total += static_cast<std::uint32_t>(n);
  }
  *done = total;
  // Bytes written before a failure changed the file too, so this counts even when `code` is an
  // error. A count of 0 is no change.
  if (total > 0) NoteFileChange();
  return code;
}

}  // namespace
}  // namespace plat

int FileOpen(std::string_view path, UINT access, HFILE* file) {
  *file = nullptr;
  if (const int fault = plat::TakeFileFault(FileOp::kOpen); fault != kDosOk) return fault;
  // Only the low four bits choose the access; the higher ones are ignored. An argument of 0x42,
  // for example, is treated as 2.
  const UINT mode = access & 0x0F;
  if (mode > OF_READWRITE) return kDosInvalidAccessCode;
  plat::ResolvedPath target;
  if (const int code = plat::Resolve(path, &target); code != kDosOk) return code;
  if (!target.exists) return kDosFileNotFound;
  // Linux would open a directory for reading without complaint, so it is refused here.
  if (S_ISDIR(target.info.st_mode)) return kDosAccessDenied;
  if (mode != OF_READ && plat::IsReadOnly(target.info)) return kDosAccessDenied;
  return plat::OpenDescriptor(target.system, plat::SystemFlags(mode), mode, file);
}

int FileCreate(std::string_view path, HFILE* file) {
  return plat::Create(path, false, file);
}

int FileCreateNew(std::string_view path, HFILE* file) {
  return plat::Create(path, true, file);
}

int FileClose(HFILE file) {
  // The handle is dead from this point, even if the close below reports an error; a second
  // FileClose gets kDosInvalidHandle.
  std::unique_ptr<plat::OpenFile> record = plat::Files().Remove(file.value());
  if (record == nullptr) return kDosInvalidHandle;
  const int fd = record->fd;
  // Keeps the record's destructor from closing the number again, when it may already belong to
  // another file.
  record->fd = -1;
  // The descriptor is gone even when close reports an error; EIO here means
  // data written earlier did not reach the disk.
  if (close(fd) != 0 && errno != EINTR) {
    return plat::DosCodeFromErrno(errno, plat::IoKind::kWrite);
  }
  return kDosOk;
}

// Reads from the handle's position and moves it forward, repeating until `count` bytes, the end of
// the file or an error. After an error `done` still tells how many bytes arrived first, and the
// position has moved past them.
int FileRead(HFILE file, void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done != nullptr) *done = 0;
  if (const int fault = plat::TakeFileFault(FileOp::kRead); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  if (!open_file->can_read()) return kDosAccessDenied;
  auto* bytes = static_cast<char*>(buffer);
  std::uint32_t total = 0;
  int code = kDosOk;
  while (total < count) {
    const ssize_t n = read(open_file->fd, bytes + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      code = plat::DosCodeFromErrno(errno, plat::IoKind::kRead);
      break;
    }
    if (n == 0) break;  // The end of the file: a short count, not an error.
    total += static_cast<std::uint32_t>(n);
  }
  if (done != nullptr) *done = total;
  return code;
}

// Writes at the handle's position and advances it. A failure partway leaves the earlier bytes in
// the file and reports their number in `done`, so an error code does not mean that nothing was
// written.
int FileWrite(HFILE file, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done != nullptr) *done = 0;
  if (const int fault = plat::TakeFileFault(FileOp::kWrite); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  if (!open_file->can_write()) return kDosAccessDenied;
  const auto* bytes = static_cast<const char*>(buffer);
  std::uint32_t total = 0;
  int code = kDosOk;
  while (total < count) {
    const ssize_t n = write(open_file->fd, bytes + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // No progress at all is a full disk too.
      code = n < 0 ? plat::DosCodeFromErrno(errno, plat::IoKind::kWrite) : kDosDiskWriteError;
      break;
    }
    total += static_cast<std::uint32_t>(n);
  }
  if (done != nullptr) *done = total;
  if (total > 0) plat::NoteFileChange();
  return code;
}

// Like FileRead, but the position is neither used nor moved. Both draw on the same kRead fault
// counter.
int FileReadAt(HFILE file, std::uint64_t offset, void* buffer, std::uint32_t count,
               std::uint32_t* done) {
  if (done != nullptr) *done = 0;
  if (const int fault = plat::TakeFileFault(FileOp::kRead); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  if (!open_file->can_read()) return kDosAccessDenied;
  auto* bytes = static_cast<char*>(buffer);
  std::uint32_t total = 0;
  int code = kDosOk;
  while (total < count) {
    const ssize_t n =
        pread(open_file->fd, bytes + total, count - total, static_cast<off_t>(offset + total));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      code = plat::DosCodeFromErrno(errno, plat::IoKind::kRead);
      break;
    }
    // The end of the file is a success with a short count: 20 bytes asked for at offset 90 of a
    // 100-byte file give 10, then 0, so `done` is 10. An offset past the end gives 0 bytes.
    if (n == 0) break;
    total += static_cast<std::uint32_t>(n);
  }
  if (done != nullptr) *done = total;
  return code;
}

int FileWriteAt(HFILE file, std::uint64_t offset, const void* buffer, std::uint32_t count,
                std::uint32_t* done) {
  // WriteAllAt stores its count without a null check, so it gets a local and `done` may stay null.
  std::uint32_t written = 0;
  if (done != nullptr) *done = 0;
  if (const int fault = plat::TakeFileFault(FileOp::kWrite); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  if (!open_file->can_write()) return kDosAccessDenied;
  const int code =
      plat::WriteAllAt(open_file->fd, offset, static_cast<const char*>(buffer), count, &written);
  if (done != nullptr) *done = written;
  return code;
}

// Cuts or extends the file without moving the handle's position; an extension reads as zeros.
// Shares the kTruncate fault counter with FileTruncate.
int FileSetSize(HFILE file, std::uint64_t size) {
  if (const int fault = plat::TakeFileFault(FileOp::kTruncate); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  if (!open_file->can_write()) return kDosAccessDenied;
  if (ftruncate(open_file->fd, static_cast<off_t>(size)) != 0) {
    return plat::DosCodeFromErrno(errno, plat::IoKind::kWrite);
  }
  plat::NoteFileChange();
  return kDosOk;
}

int FileReserve(HFILE file, std::uint64_t offset, std::uint64_t length) {
  if (const int fault = plat::TakeFileFault(FileOp::kReserve); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  if (!open_file->can_write()) return kDosAccessDenied;
  // fallocate rejects a zero length with EINVAL, which would come out below as
  // kDosInvalidFunction.
  if (length == 0) return kDosOk;
  int result = 0;
  do {
    // KEEP_SIZE sets aside disk blocks without changing the size FileSize reports, even when the
    // range lies past the end. The reservation is not counted as a file change.
    result = fallocate(open_file->fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                       static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return kDosOk;
  // These say that the file system or kernel cannot reserve, which gets a code of its own so that
  // a caller can tell it from a full disk.
  if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return kDosInvalidFunction;
  return plat::DosCodeFromErrno(errno, plat::IoKind::kWrite);
}

int FileFlushData(HFILE file) {
  if (const int fault = plat::TakeFileFault(FileOp::kFlush); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  // fdatasync may leave out details such as the modification time, but commits a changed size,
  // which is needed to read the data back. FileFlush commits everything.
  if (fdatasync(open_file->fd) != 0 && errno != EINVAL) {
    return plat::DosCodeFromErrno(errno, plat::IoKind::kWrite);
  }
  plat::NoteFileFlush();
  return kDosOk;
}

int FileLock(HFILE file, std::uint64_t offset, std::uint64_t length, FileLockKind kind, bool wait) {
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  // The system grants a write lock only on a descriptor open for writing, so the refusal is made
  // here with a clear code.
  if (kind == FileLockKind::kExclusive && !open_file->can_write()) return kDosAccessDenied;
  // The empty braces matter: the F_OFD commands require l_pid to be 0 and fail with EINVAL
  // otherwise.
  struct flock lock {};
  lock.l_type = kind == FileLockKind::kShared      ? F_RDLCK
                : kind == FileLockKind::kExclusive ? F_WRLCK
                                                   : F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  // A length of 0 means from `offset` to the end of the file, however far it grows.
  lock.l_len = static_cast<off_t>(length);
  // Locks of the open file description: another handle on the same file
  // closing (a second object, a library) does not drop them.
  int result = 0;
  // A signal can interrupt a waiting lock; the request is then made again, so `wait` holds until
  // the lock is granted or truly fails.
  do {
    result = fcntl(open_file->fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return kDosOk;
  // Another holder has a conflicting lock; POSIX allows either errno for this.
  if (errno == EAGAIN || errno == EACCES) return kDosSharingViolation;
  return plat::DosCodeFromErrno(errno);
}

int FileSeek(HFILE file, std::int64_t offset, int origin, std::uint64_t* position) {
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  int whence;
  switch (origin) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return kDosInvalidFunction;
  }
  // On a 100-byte file, FILE_END with offset -10 gives position 90. Going past the end is allowed
  // and does not grow the file; a result before the start is an error and leaves the position
  // unchanged.
  const off_t where = lseek(open_file->fd, offset, whence);
  if (where < 0) return plat::DosCodeFromErrno(errno);
  if (position != nullptr) *position = static_cast<std::uint64_t>(where);
  return kDosOk;
}

int FileSize(HFILE file, std::uint64_t* size) {
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  struct stat info {};
  if (fstat(open_file->fd, &info) != 0) return plat::DosCodeFromErrno(errno);
  if (size != nullptr) *size = static_cast<std::uint64_t>(info.st_size);
  return kDosOk;
}

int FileTruncate(HFILE file) {
  if (const int fault = plat::TakeFileFault(FileOp::kTruncate); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  if (!open_file->can_write()) return kDosAccessDenied;
  // A seek by 0 only reports the position, which becomes the new size: at 40 in a 100-byte file,
  // 40 bytes remain. A position past the end extends the file instead.
  const off_t here = lseek(open_file->fd, 0, SEEK_CUR);
  if (here < 0 || ftruncate(open_file->fd, here) != 0) {
    return plat::DosCodeFromErrno(errno, plat::IoKind::kWrite);
  }
  plat::NoteFileChange();
  return kDosOk;
}

// Uses the same kFlush fault counter as FileFlushData and DirFlush, so an armed fault counts the
// calls of all three together.
int FileFlush(HFILE file) {
  if (const int fault = plat::TakeFileFault(FileOp::kFlush); fault != kDosOk) return fault;
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  // EINVAL: a file (a pipe, a device) that has nothing to commit.
  if (fsync(open_file->fd) != 0 && errno != EINVAL) {
    return plat::DosCodeFromErrno(errno, plat::IoKind::kWrite);
  }
  plat::NoteFileFlush();
  return kDosOk;
}

int FileGetDateTime(HFILE file, WORD* date, WORD* time) {
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  struct stat info {};
  if (fstat(open_file->fd, &info) != 0) return plat::DosCodeFromErrno(errno);
  // Packed into locals first, so that either output pointer may be null.
  WORD packed_date = 0;
  WORD packed_time = 0;
  plat::PackDosDateTime(info.st_mtim.tv_sec, &packed_date, &packed_time);
  if (date != nullptr) *date = packed_date;
  if (time != nullptr) *time = packed_time;
  return kDosOk;
}

int FileSetDateTime(HFILE file, WORD date, WORD time) {
  const plat::OpenFile* open_file = plat::Find(file);
  if (open_file == nullptr) return kDosInvalidHandle;
  time_t when = 0;
  // Fields that name no real moment are refused before the file is touched.
  if (!plat::UnpackDosDateTime(date, time, &when)) return kDosInvalidFunction;
  const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};  // Access time kept.
  // Setting explicit times depends on owning the file, not on how it was opened, so there is no
  // can_write check.
  if (futimens(open_file->fd, times) != 0) return plat::DosCodeFromErrno(errno);
  return kDosOk;
}
