// Fonts and text: LOGFONT to QFont with face substitution and the classic
// height rules, text metrics and extents, TextOut, ExtTextOut and DrawText.
//
// A negative LOGFONT height is the em (character) height, a positive one the
// cell height (ascent + descent), so the pixel size is searched for; both are
// logical units scaled by the DC's mapping. Kerning is off, so the extent of
// a text is the sum of its characters' advances, as programs that measure
// piece by piece expect.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include "platform/gdi/text_layout.h"
#include "platform/qt/painter_common.h"

namespace plat {

// The fonts already realized for one font object, kept on that object so that the search for a
// pixel size runs once for each device size. Em heights are stored negative, so -16 and 16 are
// different entries.
struct FontCache {
  std::map<std::pair<int, int>, QFont> fonts;  // (signed device height, device width).
};

namespace {

// What ChooseFace decided: family_bits go out through GetTextMetrics, and bold makes BaseFont
// raise the weight.
struct FaceChoice {
  QString family;
  BYTE family_bits = FF_SWISS;
  bool bold = false;
};

std::string Lower(const char* text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The installed face that stands in for a face of the original platform.
FaceChoice ChooseFace(const LOGFONT& font) {
  static const QString kSans = QStringLiteral("Liberation Sans");
  static const QString kSerif = QStringLiteral("Liberation Serif");
  static const QString kMono = QStringLiteral("Liberation Mono");
  const std::string face = Lower(font.lfFaceName);
  if (face == "system") return {kSans, FF_SWISS, true};
  for (const char* name :
       {"ms sans serif", "helv", "arial", "helvetica", "ms shell dlg", "small fonts", "swiss"}) {
    if (face == name) return {kSans, FF_SWISS, false};
  }
  for (const char* name : {"ms serif", "tms rmn", "times new roman", "times", "roman"}) {
    if (face == name) return {kSerif, FF_ROMAN, false};
  }
  for (const char* name : {"courier", "courier new", "fixedsys", "terminal", "modern"}) {
    if (face == name) return {kMono, FF_MODERN, false};
  }
  // The high four bits of this byte hold the family, the low two the pitch.
  const BYTE family = font.lfPitchAndFamily & 0xF0;
  if (!face.empty()) {
    const QString asked = QString::fromLatin1(font.lfFaceName);
    if (QFontDatabase::hasFamily(asked)) {
      return {asked, family == FF_DONTCARE ? FF_SWISS : family, false};
    }
  }
  if (family == FF_ROMAN) return {kSerif, FF_ROMAN, false};
  // A request for fixed pitch is enough to get the mono face, even when no family is given.
  if (family == FF_MODERN || (font.lfPitchAndFamily & 0x03) == FIXED_PITCH) {
    return {kMono, FF_MODERN, false};
  }
  return {kSans, FF_SWISS, false};
}

// Sets everything but the size and the stretch, which depend on the DC's mapping and are added by
// RealizeFont.
QFont BaseFont(const LOGFONT& font) {
  const FaceChoice face = ChooseFace(font);
  QFont out(face.family);
  // Zero means no preference and becomes normal weight; other values are held to the 1 to 1000
  // that QFont accepts. For "system", 400 is then raised to bold, while 900 stays 900.
  int weight = font.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(font.lfWeight, 1, 1000);
  if (face.bold) weight = std::max(weight, static_cast<int>(FW_BOLD));
  out.setWeight(static_cast<QFont::Weight>(weight));
  out.setItalic(font.lfItalic != 0);
  out.setUnderline(font.lfUnderline != 0);
  out.setStrikeOut(font.lfStrikeOut != 0);
  out.setKerning(false);
  return out;
}

// The weighted average of the lower-case letters and the space, by their
// frequency in English text: what programs of the era took as the average
// character width (the font's own average counts every glyph).
int AverageCharWidth(const QFontMetrics& metrics) {
  static constexpr std::array<int, 27> kWeights = {64, 14, 27, 35, 100, 20, 14, 42, 63,
                                                   3,  6,  35, 20, 56,  56, 17, 4,  49,
                                                   56, 71, 31, 10, 18,  3,  18, 2,  166};
  long total = 0;
  for (std::size_t i = 0; i < kWeights.size(); ++i) {
    const QChar c = i < 26 ? QChar(static_cast<char16_t>(u'a' + i)) : QChar(u' ');
    total += static_cast<long>(kWeights[i]) * metrics.horizontalAdvance(c);
  }
  // The weights add up to 1000, so this is the average, and the 500 rounds it to the nearest
  // pixel: a total of 6499 gives 6, and 6500 gives 7.
  return static_cast<int>((total + 500) / 1000);
}

// The largest pixel size whose cell (ascent + descent) fits `cell`.
int PixelSizeForCell(QFont font, int cell) {
  auto height_at = [&font](int size) {
    font.setPixelSize(size);
    return QFontMetrics(font).height();
  };
  const int reference = 100;
  int size = std::max(1, cell * reference / std::max(1, height_at(reference)));
  // Never goes below 1, even if that size is still taller than the cell.
  while (size > 1 && height_at(size) > cell)
    --size;
  while (height_at(size + 1) <= cell)
    ++size;
  return size;
}

// The cell height for fonts that ask for height 0. RealizeFont uses it as device pixels, without
// scaling it by the mapping.
int DefaultCell(const LOGFONT& font) {
  return Lower(font.lfFaceName) == "system" ? 16 : 13;
}

// The result refers to the DC's own font, or to a stock font that the static reference keeps
// alive, so it is good only while that font stays selected.
const GdiObject& FontOf(const DeviceContext& dc) {
  static const GdiRef fallback = StockObject(SYSTEM_FONT);
  return dc.state.font != nullptr ? *dc.state.font : *fallback;
}

DrawCall TextCall(const char* op, const RECT& rect, std::string_view text, COLORREF color,
                  const QFont& font) {
  DrawCall call;
  call.op = op;
  call.rect = rect;
  call.text = std::string(text);
  call.color = color;
  // The family Qt really uses, which can differ from the one asked for.
  call.face = QFontInfo(font).family().toStdString();
  call.font_height = QFontMetrics(font).height();
  return call;
}

// One line of text with its top left corner at (left, top): the background
// first when asked, then the glyphs in the text colour.
void PaintLine(PaintOp& op, const DeviceContext& dc, const QFont& font, int left, int top,
               const QString& text, bool fill_background) {
  // There is no painter when the DC has no pixels, as with an information DC; the text is then
  // skipped and nothing is touched.
  QPainter* painter = op.painter();
  if (painter == nullptr) return;
  const QFontMetrics metrics(font);
  const RECT cell{left, top, left + metrics.horizontalAdvance(text), top + metrics.height()};
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (fill_background) painter->fillRect(ToQRect(cell), ToQColor(dc.state.bk_color));
  painter->setFont(font);
  painter->setPen(ToQColor(dc.state.text_color));
  // Qt places text by its baseline, so the ascent is added: a top of 10 with an ascent of 12 draws
  // at 22.
  painter->drawText(QPoint(left, top + metrics.ascent()), text);
  op.Touch(cell);
}

// A negative count means that the text ends at its null character. Null text counts as empty
// whatever the count says.
int TextLength(LPCSTR text, int count) {
  if (text == nullptr) return 0;
  return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// Where the text's cell goes for the DC's alignment, and where the current
// position moves to with TA_UPDATECP (device pixels).
struct Placement {
  int left = 0;
  int top = 0;
  int next_x = 0;
};

Placement Place(const DeviceContext& dc, POINT at, int width, const QFontMetrics& metrics) {
  const UINT align = dc.state.text_align;
  Placement out;
  // TA_CENTER contains the bit of TA_RIGHT, so the masked value is compared as a whole; testing
  // single bits would take centred text for right-aligned. For x = 100 and a width of 40, right
  // gives left 60 and next 60, centre gives 80 and 100, and left gives 100 and 140.
  switch (align & TA_CENTER) {
    case TA_RIGHT:
      out.left = at.x - width;
      out.next_x = out.left;
      break;
    case TA_CENTER:
      out.left = at.x - width / 2;
      out.next_x = at.x;
      break;
    default:
      out.left = at.x;
      out.next_x = at.x + width;
      break;
  }
  // TA_BASELINE contains the bit of TA_BOTTOM in the same way. With y = 50, an ascent of 12 and a
  // height of 15, the top is 38 for baseline, 35 for bottom and 50 otherwise.
  switch (align & TA_BASELINE) {
    case TA_BASELINE: out.top = at.y - metrics.ascent(); break;
    case TA_BOTTOM: out.top = at.y - metrics.height(); break;
    default: out.top = at.y; break;
  }
  return out;
}

// The reference point of a text call: the given one, or the current
// position with TA_UPDATECP.
POINT ReferencePoint(const DeviceContext& dc, int x, int y) {
  const bool update = (dc.state.text_align & TA_UPDATECP) != 0;
  // The current position and the arguments are both logical, so either one passes through the
  // mapping once.
  return ToDevice(dc.state, update ? dc.state.position : POINT{x, y});
}

// Only x moves; y stays at the reference point, not at the top of the cell. The position is stored
// in logical units, so the device point is converted back.
void MovePosition(DeviceContext& dc, const Placement& placement, POINT at) {
  if ((dc.state.text_align & TA_UPDATECP) == 0) return;
  dc.state.position = ToLogical(dc.state, POINT{placement.next_x, at.y});
}

}  // namespace

// Turns a font object into a QFont for one mapping. The cache key holds only sizes, since the
// other attributes come from the same LOGFONT; that LOGFONT must therefore not change once the
// font has been realized.
QFont RealizeFont(const GdiObject& font, const DcState& state) {
  const LOGFONT& lf = font.font;
  int device = lf.lfHeight == 0 ? DefaultCell(lf) : HeightToDevice(state, std::abs(lf.lfHeight));
  device = std::max(device, 1);
  const bool em = lf.lfHeight < 0;
  const int width = lf.lfWidth > 0 ? std::max(1, WidthToDevice(state, lf.lfWidth)) : 0;
  // At two pixels per unit, a height of -12 gives the key (-24, 0) and a height of 12 gives (24,
  // 0). A width of 0 stands for the face's natural width.
  const std::pair<int, int> key{em ? -device : device, width};
  if (font.font_cache == nullptr) {
    font.font_cache = std::make_shared<FontCache>();
  }
  auto& fonts = font.font_cache->fonts;
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  QFont out = BaseFont(lf);
  // An em height is the pixel size itself; a cell height has to be searched for with the face and
  // weight already set, since they affect the metrics.
  out.setPixelSize(em ? device : PixelSizeForCell(out, device));
  if (width > 0) {
    const int natural = AverageCharWidth(QFontMetrics(out));
    // Stretch is a percentage, rounded to nearest and held to the range QFont takes. A wanted
    // width of 9 with a natural average of 6 gives (900 + 3) / 6 = 150.
    if (natural > 0) out.setStretch(std::clamp((100 * width + natural / 2) / natural, 1, 4000));
  }
  fonts.emplace(key, out);
  return out;
}

QFont DeviceFont(const DeviceContext& dc) {
  return RealizeFont(FontOf(dc), dc.state);
}

// For use without a DC: heights are scaled by the mapping of a default DcState. A handle that is
// not a font gives the system font.
QFont QFontOf(HFONT font) {
  GdiRef object = FindObject(font.value(), GdiKind::kFont);
  if (object == nullptr) object = StockObject(SYSTEM_FONT);
  return RealizeFont(*object, DcState{});
}

}  // namespace plat

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  const plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || metrics == nullptr) return FALSE;
  const QFont font = plat::DeviceFont(*record);
  const QFontMetrics fm(font);
  const LOGFONT& lf = plat::FontOf(*record).font;
  const plat::FaceChoice face = plat::ChooseFace(lf);
  const plat::DcState& state = record->state;
  auto height = [&state](int v) { return plat::HeightToLogical(state, v); };
  auto width = [&state](int v) { return plat::WidthToLogical(state, v); };
  TEXTMETRIC tm;
  tm.tmAscent = height(fm.ascent());
  tm.tmDescent = height(fm.descent());
  // Converted from the sum and not added up from the two values above, so under a scaling mapping
  // rounding can make it differ from their sum by one.
  tm.tmHeight = height(fm.ascent() + fm.descent());
  // The part of the cell beyond the em: an ascent of 15 and a descent of 4 at pixel size 16 leave
  // 3. It is never reported as negative.
  tm.tmInternalLeading = height(std::max(0, fm.ascent() + fm.descent() - font.pixelSize()));
  tm.tmExternalLeading = height(std::max(0, fm.leading()));
  tm.tmAveCharWidth = width(plat::AverageCharWidth(fm));
  tm.tmMaxCharWidth = width(fm.maxWidth());
  // Taken from the realized font, so the "system" face reports bold even when the LOGFONT asked
  // for normal.
  tm.tmWeight = font.weight();
  tm.tmItalic = lf.lfItalic != 0 ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline != 0 ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut != 0 ? 1 : 0;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  const bool fixed = QFontInfo(font).fixedPitch();
  // The low bit set means a variable pitch, the opposite of its name.
  tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                          TMPF_TRUETYPE | face.family_bits);
  tm.tmCharSet = ANSI_CHARSET;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  *metrics = tm;
  return TRUE;
}

