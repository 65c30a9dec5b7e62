// Device contexts: the DC table, the attribute state with SaveDC and
// RestoreDC, selection of objects, clipping and device facts. Drawing lives
// in platform/qt/painter_*.cc; this file paints nothing.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/handle_table.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/paint_bridge.h"
#include "platform/print/print_dc.h"

namespace plat {
namespace {

// IntersectClipRect and GetClipBox return 0 for failure, so an empty clip needs its own non-zero
// value, and any clip that isn't empty is reported as simple.
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;

struct DcTable {
  // The Qt application outlives the DCs (see ObjectTables).
  DcTable() { EnsureQtApplication(); }
  HandleTable<DeviceContext> dcs;
};

DcTable& Dcs() {
  // Built on the first call, so the constructor has ensured the Qt application before any DC is
  // added.
  static DcTable table;
  return table;
}

// Hands a bitmap to `dc`, or refuses when another DC holds it. The shared
// default bitmap may be in any number of DCs.
bool TakeBitmap(DeviceContext& dc, const GdiRef& bitmap) {
  // This returns before selected_in is touched, so the default bitmap never gets an owner and
  // ReleaseBitmap leaves it alone.
  if (bitmap == DefaultBitmap()) return true;
  if (bitmap->selected_in && bitmap->selected_in != dc.self) return false;
  bitmap->selected_in = dc.self;
  return true;
}

// Clears the mark only when this DC holds it. A saved state may still name a bitmap that another
// DC has taken since, and that DC's claim must survive.
void ReleaseBitmap(DeviceContext& dc, const GdiRef& bitmap) {
  if (bitmap != nullptr && bitmap->selected_in == dc.self) bitmap->selected_in = nullptr;
}

std::uint16_t HandleOf(const GdiRef& object) {
  return object == nullptr ? 0 : object->handle;
}

// Selects `object` into the state's slot of its kind; returns the handle of
// the object it replaced, 0 when it cannot be selected.
std::uint16_t Select(DeviceContext& dc, const GdiRef& object) {
  if (object == nullptr) return 0;
  DcState& state = dc.state;
  GdiRef* slot = nullptr;
  switch (object->kind) {
    case GdiKind::kPen: slot = &state.pen; break;
    case GdiKind::kBrush: slot = &state.brush; break;
    case GdiKind::kFont: slot = &state.font; break;
    case GdiKind::kBitmap:
      // The new bitmap is taken before the old one is let go, so a refusal leaves the DC exactly
      // as it was.
      if (dc.kind != DcKind::kMemory || !TakeBitmap(dc, object)) return 0;
      slot = &state.bitmap;
      // Selecting the bitmap already in the slot must not release it, or it would stay selected
      // here with no owner and another DC could take it.
      if (*slot != object) ReleaseBitmap(dc, *slot);
      break;
  }
  const std::uint16_t previous = HandleOf(*slot);
  *slot = object;
  return previous;
}

}  // namespace

// Puts every attribute back to its default but carries the bitmap over, because its selected_in
// mark still ties it to this DC.
void ResetToDefaults(DcState& state) {
  GdiRef bitmap = state.bitmap;
  state = DcState{};
  state.pen = StockObject(BLACK_PEN);
  state.brush = StockObject(WHITE_BRUSH);
  state.font = StockObject(SYSTEM_FONT);
  state.bitmap = bitmap;
}

DeviceContext* FindDc(HDC dc) {
  return Dcs().dcs.Find(dc.value());
}

HDC AddDc(DcKind kind, HWND window, std::unique_ptr<PaintTarget> target) {
  auto record = std::make_unique<DeviceContext>();
  DeviceContext* dc = record.get();
  dc->kind = kind;
  dc->window = window;
  ResetToDefaults(dc->state);
  if (kind == DcKind::kMemory) dc->state.bitmap = DefaultBitmap();
  dc->target = std::move(target);
  dc->logging = window && WindowLogs(window);
  // The handle exists only once the table has the record. The raw pointer taken earlier stays
  // usable because moving the unique_ptr does not move the object.
  dc->self = HDC(Dcs().dcs.Add(std::move(record)));
  return dc->self;
}

// Takes the record out of the table, then frees the bitmaps named by the current state and by
// every saved one for use in other DCs. The record still knows its own handle, which ReleaseBitmap
// compares against.
void RemoveDc(HDC dc) {
  std::unique_ptr<DeviceContext> record = Dcs().dcs.Remove(dc.value());
  if (record == nullptr) return;
  ReleaseBitmap(*record, record->state.bitmap);
  for (DcState& saved : record->saved)
    ReleaseBitmap(*record, saved.bitmap);
}

int DcCount() {
  return static_cast<int>(Dcs().dcs.live_count());
}

// Orders the edges so that left <= right and top <= bottom: {10, 0, 4, 8} becomes {4, 0, 10, 8}.
RECT NormalizedRect(const RECT& rect) {
  return RECT{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
              std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

// Right and bottom are exclusive, so equal edges are empty, and so are reversed ones. Normalize
// first if the corners may be swapped.
bool RectEmpty(const RECT& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give reversed edges: {0, 0, 10, 10} with {20, 0, 30, 10} yields
  // left 20 and right 10. All such results become the zero rectangle.
  if (RectEmpty(r)) return RECT{};
  return r;
}

// The bounding box of both, which may cover points in neither. An empty rectangle adds nothing, so
// its position cannot stretch the result.
RECT Union(const RECT& a, const RECT& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The area that can be drawn on, in device units: the target's extent cut by base_clip and then by
// the state's own clip, where present. It is worked out on each call, and a DC without a target
// gets an empty one.
RECT EffectiveClip(DeviceContext& dc) {
  if (dc.target == nullptr) return RECT{};
  const SIZE extent = dc.target->Extent();
  RECT clip{0, 0, extent.cx, extent.cy};
  if (dc.base_clip) clip = Intersect(clip, *dc.base_clip);
  if (dc.state.clip) clip = Intersect(clip, *dc.state.clip);
  return clip;
}

}  // namespace plat

int LiveDcCount() {
  return plat::DcCount();
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
  if (driver == nullptr) return nullptr;
  std::string name(driver);
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name != "DISPLAY") return plat::CreatePrinterDc(device, output, init);
  return plat::AddDc(plat::DcKind::kInfo, nullptr, plat::MakeInfoTarget());
}

HDC CreateCompatibleDC(HDC dc) {
  if (dc && plat::FindDc(dc) == nullptr) return nullptr;
  const HDC made = plat::AddDc(plat::DcKind::kMemory, nullptr, nullptr);
  plat::DeviceContext* record = plat::FindDc(made);
  if (record == nullptr) return nullptr;
  // The bitmap target is built from the finished record, so it can only be attached after AddDc
  // has made the DC.
  record->target = plat::MakeBitmapTarget(*record);
  return made;
}

BOOL DeleteDC(HDC dc) {
  const plat::DeviceContext* record = plat::FindDc(dc);
  // Window DCs go back through ReleaseDC and EndPaint.
  if (record == nullptr ||
      (record->kind != plat::DcKind::kMemory && record->kind != plat::DcKind::kInfo &&
       record->kind != plat::DcKind::kPrinter)) {
    return FALSE;
  }
  // A document still open is abandoned: nothing of it is printed.
  if (record->kind == plat::DcKind::kPrinter) AbortDoc(dc);
  // AbortDoc is given the handle, so it has to run while the DC is still in the table.
  plat::RemoveDc(dc);
  return TRUE;
}

// Pushes a copy of the state and returns the new depth, which is the level RestoreDC accepts to
// come back to it. The first save returns 1.
int SaveDC(HDC dc) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return 0;
  record->saved.push_back(record->state);
  return static_cast<int>(record->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return FALSE;
  const int depth = static_cast<int>(record->saved.size());
  // A negative value counts back from the newest save: with three saved, -1 is level 3 and -3 is
  // level 1. Both 0 and -4 fall outside the range and fail.
  const int level = saved < 0 ? depth + saved + 1 : saved;
  if (level < 1 || level > depth) return FALSE;
  plat::DcState state = record->saved[static_cast<std::size_t>(level - 1)];
  // Drops the restored level and all newer ones, so restoring level 2 of 3 leaves one. The state
  // was copied out first because this destroys it.
  record->saved.resize(static_cast<std::size_t>(level - 1));
  // The saved bitmap comes back only if no other DC took it meanwhile.
  if (record->kind == plat::DcKind::kMemory && state.bitmap != record->state.bitmap) {
    if (plat::TakeBitmap(*record, state.bitmap)) {
      plat::ReleaseBitmap(*record, record->state.bitmap);
    } else {
      // The other attributes are still restored; only the bitmap stays the current one.
      state.bitmap = record->state.bitmap;
    }
  }
  record->state = std::move(state);
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || record->target == nullptr) return 0;
  const plat::DeviceCaps caps = record->target->Caps();
  switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return caps.technology;
    // An inch is 254 tenths of a millimetre, so this gives whole millimetres: 960 pixels at 96 dpi
    // is 960 * 254 / 960 = 254.
    case HORZSIZE: return MulDiv(caps.width, 254, caps.dpi_x * 10);
    case VERTSIZE: return MulDiv(caps.height, 254, caps.dpi_y * 10);
    case HORZRES: return caps.width;
    case VERTRES: return caps.height;
    case BITSPIXEL: return caps.bits_pixel;
    case PLANES: return caps.planes;
    // 8 bits give 256 colors; deeper devices report -1 instead of a count.
    case NUMCOLORS: return caps.bits_pixel <= 8 ? 1 << caps.bits_pixel : -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return caps.dpi_x;
    case LOGPIXELSY: return caps.dpi_y;
  }
  return 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return nullptr;
  return HGDIOBJ(plat::Select(*record, plat::FindObject(object.value())));
}

