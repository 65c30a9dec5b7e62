// The byte-level helpers of the checks: little-endian fields of a file held
// in memory, whole-file reads, and file names found the way the engine finds
// them (the exact name first, else any name that differs only in case).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quil::dbcheck {

// A file read whole, with bounds-checked little-endian readers: a field
// that lies beyond the end reads as 0, so callers test sizes first where it
// matters.
class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  uint8_t U8(std::size_t offset) const;
  uint16_t U16(std::size_t offset) const;
  uint32_t U32(std::size_t offset) const;
  // `length` bytes at `offset`, cut at the end of the file.
  std::string_view Slice(std::size_t offset, std::size_t length) const;
  // A zero-terminated text in a field of `length` bytes.
  std::string Text(std::size_t offset, std::size_t length) const;

 private:
  std::string bytes_;
};

// The file `name` in `directory` (which ends in "/"): the exact name when it
// exists, else the first entry whose name differs only in letter case.
std::optional<std::string> FindFile(const std::string& directory, const std::string& name);

// The whole file, or nothing when it cannot be read.
std::optional<FileBytes> ReadWholeFile(const std::string& path);

// ASCII upper case, and comparison without regard to it.
std::string Upper(std::string_view text);
bool SameName(std::string_view a, std::string_view b);

// `name` without its extension (from its last "."), as the engine names a
// table's companion files after its data file.
std::string Stem(const std::string& name);

// The last path component of `path`.
std::string BaseName(const std::string& path);

}  // namespace quil::dbcheck
