#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace console {

namespace {

constexpr std::array<char32_t, 256> table = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// Look-alikes of bytes 0-31 and 127-255; bytes 32-126 are ASCII already.
constexpr std::string_view asciiLow = " oo****ooooMFdd*><|!PS-|^v><L-^v";
constexpr std::string_view asciiHigh =
    "^"                                 // 127 house
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 128-159 letters and currency
    "aiounNao?--//!<>"                  // 160-175
    ".:#|++++++|+++++"                  // 176-191 shades, single and double lines
    "++++-++++++++=++"                  // 192-207
    "+++++++++++#_[]\""                 // 208-223 lines and blocks
    "aBGpSsutFOOd8fen"                  // 224-239 Greek and mathematics
    "=+><()/~o..vn2# ";                 // 240-255
static_assert(asciiLow.size() == 32 && asciiHigh.size() == 129);

const std::unordered_map<char32_t, std::uint8_t>& reverseTable() {
    static const auto map = [] {
        std::unordered_map<char32_t, std::uint8_t> m;
        for (int b = 255; b >= 1; --b)
            m[table[std::size_t(b)]] = std::uint8_t(b);
        m[U' '] = 32;
        return m;
    }();
    return map;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) {
    return table[byte];
}

char cp437ToAscii(std::uint8_t byte) {
    if (byte < 32) return asciiLow[byte];
    if (byte < 127) return char(byte);
    return asciiHigh[std::size_t(byte - 127)];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
    const auto& m = reverseTable();
    const auto it = m.find(codePoint);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ull;
// The high bit of every byte; the vector path does without it.
[[maybe_unused]] constexpr std::uint64_t highs = 0x8080808080808080ull;
// Per byte of a word, the high bit set where the byte is below 32, or above 126 (borrows and
// carries reach the next byte only from a byte that is itself flagged).
constexpr std::uint64_t below32(std::uint64_t w) {
    return (w - 32 * ones) & ~w;
}
constexpr std::uint64_t above126(std::uint64_t w) {
    return w | (w + ones);
}

#if defined(__SSE2__)
// Per byte of sixteen, all ones where the byte is at most `most` or at least `least`
// (unsigned): a byte equals its minimum with `most` only when it is not above it.
inline __m128i atMost(__m128i v, char most) {
    return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(most)), v);
}
inline __m128i atLeast(__m128i v, char least) {
    return _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(least)), v);
}
inline __m128i load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i load8(const char* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline __m128i load4(const char* p) {
    std::int32_t four = 0;
    std::memcpy(&four, p, sizeof four);
    return _mm_cvtsi32_si128(four);
}

// The smallest and the largest byte in each of sixteen lanes over a text of four bytes or more:
// blocks of sixteen with the last one overlapping; a shorter text as its first and last eight or
// four bytes, repeated to fill the lanes. Only the extremes are tested, once, at the end.
struct Extremes {
    __m128i lowest;
    __m128i highest;
};
inline Extremes extremesOf(std::string_view bytes) {
    const char* const p = bytes.data();
    const std::size_t n = bytes.size();
    if (n < 16) {
        __m128i v = n >= 8 ? _mm_unpacklo_epi64(load8(p), load8(p + n - 8))
                           : _mm_unpacklo_epi32(load4(p), load4(p + n - 4));
        if (n < 8) v = _mm_unpacklo_epi64(v, v);
        return {v, v};
    }
    Extremes e{load16(p), load16(p)};
    std::size_t i = 16;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = load16(p + i);
        e.lowest = _mm_min_epu8(e.lowest, v);
        e.highest = _mm_max_epu8(e.highest, v);
    }
    if (i < n) {
        const __m128i v = load16(p + n - 16);
        e.lowest = _mm_min_epu8(e.lowest, v);
        e.highest = _mm_max_epu8(e.highest, v);
    }
    return e;
}
#endif

// Whether no byte is flagged: with the vector instructions, `lanes` flags the extremes of a
// text of four bytes or more; without them, eight bytes at a time, where `word` flags a byte by
// its high bit. `byte` flags one byte of a short text.
template <class Lanes, class Word, class Byte>
bool noByteFlagged(std::string_view bytes, [[maybe_unused]] Lanes lanes, [[maybe_unused]] Word word,
                   Byte byte) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (bytes.size() >= 4) return _mm_movemask_epi8(lanes(extremesOf(bytes))) == 0;
#else
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, sizeof w);
        if (word(w) & highs) return false;
    }
    if (i < bytes.size() && bytes.size() >= 8) {  // the last eight bytes, overlapping
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + bytes.size() - 8, sizeof w);
        return !(word(w) & highs);
    }
#endif
    for (; i < bytes.size(); ++i)
        if (byte(static_cast<std::uint8_t>(bytes[i]))) return false;
    return true;
}

}  // namespace

bool isPlainAscii(std::string_view bytes) {
    return noByteFlagged(
        bytes,
        [](auto e) {
#if defined(__SSE2__)
            return _mm_or_si128(atMost(e.lowest, 31), atLeast(e.highest, 127));
#else
            return e;
#endif
        },
        [](std::uint64_t w) { return below32(w) | above126(w); },
        [](std::uint8_t b) { return b < 32 || b >= 127; });
}

bool hasControlByte(std::string_view bytes) {
    return !noByteFlagged(
        bytes,
        [](auto e) {
#if defined(__SSE2__)
            return atMost(e.lowest, 31);
#else
            return e;
#endif
        },
        [](std::uint64_t w) { return below32(w); },
        [](std::uint8_t b) { return isControlByte(b); });
}

void appendCp437AsUtf8(std::string& out, std::string_view bytes) {
    if (isPlainAscii(bytes)) {
        out += bytes;
        return;
    }
    out.reserve(out.size() + bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 32 && b < 127) {
            out += c;
        } else {
            appendUtf8(out, table[b]);
        }
    }
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    appendCp437AsUtf8(out, bytes);
    return out;
}

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        char32_t cp = 0;
        int extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
            cp = (cp << 6) | (static_cast<std::uint8_t>(text[i]) & 0x3F);
        }
        if (cp < 0x80) {
            out += char(cp);
        } else {
            const auto mapped = unicodeToCp437(cp);
            out += mapped ? char(*mapped) : '?';
        }
    }
    return out;
}

}  // namespace console
