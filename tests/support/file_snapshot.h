// Every regular file under a directory, by name, with its bytes: taken
// before and after an operation, so a test can say "nothing changed" or show
// what did. The directory's commit log (".qxlog") is left out unless
// `with_log`: it records commits, it holds no table's bytes (a test that
// says a reader writes nothing at all takes it in).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quil::test {

struct FileSnapshot {
  std::map<std::string, std::string> files;  // Name relative to the directory -> bytes.

  static FileSnapshot Of(const std::filesystem::path& dir, bool with_log = false);
  bool operator==(const FileSnapshot&) const = default;
  // "CUST.DBF: 412 bytes -> 1024 bytes, first difference at 8; CUST.@@@: new"
  // -- for failure messages; "" when equal.
  static std::string Diff(const FileSnapshot& before, const FileSnapshot& after);
};

}  // namespace quil::test
