/*
 * Reads a directory tree into a map from relative name to bytes, and describes how two such maps
 * differ. The maps hold full copies, so a snapshot stays valid when the files change later.
 */
#include "tests/support/file_snapshot.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quil::test {

FileSnapshot FileSnapshot::Of(const std::filesystem::path& dir, bool with_log) {
  FileSnapshot snapshot;
  std::error_code error;
  // With the error code, a directory that can't be opened gives an empty snapshot, not an
  // exception.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) {
    if (!entry.is_regular_file()) continue;
    // The directory's commit log (".qxlog") is the engine's own record of
    // its commits, not a file of the tables.
    if (!with_log && entry.path().filename() == ".qxlog") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    snapshot.files[std::filesystem::relative(entry.path(), dir).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return snapshot;
}

std::string FileSnapshot::Diff(const FileSnapshot& before, const FileSnapshot& after) {
  std::string out;
  const auto note = [&out](const std::string& text) {
    if (!out.empty()) out += "; ";
    out += text;
  };
  for (const auto& [name, bytes] : before.files) {
    const auto it = after.files.find(name);
    if (it == after.files.end()) {
      note(name + ": gone");
    } else if (it->second != bytes) {
      // Stops at the end of the shorter text: "ABC" against "ABCD" reports a first difference at
      // 3, the old size.
      const auto mismatch =
          std::mismatch(bytes.begin(), bytes.end(), it->second.begin(), it->second.end());
      note(name + ": " + std::to_string(bytes.size()) + " bytes -> " +
           std::to_string(it->second.size()) + " bytes, first difference at " +
           std::to_string(mismatch.first - bytes.begin()));
    }
  }
  // Names in both maps were compared above, so only additions are left; they come last in the
  // text.
  for (const auto& [name, bytes] : after.files) {
    if (before.files.count(name) == 0) note(name + ": new");
  }
  return out;
}

}  // namespace quil::test
