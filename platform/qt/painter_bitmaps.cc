// Bitmaps: device bitmaps (colour and monochrome), device-independent
// bitmaps in and out, block transfers with ternary raster operations, and
// bitmap resources.
//
// A device bitmap keeps its pixels as RGB32; a monochrome one holds only
// black (0 bits) and white (1 bits). Transfers between colour and
// monochrome follow the classic rules: a monochrome source takes the
// destination's text colour for 0 and background colour for 1; a colour
// source becomes white in a monochrome destination where it has the source
// DC's background colour, and black elsewhere.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/qt/painter_common.h"

namespace plat {
namespace {

// Bitmaps are created, read out, drawn and loaded around one in-memory form, an RGB32 image held
// in a shared GDI object. Incoming DIBs pass through a header check, are decoded into a top-down
// picture and then either become a bitmap or serve as the source of a transfer. Both stretch calls
// map their corners to device units, keep the signs as mirroring information, and end in one
// per-pixel loop that resolves monochrome rules and the raster operation. The source is copied
// before the drawing operation opens, so overlapping transfers read unchanged pixels. Resource
// pictures live in a process-wide table and are decoded afresh at each load.
constexpr int kMaxBitmapSide = 32767;
constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

// Takes long long so that the product cannot overflow before it is compared. Both limits matter:
// 32767 x 32767 passes the side checks, but its 1,073,676,289 pixels exceed the 67,108,864
// allowed. Zero and negative sizes are refused, so later code can divide by a size and use it as
// an index bound.
bool SizeAllowed(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
         width * height <= kMaxBitmapPixels;
}

QRgb Opaque(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0x00FFFFFFu);
}

// The 16 colours of the classic palette, in its order, and the 256-colour
// table GetDIBits writes: those 16, a 6 x 6 x 6 cube and 24 greys.
const std::vector<QRgb>& Palette(int bits) {
  // The tables are built once and live until the program ends, so callers may keep the returned
  // reference.
  static const std::vector<QRgb> kMono{qRgb(0, 0, 0), qRgb(255, 255, 255)};
  static const std::vector<QRgb> kVga{
      qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  static const std::vector<QRgb> k256 = [] {
    std::vector<QRgb> table = kVga;
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 6; ++g) {
        // Six steps of 51 reach from 0 to 255 exactly, giving 216 entries at indexes 16 to 231.
        for (int b = 0; b < 6; ++b)
          table.push_back(qRgb(r * 51, g * 51, b * 51));
      }
    }
    // The greys run from 8 to 238 in steps of 10, so they add shades between the cube's own greys
    // and bring the table to 16 + 216 + 24 = 256.
    for (int i = 0; i < 24; ++i)
      table.push_back(qRgb(8 + 10 * i, 8 + 10 * i, 8 + 10 * i));
    return table;
  }();
  // Any bit count other than 1 and 4 gets the 256-colour table, so callers have to check the depth
  // themselves.
  return bits == 1 ? kMono : bits == 4 ? kVga : k256;
}

