#pragma once
// The 4-byte single-precision real of the random-access table records: byte 3 is the exponent
// (0 means zero), bit 7 of byte 2 the sign, a 24-bit mantissa with its top bit implied.
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

namespace console {

using MbfBytes = std::array<std::uint8_t, 4>;

// Exponent bytes 1 and 2, whose values lie below a float's normal range.
float decodeMbfBelowNormal(const std::uint8_t* bytes);

// Inline, as the tables are read a field at a time: from exponent byte 3 on, the value is a
// normal float with the same 24-bit mantissa and the exponent two lower (bias 127, not 129).
inline float decodeMbf(const std::uint8_t* b) {
    if (b[3] == 0) return 0.0f;
    if (b[3] < 3) return decodeMbfBelowNormal(b);
    return std::bit_cast<float>(
        (std::uint32_t(b[2] & 0x80) << 24) | (std::uint32_t(b[3] - 2) << 23) |
        (std::uint32_t(b[2] & 0x7F) << 16) | (std::uint32_t(b[1]) << 8) | b[0]);
}
inline float decodeMbf(const MbfBytes& bytes) {
    return decodeMbf(bytes.data());
}

// Encodes a value, rounding the mantissa to nearest (ties to even). Values too large for the
// format give nullopt; values too small for it encode as zero.
std::optional<MbfBytes> encodeMbf(double value);

}  // namespace console
