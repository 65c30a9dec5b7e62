// Where drawing goes: window images, bitmaps and information DCs as paint
// targets; BeginPaint, EndPaint, GetDC and ReleaseDC; the widget side of
// painting (paint_bridge.h); and rendering a window with its children.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include <QBrush>
#include <QGuiApplication>
#include <QScreen>

#include "platform/api/window.h"
#include "platform/core/core.h"
#include "platform/qt/painter_common.h"

namespace plat {
namespace {

// The pixels kept for a window between paints, with the kind they were made for. The kind is
// stored beside the image because NewImage picks the pixel format and the first fill from it, and
// a resize must make the new image in the same kind.
struct WindowImage {
  QImage image;
  ImageKind kind = ImageKind::kProgramPainted;
};

// The painting state that all windows share. Both maps are keyed by the handle's 16-bit value and
// not by the window record, so an entry can outlive its window; code that uses an image checks
// FindWindowRecord first. A null host means that default_host answers.
struct Painting {
  PaintHost default_host;
  PaintHost* host = nullptr;
  std::unordered_map<std::uint16_t, WindowImage> images;
  std::unordered_map<std::uint16_t, ImageKind> kinds;  // Chosen before the first image.
};

Painting& State() {
  static Painting painting;
  return painting;
}

// Images of windows that died without ForgetWindowPainting go when the next
// image is made.
void SweepDeadImages() {
  auto& images = State().images;
  for (auto it = images.begin(); it != images.end();) {
    // erase returns the iterator after the removed entry, so the loop steps forward itself only
    // when it keeps one.
    it = FindWindowRecord(HWND(it->first)) == nullptr ? images.erase(it) : std::next(it);
  }
}

// An overlay starts fully transparent, so pixels that are never drawn let what lies beneath show
// through. The other images are opaque and start in the window colour.
QImage NewImage(QSize size, ImageKind kind) {
  if (kind == ImageKind::kOverlay) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  }
  QImage image(size, QImage::Format_RGB32);
  image.fill(ToQColor(GetSysColor(COLOR_WINDOW)));
  return image;
}

ImageKind KindFor(HWND hwnd) {
  auto it = State().kinds.find(hwnd.value());
  return it == State().kinds.end() ? ImageKind::kProgramPainted : it->second;
}

// The window image: for DCs on a window, drawing goes here.
class WindowTarget : public PaintTarget {
 public:
  explicit WindowTarget(HWND hwnd) : hwnd_(hwnd) {}
  // The image is looked up on each call and never stored, because a resize or a change of kind
  // replaces it.
  QImage* Pixels() override { return WindowImageFor(hwnd_); }
  QPainter* Begin() override {
    QImage* image = Pixels();
    if (image == nullptr) return nullptr;
    painter_ = std::make_unique<QPainter>(image);
    return painter_.get();
  }
  // Qt allows one active painter on an image at a time, so the painter has to be gone before
  // another Begin on the same window.
  void End() override { painter_.reset(); }
  SIZE Extent() override {
    const QImage* image = Pixels();
    return image == nullptr ? SIZE{} : SIZE{image->width(), image->height()};
  }
  DeviceCaps Caps() const override { return ScreenCaps(); }

 private:
  HWND hwnd_;
  std::unique_ptr<QPainter> painter_;
};

// A memory DC draws into the bitmap selected into it.
class BitmapTarget : public PaintTarget {
 public:
  // Holds a reference to the DC, not to its bitmap, so that selecting another bitmap redirects the
  // next Begin. The DC must outlive this target.
  explicit BitmapTarget(DeviceContext& dc) : dc_(dc) {}
  QImage* Pixels() override {
    const GdiRef& bitmap = dc_.state.bitmap;
    return bitmap == nullptr ? nullptr : bitmap->pixels.get();
  }
  QPainter* Begin() override {
    QImage* image = Pixels();
    if (image == nullptr) return nullptr;
    painter_ = std::make_unique<QPainter>(image);
    return painter_.get();
  }
  void End() override { painter_.reset(); }
  SIZE Extent() override {
    const QImage* image = Pixels();
    return image == nullptr ? SIZE{} : SIZE{image->width(), image->height()};
  }
  DeviceCaps Caps() const override { return ScreenCaps(); }
  bool Monochrome() const override {
    return dc_.state.bitmap != nullptr && dc_.state.bitmap->monochrome;
  }

