// Path resolution. A path arrives as Windows-1252 text with "/" or "\"
// between components and perhaps a drive letter; it leaves as a UTF-8 system
// path in which every existing component carries its spelling on disk.
//
// Letter case: a component is taken as written when that name exists;
// otherwise its all-lower and all-upper forms are tried, then the directory
// is searched for a name equal apart from case. A name that does not exist
// keeps the spelling it was given, so creating it makes exactly that name --
// and because an existing case variant is always found first, a second
// variant is never made.
#include "platform/file/path_rules.h"

#include <dirent.h>
#include <errno.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "platform/api/charset.h"
#include "platform/api/file.h"
#include "platform/charset/ansi_case.h"
#include "platform/file/dos_errors.h"

namespace plat {
namespace {

constexpr bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0]);
}

std::size_t DriveIndex(char letter) {
  return static_cast<std::size_t>(AnsiUpperByte(static_cast<unsigned char>(letter)) - 'A');
}

// The directory each drive letter stands for (Windows-1252), from SetDriveMap.
std::array<std::optional<std::string>, 26>& DriveMap() {
  static std::array<std::optional<std::string>, 26> map;
  return map;
}

// Replaces a leading "X:" by the directory the map gives it. "C:" alone and
// "C:NAME" both mean the mapped directory itself.
int ApplyDriveMap(std::string_view path, std::string* mapped) {
  if (!HasDrive(path)) {
    mapped->assign(path);
    return kDosOk;
  }
  const std::optional<std::string>& directory = DriveMap()[DriveIndex(path[0])];
  if (!directory) return kDosInvalidDrive;
  *mapped = *directory;
  *mapped += '/';
  mapped->append(path.substr(2));
  return kDosOk;
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

struct Lookup {
  int code = kDosOk;
  bool exists = false;
  struct stat info {};
};

Lookup StatPath(const std::string& system_path) {
  Lookup lookup;
  if (stat(system_path.c_str(), &lookup.info) == 0) {
    lookup.exists = true;
  } else if (errno != ENOENT) {
    lookup.code = DosCodeFromErrno(errno);
  }
  return lookup;
}

std::string CaseForm(std::string_view ansi, unsigned char (*convert)(unsigned char)) {
  std::string out(ansi);
  for (char& c : out)
    c = static_cast<char>(convert(static_cast<unsigned char>(c)));
  return out;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The entries of `directory` whose names equal `component` apart from case,
// in ListDirectory's order. A name of ASCII bytes is its own Windows-1252
// spelling, so only the others need converting to be compared.
std::vector<DirectoryEntry> CaseVariants(const std::string& directory, std::string_view component) {
  std::vector<DirectoryEntry> variants;
  const auto closer = [](DIR* d) { closedir(d); };
  std::unique_ptr<DIR, decltype(closer)> dir(opendir(directory.empty() ? "." : directory.c_str()),
                                             closer);
  if (dir == nullptr) return variants;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view system_name = entry->d_name;
    if (system_name == "." || system_name == "..") continue;
    std::string name;
    if (IsAscii(system_name)) {
      if (system_name.size() != component.size() || !AnsiEqualNoCase(system_name, component)) {
        continue;
      }
      name = system_name;
    } else if (!AnsiFromUtf8Exact(system_name, &name) || !AnsiEqualNoCase(name, component)) {
      continue;
    }
    variants.push_back({std::string(system_name), std::move(name)});
  }
  std::sort(variants.begin(), variants.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.system_name < b.system_name;
  });
  return variants;
}

// The engine upper-cases names and files on disk are often lower case: the
// component in lower and then in upper case inside `directory`, two cheap
// guesses before reading the whole directory. *name receives the UTF-8
// name of the guess that exists.
std::optional<Lookup> GuessCase(const std::string& directory, std::string_view component,
                                std::string* name) {
  for (auto convert : {AnsiLowerByte, AnsiUpperByte}) {
    const std::string form = CaseForm(component, convert);
    if (form == component) continue;
    std::string candidate = Utf8FromAnsi(form);
    Lookup guess = StatPath(directory + candidate);
    if (guess.exists) {
      *name = std::move(candidate);
      return guess;
    }
  }
  return std::nullopt;
}

// Finds the spelling on disk of one component inside `directory` (a system
// path ending in "/", or "" for the current directory). *name receives the
// UTF-8 name to use.
Lookup ResolveComponent(const std::string& directory, std::string_view component,
                        std::string* name) {
  *name = Utf8FromAnsi(component);
  Lookup exact = StatPath(directory + *name);
  if (exact.exists || exact.code != kDosOk || component == "." || component == "..") {
    return exact;
  }
  if (std::optional<Lookup> guess = GuessCase(directory, component, name)) return *guess;
  for (const DirectoryEntry& entry : CaseVariants(directory, component)) {
    Lookup variant = StatPath(directory + entry.system_name);
    if (variant.exists) {
      *name = entry.system_name;
      return variant;
    }
  }
  return Lookup{};
}

// Files are opened again and again under the spelling they were found by:
// when the path exists exactly as written, each component is its own
// spelling (the component-wise search tries the exact one first), so one
// stat answers for all of them.
bool ResolveExactly(const std::vector<std::string_view>& parts, bool absolute, bool names_directory,
                    ResolvedPath* resolved) {
  std::string system = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    system += Utf8FromAnsi(parts[i]);
    if (i + 1 < parts.size() || names_directory) system += '/';
  }
  Lookup whole = StatPath(system);
  if (!whole.exists) return false;
  if (names_directory && !S_ISDIR(whole.info.st_mode)) return false;
  resolved->system = std::move(system);
  resolved->exists = true;
  resolved->info = whole.info;
  return true;
}

