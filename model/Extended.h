#pragma once

#include <array>
#include <cstdint>

// The 10-byte IEEE 754 extended-precision format (1 sign bit, 15 exponent bits, 64 mantissa bits
// with an explicit integer bit), converted bit by bit so that nothing depends on long double.
using TExtended80 = std::array<uint8_t, 10>;

TExtended80 DoubleToExtended(double value);
// Rounds the 64-bit mantissa to 53 bits half to even; values beyond the double range become
// infinities or denormals/zeros as IEEE arithmetic would give them.
double ExtendedToDouble(const TExtended80& bytes);
