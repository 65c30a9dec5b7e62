/*
 * Turns a report's objects into text during layout and into print-job calls when a page is drawn.
 * GetText produces the text kept with a placed item, and Draw later receives that stored text, so
 * a column's slots may already hold another row by then. Column values need a fixed order: Prepare
 * looks the column up, Fetch fills the current or look-ahead slot, and GetText formats what the
 * slot holds. The Draw methods ignore the result of the print call itself and answer only whether
 * the job still stands, so a shape that could not be drawn does not stop the report.
 */
#include "report/report_objects.h"

#include <cstring>
#include <vector>

#include "report/bitmap_file.h"
#include "report/messages.h"
#include "report/print_job.h"
#include "report/report_record.h"
#include "report/value_formats.h"

namespace quil::report {
namespace {

RECT Moved(const RECT& rect, int x, int y) {
  return RECT{rect.left + x, rect.top + y, rect.right + x, rect.bottom + y};
}

// Also false when the report's window no longer has a job, since PrintAborted answers true then;
// DrawPage takes that as the end of the run.
bool Drawn(const Report& report) {
  return !PrintAborted(report.parent);
}

// Gives year, month and day as eight digits, so 7 March 2024 becomes "20240307". The remainder
// keeps the year to four digits.
std::string TodayDateString() {
  const LocalDateTime now = GetLocalDateTime();
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", now.year % 10000, now.month, now.day);
  return text;
}

// The session's default date picture; the engine's own when the session is
// gone.
std::string DefaultPicture(const Report& report) {
  const frame::Session* session = frame::FindSession(report.user);
  return session == nullptr ? std::string(frame::Session::kDefaultDateFormat)
                            : session->default_date_format();
}

}  // namespace

// Empty text is still kText: with kNothing no item would be placed, and Draw would never be called
// for the line.
TextOutcome LineObject::GetText(Report& /*report*/, bool /*second*/, std::string& text) {
  text.clear();
  return TextOutcome::kText;
}

bool LineObject::Draw(Report& report, const std::string& /*text*/, int x, int y) {
  // The corners are end points and are not put in order, so a line may run in either direction.
  const RECT ends = Moved(rect(), x, y);
  PrintLine(report.parent, ends.left, ends.top, ends.right, ends.bottom,
            PenOf(pen_style_, pen_width_), colour());
  return Drawn(report);
}

TextOutcome BoxObject::GetText(Report& /*report*/, bool /*second*/, std::string& text) {
  text.clear();
  return TextOutcome::kText;
}

bool BoxObject::Draw(Report& report, const std::string& /*text*/, int x, int y) {
  const RECT box = Moved(rect(), x, y);
  const DWORD pen = PenOf(pen_style_, pen_width_);
  if (shape_ == Shape::kRectangle) {
    // For a box, the object's colour is the fill, not the pen's colour.
    PrintRectangle(report.parent, box, pen, colour());
  } else {
    PrintEllipse(report.parent, box, pen, colour());
  }
  return Drawn(report);
}

BitmapObject::BitmapObject(RECT corners, std::string_view file, DWORD options)
    : ReportObject(0, corners), file_(Cut(file, kMaxFileName)), options_(options) {}

TextOutcome BitmapObject::GetText(Report& /*report*/, bool /*second*/, std::string& text) {
  text.clear();
  return TextOutcome::kText;
}

bool BitmapObject::Draw(Report& report, const std::string& /*text*/, int x, int y) {
  const LoadedBitmap loaded = LoadBitmapFile(file_);
  // A file that does not load is no cancellation, so the rest of the page still prints.
  if (loaded.code != kBitmapLoaded) return Drawn(report);
  // A right or bottom of 0 asks for the bitmap's own size wherever the band
  // lands, so only the corners that are there move with it.
  RECT place = rect();
  place.left += x;
  place.top += y;
  // Placed at (100, 200), corners (10, 5, 0, 0) become (110, 205, 0, 0), still without a right or
  // bottom, while (10, 5, 60, 45) becomes (110, 205, 160, 245).
  if (place.right != 0) place.right += x;
  if (place.bottom != 0) place.bottom += y;
  PrintBitmap(report.parent, loaded.bitmap, place, options_, SRCCOPY);
  // The bitmap was loaded for this draw alone and is released here; an early return added above
  // this line would leak it.
  DeleteObject(loaded.bitmap);
  return Drawn(report);
}

bool TextLikeObject::Draw(Report& report, const std::string& text, int x, int y) {
  const LOGFONT& font = style_.font;
  TextRequest request;
  request.text = text;
  request.x = x + rect().left;
  request.y = y + rect().top;
  // Equal left and right edges give a width of 0, which makes PrintText size the text itself; the
  // height works the same way.
  request.width = rect().right - rect().left;
  request.height = rect().bottom - rect().top;
  request.format = style_.format;
  request.color = colour();
  // A face name that fills the whole array has no terminator, so the length is bounded by the
  // array.
  request.face = std::string_view(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  request.points = font.lfHeight;
  // The comparisons are exact: a weight of 800 or an italic byte of 255 does not turn the option
  // on.
  request.options =
      (font.lfWeight == FW_BOLD ? kFontBold : 0) | (font.lfItalic == 1 ? kFontItalic : 0) |
      (font.lfUnderline == 1 ? kFontUnderline : 0) | (font.lfStrikeOut == 1 ? kFontStrikeOut : 0);
  PrintText(report.parent, request);
  return Drawn(report);
}

TextOutcome TextObject::GetText(Report& /*report*/, bool /*second*/, std::string& text) {
  text = text_;
  return TextOutcome::kText;
}

FormattedObject::FormattedObject(RECT rect, COLORREF colour, const TextStyle& style,
                                 std::string_view format)
    : TextLikeObject(rect, colour, style), format_(Cut(format, kMaxFormat)) {}

TextOutcome PageNumberObject::GetText(Report& report, bool /*second*/, std::string& text) {
  // With a first page number of 10, the third page laid out shows 3 + 10 - 1 = 12.
  text = NumberFormat(format(), report.layout_page + report.first_page_number - 1, 0);
  return TextOutcome::kText;
}

TextOutcome DateObject::GetText(Report& /*report*/, bool /*second*/, std::string& text) {
  StatusOr<std::string> formatted = frame::FormatDate(TodayDateString(), format());
  // A format that FormatDate refuses gives an empty text without a message, and the band goes on.
  text = formatted.ok() ? formatted.value() : std::string();
  return TextOutcome::kText;
}

TextOutcome TimeObject::GetText(Report& /*report*/, bool /*second*/, std::string& text) {
  const LocalDateTime now = GetLocalDateTime();
  text = TimeFormat(format(), now.hour, now.minute, now.second);
  return TextOutcome::kText;
}

TextOutcome UserFunctionObject::GetText(Report& report, bool /*second*/, std::string& text) {
  if (function_ == nullptr) return TextOutcome::kNothing;
  // Zero-filled, so a function that returns nonzero without writing anything gives an empty text.
  std::vector<char> buffer(kUserFunctionBuffer, '\0');
  if (function_(report.user, report.table, buffer.data()) == 0) return TextOutcome::kNothing;
  // The function knows the buffer's size only from the documentation: take
  // no more than it holds, whether or not it was terminated.
  text.assign(buffer.data(), strnlen(buffer.data(), kUserFunctionBuffer - 1));
  return TextOutcome::kText;
}

ColumnObject::ColumnObject(RECT rect, COLORREF colour, const TextStyle& style,
                           std::string_view column, std::string_view format)
    : TextLikeObject(rect, colour, style),
      column_(Cut(column, kMaxColumnName)),
      format_(Cut(format, FormattedObject::kMaxFormat)) {}

bool ColumnObject::Prepare(Report& report) {
  const std::int16_t position = DB_QXCOLPOS(report.user, report.table_def, column_.c_str());
  if (position == 0) return false;
  type_ = DB_QXCOLTYPE(report.user, report.table_def, position);
  width_ = DB_QXCOLWIDTH(report.table_def, position);
  decimals_ = DB_QXCOLDECIMALS(report.table_def, position);
  // No row is read here: the cursor stands on none yet. The texts grow with
  // what the fetches bring.
  const std::size_t room = static_cast<std::size_t>(width_ < 0 ? 0 : width_) + 5;
  current_.clear();
  second_.clear();
  current_.reserve(room);
  second_.reserve(room);
  prepared_ = true;
  return true;
}

void ColumnObject::Fetch(Report& report, ValueSlot slot) {
  if (!report.has_table()) {
    report.ShowMessage(std::string(msg::kDatabaseErrorDetail) + std::string(msg::kDatabaseNotOpen));
    return;
  }
  if (!prepared_) {
    // Once per run: every row would say it again.
    if (!unprepared_reported_) {
      unprepared_reported_ = true;
      report.ShowMessage(std::string(msg::kDatabaseErrorDetail) +
                         std::string(msg::kInvalidMemoryHandle));
    }
    return;
  }
  std::string& value = slot == ValueSlot::kCurrent ? current_ : second_;
  // Sized from the slot's capacity, which is at least the room Prepare reserved and grows with
  // longer values, so later rows seldom need a second read. Reading into a local buffer leaves the
  // slot untouched if the read fails.
  std::string text(value.capacity() + 1, '\0');
  std::int32_t length = 0;
  bool read = QUIL_GETTEXTBOUNDED(report.user, report.table, column_.c_str(), text.data(),
                                  static_cast<std::int32_t>(text.size()), &length) != 0;
  // The length must stay below the buffer size to leave room for the terminator: in 16 bytes, 15
  // characters fit, while a length of 20 causes a second read with 21 bytes.
  if (read && static_cast<std::size_t>(length) >= text.size()) {
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    read = QUIL_GETTEXTBOUNDED(report.user, report.table, column_.c_str(), text.data(),
                               static_cast<std::int32_t>(text.size()), &length) != 0;
  }
  if (!read) {
    report.ShowMessage(msg::kDatabaseError);
    return;
  }
  // Drops the unused tail of the buffer, which would otherwise become part of the value as zero
  // characters.
  text.resize(strnlen(text.data(), text.size()));
  value.assign(text);
}

TextOutcome ColumnObject::GetText(Report& report, bool second, std::string& text) {
  if (!prepared_) return TextOutcome::kFailed;
  const std::string& value = second ? second_ : current_;
  switch (type_) {
    case QXType_Character:
    case QXType_Memo: text = CaseFormat(format_, value); break;
    case QXType_Numeric:
    case QXType_AutoKey: {
      const NumberText number = ReadNumber(value);
      // Text that does not read as a number, such as an empty value, prints as blank rather than
      // as 0.
      text = number.is_number ? NumberFormat(format_, number.value, decimals_) : std::string();
      break;
    }
    case QXType_Date: {
      // Without a format the stored date text is shown unchanged; with one, a blank date stays
      // blank and never reaches FormatDate, whose failure would stop the band.
      if (format_.empty() || IsAllSpaces(value)) {
        text = format_.empty() ? value : std::string();
        break;
      }
      // A format that is no date picture (the desk passes "Asis") shows the
      // date as the session shows dates.
      const std::string picture =
          frame::ValidatePicture(format_).ok() ? format_ : DefaultPicture(report);
      StatusOr<std::string> formatted = frame::FormatDate(value, picture);
      if (!formatted.ok()) {
        report.ShowMessage(std::string(msg::kDatabaseErrorDetail) + formatted.status().message());
        return TextOutcome::kFailed;
      }
      text = std::move(formatted.value());
      break;
    }
    case QXType_Logical: text = LogicalFormat(format_, value); break;
    default: text.clear(); break;
  }
  return TextOutcome::kText;
}

}  // namespace quil::report
