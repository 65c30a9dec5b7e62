/*
 * Turns values into printed text by matching a format name, and reads text back as a number. The
 * functions share no state and raise no error: an unknown name gives empty text for numbers and
 * times, and the unchanged text for case and logical formats. NumberFormat rounds once, to a plain
 * fixed-point text, and builds its formats from the two halves of that text.
 */
#include "report/value_formats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "frame/frame.h"
#include "platform/api/charset.h"

namespace quil::report {
namespace {

constexpr std::size_t kMaxNumberText = 255;
// Beyond this many places a double has no digits left to show; the cap keeps
// the fixed-point text short.
constexpr int kMaxDecimals = 40;

// The conversion works in place on a null-terminated buffer, so it runs on a copy and the caller's
// view stays untouched. It stops at the first null inside the text.
std::string Converted(std::string_view text, LPSTR (*convert)(LPSTR)) {
  std::string out(text);
  convert(out.data());
  return out;
}

// Commas between groups of three digits, counted from the right.
std::string Grouped(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For "1234567" a comma goes in before positions 1 and 4, where 6 and 3 digits remain, giving
    // "1,234,567". The test on i keeps "123456" from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

std::string CaseFormat(std::string_view format, std::string_view text) {
  if (EqualsIgnoreCase(format, "Upper case")) return Converted(text, &AnsiUpper);
  if (EqualsIgnoreCase(format, "Lower case")) return Converted(text, &AnsiLower);
  return std::string(text);
}

std::string NumberFormat(std::string_view format, double value, int decimals) {
  if (format.empty()) return {};
  const bool negative = value < 0;
  const int places = std::clamp(decimals, 0, kMaxDecimals);
  const double magnitude = std::fabs(value);
  // Room for the largest double in fixed notation with every place.
  std::array<char, 320 + kMaxDecimals> digits{};
  // The largest double has 309 digits before the point; with the point and 40 places that is 350
  // characters, so the 360 in the buffer suffice and the result needs no error check.
  const std::to_chars_result written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                                     magnitude, std::chars_format::fixed, places);
  const std::string fixed(digits.data(), written.ptr);
  const std::size_t point = fixed.find('.');
  const std::string whole = fixed.substr(0, point);
  // With 0 places there is no point, and npos + 1 would wrap to 0 and return the whole number as
  // its own fraction.
  const std::string fraction = point == std::string::npos ? "" : fixed.substr(point + 1);

  std::string out;
  if (EqualsIgnoreCase(format, "0 (General)")) {
    out = fixed;
  } else if (EqualsIgnoreCase(format, "$###0")) {
    // The fraction is dropped after rounding to the given places: 1234.56 prints as $1235 with 0
    // places but as $1234 with 2.
    out = "$" + whole;
  } else if (EqualsIgnoreCase(format, "#,##0")) {
    out = Grouped(whole);
    if (places > 0) out += "." + fraction;
  } else if (EqualsIgnoreCase(format, "$#,##0")) {
    out = "$" + Grouped(whole);
  } else if (EqualsIgnoreCase(format, "$#,##0.00")) {
    // Exactly two places: the first two of the fraction, cut, not rounded.
    out = "$" + Grouped(whole) + "." + (fraction + "00").substr(0, 2);
  } else {
    return {};
  }
  // The sign was left out of the digits so that it lands before the dollar sign and does not upset
  // the grouping: -1234 in "$#,##0" gives "-$1,234".
  if (negative) out.insert(0, "-");
  if (out.size() > kMaxNumberText) out.resize(kMaxNumberText);
  return out;
}

std::string TimeFormat(std::string_view format, int hour, int minute, int second) {
  const bool with_seconds =
      EqualsIgnoreCase(format, "hh:mm:ss") || EqualsIgnoreCase(format, "hh:mm:ss am|pm");
  const bool twelve_hour =
      EqualsIgnoreCase(format, "hh:mm am|pm") || EqualsIgnoreCase(format, "hh:mm:ss am|pm");
  if (!with_seconds && !twelve_hour && !EqualsIgnoreCase(format, "hh:mm")) return {};
  // The afternoon starts at 13: 12:30 is written 12:30am, as the desk's
  // reports always printed it.
  const bool afternoon = twelve_hour && hour >= 13;
  // Without am|pm in the format, afternoon is false and the hour keeps its 24-hour form. 13:05
  // gives "01:05pm" with it and "13:05" without.
  std::string out = TwoDigits(afternoon ? hour - 12 : hour) + ":" + TwoDigits(minute);
  if (with_seconds) out += ":" + TwoDigits(second);
  if (twelve_hour) out += afternoon ? "pm" : "am";
  return out;
}

std::string LogicalFormat(std::string_view format, std::string_view text) {
  struct Pair {
    std::string_view name;
    std::string_view yes;
    std::string_view no;
  };
  static constexpr Pair kPairs[] = {
      {"True / False", "True", "False"}, {"T / F", "T", "F"},
      {"Yes / No", "Yes", "No"},         {"Y / N", "Y", "N"},
      {"On / Off", "On", "Off"},         {"1 / 0", "1", "0"},
  };
  const bool value = EqualsIgnoreCase(text, "T") || EqualsIgnoreCase(text, "Y");
  for (const Pair& pair : kPairs) {
    if (EqualsIgnoreCase(format, pair.name)) return std::string(value ? pair.yes : pair.no);
  }
  return std::string(text);
}

NumberText ReadNumber(std::string_view text) {
  NumberText out;
  text = TrimSpaces(text);
  if (text.empty()) {
    out.empty = true;
    return out;
  }
  // from_chars accepts a leading minus but not a plus, so the plus is removed first. A lone "+"
  // leaves nothing to read and is not a number.
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out.value);
  out.is_number = error == std::errc() && end == text.data() + text.size() && !text.empty();
  // from_chars stores what it could read even when text follows: "12abc" leaves 12 in the value,
  // which is cleared here because the whole text must be a number.
  if (!out.is_number) out.value = 0;
  return out;
}

}  // namespace quil::report