 private:
  DeviceContext& dc_;
  std::unique_ptr<QPainter> painter_;
};

// CreateDC("DISPLAY") and GetDC(nullptr): the screen's facts, no pixels.
class InfoTarget : public PaintTarget {
 public:
  QImage* Pixels() override { return nullptr; }
  QPainter* Begin() override { return nullptr; }
  void End() override {}
  SIZE Extent() override {
    const DeviceCaps caps = ScreenCaps();
    return SIZE{caps.width, caps.height};
  }
  DeviceCaps Caps() const override { return ScreenCaps(); }
};

// Reports what a DC drew to the window side before the DC goes.
void ReportTouched(const DeviceContext& dc) {
  if (dc.window && dc.touched && !RectEmpty(*dc.touched)) {
    CurrentPaintHost().ImageChanged(dc.window, *dc.touched);
  }
}

// Sends WM_PAINT when the window needs painting: its image is new or its
// update region is not empty. Overlay images are painted by Qt, not here.
void BringUpToDate(HWND hwnd) {
  if (KindFor(hwnd) == ImageKind::kOverlay) return;
  if (WindowImageFor(hwnd) == nullptr) return;
  RECT bounds;
  bool erase = false;
  if (CurrentPaintHost().GetUpdate(hwnd, &bounds, &erase)) SendMessage(hwnd, WM_PAINT, 0, 0);
}

HDC MakeWindowDc(DcKind kind, HWND hwnd) {
  if (FindWindowRecord(hwnd) == nullptr) return nullptr;
  WindowImageFor(hwnd);  // Made now, so that drawing has somewhere to go.
  return AddDc(kind, hwnd, MakeWindowTarget(hwnd));
}

// Where a child's image goes in its parent's image: its client area's top
// left corner in the parent's client coordinates.
QPoint ChildOrigin(const WindowRecord& child) {
  RECT insets{};
  if (const WindowBackend* backend = window_backend()) {
    insets = backend->FrameInsets(child.style, child.ex_style);
  }
  return QPoint(child.rect.left + insets.left, child.rect.top + insets.top);
}

}  // namespace

bool PaintHost::GetUpdate(HWND hwnd, RECT* bounds, bool* erase) {
  return GetUpdateBounds(hwnd, bounds, erase);
}

void PaintHost::Validate(HWND hwnd) {
  ValidateWindow(hwnd);
}

void PaintHost::Invalidate(HWND hwnd, const RECT* rect, bool erase) {
  InvalidateWindow(hwnd, rect, erase);
}

// Gives a borrowed pointer that holds until the image is resized, dropped or forgotten, so don't
// keep it across a call that may send messages. A dead window loses its entry and gives null. An
// empty client area also gives null but keeps the old image, which is used again if the same size
// comes back.
QImage* WindowImageFor(HWND hwnd) {
  if (FindWindowRecord(hwnd) == nullptr) {
    State().images.erase(hwnd.value());
    return nullptr;
  }
  RECT client;
  GetClientRect(hwnd, &client);
  const QSize size(client.right, client.bottom);
  if (size.isEmpty()) return nullptr;
  auto it = State().images.find(hwnd.value());
  if (it != State().images.end() && it->second.image.size() == size) return &it->second.image;
  if (it == State().images.end()) {
    SweepDeadImages();
    it = State().images.emplace(hwnd.value(), WindowImage{QImage(), KindFor(hwnd)}).first;
  }
  // The old pixels are not copied over, so a resize costs a full repaint. The kind comes from the
  // entry; SetWindowImageKind drops entries of another kind, which keeps the two maps in step.
  it->second.image = NewImage(size, it->second.kind);
  // A new image has nothing of the window yet.
  CurrentPaintHost().Invalidate(hwnd, nullptr, true);
  return &it->second.image;
}

PaintHost& CurrentPaintHost() {
  Painting& state = State();
  return state.host != nullptr ? *state.host : state.default_host;
}

DeviceCaps ScreenCaps() {
  DeviceCaps caps;
  SIZE screen{640, 480};
  if (const WindowBackend* backend = window_backend()) screen = backend->ScreenSize();
  caps.width = screen.cx;
  caps.height = screen.cy;
  // The application object must exist before Qt can name the primary screen. With no screen the
  // depth is taken as 24; a 16-bit screen still reports 16.
  EnsureQtApplication();
  const QScreen* primary = QGuiApplication::primaryScreen();
  const int depth = primary == nullptr ? 24 : primary->depth();
  caps.bits_pixel = std::min(depth, 24);  // 32-bit screens report 24, as programs expect.
  return caps;
}

