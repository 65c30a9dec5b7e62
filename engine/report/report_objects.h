// The objects of a report's bands: lines, boxes, bitmaps, texts, page
// numbers, date and time, values from the program's own function, column
// values and the five totals.
//
// Each object gives the text the run places for it (GetText) and draws that
// text, or its shape, at the band's placement point (Draw). Column values
// and totals also look their column up before the run (Prepare), read it
// from the table as the run walks the rows (Fetch), and the totals add each
// row (Accumulate) and start again on their reset event (ResetTotals).
// Objects never change after they are added; an object is freed with its
// report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "include/quilbase.h"
#include "platform/platform.h"

namespace quil::report {

class Report;

// What GetText gives: a text to place, nothing to place, or a failure that
// stops the band.
enum class TextOutcome { kText, kNothing, kFailed };

// Which value text a fetch fills: the row being printed, or the look-ahead
// row (the next row, shown by header bands).
enum class ValueSlot { kCurrent, kSecond };

class ReportObject {
 public:
  ReportObject(COLORREF colour, RECT rect) : colour_(colour), rect_(rect) {}
  virtual ~ReportObject() = default;
  ReportObject(const ReportObject&) = delete;
  ReportObject& operator=(const ReportObject&) = delete;

  // The text the run places for this object in a band that shows the second
  // (look-ahead) values when `second` is set.
  virtual TextOutcome GetText(Report& report, bool second, std::string& text) = 0;
  // Draws `text` (or the object's shape) with the band placed at (x, y);
  // false once the print job has been cancelled.
  virtual bool Draw(Report& report, const std::string& text, int x, int y) = 0;

  virtual bool Prepare(Report& /*report*/) { return true; }
  virtual void Fetch(Report& /*report*/, ValueSlot /*slot*/) {}
  virtual bool Accumulate(Report& /*report*/) { return true; }
  virtual void ResetTotals(int /*event*/) {}
  virtual bool aggregate() const { return false; }

  COLORREF colour() const { return colour_; }
  const RECT& rect() const { return rect_; }

 private:
  COLORREF colour_;
  RECT rect_;  // Report units from the band's placement point.
};

// How a text-like object draws: DrawText's format flags and the font
// (face, height in points, weight 700 = bold, italic, underline and
// strike-out bytes of 1).
struct TextStyle {
  UINT format = 0;
  LOGFONT font;
};

class LineObject : public ReportObject {
 public:
  // The rectangle holds the two end points.
  LineObject(RECT ends, int pen_width, int pen_style, COLORREF colour)
      : ReportObject(colour, ends), pen_width_(pen_width), pen_style_(pen_style) {}
  TextOutcome GetText(Report& report, bool second, std::string& text) override;
  bool Draw(Report& report, const std::string& text, int x, int y) override;

 private:
  int pen_width_;
  int pen_style_;
};

class BoxObject : public ReportObject {
 public:
  enum class Shape { kEllipse = 0, kRectangle = 1 };
  BoxObject(RECT rect, int pen_width, int pen_style, COLORREF fill, Shape shape)
      : ReportObject(fill, rect), pen_width_(pen_width), pen_style_(pen_style), shape_(shape) {}
  TextOutcome GetText(Report& report, bool second, std::string& text) override;
  bool Draw(Report& report, const std::string& text, int x, int y) override;

 private:
  int pen_width_;
  int pen_style_;
  Shape shape_;
};

class BitmapObject : public ReportObject {
 public:
  static constexpr std::size_t kMaxFileName = 100;
  BitmapObject(RECT corners, std::string_view file, DWORD options);
  TextOutcome GetText(Report& report, bool second, std::string& text) override;
  // Loads the file at every draw; a file that does not load draws nothing.
  bool Draw(Report& report, const std::string& text, int x, int y) override;

 private:
  std::string file_;
  DWORD options_;
};

// The objects that draw their text with PrintText.
class TextLikeObject : public ReportObject {
 public:
  TextLikeObject(RECT rect, COLORREF colour, const TextStyle& style)
      : ReportObject(colour, rect), style_(style) {}
  bool Draw(Report& report, const std::string& text, int x, int y) override;

 private:
  TextStyle style_;
};

class TextObject : public TextLikeObject {
 public:
  TextObject(RECT rect, COLORREF colour, const TextStyle& style, std::string_view text)
      : TextLikeObject(rect, colour, style), text_(text) {}
  TextOutcome GetText(Report& report, bool second, std::string& text) override;

 private:
  std::string text_;
};

// Page numbers, dates and times: a format text of at most 80 characters.
class FormattedObject : public TextLikeObject {
 public:
  static constexpr std::size_t kMaxFormat = 80;
  FormattedObject(RECT rect, COLORREF colour, const TextStyle& style, std::string_view format);

 protected:
  const std::string& format() const { return format_; }

