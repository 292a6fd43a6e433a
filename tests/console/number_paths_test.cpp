// The fast paths of the number forms against the plain computations they stand for: the
// seven-digit decimal of a float (integer arithmetic on its mantissa and exponent) against the
// exact expansion glibc prints, numeric fields and free-form numbers against their string-built
// forms, and the MBF decoding by bits against the exponent arithmetic.
#include <gtest/gtest.h>
#include <array>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/basic_number.h"
#include "console/mbf.h"

namespace {

// Seven significant digits rounded half away from zero on the exact expansion.
console::Decimal7 fromPrintedExpansion(float value) {
    console::Decimal7 d;
    if (value == 0.0f) return d;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.80e", double(value));
    const char* p = buf;
    if (*p == '-') d.negative = true, ++p;
    // The first eight digits: p[0], then p[2..8] after the point.
    long n = p[0] - '0';
    for (int i = 2; i <= 7; ++i)
        n = n * 10 + (p[i] - '0');
    const bool up = p[8] >= '5';
    int exponent = std::atoi(std::strchr(p, 'e') + 1);
    n += up ? 1 : 0;
    if (n == 10000000) n = 1000000, ++exponent;
    while (n % 10 == 0)
        n /= 10;
    d.digits = std::to_string(n);
    d.pointPosition = exponent + 1;
    return d;
}

void expectSame(float value) {
    const console::Decimal7 got = console::toDecimal7(value);
    const console::Decimal7 want = fromPrintedExpansion(value);
    if (want.digits == got.digits && want.pointPosition == got.pointPosition &&
        want.negative == got.negative) {
        return;  // the assertions below are costly in the sanitizer build, a million times over
    }
    ASSERT_EQ(want.digits, got.digits) << value;
    ASSERT_EQ(want.pointPosition, got.pointPosition) << value;
    ASSERT_EQ(want.negative, got.negative) << value;
}

TEST(Decimal7, HalvesAndCarriesOnTheEighthDigit) {
    // Exact halves go away from zero; 9999999.5 carries into an eighth digit.
    for (float v :
         {1234567.5f,    1234566.5f,      0.5f,   2.5f,   9999999.5f, 99999995.0f, 0.125f,
          45.0f,         100000.0f,       1e7f,   1e-7f,  0.1f,       1.0f / 3.0f, 16777215.0f,
          3.4028235e38f, 1.17549435e-38f, 1e-22f, 1e-25f, 1e-45f,     -0.75f,      -1234567.5f}) {
        expectSame(v);
    }
    EXPECT_EQ("1234568", console::toDecimal7(1234567.5f).digits);
    EXPECT_EQ("1234567", console::toDecimal7(1234566.5f).digits);
    EXPECT_EQ("1", console::toDecimal7(9999999.5f).digits);
    EXPECT_EQ(8, console::toDecimal7(9999999.5f).pointPosition);
}

// Every 4093rd positive bit pattern, subnormals to the largest float, and their negatives, in
// slices that run side by side.
constexpr std::uint32_t patternStep = 4093;
constexpr std::uint32_t patternCount = (0x7f800000u - 1 + patternStep - 1) / patternStep;
constexpr std::uint32_t sliceCount = 8;

class Decimal7AcrossTheRange : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Decimal7AcrossTheRange, SameDigitsAsTheExactExpansion) {
    const std::uint32_t first = GetParam() * patternCount / sliceCount;
    const std::uint32_t last = (GetParam() + 1) * patternCount / sliceCount;
    for (std::uint32_t k = first; k < last; ++k) {
        const std::uint32_t bits = 1 + k * patternStep;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        expectSame(v);
        expectSame(-v);
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, Decimal7AcrossTheRange, ::testing::Range(0u, sliceCount));

// writeNumberText takes the one product for most values and the general way for the rest:
// across the range, at the edges of the product's range (1e-5 and 1.6e7), for zeros,
// subnormals, infinities and NaN, it writes what numberText makes.
TEST(NumberText, WrittenAtAPointerAsTheTextAcrossTheRange) {
    std::vector<float> values = {0.0f,         -0.0f,       1e-45f,       -1e-45f, 1.17549435e-38f,
                                 INFINITY,     -INFINITY,   NAN,          -NAN,    3.4028235e38f,
                                 1e-5f,        1.25e-5f,    9.999999e-6f, 1.6e7f,  16777216.0f,
                                 1.6777215e7f, 99999995.0f, 9999999.5f,   0.5f,    -2.5f};
    for (std::uint32_t k = 0; k < patternCount; k += 5) {
        const std::uint32_t bits = 1 + k * patternStep;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(-v);
    }
    for (float centre : {1e-5f, 1.6e7f, 3.0e7f, 1e-4f}) {
        for (int step = -300; step <= 300; ++step) {
            std::uint32_t bits;
            std::memcpy(&bits, &centre, sizeof bits);
            bits = std::uint32_t(std::int64_t(bits) + step);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            values.push_back(v);
            values.push_back(-v);
        }
    }
    for (float v : values) {
        char room[16];
        const char* const end = console::writeNumberText(room, v);
        const std::string written(room, std::size_t(end - room));
        if (written != console::numberText(v)) {
            ASSERT_EQ(console::numberText(v), written) << v;
        }
    }
}

TEST(Decimal7, SameDigitsForEveryFloatNearCommonReportValues) {
    // All floats within a few thousand steps of values the programs print often.
    for (float centre : {1.0f, 10.0f, 100.0f, 150.0f, 1000.0f, 100000.0f, 0.5f, 2.5f}) {
        std::uint32_t bits;
        std::memcpy(&bits, &centre, sizeof bits);
        for (std::uint32_t b = bits - 3000; b < bits + 3000; ++b) {
            float v;
            std::memcpy(&v, &b, sizeof v);
            expectSame(v);
        }
    }
}

// value = mantissa x 2^(exponent byte - 152), the sign in bit 7 of the third byte.
float mbfByArithmetic(const std::uint8_t* b) {
    if (b[3] == 0) return 0.0f;
    const double mantissa =
        double(0x800000u | (std::uint32_t(b[2] & 0x7F) << 16) | (std::uint32_t(b[1]) << 8) | b[0]);
    const double value = std::ldexp(mantissa, int(b[3]) - 152);
    return float((b[2] & 0x80) ? -value : value);
}

TEST(MbfDecoding, EveryExponentAndSignAgreesWithTheArithmetic) {
    std::uint32_t seed = 12345;
    for (int exponent = 0; exponent <= 255; ++exponent) {
        for (int i = 0; i < 200; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint8_t bytes[4] = {std::uint8_t(seed), std::uint8_t(seed >> 8),
                                           std::uint8_t(seed >> 16), std::uint8_t(exponent)};
            const float got = console::decodeMbf(bytes);
            const float want = mbfByArithmetic(bytes);
            ASSERT_EQ(std::memcmp(&want, &got, sizeof got), 0)
                << "exponent " << exponent << " bytes " << int(bytes[0]) << " " << int(bytes[1])
                << " " << int(bytes[2]) << ": " << want << " " << got;
        }
    }
}

// A numeric field built on the seven-digit decimal with strings, step by step.
std::string fieldByStrings(float value, int width, int decimals, bool hasPoint) {
    const console::Decimal7 d = console::toDecimal7(value);
    std::string whole, fraction;
    if (d.pointPosition > 0) {
        whole = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), d.pointPosition));
        whole.append(std::size_t(d.pointPosition) - whole.size(), '0');
        if (int(d.digits.size()) > d.pointPosition) fraction = d.digits.substr(d.pointPosition);
    } else {
        fraction = std::string(std::size_t(-d.pointPosition), '0') + d.digits;
    }
    if (int(fraction.size()) > decimals) {
        const bool up = fraction[std::size_t(decimals)] >= '5';
        fraction.resize(std::size_t(decimals));
        if (up) {
            std::string all = whole + fraction;
            int i = int(all.size()) - 1;
            while (i >= 0 && all[std::size_t(i)] == '9')
                all[std::size_t(i--)] = '0';
            if (i < 0) {
                all.insert(all.begin(), '1');
            } else {
                ++all[std::size_t(i)];
            }
            whole = all.substr(0, all.size() - fraction.size());
            fraction = all.substr(all.size() - fraction.size());
        }
    }
    fraction.append(std::size_t(decimals) - fraction.size(), '0');
    const auto firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "" : whole.substr(firstNonZero);
    const bool isZero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
    const bool negative = d.negative && !isZero;
    const int positionsBefore = width - (hasPoint ? decimals + 1 : 0);
    std::string body = whole;
    if (body.empty() && positionsBefore > 0 && !(negative && positionsBefore == 1)) body = "0";
    if (negative) body.insert(body.begin(), '-');
    if (hasPoint) body += "." + fraction;
    if (int(body.size()) > width) {
        if (negative && whole.empty() && body.rfind("-.", 0) == 0) body.insert(1, "0");
        return "%" + body;
    }
    return std::string(std::size_t(width) - body.size(), ' ') + body;
}

