#include "console/basic_number.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/basic_error.h"
#include "console/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace console {

std::int16_t toInt16(double value, std::string_view where) {
    if (const auto whole = wholeInt16(value)) return *whole;
    throw BasicError(error::overflow, std::string(where));
}

std::uint8_t toByte(double value, std::string_view where) {
    const std::int16_t code = toInt16(value, where);
    if (code < 0 || code > 255) throw BasicError(error::illegalFunctionCall, std::string(where));
    return std::uint8_t(code);
}

std::optional<double> parseDecimal(std::string_view text) {
    if (!text.empty() && text.size() <= 9) {
        // Most items are a few digits and nothing else: their value is exact.
        std::uint32_t whole = 0;
        std::size_t k = 0;
        for (; k < text.size(); ++k) {
            const auto digit = std::uint32_t(static_cast<unsigned char>(text[k])) - '0';
            if (digit > 9) break;
            whole = whole * 10 + digit;
        }
        if (k == text.size()) return double(whole);
    }
    std::size_t i = 0;
    // The digits' value while there are at most 15 of them, for the plain forms below.
    std::uint64_t mantissa = 0;
    int digitCount = 0, fractionDigits = 0;
    const auto skipDigits = [&](bool counted, bool fraction) {
        const std::size_t from = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (!counted) continue;
            if (++digitCount <= 15) mantissa = mantissa * 10 + std::uint64_t(text[i] - '0');
            if (fraction) ++fractionDigits;
        }
        return i > from;
    };
    const bool negative = !text.empty() && text[0] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = skipDigits(true, false);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits = skipDigits(true, true) || digits;
    }
    if (!digits) return std::nullopt;
    std::size_t exponentMark = std::string_view::npos;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        exponentMark = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!skipDigits(false, false)) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    if (exponentMark == std::string_view::npos && digitCount <= 15) {
        // A plain decimal ("-12", "3.25") of at most 15 digits: the digits and their power of
        // ten are exact doubles, so one division gives the nearest double, as from_chars does.
        static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double value = double(mantissa) / powers[fractionDigits];
        return negative ? -value : value;
    }
    // from_chars takes neither a plus sign nor the exponent mark D.
    std::string plain(text.substr(text[0] == '+' ? 1 : 0));
    if (exponentMark != std::string_view::npos) plain[exponentMark - (text[0] == '+')] = 'E';
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec == std::errc() && end == plain.data() + plain.size()) return value;
    return std::strtod(plain.c_str(), nullptr);  // beyond the range of a double: infinite or 0
}

namespace {

__extension__ using Uint128 = unsigned __int128;

constexpr std::array<Uint128, 32> powersOf10 = [] {
    std::array<Uint128, 32> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

Uint128 powerOf10(int n) {
    return powersOf10[std::size_t(n)];
}

// The first eight significant digits of a positive float, exactly (cut, not rounded), and the
// decimal exponent: magnitude = 0.d1d2...d8... x 10^pointPosition. Integer arithmetic on the
// float's mantissa and binary exponent; false below about 1e-22, which it does not cover.
bool leadingEightDigits(float magnitude, std::uint32_t& digits, int& pointPosition) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biasedExponent = int(bits >> 23);
    std::uint32_t mantissa = bits & 0x7fffffu;
    if (biasedExponent != 0) mantissa |= 0x800000u;
    const int shift = (biasedExponent != 0 ? biasedExponent : 1) - 150;  // mantissa * 2^shift
    // 2^e2 <= magnitude < 2^(e2 + 1); floor(e2 * log10 2) + 1 is the count of digits before the
    // point or one less.
    const int e2 = shift + 31 - __builtin_clz(mantissa);
    int p = ((e2 * 78913) >> 18) + 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = 8 - p;  // digits = floor(magnitude * 10^scale)
        if (scale > 30 || scale < -31) return false;
        Uint128 q = 0;
        if (scale >= 0 && scale <= 10 && shift < 0 && shift > -64) {
            // The common range in 64 bits: mantissa * 10^10 < 2^58.
            q = (std::uint64_t(mantissa) * std::uint64_t(powerOf10(scale))) >> -shift;
        } else if (scale >= 0) {
            const Uint128 n = Uint128(mantissa) * powerOf10(scale);
            if (shift >= 0) {
                if (shift > 8) return false;  // below 10^8 the shift is at most 3
                q = n << shift;
            } else if (-shift < 128) {
                q = n >> -shift;
            }
        } else {
            if (shift < 0) return false;
            q = (Uint128(mantissa) << shift) / powerOf10(-scale);
        }
        // The estimate of p is the count of digits before the point or one less; with one less
        // there is a ninth digit, and cutting it keeps the cut exact.
        if (q >= 100000000 && q < 1000000000) {
            q /= 10;
            ++p;
        }
        if (q >= 100000000) {
            ++p;
        } else if (q < 10000000) {
            --p;
        } else {
            digits = std::uint32_t(q);
            pointPosition = p;
            return true;
        }
    }
    return false;
}

