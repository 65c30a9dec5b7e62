// Lines, rectangles, ellipses, pixels and the rectangle calls, with the
// classic geometry: a figure covers its left and top edges but not its right
// and bottom ones, and a line leaves out its last pixel. One-pixel pens are
// drawn pixel by pixel along the line's Bresenham path, so dash styles and
// the last-pixel rule come out exact; wider pens go through QPainter.
#include <cstdlib>
#include <vector>

#include "platform/qt/painter_common.h"

namespace plat {
namespace {

// Dash styles of one-pixel pens: lengths of the drawn and skipped runs.
const std::vector<int>* DashPattern(UINT style) {
  static const std::vector<int> kDash{18, 6};
  static const std::vector<int> kDot{3, 3};
  static const std::vector<int> kDashDot{9, 6, 3, 6};
  static const std::vector<int> kDashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return &kDash;
    case PS_DOT: return &kDot;
    case PS_DASHDOT: return &kDashDot;
    case PS_DASHDOTDOT: return &kDashDotDot;
  }
  return nullptr;
}

// The selected pen as it draws on this DC.
struct Pen {
  bool draws = false;
  COLORREF color = 0;
  int width = 1;  // Device pixels.
  const std::vector<int>* pattern = nullptr;
  bool inside_frame = false;
};

Pen PenOf(const DeviceContext& dc) {
  Pen pen;
  const GdiRef& object = dc.state.pen;
  if (object == nullptr || object->pen.lopnStyle == PS_NULL || dc.state.rop2 == R2_NOP) {
    return pen;
  }
  pen.draws = true;
  pen.color = object->pen.lopnColor;
  pen.width = std::max(1, WidthToDevice(dc.state, object->pen.lopnWidth.x));
  // Wide pens draw solid, as on the original.
  if (pen.width == 1) pen.pattern = DashPattern(object->pen.lopnStyle);
  pen.inside_frame = object->pen.lopnStyle == PS_INSIDEFRAME;
  return pen;
}

// The selected brush's colour, when it fills.
std::optional<COLORREF> BrushOf(const DeviceContext& dc) {
  const GdiRef& object = dc.state.brush;
  if (object == nullptr || object->brush.lbStyle != BS_SOLID || dc.state.rop2 == R2_NOP) {
    return std::nullopt;
  }
  return object->brush.lbColor;
}

// The pixels of the line from `from` towards `to`, `to` itself left out.
void AppendLinePixels(POINT from, POINT to, std::vector<QPoint>* out) {
  const int dx = std::abs(to.x - from.x);
  const int dy = -std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  int error = dx + dy;
  POINT p = from;
  while (p.x != to.x || p.y != to.y) {
    out->push_back(QPoint(p.x, p.y));
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      p.x += sx;
    }
    if (twice <= dx) {
      error += dx;
      p.y += sy;
    }
  }
}

// Draws a one-pixel path: the pen's dashes in its colour and, in OPAQUE
// mode, the gaps in the background colour, both through the ROP2 mode.
void DrawPixelPath(PaintOp& op, const DeviceContext& dc, const Pen& pen,
                   const std::vector<QPoint>& path) {
  QPainter* painter = op.painter();
  if (painter == nullptr || path.empty()) return;
  std::vector<QPoint> on;
  std::vector<QPoint> off;
  if (pen.pattern == nullptr) {
    on = path;
  } else {
    const std::vector<int>& pattern = *pen.pattern;
    std::size_t run = 0;
    int left = pattern[0];
    for (const QPoint& p : path) {
      (run % 2 == 0 ? on : off).push_back(p);
      if (--left == 0) {
        run = (run + 1) % pattern.size();
        left = pattern[run];
      }
    }
  }
  painter->setCompositionMode(Rop2Mode(dc.state.rop2));
  painter->setPen(QPen(ToQColor(pen.color), 1));
  painter->drawPoints(on.data(), static_cast<int>(on.size()));
  if (dc.state.bk_mode == OPAQUE && !off.empty()) {
    painter->setPen(QPen(ToQColor(dc.state.bk_color), 1));
    painter->drawPoints(off.data(), static_cast<int>(off.size()));
  }
  RECT bounds{path[0].x(), path[0].y(), path[0].x() + 1, path[0].y() + 1};
  for (const QPoint& p : path)
    bounds = Union(bounds, RECT{p.x(), p.y(), p.x() + 1, p.y() + 1});
  op.Touch(bounds);
}