// Compares by squared distance in RGB, at most 3 * 255 * 255 = 195075, which fits an int easily.
// An empty palette yields 0.
int NearestIndex(const std::vector<QRgb>& palette, QRgb pixel) {
  int best = 0;
  int best_distance = INT32_MAX;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int dr = qRed(palette[i]) - qRed(pixel);
    const int dg = qGreen(palette[i]) - qGreen(pixel);
    const int db = qBlue(palette[i]) - qBlue(pixel);
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison lets the first of several equal entries win: black maps to index 0,
    // not to the cube's black at 16.
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// DIB rows are padded to whole 32-bit units. Five pixels at 24 bits are 120 bits, (120 + 31) / 32
// = 4 units, so 16 bytes. The width must have passed SizeAllowed, which keeps the int product in
// range.
std::size_t DibStride(int width, int bits) {
  return static_cast<std::size_t>((width * bits + 31) / 32) * 4;
}

// A DIB's header facts, checked.
struct DibLayout {
  int width = 0;
  int height = 0;
  bool bottom_up = true;
  int bits = 0;
  std::vector<QRgb> palette;
  std::size_t stride = 0;
};

// Reads the header and colour table at `info`. `available` is how many bytes
// may be read there (resources know it; callers' pointers are trusted).
std::optional<DibLayout> ReadDib(const BYTE* info, std::size_t available, UINT usage) {
  // The length is tested before the header is copied, so a short resource is never read past its
  // end.
  if (usage != DIB_RGB_COLORS || info == nullptr || available < sizeof(BITMAPINFOHEADER)) {
    return std::nullopt;
  }
  BITMAPINFOHEADER header;
  std::memcpy(&header, info, sizeof header);  // Little-endian, as the format.
  // A larger biSize is accepted, since later header versions begin with the same fields; the
  // colour table is then looked for after the full biSize.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
      header.biCompression != BI_RGB) {
    return std::nullopt;
  }
  DibLayout out;
  out.bits = header.biBitCount;
  if (out.bits != 1 && out.bits != 4 && out.bits != 8 && out.bits != 24 && out.bits != 32) {
    return std::nullopt;
  }
  out.width = header.biWidth;
  // The sign of the height carries the row order: positive means that the bottom row is stored
  // first.
  out.bottom_up = header.biHeight > 0;
  out.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (!SizeAllowed(out.width, out.height)) return std::nullopt;
  std::size_t colours = header.biClrUsed;
  // A count of 0 means a full table, 2, 16 or 256 entries by depth, and a larger count than the
  // depth can address is cut to that.
  if (out.bits <= 8 && (colours == 0 || colours > (1u << out.bits))) colours = 1u << out.bits;
  if (out.bits > 8) colours = 0;
  // The first test keeps the subtraction in the second from wrapping round. Written this way, no
  // sum with a header-supplied size can overflow.
  if (header.biSize > available || colours * 4 > available - header.biSize) return std::nullopt;
  const BYTE* table = info + header.biSize;
  for (std::size_t i = 0; i < colours; ++i) {
    // Table entries are stored as blue, green, red and an unused byte, hence the reversed indexes.
    out.palette.push_back(qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
  }
  out.stride = DibStride(out.width, out.bits);
  return out;
}

// Gives the distance from the header's start to the pixel rows when nothing else says where they
// begin. It uses the palette size after ReadDib's correction, not the raw biClrUsed.
std::size_t DibHeaderBytes(const BYTE* info, const DibLayout& layout) {
  BITMAPINFOHEADER header;
  std::memcpy(&header, info, sizeof header);
  return header.biSize + layout.palette.size() * 4;
}

// The DIB's rows as an RGB32 picture, top row first.
QImage DecodeDib(const DibLayout& layout, const BYTE* bits) {
  QImage out(layout.width, layout.height, QImage::Format_RGB32);
  for (int y = 0; y < layout.height; ++y) {
    // With 3 rows stored bottom-up, picture row 0 comes from stored row 2.
    const int stored = layout.bottom_up ? layout.height - 1 - y : y;
    const BYTE* row = bits + static_cast<std::size_t>(stored) * layout.stride;
    auto* pixels = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < layout.width; ++x) {
      std::size_t index = 0;
      switch (layout.bits) {
        // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted right by 7 - 2
        // = 5.
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1u; break;
        case 4: index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu; break;
        case 8: index = row[x]; break;
        // The `continue` goes on to the next x, skipping the palette lookup below, which only
        // indexed depths need.
        case 24: pixels[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); continue;
        case 32: pixels[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); continue;
      }
      // A colour table may be shorter than the depth allows, so an index beyond it reads as black
      // instead of running off the vector.
      pixels[x] = index < layout.palette.size() ? layout.palette[index] : qRgb(0, 0, 0);
    }
  }
  return out;
}