// The same from the exact decimal expansion that glibc prints (slow; for the tiniest values).
Decimal7 toDecimal7Printed(float value) {
    Decimal7 d;
    // glibc prints the exact binary value to the requested digits, so the eighth digit onward
    // decides the rounding of the exact value (halves away from zero).
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.60e", double(value));
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    }
    int exponent = std::atoi(p + 1);
    const bool roundUp = digits[7] >= '5';
    digits.resize(7);
    if (roundUp) {
        int i = 6;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.resize(7);
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = digits;
    d.pointPosition = exponent + 1;
    return d;
}

// Powers of ten that fit 64 bits.
constexpr std::array<std::uint64_t, 20> powersOf10u64 = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

// A value's seven significant digits as a whole number (1000000..9999999, 0 for zero) and its
// decimal exponent: value = 0.ddddddd x 10^pointPosition, rounded half away from zero.
struct Seven {
    std::uint32_t digits = 0;
    int pointPosition = 0;
    std::uint32_t negative = 0;  // 1 or 0: a word, not a byte, merges without a store to memory
};

// Rounded to seven digits on the eighth, halves away from zero: `eight` holds the first eight
// digits, or nine when p is one short.
Seven roundedEight(std::uint64_t eight, int p, std::uint32_t negative) {
    if (eight >= 100000000) {
        eight /= 10;
        ++p;
    }
    Seven s;
    s.negative = negative;
    s.digits = std::uint32_t((eight + 5) / 10);
    if (s.digits == 10000000) {
        s.digits = 1000000;
        ++p;
    }
    s.pointPosition = p;
    return s;
}

// The magnitudes past the one 64-bit product: large whole numbers by a division, the rest by
// the general ways above. Out of line, so the common way stays small.
[[gnu::noinline]] Seven roundedSevenElsewhere(float value, int shift, std::uint32_t mantissa,
                                              int p) {
    const int scale = 8 - p;
    const bool negative = value < 0;
    if (scale >= -19 && scale <= 0 && shift >= 0 && shift <= 40)
        return roundedEight((std::uint64_t(mantissa) << shift) / powersOf10u64[std::size_t(-scale)],
                            p, negative);
    std::uint32_t cut = 0;
    if (leadingEightDigits(std::fabs(value), cut, p)) return roundedEight(cut, p, negative);
    const Decimal7 printed = toDecimal7Printed(value);
    Seven s;
    s.negative = negative;
    for (std::size_t i = 0; i < 7; ++i)
        s.digits =
            s.digits * 10 + std::uint32_t(i < printed.digits.size() ? printed.digits[i] - '0' : 0);
    s.pointPosition = printed.pointPosition;
    return s;
}

// Zero, infinities and NaN (no digits), subnormals and the magnitudes past the one product.
[[gnu::noinline]] Seven roundedSevenOther(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto biasedExponent = int((bits >> 23) & 0xffu);
    std::uint32_t mantissa = bits & 0x7fffffu;
    if (biasedExponent == 0xff || (biasedExponent == 0 && mantissa == 0)) return Seven{};
    if (biasedExponent != 0) mantissa |= 0x800000u;
    const int shift = (biasedExponent != 0 ? biasedExponent : 1) - 150;  // mantissa * 2^shift
    // p is the count of digits before the point or one less (see leadingEightDigits).
    const int e2 = shift + 31 - __builtin_clz(mantissa);
    return roundedSevenElsewhere(value, shift, mantissa, ((e2 * 78913) >> 18) + 1);
}

// About 1e-5 to 1.6e7, every figure of the reports: mantissa * 10^scale < 2^64 for the one
// product of roundedSevenByProduct. Zero, the subnormals, infinities and NaN all lie outside.
struct SevenProduct {
    int p = 0;      // the count of digits before the point or one less
    int scale = 0;  // 8 - p
    int shift = 0;  // magnitude = mantissa * 2^shift
    bool inRange = false;
};

[[gnu::always_inline]] inline SevenProduct sevenProduct(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto biasedExponent = int((bits >> 23) & 0xffu);
    SevenProduct sp;
    // A normal value has its top mantissa bit at 2^23, so 2^e2 <= magnitude < 2^(e2 + 1) with
    // e2 = biasedExponent - 127.
    sp.p = (((biasedExponent - 127) * 78913) >> 18) + 1;
    sp.scale = 8 - sp.p;
    sp.shift = biasedExponent - 150;
    sp.inRange = unsigned(sp.scale) <= 12 && sp.shift <= 0 && biasedExponent != 0;
    return sp;
}

// The seven digits of a value in the range of sevenProduct.
[[gnu::always_inline]] inline Seven roundedSevenByProduct(float value, const SevenProduct& sp) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    return roundedEight(
        (std::uint64_t(mantissa) * powersOf10u64[std::size_t(sp.scale)]) >> -sp.shift, sp.p,
        bits >> 31);
}

