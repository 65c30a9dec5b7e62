// The texts behind ordinal 197: date errors, month and weekday names, and
// the item-list fault texts. Windows-1252, at most 255 characters each.
#include <array>
#include <cstring>
#include <string_view>

#include "companion/companion.h"

namespace {

// Looks a number up in a constant table and copies its text into the caller's buffer. The table is
// checked while compiling, so that no text is longer than QUILTOOL_MAX_TEXT, and QuilToolGetText
// relies on this, since it is not told how large the buffer is. There is no error result: a number
// without an entry leaves the search at its starting value, and that is copied instead.
struct NumberedText {
  int number;
  std::string_view text;
};

// The numbers have gaps (19, 20 and 40, for example), so a number is not an index: 21 stands at
// index 18. Within a group they run on: month 3 is 20 + 3 for the name and 40 + 3 for the
// abbreviation, and the weekdays start with Sunday at 33.
constexpr std::array kTexts = {
    // Invalid date strings, by the failing rule.
    NumberedText{1, "A date must have exactly 8 characters (YYYYMMDD)."},
    NumberedText{2, "The year of the date is not a valid number."},
    NumberedText{3, "The month of the date is not a number."},
    NumberedText{4, "The month of the date must be from 1 to 12."},
    NumberedText{5, "The day of the date is not a number."},
    NumberedText{6, "The day of the date must be from 1 to 31."},
    NumberedText{7, "April, June, September and November have only 30 days."},
    NumberedText{8, "February has only 29 days in a leap year."},
    NumberedText{9, "February has only 28 days in this year."},
    // Texts that cannot be read through a date format.
    NumberedText{10, "The date or the date format is empty."},
    NumberedText{11, "A date cannot be read through a format with a weekday name."},
    NumberedText{12, "A date cannot be read through a format with a day suffix (~)."},
    NumberedText{13, "A date cannot be read through a format with a one-letter month."},
    NumberedText{14, "The month symbol of the date format cannot be read."},
    NumberedText{15, "The date format has no day."},
    NumberedText{16, "A date cannot be read through a format with a one-letter day."},
    NumberedText{17, "The year of the date format must have 2 or 4 letters."},
    NumberedText{18, "The date does not match the date format."},
    // Month names.
    NumberedText{21, "January"},
    NumberedText{22, "February"},
    NumberedText{23, "March"},
    NumberedText{24, "April"},
    NumberedText{25, "May"},
    NumberedText{26, "June"},
    NumberedText{27, "July"},
    NumberedText{28, "August"},
    NumberedText{29, "September"},
    NumberedText{30, "October"},
    NumberedText{31, "November"},
    NumberedText{32, "December"},
    // Weekday names.
    NumberedText{33, "Sunday"},
    NumberedText{34, "Monday"},
    NumberedText{35, "Tuesday"},
    NumberedText{36, "Wednesday"},
    NumberedText{37, "Thursday"},
    NumberedText{38, "Friday"},
    NumberedText{39, "Saturday"},
    // Month abbreviations.
    NumberedText{41, "JAN"},
    NumberedText{42, "FEB"},
    NumberedText{43, "MAR"},
    NumberedText{44, "APR"},
    NumberedText{45, "MAY"},
    NumberedText{46, "JUN"},
    NumberedText{47, "JUL"},
    NumberedText{48, "AUG"},
    NumberedText{49, "SEP"},
    NumberedText{50, "OCT"},
    NumberedText{51, "NOV"},
    NumberedText{52, "DEC"},
    // Linked-list faults.
    NumberedText{55, "Linked list fault"},
    // Item-list container errors.
    NumberedText{68, "An item list needs at least one item per block."},
    NumberedText{69, "An item list needs an item size of at least one byte."},
    NumberedText{70, "Out of memory, or an item list needs more than 100 blocks."},
    NumberedText{71, "This is not an item list."},
    NumberedText{72, "A block of an item list cannot be locked."},
    NumberedText{73, "The item size of an item list may not exceed 63999 bytes."},
    NumberedText{74, "Invalid item reference in an item list."},
};

// A text that is too long stops the build here. The size leaves out the terminator, so a buffer
// needs QUILTOOL_MAX_TEXT + 1 bytes.
static_assert([] {
  for (const auto& t : kTexts) {
    if (t.text.size() > QUILTOOL_MAX_TEXT) return false;
  }
  return true;
}());

}  // namespace

extern "C" char* QuilToolGetText(char* buffer, int16_t number) {
  std::string_view found = "";
  for (const auto& t : kTexts) {
    // The first match wins, so each number must stand only once in the table.
    if (t.number == number) {
      found = t.text;
      break;
    }
  }
  // A string_view promises no terminator, so it is added by hand: number 25 copies the three bytes
  // of "May" and puts the zero at index 3.
  std::memcpy(buffer, found.data(), found.size());
  buffer[found.size()] = '\0';
  return buffer;
}