// One row of `image` into DIB bytes of `bits` per pixel with `palette`.
void EncodeRow(const QImage& image, int y, int bits, const std::vector<QRgb>& palette, BYTE* out,
               std::size_t stride) {
  // Clearing first is required, because the 1-bit and 4-bit cases OR their pixels into shared
  // bytes. It also zeroes the row padding and the fourth byte at 32 bits.
  std::memset(out, 0, stride);
  const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  // Remembers the palette search per distinct colour within this row, so a row of one colour
  // searches up to 256 entries once instead of once per pixel.
  std::unordered_map<QRgb, int> nearest;
  for (int x = 0; x < image.width(); ++x) {
    const QRgb pixel = Opaque(pixels[x]);
    if (bits == 24 || bits == 32) {
      const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
      out[at] = static_cast<BYTE>(qBlue(pixel));
      out[at + 1] = static_cast<BYTE>(qGreen(pixel));
      out[at + 2] = static_cast<BYTE>(qRed(pixel));
      continue;
    }
    auto found = nearest.find(pixel);
    if (found == nearest.end()) found = nearest.emplace(pixel, NearestIndex(palette, pixel)).first;
    const auto index = static_cast<unsigned>(found->second);
    switch (bits) {
      case 1: out[x / 8] = static_cast<BYTE>(out[x / 8] | (index << (7 - x % 8))); break;
      // Even x goes to the high four bits and odd x to the low four, matching DecodeDib.
      case 4: out[x / 2] = static_cast<BYTE>(out[x / 2] | (index << (x % 2 == 0 ? 4 : 0))); break;
      case 8: out[x] = static_cast<BYTE>(index); break;
    }
  }
}

// Device-bitmap rows (CreateBitmap): padded to 2 bytes; 1 bit per pixel with
// 1 for white, or blue, green, red (and a fourth byte at 32 bits).
bool FillFromDeviceBits(QImage& image, int bits, const BYTE* data) {
  const int width = image.width();
  // These rows are packed tighter than DIB rows: 10 pixels at 1 bit take 25 / 16 * 2 = 2 bytes,
  // where DibStride would give 4. Rows run from the top down.
  const std::size_t stride = static_cast<std::size_t>((width * bits + 15) / 16 * 2);
  for (int y = 0; y < image.height(); ++y) {
    const BYTE* row = data + static_cast<std::size_t>(y) * stride;
    auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bits == 1) {
        pixels[x] = ((row[x / 8] >> (7 - x % 8)) & 1u) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
      } else {
        const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
        pixels[x] = qRgb(row[at + 2], row[at + 1], row[at]);
      }
    }
  }
  return true;
}

// Passes null through, so callers can hand over the result of a failed creation and return a null
// handle without testing it themselves.
HBITMAP AddBitmap(GdiRef bitmap) {
  return bitmap == nullptr ? nullptr : HBITMAP(AddObject(bitmap));
}

// Whether bitmaps made for this DC are monochrome: those of a memory DC
// holding a monochrome bitmap are.
bool MakesMonochrome(const DeviceContext* dc) {
  return dc != nullptr && dc->kind == DcKind::kMemory && dc->state.bitmap != nullptr &&
         dc->state.bitmap->monochrome;
}

// Returns null when MakeBitmap refuses the picture's size, which is how pictures decoded by Qt
// come under the same limits.
GdiRef BitmapFromPicture(const QImage& picture, bool monochrome) {
  GdiRef bitmap = MakeBitmap(picture.width(), picture.height(), monochrome);
  if (bitmap == nullptr) return nullptr;
  *bitmap->pixels = picture.convertToFormat(QImage::Format_RGB32);
  // Runs after the conversion because it works on the stored pixels; without it a monochrome
  // bitmap could hold colours, and Transfer's test for white would treat them all as text colour.
  if (monochrome) {
    ThresholdToMonochrome(*bitmap->pixels, RECT{0, 0, picture.width(), picture.height()});
  }
  return bitmap;
}

// A source for a block transfer: its pixels and how they are read.
struct BlitSource {
  QImage image;  // A copy, so that a source that is also the destination is read unchanged.
  bool monochrome = false;
  COLORREF bk_color = 0xFFFFFF;
  RECT rect;  // In `image`, with signs: left/top is the start, right/bottom the end.
};

