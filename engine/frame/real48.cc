/*
 * Converts between double and the 6-byte real by splitting a number into a power of two and a
 * 39-bit fraction. DoubleToReal settles rounding and range first, then Pack lays out the bytes;
 * RealToDouble reads the same layout back.
 */
#include "frame/real48.h"

#include <cmath>
#include <limits>

namespace quil::frame {
namespace {

constexpr int kBias = 129;
constexpr int kMantissaBits = 39;
constexpr std::uint64_t kMantissaLimit = std::uint64_t{1} << kMantissaBits;

Real48Bytes Pack(int exponent, std::uint64_t mantissa, bool negative) {
  Real48Bytes real{};
  real[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) {
    real[static_cast<std::size_t>(i + 1)] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  }
  // A mantissa below kMantissaLimit leaves the top bit of byte 5 clear for the sign.
  if (negative) real[5] = static_cast<std::uint8_t>(real[5] | 0x80);
  return real;
}

}  // namespace

double RealToDouble(std::span<const std::uint8_t, 6> real) {
  if (real[0] == 0) return 0.0;
  std::uint64_t mantissa = 0;
  for (int i = 4; i >= 0; --i) {
    mantissa = mantissa << 8 | real[static_cast<std::size_t>(i + 1)];
  }
  mantissa &= kMantissaLimit - 1;
  const double magnitude =
      std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -kMantissaBits), real[0] - kBias);
  return (real[5] & 0x80) != 0 ? -magnitude : magnitude;
}

Real48Bytes DoubleToReal(double value) {
  if (std::isnan(value) || value == 0.0) return Pack(0, 0, false);
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return Pack(255, kMantissaLimit - 1, negative);
  int k = 0;
  const double fraction = std::frexp(magnitude, &k);  // magnitude = fraction * 2^k, [0.5, 1).
  // For 10.0, frexp gives 0.625 and k = 4, so the exponent is 132 and the mantissa 0.25 * 2^39.
  int exponent = k - 1 + kBias;
  // (2 * fraction - 1) * 2^39 is exact in a double; round it to a whole number.
  auto mantissa =
      static_cast<std::uint64_t>(std::nearbyint(std::ldexp(2.0 * fraction - 1.0, kMantissaBits)));
  if (mantissa == kMantissaLimit) {  // Rounded up to the next power of two.
    mantissa = 0;
    ++exponent;
  }
  // Range checks follow the rounding carry, which can lift exponent 0 to 1 or 255 to 256.
  if (exponent < 1) return Pack(0, 0, false);
  if (exponent > 255) return Pack(255, kMantissaLimit - 1, negative);
  return Pack(exponent, mantissa, negative);
}

}  // namespace quil::frame
