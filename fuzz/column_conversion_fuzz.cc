// The conversion of a stored value to a changed column definition, on
// arbitrary values and column shapes: the first bytes choose the old and new
// types (unknown codes included), widths, decimals, the three switches and
// the session's date picture; the rest is the value. What a conversion
// gives must fit the new column where the rules say it must; the sanitizers
// judge the rest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_support.h"
#include "include/quilbase.h"
#include "query/query.h"

namespace {

using quil::fuzz::FuzzSession;

constexpr const char* kPictures[] = {"YYYYMMDD", "DD/MM/YYYY", "mmm dd, yyyy", "W, D~ MMMM YY"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  quil::frame::Session& session = FuzzSession();
  session.set_default_date_format(kPictures[data[7] % 4]);
  const quil::query::ColumnShape from{data[0] % 9, "OLD", data[1] % 40, data[2] % 6, "d"};
  const quil::query::ColumnShape to{data[3] % 9, "NEW", data[4] % 40, data[5] % 6, "0"};
  const quil::query::ConversionSwitches switches{static_cast<std::int16_t>(data[6] & 3),
                                                 static_cast<std::int16_t>(1 + (data[6] >> 2 & 1)),
                                                 static_cast<std::int16_t>(1 + (data[6] >> 3 & 1))};
  const std::string_view value(reinterpret_cast<const char*>(data + 8), size - 8);
  quil::StatusOr<std::string> converted =
      quil::query::ConvertValue(session, from, to, switches, value);
  if (converted.ok() && converted.value() != to.default_text) {
    const std::size_t width = static_cast<std::size_t>(to.width);
    // Numbers are always made to fit their column, or refused; so is text
    // under the switches that refuse or cut it.
    if (to.type == 2 && converted.value().size() > width) __builtin_trap();
    if (to.type == 1 && from.type == 1 && (switches.character_overflows & 1) == 1 &&
        converted.value().size() > width) {
      __builtin_trap();
    }
  }
  (void)session.warnings().Take();
  return 0;
}