[[gnu::always_inline]] inline Seven roundedSeven(float value) {
    const SevenProduct sp = sevenProduct(value);
    if (!sp.inRange) return roundedSevenOther(value);
    return roundedSevenByProduct(value, sp);
}

// The eight digits of a number below 10^8 as the bytes 0..9, the first digit in the lowest byte:
// four, then two, then one digit per lane of one 64-bit word.
[[gnu::always_inline]] inline std::uint64_t digitBytes(std::uint32_t eightDigits) {
    const std::uint64_t high = eightDigits / 10000, low = eightDigits % 10000;
    std::uint64_t x = high | (low << 32);
    const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007f0000007full;
    x = hundreds | ((x - hundreds * 100) << 16);
    const std::uint64_t tens = ((x * 103) >> 10) & 0x000f000f000f000full;
    return tens | ((x - tens * 10) << 8);
}

constexpr std::uint64_t eightZeros = 0x3030303030303030ull;

// Seven significant digits as characters: chars holds d1..d7 and a '0' in reading order (the
// digits after the last significant one are '0'), count the significant ones (0 for zero).
struct Digits7 {
    bool negative = false;
    int count = 0;
    int pointPosition = 0;
    std::uint64_t chars = eightZeros;
};

[[gnu::always_inline]] inline Digits7 digits7(const Seven& s) {
    Digits7 d;
    if (s.digits == 0) return d;
    const std::uint64_t bytes = digitBytes(s.digits * 10);
    d.negative = s.negative != 0;
    d.count = ((63 - __builtin_clzll(bytes)) >> 3) + 1;
    d.pointPosition = s.pointPosition;
    d.chars = bytes | eightZeros;
    return d;
}

[[gnu::always_inline]] inline Digits7 decimal7(float value) {
    return digits7(roundedSeven(value));
}

// Eight characters stored at once; the callers' buffers have room past what they keep.
void store8(char* p, std::uint64_t chars) {
    std::memcpy(p, &chars, sizeof chars);
}

// numberText's characters, written at `p`, which has room for 16 (at most 13 are kept);
// returns the end.
[[gnu::always_inline]] inline char* writeNumberText(char* p, const Digits7& d) {
    if (d.count == 0) {
        *p++ = '0';
        return p;
    }
    if (d.negative) *p++ = '-';
    const int nd = d.count;
    const int before = d.pointPosition;  // digits before the point
    if (before <= 7 && nd - before <= 7) {
        if (before <= 0) {
            *p++ = '.';
            store8(p, eightZeros);
            p += -before;
            store8(p, d.chars);
            p += nd;
        } else if (nd <= before) {
            store8(p, d.chars);  // the zeros up to the point come with the digits
            p += before;
        } else {
            store8(p, d.chars);
            p += before;
            *p++ = '.';
            store8(p, d.chars >> (8 * before));
            p += nd - before;
        }
        return p;
    }
    *p++ = char(d.chars & 0xff);
    if (nd > 1) {
        *p++ = '.';
        store8(p, d.chars >> 8);
        p += nd - 1;
    }
    const int exponent = before - 1;
    const int magnitude = std::abs(exponent);
    *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
    *p++ = char('0' + magnitude / 10);
    *p++ = char('0' + magnitude % 10);
    return p;
}

// numberText's characters, appended.
void appendNumberText(std::string& out, const Digits7& d) {
    char text[16];
    out.append(text, std::size_t(writeNumberText(text, d) - text));
}

}  // namespace

Decimal7 toDecimal7(float value) {
    const Digits7 d = decimal7(value);
    Decimal7 out;
    out.negative = d.negative;
    char digits[8];
    store8(digits, d.chars);
    out.digits.assign(digits, std::size_t(d.count));
    out.pointPosition = d.pointPosition;
    return out;
}

std::string numberText(float value) {
    std::string out;
    appendNumberText(out, decimal7(value));
    return out;
}

std::string freeForm(float value) {
    const Digits7 d = decimal7(value);
    std::string text;
    if (!d.negative || d.count == 0) text += ' ';
    appendNumberText(text, d);
    text += ' ';
    return text;
}

void appendNumberText(std::string& out, float value) {
    appendNumberText(out, decimal7(value));
}

namespace {

// Values past the one product, by a jump from writeNumberText.
[[gnu::noinline]] char* writeNumberTextOther(char* p, float value) {
    return writeNumberText(p, decimal7(value));
}

}  // namespace

// The common way calls nothing, so it saves no registers.
char* writeNumberText(char* p, float value) {
    const SevenProduct sp = sevenProduct(value);
    if (!sp.inRange) return writeNumberTextOther(p, value);
    return writeNumberText(p, digits7(roundedSevenByProduct(value, sp)));
}

