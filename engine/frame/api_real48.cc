// The 48-bit real conversions of the C interface, QUIL_REALTODOUBLE and
// QUIL_DOUBLETOREAL, for programs that keep doubles.
#include <algorithm>

#include "frame/real48.h"
#include "include/quilbase.h"

QUIL_EXPORT double QUIL_REALTODOUBLE(Real48 value) {
  return quil::frame::RealToDouble(value.bytes);
}

QUIL_EXPORT Real48 QUIL_DOUBLETOREAL(double value) {
  const quil::frame::Real48Bytes bytes = quil::frame::DoubleToReal(value);
  Real48 real;
  std::copy(bytes.begin(), bytes.end(), real.bytes);
  return real;
}
