// What the check and demo tests share: quil run as a process, the demo
// database made once per test program and copied for each test, and the
// byte edits that corrupt its files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace quil::test {

struct QuilRun {
  int status = -1;
  std::string out;  // Standard output and standard error, in order.
};

// Runs the built quil binary with `args` (a shell command line).
QuilRun RunQuil(const std::string& args);

// The demo database, made by `quil demo` in a directory of its own on the
// first call and kept for the rest of the test program.
const std::filesystem::path& DemoDatabase();

// Copies every file of the demo database into `directory`.
void CopyDemoDatabase(const std::filesystem::path& directory);

// Every file of a directory with its bytes and its modification time, to
// show that a command changed nothing.
struct FileStates {
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
  static FileStates Of(const std::filesystem::path& directory);
  bool operator==(const FileStates&) const = default;
};

// Little-endian fields of file bytes held in a string.
uint32_t GetU16(const std::string& bytes, std::size_t offset);
uint32_t GetU32(const std::string& bytes, std::size_t offset);
void PutU16(std::string& bytes, std::size_t offset, uint32_t value);
void PutU32(std::string& bytes, std::size_t offset, uint32_t value);

// The bytes of field `name` of record `record` (1-based) of a data file.
std::string FieldBytes(const std::string& dbf, uint32_t record, const std::string& name);
// The offset of that field in the file.
std::size_t FieldOffset(const std::string& dbf, uint32_t record, const std::string& name);

// The file `name` in `directory`, found without regard to letter case.
std::filesystem::path FileIn(const std::filesystem::path& directory, const std::string& name);

}  // namespace quil::test