 private:
  std::string format_;
};

class PageNumberObject : public FormattedObject {
 public:
  using FormattedObject::FormattedObject;
  TextOutcome GetText(Report& report, bool second, std::string& text) override;
};

class DateObject : public FormattedObject {
 public:
  using FormattedObject::FormattedObject;
  TextOutcome GetText(Report& report, bool second, std::string& text) override;
};

class TimeObject : public FormattedObject {
 public:
  using FormattedObject::FormattedObject;
  TextOutcome GetText(Report& report, bool second, std::string& text) override;
};

// The program's function, called with the report's user and table handles
// and a buffer of kUserFunctionBuffer bytes holding an empty text; of what
// it leaves there, at most kUserFunctionBuffer - 1 characters up to the
// first terminator are taken.
inline constexpr std::size_t kUserFunctionBuffer = 500;
class UserFunctionObject : public TextLikeObject {
 public:
  UserFunctionObject(RECT rect, COLORREF colour, const TextStyle& style, QXREPORTUSERFUNC function)
      : TextLikeObject(rect, colour, style), function_(function) {}
  TextOutcome GetText(Report& report, bool second, std::string& text) override;

 private:
  QXREPORTUSERFUNC function_;
};

// A column's value on the row being printed and on the look-ahead row,
// shown through the format of its type. A name holds up to 81 characters,
// so a qualified name ("{table}.{column}") fits whole.
class ColumnObject : public TextLikeObject {
 public:
  static constexpr std::size_t kMaxColumnName = 81;
  ColumnObject(RECT rect, COLORREF colour, const TextStyle& style, std::string_view column,
               std::string_view format);

  TextOutcome GetText(Report& report, bool second, std::string& text) override;
  // Looks the column up and takes its type, width and decimals; reads no
  // row. A column that is not there leaves the object unprepared.
  bool Prepare(Report& report) override;
  // Reads the column's text into the slot. A failure is reported through the
  // report's error path and keeps the slot's previous value; an unprepared
  // object says so once per run.
  void Fetch(Report& report, ValueSlot slot) override;

 protected:
  bool prepared() const { return prepared_; }
  const std::string& current() const { return current_; }
  std::int16_t type() const { return type_; }
  std::int16_t decimals() const { return decimals_; }
  const std::string& format() const { return format_; }

 private:
  std::string column_;
  std::string format_;
  bool prepared_ = false;
  bool unprepared_reported_ = false;
  std::int16_t type_ = 0;
  std::int16_t width_ = 0;
  std::int16_t decimals_ = 0;
  std::string current_;
  std::string second_;
};

// The totals: a column object whose text is a running value over the rows,
// started again when the run raises its reset code (2 every page start, 4
// every page end, a group's code after that group's band); a code the run
// never raises gives a grand total.
class TotalObject : public ColumnObject {
 public:
  TotalObject(RECT rect, COLORREF colour, const TextStyle& style, std::string_view column,
              std::string_view format, int reset_code)
      : ColumnObject(rect, colour, style, column, format), reset_code_(reset_code) {}

  TextOutcome GetText(Report& report, bool second, std::string& text) override;
  bool Accumulate(Report& report) override;
  void ResetTotals(int event) override;
  bool aggregate() const override { return true; }

 protected:
  // Adds the current value; false (after its message) stops the layout.
  virtual bool Add(Report& report) = 0;
  virtual void Reset() { running_ = 0; }
  virtual int shown_decimals() const { return decimals(); }
  // The current value as a number (an empty text is 0), or nullopt after
  // "Database value "{value}" is not a valid numeric item for a report sum.".
  std::optional<double> CurrentNumber(Report& report) const;

  double running_ = 0;  // Kept at the precision of a 6-byte real.

 private:
  int reset_code_;
};

class SumObject : public TotalObject {
 public:
  using TotalObject::TotalObject;

 protected:
  bool Add(Report& report) override;
};

class CountObject : public TotalObject {
 public:
  using TotalObject::TotalObject;

 protected:
  bool Add(Report& report) override;
  int shown_decimals() const override { return 0; }
};

class AverageObject : public TotalObject {
 public:
  using TotalObject::TotalObject;

 protected:
  bool Add(Report& report) override;
  void Reset() override;

 private:
  double sum_ = 0;
  std::int32_t count_ = 0;
};

class ExtremeObject : public TotalObject {
 public:
  enum class Kind { kMinimum, kMaximum };
  ExtremeObject(RECT rect, COLORREF colour, const TextStyle& style, std::string_view column,
                std::string_view format, int reset_code, Kind kind)
      : TotalObject(rect, colour, style, column, format, reset_code), kind_(kind) {}

 protected:
  bool Add(Report& report) override;
  void Reset() override;

 private:
  Kind kind_;
  bool first_ = true;
};

class MinimumObject : public ExtremeObject {
 public:
  MinimumObject(RECT rect, COLORREF colour, const TextStyle& style, std::string_view column,
                std::string_view format, int reset_code)
      : ExtremeObject(rect, colour, style, column, format, reset_code, Kind::kMinimum) {}
};

class MaximumObject : public ExtremeObject {
 public:
  MaximumObject(RECT rect, COLORREF colour, const TextStyle& style, std::string_view column,
                std::string_view format, int reset_code)
      : ExtremeObject(rect, colour, style, column, format, reset_code, Kind::kMaximum) {}
};

// Rounds `value` to what a 6-byte real holds.
double AsReal48(double value);

}  // namespace quil::report
