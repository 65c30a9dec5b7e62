// The GDI object table: pens, brushes, fonts and bitmaps behind 16-bit
// handles, the stock objects, the system colours and their brushes, and the
// object calls that need no painting (create, delete, describe).
//
// The first 32 slots of the table are held by placeholders that are never
// objects. A class background may be a system colour index + 1 instead of a
// brush, and no real brush handle may be mistaken for one of those numbers.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/api/window.h"
#include "platform/core/handle_table.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {
namespace {

// Creates GDI objects, gives them handles and looks them up again for the delete and describe
// calls. The Make functions build an object without a handle, and AddObject puts it in the one
// shared table and writes the handle back into it. Stock objects and system colour brushes are
// made on first request and pass through Keep, which marks them so that RemoveObject leaves them
// alone. The table shares ownership with the DC states, so removing a handle does not pull an
// object away from a DC that still uses it.
constexpr std::uint16_t kReservedHandles = 32;
// Must stay below kReservedHandles: brush arguments from 1 to this count are read as colour
// numbers, so those values have to fall on placeholder slots.
constexpr int kSysColorCount = COLOR_BTNHIGHLIGHT + 1;

struct ObjectEntry {
  GdiRef object;  // Null for the placeholders.
};

struct ObjectTables {
  // The Qt application is made first, so that it outlives the fonts and
  // pictures of these objects when the process ends.
  ObjectTables() {
    EnsureQtApplication();
    // The placeholders go in before anything else can ask for a slot. Their object is null, so
    // FindObject answers nullptr for them and RemoveObject refuses to free them.
    for (std::uint16_t i = 0; i < kReservedHandles; ++i) {
      objects.Add(std::make_unique<ObjectEntry>());
    }
  }
  HandleTable<ObjectEntry> objects;
  // Indexed by stock number and filled by StockObject on demand; a null slot means not made yet,
  // or no such object.
  std::array<GdiRef, SYSTEM_FIXED_FONT + 1> stock;
  std::array<GdiRef, kSysColorCount> sys_color_brushes;
  int stock_count = 0;  // Stock objects and system colour brushes in `objects`.
};

ObjectTables& Tables() {
  static ObjectTables tables;
  return tables;
}

// The default colour scheme of the era: white windows, black text, navy
// highlight, grey buttons with dark grey shadows.
constexpr std::array<COLORREF, kSysColorCount> kSysColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

// The values set before the switch are those of the system font; SYSTEM_FONT and
// DEVICE_DEFAULT_FONT have no case and keep them.
LOGFONT StockLogFont(int index) {
  LOGFONT font;
  const char* face = "System";
  font.lfWeight = FW_BOLD;
  font.lfHeight = 16;  // The cell height of the classic system font.
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  switch (index) {
    case ANSI_VAR_FONT:
      face = "MS Sans Serif";
      font.lfHeight = 13;
      font.lfWeight = FW_NORMAL;
      break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      face = "Courier";
      font.lfHeight = 13;
      font.lfWeight = FW_NORMAL;
      font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      break;
  }
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// Builds a new object at each call, so callers go through StockObject, which keeps the first one.
// An index without a case gives nullptr, which Keep passes on.
GdiRef MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return MakeBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return MakeBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return MakeBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return MakeBrush(BS_NULL, 0);
    case WHITE_PEN: return MakePen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return MakePen(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return MakePen(PS_NULL, 0, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT: return MakeFont(StockLogFont(index));
  }
  return nullptr;
}

// Adds a stock object to the table for good.
GdiRef Keep(GdiRef object) {
  if (object == nullptr) return nullptr;
  object->stock = true;
  // With the table full the object is dropped and not counted. StockObject and GetSysColorBrush
  // then find their slot still null and try again at the next call.
  if (AddObject(object) == 0) return nullptr;
  ++Tables().stock_count;
  return object;
}

std::uint16_t HandleOf(const GdiRef& object) {
  return object == nullptr ? 0 : object->handle;
}

}  // namespace

// An unknown handle and a placeholder both come back as nullptr, so callers need only one test.
GdiRef FindObject(std::uint16_t handle) {
  const ObjectEntry* entry = Tables().objects.Find(handle);
  return entry == nullptr ? nullptr : entry->object;
}

// A live handle of another kind is treated like a missing one. The typed calls below rely on this
// to reject, say, a brush handle passed as a pen.
GdiRef FindObject(std::uint16_t handle, GdiKind kind) {
  GdiRef object = FindObject(handle);
  return object != nullptr && object->kind == kind ? object : nullptr;
}

// The object must not be null, as its handle is written back here. When the table is full, that
// handle becomes 0 and so does the result.
std::uint16_t AddObject(GdiRef object) {
  auto entry = std::make_unique<ObjectEntry>();
  entry->object = object;
  const std::uint16_t handle = Tables().objects.Add(std::move(entry));
  object->handle = handle;
  return handle;
}

bool RemoveObject(std::uint16_t handle) {
  GdiRef object = FindObject(handle);
  if (object == nullptr) return false;
  // Deleting a stock object reports success although nothing is freed, so programs may delete
  // whatever they got from GetStockObject.
  if (object->stock) return true;
  Tables().objects.Remove(handle);
  return true;
}

GdiRef StockObject(int index) {
  if (index < 0 || index >= static_cast<int>(Tables().stock.size())) return nullptr;
  GdiRef& slot = Tables().stock[static_cast<std::size_t>(index)];
  if (slot == nullptr) slot = Keep(MakeStock(index));
  return slot;
}

GdiRef DefaultBitmap() {
  // A function-local static, so the bitmap is made once and every caller shares it.
  static const GdiRef bitmap = Keep(MakeBitmap(1, 1, true));
  return bitmap;
}

GdiRef BrushArgument(HBRUSH brush) {
  const std::uint16_t value = brush.value();
  // COLOR_WINDOW is index 5, so a class background of COLOR_WINDOW + 1 arrives as 6 and yields the
  // brush for colour 5. The remaining reserved values, 22 to 32, reach FindObject and give
  // nullptr.
  if (value >= 1 && value <= kSysColorCount) {
    return FindObject(GetSysColorBrush(value - 1).value(), GdiKind::kBrush);
  }
  return FindObject(value, GdiKind::kBrush);
}

GdiRef MakePen(int style, int width, COLORREF color) {
  auto pen = std::make_shared<GdiObject>();
  pen->kind = GdiKind::kPen;
  pen->pen.lopnStyle = static_cast<UINT>(style);
  pen->pen.lopnWidth.x = std::max(width, 0);
  // Only the three colour bytes are kept, so GetObject may report a different value from the one
  // passed in: 0x020000FF comes back as 0x000000FF.
  pen->pen.lopnColor = color & 0x00FFFFFF;
  return pen;
}

GdiRef MakeBrush(UINT style, COLORREF color) {
  auto brush = std::make_shared<GdiObject>();
  brush->kind = GdiKind::kBrush;
  brush->brush.lbStyle = style;
  brush->brush.lbColor = color & 0x00FFFFFF;
  return brush;
}

GdiRef MakeFont(const LOGFONT& font) {
  auto object = std::make_shared<GdiObject>();
  object->kind = GdiKind::kFont;
  object->font = font;
  // The name may come from a caller who filled the whole array or from strncpy, which adds no
  // terminator to a name that is too long. Ending it here lets later code read it as a C string.
  object->font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return object;
}

std::size_t ObjectSlotsInUse() {
  return Tables().objects.live_count();
}

}  // namespace plat