std::unique_ptr<PaintTarget> MakeWindowTarget(HWND hwnd) {
  return std::make_unique<WindowTarget>(hwnd);
}

std::unique_ptr<PaintTarget> MakeBitmapTarget(DeviceContext& dc) {
  return std::make_unique<BitmapTarget>(dc);
}

std::unique_ptr<PaintTarget> MakeInfoTarget() {
  return std::make_unique<InfoTarget>();
}

// The host is not owned: it must stay alive until another call replaces it. Null brings the
// default host back.
void AttachPaintHost(PaintHost* host) {
  State().host = host;
}

// Remembers the kind for an image not yet made. An existing image of another kind is dropped,
// since its format and fill no longer fit; the next WindowImageFor makes a new one and invalidates
// the window.
void SetWindowImageKind(HWND hwnd, ImageKind kind) {
  State().kinds[hwnd.value()] = kind;
  auto it = State().images.find(hwnd.value());
  if (it != State().images.end() && it->second.kind != kind) State().images.erase(it);
}

void PaintWindow(HWND hwnd, QPainter& painter, const RECT& dirty) {
  BringUpToDate(hwnd);
  DrawWindowImage(hwnd, painter, dirty);
}

// Looks the image up directly and not through WindowImageFor, so drawing never makes an image or
// invalidates a window. Without an image nothing is drawn.
void DrawWindowImage(HWND hwnd, QPainter& painter, const RECT& dirty) {
  auto it = State().images.find(hwnd.value());
  if (it == State().images.end() || FindWindowRecord(hwnd) == nullptr) return;
  const QImage& image = it->second.image;
  // Source and target are the same rectangle, so nothing is scaled. For a 40 by 30 image, a dirty
  // rectangle of (-5, 0, 50, 40) is cut to (0, 0, 40, 30).
  const RECT part = Intersect(NormalizedRect(dirty), RECT{0, 0, image.width(), image.height()});
  if (RectEmpty(part)) return;
  painter.drawImage(ToQRect(part), image, ToQRect(part));
}

HDC BeginItemDC(HWND control) {
  return MakeWindowDc(DcKind::kItem, control);
}

// Only a DC from BeginItemDC for this same control is accepted; other handles are left alone. The
// touched area is reported before RemoveDc because the record goes with the DC.
void EndItemDC(HWND control, HDC dc) {
  const DeviceContext* record = FindDc(dc);
  if (record == nullptr || record->kind != DcKind::kItem || record->window != control) return;
  ReportTouched(*record);
  RemoveDc(dc);
}

// Draws nothing itself, but BeginPaint validates the window and sends the erase message. Without
// this pair the update region would stay and WM_PAINT would be sent again.
void DefaultPaint(HWND hwnd) {
  PAINTSTRUCT paint;
  if (BeginPaint(hwnd, &paint)) EndPaint(hwnd, &paint);
}

// FALSE means that nothing was filled, which BeginPaint passes on to the program as fErase.
LRESULT DefaultEraseBackground(HWND hwnd, HDC dc) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr || w->window_class == nullptr) return FALSE;
  const HBRUSH background = w->window_class->background;
  if (!background || BrushArgument(background) == nullptr) return FALSE;
  RECT client;
  GetClientRect(hwnd, &client);
  // The client area in the DC's logical units, whatever its mapping.
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  DPtoLP(dc, corners, 2);
  const RECT logical{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  FillRect(dc, &logical, background);
  return TRUE;
}

QBrush QBrushOf(HBRUSH brush) {
  const GdiRef found = BrushArgument(brush);
  if (found == nullptr || found->brush.lbStyle != BS_SOLID) return QBrush(Qt::NoBrush);
  return QBrush(ToQColor(found->brush.lbColor));
}

