// The file API: every file the engine and the programs touch goes through
// here, so the path rules live in one place.
//
// Paths are Windows-1252 text. "/" and "\" both separate components; there
// are no drive letters (a leading "X:" is refused with kDosInvalidDrive unless
// the drive map maps it, see SetDriveMap). Each component is resolved without
// regard to letter case when the exact name does not exist, and creating a
// name whose case variant exists reuses that file. "Read-only" means the file
// has no write permission bit, and holds for root too.
//
// Every call returns a DOS error code: 0 on success, otherwise one of the
// codes below (the engine turns them into its warning texts). A directory
// missing on the way is kDosPathNotFound; a missing last name is
// kDosFileNotFound, or kDosPathNotFound for the calls on directories.
// Out-arguments other than handles and buffers may be null.
//
// Like the rest of the layer, the file API runs on the program's one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/api/types.h"

// DOS and run-time error codes the file API reports.
inline constexpr int kDosOk = 0;
inline constexpr int kDosInvalidFunction = 1;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosNotEnoughMemory = 8;
inline constexpr int kDosInvalidAccessCode = 12;
inline constexpr int kDosInvalidDrive = 15;
inline constexpr int kDosCurrentDirectory = 16;
inline constexpr int kDosNotSameDevice = 17;
inline constexpr int kDosNoMoreFiles = 18;
inline constexpr int kDosSharingViolation = 32;
inline constexpr int kDosFileExists = 80;
inline constexpr int kDosDiskReadError = 100;
inline constexpr int kDosDiskWriteError = 101;  // Also a full disk.
inline constexpr int kDosFileNotOpen = 103;

// Attribute bits, as in a DOS directory entry.
inline constexpr UINT FA_READONLY = 0x01;
inline constexpr UINT FA_HIDDEN = 0x02;
inline constexpr UINT FA_SYSTEM = 0x04;
inline constexpr UINT FA_DIRECTORY = 0x10;
inline constexpr UINT FA_ARCHIVE = 0x20;

// Access modes of FileOpen (the low four bits; sharing-mode bits above them
// are accepted and not enforced, as the layer takes no locks).
inline constexpr UINT OF_READ = 0;
inline constexpr UINT OF_WRITE = 1;
inline constexpr UINT OF_READWRITE = 2;

// Seek origins.
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;

// Opens an existing file. A read-only file opened for writing fails with
// kDosAccessDenied, and so does a directory; an access mode above
// OF_READWRITE is kDosInvalidAccessCode. Each handle has its own position.
QUIL_PLATFORM_EXPORT int FileOpen(std::string_view path, UINT access, HFILE* file);
// Creates a file, or truncates the existing one (its case variant included),
// opened for reading and writing. A read-only file is not truncated:
// kDosAccessDenied.
QUIL_PLATFORM_EXPORT int FileCreate(std::string_view path, HFILE* file);
// Creates a file that must not exist yet (kDosFileExists otherwise).
QUIL_PLATFORM_EXPORT int FileCreateNew(std::string_view path, HFILE* file);
QUIL_PLATFORM_EXPORT int FileClose(HFILE file);
// Reads up to `count` bytes; *done says how many arrived (fewer at the end of
// the file, which is not an error). A handle opened with OF_WRITE only, and
// writes through one opened with OF_READ, are kDosAccessDenied.
QUIL_PLATFORM_EXPORT int FileRead(HFILE file, void* buffer, std::uint32_t count,
                                  std::uint32_t* done);
// Writes `count` bytes; a short write (a full disk) is kDosDiskWriteError,
// with *done saying how many bytes did reach the file. Writing 0 bytes
// changes nothing (it does not cut the file: see FileTruncate).
QUIL_PLATFORM_EXPORT int FileWrite(HFILE file, const void* buffer, std::uint32_t count,
                                   std::uint32_t* done);
// Moves the handle's position; an unknown origin, or a position before the
// start, is kDosInvalidFunction and leaves it where it was.
QUIL_PLATFORM_EXPORT int FileSeek(HFILE file, std::int64_t offset, int origin,
                                  std::uint64_t* position);
