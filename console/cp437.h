#pragma once
// Code page 437: the glyph of every byte of the screen's character set, and back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The Unicode code point shown for a code-page-437 byte (0 is shown as a blank).
char32_t cp437ToUnicode(std::uint8_t byte);
// A printable ASCII character that looks like the byte's glyph, for terminals that cannot show
// the glyph itself: letters without their accents, '+' '-' '|' for box lines, '#' for blocks.
char cp437ToAscii(std::uint8_t byte);
// The byte for a Unicode code point, when code page 437 has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

std::string cp437ToUtf8(std::string_view bytes);
// The same, appended to `out`.
void appendCp437AsUtf8(std::string& out, std::string_view bytes);
// Whether every byte is printable ASCII (32..126), which code page 437 and UTF-8 share.
bool isPlainAscii(std::string_view bytes);
// Whether a byte is a control code: below 32.
constexpr bool isControlByte(unsigned char b) {
    return b < 32;
}
// Whether any byte is a control code.
bool hasControlByte(std::string_view bytes);
// Converts UTF-8 text to code page 437; characters it lacks become '?'.
std::string utf8ToCp437(std::string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace console