// The free form written at `p`, which has room for 19 characters; returns the end.
char* writeFreeForm(char* p, float value) {
    const Digits7 d = decimal7(value);
    if (!d.negative || d.count == 0) *p++ = ' ';
    p = writeNumberText(p, d);
    *p++ = ' ';
    return p;
}

SmallWholeForms::SmallWholeForms() {
    for (unsigned i = 0; i < count; ++i) {
        char form[freeFormRoom];
        const char* const end = writeFreeForm(form, float(i));
        length[i] = std::uint8_t(end - form);
        std::memcpy(text[i].data(), form, std::min<std::size_t>(length[i], 8));
    }
}

namespace {

// The free forms of the other values seen last, one per slot of the value's bits.
struct SeenForm {
    std::uint32_t bits = 0;
    std::uint8_t length = 0;  // 0: empty
    char text[19] = {};
};
static_assert(sizeof(SeenForm) == 24);

// The whole slot is copied (a fixed size the compiler inlines); only its length counts.
[[gnu::always_inline]] inline char* copySeen(char* p, const SeenForm& slot) {
    std::memcpy(p, slot.text, sizeof slot.text);
    return p + slot.length;
}

// Out of line and reached by a jump, so that a value found costs no saved registers.
[[gnu::noinline]] char* keepFreeForm(char* p, SeenForm& slot, float value) {
    slot.length = std::uint8_t(writeFreeForm(slot.text, value) - slot.text);
    slot.bits = std::bit_cast<std::uint32_t>(value);
    return copySeen(p, slot);
}

}  // namespace

char* writeSeenFreeForm(char* p, float value) {
    constexpr std::size_t slots = 256;
    thread_local std::array<SeenForm, slots> seen{};
    const auto bits = std::bit_cast<std::uint32_t>(value);
    SeenForm& slot = seen[(bits ^ (bits >> 8) ^ (bits >> 16) ^ (bits >> 24)) % slots];
    if (slot.bits != bits || slot.length == 0) [[unlikely]]
        return keepFreeForm(p, slot, value);
    return copySeen(p, slot);
}

void appendFreeForm(std::string& out, float value) {
    char text[freeFormRoom];
    out.append(text, std::size_t(writeFreeFormKept(text, value) - text));
}

std::string freeForm(int value) {
    std::string text = std::to_string(value);
    if (value >= 0) text.insert(text.begin(), ' ');
    text += ' ';
    return text;
}

std::string zonedNumbers(std::initializer_list<float> values) {
    std::string line;
    for (const float value : values) {
        if (!line.empty()) line.append(std::size_t(zonePadding(int(line.size()))), ' ');
        line += freeForm(value);
    }
    return line;
}

