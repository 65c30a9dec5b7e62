// The pieces every drawing operation shares: PaintOp, raster operations,
// monochrome thresholding and text conversion.
#include <string>

#include "platform/api/charset.h"
#include "platform/qt/painter_common.h"

namespace plat {

// Gives each drawing call a scoped operation on a DC, plus the raster arithmetic that works on its
// pixels. A PaintOp starts from the DC's effective clip, hands out a painter or raw pixels, and
// collects the rectangles passed to Touch. Its destructor turns that record into monochrome
// thresholding and the DC's touched area, so drawing that is never reported with Touch gets
// neither.
QString ToQString(std::string_view ansi) {
  return QString::fromStdString(Utf8FromAnsi(ansi));
}

PaintOp::PaintOp(DeviceContext& dc) : dc_(dc), clip_(EffectiveClip(dc)) {}

// The painter is closed before thresholding, so the pass over the pixels sees the finished
// drawing.
PaintOp::~PaintOp() {
  if (painter_ != nullptr) dc_.target->End();
  if (!touched_) return;
  if (monochrome()) {
    if (QImage* image = dc_.target->Pixels()) ThresholdToMonochrome(*image, *touched_);
  }
  dc_.touched = dc_.touched ? Union(*dc_.touched, *touched_) : *touched_;
}

QPainter* PaintOp::painter() {
  // Later calls return the painter already open, so settings such as the composition mode carry
  // over within one operation.
  if (painter_ != nullptr || !can_draw()) return painter_;
  painter_ = dc_.target->Begin();
  if (painter_ != nullptr) {
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setClipRect(ToQRect(clip_));
  }
  return painter_;
}

QImage* PaintOp::pixels() {
  return can_draw() ? dc_.target->Pixels() : nullptr;
}

void PaintOp::ClipTo(const RECT& rect) {
  clip_ = Intersect(clip_, NormalizedRect(rect));
  // An open painter holds its own copy of the clip and must be told of the change.
  if (painter_ != nullptr) painter_->setClipRect(ToQRect(clip_));
}

void PaintOp::Touch(const RECT& rect) {
  const RECT inside = Intersect(NormalizedRect(rect), clip_);
  if (RectEmpty(inside)) return;
  touched_ = touched_ ? Union(*touched_, inside) : inside;
}

bool PaintOp::monochrome() const {
  return dc_.target != nullptr && dc_.target->Monochrome();
}

QPainter::CompositionMode Rop2Mode(int rop2) {
  switch (rop2) {
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
  }
  // R2_NOP would also land here and paint, so PenOf and BrushOf turn it away beforehand.
  return QPainter::CompositionMode_Source;  // R2_COPYPEN.
}

// The operation's index (bits 16 to 23) is a truth table: bit (P*4 + S*2 + D)
// is the result for those three input bits.
std::uint32_t ApplyRop3(DWORD rop, std::uint32_t pattern, std::uint32_t source,
                        std::uint32_t dest) {
  // For DSTINVERT the index is 0x55: entries 0, 2, 4 and 6, those with D = 0, so the result is
  // ~dest.
  const unsigned table = (rop >> 16) & 0xFFu;
  std::uint32_t result = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if ((table & (1u << i)) == 0) continue;
    const std::uint32_t p = (i & 4u) != 0 ? pattern : ~pattern;
    const std::uint32_t s = (i & 2u) != 0 ? source : ~source;
    const std::uint32_t d = (i & 1u) != 0 ? dest : ~dest;
    result |= p & s & d;
  }
  // The complements set the top byte, which is no part of a 0x00RRGGBB result.
  return result & 0x00FFFFFFu;
}

bool RopUsesSource(DWORD rop) {
  const unsigned table = (rop >> 16) & 0xFFu;
  // Mask 0x33 keeps the entries with S = 0, and the shift lines up their S = 1 partners; any
  // difference means the source matters.
  return ((table >> 2) & 0x33u) != (table & 0x33u);
}

bool RopUsesPattern(DWORD rop) {
  const unsigned table = (rop >> 16) & 0xFFu;
  return ((table >> 4) & 0x0Fu) != (table & 0x0Fu);
}

bool IsLight(QRgb pixel) {
  // The weights add up to 100, so grey 128 gives 12800 and is light, while grey 127 gives 12700
  // and is dark.
  return qRed(pixel) * 30 + qGreen(pixel) * 59 + qBlue(pixel) * 11 >= 128 * 100;
}

void ThresholdToMonochrome(QImage& image, const RECT& rect) {
  // Keeps the row and column indices inside the image.
  const RECT part = Intersect(rect, RECT{0, 0, image.width(), image.height()});
  for (int y = part.top; y < part.bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = part.left; x < part.right; ++x) {
      row[x] = IsLight(row[x]) ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
}

}  // namespace plat
