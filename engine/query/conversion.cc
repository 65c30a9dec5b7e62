/*
 * Picks a rule by source type, then by target type, and turns one value's text into the new
 * column's text or a failure. A Conversion object serves a single Run, which hands over to one
 * From method; these share small helpers that read, format and measure the value. Some failures go
 * through the table's switches, which can put the new column's default in their place, while
 * others fail whatever the switches say. The class itself adds no warnings: it returns a status,
 * which ConvertValue reports to the session and TryConvertValue hands back as it is.
 */
#include "query/conversion.h"

#include <cmath>
#include <string>
#include <utility>

#include "query/messages.h"
#include "query/numbers.h"
#include "storage/storage.h"

namespace quil::query {
namespace {

using schema::ColumnType;

// Plain integers, because ColumnShape carries its type as an int: the switch statements below can
// then meet a code outside the enumeration and send it to their default branch.
constexpr int kCharacter = static_cast<int>(ColumnType::kCharacter);
constexpr int kNumeric = static_cast<int>(ColumnType::kNumeric);
constexpr int kDate = static_cast<int>(ColumnType::kDate);
constexpr int kAutoKey = static_cast<int>(ColumnType::kAutoKey);
constexpr int kMemo = static_cast<int>(ColumnType::kMemo);
constexpr int kLogical = static_cast<int>(ColumnType::kLogical);
constexpr int kBinary = static_cast<int>(ColumnType::kBinary);

// A memo longer than this is no number.
constexpr std::size_t kMaxMemoNumber = 250;
constexpr std::string_view kDateStringPicture = "YYYYMMDD";

// Fatal error numbers: an unknown source type, and an unknown target type
// by source type.
constexpr int kFatalUnknownSource = 22;
constexpr int kFatalCharacterTarget = 16;
constexpr int kFatalAutoKeyTarget = 17;
constexpr int kFatalDateTarget = 18;
constexpr int kFatalLogicalTarget = 19;
constexpr int kFatalMemoTarget = 20;
constexpr int kFatalBinaryTarget = 21;

std::string RightAligned(std::string text, int width) {
  // A negative width counts as zero; cast directly to size_t it would become a huge number and ask
  // for that much padding. Longer text comes back whole, so callers test the width first. For
  // example, "12.5" in a width of 6 gets two leading blanks.
  const auto room = static_cast<std::size_t>(std::max(width, 0));
  if (text.size() < room) text.insert(0, room - text.size(), ' ');
  return text;
}

// A date text as YYYYMMDD, or empty for no date (empty, blanks, zeros).
std::string_view DateStringOf(std::string_view text) {
  // The result is a view into the caller's text, which must outlive it. Eight blanks become empty
  // through this trim; text other than blanks and zeros passes on as it is, valid date or not.
  text = TrimSpaces(text);
  if (text == "00000000") return {};
  return text;
}

// One conversion. A failure is a rule's message (kInvalidInput), or, for an
// unknown type code, kIoError whose io_code() is the fatal error's number.
class Conversion {
 public:
  Conversion(const frame::Session& session, const ColumnShape& from, const ColumnShape& to,
             const ConversionSwitches& switches, std::string_view value)
      : session_(session), from_(from), to_(to), switches_(switches), value_(value) {}

  StatusOr<std::string> Run() {
    // This test comes before the source is looked at, so an AutoKey target gets past it only from
    // an AutoKey source. In the other From methods the default branch therefore meets only codes
    // outside the known types.
    if (to_.type == kAutoKey && from_.type != kAutoKey) return Fail(msg::kToAutoKey);
    switch (from_.type) {
      case kCharacter: return FromText(/*memo=*/false, kFatalCharacterTarget);
      case kMemo: return FromText(/*memo=*/true, kFatalMemoTarget);
      case kNumeric: return FromNumeric();
      case kDate: return FromDate();
      case kAutoKey: return FromAutoKey();
      case kLogical: return FromLogical();
      case kBinary: return FromBinary();
      default: return Fatal(kFatalUnknownSource);
    }
  }