TEST(NumericFields, SameAsTheStringBuiltFieldForEveryShape) {
    std::vector<float> values = {0.0f,   0.5f,    -0.5f,  0.05f,  0.049f, 2.5f,     -2.5f,
                                 9.95f,  9.995f,  99.95f, 999.5f, 1000,   -1000,    0.001f,
                                 -0.04f, 1234567, 1e7f,   1e10f,  1e30f,  1.25e-5f, -99999.5f};
    std::uint32_t seed = 99;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float mantissa = float(seed % 100000) / 1000.0f;
        values.push_back((seed & 1 ? -1.0f : 1.0f) * mantissa *
                         std::pow(10.0f, float(int(seed >> 20) % 9 - 4)));
    }
    for (float v : values) {
        for (int width = 1; width <= 8; ++width) {
            for (int decimals = 0; decimals <= 3 && decimals < width; ++decimals) {
                const bool hasPoint = decimals > 0;
                ASSERT_EQ(fieldByStrings(v, width, decimals, hasPoint),
                          console::formatNumericField(v, width, decimals, hasPoint))
                    << v << " width " << width << " decimals " << decimals;
            }
            ASSERT_EQ(fieldByStrings(v, width, 0, true),
                      console::formatNumericField(v, width, 0, true));
        }
    }
}