// The pen as QPainter draws it: on targets without pixels (printers) the
// dash styles of one-pixel pens become QPainter's dash patterns.
QPen QtPenOf(const Pen& pen) {
  QPen out(ToQColor(pen.color), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (pen.pattern != nullptr) {
    out.setCapStyle(Qt::FlatCap);
    out.setDashPattern(QList<qreal>(pen.pattern->begin(), pen.pattern->end()));
  }
  return out;
}

void DrawWideLine(PaintOp& op, const DeviceContext& dc, const Pen& pen, POINT from, POINT to) {
  QPainter* painter = op.painter();
  if (painter == nullptr) return;
  painter->setCompositionMode(Rop2Mode(dc.state.rop2));
  painter->setPen(QtPenOf(pen));
  painter->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
  const int reach = pen.width / 2 + 1;
  op.Touch(RECT{std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach,
                std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach});
}

void FillDeviceRect(PaintOp& op, const RECT& rect, COLORREF color, QPainter::CompositionMode mode) {
  QPainter* painter = op.painter();
  if (painter == nullptr || RectEmpty(rect)) return;
  painter->setCompositionMode(mode);
  painter->fillRect(ToQRect(rect), ToQColor(color));
  op.Touch(rect);
}

// The outline of a rectangle drawn by a one-pixel styled pen: its border
// path clockwise from the top left corner, every pixel once.
std::vector<QPoint> BorderPath(const RECT& r) {
  std::vector<QPoint> path;
  const POINT tl{r.left, r.top};
  const POINT tr{r.right - 1, r.top};
  const POINT br{r.right - 1, r.bottom - 1};
  const POINT bl{r.left, r.bottom - 1};
  if (r.right - r.left == 1 || r.bottom - r.top == 1) {
    AppendLinePixels(tl, br, &path);
    path.push_back(QPoint(br.x, br.y));
    return path;
  }
  AppendLinePixels(tl, tr, &path);
  AppendLinePixels(tr, br, &path);
  AppendLinePixels(br, bl, &path);
  AppendLinePixels(bl, tl, &path);
  return path;
}

// The band a pen of width w draws around a figure: centred on the figure's
// one-pixel outline, or inside the rectangle for PS_INSIDEFRAME.
RECT OutlineBounds(const RECT& figure, const Pen& pen) {
  if (pen.inside_frame || pen.width == 1) return figure;
  const int before = pen.width / 2;
  const int after = pen.width - before - 1;
  return RECT{figure.left - before, figure.top - before, figure.right + after,
              figure.bottom + after};
}

RECT Shrink(const RECT& r, int by) {
  return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

DrawCall Call(const char* op, const RECT& rect, COLORREF color, DWORD rop = 0) {
  DrawCall call;
  call.op = op;
  call.rect = rect;
  call.color = color;
  call.rop = rop;
  return call;
}

bool IsRaster(PaintOp& op) {
  return op.pixels() != nullptr;
}

}  // namespace
}  // namespace plat

