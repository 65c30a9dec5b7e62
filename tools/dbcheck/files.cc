/*
 * Reads little-endian fields from bytes in memory and finds and loads files by name. The wider
 * readers are built on U8, so a field cut by the end of the file keeps the bytes it has and reads
 * zeros for the rest. Failures of lookup and loading come back as an empty optional, and names are
 * matched through Upper.
 */
#include "dbcheck/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quil::dbcheck {

uint8_t FileBytes::U8(std::size_t offset) const {
  return Has(offset, 1) ? static_cast<uint8_t>(bytes_[offset]) : 0;
}

uint16_t FileBytes::U16(std::size_t offset) const {
  // Bytes 34 12 give 0x1234; if the second lies past the end, the result is 0x0034.
  return static_cast<uint16_t>(U8(offset) | (U8(offset + 1) << 8));
}

uint32_t FileBytes::U32(std::size_t offset) const {
  return static_cast<uint32_t>(U16(offset)) | (static_cast<uint32_t>(U16(offset + 2)) << 16);
}

std::string_view FileBytes::Slice(std::size_t offset, std::size_t length) const {
  // Without this test, substr would throw for an offset beyond the end.
  if (offset >= bytes_.size()) return {};
  return std::string_view(bytes_).substr(offset, length);
}

std::string FileBytes::Text(std::size_t offset, std::size_t length) const {
  const std::string_view field = Slice(offset, length);
  return std::string(field.substr(0, field.find('\0')));
}

std::optional<std::string> FindFile(const std::string& directory, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path exact = fs::path(directory) / name;
  if (fs::is_regular_file(exact, error)) return exact.string();
  // With the error code, a directory that cannot be opened acts as an empty listing instead of
  // throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    if (entry.is_regular_file(error) && SameName(entry.path().filename().string(), name))
      return entry.path().string();
  }
  return std::nullopt;
}

std::optional<FileBytes> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return FileBytes(std::move(bytes));
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Letters outside ASCII stay as they are, so names that differ in the case of an accented
    // letter do not match.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool SameName(std::string_view a, std::string_view b) {
  return Upper(a) == Upper(b);
}

std::string Stem(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace quil::dbcheck