 private:
  bool ToText() const { return to_.type == kCharacter || to_.type == kMemo || to_.type == kBinary; }

  static Status Fail(std::string_view message) {
    return Status::InvalidInput(std::string(message));
  }
  // The number travels in the status with an empty message; ConvertValue tells this kind of
  // failure from a rule's message by the status code alone.
  static Status Fatal(int number) { return Status::IoError(number, std::string()); }
  // The new column's default, when the switch says so; else the failure.
  StatusOr<std::string> Switched(std::int16_t setting, std::string_view message) const {
    // Only the use-default setting is acted on. Every other setting fails, the cut setting
    // included, so a number is never shortened into a different number.
    if (setting == schema::kOverflowUseDefault) return to_.default_text;
    return Fail(message);
  }
  StatusOr<std::string> ConversionError(std::string_view message) const {
    return Switched(switches_.conversion_errors, message);
  }
  StatusOr<std::string> NumericOverflow(std::string_view message) const {
    return Switched(switches_.numeric_overflows, message);
  }
  std::string Kept() const { return std::string(value_); }

  // ---- Character and Memo -------------------------------------------------

  StatusOr<std::string> FromText(bool memo, int fatal) {
    // A Character value's trailing blanks are the field's padding, not data.
    const std::string_view text = memo ? value_ : TrimTrailingSpaces(value_);
    switch (to_.type) {
      case kCharacter: return memo ? Kept() : TextToCharacter(text);
      case kMemo:
      case kBinary: return Kept();
      case kNumeric: return TextToNumeric(text, memo);
      case kDate: return TextToDate(text);
      case kLogical: return TextToLogical(text);
      default: return Fatal(fatal);
    }
  }

  StatusOr<std::string> TextToCharacter(std::string_view text) const {
    const auto width = static_cast<std::size_t>(std::max(to_.width, 0));
    // The text arrives without trailing blanks, so only real data can overflow: "AB" padded to 6
    // still fits a width of 2. With the cut setting, "ABCDEF" in a width of 4 becomes "ABCD".
    if (text.size() <= width) return std::string(text);
    switch (switches_.character_overflows) {
      case schema::kOverflowError: return Fail(msg::kDataTooWide);
      case schema::kOverflowUseDefault: return to_.default_text;
      case schema::kOverflowCut: return std::string(text.substr(0, width));
      default: return std::string(text);
    }
  }

  StatusOr<std::string> TextToNumeric(std::string_view text, bool memo) const {
    double number = 0;
    // Blank text skips the reading and counts as 0. The memo limit sits inside this branch, so a
    // blank memo of any length also gives 0, while a longer one with content fails without
    // consulting the switches.
    if (!TrimSpaces(text).empty()) {
      if (memo && text.size() > kMaxMemoNumber) return Fail(msg::kMemoTooLongForNumber);
      const std::optional<double> read = ReadNumber(text);
      // Infinity and NaN are refused along with unreadable text, since neither can be written as a
      // column's digits.
      if (!read.has_value() || !std::isfinite(*read)) return ConversionError(msg::kNotNumeric);
      number = *read;
    }
    const std::string formatted = storage::DbfTable::FormatNumber(number, to_.decimals);
    // The width is tested on the formatted text, not the source, because the new column's decimals
    // decide how long the number gets.
    if (formatted.size() > static_cast<std::size_t>(std::max(to_.width, 0))) {
      return NumericOverflow(msg::kDataTooWide);
    }
    return RightAligned(formatted, to_.width);
  }

  StatusOr<std::string> TextToDate(std::string_view text) const {
    text = TrimSpaces(text);
    // No text is no date; the picture would refuse it as empty.
    if (text.empty()) return std::string();
    StatusOr<std::string> date =
        frame::ParseDate(text, session_.default_date_format(), frame::ThisYear());
    // The parser's own status is dropped for the rule's message, or for the default when the
    // conversion switch asks for it.
    if (!date.ok()) return ConversionError(msg::kNotDate);
    return date;
  }

