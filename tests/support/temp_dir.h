// A fresh, short-named directory per test under /tmp: removed when the test
// passed, kept (and named on standard error) when it failed, so a person can
// look at the files.
#pragma once

#include <filesystem>
#include <string>

namespace quil::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The directory as text ending in "/", as the engine's path rules want it.
  std::string dir() const { return path_.string() + "/"; }
  // path() / name, as text.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path`, replacing what was there.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace quil::test