namespace {

constexpr std::size_t numericFieldSlack = UsingTemplate::fieldSlack;

// One numeric field, written at `p`, digit by digit: the whole part and the field's places of the
// seven-digit decimal as one run of digits, rounded on the next place (halves away from zero).
// Returns the end; at most width + numericFieldSlack characters.
[[gnu::noinline]] char* computeNumericFieldByDigits(char* p, float value, int width, int decimals,
                                                    bool hasPoint) {
    const Digits7 d = decimal7(value);
    char digits[8];
    store8(digits, d.chars);
    int wholeLength = std::max(d.pointPosition, 0);
    const int offset = d.pointPosition - wholeLength;  // index in digits of run position 0
    const auto digitAt = [&](int k) {
        const int i = k + offset;
        return i >= 0 && i < d.count ? digits[i] : '0';
    };
    const int runLength = wholeLength + decimals;
    char small[128];
    std::string large;
    char* run = small + 1;  // one place before it for a carry
    if (runLength + 1 > int(sizeof small)) {
        large.resize(std::size_t(runLength + 1));
        run = large.data() + 1;
    }
    for (int k = 0; k < runLength; ++k)
        run[k] = digitAt(k);
    if (digitAt(runLength) >= '5') {
        int i = runLength - 1;
        while (i >= 0 && run[i] == '9')
            run[i--] = '0';
        if (i < 0) {
            *--run = '1';
            ++wholeLength;
        } else {
            ++run[i];
        }
    }
    int firstWhole = 0;
    while (firstWhole < wholeLength && run[firstWhole] == '0')
        ++firstWhole;
    const std::string_view whole(run + firstWhole, std::size_t(wholeLength - firstWhole));
    const std::string_view fraction(run + wholeLength, std::size_t(decimals));
    const bool isZero = whole.empty() && fraction.find_first_not_of('0') == std::string_view::npos;
    const bool negative = d.negative && !isZero;

    const int positionsBefore = width - (hasPoint ? decimals + 1 : 0);
    // The "0" before the point, unless a minus sign needs its only position.
    const bool zeroBefore =
        whole.empty() && positionsBefore > 0 && !(negative && positionsBefore == 1);
    const int bodyLength = int(negative) + (zeroBefore ? 1 : int(whole.size())) +
                           (hasPoint ? 1 + int(fraction.size()) : 0);
    const bool overflow = bodyLength > width;
    if (overflow) {
        *p++ = '%';
    } else {
        std::memset(p, ' ', std::size_t(width - bodyLength));
        p += width - bodyLength;
    }
    if (negative) *p++ = '-';
    if (zeroBefore || (overflow && negative && whole.empty() && hasPoint)) {
        *p++ = '0';
    } else {
        std::memcpy(p, whole.data(), whole.size());
        p += whole.size();
    }
    if (hasPoint) {
        *p++ = '.';
        std::memcpy(p, fraction.data(), fraction.size());
        p += fraction.size();
    }
    return p;
}

// Two digits at a time.
constexpr char digitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243"
    "4445464748495051525354555657585960616263646566676869707172737475767778798081828384858687"
    "888990919293949596979899";

// The four digits of a number below 10^4 as characters, the first in the lowest byte: two, then
// one digit per lane of one 32-bit word (as digitBytes does for eight).
[[gnu::always_inline]] inline std::uint32_t fourDigitChars(std::uint32_t n) {
    const std::uint32_t hundreds = (n * 5243) >> 19;  // n / 100 below 43699
    const std::uint32_t x = hundreds | ((n - hundreds * 100) << 16);
    const std::uint32_t tens = ((x * 103) >> 10) & 0x000f000fu;
    return (tens | ((x - tens * 10) << 8)) | 0x30303030u;
}

// The last `count` digits of `n` (leading zeros included), written to end at `end`. Up to eight
// digits are made at once and stored as one word, which may run up to 8 bytes past `end`: the
// callers write what follows afterwards, into room they have. Inline: a field's whole part and
// places are mostly a few digits, less than the cost of a call.
[[gnu::always_inline]] inline void writeDigits(char* end, std::uint64_t n, int count) {
    if (count > 0 && count <= 4 && n < 10000) {
        const std::uint32_t chars = fourDigitChars(std::uint32_t(n)) >> (8 * (4 - count));
        std::memcpy(end - count, &chars, sizeof chars);
        return;
    }
    if (count > 4 && count <= 8 && n < 100000000) {
        const std::uint64_t chars = digitBytes(std::uint32_t(n)) | eightZeros;
        if (count > 0) store8(end - count, chars >> (8 * (8 - count)));
        return;
    }
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, digitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (count > 0) *--end = char('0' + n % 10);
}

// Digits of n > 0: from its bit length (1233 / 4096 is just above log10 2), one fewer where n
// is below that power of ten.
int digitCount(std::uint64_t n) {
    const int estimate = ((64 - __builtin_clzll(n)) * 1233) >> 12;
    return estimate + 1 - (n < powersOf10u64[std::size_t(estimate)] ? 1 : 0);
}

// One numeric field from the seven-digit decimal, written at `p` (the digit-run form below for
// runs past 64 bits). The whole part and the field's places are one whole number, rounded on
// the next place (halves away from zero).
// Values past the one product and runs past 64 bits go the digit-run way by a jump, so the
// common way calls nothing. Inline in its one caller, keepNumericField: a field made afresh
// then costs one call, not two.
[[gnu::always_inline]] inline char* computeNumericField(char* p, float value, int width,
                                                        int decimals, bool hasPoint) {
    const SevenProduct sp = sevenProduct(value);
    if (!sp.inRange || decimals < 0 || decimals > 19)
        return computeNumericFieldByDigits(p, value, width, decimals, hasPoint);
    const Seven s = roundedSevenByProduct(value, sp);
    // run = digits x 10^shift, with the point `decimals` places from the right.
    const int shift = s.pointPosition + decimals - 7;
    if (shift > 12) return computeNumericFieldByDigits(p, value, width, decimals, hasPoint);
    std::uint64_t run = 0;
    if (shift >= 0) {
        run = std::uint64_t(s.digits) * powersOf10u64[std::size_t(shift)];
    } else if (shift >= -19) {
        const std::uint64_t unit = powersOf10u64[std::size_t(-shift)];
        run = (std::uint64_t(s.digits) + unit / 2) / unit;
    }
    const std::uint64_t point = powersOf10u64[std::size_t(decimals)];
    const std::uint64_t whole = run / point, fraction = run % point;
    const bool negative = s.negative != 0 && run != 0;
    const int wholeLength = whole == 0 ? 0 : digitCount(whole);

    const int positionsBefore = width - (hasPoint ? decimals + 1 : 0);
    // The "0" before the point, unless a minus sign needs its only position.
    const bool zeroBefore =
        wholeLength == 0 && positionsBefore > 0 && !(negative && positionsBefore == 1);
    const int bodyLength =
        int(negative) + (zeroBefore ? 1 : wholeLength) + (hasPoint ? 1 + decimals : 0);
    const bool overflow = bodyLength > width;
    if (overflow) {
        *p++ = '%';
    } else {
        // The first 16 blanks at once: the room has them, and the body is written over them.
        static constexpr char blanks[17] = "                ";
        std::memcpy(p, blanks, 16);
        for (int i = 16; i < width - bodyLength; i += 16)
            std::memcpy(p + i, blanks, 16);
        p += width - bodyLength;
    }
    if (negative) *p++ = '-';
    if (zeroBefore || (overflow && negative && wholeLength == 0 && hasPoint)) {
        *p++ = '0';
    } else {
        p += wholeLength;
        writeDigits(p, whole, wholeLength);
    }
    if (hasPoint) {
        *p++ = '.';
        p += decimals;
        writeDigits(p, fraction, decimals);
    }
    return p;
}

// The key of a field's shape among the kept fields, placed above a value's 32 bits; 0 for a
// shape that is not kept.
constexpr std::uint64_t keptShape(int width, int decimals, bool hasPoint) {
    if (width < 1 || width > 16 || decimals > 15) return 0;
    return std::uint64_t(1 + width + (decimals << 5) + (hasPoint ? 1 << 10 : 0)) << 32;
}

// A kept field: the key is the value's bits and the shape above them (never 0 in use, as a
// shape is not); the text's length is its last byte, so a hit is one compare and one copy.
struct KeptField {
    std::uint64_t key = 0;
    char text[24] = {};
};
static_assert(sizeof(KeptField) == 32);
constexpr std::size_t keptLengthAt = sizeof(KeptField::text) - 1;

// A slot of the kept fields. Wrapped and read through a pointer: so GCC addresses the key and
// the text from one register, two instructions a field fewer than from a plain array's element.
struct alignas(32) KeptFieldSlot {
    KeptField field;
};

using Field = UsingTemplate::Field;

// A field not kept, made, and kept when there is a slot. Out of line and given the field, so that
// a field found saves no registers and reads no more of the field than its shape.
[[gnu::noinline]] char* keepNumericField(char* p, float value, const Field& field,
                                         KeptFieldSlot* slot, std::uint64_t want) {
    char* const end =
        computeNumericField(p, value, int(field.length), field.decimals, field.hasPoint);
    const auto length = std::size_t(end - p);
    if (slot != nullptr && length <= keptLengthAt) {
        KeptField& kept = slot->field;
        std::memcpy(kept.text, p, keptLengthAt);
        kept.text[keptLengthAt] = char(length);
        kept.key = want;
    }
    return end;
}

// A numeric field through the fields written last: a report fills the same fields with the same
// table figures again and again.
[[gnu::always_inline]] inline char* writeNumericField(char* p, float value, const Field& field) {
    // 512 KB, within a core's second-level cache: at 256 KB a quarter of the fields made afresh
    // were ones kept before and pushed out.
    constexpr int slotBits = 14;
    const std::uint64_t shape = field.keptShape;
    if (shape == 0) return keepNumericField(p, value, field, nullptr, 0);
    thread_local std::array<KeptFieldSlot, std::size_t(1) << slotBits> seen{};
    const std::uint64_t want = std::bit_cast<std::uint32_t>(value) | shape;
    // Multiplicative hashing: every bit of the value and the shape reaches the slot number.
    KeptFieldSlot& slot = seen[(want * 0x9E3779B97F4A7C15ull) >> (64 - slotBits)];
    const KeptField* const kept = &slot.field;
    if (kept->key != want) [[unlikely]]
        return keepNumericField(p, value, field, &slot, want);
    std::memcpy(p, kept->text, sizeof kept->text);  // the room of a field holds the text
    return p + static_cast<unsigned char>(kept->text[keptLengthAt]);
}

void appendNumericField(std::string& out, float value, int width, int decimals, bool hasPoint) {
    const std::size_t start = out.size();
    out.resize(start + std::size_t(std::max(width, 0)) + numericFieldSlack);
    Field field;
    field.kind = Field::numeric;
    field.hasPoint = hasPoint;
    field.decimals = decimals;
    field.keptShape = keptShape(width, decimals, hasPoint);
    field.length = std::size_t(width);  // read back as the int it was
    char* const end = writeNumericField(out.data() + start, value, field);
    out.resize(std::size_t(end - out.data()));
}

}  // namespace

