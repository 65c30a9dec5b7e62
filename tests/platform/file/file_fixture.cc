/*
 * Creates test files and turns directories into strings and maps that one comparison can check.
 * NamesIn looks one level deep, while Snapshot descends and reads the bytes but leaves directories
 * out. The fixture's constructor remembers the current directory; its destructor clears the drive
 * map and the faults and goes back there.
 */
#include "tests/platform/file/file_fixture.h"

#include <algorithm>
#include <fstream>

#include "platform/api/test_hooks.h"

namespace quil::test {

void MakeLayout(const std::filesystem::path& root, const std::vector<std::string>& layout) {
  for (const std::string& entry : layout) {
    if (entry.back() == '/') {
      std::filesystem::create_directories(root / entry);
      continue;
    }
    const std::filesystem::path file = root / entry;
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, entry);
  }
}

std::string NamesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator promises no order, and callers compare the joined string.
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names)
    joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), dir).string()] = ReadFile(entry.path());
    }
  }
  return files;
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

FileApiTest::FileApiTest() : saved_cwd_(std::filesystem::current_path()) {}

FileApiTest::~FileApiTest() {
  SetDriveMap("");
  DisarmFileFaults();
  // This body runs before tmp_ is destroyed, so the process has left the test's directory by then.
  std::filesystem::current_path(saved_cwd_);
}

}  // namespace quil::test
