// The 48-bit real: exact bytes for known values, rounding to 39 bits, the
// ends of its range, and the two exports.
#include "frame/real48.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "include/quilbase.h"

namespace quil::frame {
namespace {

TEST(Real48Test, KnownValuesHaveTheirBytes) {
  struct Case {
    double value;
    Real48Bytes bytes;
  };
  const Case kCases[] = {
      {0.0, {0, 0, 0, 0, 0, 0}},        {1.0, {129, 0, 0, 0, 0, 0}},
      {-1.0, {129, 0, 0, 0, 0, 0x80}},  {2.0, {130, 0, 0, 0, 0, 0}},
      {0.5, {128, 0, 0, 0, 0, 0}},      {3.0, {130, 0, 0, 0, 0, 0x40}},
      {-10.0, {132, 0, 0, 0, 0, 0xA0}}, {0.1, {125, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DoubleToReal(c.value), c.bytes);
    // 0.1 has no exact binary form and loses bits in 39, so it is compared with a tolerance below.
    if (c.value != 0.1) {
      EXPECT_EQ(RealToDouble(c.bytes), c.value);
    }
  }
  EXPECT_NEAR(RealToDouble(DoubleToReal(0.1)), 0.1, 1e-12);
}

TEST(Real48Test, ValuesRoundTripThroughThirtyNineBits) {
  for (double value : {12.5, -12.5, 2147483647.0, 1e-30, 123456.789, -0.001, 1e37}) {
    SCOPED_TRACE(value);
    const double back = RealToDouble(DoubleToReal(value));
    EXPECT_LE(std::fabs(back - value), std::fabs(value) * std::ldexp(1.0, -39));
    EXPECT_EQ(DoubleToReal(back), DoubleToReal(value));  // Stable after one round.
  }
}

TEST(Real48Test, TheEndsOfTheRangeAreZeroAndTheLargest) {
  // Exponent bytes 255 and 1 give 2^126 and 2^-128. Values beyond the largest are held at it with
  // their sign kept.
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
  const double smallest = std::ldexp(1.0, -128);
  EXPECT_EQ(RealToDouble(DoubleToReal(1e300)), largest);
  EXPECT_EQ(RealToDouble(DoubleToReal(-std::numeric_limits<double>::infinity())), -largest);
  EXPECT_EQ(RealToDouble(DoubleToReal(smallest)), smallest);
  // Half the smallest would need exponent byte 0, which stands for zero.
  EXPECT_EQ(DoubleToReal(smallest / 2), (Real48Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(DoubleToReal(std::nan("")), (Real48Bytes{0, 0, 0, 0, 0, 0}));
  // Rounding up past the mantissa carries into the exponent.
  EXPECT_EQ(DoubleToReal(std::nextafter(2.0, 0.0)), (Real48Bytes{130, 0, 0, 0, 0, 0}));
}

TEST(Real48Test, TheExportsConvertBothWays) {
  // -10 fits exactly, so the way back can be compared without a tolerance.
  const Real48 real = QUIL_DOUBLETOREAL(-10.0);
  EXPECT_EQ(real.bytes[0], 132);
  EXPECT_EQ(real.bytes[5], 0xA0);
  EXPECT_EQ(QUIL_REALTODOUBLE(real), -10.0);
}

}  // namespace
}  // namespace quil::frame