std::string formatNumericField(float value, int width, int decimals, bool hasPoint) {
    std::string out;
    appendNumericField(out, value, width, decimals, hasPoint);
    return out;
}

void UsingValue::own(std::string_view v) {
    isText_ = true;
    size_ = v.size();
    owned_ = std::make_unique<char[]>(std::max<std::size_t>(size_, 1));
    if (size_ != 0) std::memcpy(owned_.get(), v.data(), size_);
    data_ = owned_.get();
}

UsingValue& UsingValue::assignOwned(const UsingValue& other) {
    if (this != &other) *this = UsingValue(other);
    return *this;
}

namespace {

// The characters that may begin a field; every other one is a literal.
constexpr std::array<bool, 256> mayBeginField = [] {
    std::array<bool, 256> table{};
    table['#'] = table['.'] = table['\\'] = true;
    return table;
}();

Field numericField(std::size_t literal) {
    Field f;
    f.kind = Field::numeric;
    f.literal = literal;
    return f;
}

// Finds the next field at or after `pos`; its literal is counted from `pos`. With no field left
// the literal is the rest of the text.
Field nextField(std::string_view t, std::size_t pos) {
    for (std::size_t i = pos; i < t.size(); ++i) {
        const char c = t[i];
        if (!mayBeginField[static_cast<unsigned char>(c)]) continue;
        const bool pointStartsField = c == '.' && i + 1 < t.size() && t[i + 1] == '#';
        if (c == '#' || pointStartsField) {
            Field f = numericField(i - pos);
            std::size_t j = i;
            while (j < t.size()) {
                if (t[j] == '#') {
                    if (f.hasPoint) ++f.decimals;
                } else if (t[j] == '.' && !f.hasPoint && j + 1 < t.size() && t[j + 1] == '#') {
                    f.hasPoint = true;
                } else {
                    break;
                }
                ++j;
            }
            f.length = j - i;
            return f;
        }
        if (c == '\\') {
            std::size_t j = i + 1;
            while (j < t.size() && t[j] == ' ')
                ++j;
            if (j < t.size() && t[j] == '\\') {
                Field f;
                f.kind = Field::text;
                f.literal = i - pos;
                f.length = j - i + 1;
                return f;
            }
        }
    }
    Field rest;
    rest.literal = t.size() - std::min(pos, t.size());
    return rest;
}

constexpr std::size_t copyChunk = UsingTemplate::copyChunk;

// A literal run: most are shorter than a chunk, so the first chunk is copied without a test
// (the room and the template's blanks have a chunk past every run).
[[gnu::always_inline]] inline void copyLiteral(char* to, const char* from, std::size_t count) {
    std::memcpy(to, from, copyChunk);
    if (count <= copyChunk) [[likely]]
        return;
    for (std::size_t i = copyChunk; i < count; i += copyChunk)
        std::memcpy(to + i, from + i, copyChunk);
}

// Top bits set in the bytes of a word that are below 32 (exact for whether there is one).
constexpr std::uint64_t below32(std::uint64_t w) {
    return (w - 0x2020202020202020u) & ~w & 0x8080808080808080u;
}
constexpr std::uint32_t below32(std::uint32_t w) {
    return (w - 0x20202020u) & ~w & 0x80808080u;
}

#if defined(__SSE2__)
// A text value of 16 bytes or more copied 16 at a time (the last 16 overlapping); non-zero when
// a byte is below 32. The bytes' unsigned minimum is kept across the chunks and tested once: a
// byte is below 32 where its maximum with 31 is 31.
[[gnu::always_inline]] inline std::uint64_t copyWideTextFlagged(char* to, const char* from,
                                                                std::size_t count) {
    const auto copy16 = [&](std::size_t at) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), w);
        return w;
    };
    __m128i least = copy16(count - 16);
    for (std::size_t i = 0; i + 16 < count; i += 16)
        least = _mm_min_epu8(least, copy16(i));
    const __m128i under32 = _mm_set1_epi8(31);
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(least, under32), under32)));
}
#endif

