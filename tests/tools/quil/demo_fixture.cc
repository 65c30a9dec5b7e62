/*
 * Runs the quil binary through the shell and supplies tests with demo files to work on. The first
 * call of DemoDatabase has quil fill a directory, which CopyDemoDatabase then copies from, so a
 * test that damages files touches only its copy. FieldOffset and FieldBytes read a data file's
 * header through the little-endian helpers to find a field, and the Put functions overwrite bytes
 * in place without changing the string's length.
 */
#include "tests/tools/quil/demo_fixture.h"

#include <cctype>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace quil::test {

QuilRun RunQuil(const std::string& args) {
  CommandRun ran = RunCommand(std::string(QUIL_BINARY) + " " + args + " 2>&1");
  return {ran.status, std::move(ran.out)};
}

const std::filesystem::path& DemoDatabase() {
  // Made once: the catalogs take a moment to fill, and every test works on
  // a copy of its own.
  static const std::filesystem::path directory = [] {
    // Static, because the returned path lies inside this directory and is used long after the
    // lambda ends.
    static TempDir made;
    const std::filesystem::path path = made.path() / "demo";
    const QuilRun run = RunQuil("demo " + path.string());
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(run.status, 0) << run.out;
    return path;
  }();
  return directory;
}

void CopyDemoDatabase(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  for (const auto& entry : std::filesystem::directory_iterator(DemoDatabase())) {
    if (entry.path().filename() == ".qxlog") continue;  // The commit log stays behind.
    std::filesystem::copy_file(entry.path(), directory / entry.path().filename());
  }
}

FileStates FileStates::Of(const std::filesystem::path& directory) {
  FileStates states;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename() == ".qxlog") continue;  // The engine's commit log.
    // The time beside the bytes also shows a file rewritten with the same content.
    states.files[entry.path().filename().string()] = {ReadFile(entry.path()),
                                                      entry.last_write_time()};
  }
  return states;
}

// The casts to uint8_t keep bytes from 0x80 up from turning negative. Bytes 34 12 give 0x1234.
uint32_t GetU16(const std::string& bytes, std::size_t offset) {
  return static_cast<uint8_t>(bytes.at(offset)) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(offset + 1))) << 8;
}

uint32_t GetU32(const std::string& bytes, std::size_t offset) {
  return GetU16(bytes, offset) | GetU16(bytes, offset + 2) << 16;
}

void PutU16(std::string& bytes, std::size_t offset, uint32_t value) {
  bytes.at(offset) = static_cast<char>(value & 0xFF);
  bytes.at(offset + 1) = static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& bytes, std::size_t offset, uint32_t value) {
  PutU16(bytes, offset, value & 0xFFFF);
  PutU16(bytes, offset + 2, value >> 16);
}

std::size_t FieldOffset(const std::string& dbf, uint32_t record, const std::string& name) {
  const std::size_t header_length = GetU16(dbf, 8);
  const std::size_t record_length = GetU16(dbf, 10);
  // Byte 0 of a record is its deletion mark. With a 97-byte header, 17-byte records and a first
  // field of width 4, the second field of record 2 starts at 97 + 17 + 1 + 4 = 119.
  std::size_t offset = 1;
  for (std::size_t at = 32; at + 32 <= header_length; at += 32) {
    // c_str() cuts the 11-byte name at its zero padding.
    const std::string field = dbf.substr(at, 11).c_str();
    if (field == name) return header_length + (record - 1) * record_length + offset;
    offset += static_cast<uint8_t>(dbf.at(at + 16));
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}

std::string FieldBytes(const std::string& dbf, uint32_t record, const std::string& name) {
  const std::size_t header_length = GetU16(dbf, 8);
  for (std::size_t at = 32; at + 32 <= header_length; at += 32) {
    if (dbf.substr(at, 11).c_str() == name)
      return dbf.substr(FieldOffset(dbf, record, name), static_cast<uint8_t>(dbf.at(at + 16)));
  }
  return {};
}

std::filesystem::path FileIn(const std::filesystem::path& directory, const std::string& name) {
  const auto upper = [](std::string text) {
    for (char& c : text)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (upper(entry.path().filename().string()) == upper(name)) return entry.path();
  }
  ADD_FAILURE() << "no file " << name << " in " << directory;
  return directory / name;
}

}  // namespace quil::test