// A path whose directories are spelt as on disk and whose last name is not
// (the engine's upper-cased file names): the component-wise search would
// take each directory as written, find the last name missing and try its
// case guesses, so when a guess exists under the directories as written it
// is that search's answer, without a stat of every directory on the way.
bool ResolveLastByGuess(const std::vector<std::string_view>& parts, bool absolute,
                        ResolvedPath* resolved) {
  const std::string_view last = parts.back();
  if (last == "." || last == "..") return false;
  std::string directory = absolute ? "/" : "";
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    directory += Utf8FromAnsi(parts[i]);
    directory += '/';
  }
  std::string name;
  std::optional<Lookup> guess = GuessCase(directory, last, &name);
  if (!guess.has_value()) return false;
  resolved->system = directory + name;
  resolved->exists = true;
  resolved->info = guess->info;
  return true;
}

}  // namespace

int Resolve(std::string_view path, ResolvedPath* resolved) {
  *resolved = ResolvedPath{};
  if (path.empty()) return kDosFileNotFound;
  if (path.find('\0') != std::string_view::npos) return kDosPathNotFound;
  std::string mapped;
  if (const int code = ApplyDriveMap(path, &mapped); code != kDosOk) return code;

  const bool absolute = IsSeparator(mapped.front());
  const bool names_directory = IsSeparator(mapped.back());
  const std::vector<std::string_view> parts = SplitComponents(mapped);
  if (!parts.empty() && ResolveExactly(parts, absolute, names_directory, resolved)) return kDosOk;
  if (!parts.empty() && !names_directory && ResolveLastByGuess(parts, absolute, resolved)) {
    return kDosOk;
  }
  std::string system = absolute ? "/" : "";
  Lookup lookup;
  if (parts.empty()) lookup = StatPath(absolute ? "/" : ".");  // The root alone.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string name;
    lookup = ResolveComponent(system, parts[i], &name);
    if (lookup.code != kDosOk) return lookup.code;
    if (!last && (!lookup.exists || !S_ISDIR(lookup.info.st_mode))) return kDosPathNotFound;
    system += name;
    if (!last || names_directory) system += '/';
  }
  if (names_directory && lookup.exists && !S_ISDIR(lookup.info.st_mode)) {
    return kDosPathNotFound;
  }
  resolved->system = std::move(system);
  resolved->exists = lookup.exists;
  resolved->info = lookup.info;
  return kDosOk;
}

std::string_view LastComponent(std::string_view path) {
  std::size_t start = HasDrive(path) ? 2 : 0;
  for (std::size_t i = start; i < path.size(); ++i) {
    if (IsSeparator(path[i])) start = i + 1;
  }
  return path.substr(start);
}

std::string_view DirectoryPart(std::string_view path) {
  return path.substr(0, path.size() - LastComponent(path).size());
}

std::string SystemDirectoryOf(const std::string& system_path) {
  const std::size_t slash = system_path.rfind('/');
  return slash == std::string::npos ? std::string() : system_path.substr(0, slash + 1);
}

std::vector<DirectoryEntry> ListDirectory(const std::string& directory) {
  std::vector<DirectoryEntry> entries;
  const auto closer = [](DIR* d) { closedir(d); };
  std::unique_ptr<DIR, decltype(closer)> dir(opendir(directory.empty() ? "." : directory.c_str()),
                                             closer);
  if (dir == nullptr) return entries;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view system_name = entry->d_name;
    if (system_name == "." || system_name == "..") continue;
    DirectoryEntry e{std::string(system_name), {}};
    if (AnsiFromUtf8Exact(system_name, &e.name)) entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.system_name < b.system_name;
  });
  return entries;
}

UINT AttributesOf(const struct stat& info, std::string_view name) {
  UINT attributes = 0;
  if (S_ISDIR(info.st_mode)) {
    attributes |= FA_DIRECTORY;
  } else if (!S_ISREG(info.st_mode)) {
    attributes |= FA_SYSTEM;
  }
  if (IsReadOnly(info)) attributes |= FA_READONLY;
  if (!name.empty() && name.front() == '.') attributes |= FA_HIDDEN;
  return attributes;
}

}  // namespace plat

void SetDriveMap(std::string_view map) {
  auto& drives = plat::DriveMap();
  drives.fill(std::nullopt);
  std::size_t start = 0;
  while (start <= map.size()) {
    std::size_t end = map.find(';', start);
    if (end == std::string_view::npos) end = map.size();
    std::string_view entry = map.substr(start, end - start);
    while (!entry.empty() && entry.front() == ' ')
      entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ')
      entry.remove_suffix(1);
    // "X:=directory"; anything else is not a mapping and is passed over.
    if (entry.size() > 3 && plat::HasDrive(entry) && entry[2] == '=') {
      drives[plat::DriveIndex(entry[0])] = std::string(entry.substr(3));
    }
    start = end + 1;
  }
}

int ResolvePath(std::string_view path, std::string* system_path) {
  plat::ResolvedPath resolved;
  const int code = plat::Resolve(path, &resolved);
  if (code == kDosOk && system_path != nullptr) *system_path = std::move(resolved.system);
  return code;
}