  StatusOr<std::string> TextToLogical(std::string_view text) const {
    // Exactly one character is accepted, and it keeps its case. A Character "T  " passes because
    // its padding was trimmed earlier, but a memo "T " has two characters and is a conversion
    // error, as is empty text.
    if (text.size() == 1) {
      const char c = text.front();
      if (c == 'F' || c == 'f' || c == 'N' || c == 'n' || c == 'T' || c == 't' || c == 'Y' ||
          c == 'y') {
        return std::string(text);
      }
    }
    return ConversionError(msg::kNotLogicalCharacter);
  }

  // ---- Numeric and AutoKey ------------------------------------------------

  StatusOr<std::string> FromNumeric() const {
    switch (to_.type) {
      case kCharacter:
      case kMemo:
      case kBinary: {
        // A blank number means no value and becomes empty text here, before NumberToText would try
        // to read it.
        if (TrimSpaces(value_).empty()) return std::string();
        return NumberToText(msg::kInvalidNumeric, msg::kValueTooWide);
      }
      case kNumeric: return NumberToNumber(msg::kDataTooWide);
      case kDate: return NumberToDate();
      case kLogical: return NumberToLogical();
      default: return Fail(msg::kInvalidColumnType);
    }
  }

  StatusOr<std::string> FromAutoKey() const {
    switch (to_.type) {
      case kCharacter:
      case kMemo:
      case kBinary: return NumberToText(msg::kInvalidAutoKey, msg::kAutoKeyValueTooWide);
      case kNumeric: return NumberToNumber(msg::kAutoKeyDataTooWide);
      case kDate: return NumberToDate();
      case kAutoKey: return Kept();
      case kLogical: return NumberToLogical();
      default: return Fatal(kFatalAutoKeyTarget);
    }
  }

  std::optional<double> Number() const {
    const std::optional<double> number = ReadNumber(value_);
    if (!number.has_value() || !std::isfinite(*number)) return std::nullopt;
    return number;
  }

  StatusOr<std::string> NumberToText(std::string_view invalid, std::string_view too_wide) const {
    const std::optional<double> number = Number();
    if (!number.has_value()) return Fail(invalid);
    // The old column's decimals shape the text, as the target has none of its own to apply. Only
    // Character has a width to respect; memo and binary targets take any length.
    std::string text = storage::DbfTable::FormatNumber(*number, from_.decimals);
    if (to_.type == kCharacter && text.size() > static_cast<std::size_t>(std::max(to_.width, 0))) {
      return NumericOverflow(too_wide);
    }
    return text;
  }

  StatusOr<std::string> NumberToNumber(std::string_view too_wide) const {
    const std::string_view text = TrimSpaces(value_);
    // The length is measured after trimming, so padding never causes an overflow: "   12.5" fits a
    // width of 4.
    if (text.size() > static_cast<std::size_t>(std::max(to_.width, 0))) {
      return NumericOverflow(too_wide);
    }
    return std::string(text);
  }

  StatusOr<std::string> NumberToDate() const {
    // The old column's definition decides, not the value: with 2 decimals even a whole number or a
    // blank is refused.
    if (from_.decimals > 0) return Fail(msg::kDecimalToDate);
    // A number that was never given is no date either.
    if (TrimSpaces(value_).empty()) return std::string();
    const std::optional<double> number = Number();
    if (!number.has_value()) return Fail(msg::kInvalidNumericPeriod);
    const double day = std::round(*number);
    // The range is tested while the day is still a double, because casting a value that int32
    // cannot hold is undefined behaviour. A day outside the range becomes no date, not a failure.
    if (day < frame::kFirstJulianDay || day > frame::kLastJulianDay) return std::string();
    return std::string(DateStringOf(frame::DateStringOfJulianDay(static_cast<std::int32_t>(day))));
  }

