#pragma once
// The 4-byte single-precision real of the random-access table records: byte 3 is the exponent
// (0 means zero), bit 7 of byte 2 the sign, a 24-bit mantissa with its top bit implied.
#include <array>
#include <cstdint>
#include <optional>

namespace console {

using MbfBytes = std::array<std::uint8_t, 4>;

float decodeMbf(const std::uint8_t* bytes);
inline float decodeMbf(const MbfBytes& bytes) {
    return decodeMbf(bytes.data());
}

// Encodes a value, rounding the mantissa to nearest (ties to even). Values too large for the
// format give nullopt; values too small for it encode as zero.
std::optional<MbfBytes> encodeMbf(double value);

}  // namespace console