QUIL_PLATFORM_EXPORT int FileSize(HFILE file, std::uint64_t* size);
// Cuts the file at its current position.
QUIL_PLATFORM_EXPORT int FileTruncate(HFILE file);
// Commits the system's buffers for the file to disk.
QUIL_PLATFORM_EXPORT int FileFlush(HFILE file);

// Positioned transfers: as FileRead and FileWrite at `offset`, leaving the
// handle's position where it was (one system call, no seek).
QUIL_PLATFORM_EXPORT int FileReadAt(HFILE file, std::uint64_t offset, void* buffer,
                                    std::uint32_t count, std::uint32_t* done);
QUIL_PLATFORM_EXPORT int FileWriteAt(HFILE file, std::uint64_t offset, const void* buffer,
                                     std::uint32_t count, std::uint32_t* done);
// Sets the file's size to `size`, cutting or extending it with zeros.
QUIL_PLATFORM_EXPORT int FileSetSize(HFILE file, std::uint64_t size);
// Reserves disk space for the bytes [offset, offset + length) without
// changing the file's size, so that later writes there cannot fail for
// lack of space. kDosDiskWriteError when the disk is full;
// kDosInvalidFunction when the file system cannot reserve space (the caller
// then judges the free space itself).
QUIL_PLATFORM_EXPORT int FileReserve(HFILE file, std::uint64_t offset, std::uint64_t length);
// Commits the file's data (and the size, when it changed) to disk: the
// cheaper half of FileFlush, enough for a file whose other metadata nobody
// relies on.
QUIL_PLATFORM_EXPORT int FileFlushData(HFILE file);
// Commits the names in a directory (made, renamed, deleted) to disk.
QUIL_PLATFORM_EXPORT int DirFlush(std::string_view directory);

// Byte-range locks between processes, on `length` bytes at `offset` (which
// may lie past the end of the file). They belong to the handle, not to the
// process: closing another handle on the same file does not release them.
// A shared lock goes with other shared locks, an exclusive lock with none;
// taking a lock over one the handle holds converts it. Without `wait` a
// lock held elsewhere is kDosSharingViolation at once. Read-only handles take
// shared locks only (kDosAccessDenied for an exclusive one).
enum class FileLockKind { kShared, kExclusive, kUnlock };
QUIL_PLATFORM_EXPORT int FileLock(HFILE file, std::uint64_t offset, std::uint64_t length,
                                  FileLockKind kind, bool wait);
// Deletes a file; a read-only file or a directory is kDosAccessDenied.
QUIL_PLATFORM_EXPORT int FileDelete(std::string_view path);
// Renames a file or directory; fails with kDosAccessDenied when `to` exists
// (in any letter case), except that a name may change only its letter case.
// Across file systems: kDosNotSameDevice.
QUIL_PLATFORM_EXPORT int FileRename(std::string_view from, std::string_view to);
// Renames `from` over `to` in one step: `to` either keeps its old bytes or
// has the new ones, whatever happens to the process. `to` keeps the spelling
// of its existing case variant; a read-only `to` is kDosAccessDenied.
QUIL_PLATFORM_EXPORT int FileReplace(std::string_view from, std::string_view to);

// FA_DIRECTORY for directories, FA_READONLY when no write permission bit is
// set, FA_HIDDEN for names beginning with ".", FA_SYSTEM for what is neither
// a regular file nor a directory.
QUIL_PLATFORM_EXPORT int FileGetAttributes(std::string_view path, UINT* attributes);
// Only FA_READONLY has an effect on Linux; the other bits are accepted.
// Setting it clears every write permission bit; clearing it gives the owner
// write permission back (a file that still has a write bit is left alone).
QUIL_PLATFORM_EXPORT int FileSetAttributes(std::string_view path, UINT attributes);

