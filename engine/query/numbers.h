// Reading numbers from text the way the query layer needs it: strictly, so
// that "no number" and "the number 0" stay apart (the table store's own
// reader gives 0 for both).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quil::query {

// A number: after the spaces at both ends are removed, an optional sign,
// digits with at most one point (at least one digit), and an optional
// exponent ("E" or "e", an optional sign, digits). Nothing for anything
// else, the empty text included.
std::optional<double> ReadNumber(std::string_view text);

// A whole number: blanks at both ends, an optional sign, digits; nothing
// for anything else or a value outside 64 bits.
std::optional<std::int64_t> ReadWholeNumber(std::string_view text);

}  // namespace quil::query
