// GDI's records: the objects behind pen, brush, font and bitmap handles, the
// device contexts with their attribute state, and the paint targets their
// drawing goes to. Shared by the Qt-free state code in platform/gdi/ and the
// painting code in platform/qt/painter_*.cc; only forward declarations of
// Qt types appear here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/api/gdi_test_hooks.h"

class QImage;
class QPainter;

namespace plat {

enum class GdiKind { kPen, kBrush, kFont, kBitmap };

// Fonts as Qt draws them, one per device height (painter_text.cc).
struct FontCache;

struct GdiObject {
  GdiKind kind = GdiKind::kPen;
  bool stock = false;  // Never freed; DeleteObject leaves it.
  // The handle it was given. After DeleteObject the handle is stale, while
  // the object may live on in the DCs that still use it.
  std::uint16_t handle = 0;

  LOGPEN pen;                                     // kPen.
  LOGBRUSH brush;                                 // kBrush.
  LOGFONT font;                                   // kFont.
  mutable std::shared_ptr<FontCache> font_cache;  // Made on first drawing.

  // kBitmap: pixels in the RGB32 format; a monochrome bitmap holds only
  // black and white. `selected_in` is the memory DC that holds it, if any.
  int width = 0;
  int height = 0;
  bool monochrome = false;
  std::shared_ptr<QImage> pixels;
  HDC selected_in;
};
using GdiRef = std::shared_ptr<GdiObject>;

// The object table. Objects are shared with the DC states that use them, so
// a deleted object lives on until no DC needs it.
GdiRef FindObject(std::uint16_t handle);
GdiRef FindObject(std::uint16_t handle, GdiKind kind);
std::uint16_t AddObject(GdiRef object);  // 0 when the table is full.
bool RemoveObject(std::uint16_t handle);
// Slots of the object table in use, placeholders and stock objects included.
std::size_t ObjectSlotsInUse();
GdiRef StockObject(int index);  // nullptr for an index with no stock object.
// A brush argument that is a small number is a system colour index + 1.
GdiRef BrushArgument(HBRUSH brush);

GdiRef MakePen(int style, int width, COLORREF color);
GdiRef MakeBrush(UINT style, COLORREF color);
GdiRef MakeFont(const LOGFONT& font);
// A bitmap with every pixel black (colour) or white (monochrome); nullptr
// for an empty or too large size.
GdiRef MakeBitmap(int width, int height, bool monochrome);
// The 1 x 1 monochrome stock bitmap a memory DC starts with; any number of
// DCs may hold it.
GdiRef DefaultBitmap();

// What a paint target can tell about itself (GetDeviceCaps).
struct DeviceCaps {
  int width = 0;  // Pixels.
  int height = 0;
  int dpi_x = 96;
  int dpi_y = 96;
  int bits_pixel = 24;
  int planes = 1;
  int technology = DT_RASDISPLAY;
};

// Where a DC's drawing goes: a window image, a bitmap, nothing (information
// DCs), or a printer's sheet (platform/print/). Each drawing operation asks for a painter
// in device pixels and hands it back with the rectangle it touched.
class PaintTarget {
 public:
  virtual ~PaintTarget() = default;
  // The pixels behind the target, or nullptr when it has none now (a
  // printer, an information DC, a window too small to have an image).
  virtual QImage* Pixels() = 0;
  // A painter with no transform and no clip, or nullptr when nothing can be
  // drawn now. End closes what Begin opened.
  virtual QPainter* Begin() = 0;
  virtual void End() = 0;
  // The size that can be drawn on now, in pixels.
  virtual SIZE Extent() = 0;
  virtual DeviceCaps Caps() const = 0;
  virtual bool Monochrome() const { return false; }
};

enum class DcKind { kWindow, kPaint, kItem, kMemory, kInfo, kPrinter };

// Everything SaveDC keeps.
struct DcState {
  GdiRef pen;
  GdiRef brush;
  GdiRef font;
  GdiRef bitmap;  // Memory DCs only.
  COLORREF text_color = 0x000000;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;
  UINT text_align = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int map_mode = MM_TEXT;
  POINT window_org;
  SIZE window_ext{1, 1};
  POINT viewport_org;
  SIZE viewport_ext{1, 1};
  POINT position;            // The current position, logical.
  std::optional<RECT> clip;  // Device pixels; none: the whole target.
};

struct DeviceContext {
  HDC self;
  DcKind kind = DcKind::kInfo;
  HWND window;  // Window, paint and item DCs.
  DcState state;
  std::vector<DcState> saved;
  // BeginPaint's update rectangle (device pixels); SaveDC and RestoreDC
  // leave it alone, so a restore cannot paint outside the update region.
  std::optional<RECT> base_clip;
  std::unique_ptr<PaintTarget> target;
  bool logging = false;
  std::vector<DrawCall> log;
  // Printer DCs: the page being drawn (1 for the first), 0 outside a page.
  int page = 0;
  // What the DC's drawing touched since it was made (device pixels), for
  // the window side to show again.
  std::optional<RECT> touched;
};

DeviceContext* FindDc(HDC dc);
// Makes a DC of `kind` with the default state (system font, black pen,
// white brush); 0 when the table is full.
HDC AddDc(DcKind kind, HWND window, std::unique_ptr<PaintTarget> target);
// Frees the DC: its objects are released and a bitmap it held becomes free.
void RemoveDc(HDC dc);
int DcCount();
void ResetToDefaults(DcState& state);

// Paint targets (painter_targets.cc).
std::unique_ptr<PaintTarget> MakeWindowTarget(HWND hwnd);
std::unique_ptr<PaintTarget> MakeBitmapTarget(DeviceContext& dc);
std::unique_ptr<PaintTarget> MakeInfoTarget();
DeviceCaps ScreenCaps();

// Mapping (mapping.cc): logical to device and back, with the rounding the
// classic functions use.
POINT ToDevice(const DcState& state, POINT point);
POINT ToLogical(const DcState& state, POINT point);
RECT ToDevice(const DcState& state, const RECT& rect);  // Normalised.
int WidthToDevice(const DcState& state, int width);     // Magnitudes.
int HeightToDevice(const DcState& state, int height);
int WidthToLogical(const DcState& state, int width);
int HeightToLogical(const DcState& state, int height);

// Rectangle helpers on half-open rectangles.
RECT NormalizedRect(const RECT& rect);
bool RectEmpty(const RECT& rect);
RECT Intersect(const RECT& a, const RECT& b);
RECT Union(const RECT& a, const RECT& b);  // An empty side adds nothing.

// The device rectangle a DC may draw in now: the target's bounds, the paint
// rectangle and the clip. Empty when nothing can be drawn.
RECT EffectiveClip(DeviceContext& dc);

// The draw log: adds `call` to the DC's log when it logs.
void LogDraw(DeviceContext& dc, DrawCall call);
// Window logging switched on by StartDrawLog(HWND).
bool WindowLogs(HWND hwnd);

}  // namespace plat