// Counts what the program itself has created and not deleted. With 32 placeholders, 3 stock
// objects and 2 pens the table holds 37 entries, and the result is 2.
int LiveGdiObjectCount() {
  const plat::ObjectTables& tables = plat::Tables();
  return static_cast<int>(tables.objects.live_count()) - plat::kReservedHandles -
         tables.stock_count;
}

HGDIOBJ GetStockObject(int object) {
  return HGDIOBJ(plat::HandleOf(plat::StockObject(object)));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  return HPEN(plat::AddObject(plat::MakePen(style, width, color)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (pen == nullptr) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return HBRUSH(plat::AddObject(plat::MakeBrush(BS_SOLID, color)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return nullptr;
  // Only solid and null brushes exist here; any other style gets a null handle instead of a brush
  // that would draw differently.
  if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL) return nullptr;
  return HBRUSH(plat::AddObject(plat::MakeBrush(brush->lbStyle, brush->lbColor)));
}

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (font == nullptr) return nullptr;
  return HFONT(plat::AddObject(plat::MakeFont(*font)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
  LOGFONT font;
  // The int arguments are narrowed to 16 bits; a negative height such as -12 keeps its sign.
  font.lfHeight = static_cast<std::int16_t>(height);
  font.lfWidth = static_cast<std::int16_t>(width);
  font.lfEscapement = static_cast<std::int16_t>(escapement);
  font.lfOrientation = static_cast<std::int16_t>(orientation);
  font.lfWeight = static_cast<std::int16_t>(weight);
  font.lfItalic = italic;
  font.lfUnderline = underline;
  font.lfStrikeOut = strike_out;
  font.lfCharSet = charset;
  font.lfOutPrecision = out_precision;
  font.lfClipPrecision = clip_precision;
  font.lfQuality = quality;
  font.lfPitchAndFamily = pitch_and_family;
  if (face != nullptr) std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&font);
}

BOOL DeleteObject(HGDIOBJ object) {
  return plat::RemoveObject(object.value()) ? TRUE : FALSE;
}
// The typed overloads check the kind first, so a pen handle whose value belongs to a brush fails
// instead of deleting the brush. The HGDIOBJ overload deletes an object of any kind.
BOOL DeleteObject(HPEN pen) {
  return plat::FindObject(pen.value(), plat::GdiKind::kPen) ? DeleteObject(HGDIOBJ(pen)) : FALSE;
}
BOOL DeleteObject(HBRUSH brush) {
  return plat::FindObject(brush.value(), plat::GdiKind::kBrush) ? DeleteObject(HGDIOBJ(brush))
                                                                : FALSE;
}
BOOL DeleteObject(HFONT font) {
  return plat::FindObject(font.value(), plat::GdiKind::kFont) ? DeleteObject(HGDIOBJ(font)) : FALSE;
}
BOOL DeleteObject(HBITMAP bitmap) {
  return plat::FindObject(bitmap.value(), plat::GdiKind::kBitmap) ? DeleteObject(HGDIOBJ(bitmap))
                                                                  : FALSE;
}

namespace {

// Copies no more than the caller's buffer holds and returns the bytes written, so a short buffer
// gets the start of the record. A null buffer or a size of 0 gives 0, not the size needed.
int CopyOut(const void* record, int record_size, int size, void* buffer) {
  if (buffer == nullptr || size <= 0) return 0;
  const int n = std::min(size, record_size);
  std::memcpy(buffer, record, static_cast<std::size_t>(n));
  return n;
}

// Rows of device bitmaps are padded to 2 bytes.
int DeviceRowBytes(int width, int bits) {
  // A colour row 3 pixels wide has 72 bits: (72 + 15) / 16 is 5 words, or 10 bytes. A monochrome
  // row 10 wide takes 2 bytes.
  return (width * bits + 15) / 16 * 2;
}

}  // namespace

int GetObject(HGDIOBJ object, int size, void* buffer) {
  const plat::GdiRef found = plat::FindObject(object.value());
  if (found == nullptr) return 0;
  switch (found->kind) {
    case plat::GdiKind::kPen: return CopyOut(&found->pen, sizeof(LOGPEN), size, buffer);
    case plat::GdiKind::kBrush: return CopyOut(&found->brush, sizeof(LOGBRUSH), size, buffer);
    case plat::GdiKind::kFont: return CopyOut(&found->font, sizeof(LOGFONT), size, buffer);
    case plat::GdiKind::kBitmap: {
      // The object holds no BITMAP record, so one is put together here. It describes a colour
      // bitmap as 24 bits per pixel, although the pixels are kept as RGB32.
      BITMAP bitmap;
      bitmap.bmWidth = found->width;
      bitmap.bmHeight = found->height;
      bitmap.bmPlanes = 1;
      bitmap.bmBitsPixel = found->monochrome ? 1 : 24;
      bitmap.bmWidthBytes = DeviceRowBytes(found->width, bitmap.bmBitsPixel);
      return CopyOut(&bitmap, sizeof(BITMAP), size, buffer);
    }
  }
  return 0;
}
int GetObject(HPEN pen, int size, void* buffer) {
  if (!plat::FindObject(pen.value(), plat::GdiKind::kPen)) return 0;
  return GetObject(HGDIOBJ(pen), size, buffer);
}
int GetObject(HBRUSH brush, int size, void* buffer) {
  if (!plat::FindObject(brush.value(), plat::GdiKind::kBrush)) return 0;
  return GetObject(HGDIOBJ(brush), size, buffer);
}
int GetObject(HFONT font, int size, void* buffer) {
  if (!plat::FindObject(font.value(), plat::GdiKind::kFont)) return 0;
  return GetObject(HGDIOBJ(font), size, buffer);
}
int GetObject(HBITMAP bitmap, int size, void* buffer) {
  if (!plat::FindObject(bitmap.value(), plat::GdiKind::kBitmap)) return 0;
  return GetObject(HGDIOBJ(bitmap), size, buffer);
}

COLORREF GetSysColor(int index) {
  // An index out of range gives 0, which is also black; GetSysColorBrush tells the two apart by
  // returning a null handle.
  if (index < 0 || index >= plat::kSysColorCount) return 0;
  return plat::kSysColors[static_cast<std::size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= plat::kSysColorCount) return nullptr;
  plat::GdiRef& slot = plat::Tables().sys_color_brushes[static_cast<std::size_t>(index)];
  // Keep marks the brush as stock, so a program that deletes it does no harm to later callers
  // sharing the same slot.
  if (slot == nullptr) slot = plat::Keep(plat::MakeBrush(BS_SOLID, GetSysColor(index)));
  return HBRUSH(plat::HandleOf(slot));
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product of two 32-bit values needs up to 63 bits, so it is formed in 64 and only the final
  // result has to fit an int.
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  // Round halves away from zero.
  const std::int64_t half = (c < 0 ? -static_cast<std::int64_t>(c) : c) / 2;
  // The sign is set aside and the division done on magnitudes, because integer division cuts
  // towards zero. MulDiv(7, 1, 2) computes (7 + 1) / 2 = 4, and MulDiv(-7, 1, 2) gives -4 by the
  // same steps.
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = (product < 0 ? -product : product) + half;
  std::int64_t result = magnitude / (c < 0 ? -static_cast<std::int64_t>(c) : c);
  if (negative) result = -result;
  // A result too large for an int is reported as -1, like a zero divisor. As -1 can also be a true
  // result, callers cannot tell failure from the value alone.
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}
