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
// codes below (the engine turns them into its warning texts).
#pragma once

#include <cstdint>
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

// Access modes of FileOpen.
inline constexpr UINT OF_READ = 0;
inline constexpr UINT OF_WRITE = 1;
inline constexpr UINT OF_READWRITE = 2;

// Seek origins.
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;

// Opens an existing file. A read-only file opened for writing fails with
// kDosAccessDenied.
QUIL_PLATFORM_EXPORT int FileOpen(std::string_view path, UINT access, HFILE* file);
// Creates a file, or truncates the existing one (its case variant included),
// opened for reading and writing.
QUIL_PLATFORM_EXPORT int FileCreate(std::string_view path, HFILE* file);
// Creates a file that must not exist yet (kDosFileExists otherwise).
QUIL_PLATFORM_EXPORT int FileCreateNew(std::string_view path, HFILE* file);
QUIL_PLATFORM_EXPORT int FileClose(HFILE file);
// Reads up to `count` bytes; *done says how many arrived (fewer at the end of
// the file, which is not an error).
QUIL_PLATFORM_EXPORT int FileRead(HFILE file, void* buffer, std::uint32_t count,
                                  std::uint32_t* done);
// Writes `count` bytes; a short write (a full disk) is kDosDiskWriteError.
QUIL_PLATFORM_EXPORT int FileWrite(HFILE file, const void* buffer, std::uint32_t count,
                                   std::uint32_t* done);
QUIL_PLATFORM_EXPORT int FileSeek(HFILE file, std::int64_t offset, int origin,
                                  std::uint64_t* position);
QUIL_PLATFORM_EXPORT int FileSize(HFILE file, std::uint64_t* size);
// Cuts the file at its current position.
QUIL_PLATFORM_EXPORT int FileTruncate(HFILE file);
// Commits the system's buffers for the file to disk.
QUIL_PLATFORM_EXPORT int FileFlush(HFILE file);
QUIL_PLATFORM_EXPORT int FileDelete(std::string_view path);
// Renames a file; fails with kDosAccessDenied when `to` exists.
QUIL_PLATFORM_EXPORT int FileRename(std::string_view from, std::string_view to);
// Renames `from` over `to` in one step: `to` either keeps its old bytes or
// has the new ones, whatever happens to the process.
QUIL_PLATFORM_EXPORT int FileReplace(std::string_view from, std::string_view to);

QUIL_PLATFORM_EXPORT int FileGetAttributes(std::string_view path, UINT* attributes);
// Only FA_READONLY has an effect on Linux; the other bits are accepted.
QUIL_PLATFORM_EXPORT int FileSetAttributes(std::string_view path, UINT attributes);

// A file's date and time in the packed DOS form (date: bits 15-9 year - 1980,
// 8-5 month, 4-0 day; time: 15-11 hours, 10-5 minutes, 4-0 seconds / 2).
QUIL_PLATFORM_EXPORT int FileGetDateTime(HFILE file, WORD* date, WORD* time);
QUIL_PLATFORM_EXPORT int FileSetDateTime(HFILE file, WORD date, WORD time);

// Directory search: the pattern's last component may hold "*" and "?" and
// matches without regard to case. Entries with attributes outside
// `attributes` (hidden, system, directory) are skipped, as DOS does.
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
QUIL_PLATFORM_EXPORT void FindClose(FindHandle* search);

// Free bytes on the file system that holds `path`.
QUIL_PLATFORM_EXPORT int DiskFree(std::string_view path, std::uint64_t* bytes);

QUIL_PLATFORM_EXPORT int GetCurrentDir(std::string* directory);  // Ends in "/".
QUIL_PLATFORM_EXPORT int SetCurrentDir(std::string_view directory);
QUIL_PLATFORM_EXPORT int MakeDir(std::string_view directory);
QUIL_PLATFORM_EXPORT int RemoveDir(std::string_view directory);

// The full path of the running program (instance 0) or of a loaded module,
// as Windows-1252 text. Returns its length, 0 when it does not fit.
QUIL_PLATFORM_EXPORT int GetModuleFileName(HINSTANCE instance, char* buffer, int size);

// Raises the process's open-file limit to at least `count`; returns the
// limit in force afterwards.
QUIL_PLATFORM_EXPORT UINT SetHandleCount(UINT count);

// The mapping of drive letters to directories, e.g. "C:=/srv/desk;D:=/mnt",
// from a setting. Without a mapping, a path that starts with "X:" is refused.
QUIL_PLATFORM_EXPORT void SetDriveMap(std::string_view map);

// The path as the system sees it (UTF-8, case resolved, drive mapped), for
// code that must hand a path to another library. kDosInvalidDrive and
// kDosPathNotFound as above.
QUIL_PLATFORM_EXPORT int ResolvePath(std::string_view path, std::string* system_path);
