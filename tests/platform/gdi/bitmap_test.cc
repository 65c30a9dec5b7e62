// Bitmaps: device bitmaps in colour and monochrome, the colour rules of
// block transfers, raster operations and the mask sequences, stretching,
// DIBs of 1, 4, 8 and 24 bits in and out, and bitmap resources. DIBs and
// BMP files are built here byte by byte, as the format lays them out.
#include <cstring>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace quil::test {
namespace {

using Grid = std::vector<std::vector<COLORREF>>;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A bitmap's pixels, top row first, read back as a 32-bit DIB.
Grid PixelsOf(HBITMAP bitmap) {
  BITMAP bm;
  GetObject(bitmap, sizeof bm, &bm);
  BITMAPINFO info;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // A negative height asks for the rows top first, so row y of the buffer is row y of the grid and
  // no flip is needed.
  info.bmiHeader.biHeight = -bm.bmHeight;
  info.bmiHeader.biBitCount = 32;
  // At 32 bits a pixel each row is already a multiple of 4 bytes, so the buffer needs no padding
  // and can be indexed as y * width + x.
  std::vector<std::uint32_t> raw(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), raw.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  Grid grid(static_cast<std::size_t>(bm.bmHeight));
  for (int y = 0; y < bm.bmHeight; ++y) {
    for (int x = 0; x < bm.bmWidth; ++x) {
      // A 32-bit DIB pixel reads as 0x00RRGGBB, while a COLORREF is 0x00BBGGRR, so the channels
      // are taken apart and rebuilt. Red arrives as 0x00FF0000, and p >> 16 yields its 255.
      const std::uint32_t p = raw[static_cast<std::size_t>(y) * bm.bmWidth + x];
      grid[static_cast<std::size_t>(y)].push_back(
          RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p)));
    }
  }
  return grid;
}

Grid PixelsOf(const Canvas& canvas) {
  return PixelsOf(canvas.bitmap());
}