BOOL LineTo(HDC dc, int x, int y) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return FALSE;
  const POINT from = plat::ToDevice(record->state, record->state.position);
  const POINT to = plat::ToDevice(record->state, POINT{x, y});
  record->state.position = POINT{x, y};
  const plat::Pen pen = plat::PenOf(*record);
  plat::LogDraw(*record, plat::Call("LineTo", RECT{from.x, from.y, to.x, to.y}, pen.color,
                                    static_cast<DWORD>(record->state.rop2)));
  if (!pen.draws) return TRUE;
  plat::PaintOp op(*record);
  if (!op.can_draw()) return TRUE;
  if (pen.width == 1 && plat::IsRaster(op)) {
    std::vector<QPoint> path;
    plat::AppendLinePixels(from, to, &path);
    plat::DrawPixelPath(op, *record, pen, path);
  } else {
    plat::DrawWideLine(op, *record, pen, from, to);
  }
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return FALSE;
  const RECT figure = plat::ToDevice(record->state, RECT{left, top, right, bottom});
  const plat::Pen pen = plat::PenOf(*record);
  const std::optional<COLORREF> brush = plat::BrushOf(*record);
  plat::LogDraw(*record,
                plat::Call("Rectangle", figure, pen.color, static_cast<DWORD>(record->state.rop2)));
  plat::PaintOp op(*record);
  if (!op.can_draw()) return TRUE;
  const QPainter::CompositionMode mode = plat::Rop2Mode(record->state.rop2);
  if (!pen.draws) {
    // Without an outline the interior is one pixel smaller, as on the original.
    if (brush) {
      plat::FillDeviceRect(op, RECT{figure.left, figure.top, figure.right - 1, figure.bottom - 1},
                           *brush, mode);
    }
    return TRUE;
  }
  const RECT outer = plat::OutlineBounds(figure, pen);
  const RECT inner = plat::Shrink(outer, pen.width);
  if (brush) plat::FillDeviceRect(op, inner, *brush, mode);
  if (pen.pattern != nullptr && plat::IsRaster(op)) {
    plat::DrawPixelPath(op, *record, pen, plat::BorderPath(outer));
    return TRUE;
  }
  if (pen.pattern != nullptr) {
    // A printer draws the dashes as QPainter's: the outline, one pixel in.
    if (QPainter* painter = op.painter()) {
      painter->setCompositionMode(mode);
      painter->setPen(plat::QtPenOf(pen));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(
          QRect(outer.left, outer.top, outer.right - outer.left - 1, outer.bottom - outer.top - 1));
      op.Touch(outer);
    }
    return TRUE;
  }
  if (plat::RectEmpty(inner)) {
    plat::FillDeviceRect(op, outer, pen.color, mode);
    return TRUE;
  }
  // The outline as four bands, so that no pixel is drawn twice (that would
  // undo itself under R2_NOT and R2_XORPEN).
  plat::FillDeviceRect(op, RECT{outer.left, outer.top, outer.right, inner.top}, pen.color, mode);
  plat::FillDeviceRect(op, RECT{outer.left, inner.bottom, outer.right, outer.bottom}, pen.color,
                       mode);
  plat::FillDeviceRect(op, RECT{outer.left, inner.top, inner.left, inner.bottom}, pen.color, mode);
  plat::FillDeviceRect(op, RECT{inner.right, inner.top, outer.right, inner.bottom}, pen.color,
                       mode);
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return FALSE;
  const RECT figure = plat::ToDevice(record->state, RECT{left, top, right, bottom});
  const plat::Pen pen = plat::PenOf(*record);
  const std::optional<COLORREF> brush = plat::BrushOf(*record);
  plat::LogDraw(*record,
                plat::Call("Ellipse", figure, pen.color, static_cast<DWORD>(record->state.rop2)));
  plat::PaintOp op(*record);
  QPainter* painter = op.painter();
  if (painter == nullptr || (!pen.draws && !brush)) return TRUE;
  painter->setCompositionMode(plat::Rop2Mode(record->state.rop2));
  const RECT outer = pen.draws ? plat::OutlineBounds(figure, pen) : figure;
  // QPainter's outline of QRect(x, y, w, h) covers w + 1 pixels, so the
  // rectangle is one smaller to keep the right and bottom edges out.
  const int inset = pen.draws ? pen.width / 2 : 0;
  const QRect path(outer.left + inset, outer.top + inset, outer.right - outer.left - 1 - 2 * inset,
                   outer.bottom - outer.top - 1 - 2 * inset);
  if (pen.draws) {
    painter->setPen(QPen(plat::ToQColor(pen.color), pen.width == 1 ? 0 : pen.width));
  } else {
    painter->setPen(Qt::NoPen);
  }
  painter->setBrush(brush ? QBrush(plat::ToQColor(*brush)) : QBrush(Qt::NoBrush));
  painter->drawEllipse(path);
  op.Touch(outer);
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return CLR_INVALID;
  const POINT p = plat::ToDevice(record->state, POINT{x, y});
  plat::LogDraw(*record, plat::Call("SetPixel", RECT{p.x, p.y, p.x + 1, p.y + 1}, color));
  {
    plat::PaintOp op(*record);
    const RECT pixel{p.x, p.y, p.x + 1, p.y + 1};
    if (plat::RectEmpty(plat::Intersect(pixel, op.clip()))) return CLR_INVALID;
    plat::FillDeviceRect(op, pixel, color, QPainter::CompositionMode_Source);
  }
  // The colour the pixel took, which differs on a monochrome bitmap.
  return GetPixel(dc, x, y);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || record->target == nullptr) return CLR_INVALID;
  const POINT p = plat::ToDevice(record->state, POINT{x, y});
  const RECT clip = plat::EffectiveClip(*record);
  if (p.x < clip.left || p.x >= clip.right || p.y < clip.top || p.y >= clip.bottom) {
    return CLR_INVALID;
  }
  const QImage* image = record->target->Pixels();
  if (image == nullptr) return CLR_INVALID;
  const QRgb pixel = image->pixel(p.x, p.y);
  return RGB(static_cast<BYTE>(qRed(pixel)), static_cast<BYTE>(qGreen(pixel)),
             static_cast<BYTE>(qBlue(pixel)));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  plat::DeviceContext* record = plat::FindDc(dc);
  const plat::GdiRef fill = plat::BrushArgument(brush);
  if (record == nullptr || rect == nullptr || fill == nullptr) return 0;
  const RECT device = plat::ToDevice(record->state, *rect);
  plat::LogDraw(*record, plat::Call("FillRect", device, fill->brush.lbColor));
  if (fill->brush.lbStyle != BS_SOLID) return 1;
  plat::PaintOp op(*record);
  plat::FillDeviceRect(op, device, fill->brush.lbColor, QPainter::CompositionMode_Source);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  plat::DeviceContext* record = plat::FindDc(dc);
  const plat::GdiRef fill = plat::BrushArgument(brush);
  if (record == nullptr || rect == nullptr || fill == nullptr) return 0;
  const RECT r = plat::ToDevice(record->state, *rect);
  plat::LogDraw(*record, plat::Call("FrameRect", r, fill->brush.lbColor));
  if (fill->brush.lbStyle != BS_SOLID || plat::RectEmpty(r)) return 1;
  plat::PaintOp op(*record);
  const COLORREF c = fill->brush.lbColor;
  const auto mode = QPainter::CompositionMode_Source;
  plat::FillDeviceRect(op, RECT{r.left, r.top, r.right, r.top + 1}, c, mode);
  plat::FillDeviceRect(op, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c, mode);
  plat::FillDeviceRect(op, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, c, mode);
  plat::FillDeviceRect(op, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, c, mode);
  return 1;
}

