// Directory search. FindFirst reads the whole directory at once and keeps
// the matching entries, so FindNext sees a fixed list even while the caller
// creates or deletes files in that directory.
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/api/file.h"
#include "platform/charset/ansi_case.h"
#include "platform/file/dos_time.h"
#include "platform/file/path_rules.h"

class FindHandle {
 public:
  explicit FindHandle(std::vector<FindData> found) : found_(std::move(found)) {}

  // The next entry, false at the end.
  bool Next(FindData* entry) {
    if (next_ == found_.size()) return false;
    if (entry != nullptr) *entry = found_[next_];
    ++next_;
    return true;
  }

 private:
  std::vector<FindData> found_;
  std::size_t next_ = 0;
};

namespace plat {
namespace {

bool SameLetter(char a, char b) {
  return AnsiUpperByte(static_cast<unsigned char>(a)) ==
         AnsiUpperByte(static_cast<unsigned char>(b));
}

// "*" any run of characters, "?" exactly one, without regard to case.
// Iterative, going back only to the last "*", so no pattern takes more than
// pattern length times name length steps.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;  // Position of the last "*" seen.
  std::size_t resume = 0;                     // Where its run ends so far.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

// A final ".*" may also match the absence of an extension, as in DOS:
// "README.*" finds README, and "*.*" finds every name.
bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  if (Matches(pattern, name)) return true;
  if (pattern.size() < 2 || pattern.substr(pattern.size() - 2) != ".*") return false;
  return name.find('.') == std::string_view::npos &&
         Matches(pattern.substr(0, pattern.size() - 2), name);
}

constexpr UINT kSkippedUnlessAsked = FA_HIDDEN | FA_SYSTEM | FA_DIRECTORY;

}  // namespace
}  // namespace plat

int FindFirst(std::string_view pattern, UINT attributes, FindData* found, FindHandle** search) {
  *search = nullptr;
  const std::string_view name_pattern = plat::LastComponent(pattern);
  const std::string_view directory = plat::DirectoryPart(pattern);
  if (name_pattern.empty()) return kDosFileNotFound;
  plat::ResolvedPath resolved;
  const int code = plat::Resolve(directory.empty() ? std::string_view(".") : directory, &resolved);
  if (code != kDosOk) return code;
  if (!resolved.exists || !S_ISDIR(resolved.info.st_mode)) return kDosPathNotFound;
  std::string system_directory = resolved.system;
  if (system_directory.back() != '/') system_directory += '/';

  std::vector<FindData> matches;
  for (const plat::DirectoryEntry& entry : plat::ListDirectory(system_directory)) {
    if (!plat::MatchesDosPattern(name_pattern, entry.name)) continue;
    struct stat info {};
    if (stat((system_directory + entry.system_name).c_str(), &info) != 0) continue;
    FindData data;
    data.name = entry.name;
    data.attributes = plat::AttributesOf(info, entry.name);
    if ((data.attributes & plat::kSkippedUnlessAsked & ~attributes) != 0) continue;
    data.size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    plat::PackDosDateTime(info.st_mtim.tv_sec, &data.date, &data.time);
    matches.push_back(std::move(data));
  }
  if (matches.empty()) return kDosFileNotFound;
  auto handle = std::make_unique<FindHandle>(std::move(matches));
  handle->Next(found);
  *search = handle.release();  // The caller owns it now; FindClose frees it.
  return kDosOk;
}

int FindNext(FindHandle* search, FindData* found) {
  if (search == nullptr) return kDosInvalidHandle;
  return search->Next(found) ? kDosOk : kDosNoMoreFiles;
}

void FindClose(FindHandle* search) {
  std::unique_ptr<FindHandle> owned(search);
}
