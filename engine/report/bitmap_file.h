// Bitmap files for the report's bitmap objects: a Windows bitmap file of at
// most 8 bits per pixel made into a device bitmap compatible with the
// display.
//
// The file is outside input: every size in it is checked in 64-bit
// arithmetic before it is used, the dimensions are capped, the colour table
// is as long as the header says (biClrUsed), the pixels are read where the
// file header says they start (bfOffBits), and the file must hold them all.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace quil::report {

// LoadBitmapFile's codes.
inline constexpr int kBitmapLoaded = 0;
inline constexpr int kBitmapNotOpened = 1;
inline constexpr int kBitmapHeaderNot40 = 2;  // The information header is not 40 bytes long.
inline constexpr int kBitmapOver8Bits = 3;
inline constexpr int kBitmapNoHeaderMemory = 4;  // For the header and the colour table.
inline constexpr int kBitmapNoPixelMemory = 5;   // Also: more pixel bytes than the cap.
inline constexpr int kBitmapPixelsNotLocked = 6;
inline constexpr int kBitmapNotCreated = 7;
// Our own: a width or height of 0 or less or above the cap, no bits per
// pixel, a colour count above what the bits allow, or a file that ends
// before its colour table or pixels do.
inline constexpr int kBitmapDamaged = 8;

// The largest width and height loaded, and the most pixel bytes.
inline constexpr std::int64_t kMaxBitmapSide = 16384;
inline constexpr std::int64_t kMaxBitmapBytes = 64 * 1024 * 1024;

struct LoadedBitmap {
  HBITMAP bitmap;  // The caller deletes it (DeleteObject); none unless code is 0.
  int width = 0;
  int height = 0;
  int code = kBitmapNotOpened;
};

// The bitmap in the bytes of a bitmap file.
LoadedBitmap BitmapFromFileBytes(std::span<const std::uint8_t> file);

// The bitmap in the file at `path`.
LoadedBitmap LoadBitmapFile(std::string_view path);

}  // namespace quil::report