// The width is summed in device pixels and converted once, so rounding errors do not add up over
// the characters. Empty text has width 0 but still the height of a line.
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size) {
  const plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || size == nullptr || (text == nullptr && count > 0)) return FALSE;
  const QFontMetrics fm(plat::DeviceFont(*record));
  const int n = plat::TextLength(text, count);
  const int device_width = fm.horizontalAdvance(plat::ToQString(std::string_view(text, n)));
  size->cx = plat::WidthToLogical(record->state, device_width);
  size->cy = plat::HeightToLogical(record->state, fm.height());
  return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
  SIZE size;
  if (!GetTextExtentPoint(dc, text, count, &size)) return 0;
  // The width goes in the low word and the height in the high word, each cut to 16 bits, so a
  // width of 70000 comes back as 4464. The 0 returned on failure has no height, unlike a normal
  // result.
  return static_cast<DWORD>(MAKELONG(LOWORD(size.cx), LOWORD(size.cy)));
}

// Measures and places the text in device pixels, logs it, paints it and then moves the current
// position. Null text is accepted when the count is zero or negative and is treated as empty.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || (text == nullptr && count > 0)) return FALSE;
  const std::string_view ansi(text == nullptr ? "" : text, plat::TextLength(text, count));
  const QFont font = plat::DeviceFont(*record);
  const QFontMetrics fm(font);
  const QString qtext = plat::ToQString(ansi);
  const int width = fm.horizontalAdvance(qtext);
  const POINT at = plat::ReferencePoint(*record, x, y);
  const plat::Placement place = plat::Place(*record, at, width, fm);
  plat::LogDraw(*record, plat::TextCall("TextOut",
                                        RECT{place.left, place.top, place.left + width,
                                             place.top + fm.height()},
                                        ansi, record->state.text_color, font));
  {
    plat::PaintOp op(*record);
    plat::PaintLine(op, *record, font, place.left, place.top, qtext,
                    record->state.bk_mode == OPAQUE);
  }
  plat::MovePosition(*record, place, at);
  return TRUE;
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || (text == nullptr && count > 0)) return FALSE;
  // The count is unsigned here, so unlike in TextOut there is no value that asks for the length to
  // be found.
  const std::string_view ansi(text == nullptr ? "" : text, count);
  const QFont font = plat::DeviceFont(*record);
  const QFontMetrics fm(font);
  // With widths given, each character advances by its own width.
  std::vector<int> advances;
  int width = 0;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    // dx must hold one entry for each character. Each is converted by itself, so the pen steps in
    // whole device pixels.
    const int advance = dx != nullptr ? plat::WidthToDevice(record->state, dx[i])
                                      : fm.horizontalAdvance(plat::ToQString(ansi.substr(i, 1)));
    advances.push_back(advance);
    width += advance;
  }
  // Without widths the text is painted in one piece, so it is measured in one piece too, to match
  // what PaintLine covers.
  if (dx == nullptr) width = fm.horizontalAdvance(plat::ToQString(ansi));
  const POINT at = plat::ReferencePoint(*record, x, y);
  const plat::Placement place = plat::Place(*record, at, width, fm);
  plat::LogDraw(*record, plat::TextCall("ExtTextOut",
                                        RECT{place.left, place.top, place.left + width,
                                             place.top + fm.height()},
                                        ansi, record->state.text_color, font));
  {
    plat::PaintOp op(*record);
    if (rect != nullptr) {
      const RECT box = plat::ToDevice(record->state, *rect);
      // The rectangle is filled before the text so that the glyphs land on top of it, and it is
      // filled even when the text is empty.
      if ((options & ETO_OPAQUE) != 0) {
        if (QPainter* painter = op.painter()) {
          painter->fillRect(plat::ToQRect(box), plat::ToQColor(record->state.bk_color));
          op.Touch(box);
        }
      }
      if ((options & ETO_CLIPPED) != 0) op.ClipTo(box);
    }
    // With ETO_OPAQUE the character cells are not filled, so a cell cannot cut into the glyph
    // before it when dx is narrower than the glyphs.
    const bool fill = record->state.bk_mode == OPAQUE && (options & ETO_OPAQUE) == 0;
    if (dx == nullptr) {
      plat::PaintLine(op, *record, font, place.left, place.top, plat::ToQString(ansi), fill);
    } else {
      int pen_x = place.left;
      // Each character is painted at its own pen position: from 50 with advances 10, 12 and 8,
      // they start at 50, 60 and 72.
      for (std::size_t i = 0; i < ansi.size(); ++i) {
        plat::PaintLine(op, *record, font, pen_x, place.top, plat::ToQString(ansi.substr(i, 1)),
                        fill);
        pen_x += advances[i];
      }
    }
  }
  plat::MovePosition(*record, place, at);
  return TRUE;
}