// The block transfer itself: each destination pixel in the clip takes the
// nearest source pixel (mirrored when the signs of the sizes differ), which
// is combined with the pattern and the destination by `rop`.
void Transfer(PaintOp& op, const DeviceContext& dest, const RECT& target, const BlitSource* source,
              DWORD rop) {
  const RECT normal = NormalizedRect(target);
  // Only the clipped part is written, while positions are still measured from `normal`, so
  // clipping does not shift or rescale the picture. A non-empty part also guarantees that width
  // and height are not zero.
  const RECT part = Intersect(normal, op.clip());
  if (RectEmpty(part)) return;
  const GdiRef& brush = dest.state.brush;
  // Without a solid brush the pattern is black.
  const std::uint32_t pattern =
      brush != nullptr && brush->brush.lbStyle == BS_SOLID ? ToRgb(brush->brush.lbColor) : 0;
  QImage* pixels = op.pixels();
  const bool dest_mono = op.monochrome();
  const int width = normal.right - normal.left;
  const int height = normal.bottom - normal.top;
  if (pixels == nullptr) {
    // A target without pixels (a printer) takes a plain copy.
    QPainter* painter = op.painter();
    if (painter == nullptr || source == nullptr || rop != SRCCOPY) return;
    const RECT from = NormalizedRect(source->rect);
    // Mirroring takes place when exactly one of the two rectangles runs backwards; if both do, the
    // reversals cancel out.
    const bool flip_x = (target.right < target.left) != (source->rect.right < source->rect.left);
    const bool flip_y = (target.bottom < target.top) != (source->rect.bottom < source->rect.top);
    QImage piece = source->image.copy(ToQRect(from)).mirrored(flip_x, flip_y);
    // Stretched here, nearest pixel as on a screen, so that the page holds
    // the printer's own dots and no viewer smooths them.
    if (piece.size() != QSize(width, height)) {
      piece = piece.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    painter->drawImage(ToQRect(normal), piece);
    op.Touch(normal);
    return;
  }
  const std::uint32_t text = ToRgb(dest.state.text_color);
  const std::uint32_t background = ToRgb(dest.state.bk_color);
  RECT from{};
  bool flip_x = false;
  bool flip_y = false;
  if (source != nullptr) {
    from = NormalizedRect(source->rect);
    flip_x = (target.right < target.left) != (source->rect.right < source->rect.left);
    flip_y = (target.bottom < target.top) != (source->rect.bottom < source->rect.top);
  }
  const int from_w = from.right - from.left;
  const int from_h = from.bottom - from.top;
  // Converted from COLORREF order to the pixels' 0x00RRGGBB order, so that it can be compared with
  // a source pixel directly.
  const std::uint32_t source_bk = source != nullptr ? ToRgb(source->bk_color) : 0;
  for (int y = part.top; y < part.bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(pixels->scanLine(y));
    int sy = 0;
    const QRgb* source_row = nullptr;
    if (source != nullptr) {
      int i = y - normal.top;
      if (flip_y) i = height - 1 - i;
      // Samples at the centre of each destination pixel. Stretching 2 rows to 4 gives (2i + 1) * 2
      // / 8 = 0, 0, 1, 1; shrinking 4 rows to 2 picks rows 1 and 3. The 2LL keeps the products in
      // 64 bits.
      sy = from.top + static_cast<int>((2LL * i + 1) * from_h / (2LL * height));
      // Positions outside the source leave the destination pixel as it was, here for a whole row
      // and below for a single column.
      if (sy < 0 || sy >= source->image.height()) continue;
      source_row = reinterpret_cast<const QRgb*>(source->image.constScanLine(sy));
    }
    for (int x = part.left; x < part.right; ++x) {
      std::uint32_t s = 0;
      if (source != nullptr) {
        int i = x - normal.left;
        if (flip_x) i = width - 1 - i;
        const int sx = from.left + static_cast<int>((2LL * i + 1) * from_w / (2LL * width));
        if (sx < 0 || sx >= source->image.width()) continue;
        s = source_row[sx] & 0x00FFFFFFu;
        // Converts only when the two sides differ in kind; monochrome to monochrome and colour to
        // colour pass the value unchanged. This has to come before the raster operation, which
        // combines final colours.
        if (source->monochrome && !dest_mono) {
          s = s == 0x00FFFFFFu ? background : text;
        } else if (!source->monochrome && dest_mono) {
          s = s == source_bk ? 0x00FFFFFFu : 0;
        }
      }
      // The operation works on 24-bit values, so the alpha byte is masked off going in and set
      // again coming out, as RGB32 expects.
      row[x] = Opaque(ApplyRop3(rop, pattern, s, row[x] & 0x00FFFFFFu));
    }
  }
  op.Touch(part);
}

// The source of BitBlt and StretchBlt: a rectangle of the source DC's
// pixels, in its device units.
std::optional<BlitSource> SourceFrom(DeviceContext& dc, int x, int y, int width, int height) {
  if (dc.target == nullptr) return std::nullopt;
  const QImage* pixels = dc.target->Pixels();
  if (pixels == nullptr) return std::nullopt;
  BlitSource source;
  source.image = pixels->copy();
  source.monochrome = dc.target->Monochrome();
  source.bk_color = dc.state.bk_color;
  // Both corners are mapped, not a corner and a size, so a negative width or a mirrored mapping
  // survives as a reversed rectangle. With a one-to-one mapping, x = 10 and width = -4 give left
  // 10 and right 6.
  const POINT a = ToDevice(dc.state, POINT{x, y});
  const POINT b = ToDevice(dc.state, POINT{x + width, y + height});
  source.rect = RECT{a.x, a.y, b.x, b.y};
  return source;
}

DrawCall BlitCall(const char* op, const RECT& rect, DWORD rop) {
  DrawCall call;
  call.op = op;
  call.rect = NormalizedRect(rect);
  call.rop = rop;
  return call;
}

// Registered pictures: (instance, upper-cased name or "#id") to file bytes.
std::map<std::pair<std::uint16_t, std::string>, std::vector<BYTE>>& Resources() {
  static std::map<std::pair<std::uint16_t, std::string>, std::vector<BYTE>> resources;
  return resources;
}

// Pointer values below 65536 are integer ids, not addresses, and must not be dereferenced: id 101
// becomes "#101", the same key as the text name "#101". Text names are upper-cased, so lookups
// ignore case.
std::string ResourceKey(LPCSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value < 0x10000) {
    std::string key = "#";  // Appended, not "#" + ...: GCC 12 warns falsely on that form.
    key += std::to_string(value);
    return key;
  }
  std::string key(name);
  for (char& c : key)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// Assembles the value byte by byte, so it needs no alignment and works in either byte order.
std::uint32_t ReadLe32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A BMP file: "BM", the file header, the DIB header and colour table, the
// rows at the offset the file header gives. Every read is checked against
// the file's size.
GdiRef BitmapFromBmp(const std::vector<BYTE>& file) {
  constexpr std::size_t kFileHeader = 14;
  if (file.size() < kFileHeader + sizeof(BITMAPINFOHEADER)) return nullptr;
  const BYTE* info = file.data() + kFileHeader;
  const std::optional<DibLayout> layout = ReadDib(info, file.size() - kFileHeader, DIB_RGB_COLORS);
  if (!layout) return nullptr;
  std::size_t offset = ReadLe32(file.data() + 10);
  // An offset of 0 is read as "rows follow directly after the header and colour table".
  if (offset == 0) offset = kFileHeader + DibHeaderBytes(info, *layout);
  const std::size_t rows = layout->stride * static_cast<std::size_t>(layout->height);
  // Subtracting from the size after the first test avoids an overflow that adding offset and rows
  // could cause.
  if (offset > file.size() || rows > file.size() - offset) return nullptr;
  // Only 1-bit files become monochrome bitmaps, and their two table colours are then reduced to
  // black or white.
  return BitmapFromPicture(DecodeDib(*layout, file.data() + offset), layout->bits == 1);
}

}  // namespace

