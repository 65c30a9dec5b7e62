// BinaryColumnFile: the ".DBB" file of a table with Binary or AutoKey
// columns. Its 128-byte header holds the table's AutoKey counter (the last
// value given out); after it come 512-byte blocks, each with 508 bytes of a
// value, the word "next" (-1: the value ends here, -2: it goes on in the
// following block, else the block that continues it) and -1. A row's binary
// column holds a 12-byte reference: first block, last block, length
// (little-endian), or 12 spaces for no value.
//
// It opens the file for each operation and closes it again, through a
// BlockFile: its writes take part in the call's transaction like those of
// every storage file (a rollback takes back new values and the counter
// alike). Failures are added as warning entries of its session (the Status
// is then kReported), or returned with their text when it has none. Blocks
// of replaced values are never reused; the file only grows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"

namespace quil::storage {

struct BinaryReference {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t length = 0;
  friend bool operator==(const BinaryReference&, const BinaryReference&) = default;
};

class BinaryColumnFile {
 public:
  static constexpr std::size_t kHeaderSize = 128;
  static constexpr std::size_t kBlockSize = 512;
  static constexpr std::size_t kValueBytes = 508;
  static constexpr std::size_t kReferenceSize = 12;
  static constexpr std::int16_t kLastBlock = -1;
  static constexpr std::int16_t kFollowingBlock = -2;
  // AddData wants this much free space beyond the value.
  static constexpr std::uint64_t kSpareSpace = 1000;

  // Sets the session reported to and the file: `table_path` with its
  // extension (from the last "." of its last name) replaced by ".DBB".
  void Assign(frame::Handle session, std::string_view table_path);

  // Creates the file (replacing any) with the header (start, -1, -1, zeros).
  // Unlike the old behaviour this reports a failure to create or write it.
  Status Create(std::int32_t start);
  Status ReadHeader();
  Status WriteHeader();
  // Appends `value` as new blocks; *reference says where. The file name
  // must be a full path (absolute, or on a mapped drive letter).
  Status AddData(std::span<const std::uint8_t> value, BinaryReference* reference);
  // Reads the value of `reference` into `destination`, which holds at least
  // reference.length bytes.
  Status GetData(const BinaryReference& reference, std::span<std::uint8_t> destination);

  // The AutoKey counter of the header image (after ReadHeader).
  std::int32_t auto_key() const;
  void set_auto_key(std::int32_t value);

  // The 12 bytes a row stores, and back; no value for 12 spaces or a text
  // shorter than 12 bytes.
  static std::array<std::uint8_t, kReferenceSize> EncodeReference(const BinaryReference& r);
  static std::optional<BinaryReference> DecodeReference(std::string_view stored);
  // 0 for 12 spaces, else the reference's length.
  static std::uint32_t DataLength(std::string_view stored);

  const std::string& path() const { return path_; }
  frame::Handle session() const { return session_; }
  std::span<const std::uint8_t> header() const { return header_; }

 private:
  Status Fail(std::string_view text, int io_code = 0);
  // Its session reads only (frame::Session::read_only): nothing is written.
  bool ReadsOnly() const;

  frame::Handle session_ = frame::kNoHandle;
  std::string path_;
  std::array<std::uint8_t, kHeaderSize> header_{};
};

}  // namespace quil::storage