// A memory DC holding a bitmap made from a grid of colours (colour) or of
// black and white (monochrome).
class Picture {
 public:
  // The grid needs at least one row, and its first row sets the width. The bitmap is created
  // without bits and filled through SetPixel, so in a monochrome picture each colour is reduced to
  // black or white on the way in.
  Picture(const Grid& grid, bool monochrome)
      : dc_(CreateCompatibleDC(nullptr)),
        bitmap_(CreateBitmap(static_cast<int>(grid[0].size()), static_cast<int>(grid.size()), 1,
                             monochrome ? 1 : 24, nullptr)),
        previous_(SelectObject(dc_, bitmap_)) {
    for (std::size_t y = 0; y < grid.size(); ++y) {
      for (std::size_t x = 0; x < grid[y].size(); ++x) {
        SetPixel(dc_, static_cast<int>(x), static_cast<int>(y), grid[y][x]);
      }
    }
  }
  ~Picture() {
    // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is
    // still selected into a DC.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would hold the same handles, and both destructors would then delete them.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  HDC dc() const { return dc_; }

 private:
  // Members are initialised in the order declared here. previous_ has to stay last, since its
  // SelectObject call uses both dc_ and bitmap_.
  HDC dc_;
  HBITMAP bitmap_;
  HBITMAP previous_;
};

// Gives an existing DC, such as a Canvas's, a known background. The grid must fit the bitmap
// selected there.
void FillGrid(HDC dc, const Grid& grid) {
  for (std::size_t y = 0; y < grid.size(); ++y) {
    for (std::size_t x = 0; x < grid[y].size(); ++x) {
      SetPixel(dc, static_cast<int>(x), static_cast<int>(y), grid[y][x]);
    }
  }
}

TEST(GdiBitmapTest, CreateBitmapReadsRowsPaddedToTwoBytes) {
  // 10 pixels a row need 2 bytes; bits set are white.
  const BYTE mono[] = {0xAA, 0xC0, 0x00, 0x00};
  // Bits run from the high end of each byte: 0xAA, 0xC0 is 10101010 11000000, and its first ten
  // bits give the first expected row. The remaining six bits are padding.
  HBITMAP bitmap = CreateBitmap(10, 2, 1, 1, mono);
  const Grid expected_mono = {
      {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kWhite, kWhite},
      {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack}};
  EXPECT_EQ(PixelsOf(bitmap), expected_mono);
  DeleteObject(bitmap);

  // 3 pixels of 24 bits are 9 bytes, padded to 10; blue, green, red.
  const BYTE colour[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE};
  // The bytes 1, 2, 3 are blue, green, red, so they come back as RGB(3, 2, 1). If the reader took
  // rows as 9 bytes and not 10, the 0xEE pad would shift into the second row's first pixel.
  bitmap = CreateBitmap(3, 2, 1, 24, colour);
  const Grid expected_colour = {{kRed, kGreen, kBlue}, {RGB(3, 2, 1), RGB(6, 5, 4), RGB(9, 8, 7)}};
  EXPECT_EQ(PixelsOf(bitmap), expected_colour);
  DeleteObject(bitmap);
  EXPECT_FALSE(CreateBitmap(2, 2, 1, 8, colour)) << "8-bit device bits are not kept";
}

TEST(GdiBitmapTest, CompatibleBitmapsFollowTheDc) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  struct Case {
    const char* what;
    HDC dc;
    int bits_pixel;
  };
  // A new memory DC starts with a 1 by 1 monochrome bitmap selected, so a bitmap compatible with
  // it is monochrome too. Callers who want colour have to pass the screen DC.
  for (const Case& c : {Case{"screen", screen, 24}, Case{"fresh memory DC", memory, 1}}) {
    SCOPED_TRACE(c.what);
    HBITMAP bitmap = CreateCompatibleBitmap(c.dc, 8, 8);
    BITMAP bm;
    GetObject(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, c.bits_pixel);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

TEST(GdiBitmapTest, MonochromeBitmapsHoldOnlyBlackAndWhite) {
  // The picture starts all white, so the black found at x = 3 must come from the maroon fill. The
  // right edge of a RECT is exclusive: `light` covers columns 0 and 1, `dark` columns 2 and 3.
  Picture mono({{kWhite, kWhite, kWhite, kWhite}}, true);
  const RECT light{0, 0, 2, 1};
  const RECT dark{2, 0, 4, 1};
  HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
  HBRUSH maroon = CreateSolidBrush(RGB(100, 0, 0));
  FillRect(mono.dc(), &light, grey);
  FillRect(mono.dc(), &dark, maroon);
  EXPECT_EQ(GetPixel(mono.dc(), 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mono.dc(), 3, 0), kBlack);
  // SetPixel returns the colour actually stored, not the one asked for: RGB(30, 30, 30) becomes
  // black.
  EXPECT_EQ(SetPixel(mono.dc(), 1, 0, RGB(30, 30, 30)), kBlack) << "the colour it took";
  DeleteObject(grey);
  DeleteObject(maroon);
}

TEST(GdiBitmapTest, BitBltCopiesARectangle) {
  Picture source({{kRed, kGreen, kBlue}, {kBlack, kWhite, kRed}}, false);
  Canvas dest(4, 3);
  // Copies the 2 by 2 block starting at column 1, row 0 of the source to column 2, row 1 of the
  // canvas. The untouched pixels stay white, which shows the copy keeps within its rectangle.
  EXPECT_TRUE(BitBlt(dest.dc(), 2, 1, 2, 2, source.dc(), 1, 0, SRCCOPY));
  const Grid expected = {{kWhite, kWhite, kWhite, kWhite},
                         {kWhite, kWhite, kGreen, kBlue},
                         {kWhite, kWhite, kWhite, kRed}};
  EXPECT_EQ(PixelsOf(dest), expected);
  // Whether a null source is allowed depends on the raster operation. SRCCOPY reads the source and
  // must fail, while DSTINVERT uses only the destination and turns the white pixel black.
  EXPECT_FALSE(BitBlt(dest.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY)) << "no source";
  EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT)) << "needs none";
  EXPECT_EQ(dest.At(0, 0), kBlack);
}