void InvertRect(HDC dc, const RECT* rect) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || rect == nullptr) return;
  const RECT device = plat::ToDevice(record->state, *rect);
  plat::LogDraw(*record, plat::Call("InvertRect", device, 0, DSTINVERT));
  plat::PaintOp op(*record);
  plat::FillDeviceRect(op, device, 0, QPainter::RasterOp_NotDestination);
}

void DrawFocusRect(HDC dc, const RECT* rect) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || rect == nullptr) return;
  const RECT r = plat::ToDevice(record->state, *rect);
  plat::LogDraw(*record, plat::Call("DrawFocusRect", r, 0, DSTINVERT));
  if (plat::RectEmpty(r)) return;
  plat::PaintOp op(*record);
  QPainter* painter = op.painter();
  if (painter == nullptr) return;
  // Every other pixel of the border, chosen by position, so that a second
  // call inverts exactly the same pixels back.
  std::vector<QPoint> dots;
  for (const QPoint& p : plat::BorderPath(r)) {
    if ((p.x() + p.y()) % 2 == 0) dots.push_back(p);
  }
  painter->setCompositionMode(QPainter::RasterOp_NotDestination);
  painter->setPen(QPen(Qt::black, 1));
  painter->drawPoints(dots.data(), static_cast<int>(dots.size()));
  op.Touch(r);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || plat::RopUsesSource(rop)) return FALSE;
  const RECT device = plat::ToDevice(record->state, RECT{x, y, x + width, y + height});
  const plat::GdiRef& brush = record->state.brush;
  const bool solid = brush != nullptr && brush->brush.lbStyle == BS_SOLID;
  const COLORREF pattern = solid ? brush->brush.lbColor : 0;
  plat::LogDraw(*record, plat::Call("PatBlt", device, pattern, rop));
  if (plat::RopUsesPattern(rop) && !solid) return TRUE;  // A hollow brush has no pattern.
  plat::PaintOp op(*record);
  QImage* image = op.pixels();
  if (image == nullptr) {
    // Targets without pixels (printers) take the operations that need none.
    if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS) {
      const COLORREF color = rop == PATCOPY ? pattern : rop == BLACKNESS ? 0 : 0xFFFFFF;
      plat::FillDeviceRect(op, device, color, QPainter::CompositionMode_Source);
    }
    return TRUE;
  }
  const RECT part = plat::Intersect(device, op.clip());
  for (int row = part.top; row < part.bottom; ++row) {
    auto* pixels = reinterpret_cast<QRgb*>(image->scanLine(row));
    for (int col = part.left; col < part.right; ++col) {
      pixels[col] = 0xFF000000u | plat::ApplyRop3(rop, plat::ToRgb(pattern), 0, pixels[col]);
    }
  }
  op.Touch(part);
  return TRUE;
}
