/*
 * Turns the bytes of a bitmap file into a device bitmap for the display. LoadBitmapFile limits the
 * file's size, reads it whole and passes the bytes to BitmapFromFileBytes, which checks the
 * headers, sizes, colour table and pixel range before it calls the display. The order of the
 * checks matters, as the first one to fail decides the code that Failed hands back.
 */
#include "report/bitmap_file.h"

#include <cstring>
#include <new>
#include <vector>

namespace quil::report {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::size_t kBitCountAt = 28;
// The extra 1 MiB leaves room for the headers and colour table: with 256 colours these take 14 +
// 40 + 1024 = 1078 bytes.
constexpr std::int64_t kMaxFileBytes = kMaxBitmapBytes + 1024 * 1024;

// Low byte first, so 36 04 00 00 gives 0x436 = 1078. The caller must have checked that four bytes
// lie at `at`.
std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

LoadedBitmap Failed(int code) {
  LoadedBitmap out;
  out.code = code;
  return out;
}

}  // namespace

LoadedBitmap BitmapFromFileBytes(std::span<const std::uint8_t> file) {
  const auto file_size = static_cast<std::int64_t>(file.size());
  // Eighteen bytes are enough to read the header's own length; a shorter file gets the same code.
  if (file.size() < kFileHeaderSize + 4 || U32At(file, kFileHeaderSize) != kInfoHeaderSize) {
    return Failed(kBitmapHeaderNot40);
  }
  if (file.size() < kFileHeaderSize + kInfoHeaderSize) return Failed(kBitmapDamaged);
  const int bits = U16At(file, kBitCountAt);
  if (bits > 8) return Failed(kBitmapOver8Bits);

  BITMAPINFOHEADER header;
  std::memcpy(&header, file.data() + kFileHeaderSize, kInfoHeaderSize);
  const std::int64_t width = header.biWidth;
  const std::int64_t height = header.biHeight;
  const std::int64_t most_colours = std::int64_t{1} << bits;
  const std::int64_t colours = header.biClrUsed == 0 ? most_colours : header.biClrUsed;
  if (bits == 0 || width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      colours > most_colours) {
    return Failed(kBitmapDamaged);
  }
  // Rows are padded to whole 4-byte units: 10 pixels at 8 bits give (80 + 31) / 32 * 4 = 12 bytes.
  const std::int64_t row = (width * bits + 31) / 32 * 4;
  const std::int64_t image = row * height;
  if (image > kMaxBitmapBytes) return Failed(kBitmapNoPixelMemory);
  const std::int64_t table_end =
      static_cast<std::int64_t>(kFileHeaderSize + kInfoHeaderSize) + 4 * colours;
  const std::int64_t pixels_at = U32At(file, kPixelOffsetAt);
  if (table_end > file_size || pixels_at < table_end || pixels_at + image > file_size) {
    return Failed(kBitmapDamaged);
  }

  std::vector<std::uint8_t> info;
  try {
    info.assign(file.begin() + kFileHeaderSize, file.begin() + table_end);
  } catch (const std::bad_alloc&) {
    return Failed(kBitmapNoHeaderMemory);
  }
  // The copy for the display carries the computed sizes, so a colour count of 0 has become the
  // real one.
  header.biSizeImage = static_cast<DWORD>(image);
  header.biClrUsed = static_cast<DWORD>(colours);
  std::memcpy(info.data(), &header, kInfoHeaderSize);

  const HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  LoadedBitmap out;
  out.bitmap = CreateDIBitmap(display, &header, CBM_INIT, file.data() + pixels_at,
                              reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  DeleteDC(display);
  if (!out.bitmap) return Failed(kBitmapNotCreated);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.code = kBitmapLoaded;
  return out;
}

LoadedBitmap LoadBitmapFile(std::string_view path) {
  HFILE file;
  if (FileOpen(path, OF_READ, &file) != kDosOk) return Failed(kBitmapNotOpened);
  std::uint64_t size = 0;
  std::vector<std::uint8_t> bytes;
  int code = kBitmapLoaded;
  if (FileSize(file, &size) != kDosOk) {
    code = kBitmapNotOpened;
  } else if (size > static_cast<std::uint64_t>(kMaxFileBytes)) {
    code = kBitmapNoPixelMemory;
  } else {
    try {
      bytes.resize(size);
    } catch (const std::bad_alloc&) {
      code = kBitmapNoPixelMemory;
    }
    std::uint32_t done = 0;
    if (code == kBitmapLoaded &&
        FileRead(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done) != kDosOk) {
      code = kBitmapNotOpened;
    }
    // After a short read only the bytes that arrived are kept, so the range checks measure real
    // data.
    bytes.resize(done);
  }
  FileClose(file);
  if (code != kBitmapLoaded) return Failed(code);
  return BitmapFromFileBytes(bytes);
}

}  // namespace quil::report