// A file's date and time in the packed DOS form (date: bits 15-9 year - 1980,
// 8-5 month, 4-0 day; time: 15-11 hours, 10-5 minutes, 4-0 seconds / 2), in
// local time, from and to the file's modification time. Times outside
// 1980-2107 read as the nearest end; setting a date or time that does not
// exist (month 13, February 30, hour 24) is kDosInvalidFunction.
QUIL_PLATFORM_EXPORT int FileGetDateTime(HFILE file, WORD* date, WORD* time);
QUIL_PLATFORM_EXPORT int FileSetDateTime(HFILE file, WORD date, WORD time);

// Directory search: the pattern's last component may hold "*" (any run of
// characters, dots included) and "?" (one character) and matches without
// regard to case; a final ".*" also matches names without an extension, so
// "*.*" matches every name. Entries with attributes outside `attributes`
// (hidden, system, directory) are skipped, as DOS does; "." and ".." are never
// reported, nor names that Windows-1252 cannot spell (no path could reach
// them). Entries come in the order of their names on disk. FindFirst with no
// match is kDosFileNotFound (a missing directory kDosPathNotFound) and leaves
// *search null.
struct FindData {
  std::string name;  // Windows-1252, as stored on disk.
  UINT attributes = 0;
  std::uint64_t size = 0;
  WORD date = 0;
  WORD time = 0;
};
class FindHandle;  // The search in progress; owned by the caller.
QUIL_PLATFORM_EXPORT int FindFirst(std::string_view pattern, UINT attributes, FindData* found,
                                   FindHandle** search);
QUIL_PLATFORM_EXPORT int FindNext(FindHandle* search, FindData* found);  // kDosNoMoreFiles at end.
QUIL_PLATFORM_EXPORT void FindClose(FindHandle* search);                 // Null is allowed.
// An owner for a search: FindSearch s(raw) closes it when it goes.
struct FindCloser {
  void operator()(FindHandle* search) const { FindClose(search); }
};
using FindSearch = std::unique_ptr<FindHandle, FindCloser>;

// Free bytes (for an unprivileged user) on the file system that holds
// `path`; an empty path means the current directory.
QUIL_PLATFORM_EXPORT int DiskFree(std::string_view path, std::uint64_t* bytes);

// Ends in "/". A directory whose name Windows-1252 cannot spell is
// kDosPathNotFound.
QUIL_PLATFORM_EXPORT int GetCurrentDir(std::string* directory);
QUIL_PLATFORM_EXPORT int SetCurrentDir(std::string_view directory);
// kDosAccessDenied when the name exists in any letter case.
QUIL_PLATFORM_EXPORT int MakeDir(std::string_view directory);
// kDosAccessDenied when not empty, kDosCurrentDirectory for the current
// directory, kDosPathNotFound when missing or not a directory.
QUIL_PLATFORM_EXPORT int RemoveDir(std::string_view directory);

// The full path of the running program, as Windows-1252 text with its
// terminating zero. Every instance handle of the process names the program
// (instance 0 included): the libraries are not modules of their own here.
// Returns the length without the zero; 0 when it does not fit in `size`
// bytes or Windows-1252 cannot spell it.
QUIL_PLATFORM_EXPORT int GetModuleFileName(HINSTANCE instance, char* buffer, int size);

// Raises the process's open-file limit to at least `count`; returns the
// limit in force afterwards.
QUIL_PLATFORM_EXPORT UINT SetHandleCount(UINT count);

// The mapping of drive letters to directories, e.g. "C:=/srv/desk;D:=/mnt",
// from a setting; each call replaces the whole map, "" removes it. Letters
// are taken in either case; entries not of the form "X:=directory" are
// ignored. "C:\DATA\X.DBF" and "C:X.DBF" then both lie under /srv/desk.
// Without a mapping, a path that starts with "X:" is refused.
QUIL_PLATFORM_EXPORT void SetDriveMap(std::string_view map);

// The path as the system sees it (UTF-8, case resolved, drive mapped), for
// code that must hand a path to another library. The last name need not
// exist: the result is then the path a create would make. kDosInvalidDrive
// and kDosPathNotFound as above; an empty path is kDosFileNotFound.
QUIL_PLATFORM_EXPORT int ResolvePath(std::string_view path, std::string* system_path);