// Every bitmap made here goes through this function, so its size check covers them all. The object
// is not yet registered; it gets a handle only through AddBitmap.
GdiRef MakeBitmap(int width, int height, bool monochrome) {
  if (!SizeAllowed(width, height)) return nullptr;
  auto bitmap = std::make_shared<GdiObject>();
  bitmap->kind = GdiKind::kBitmap;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->monochrome = monochrome;
  bitmap->pixels = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
  // A new QImage has undefined contents, so it is filled; black equals all 0 bits in a monochrome
  // bitmap.
  bitmap->pixels->fill(Qt::black);
  return bitmap;
}

}  // namespace plat

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  const UINT depth = planes * bits_per_pixel;
  const bool monochrome = depth == 1;
  // Depths other than these are refused only when initial bits are given, since the row reader
  // handles just these three. Without bits any depth is accepted and stored as RGB32.
  if (bits != nullptr && depth != 1 && depth != 24 && depth != 32) return nullptr;
  plat::GdiRef bitmap = plat::MakeBitmap(width, height, monochrome);
  if (bitmap == nullptr) return nullptr;
  if (bits != nullptr) {
    plat::FillFromDeviceBits(*bitmap->pixels, static_cast<int>(depth),
                             static_cast<const BYTE*>(bits));
  }
  return plat::AddBitmap(bitmap);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  const plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return nullptr;
  // A memory DC that holds a monochrome bitmap produces another monochrome one, whatever the DC
  // was created from.
  return plat::AddBitmap(plat::MakeBitmap(width, height, plat::MakesMonochrome(record)));
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  const plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || header == nullptr) return nullptr;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  const bool monochrome = plat::MakesMonochrome(record);
  // Without CBM_INIT only the size in `header` counts, and `bits`, `info` and `usage` are ignored.
  // With it, the size comes from `info` instead.
  if ((init & CBM_INIT) == 0) {
    return plat::AddBitmap(plat::MakeBitmap(header->biWidth, height, monochrome));
  }
  if (bits == nullptr || info == nullptr) return nullptr;
  const auto* raw = reinterpret_cast<const BYTE*>(info);
  const std::optional<plat::DibLayout> layout = plat::ReadDib(raw, SIZE_MAX, usage);
  if (!layout) return nullptr;
  const QImage picture = plat::DecodeDib(*layout, static_cast<const BYTE*>(bits));
  return plat::AddBitmap(plat::BitmapFromPicture(picture, monochrome));
}