namespace {

// Shared by the typed overloads. The kind goes into the lookup, and Select returns the former
// object from the slot of that same kind, so the result fits the same handle type.
template <typename Handle>
Handle SelectOfKind(HDC dc, Handle object, plat::GdiKind kind) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return nullptr;
  return Handle(plat::Select(*record, plat::FindObject(object.value(), kind)));
}

}  // namespace

HPEN SelectObject(HDC dc, HPEN pen) {
  return SelectOfKind(dc, pen, plat::GdiKind::kPen);
}
HBRUSH SelectObject(HDC dc, HBRUSH brush) {
  return SelectOfKind(dc, brush, plat::GdiKind::kBrush);
}
HFONT SelectObject(HDC dc, HFONT font) {
  return SelectOfKind(dc, font, plat::GdiKind::kFont);
}
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
  return SelectOfKind(dc, bitmap, plat::GdiKind::kBitmap);
}

namespace {

// Typed as COLORREF because Exchange deduces T from both the value and the failure argument, and
// the two must agree.
constexpr COLORREF kInvalidColor = CLR_INVALID;

// Sets one attribute of a live DC and returns its previous value, or
// `failure` for a DC that is not valid.
template <typename T, typename Field>
T Exchange(HDC dc, Field field, T value, T failure) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return failure;
  T& slot = record->state.*field;
  const T previous = slot;
  slot = value;
  return previous;
}

