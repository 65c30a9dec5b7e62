// The calls that work on names rather than open files: delete, rename,
// replace, attributes, directories, free space and the program's own path.
// Each resolves its paths by the rules of path_rules.h first.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/api/charset.h"
#include "platform/api/file.h"
#include "platform/file/dos_errors.h"
#include "platform/file/file_faults.h"
#include "platform/file/path_rules.h"

namespace plat {
namespace {

// Resolves a path that must name an existing directory.
int ResolveDirectory(std::string_view path, ResolvedPath* resolved) {
  // An empty path is refused here, whereas DiskFree takes it as the current directory.
  if (path.empty()) return kDosPathNotFound;
  const int code = Resolve(path, resolved);
  if (code != kDosOk) return code;
  // A file where a directory should be gets the same answer as nothing at all.
  if (!resolved->exists || !S_ISDIR(resolved->info.st_mode)) return kDosPathNotFound;
  return kDosOk;
}

// Renames without ever replacing: a name created by someone else between our
// check and the rename is not overwritten.
int RenameNoReplace(const std::string& from, const std::string& to) {
  // With RENAME_NOREPLACE the kernel checks for `to` and renames in a single step.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    NoteFileChange();
    return kDosOk;
  }
  // The same code FileRename gives when it finds the target itself, so losing the race looks no
  // different to the caller.
  if (errno == EEXIST) return kDosAccessDenied;
  // EINVAL and ENOSYS can mean that the flag or the call is not supported; other errors are real
  // failures and must not reach the plain rename below.
  if (errno != EINVAL && errno != ENOSYS) return DosCodeFromErrno(errno);
  // A file system without the flag: `to` was found missing just before.
  if (rename(from.c_str(), to.c_str()) != 0) return DosCodeFromErrno(errno);
  NoteFileChange();
  return kDosOk;
}

// Commits a directory's entries, so that a rename in it survives a crash of
// the machine as well as of the process. Best effort: the rename itself has
// happened either way.
void SyncDirectory(const std::string& directory) {
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // An empty `directory` was opened as the current one. Failures here are dropped, and only a
  // commit that succeeded is counted.
  if (fd < 0) return;
  if (fsync(fd) == 0) NoteFileFlush();
  close(fd);
}

// Inode numbers are unique only within one device, so both must match. Two hard links to one file
// compare equal.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace
}  // namespace plat

int FileDelete(std::string_view path) {
  if (const int fault = plat::TakeFileFault(FileOp::kDelete); fault != kDosOk) return fault;
  plat::ResolvedPath target;
  if (const int code = plat::Resolve(path, &target); code != kDosOk) return code;
  if (!target.exists) return kDosFileNotFound;
  // unlink asks for write permission on the directory, not on the file, so a read-only file would
  // be deleted without this check.
  if (S_ISDIR(target.info.st_mode) || plat::IsReadOnly(target.info)) return kDosAccessDenied;
  if (unlink(target.system.c_str()) != 0) return plat::DosCodeFromErrno(errno);
  plat::NoteFileChange();
  return kDosOk;
}

int FileRename(std::string_view from, std::string_view to) {
  if (const int fault = plat::TakeFileFault(FileOp::kRename); fault != kDosOk) return fault;
  plat::ResolvedPath source;
  if (const int code = plat::Resolve(from, &source); code != kDosOk) return code;
  if (!source.exists) return kDosFileNotFound;
  plat::ResolvedPath target;
  if (const int code = plat::Resolve(to, &target); code != kDosOk) return code;
  if (!target.exists) return plat::RenameNoReplace(source.system, target.system);
  // An existing target with another system path is a different file, and this call never
  // overwrites one; FileReplace does.
  if (target.system != source.system) return kDosAccessDenied;
  // `to` is `from` in other letters: give the file the spelling asked for.
  const std::string respelled =
      plat::SystemDirectoryOf(source.system) + Utf8FromAnsi(plat::LastComponent(to));
  // Without this, RenameNoReplace would find the name taken by the file itself and answer
  // kDosAccessDenied. Renaming Data.txt to DATA.TXT goes on, since the two spellings differ.
  if (respelled == source.system) return kDosOk;
  return plat::RenameNoReplace(source.system, respelled);
}

