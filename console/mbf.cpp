#include "console/mbf.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace console {

float decodeMbfBelowNormal(const std::uint8_t* b) {
    const std::uint32_t mantissa =
        0x800000u | (std::uint32_t(b[2] & 0x7F) << 16) | (std::uint32_t(b[1]) << 8) | b[0];
    // The product is exact in double; the exponent range (2^-152 .. 2^103) can exceed a
    // float's, so the final conversion saturates as the target machine's would.
    const double value = std::ldexp(double(mantissa), int(b[3]) - 152);
    const double signedValue = (b[2] & 0x80) ? -value : value;
    constexpr float largest = std::numeric_limits<float>::max();
    if (std::fabs(signedValue) > double(largest)) return signedValue < 0 ? -largest : largest;
    return float(signedValue);
}

std::optional<MbfBytes> encodeMbf(double value) {
    if (value == 0.0 || !std::isfinite(value)) {
        if (std::isfinite(value)) return MbfBytes{0, 0, 0, 0};
        return std::nullopt;
    }
    const bool negative = value < 0;
    int exponent = 0;
    double fraction = std::frexp(std::fabs(value), &exponent);  // fraction in [0.5, 1)
    // 24 significant bits, rounded to nearest with ties to even.
    double scaled = std::nearbyint(std::ldexp(fraction, 24));
    if (scaled >= 16777216.0) {
        scaled /= 2;
        ++exponent;
    }
    const int biased = exponent + 128;
    if (biased > 255) return std::nullopt;
    if (biased < 1) return MbfBytes{0, 0, 0, 0};
    const auto mantissa = std::uint32_t(scaled);
    MbfBytes out{};
    out[0] = std::uint8_t(mantissa & 0xFF);
    out[1] = std::uint8_t((mantissa >> 8) & 0xFF);
    out[2] = std::uint8_t(((mantissa >> 16) & 0x7F) | (negative ? 0x80 : 0));
    out[3] = std::uint8_t(biased);
    return out;
}

}  // namespace console
