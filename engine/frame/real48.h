// The 6-byte real of the engine's interface and of its numeric values:
// byte 0 is the exponent e with bias 129 (0 means the value 0); bytes 1..5
// hold 39 bits of mantissa m, least significant byte first, with the sign in
// the top bit of byte 5. The value is (-1)^sign * 2^(e - 129) * (1 + m / 2^39).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quil::frame {

using Real48Bytes = std::array<std::uint8_t, 6>;

// Exact: every 48-bit real is a double.
double RealToDouble(std::span<const std::uint8_t, 6> real);

// Rounds to the nearest 39-bit mantissa (ties to even). Magnitudes below the
// smallest 48-bit real (2^-128) become 0; magnitudes above the largest, and
// infinities, become the largest of their sign; NaN becomes 0.
Real48Bytes DoubleToReal(double value);

}  // namespace quil::frame
