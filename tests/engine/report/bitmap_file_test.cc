// Bitmap files read for the report's bitmap objects: a valid file with a
// short colour table and pixels placed after a gap loads as it should, and
// every damaged header is refused with its code before a byte is read out
// of bounds.
#include "report/bitmap_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace quil::report {
namespace {

// A bitmap file built field by field: the file header, the 40-byte
// information header, the colour table, a gap, then the pixel rows.
struct BitmapSpec {
  std::int32_t header_size = 40;
  std::int32_t width = 4;
  std::int32_t height = 2;
  std::uint16_t bits = 8;
  std::uint32_t colours_used = 2;
  std::vector<std::uint32_t> table = {0x00FF0000, 0x000000FF};  // Red, then blue.
  std::size_t gap = 6;                                          // Bytes before the pixels.
  std::vector<std::uint8_t> pixels = {0, 1, 0, 1, 1, 0, 1, 0};  // Rows of 4, bottom first.
  std::int64_t pixel_offset = -1;                               // -1: after the gap.
};

std::string Build(const BitmapSpec& spec) {
  std::string file;
  const auto u16 = [&](std::uint16_t v) {
    file += static_cast<char>(v & 0xFF);
    file += static_cast<char>(v >> 8);
  };
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const std::size_t table_end = 14 + 40 + 4 * spec.table.size();
  const std::size_t offset =
      spec.pixel_offset >= 0 ? static_cast<std::size_t>(spec.pixel_offset) : table_end + spec.gap;
  file += "BM";
  u32(0);
  u32(0);
  u32(static_cast<std::uint32_t>(offset));
  u32(static_cast<std::uint32_t>(spec.header_size));
  u32(static_cast<std::uint32_t>(spec.width));
  u32(static_cast<std::uint32_t>(spec.height));
  u16(1);
  u16(spec.bits);
  u32(0);  // BI_RGB.
  u32(0);  // The image size: the loader works it out.
  u32(0);
  u32(0);
  u32(spec.colours_used);
  u32(0);
  for (const std::uint32_t colour : spec.table)
    u32(colour);
  file.append(spec.gap, '\x77');  // Bytes that must not be read as pixels.
  for (const std::uint8_t pixel : spec.pixels)
    file += static_cast<char>(pixel);
  return file;
}

LoadedBitmap Load(const std::string& bytes) {
  return BitmapFromFileBytes(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The bitmap's pixels as 0xRRGGBB, rows from the top.
std::vector<std::uint32_t> Pixels(HBITMAP bitmap, int width, int height) {
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 4);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = -height;
  header->biPlanes = 1;
  header->biBitCount = 24;
  const int row = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(row * height));
  const HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bits.data(),
            reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  std::vector<std::uint32_t> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &bits[static_cast<std::size_t>(y * row + x * 3)];
      out.push_back(static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0]);
    }
  }
  return out;
}

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

// The pixels start where the file header says, after a colour table as long
// as the information header says.
TEST(BitmapFile, AShortColourTableAndAGapBeforeThePixelsLoadAsWritten) {
  const LoadedBitmap loaded = Load(Build(BitmapSpec{}));
  ASSERT_EQ(loaded.code, kBitmapLoaded);
  EXPECT_EQ(loaded.width, 4);
  EXPECT_EQ(loaded.height, 2);
  EXPECT_EQ(Pixels(loaded.bitmap, 4, 2),
            (std::vector<std::uint32_t>{kBlue, kRed, kBlue, kRed, kRed, kBlue, kRed, kBlue}));
  DeleteObject(loaded.bitmap);
}

TEST(BitmapFile, DamagedFilesAreRefusedWithTheirCode) {
  struct Case {
    const char* what;
    BitmapSpec spec;
    std::size_t cut = 0;  // Bytes taken off the end.
    int code;
  };
  const auto with = [](auto change) {
    BitmapSpec spec;
    change(spec);
    return spec;
  };
  const Case cases[] = {
      {"a 12-byte information header", with([](BitmapSpec& s) { s.header_size = 12; }), 0,
       kBitmapHeaderNot40},
      {"24 bits per pixel", with([](BitmapSpec& s) { s.bits = 24; }), 0, kBitmapOver8Bits},
      {"no bits per pixel", with([](BitmapSpec& s) { s.bits = 0; }), 0, kBitmapDamaged},
      {"a height of 0", with([](BitmapSpec& s) { s.height = 0; }), 0, kBitmapDamaged},
      {"a negative height", with([](BitmapSpec& s) { s.height = -2; }), 0, kBitmapDamaged},
      {"a negative width", with([](BitmapSpec& s) { s.width = -4; }), 0, kBitmapDamaged},
      {"a width whose row size overflows 32 bits",
       with([](BitmapSpec& s) { s.width = 0x40000000; }), 0, kBitmapDamaged},
      {"a width above the cap", with([](BitmapSpec& s) { s.width = 16385; }), 0, kBitmapDamaged},
      {"more pixel bytes than the cap", with([](BitmapSpec& s) {
         s.width = 16384;
         s.height = 16384;
       }),
       0, kBitmapNoPixelMemory},
      {"more colours than 8 bits allow", with([](BitmapSpec& s) { s.colours_used = 257; }), 0,
       kBitmapDamaged},
      {"a file that ends inside the pixels", BitmapSpec{}, 1, kBitmapDamaged},
      {"a file that ends inside the colour table", BitmapSpec{}, 8 + 6 + 5, kBitmapDamaged},
      {"a file that ends inside the information header", BitmapSpec{}, 8 + 6 + 8 + 20,
       kBitmapDamaged},
      {"a file that ends before the information header's size", BitmapSpec{}, 8 + 6 + 8 + 39,
       kBitmapHeaderNot40},
      {"pixels said to start inside the colour table",
       with([](BitmapSpec& s) { s.pixel_offset = 14 + 40 + 2; }), 0, kBitmapDamaged},
      {"pixels said to start past the end",
       with([](BitmapSpec& s) { s.pixel_offset = 0x7FFFFFF0; }), 0, kBitmapDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = Build(c.spec);
    bytes.resize(bytes.size() - c.cut);
    const LoadedBitmap loaded = Load(bytes);
    EXPECT_EQ(loaded.code, c.code);
    EXPECT_FALSE(loaded.bitmap);
  }
}

TEST(BitmapFile, LoadsFromAFileAndSaysWhenThereIsNone) {
  const quil::test::TempDir dir;
  EXPECT_EQ(LoadBitmapFile(dir.file("missing.bmp")).code, kBitmapNotOpened);
  quil::test::WriteFile(dir.file("two.bmp"), Build(BitmapSpec{}));
  const LoadedBitmap loaded = LoadBitmapFile(dir.file("two.bmp"));
  ASSERT_EQ(loaded.code, kBitmapLoaded);
  EXPECT_EQ(loaded.width, 4);
  DeleteObject(loaded.bitmap);
}

}  // namespace
}  // namespace quil::report