// Works in two stages: the header and colour table are always filled in, then the rows are written
// if `bits` is given. A caller can thus ask for the format first with null bits, which returns the
// height, and allocate biSizeImage bytes.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  const plat::GdiRef found = plat::FindObject(bitmap.value(), plat::GdiKind::kBitmap);
  if (plat::FindDc(dc) == nullptr || found == nullptr || info == nullptr ||
      usage != DIB_RGB_COLORS) {
    return 0;
  }
  BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // A zero bit count asks for the bitmap's own depth. For a monochrome bitmap that becomes 1, so
  // two colour table entries are written as well.
  if (header.biBitCount == 0) header.biBitCount = found->monochrome ? 1 : 24;
  const int depth = header.biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return 0;
  // The requested row order has to be read before biHeight is overwritten below, which keeps the
  // same sign.
  const bool top_down = header.biHeight < 0;
  const std::size_t stride = plat::DibStride(found->width, depth);
  header.biWidth = found->width;
  header.biHeight = top_down ? -found->height : found->height;
  header.biPlanes = 1;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(found->height));
  header.biClrUsed = 0;
  header.biClrImportant = 0;
  if (depth <= 8) {
    const std::vector<QRgb>& palette = plat::Palette(depth);
    for (std::size_t i = 0; i < palette.size(); ++i) {
      RGBQUAD& entry = info->bmiColors[i];  // The caller sized the table for the bit count.
      entry.rgbRed = static_cast<BYTE>(qRed(palette[i]));
      entry.rgbGreen = static_cast<BYTE>(qGreen(palette[i]));
      entry.rgbBlue = static_cast<BYTE>(qBlue(palette[i]));
      entry.rgbReserved = 0;
    }
  }
  if (bits == nullptr) return found->height;
  // Also keeps the unsigned subtraction on the next line from wrapping round.
  if (start >= static_cast<UINT>(found->height)) return 0;
  const UINT count = std::min(lines, static_cast<UINT>(found->height) - start);
  // At 24 and 32 bits the table is only a placeholder that EncodeRow does not look at.
  const std::vector<QRgb>& palette = plat::Palette(depth <= 8 ? depth : 8);
  auto* out = static_cast<BYTE*>(bits);
  for (UINT r = 0; r < count; ++r) {
    // Scan lines count from the bottom row in a bottom-up DIB.
    const int stored = static_cast<int>(start + r);
    const int y = top_down ? stored : found->height - 1 - stored;
    plat::EncodeRow(*found->pixels, y, depth, palette, out + r * stride, stride);
  }
  return static_cast<int>(count);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop) {
  // Equal logical sizes can still stretch when the two DCs have different mappings, so the general
  // path is needed here too.
  return StretchBlt(dest, x, y, width, height, source, source_x, source_y, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, DWORD rop) {
  plat::DeviceContext* target = plat::FindDc(dest);
  if (target == nullptr) return FALSE;
  const POINT a = plat::ToDevice(target->state, POINT{x, y});
  const POINT b = plat::ToDevice(target->state, POINT{x + width, y + height});
  const RECT rect{a.x, a.y, b.x, b.y};
  // Logged before the source is looked up, so a call that then fails still appears in the record.
  plat::LogDraw(
      *target,
      plat::BlitCall(width == source_width && height == source_height ? "BitBlt" : "StretchBlt",
                     rect, rop));
  std::optional<plat::BlitSource> from;
  // Operations without a source never look at `source`, which may then be a null handle.
  if (plat::RopUsesSource(rop)) {
    plat::DeviceContext* origin = plat::FindDc(source);
    if (origin == nullptr) return FALSE;
    from = plat::SourceFrom(*origin, source_x, source_y, source_width, source_height);
    if (!from) return FALSE;
  }
  // Opened only after SourceFrom has copied the pixels, and closed by its destructor on return.
  // TRUE is returned even if the clip left nothing to draw.
  plat::PaintOp op(*target);
  plat::Transfer(op, *target, rect, from ? &*from : nullptr, rop);
  return TRUE;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int source_x, int source_y,
                  int source_width, int source_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  plat::DeviceContext* target = plat::FindDc(dc);
  if (target == nullptr || bits == nullptr || info == nullptr) return 0;
  const auto* raw = reinterpret_cast<const BYTE*>(info);
  const std::optional<plat::DibLayout> layout = plat::ReadDib(raw, SIZE_MAX, usage);
  if (!layout) return 0;
  plat::BlitSource source;
  source.image = plat::DecodeDib(*layout, static_cast<const BYTE*>(bits));
  // In a bottom-up DIB the source's y counts from the bottom row.
  const int top = layout->bottom_up ? layout->height - source_y - source_height : source_y;
  source.rect = RECT{source_x, top, source_x + source_width, top + source_height};
  const POINT a = plat::ToDevice(target->state, POINT{x, y});
  const POINT b = plat::ToDevice(target->state, POINT{x + width, y + height});
  const RECT rect{a.x, a.y, b.x, b.y};
  plat::LogDraw(*target, plat::BlitCall("StretchDIBits", rect, rop));
  plat::PaintOp op(*target);
  plat::Transfer(op, *target, rect, plat::RopUsesSource(rop) ? &source : nullptr, rop);
  // Reports the source rows asked for, not the destination rows drawn; 0 is kept for failure.
  return std::abs(source_height);
}

// Copies the bytes, so the caller may release them afterwards. Registering the same instance and
// name again replaces the picture, and bad data shows up only in LoadBitmap.
BOOL RegisterBitmapResource(HINSTANCE instance, LPCSTR name, const void* data, DWORD size) {
  if (name == nullptr || data == nullptr || size == 0) return FALSE;
  const auto* bytes = static_cast<const BYTE*>(data);
  plat::Resources()[{instance.value(), plat::ResourceKey(name)}] =
      std::vector<BYTE>(bytes, bytes + size);
  return TRUE;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) return nullptr;
  const auto& resources = plat::Resources();
  const auto it = resources.find({instance.value(), plat::ResourceKey(name)});
  if (it == resources.end()) return nullptr;
  const std::vector<BYTE>& file = it->second;
  // BMP files use the decoder above, which keeps 1-bit pictures monochrome. If it rejects the file
  // the result is null; Qt is not tried as a second choice.
  if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') {
    return plat::AddBitmap(plat::BitmapFromBmp(file));
  }
  QImage picture;
  if (!picture.loadFromData(file.data(), static_cast<int>(file.size()))) return nullptr;
  // Pictures in Qt's other formats become colour bitmaps even if they hold only black and white.
  return plat::AddBitmap(plat::BitmapFromPicture(picture, false));
}