TEST(GdiBitmapTest, MonochromeSourcesTakeTheDestinationColours) {
  Picture mono({{kBlack, kWhite, kBlack}}, true);
  Canvas dest(3, 1);
  // The colours are set on the destination DC. Black source pixels take its text colour and white
  // ones its background colour, so black, white, black becomes red, blue, red.
  SetTextColor(dest.dc(), kRed);
  SetBkColor(dest.dc(), kBlue);
  BitBlt(dest.dc(), 0, 0, 3, 1, mono.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(PixelsOf(dest), (Grid{{kRed, kBlue, kRed}}));
}

TEST(GdiBitmapTest, ColourSourcesBecomeWhiteWhereTheyHaveTheBackgroundColour) {
  Picture colour({{kGreen, kRed, kGreen, kWhite}}, false);
  Picture mono({{kBlack, kBlack, kBlack, kBlack}}, true);
  // In this direction the background colour of the source DC decides. Only exact matches turn
  // white and everything else turns black, which is how a mask is made from a picture with a key
  // colour.
  SetBkColor(colour.dc(), kGreen);
  BitBlt(mono.dc(), 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono.dc(), 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mono.dc(), 1, 0), kBlack);
  EXPECT_EQ(GetPixel(mono.dc(), 2, 0), kWhite);
  EXPECT_EQ(GetPixel(mono.dc(), 3, 0), kBlack) << "white is not the background colour here";
}

// The wait dialog's picture: where the mask is white the background stays,
// where it is black the bitmap shows. Both classic sequences do it.
TEST(GdiBitmapTest, MaskSequencesKeepTheBackgroundWhereTheMaskIsWhite) {
  const Grid background = {{kGreen, kGreen, kBlue, kBlue}, {kRed, kRed, kRed, kRed}};
  const Grid mask = {{kWhite, kBlack, kBlack, kWhite}, {kBlack, kWhite, kWhite, kBlack}};
  const Grid image = {{kBlack, kRed, kGreen, kBlack}, {kBlue, kBlack, kBlack, kWhite}};
  const Grid expected = {{kGreen, kRed, kGreen, kBlue}, {kBlue, kRed, kRed, kWhite}};
  // The mask is monochrome, so each blit draws it in the destination's text and background
  // colours. It works as a mask only while those are black and white.
  Picture mask_dc(mask, true);
  Picture image_dc(image, false);
  {
    SCOPED_TRACE("SRCAND then SRCPAINT");
    Canvas dest(4, 2);
    FillGrid(dest.dc(), background);
    // AND with white keeps the background and AND with black clears it; the OR then adds the
    // image. At (0, 0) green stays green, as the image is black there. At (1, 0) green is cleared
    // to black and becomes red.
    BitBlt(dest.dc(), 0, 0, 4, 2, mask_dc.dc(), 0, 0, SRCAND);
    BitBlt(dest.dc(), 0, 0, 4, 2, image_dc.dc(), 0, 0, SRCPAINT);
    EXPECT_EQ(PixelsOf(dest), expected);
  }
  {
    SCOPED_TRACE("SRCINVERT, SRCAND, SRCINVERT");
    // This sequence needs no black in the image under the white mask.
    const Grid any_image = {{kBlue, kRed, kGreen, kRed}, {kBlue, kGreen, kBlue, kWhite}};
    Picture any_dc(any_image, false);
    Canvas dest(4, 2);
    FillGrid(dest.dc(), background);
    // XOR, AND, XOR: at (0, 0) green ^ blue is cyan, the white mask keeps it, and the second XOR
    // with blue gives green back. At (1, 0) the black mask clears the pixel, so the last XOR
    // leaves the image's red.
    BitBlt(dest.dc(), 0, 0, 4, 2, any_dc.dc(), 0, 0, SRCINVERT);
    BitBlt(dest.dc(), 0, 0, 4, 2, mask_dc.dc(), 0, 0, SRCAND);
    BitBlt(dest.dc(), 0, 0, 4, 2, any_dc.dc(), 0, 0, SRCINVERT);
    const Grid shown = {{kGreen, kRed, kGreen, kBlue}, {kBlue, kRed, kRed, kWhite}};
    EXPECT_EQ(PixelsOf(dest), shown);
  }
}

