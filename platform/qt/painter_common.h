// What the QPainter side of GDI shares: one drawing operation on a DC
// (PaintOp), colour and rectangle conversions, raster operations, fonts as
// Qt draws them, and window images.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include "platform/gdi/gdi_state.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {

inline QColor ToQColor(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// A COLORREF (0x00BBGGRR) as a pixel value without alpha (0x00RRGGBB).
inline std::uint32_t ToRgb(COLORREF color) {
  return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

inline QRect ToQRect(const RECT& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Windows-1252 text as Qt's.
QString ToQString(std::string_view ansi);

// One drawing operation on a DC. It clips to what the DC may draw in, opens
// the target's painter when asked for it, and at the end closes it, keeps a
// monochrome target black and white, and adds what was touched to the DC's
// record for the window side.
class PaintOp {
 public:
  explicit PaintOp(DeviceContext& dc);
  ~PaintOp();
  PaintOp(const PaintOp&) = delete;
  PaintOp& operator=(const PaintOp&) = delete;

  // False when nothing can be drawn: no target, or an empty clip.
  bool can_draw() const { return !RectEmpty(clip_); }
  const RECT& clip() const { return clip_; }
  // A painter in device pixels, clipped, without anti-aliasing; nullptr when
  // nothing can be drawn.
  QPainter* painter();
  // The target's pixels for operations that compute them one by one; nullptr
  // when the target has none. Do not mix with painter() in one operation.
  QImage* pixels();
  // Narrows the clip (DrawText without DT_NOCLIP, ExtTextOut's ETO_CLIPPED).
  void ClipTo(const RECT& rect);
  void Touch(const RECT& rect);
  bool monochrome() const;

 private:
  DeviceContext& dc_;
  RECT clip_;
  QPainter* painter_ = nullptr;
  std::optional<RECT> touched_;
};

// The QPainter composition mode of a ROP2 mode; R2_NOP draws nothing.
QPainter::CompositionMode Rop2Mode(int rop2);
// A ternary raster operation on one pixel: pattern, source and destination
// as 0x00RRGGBB; the result in the same form.
std::uint32_t ApplyRop3(DWORD rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest);
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);
// Turns a rectangle of a monochrome picture back into pure black and white.
void ThresholdToMonochrome(QImage& image, const RECT& rect);
bool IsLight(QRgb pixel);

// The DC's current font as Qt draws it at the DC's mapping, and its name.
QFont DeviceFont(const DeviceContext& dc);
QFont RealizeFont(const GdiObject& font, const DcState& state);

// A window's image, made or remade at the client size (the window side is
// then asked to invalidate it all); nullptr when the window is gone or has
// no client area.
QImage* WindowImageFor(HWND hwnd);
// The paint host in charge: the attached one or GDI's own.
PaintHost& CurrentPaintHost();

}  // namespace plat