TEST(NumericFields, WideFieldsManyPlacesAndRunsPastSixtyFourBits) {
    // Runs of 1 to 40 digits: whole parts near 10^8 and 2^64, places up to 15.
    const std::vector<float> values = {
        0.0f,       1.0f,        -1.0f,     12345678.0f, 99999995.0f, 100000000.0f,
        1.5e9f,     1e18f,       1.8e19f,   -1.9e19f,    1e20f,       3.4028235e38f,
        0.1f,       -0.05f,      1e-7f,     1.5e-7f,     1.25e-12f,   -9.999999e-6f,
        9999999.5f, 0.99999994f, 123.4567f, 1e-38f,      1.4e-45f,    -7.654321e12f};
    for (float v : values) {
        for (int width = 1; width <= 40; width += 3) {
            for (int decimals = 0; decimals <= 15 && decimals < width; ++decimals) {
                ASSERT_EQ(fieldByStrings(v, width, decimals, decimals > 0),
                          console::formatNumericField(v, width, decimals, decimals > 0))
                    << v << " width " << width << " decimals " << decimals;
            }
        }
    }
}

TEST(NumericFields, FreeFormIsASignPositionTheNumberAndABlank) {
    for (float v : {0.0f, -0.0f, 45.0f, -0.5f, 0.5f, 1e7f, -1.5e-9f, 123456.7f, 3.4e38f}) {
        const std::string text = console::numberText(v);
        EXPECT_EQ((text[0] == '-' ? "" : " ") + text + " ", console::freeForm(v)) << v;
    }
    EXPECT_EQ(" 45 ", console::freeForm(45.0f));
    EXPECT_EQ("-.5 ", console::freeForm(-0.5f));
    EXPECT_EQ(" 1E+07 ", console::freeForm(1e7f));
}

// The fields and free forms of values printed before are kept: a value printed again, in the
// same shape or in another, and values whose bits differ little, come out as fresh ones.
TEST(NumericFields, KeptFormsAreTheFreshOnes) {
    std::vector<float> values = {0.0f, -0.0f, 0.5f, 1e30f, -1e30f, 3.4e38f, 1.25e-5f, 99.95f};
    std::uint32_t seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        float v = float(seed % 5000) / 100.0f;
        if (seed & 2) v = std::nextafter(v, 100.0f);  // neighbours share most of their bits
        values.push_back(seed & 1 ? -v : v);
    }
    // The whole numbers whose forms are made once, those just past them, and their neighbours.
    for (int i = -2; i <= 300; ++i) {
        values.push_back(float(i));
        values.push_back(std::nextafter(float(i), 1000.0f));
        values.push_back(std::nextafter(float(i), -1000.0f));
    }
    for (int round = 0; round < 3; ++round) {
        for (float v : values) {
            for (const auto& [width, decimals] :
                 {std::pair{5, 1}, std::pair{6, 1}, std::pair{4, 2}, std::pair{8, 0}}) {
                ASSERT_EQ(fieldByStrings(v, width, decimals, decimals > 0),
                          console::formatNumericField(v, width, decimals, decimals > 0))
                    << v << " width " << width << " round " << round;
            }
            std::string line = "x";
            console::appendFreeForm(line, v);
            ASSERT_EQ("x" + console::freeForm(v), line) << v << " round " << round;
            // Written in place: within its room, the end returned where the form ends.
            std::array<char, console::freeFormRoom + 1> room{};
            room.back() = '#';
            const char* end = console::writeFreeFormKept(room.data(), v);
            ASSERT_EQ(console::freeForm(v),
                      std::string(room.data(), std::size_t(end - room.data())))
                << v;
            ASSERT_EQ('#', room.back());
        }
    }
}

// Fields whose text is about as long as a kept field may be (overflowing ones with "%" and up
// to 27 characters), printed again and again: each is its fresh form.
TEST(NumericFields, LongOverflowingFieldsPrintedAgainAreTheFreshOnes) {
    for (int round = 0; round < 3; ++round) {
        for (int exponent = 10; exponent <= 26; ++exponent) {
            for (const float sign : {1.0f, -1.0f}) {
                const float v = sign * std::pow(10.0f, float(exponent)) * 1.25f;
                for (int width = 12; width <= 16; ++width) {
                    for (const int decimals : {0, 1, 2}) {
                        ASSERT_EQ(fieldByStrings(v, width, decimals, decimals > 0),
                                  console::formatNumericField(v, width, decimals, decimals > 0))
                            << v << " width " << width << " decimals " << decimals;
                    }
                }
            }
        }
    }
}

}  // namespace