TEST(GdiBitmapTest, RasterOperationsCombineSourceAndDestination) {
  struct Case {
    const char* what;
    DWORD rop;
    COLORREF result;  // Source red over destination green.
  };
  // The operations work bit by bit on each channel. SRCERASE is source AND NOT destination: red
  // AND magenta is red. NOTSRCERASE is NOT (source OR destination): the inverse of yellow is blue.
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, kRed},
      {"SRCAND", SRCAND, kBlack},
      {"SRCPAINT", SRCPAINT, RGB(255, 255, 0)},
      {"SRCINVERT", SRCINVERT, RGB(255, 255, 0)},
      {"NOTSRCCOPY", NOTSRCCOPY, RGB(0, 255, 255)},
      {"SRCERASE", SRCERASE, kRed},
      {"NOTSRCERASE", NOTSRCERASE, kBlue},
      {"DSTINVERT", DSTINVERT, RGB(255, 0, 255)},
      {"BLACKNESS", BLACKNESS, kBlack},
      {"WHITENESS", WHITENESS, kWhite},
  };
  Picture source({{kRed}}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new canvas for each row, since every operation but the plain copies and fills depends on
    // what the destination held before.
    Canvas dest(1, 1);
    dest.Clear(kGreen);
    EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, c.rop));
    EXPECT_EQ(dest.At(0, 0), c.result);
  }
  Canvas twice(1, 1);
  twice.Clear(kGreen);
  BitBlt(twice.dc(), 0, 0, 1, 1, source.dc(), 0, 0, SRCINVERT);
  BitBlt(twice.dc(), 0, 0, 1, 1, source.dc(), 0, 0, SRCINVERT);
  EXPECT_EQ(twice.At(0, 0), kGreen) << "SRCINVERT twice restores";
}

