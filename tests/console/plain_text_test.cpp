// Text for places that cannot take any byte: stderr lines that carry data items, and the ASCII
// look-alikes of the screen's glyphs for terminals without them.
#include <gtest/gtest.h>

#include <string>

#include "console/basic_error.h"
#include "console/console.h"
#include "console/cp437.h"
#include "tests/support/test_console.h"

namespace {

TEST(StderrLines, ItemsAreEscapedAndCut) {
    struct Case {
        std::string item;
        std::string shown;
    };
    const Case cases[] = {
        {"40", "40"},
        {"", ""},
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {"A\r\nB\t", "A\\x0d\\x0aB\\x09"},
        {"\x7f\x80\xff", "\\x7f\\x80\\xff"},  // DEL and bytes of code page 437 above 127
        {"C:\\X", "C:\\x5cX"},                // a backslash cannot pass for an escape
        {std::string(60, 'A'), std::string(60, 'A')},
        {std::string(61, 'A'), std::string(60, 'A') + "..."},
        {std::string(1 << 20, 'A'), std::string(60, 'A') + "..."},
        // An escape is never cut in two: it goes whole or not at all.
        {std::string(58, 'A') + "\x1b", std::string(58, 'A') + "..."},
        {std::string(56, 'A') + "\x1b", std::string(56, 'A') + "\\x1b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, console::shownItem(c.item)) << c.shown;
}

TEST(StderrLines, AMessageIsOneLineOfPrintableText) {
    struct Case {
        std::string message;
        std::string line;
    };
    const Case cases[] = {
        {"VITA1.EXE: error 53 (file not found) opening M1",
         "VITA1.EXE: error 53 (file not found) opening M1"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"\x1b[31mred", "\\x1b[31mred"},
        // Printable UTF-8 (a path, a name) stays; C1 controls and broken sequences do not.
        {"/home/jos\xc3\xa9/LPT1.PRN", "/home/jos\xc3\xa9/LPT1.PRN"},
        {"\xe2\x96\x88 block", "\xe2\x96\x88 block"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"\xc3", "\\xc3"},
        {"\xc0\xaf", "\\xc0\\xaf"},           // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, console::oneLine(c.message)) << c.line;
}

TEST(StderrLines, FailWritesOneEscapedLine) {
    auto c = fixtures::testConsole("VITA1.EXE");
    try {
        c->fail("reading HDATA: not a number: " +
                console::shownItem("\x1b[2J" + std::string(1000, '9')) + "\nsecond line");
    } catch (const console::ProgramEnd& end) {
        EXPECT_EQ(2, end.status);
    }
    ASSERT_EQ(1u, c->messages().size());
    EXPECT_EQ("VITA1.EXE: reading HDATA: not a number: \\x1b[2J" + std::string(53, '9') +
                  "...\\x0asecond line",
              c->messages()[0]);
}

TEST(CodePage437, AsciiLookAlikesForTerminalsWithoutTheGlyphs) {
    for (int b = 0; b < 256; ++b) {
        const char a = console::cp437ToAscii(std::uint8_t(b));
        EXPECT_TRUE(a >= 32 && a < 127) << b;
        if (b >= 32 && b < 127) {
            EXPECT_EQ(char(b), a) << b;
        }
    }
    struct Case {
        char32_t glyph;
        char ascii;
    };
    const Case cases[] = {
        {U'\u2588', '#'}, {U'\u2591', '.'}, {U'\u2592', ':'}, {U'\u2593', '#'}, {U'\u2584', '_'},
        {U'\u2580', '"'}, {U'\u258C', '['}, {U'\u2590', ']'}, {U'\u2500', '-'}, {U'\u2502', '|'},
        {U'\u250C', '+'}, {U'\u2518', '+'}, {U'\u2550', '='}, {U'\u2551', '|'}, {U'\u2554', '+'},
        {U'\u256C', '+'}, {U'\u2191', '^'}, {U'\u2193', 'v'}, {U'\u2192', '>'}, {U'\u2190', '<'},
        {U'\u25BA', '>'}, {U'\u25C4', '<'}, {U'\u25B2', '^'}, {U'\u25BC', 'v'}, {U'\u00E9', 'e'},
        {U'\u00C7', 'C'}, {U'\u00F1', 'n'}, {U'\u00DC', 'U'}, {U'\u00B0', 'o'}, {U'\u00B1', '+'},
        {U'\u00A0', ' '}, {U'\u263A', 'o'},
    };
    for (const auto& c : cases) {
        const auto byte = console::unicodeToCp437(c.glyph);
        ASSERT_TRUE(byte) << std::uint32_t(c.glyph);
        EXPECT_EQ(c.ascii, console::cp437ToAscii(*byte)) << std::hex << std::uint32_t(c.glyph);
    }
}

}  // namespace
