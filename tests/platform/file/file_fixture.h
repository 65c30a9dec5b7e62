// What the file API tests share: a fresh directory, helpers that build and
// read it behind the API's back (std::filesystem, so a fault of the API
// cannot hide itself), and a fixture that puts the layer's process-wide
// state (drive map, faults, current directory) back after each test.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/api/file.h"
#include "tests/support/temp_dir.h"

namespace quil::test {

// Makes each entry of `layout` under `root`: "a/b.txt" is a file holding its
// own relative name, "a/" a directory; missing parents are made too.
void MakeLayout(const std::filesystem::path& root, const std::vector<std::string>& layout);

// The names in `dir`, sorted by their bytes and joined by " ".
std::string NamesIn(const std::filesystem::path& dir);

// Every regular file under `dir`, by relative name, with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir);

// The permission bits of `path`.
mode_t ModeOf(const std::filesystem::path& path);

// Closes the handle it holds when it goes.
class ScopedFile {
 public:
  ScopedFile() = default;
  ~ScopedFile() {
    if (handle_) FileClose(handle_);
  }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  HFILE* out() { return &handle_; }
  HFILE get() const { return handle_; }

 private:
  HFILE handle_;
};

class FileApiTest : public testing::Test {
 protected:
  FileApiTest();
  ~FileApiTest() override;

  // tmp_.dir() + relative, the way callers of the API spell paths.
  std::string At(const std::string& relative) const { return tmp_.dir() + relative; }

  TempDir tmp_;

 private:
  std::filesystem::path saved_cwd_;
};

}  // namespace quil::test
