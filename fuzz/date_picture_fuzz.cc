// Date pictures and date texts from users: the picture check, the formatter
// and the parser on arbitrary bytes, and the storage text reader. The input
// is split at its first NUL into a picture and a text (dates, if 8 bytes);
// the sanitizers judge.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/frame.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view picture = input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
  const int this_year = size > 0 ? 1900 + data[0] : 2024;

  (void)quil::frame::ValidatePicture(picture);
  (void)quil::frame::FormatDate(text, picture);
  (void)quil::frame::FormatDate("19990321", picture);
  (void)quil::frame::FormatDate("15821010", picture);
  (void)quil::frame::ParseDate(text, picture, this_year);
  (void)quil::frame::ParseStorageDateText(text);
  (void)quil::frame::DayCount(text);
  (void)quil::frame::WeekdayName(text);
  (void)quil::frame::StorageTextToDateString(text);
  return 0;
}