  StatusOr<std::string> NumberToLogical() const {
    if (from_.decimals > 0) return Fail(msg::kDecimalToLogical);
    const std::optional<double> number = Number();
    if (!number.has_value()) return Fail(msg::kInvalidNumeric);
    // The number is rounded before the test, so 0.4 gives "F" while 1 and -1 both give "T".
    return std::string(std::round(*number) != 0 ? "T" : "F");
  }

  // ---- Date -------------------------------------------------------------------

  StatusOr<std::string> FromDate() const {
    switch (to_.type) {
      case kCharacter:
      case kMemo:
      case kBinary: return DateToText();
      case kNumeric: return DateToNumeric();
      case kDate: return Kept();
      case kLogical: return Fail(msg::kDateToLogical);
      default: return Fatal(kFatalDateTarget);
    }
  }

  StatusOr<std::string> DateToText() const {
    const std::string_view date = DateStringOf(value_);
    if (date.empty()) return std::string();
    const std::string& picture = session_.default_date_format();
    std::string text;
    // The stored form already matches this picture, so it is copied without going through
    // FormatDate.
    if (EqualsIgnoreCase(picture, kDateStringPicture)) {
      text = std::string(date);
    } else {
      StatusOr<std::string> shown = frame::FormatDate(date, picture);
      if (!shown.ok()) return ConversionError(Fill(msg::kDateToDefaultFormat, "format", picture));
      text = std::move(shown).value();
    }
    // The width applies to the date as shown, so the picture decides whether it fits: under
    // YYYYMMDD the text "20240315" needs 8 characters and overflows a width of 6.
    if (to_.type == kCharacter && text.size() > static_cast<std::size_t>(std::max(to_.width, 0))) {
      return NumericOverflow(msg::kConvertedDateTooWide);
    }
    return text;
  }

  StatusOr<std::string> DateToNumeric() const {
    if (to_.decimals > 0) return Fail(msg::kDateToDecimal);
    const std::string_view date = DateStringOf(value_);
    // Texts that are no date count as day 0, as the table store reads them.
    const std::int32_t day = date.empty() ? 0 : std::max(frame::ParseStorageDateText(date), 0);
    const std::string text = std::to_string(day);
    // Day numbers of present-day dates have seven digits: 1 January 2000 is 2451545, which
    // overflows a width of 6 and gets one leading blank in a width of 8.
    if (text.size() > static_cast<std::size_t>(std::max(to_.width, 0))) {
      return NumericOverflow(msg::kJulianTooLarge);
    }
    return RightAligned(text, to_.width);
  }

  // ---- Logical and Binary -------------------------------------------------------

  StatusOr<std::string> FromLogical() const {
    switch (to_.type) {
      case kCharacter:
      case kMemo:
      case kLogical:
      case kBinary: return Kept();
      case kNumeric: return Fail(msg::kLogicalToNumeric);
      case kDate: return Fail(msg::kLogicalToDate);
      default: return Fatal(kFatalLogicalTarget);
    }
  }

  StatusOr<std::string> FromBinary() const {
    switch (to_.type) {
      case kCharacter:
        // Length is checked before content, and neither failure consults the switches: binary data
        // is never cut or replaced by the default.
        if (value_.size() > static_cast<std::size_t>(std::max(to_.width, 0))) {
          return Fail(msg::kBinaryTooLong);
        }
        return PrintableBytes();
      case kMemo: return PrintableBytes();
      case kBinary: return Kept();
      case kNumeric: return Fail(msg::kBinaryToNumeric);
      case kDate: return Fail(msg::kBinaryToDate);
      case kLogical: return Fail(msg::kBinaryToLogical);
      default: return Fatal(kFatalBinaryTarget);
    }
  }

