// Value formats: how the report writer turns column values, totals, page
// numbers and the clock into printed text. Each family knows a fixed set of
// format names, compared without regard to letter case; dates use the date
// pictures of frame/dates.h instead.
#pragma once

#include <string>
#include <string_view>

namespace quil::report {

// "Asis", "Upper case", "Lower case"; an empty or unknown name leaves the
// text as it is. Upper and lower case are the Windows-1252 ones.
std::string CaseFormat(std::string_view format, std::string_view text);

// "0 (General)", "$###0", "#,##0", "$#,##0", "$#,##0.00" for `value`
// rounded to `decimals` places; an empty or unknown name gives "". At most
// 255 characters.
std::string NumberFormat(std::string_view format, double value, int decimals);

// "hh:mm", "hh:mm:ss", "hh:mm am|pm", "hh:mm:ss am|pm" for the time of day
// given; an empty or unknown name gives "".
std::string TimeFormat(std::string_view format, int hour, int minute, int second);

// "True / False", "T / F", "Yes / No", "Y / N", "On / Off", "1 / 0": the
// value is true when it is "T" or "Y" (either case). An empty or unknown
// name gives the text unchanged.
std::string LogicalFormat(std::string_view format, std::string_view text);

// A value text read as a number: blanks around it are ignored; nothing
// but blanks is empty.
struct NumberText {
  bool empty = false;
  bool is_number = false;
  double value = 0;
};
NumberText ReadNumber(std::string_view text);

}  // namespace quil::report