// Puts `from` in place of `to` with one rename, so that `to` names either the old file or the new
// one and never a half-written mix. Shares the kRename fault counter with FileRename.
int FileReplace(std::string_view from, std::string_view to) {
  if (const int fault = plat::TakeFileFault(FileOp::kRename); fault != kDosOk) return fault;
  plat::ResolvedPath source;
  if (const int code = plat::Resolve(from, &source); code != kDosOk) return code;
  if (!source.exists) return kDosFileNotFound;
  if (S_ISDIR(source.info.st_mode)) return kDosAccessDenied;
  plat::ResolvedPath target;
  if (const int code = plat::Resolve(to, &target); code != kDosOk) return code;
  if (target.exists) {
    if (S_ISDIR(target.info.st_mode) || plat::IsReadOnly(target.info)) return kDosAccessDenied;
    // For two names of one file rename does nothing and reports success, so this returns early and
    // counts no change.
    if (plat::SameFile(source.info, target.info)) return kDosOk;
  }
  if (rename(source.system.c_str(), target.system.c_str()) != 0) {
    return plat::DosCodeFromErrno(errno);
  }
  // Noted before the directory is committed, so an armed crash falls between the rename and its
  // commit.
  plat::NoteFileChange();
  plat::SyncDirectory(plat::SystemDirectoryOf(target.system));
  return kDosOk;
}