TEST(GdiBitmapTest, StretchBltTakesTheNearestPixel) {
  Picture source({{kRed, kGreen}, {kBlue, kBlack}}, false);
  struct Case {
    const char* what;
    int x, y, width, height;
    int sx, sy, swidth, sheight;
    int canvas_w, canvas_h;
    Grid expected;
  };
  // Halving 2 by 2 to one pixel takes the source at (1, 1), black, with no averaging. A mirrored
  // blit has a negative size and starts at the far edge: x = 2 with width -2 covers columns 1 and
  // 0, so red, green comes out as green, red.
  const Case cases[] = {
      {"twice the size",
       0,
       0,
       4,
       2,
       0,
       0,
       2,
       1,
       4,
       2,
       {{kRed, kRed, kGreen, kGreen}, {kRed, kRed, kGreen, kGreen}}},
      {"half the size", 0, 0, 1, 1, 0, 0, 2, 2, 1, 1, {{kBlack}}},
      {"mirrored across", 2, 0, -2, 1, 0, 0, 2, 1, 2, 1, {{kGreen, kRed}}},
      {"mirrored upside down", 0, 2, 1, -2, 0, 0, 1, 2, 1, 2, {{kBlue}, {kRed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas dest(c.canvas_w, c.canvas_h);
    EXPECT_TRUE(StretchBlt(dest.dc(), c.x, c.y, c.width, c.height, source.dc(), c.sx, c.sy,
                           c.swidth, c.sheight, SRCCOPY));
    EXPECT_EQ(PixelsOf(dest), c.expected);
  }
}

// A DIB built byte by byte: the 40-byte header, the colour table, the rows
// bottom first (or top first), each padded to 4 bytes.
struct Dib {
  // The header and the colour table share one block, because a BITMAPINFO expects the table
  // directly after the header. The pointer from header() is good only while this vector lives and
  // is not resized.
  std::vector<BYTE> info;
  std::vector<BYTE> bits;
  const BITMAPINFO* header() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  // Puts the 14-byte BMP file header in front: "BM", the total size, a reserved zero and the
  // offset of the pixels. With no colour table that offset is 14 + 40 = 54.
  std::vector<BYTE> File() const {
    std::vector<BYTE> file = {'B', 'M'};
    // Writes the low byte first whatever the host's byte order, as the file format requires.
    const auto put32 = [&file](std::uint32_t v) {
      for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    put32(static_cast<std::uint32_t>(14 + info.size() + bits.size()));
    put32(0);
    put32(static_cast<std::uint32_t>(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
  }
};

// `pixels` rows top first: palette indexes for 1, 4 and 8 bits, COLORREFs
// for 24.
Dib MakeDib(int bits, const std::vector<COLORREF>& palette,
            const std::vector<std::vector<std::uint32_t>>& pixels, bool top_down = false) {
  // `pixels` must not be empty, and each row must be as long as the first, whose length becomes
  // the width.
  const int width = static_cast<int>(pixels[0].size());
  const int height = static_cast<int>(pixels.size());
  BITMAPINFOHEADER h;
  h.biSize = 40;
  h.biWidth = width;
  // The sign of the height is the format's only mark of row order: positive means bottom row
  // first, negative means top row first.
  h.biHeight = top_down ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  // A table shorter than 2^bits entries says how long it is.
  if (bits <= 8 && palette.size() < (1u << bits)) h.biClrUsed = static_cast<DWORD>(palette.size());
  Dib dib;
  dib.info.resize(40);
  std::memcpy(dib.info.data(), &h, 40);
  for (COLORREF c : palette) {
    // Table entries are stored blue, green, red and a zero byte, the reverse of a COLORREF's byte
    // order.
    dib.info.insert(dib.info.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
  }
  // Rounds the row up to whole 32-bit units. Three pixels of 24 bits are 72 bits: (72 + 31) / 32 *
  // 4 = 12 bytes, 3 of them padding.
  const std::size_t stride = static_cast<std::size_t>((width * bits + 31) / 32 * 4);
  dib.bits.assign(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    // Turns the row as the caller lists it into the row as stored. In a two-row bottom-up DIB, row
    // 0 goes to stored row 1.
    const int stored = top_down ? y : height - 1 - y;
    BYTE* row = dib.bits.data() + stride * static_cast<std::size_t>(stored);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      switch (bits) {
        // The leftmost pixel sits in the highest bit, or in the high nibble at 4 bits. Pixels are
        // ORed in, which relies on the buffer starting as zeros and on indexes that fit the depth:
        // 3, 1, 2 at 4 bits becomes 0x31, 0x20.
        case 1: row[x / 8] = static_cast<BYTE>(row[x / 8] | (v << (7 - x % 8))); break;
        case 4: row[x / 2] = static_cast<BYTE>(row[x / 2] | (v << (x % 2 == 0 ? 4 : 0))); break;
        case 8: row[x] = static_cast<BYTE>(v); break;
        case 24:
          row[3 * x] = GetBValue(v);
          row[3 * x + 1] = GetGValue(v);
          row[3 * x + 2] = GetRValue(v);
          break;
      }
    }
  }
  return dib;
}

// Converts through the screen DC, so the result has the screen's 24 bits whatever the DIB's depth.
// The caller deletes the bitmap; a refused DIB gives a null handle.
HBITMAP FromDib(const Dib& dib) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &dib.header()->bmiHeader, CBM_INIT, dib.bits.data(),
                                  dib.header(), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

TEST(GdiBitmapTest, DibsOfEveryDepthLoadWithTheirColourTables) {
  const COLORREF teal = RGB(0, 128, 128);
  struct Case {
    const char* what;
    Dib dib;
    Grid expected;
  };
  // The 8-bit row passes 200 table entries, fewer than 256, so its header carries biClrUsed. A
  // loader that assumed a full table would look for the pixels in the wrong place.
  const Case cases[] = {
      {"1 bit",
       MakeDib(1, {kRed, kBlue}, {{0, 1, 1}, {1, 0, 0}}),
       {{kRed, kBlue, kBlue}, {kBlue, kRed, kRed}}},
      {"4 bits",
       MakeDib(4, {kBlack, kRed, kGreen, teal}, {{3, 1, 2}, {0, 3, 3}}),
       {{teal, kRed, kGreen}, {kBlack, teal, teal}}},
      {"8 bits",
       MakeDib(8, std::vector<COLORREF>(200, kBlack), {{0, 0, 0}, {0, 0, 0}}),
       {{kBlack, kBlack, kBlack}, {kBlack, kBlack, kBlack}}},
      {"24 bits",
       MakeDib(24, {}, {{kRed, kGreen, kBlue}, {RGB(1, 2, 3), kWhite, kBlack}}),
       {{kRed, kGreen, kBlue}, {RGB(1, 2, 3), kWhite, kBlack}}},
      {"24 bits top first",
       MakeDib(24, {}, {{kRed, kGreen, kBlue}, {RGB(1, 2, 3), kWhite, kBlack}}, true),
       {{kRed, kGreen, kBlue}, {RGB(1, 2, 3), kWhite, kBlack}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HBITMAP bitmap = FromDib(c.dib);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(PixelsOf(bitmap), c.expected);
    BITMAP bm;
    GetObject(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24) << "compatible with the screen";
    DeleteObject(bitmap);
  }
  // The 8-bit table's last entries are used too.
  std::vector<COLORREF> table(256, kBlack);
  // The colour sits in the last entry alone, so index 255 comes out green only if the whole table
  // is read and the index is taken as unsigned.
  table[255] = kGreen;
  HBITMAP last = FromDib(MakeDib(8, table, {{255, 0}}));
  EXPECT_EQ(PixelsOf(last), (Grid{{kGreen, kBlack}}));
  DeleteObject(last);
}

TEST(GdiBitmapTest, UnsupportedDibsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(BITMAPINFOHEADER&)> spoil;
  };
  // Each lambda spoils one field of a header that is otherwise good, so a refusal can only come
  // from that field.
  const Case cases[] = {
      {"a 12-byte header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"16 bits per pixel", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
      {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dib dib = MakeDib(24, {}, {{kRed}});
    BITMAPINFOHEADER h;
    // The header lives in a byte vector, so it is copied out, changed and copied back rather than
    // edited through a cast pointer.
    std::memcpy(&h, dib.info.data(), 40);
    c.spoil(h);
    std::memcpy(dib.info.data(), &h, 40);
    EXPECT_FALSE(FromDib(dib));
    Canvas canvas(1, 1);
    // Both ways in must agree: CreateDIBitmap returns no bitmap and StretchDIBits reports 0 lines
    // for the same header.
    EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 1, 1, 0, 0, 1, 1, dib.bits.data(), dib.header(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
  }
  const Dib good = MakeDib(24, {}, {{kRed}});
  Canvas canvas(1, 1);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 1, 1, 0, 0, 1, 1, good.bits.data(), good.header(), 1,
                          SRCCOPY),
            0)
      << "palette indexes (DIB_PAL_COLORS) are not kept";
}

TEST(GdiBitmapTest, GetDibitsWritesTheRowsTheFormatSays) {
  const Dib dib = MakeDib(24, {}, {{kRed, kGreen, kBlue}, {RGB(1, 2, 3), kWhite, kBlack}});
  HBITMAP bitmap = FromDib(dib);
  HDC screen = GetDC(nullptr);

  BITMAPINFO info;
  info.bmiHeader.biSize = 40;
  // The first of the usual two calls: it fills in the size, depth and biSizeImage, and the buffer
  // below is allocated from that.
  ASSERT_EQ(GetDIBits(screen, bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2)
      << "a null buffer fills in the header";
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  EXPECT_EQ(info.bmiHeader.biHeight, 2);
  EXPECT_EQ(info.bmiHeader.biBitCount, 24);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u) << "two rows of 9 bytes padded to 12";

  // The 0xEE fill makes unwritten bytes visible. The comparison with dib.bits holds only if the 3
  // padding bytes of each row were set to zero.
  std::vector<BYTE> rows(info.bmiHeader.biSizeImage, 0xEE);
  EXPECT_EQ(GetDIBits(screen, bitmap, 0, 2, rows.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rows, dib.bits) << "the same bytes, padding zeroed";

  // One scan line from the bottom: the first stored row.
  std::vector<BYTE> one(12, 0xEE);
  EXPECT_EQ(GetDIBits(screen, bitmap, 1, 1, one.data(), &info, DIB_RGB_COLORS), 1);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), dib.bits.begin() + 12));
  EXPECT_EQ(GetDIBits(screen, bitmap, 2, 1, one.data(), &info, DIB_RGB_COLORS), 0);

  // Fewer bits per pixel take the nearest entries of the standard tables.
  struct Palette16 {
    // BITMAPINFO has room for just one colour, but a 4-bit read writes 16 entries after the
    // header. This struct supplies the space, and the header must stay its first member for the
    // cast to work.
    BITMAPINFOHEADER header;
    RGBQUAD colors[16];
  } small;
  small.header.biSize = 40;
  small.header.biBitCount = 4;
  // Three pixels of 4 bits are 12 bits, padded to 4 bytes a row, so two rows take 8 bytes and the
  // top row starts at nibbles[4].
  std::vector<BYTE> nibbles(8, 0xEE);
  ASSERT_EQ(GetDIBits(screen, bitmap, 0, 2, nibbles.data(), reinterpret_cast<BITMAPINFO*>(&small),
                      DIB_RGB_COLORS),
            2);
  EXPECT_EQ(small.colors[9].rgbRed, 255) << "bright red is entry 9";
  EXPECT_EQ(small.colors[9].rgbGreen, 0);
  // Bottom row first: (1,2,3) near black, white, black; then red, green, blue.
  EXPECT_EQ(nibbles[0], 0x0F);
  EXPECT_EQ(nibbles[1], 0x00);
  // The top row holds red, green and blue as entries 9, 10 and 12 of the standard table: 0x9A,
  // then 0xC0 with an unused low nibble.
  EXPECT_EQ(nibbles[4], 0x9A);
  EXPECT_EQ(nibbles[5], 0xC0);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
}

TEST(GdiBitmapTest, StretchDibitsCountsTheSourceFromTheBottomRow) {
  const Dib dib = MakeDib(24, {}, {{kRed, kGreen}, {kBlue, kBlack}});
  Canvas whole(4, 4);
  // The return value counts source lines, hence 2, although four canvas rows are painted.
  EXPECT_EQ(StretchDIBits(whole.dc(), 0, 0, 4, 4, 0, 0, 2, 2, dib.bits.data(), dib.header(),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  EXPECT_EQ(whole.At(0, 0), kRed);
  EXPECT_EQ(whole.At(3, 0), kGreen);
  EXPECT_EQ(whole.At(1, 3), kBlue);
  EXPECT_EQ(whole.At(3, 3), kBlack);
  // A one-pixel source rectangle at (0, 0) shows which end source y starts from; stretching the
  // whole picture, as above, would look the same either way.
  Canvas corner(1, 1);
  StretchDIBits(corner.dc(), 0, 0, 1, 1, 0, 0, 1, 1, dib.bits.data(), dib.header(), DIB_RGB_COLORS,
                SRCCOPY);
  EXPECT_EQ(corner.At(0, 0), kBlue) << "source y 0 is the bottom row";
  const Dib top_down = MakeDib(24, {}, {{kRed, kGreen}, {kBlue, kBlack}}, true);
  StretchDIBits(corner.dc(), 0, 0, 1, 1, 0, 0, 1, 1, top_down.bits.data(), top_down.header(),
                DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(corner.At(0, 0), kRed) << "in a top-down DIB y 0 is the top row";
}

// Encodes in memory, so the PNG case needs no file on disk. QBuffer has to be open for writing
// before save() can write into it.
std::vector<BYTE> PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

TEST(GdiBitmapTest, LoadBitmapMakesBitmapsFromRegisteredPictures) {
  // The handle serves only as a key that groups the resources. The last check uses another value
  // to show that names do not carry over between programs.
  const HINSTANCE program(0x1234);
  const std::vector<BYTE> mask = MakeDib(1, {kBlack, kWhite}, {{1, 0}, {0, 1}}).File();
  const std::vector<BYTE> four = MakeDib(4, {kBlack, kRed}, {{1, 0, 1}}).File();
  const std::vector<BYTE> eight = MakeDib(8, {kBlack, kGreen}, {{1, 1}}).File();
  QImage png_image(2, 1, QImage::Format_RGB32);
  png_image.setPixel(0, 0, qRgb(0, 0, 255));
  png_image.setPixel(1, 0, qRgb(255, 255, 0));
  const std::vector<BYTE> png = PngBytes(png_image);
  ASSERT_TRUE(RegisterBitmapResource(program, "PC_TIMER_MASK", mask.data(),
                                     static_cast<DWORD>(mask.size())));
  ASSERT_TRUE(
      RegisterBitmapResource(program, "ODB_N_1", four.data(), static_cast<DWORD>(four.size())));
  // A small integer cast to a string pointer is Windows' way of naming a resource by number. It
  // must be compared as a value and never read as text.
  ASSERT_TRUE(RegisterBitmapResource(program, reinterpret_cast<LPCSTR>(7), eight.data(),
                                     static_cast<DWORD>(eight.size())));
  ASSERT_TRUE(
      RegisterBitmapResource(program, "picture", png.data(), static_cast<DWORD>(png.size())));
  struct Case {
    const char* what;
    LPCSTR name;
    int bits_pixel;
    Grid expected;
  };
  // Only 1-bit pictures keep their depth, so they can still serve as masks in BitBlt. The 4-bit,
  // 8-bit and PNG pictures all come out at 24 bits.
  const Case cases[] = {
      {"a 1-bit picture stays monochrome",
       "PC_TIMER_MASK",
       1,
       {{kWhite, kBlack}, {kBlack, kWhite}}},
      {"names ignore case", "pc_timer_mask", 1, {{kWhite, kBlack}, {kBlack, kWhite}}},
      {"4 bits", "ODB_N_1", 24, {{kRed, kBlack, kRed}}},
      {"an integer id", reinterpret_cast<LPCSTR>(7), 24, {{kGreen, kGreen}}},
      {"PNG", "PICTURE", 24, {{kBlue, RGB(255, 255, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HBITMAP bitmap = LoadBitmap(program, c.name);
    ASSERT_TRUE(bitmap);
    BITMAP bm;
    GetObject(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, c.bits_pixel);
    EXPECT_EQ(PixelsOf(bitmap), c.expected);
    // Each load has to return a separate bitmap, since callers delete what they get; a shared one
    // would vanish for the others.
    EXPECT_NE(LoadBitmap(program, c.name), bitmap) << "a new bitmap each time";
    DeleteObject(bitmap);
  }
  EXPECT_FALSE(LoadBitmap(program, "ODB_N_2")) << "never registered";
  EXPECT_FALSE(LoadBitmap(HINSTANCE(0x4321), "ODB_N_1")) << "another program's";
}

TEST(GdiBitmapTest, DamagedPicturesLoadNothing) {
  const HINSTANCE program(0x2345);
  const std::vector<BYTE> good = MakeDib(24, {}, {{kRed, kGreen}, {kBlue, kBlack}}).File();
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  std::vector<BYTE> short_rows = good;
  // The good file is 14 + 40 + 16 = 70 bytes, with two rows of 8. Dropping a single byte leaves
  // the last row incomplete.
  short_rows.resize(short_rows.size() - 1);
  std::vector<BYTE> far_offset = good;
  // Bytes 10 to 13 of the file hold the offset of the pixels. Setting the low two to 0xFF makes it
  // 65535, far beyond the 70 bytes present.
  far_offset[10] = 0xFF;
  far_offset[11] = 0xFF;
  // No table follows a header that asks for all 256 entries.
  const std::vector<BYTE> big_table = MakeDib(8, {}, {{0}}).File();
  // In the colour table row biClrUsed is 0, which the format reads as a full table of 256 * 4 =
  // 1024 bytes, yet only 4 bytes follow the header.
  const Case cases[] = {
      {"rows cut short", short_rows},
      {"pixels past the end", far_offset},
      {"colour table cut short", big_table},
      {"only the file header", std::vector<BYTE>(good.begin(), good.begin() + 14)},
      {"neither BMP nor PNG", std::vector<BYTE>{'G', 'I', 'F', '8', '9', 'a', 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Registering accepts damaged bytes, and the failure shows only when the picture is loaded.
    // The same name is used on each pass, so registering it again has to succeed as well.
    ASSERT_TRUE(RegisterBitmapResource(program, "broken", c.bytes.data(),
                                       static_cast<DWORD>(c.bytes.size())));
    EXPECT_FALSE(LoadBitmap(program, "broken"));
  }
}

}  // namespace
}  // namespace quil::test