// Copies the `count` bytes of a text value, which may end anywhere (no read past it), in
// overlapping words; returns non-zero when one of them is below 32.
[[gnu::always_inline]] inline std::uint64_t copyTextFlagged(char* to, const char* from,
                                                            std::size_t count) {
#if defined(__SSE2__)
    if (count >= 16) return copyWideTextFlagged(to, from, count);
#endif
    std::uint64_t flagged = 0;
    if (count >= 8) {
        std::uint64_t w;
        for (std::size_t i = 0; i + 8 < count; i += 8) {
            std::memcpy(&w, from + i, 8);
            std::memcpy(to + i, &w, 8);
            flagged |= below32(w);
        }
        std::memcpy(&w, from + count - 8, 8);
        std::memcpy(to + count - 8, &w, 8);
        flagged |= below32(w);
    } else if (count >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + count - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + count - 4, &b, 4);
        flagged = below32(a) | below32(b);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            to[i] = from[i];
            flagged |= static_cast<unsigned char>(from[i]) < 32;
        }
    }
    return flagged;
}

// A template's parsed form kept by where its characters lie: the programs fill the same few
// templates line after line. Entries are taken only for the same characters, so a template held
// in a buffer that is later reused for other text is parsed again.
using KeptTemplate = std::pair<const char*, UsingTemplate>;

