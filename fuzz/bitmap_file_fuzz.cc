// Bitmap files that a report's bitmap objects name: any bytes go through the
// loader, which must refuse what is damaged without reading outside the
// file, and a bitmap it makes is drawn on a printer page; the sanitizers
// judge.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_entry.h"
#include "platform/platform.h"
#include "report/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quil::report::LoadedBitmap loaded =
      quil::report::BitmapFromFileBytes(std::span<const std::uint8_t>(data, size));
  if (loaded.code != quil::report::kBitmapLoaded) return 0;
  // What the report's print job does with it: read it back as a DIB.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  const HDC screen = GetDC(nullptr);
  GetDIBits(screen, loaded.bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(loaded.bitmap);
  return 0;
}
