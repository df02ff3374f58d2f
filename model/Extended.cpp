#include "model/Extended.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr int kDoubleBias = 1023;
constexpr int kExtendedBias = 16383;
constexpr uint64_t kIntegerBit = uint64_t(1) << 63;

TExtended80 Pack(bool negative, int exponent, uint64_t mantissa)
{
    TExtended80 out{};
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(mantissa >> (8 * i));
    const uint16_t top = uint16_t((negative ? 0x8000 : 0) | (exponent & 0x7FFF));
    out[8] = uint8_t(top);
    out[9] = uint8_t(top >> 8);
    return out;
}

} // namespace

TExtended80 DoubleToExtended(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);

    if (exponent == 0x7FF) // infinity keeps a bare integer bit; NaN keeps its payload, quiet bit included
        return Pack(negative, 0x7FFF, kIntegerBit | (fraction << 11));
    if (exponent == 0) {
        if (fraction == 0)
            return Pack(negative, 0, 0);
        // A double denormal is a normal number in the wider exponent range.
        const int shift = std::countl_zero(fraction);
        const uint64_t mantissa = fraction << shift;
        return Pack(negative, 1 - kDoubleBias + kExtendedBias + 11 - shift, mantissa);
    }
    return Pack(negative, exponent - kDoubleBias + kExtendedBias, kIntegerBit | (fraction << 11));
}

double ExtendedToDouble(const TExtended80& bytes)
{
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | bytes[i];
    const uint16_t top = uint16_t(bytes[8] | (bytes[9] << 8));
    const bool negative = (top & 0x8000) != 0;
    const int exponent = top & 0x7FFF;
    const double sign = negative ? -1.0 : 1.0;

    if (exponent == 0x7FFF) {
        if ((mantissa << 1) == 0)
            return sign * std::numeric_limits<double>::infinity();
        const uint64_t payload = (mantissa << 1) >> 12;
        return std::bit_cast<double>((uint64_t(negative) << 63) | (uint64_t(0x7FF) << 52) | payload
                                     | (uint64_t(1) << 51));
    }
    if (mantissa == 0)
        return sign * 0.0;
    // Normalise (denormals and unnormals alike), then round the 64 bits once, half to even, to
    // the 53 bits of a normal double or the fewer bits left to a denormal one.
    const int shift = std::countl_zero(mantissa);
    mantissa <<= shift;
    const int unbiased = (exponent == 0 ? 1 : exponent) - kExtendedBias - shift;
    const int dropped = unbiased >= -1022 ? 11 : -1011 - unbiased; // bits below the last kept one
    uint64_t kept = 0;
    if (dropped < 64) {
        kept = mantissa >> dropped;
        const uint64_t rest = mantissa & ((uint64_t(1) << dropped) - 1);
        const uint64_t half = uint64_t(1) << (dropped - 1);
        if (rest > half || (rest == half && (kept & 1)))
            ++kept;
    } else if (dropped == 64 && mantissa > kIntegerBit) {
        kept = 1;
    }
    return sign * std::ldexp(double(kept), unbiased - 63 + dropped);
}