  StatusOr<std::string> PrintableBytes() const {
    for (char c : value_) {
      // The cast matters where char is signed: bytes from 128 up would be negative there and be
      // refused as control characters. With it, only values 0 to 31 are refused.
      if (static_cast<unsigned char>(c) < 32) return Fail(msg::kBinaryNotPrintable);
    }
    return Kept();
  }

  // These are references and a view, not copies, so everything passed to the constructor must stay
  // alive until Run has returned.
  const frame::Session& session_;
  const ColumnShape& from_;
  const ColumnShape& to_;
  const ConversionSwitches& switches_;
  std::string_view value_;
};

}  // namespace

ColumnShape ColumnShape::Of(const schema::ColumnDef& column) {
  // The values are matched to the fields by position. Width and decimals are both int, so swapping
  // them, here or in the struct, would still compile.
  return ColumnShape{static_cast<int>(column.type()), column.name(), column.width(),
                     column.decimals(), column.default_text()};
}

ConversionSwitches ConversionSwitches::Of(const schema::TableDef& table) {
  // All three switches have the same type, so only their order ties each one to its field.
  return ConversionSwitches{table.character_overflows(), table.numeric_overflows(),
                            table.conversion_errors()};
}

StatusOr<std::string> ConvertValue(frame::Session& session, const ColumnShape& from,
                                   const ColumnShape& to, const ConversionSwitches& switches,
                                   std::string_view value) {
  StatusOr<std::string> converted = Conversion(session, from, to, switches, value).Run();
  if (converted.ok()) return converted;
  const Status& failure = converted.status();
  // A fatal number goes to FatalError and a rule's message to the warnings; the entry naming value
  // and column follows in both cases, so the cause comes first.
  if (failure.code() == StatusCode::kIoError) {
    frame::FatalError(session.self(), failure.io_code());
  } else {
    session.AddWarning(failure.message());
  }
  session.AddWarning(
      FillNames(msg::kConvertingData, {{"value", ShownValue(value)}, {"column", to.name}}));
  // The cause is already in the warnings, and this status tells the caller not to add it again.
  return Status::Reported();
}

std::string ShownValue(std::string_view value) {
  // Control characters (a Binary value's bytes, a memo's line breaks) as
  // \xHH, so that none of them -- a zero byte least of all, which would end
  // the delivered text -- cuts the report; at most the length of the
  // longest Character value.
  constexpr std::size_t kMaxShownValue = 255;
  std::string shown;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // The limit counts bytes of the value, not characters written, and is tested before the next
    // byte is added: 255 bytes appear whole, a 256th brings the dots. Escapes can make the result
    // longer than 255.
    if (i == kMaxShownValue) return shown + "...";
    const auto byte = static_cast<unsigned char>(value[i]);
    if (byte < 32 || byte == 127) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      // The high four bits give the first digit and the low four the second: a line feed, byte 10,
      // gives 0 and A, shown as \x0A.
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += value[i];
    }
  }
  return shown;
}

StatusOr<std::string> TryConvertValue(const frame::Session& session, const schema::ColumnDef& from,
                                      const schema::ColumnDef& to, std::string_view value) {
  // The shapes and switches are temporaries that Conversion only refers to. They last until the
  // end of this full expression, so Run must stay chained here; a Conversion kept in a variable
  // would be left with dangling references.
  return Conversion(session, ColumnShape::Of(from), ColumnShape::Of(to),
                    ConversionSwitches::Of(to.table()), value)
      .Run();
}

StatusOr<std::string> ConvertValue(frame::Session& session, const schema::ColumnDef& from,
                                   const schema::ColumnDef& to, std::string_view value) {
  // The switches come from the new column's table, so the new definition decides how overflows and
  // errors are treated.
  return ConvertValue(session, ColumnShape::Of(from), ColumnShape::Of(to),
                      ConversionSwitches::Of(to.table()), value);
}

}  // namespace quil::query