// Commits a directory's entries like SyncDirectory, but for callers who need to know whether it
// worked: failures come back as codes.
int DirFlush(std::string_view directory) {
  if (const int fault = plat::TakeFileFault(FileOp::kFlush); fault != kDosOk) return fault;
  plat::ResolvedPath target;
  if (const int code = plat::Resolve(directory, &target); code != kDosOk) return code;
  if (!target.exists || !S_ISDIR(target.info.st_mode)) return kDosPathNotFound;
  const int fd = open(target.system.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return plat::DosCodeFromErrno(errno);
  const int result = fsync(fd);
  // Saved first because close may overwrite errno.
  const int error = errno;
  close(fd);
  // EINVAL means that this directory does not support fsync; it passes as done, as in FileFlush.
  if (result != 0 && error != EINVAL) return plat::DosCodeFromErrno(error, plat::IoKind::kWrite);
  plat::NoteFileFlush();
  return kDosOk;
}

int FileGetAttributes(std::string_view path, UINT* attributes) {
  plat::ResolvedPath target;
  if (const int code = plat::Resolve(path, &target); code != kDosOk) return code;
  if (!target.exists) return kDosFileNotFound;
  if (attributes != nullptr)
    *attributes = plat::AttributesOf(target.info, plat::LastComponent(path));
  return kDosOk;
}

int FileSetAttributes(std::string_view path, UINT attributes) {
  plat::ResolvedPath target;
  if (const int code = plat::Resolve(path, &target); code != kDosOk) return code;
  if (!target.exists) return kDosFileNotFound;
  // Keeps the permission, set-id and sticky bits and drops the file type, which chmod does not
  // take.
  mode_t mode = target.info.st_mode & 07777;
  // Only FA_READONLY has an effect; other bits are ignored. Setting it clears all three write
  // bits: 0664 becomes 0444.
  if ((attributes & FA_READONLY) != 0) {
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else if (plat::IsReadOnly(target.info)) {
    // Only the owner gets write permission back, so 0444 becomes 0644. A file that is already
    // writable keeps its mode.
    mode |= S_IWUSR;
  }
  // Skipping a chmod that changes nothing lets the call succeed on files the user does not own.
  if (mode == (target.info.st_mode & 07777)) return kDosOk;
  if (chmod(target.system.c_str(), mode) != 0) return plat::DosCodeFromErrno(errno);
  return kDosOk;
}

int DiskFree(std::string_view path, std::uint64_t* bytes) {
  plat::ResolvedPath target;
  const int code = plat::Resolve(path.empty() ? std::string_view(".") : path, &target);
  if (code != kDosOk) return code;
  if (!target.exists) return kDosPathNotFound;
  struct statvfs info {};
  if (statvfs(target.system.c_str(), &info) != 0) return plat::DosCodeFromErrno(errno);
  // f_bavail leaves out the blocks reserved for root, so this is what an ordinary program can use.
  // It is counted in f_frsize units: 1000 blocks of 4096 bytes are 4096000 bytes.
  const std::uint64_t blocks = info.f_bavail;  // Both unsigned long on Linux.
  const std::uint64_t block_size = info.f_frsize;
  if (bytes != nullptr) *bytes = blocks * block_size;
  return kDosOk;
}

int GetCurrentDir(std::string* directory) {
  std::string system(PATH_MAX, '\0');
  // ERANGE means that the buffer is too small, so it doubles until the path fits.
  while (getcwd(system.data(), system.size()) == nullptr) {
    if (errno != ERANGE) return plat::DosCodeFromErrno(errno);
    system.resize(system.size() * 2);
  }
  // Drops the unused rest of the buffer, which would otherwise stay in the string as null
  // characters.
  system.resize(std::strlen(system.c_str()));
  std::string ansi;
  if (!AnsiFromUtf8Exact(system, &ansi)) return kDosPathNotFound;
  // The result ends in a slash, so a file name can be appended directly; the root stays a single
  // slash.
  if (ansi.empty() || ansi.back() != '/') ansi += '/';
  if (directory != nullptr) *directory = std::move(ansi);
  return kDosOk;
}

int SetCurrentDir(std::string_view directory) {
  plat::ResolvedPath target;
  if (const int code = plat::ResolveDirectory(directory, &target); code != kDosOk) return code;
  // The current directory belongs to the whole process, so relative paths change meaning for all
  // its threads.
  if (chdir(target.system.c_str()) != 0) return plat::DosCodeFromErrno(errno);
  return kDosOk;
}

int MakeDir(std::string_view directory) {
  plat::ResolvedPath target;
  if (const int code = plat::Resolve(directory, &target); code != kDosOk) return code;
  if (target.exists) return kDosAccessDenied;
  if (mkdir(target.system.c_str(), 0777) != 0) {
    // Something created the name after Resolve looked; the answer matches the check above.
    return errno == EEXIST ? kDosAccessDenied : plat::DosCodeFromErrno(errno);
  }
  return kDosOk;
}

int RemoveDir(std::string_view directory) {
  plat::ResolvedPath target;
  if (const int code = plat::ResolveDirectory(directory, &target); code != kDosOk) return code;
  // Linux would remove the current directory and leave the process in a
  // directory that no longer exists; DOS refuses, and so do we.
  struct stat current {};
  // Compared by device and inode, so the current directory is recognised under any path that leads
  // to it.
  if (stat(".", &current) == 0 && plat::SameFile(current, target.info)) {
    return kDosCurrentDirectory;
  }
  if (rmdir(target.system.c_str()) != 0) return plat::DosCodeFromErrno(errno);
  return kDosOk;
}

int GetModuleFileName(HINSTANCE /*instance*/, char* buffer, int size) {
  std::string system(PATH_MAX, '\0');
  ssize_t length;
  // readlink neither reports a cut nor adds a terminator, so a completely full buffer is taken as
  // possibly cut.
  while ((length = readlink("/proc/self/exe", system.data(), system.size())) >= 0 &&
         static_cast<std::size_t>(length) == system.size()) {
    system.resize(system.size() * 2);  // Possibly cut: try again with more room.
  }
  if (length < 0) return 0;
  system.resize(static_cast<std::size_t>(length));
  std::string ansi;
  if (!AnsiFromUtf8Exact(system, &ansi)) return 0;
  // All or nothing: the path plus its terminator must fit, so 20 characters need a size of 21.
  // Otherwise the buffer is left untouched and 0 is returned.
  if (buffer == nullptr || size <= 0 || ansi.size() + 1 > static_cast<std::size_t>(size)) return 0;
  std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
  return static_cast<int>(ansi.size());
}