[[gnu::noinline]] const UsingTemplate& parseInto(KeptTemplate& kept, std::string_view tmpl) {
    kept.first = tmpl.data();
    kept.second = parseUsing(tmpl);
    return kept.second;
}

[[gnu::always_inline]] inline const UsingTemplate& parsedTemplate(std::string_view tmpl) {
    constexpr std::size_t slots = 256;
    thread_local std::array<KeptTemplate, slots> cache{};
    const auto where = reinterpret_cast<std::uintptr_t>(tmpl.data());
    KeptTemplate& kept = cache[((where >> 3) ^ (where >> 11) ^ tmpl.size()) % slots];
    if (kept.first == tmpl.data() && kept.second.characters() == tmpl) return kept.second;
    return parseInto(kept, tmpl);
}

}  // namespace

UsingTemplate parseUsing(std::string_view tmpl) {
    UsingTemplate parsed;
    parsed.text_.assign(tmpl);
    parsed.text_.append(copyChunk, ' ');
    parsed.fields_.clear();
    for (std::size_t pos = 0;;) {
        Field f = nextField(tmpl, pos);
        if (f.kind == Field::numeric)
            f.keptShape = keptShape(int(f.length), f.decimals, f.hasPoint);
        parsed.fields_.push_back(f);
        if (f.kind == Field::none) break;
        pos += f.literal + f.length;
    }
    // The field characters are no control bytes: the whole template tells.
    parsed.plainLiterals_ = !hasControlByte(tmpl);
    parsed.fieldCount_ = parsed.fields_.size() - 1;
    parsed.room_ = usingRoom(parsed, parsed.fields().size());
    return parsed;
}

UsingWritten writeUsing(char* p, const UsingTemplate& tmpl, const UsingValue* values,
                        std::size_t count) {
    const std::span<const Field> parsedFields = tmpl.fields();
    const Field* f = parsedFields.data();
    // After the last value, the literal before the next field (or the rest of the template).
    const Field* const last = f + std::min(count, parsedFields.size());
    const char* source = tmpl.padded();
    // Where the line is looked through for a control byte at the end, when a literal may hold
    // one (else null): one value kept across the loop for the template and the line's start.
    const char* const checkFrom = tmpl.plainLiterals() ? nullptr : p;
    static constexpr char blanks[copyChunk + 1] = "                ";
    std::uint64_t flagged = 0;  // a text value's byte below 32
    for (; f != last; ++f, ++values) {
        // In locals: a store to the line, which may alias anything, would have them read again.
        const std::size_t literal = f->literal, length = f->length;
        copyLiteral(p, source, literal);
        p += literal;
        source += literal + length;
        if (f->kind == Field::numeric) {
            p = writeNumericField(p, values->numberOrZero(), *f);
            continue;
        }
        // Cut to the field, or filled with blanks.
        std::size_t shown;
        if (values->isText()) {
            const std::string_view text = values->text();
            shown = std::min(text.size(), length);
            flagged |= copyTextFlagged(p, text.data(), shown);
        } else {
            // Rare (a number given to a text field): by a call, so the loop keeps its state in
            // registers.
            char digits[16];
            const std::size_t size =
                std::size_t(writeNumberText(digits, values->number()) - digits);
            shown = std::min(size, length);
            std::memcpy(p, digits, shown);
        }
        for (std::size_t i = shown; i < length; i += copyChunk)
            std::memcpy(p + i, blanks, copyChunk);
        p += length;
    }
    copyLiteral(p, source, f->literal);
    p += f->literal;
    if (checkFrom != nullptr) [[unlikely]]
        return {p, hasControlByte(std::string_view(checkFrom, std::size_t(p - checkFrom)))};
    return {p, flagged != 0};
}

bool appendUsing(std::string& out, const UsingTemplate& tmpl, const UsingValue* values,
                 std::size_t count) {
    // Written into room for the longest line the fields can make, then appended at once.
    const std::size_t room = usingRoom(tmpl, count);
    thread_local std::array<char, 1024> scratch;
    std::string large;
    char* const begin =
        room <= scratch.size() ? scratch.data() : (large.resize(room), large.data());
    const UsingWritten written = writeUsing(begin, tmpl, values, count);
    out.append(begin, std::size_t(written.end - begin));
    return written.control;
}

const UsingTemplate& usingTemplateOf(std::string_view tmpl) {
    return parsedTemplate(tmpl);
}

bool appendUsing(std::string& out, std::string_view tmpl, const UsingValue* values,
                 std::size_t count) {
    return appendUsing(out, parsedTemplate(tmpl), values, count);
}

std::string formatUsing(std::string_view tmpl, const UsingValue* values, std::size_t count) {
    std::string out;
    out.reserve(tmpl.size() + 8);
    appendUsing(out, tmpl, values, count);
    return out;
}

std::string formatUsing(std::string_view tmpl, std::initializer_list<UsingValue> values) {
    return formatUsing(tmpl, values.begin(), values.size());
}

}  // namespace console