template <typename T, typename Field>
T Read(HDC dc, Field field, T failure) {
  const plat::DeviceContext* record = plat::FindDc(dc);
  return record == nullptr ? failure : record->state.*field;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) {
  // Keeps the low 24 bits: 0x02FF8040 is stored as 0x00FF8040.
  return Exchange(dc, &plat::DcState::text_color, color & 0x00FFFFFF, kInvalidColor);
}
COLORREF GetTextColor(HDC dc) {
  return Read(dc, &plat::DcState::text_color, kInvalidColor);
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  return Exchange(dc, &plat::DcState::bk_color, color & 0x00FFFFFF, kInvalidColor);
}
COLORREF GetBkColor(HDC dc) {
  return Read(dc, &plat::DcState::bk_color, kInvalidColor);
}
int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &plat::DcState::bk_mode, mode, 0);
}
int GetBkMode(HDC dc) {
  return Read(dc, &plat::DcState::bk_mode, 0);
}
UINT SetTextAlign(HDC dc, UINT align) {
  // A result of 0 can also be a previous alignment of 0, so it does not by itself mean failure.
  return Exchange(dc, &plat::DcState::text_align, align, 0u);
}
UINT GetTextAlign(HDC dc) {
  return Read(dc, &plat::DcState::text_align, 0u);
}
int SetROP2(HDC dc, int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return Exchange(dc, &plat::DcState::rop2, mode, 0);
}
int GetROP2(HDC dc) {
  return Read(dc, &plat::DcState::rop2, 0);
}

// The clip can only shrink here. It is stored in device units, so a later change of mapping does
// not move it. An empty intersection is stored too and then clips everything. The result describes
// the effective clip, so a rectangle wholly outside the target reports an empty region.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return 0;
  const RECT device = plat::ToDevice(record->state, RECT{left, top, right, bottom});
  RECT clip = device;
  if (record->state.clip) {
    clip = plat::Intersect(*record->state.clip, device);
  }
  record->state.clip = clip;
  return plat::RectEmpty(plat::EffectiveClip(*record)) ? plat::kNullRegion : plat::kSimpleRegion;
}

int GetClipBox(HDC dc, RECT* rect) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || rect == nullptr) return 0;
  const RECT clip = plat::EffectiveClip(*record);
  const POINT a = plat::ToLogical(record->state, POINT{clip.left, clip.top});
  // The mapping may flip an axis, so the converted corners can arrive swapped and are put in order
  // below.
  const POINT b = plat::ToLogical(record->state, POINT{clip.right, clip.bottom});
  *rect = plat::NormalizedRect(RECT{a.x, a.y, b.x, b.y});
  // Tested on the device rectangle, since converting to logical units could round a small one to
  // nothing.
  return plat::RectEmpty(clip) ? plat::kNullRegion : plat::kSimpleRegion;
}

// Only records the position, in the units given, without drawing. On failure *previous is left
// untouched.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return FALSE;
  if (previous != nullptr) *previous = record->state.position;
  record->state.position = POINT{x, y};
  return TRUE;
}

DWORD MoveTo(HDC dc, int x, int y) {
  POINT previous;
  if (!MoveToEx(dc, x, y, &previous)) return 0;
  // The old x goes in the low word and y in the high word, 16 bits each, so an x of 70000 comes
  // back as 4464. An old position of (0, 0) also gives 0.
  return static_cast<DWORD>(MAKELONG(LOWORD(previous.x), LOWORD(previous.y)));
}