// The host may supply the picture of a widget; otherwise the window's own image is drawn first and
// its visible children over it, each rendered by the same method. Pixels that nobody painted stay
// transparent.
QImage RenderWindow(HWND hwnd) {
  QImage out;
  if (CurrentPaintHost().RenderWidget(hwnd, &out)) return out;
  const WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return QImage();
  BringUpToDate(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  out = QImage(QSize(client.right, client.bottom), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  // An empty client area gives a null image, on which a painter cannot begin.
  if (out.isNull()) return out;
  QPainter painter(&out);
  if (const QImage* image = WindowImageFor(hwnd)) painter.drawImage(0, 0, *image);
  // Children are in z-order, top first, so they are drawn from the back.
  const std::vector<HWND> children = w->children;
  // The list is a copy, and each handle is looked up again, because rendering sends WM_PAINT and a
  // handler may create or destroy windows. A hidden child is skipped together with its own
  // children.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const WindowRecord* child = FindWindowRecord(*it);
    if (child == nullptr || (child->style & WS_VISIBLE) == 0) continue;
    const QImage picture = RenderWindow(*it);
    // Looked up once more after rendering, since the child's paint handler may have destroyed or
    // moved it.
    if (const WindowRecord* again = FindWindowRecord(*it)) {
      painter.drawImage(ChildOrigin(*again), picture);
    }
  }
  return out;
}

// The kind has to go as well: SweepDeadImages clears only images, so a later window with the same
// handle value would inherit it.
void ForgetWindowPainting(HWND hwnd) {
  State().images.erase(hwnd.value());
  State().kinds.erase(hwnd.value());
  StopDrawLog(hwnd);
}

}  // namespace plat

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (paint == nullptr || plat::FindWindowRecord(hwnd) == nullptr) return nullptr;
  *paint = PAINTSTRUCT{};
  plat::PaintHost& host = plat::CurrentPaintHost();
  // Must come before GetUpdate, because making the image marks the whole client area for painting.
  const QImage* image = plat::WindowImageFor(hwnd);
  RECT update{};
  bool erase = false;
  if (!host.GetUpdate(hwnd, &update, &erase)) update = RECT{};
  // Validated before the erase message is sent, so that anything the program invalidates while
  // erasing is kept for the next WM_PAINT.
  host.Validate(hwnd);
  const HDC dc = plat::AddDc(plat::DcKind::kPaint, hwnd, plat::MakeWindowTarget(hwnd));
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return nullptr;
  const RECT bounds = image == nullptr ? RECT{} : RECT{0, 0, image->width(), image->height()};
  update = plat::Intersect(update, bounds);
  // Drawing is held to the update area. Without an image, or with nothing to update, the clip is
  // empty but the DC is still valid and needs EndPaint.
  record->base_clip = update;
  paint->hdc = dc;
  paint->rcPaint = update;
  if (erase) {
    const LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, dc.value(), 0);
    // A zero answer means that the background was not erased, so the program is told to do it.
    paint->fErase = erased == 0 ? TRUE : FALSE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  const plat::DeviceContext* record = plat::FindDc(paint->hdc);
  if (record == nullptr || record->kind != plat::DcKind::kPaint || record->window != hwnd) {
    return FALSE;
  }
  // Reports the whole paint rectangle, not just what was drawn, unlike ReleaseDC, which goes by
  // the touched area.
  if (!plat::RectEmpty(paint->rcPaint)) plat::CurrentPaintHost().ImageChanged(hwnd, paint->rcPaint);
  plat::RemoveDc(paint->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) return plat::AddDc(plat::DcKind::kWindow, nullptr, plat::MakeInfoTarget());
  return plat::MakeWindowDc(plat::DcKind::kWindow, hwnd);
}

// A DC from BeginPaint is refused with 0. A screen DC is released with a null window, and
// ReportTouched then has no window to report to.
int ReleaseDC(HWND hwnd, HDC dc) {
  const plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || record->kind != plat::DcKind::kWindow || record->window != hwnd) {
    return 0;
  }
  plat::ReportTouched(*record);
  plat::RemoveDc(dc);
  return 1;
}

bool RenderWindowPixels(HWND hwnd, RenderedWindow* out) {
  if (out == nullptr || plat::FindWindowRecord(hwnd) == nullptr) return false;
  // Programs get straight alpha, while RenderWindow works in premultiplied pixels. A null picture
  // leaves a size of 0 by 0 with no pixels, and the call still succeeds.
  const QImage image = plat::RenderWindow(hwnd).convertToFormat(QImage::Format_ARGB32);
  out->width = image.width();
  out->height = image.height();
  out->pixels.assign(static_cast<std::size_t>(image.width()) * image.height(), 0);
  for (int y = 0; y < image.height(); ++y) {
    // Copied row by row, as each scan line is reached through its own address; the output is
    // packed, with row y starting at y * width.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::copy(row, row + image.width(),
              out->pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width());
  }
  return true;
}
