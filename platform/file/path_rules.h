// The path rules of the file API (platform/api/file.h): separators, drive
// map, letter case, Windows-1252 names, read-only and the other attributes.
// Every call that takes a path goes through Resolve.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/api/types.h"

namespace plat {

struct ResolvedPath {
  std::string system;   // UTF-8, case resolved; ends in "/" when the path did.
  bool exists = false;  // Whether the last component exists.
  struct stat info {};  // Of the last component, when it exists.
};

// Resolves a Windows-1252 path for the system. Every component up to the
// last must exist (kDosPathNotFound otherwise); the last may be missing, and
// then keeps the spelling it was given. An empty path is kDosFileNotFound;
// an unmapped drive letter kDosInvalidDrive.
int Resolve(std::string_view path, ResolvedPath* resolved);

// The last component of a Windows-1252 path as it was written, and the part
// before it (drive and separator included; empty when there is none).
std::string_view LastComponent(std::string_view path);
std::string_view DirectoryPart(std::string_view path);

// The directory of a system path, with its final "/"; "" for a bare name.
std::string SystemDirectoryOf(const std::string& system_path);

// One directory entry whose name Windows-1252 can spell ("." and ".."
// excluded). Entries of other names cannot be reached through the API and are
// left out.
struct DirectoryEntry {
  std::string system_name;  // UTF-8, as on disk.
  std::string name;         // Windows-1252.
};
// The entries of `directory` ("" for the current one), sorted by their names
// on disk so that every search sees them in the same order.
std::vector<DirectoryEntry> ListDirectory(const std::string& directory);

// Read-only: no write permission bit at all, whoever runs the process.
inline bool IsReadOnly(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The DOS attributes of an entry: directory; read-only; hidden for names that
// begin with "."; system for what is neither a regular file nor a directory
// (devices, pipes, sockets).
UINT AttributesOf(const struct stat& info, std::string_view name);

}  // namespace plat