// Lays out the text in device pixels, then either measures it into the rectangle or paints it line
// by line. Null text passes only with a count of 0, and empty text returns 0 and leaves the
// rectangle as it was, even with DT_CALCRECT.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr || rect == nullptr || (text == nullptr && count != 0)) return 0;
  // With DT_TABSTOP the high byte is the tab size, so the flags that share
  // it do not apply.
  int tab_chars = 8;
  if ((format & DT_TABSTOP) != 0) {
    // A format of 0x04C0 gives tabs of 4 characters and goes on as 0x00C0. If the byte were not
    // cleared, the 4 would be read as DT_CALCRECT and nothing would be drawn.
    tab_chars = static_cast<int>((format >> 8) & 0xFF);
    format &= ~0xFF00u;
  }
  const std::string_view ansi(text == nullptr ? "" : text, plat::TextLength(text, count));
  if (ansi.empty()) return 0;
  const QFont font = plat::DeviceFont(*record);
  const QFontMetrics fm(font);
  const RECT box = plat::ToDevice(record->state, *rect);
  // Uses the same advances as PaintLine, so line breaks and run positions agree with what is
  // painted.
  const plat::MeasureText measure = [&fm](std::string_view piece) {
    return fm.horizontalAdvance(plat::ToQString(piece));
  };
  plat::TextLayoutRequest request;
  request.text = ansi;
  request.format = format;
  request.width = box.right - box.left;
  request.tab_width = tab_chars * plat::AverageCharWidth(fm);
  const std::vector<plat::TextLine> lines = plat::LayoutText(request, measure);
  // External leading widens only the step between lines: a height of 16 and a leading of 2 step by
  // 18, while each background stays 16 high.
  const int line_height =
      fm.height() + ((format & DT_EXTERNALLEADING) != 0 ? std::max(0, fm.leading()) : 0);
  const int total = line_height * static_cast<int>(lines.size());
  const plat::DcState& state = record->state;
  // Only right and bottom are changed, to fit the widest line and all lines. This returns before a
  // PaintOp exists, so nothing is drawn.
  if ((format & DT_CALCRECT) != 0) {
    int widest = 0;
    for (const plat::TextLine& line : lines)
      widest = std::max(widest, line.width);
    rect->right = rect->left + plat::WidthToLogical(state, widest);
    rect->bottom = rect->top + plat::HeightToLogical(state, total);
    return plat::HeightToLogical(state, total);
  }
  int y = box.top;
  const bool single = (format & DT_SINGLELINE) != 0;
  // Vertical placement applies to single lines only, and DT_BOTTOM wins if both flags are set. In
  // a box from 100 to 140 with a line of 16, centring gives 112 and bottom gives 124.
  if (single && (format & DT_VCENTER) != 0) y = box.top + (box.bottom - box.top - line_height) / 2;
  if (single && (format & DT_BOTTOM) != 0) y = box.bottom - line_height;
  const int first_y = y;
  plat::PaintOp op(*record);
  if ((format & DT_NOCLIP) == 0) op.ClipTo(box);
  for (const plat::TextLine& line : lines) {
    int x = box.left;
    // Each line is aligned by its own width, and DT_RIGHT wins over DT_CENTER. A line of 60 in a
    // box from 0 to 100 starts at 40 or at 20.
    if ((format & DT_RIGHT) != 0) {
      x = box.right - line.width;
    } else if ((format & DT_CENTER) != 0) {
      x = box.left + (box.right - box.left - line.width) / 2;
    }
    std::string shown;
    for (const plat::TextRun& run : line.runs)
      shown += run.text;
    plat::LogDraw(*record, plat::TextCall("DrawText", RECT{x, y, x + line.width, y + fm.height()},
                                          shown, state.text_color, font));
    // The background is filled once for the whole line, which also covers gaps between its runs;
    // the runs are then painted without a background of their own.
    if (state.bk_mode == OPAQUE) {
      if (QPainter* painter = op.painter()) {
        painter->fillRect(QRect(x, y, line.width, fm.height()), plat::ToQColor(state.bk_color));
      }
    }
    for (const plat::TextRun& run : line.runs) {
      plat::PaintLine(op, *record, font, x + run.x, y, plat::ToQString(run.text), false);
      for (std::size_t index : run.underlined) {
        QPainter* painter = op.painter();
        if (painter == nullptr) break;
        // An underlined index counts characters within its run, so the line starts after the width
        // of the text before it and is as wide as that one character.
        const int from = x + run.x + measure(std::string_view(run.text).substr(0, index));
        const int wide = measure(std::string_view(run.text).substr(index, 1));
        // Kept at least one pixel below the baseline, and at least one pixel thick, whatever the
        // font reports.
        const int under = y + fm.ascent() + std::max(1, fm.underlinePos());
        painter->fillRect(QRect(from, under, wide, std::max(1, fm.lineWidth())),
                          plat::ToQColor(state.text_color));
        op.Touch(RECT{from, under, from + wide, under + std::max(1, fm.lineWidth())});
      }
    }
    y += line_height;
  }
  if (single && (format & (DT_VCENTER | DT_BOTTOM)) != 0) {
    // For centred or bottom text the result runs from the top of the box to the bottom of the
    // line: 112 - 100 + 16 = 28. Otherwise it is the height of all lines.
    return plat::HeightToLogical(state, first_y - box.top + line_height);
  }
  return plat::HeightToLogical(state, total);
}
