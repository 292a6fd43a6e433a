// The 80x25 cell model: printing rules, scrolling, colours, reading back, the transcript.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace {

using console::Attribute;
using console::Screen;

std::string rowText(const Screen& s, int row) {
    std::string t = s.rowBytes(row);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

TEST(Screen, TextThatDoesNotFitStartsOnTheNextRow) {
    Screen s;
    s.locate(1, 5);
    s.printLine(std::string(76, 'a'));  // fits exactly in columns 5-80
    EXPECT_EQ(std::string(4, ' ') + std::string(76, 'a'), s.rowBytes(1));
    EXPECT_EQ(2, s.cursorRow());
    s.clear();
    s.locate(1, 5);
    s.printLine(std::string(77, 'b'));  // does not fit: row 2, column 1
    EXPECT_EQ("", rowText(s, 1));
    EXPECT_EQ(std::string(77, 'b'), rowText(s, 2));
    s.clear();
    s.locate(1, 5);
    s.printLine(std::string(103, 'c'));  // runs on into row 3
    EXPECT_EQ(std::string(80, 'c'), s.rowBytes(2));
    EXPECT_EQ(std::string(23, 'c'), rowText(s, 3));
    EXPECT_EQ(4, s.cursorRow());
}

TEST(Screen, AFullRowFollowedByANewLineTakesOneRow) {
    Screen s;
    s.locate(22, 1);
    s.printLine(std::string(80, 'x'));
    s.print("next");
    EXPECT_EQ("next", rowText(s, 23));
}

TEST(Screen, NewLineOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
    Screen s;
    s.locate(25, 1);
    s.print("status");
    s.locate(1, 1);
    for (int i = 1; i <= 24; ++i)
        s.printLine("line " + std::to_string(i));
    EXPECT_EQ("line 2", rowText(s, 1));
    EXPECT_EQ("line 24", rowText(s, 23));
    EXPECT_EQ("", rowText(s, 24));
    EXPECT_EQ("status", rowText(s, 25));
    EXPECT_EQ(24, s.cursorRow());
}

TEST(Screen, ColoursBlinkAndReadingBack) {
    Screen s;
    s.color(0, 7);
    s.locate(3, 10);
    s.print("AB");
    s.color(16, 7);
    s.put(219);
    s.color(7, 0);
    EXPECT_EQ('A', s.charAt(3, 10));
    EXPECT_EQ(219, s.charAt(3, 12));
    EXPECT_EQ(0, Attribute::foreground(s.cell(3, 10).attr));
    EXPECT_EQ(7, Attribute::background(s.cell(3, 10).attr));
    EXPECT_FALSE(Attribute::blink(s.cell(3, 10).attr));
    EXPECT_TRUE(Attribute::blink(s.cell(3, 12).attr));
    EXPECT_EQ(0, Attribute::foreground(s.cell(3, 12).attr));
    EXPECT_EQ(31 & 15, Attribute::foreground(Attribute::make(31, 0)));
    EXPECT_EQ("         AB\u2588", console::cp437ToUtf8(s.rowBytes(3)).substr(0, 14));
}

TEST(Screen, ToStringShowsTheGlyphsOfCodePage437) {
    Screen s;
    s.print(std::string("\x03\x18\x19\xdb\xec\xf7", 6));
    EXPECT_EQ("\u2665\u2191\u2193\u2588\u221e\u2248",
              s.toString().substr(0, s.toString().find('\n')));
}

TEST(Screen, KeyLineOnRow25) {
    Screen s;
    s.setKeyLabel(1, "LIST");
    s.setKeyLineVisible(true);
    EXPECT_EQ(0u, s.rowBytes(25).find("1LIST   2"));
    s.setKeyLineVisible(false);
    EXPECT_EQ(std::string(80, ' '), s.rowBytes(25));
}

TEST(Screen, TranscriptGetsEachRowWhenTheCursorLeavesIt) {
    Screen s;
    std::vector<std::string> rows;
    s.setRowSink([&](const std::string& r) { rows.push_back(r); });
    s.locate(5, 15);
    s.printLine("TITLE");
    s.printLine("");
    s.locate(10, 1);
    s.print("partial");
    s.setTranscriptMuted(true);
    s.locate(1, 62);
    s.print("*");
    s.locate(2, 62);
    s.setTranscriptMuted(false);
    s.locate(12, 1);
    s.print("end");
    s.flushTranscript();
    EXPECT_EQ((std::vector<std::string>{"              TITLE", "", "partial", "end"}), rows);
}

// A row goes to the transcript up to its last character that is not blank, whatever wrote it
// last: a shorter text over a longer one, a scroll, a clear, a character put alone.
TEST(Screen, TranscriptRowsEndAtTheirLastCharacter) {
    Screen s;
    std::vector<std::string> rows;
    s.setRowSink([&](const std::string& r) { rows.push_back(r); });
    // The batch run's sink, which is handed each row in place, gets the same rows.
    struct Collect : Screen::TranscriptSink {
        std::vector<std::string> rows;
        void takeRow(std::string_view row) override { rows.emplace_back(row); }
    } viewed;
    s.setTranscriptSink(&viewed);
    s.locate(3, 1);
    s.printLine("A LONGER LINE OF TEXT");
    s.locate(3, 1);
    s.printLine("SHORT");
    s.locate(3, 79);
    s.put('Z');
    s.locate(4, 1);
    s.print("   ");
    s.newLine();
    s.clear();
    s.locate(3, 1);
    s.print("AFTER CLEAR");
    s.newLine();
    for (int i = 0; i < 30; ++i)
        s.printLine(std::string(std::size_t(30 - i), char('a' + i % 26)));
    s.locate(24, 1);
    s.print("LAST");
    s.flushTranscript();
    std::vector<std::string> expected = {"A LONGER LINE OF TEXT", "SHORTGER LINE OF TEXT",
                                         "SHORTGER LINE OF TEXT" + std::string(57, ' ') + "Z", "",
                                         "AFTER CLEAR"};
    for (int i = 0; i < 30; ++i)
        expected.push_back(std::string(std::size_t(30 - i), char('a' + i % 26)));
    expected.push_back("LAST");
    EXPECT_EQ(expected, rows);
    EXPECT_EQ(expected, viewed.rows);
    s.setKeyLineVisible(true);
    s.setKeyLabel(10, "END");
    EXPECT_EQ(80u, s.rowBytes(25).size());
    EXPECT_EQ("10END   ", s.rowBytes(25).substr(72));
}

// A scroll, a clear or a hidden key line blanks a row in the colour of that moment without
// writing its cells: every later write and every reading back sees those blanks in that colour,
// also in the gap left before a text printed further along the row.
TEST(Screen, BlankedRowsKeepTheirColourUnderLaterWrites) {
    const std::uint8_t a = Attribute::make(14, 1), b = Attribute::make(1, 2), c = 0x07;
    struct Case {
        const char* what;
        void (*act)(Screen&);
        int row;
        std::string bytes;  // the row, 80 bytes
        std::string attrs;  // per cell: 'a', 'b' or 'c' for the three colours
    };
    const auto until = [](std::string text, std::size_t width, char with) {
        text.resize(width, with);
        return text;
    };
    const Case cases[] = {
        {"scrolled, then nothing", [](Screen&) {}, 24, std::string(80, ' '), std::string(80, 'a')},
        {"print after a gap",
         [](Screen& s) {
             s.locate(24, 10);
             s.print("xy");
         },
         24, until(std::string(9, ' ') + "xy", 80, ' '),
         until(std::string(9, 'a') + "bb", 80, 'a')},
        {"put after a gap, then print before it",
         [](Screen& s) {
             s.locate(24, 40);
             s.put('z');
             s.locate(24, 3);
             s.print("w");
         },
         24, until("  w" + std::string(36, ' ') + "z", 80, ' '),
         until("aab" + std::string(36, 'a') + "b", 80, 'a')},
        {"a text running on into the blanked row",
         [](Screen& s) {
             s.locate(23, 1);
             s.print(std::string(80, 'p') + "r");
         },
         24, until("r", 80, ' '), until("b", 80, 'a')},
        {"a line printed at its last column",
         [](Screen& s) {
             s.locate(24, 80);
             s.put('e');
         },
         24, std::string(79, ' ') + "e", std::string(79, 'a') + "b"},
        {"cleared",
         [](Screen& s) {
             s.color(7, 0);
             s.clear();
             s.color(1, 2);
             s.locate(5, 6);
             s.print("k");
         },
         5, until("     k", 80, ' '), until("cccccb", 80, 'c')},
        {"key line hidden",
         [](Screen& s) {
             s.setKeyLineVisible(true);
             s.setKeyLineVisible(false);
             s.locate(25, 2);
             s.put('v');
         },
         25, until(" v", 80, ' '), until("bb", 80, 'b')},
    };
    for (const Case& k : cases) {
        Screen s;
        s.color(14, 1);
        s.locate(24, 1);
        s.printLine("first");  // row 24 scrolls up and comes back blank in colour a
        s.color(1, 2);
        k.act(s);
        EXPECT_EQ(k.bytes, s.rowBytes(k.row)) << k.what;
        for (int col = 1; col <= Screen::columns; ++col) {
            const char which = k.attrs[std::size_t(col - 1)];
            const std::uint8_t expected = which == 'a' ? a : which == 'b' ? b : c;
            ASSERT_EQ((console::Cell{std::uint8_t(k.bytes[std::size_t(col - 1)]), expected}),
                      s.cell(k.row, col))
                << k.what << " column " << col;
            ASSERT_EQ(std::uint8_t(k.bytes[std::size_t(col - 1)]), s.charAt(k.row, col));
        }
        EXPECT_EQ(rowText(s, k.row), [&] {
            const std::string all = s.toString();
            std::size_t from = 0;
            for (int r = 1; r < k.row; ++r)
                from = all.find('\n', from) + 1;
            return all.substr(from, all.find('\n', from) - from);
        }()) << k.what;
    }
}

// A line printed on a blank row from its first column, the batch log's way, shows and goes to
// the transcript the same as one put together from pieces.
TEST(Screen, ALineOnABlankRowIsShownAndTranscribedAsPrintedInPieces) {
    const std::vector<std::string> lines = {
        "TRAILING BLANKS  ", std::string(80, 'w'), std::string(81, 'x'), "   ", "AFTER",
        "\xdb\xb0 BOX"};
    Screen whole, pieces;
    std::vector<std::string> wholeRows, pieceRows;
    whole.setRowSink([&](const std::string& r) { wholeRows.push_back(r); });
    pieces.setRowSink([&](const std::string& r) { pieceRows.push_back(r); });
    for (Screen* s : {&whole, &pieces}) {
        s->color(14, 1);
        s->locate(22, 1);
    }
    for (const std::string& line : lines) {
        whole.printLine(line);
        for (char c : line)
            pieces.put(std::uint8_t(c));
        pieces.newLine();
    }
    EXPECT_EQ(pieceRows, wholeRows);
    EXPECT_EQ((std::vector<std::string>{"TRAILING BLANKS", std::string(80, 'w'),
                                        std::string(80, 'x'), "x", "", "AFTER", "\xdb\xb0 BOX"}),
              wholeRows);
    for (int r = 1; r <= Screen::rows; ++r) {
        EXPECT_EQ(pieces.rowBytes(r), whole.rowBytes(r)) << r;
        for (int c = 1; c <= Screen::columns; ++c)
            ASSERT_EQ(pieces.cell(r, c), whole.cell(r, c)) << r << " " << c;
    }
    EXPECT_EQ(pieces.cursorRow(), whole.cursorRow());
    EXPECT_EQ(pieces.cursorColumn(), whole.cursorColumn());
}

// A sink that gathers lines the way the batch log does: it lends the screen a small room and,
// when a row comes to it instead, hands the room on first, so the order of the rows shows.
struct GatheringSink : Screen::TranscriptSink {
    explicit GatheringSink(std::size_t roomBytes) : buffer(roomBytes) { lend(); }
    void lend() { room = {buffer.data(), buffer.data() + buffer.size()}; }
    void handOn() {
        log.append(buffer.data(), std::size_t(room.next - buffer.data()));
        lend();
    }
    void takeRow(std::string_view row) override {
        taken.emplace_back(row);
        roomLeft.push_back(room.end - room.next);
        handOn();
        log += console::cp437ToUtf8(row) + '\n';
    }
    std::vector<char> buffer;
    std::string log;
    std::vector<std::string> taken;
    std::vector<std::ptrdiff_t> roomLeft;
};

// Every length of a line, with a byte that is not plain ASCII at each place of it or none:
// the cells show the line and keep the attributes beyond it, the log gets the line without its
// trailing blanks, plain lines through the lent room and the others through takeRow.
TEST(Screen, ALinePrintedWholeGoesToTheCellsAndTheLogAsIs) {
    Screen s;
    GatheringSink sink(4096);
    s.setTranscriptSink(&sink);
    s.locate(24, 1);
    // Each line in one of two colours: the blank cells beyond it keep the other one, which the
    // scroll after the line before gave them.
    const std::uint8_t colours[2] = {Attribute::make(14, 1), Attribute::make(1, 2)};
    std::uint8_t blankAttr = 0x07;
    int lines = 0;
    std::string expectedLog;
    std::vector<std::string> expectedTaken;
    for (std::size_t length = 1; length <= Screen::columns; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const int byte : {0x00, 0x1f, 0x7f, 0x80, 0xdb, 0xff, 0x20}) {
                if (at == length && byte != 0x20) continue;
                std::string line(length, char('a' + length % 26));
                if (at < length) line[at] = char(byte);
                if (length > 2) line[length - 2] = ' ';  // trailing blanks when the byte is one
                const std::uint8_t lineAttr = colours[lines++ % 2];
                s.color(Attribute::foreground(lineAttr), Attribute::background(lineAttr));
                s.printLine(line);
                const std::string shown = s.rowBytes(23);
                ASSERT_EQ(line + std::string(Screen::columns - length, ' '), shown)
                    << length << " " << at << " " << byte;
                for (int c = 1; c <= Screen::columns; ++c)
                    ASSERT_EQ(std::size_t(c) <= length ? lineAttr : blankAttr, s.cell(23, c).attr)
                        << length << " " << at << " " << byte << " " << c;
                std::string row = line;
                while (!row.empty() && row.back() == ' ')
                    row.pop_back();
                expectedLog += console::cp437ToUtf8(row) + '\n';
                if (!console::isPlainAscii(row)) expectedTaken.push_back(row);
                blankAttr = lineAttr;
            }
        }
    }
    sink.handOn();
    std::vector<std::string> takenNotPlain;
    for (std::size_t i = 0; i < sink.taken.size(); ++i) {
        if (!console::isPlainAscii(sink.taken[i])) {
            takenNotPlain.push_back(sink.taken[i]);
        } else {
            EXPECT_LT(sink.roomLeft[i], Screen::roomPerRow) << sink.taken[i];
        }
    }
    EXPECT_EQ(expectedTaken, takenNotPlain);
    const auto differ =
        std::mismatch(expectedLog.begin(), expectedLog.end(), sink.log.begin(), sink.log.end());
    const auto at = std::size_t(differ.first - expectedLog.begin());
    EXPECT_EQ(expectedLog.size(), sink.log.size());
    EXPECT_EQ(expectedLog.substr(at, 80), sink.log.substr(std::min(at, sink.log.size()), 80))
        << "at byte " << at;
}

// Every count of trailing blanks after every length of text, up to whole rows of blanks: the
// log gets the text without them and the cells keep them.
TEST(Screen, TrailingBlanksOfEveryCountAreCutFromTheLog) {
    Screen s;
    GatheringSink sink(1 << 20);
    s.setTranscriptSink(&sink);
    s.locate(24, 1);
    std::string expected;
    for (std::size_t length = 1; length <= Screen::columns; ++length) {
        for (std::size_t blanks = 0; blanks <= length; ++blanks) {
            std::string line(length - blanks, char('A' + length % 26));
            if (!line.empty()) line[0] = ' ';  // a leading blank stays
            line.append(blanks, ' ');
            s.printLine(line);
            ASSERT_EQ(line + std::string(Screen::columns - length, ' '), s.rowBytes(23))
                << length << " " << blanks;
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            expected += line + '\n';
        }
    }
    sink.handOn();
    EXPECT_TRUE(sink.taken.empty());
    EXPECT_EQ(expected, sink.log);
}

// A room too small for one more row sends the row through takeRow: rows stay in their order
// whichever way each one went, and none is written beyond the room.
TEST(Screen, ALineGoesThroughTheSinkWhenTheLentRoomIsShort) {
    Screen s;
    GatheringSink sink(200);
    s.setTranscriptSink(&sink);
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back(std::string(std::size_t(1 + i * 7 % 80), char('A' + i % 26)));
    std::string expected;
    for (const std::string& line : lines) {
        s.printLine(line);
        expected += line + '\n';
    }
    sink.handOn();
    EXPECT_EQ(expected, sink.log);
    ASSERT_FALSE(sink.taken.empty());
    for (const std::ptrdiff_t left : sink.roomLeft)
        EXPECT_LT(left, Screen::roomPerRow);
}

// A plain line with its shown length given is printed as printLine prints it: on a blank row
// or after a text on the row, with a row sink watching or not, through the lent room or, when
// it is short, through takeRow, at every length and count of trailing blanks.
TEST(Screen, APlainLineWithItsShownLengthIsPrintedAsPrintLinePrintsIt) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "row sink" : "no row sink");
        Screen line, plain;
        GatheringSink lineSink(300), plainSink(300);
        std::vector<std::string> lineRows, plainRows;
        line.setTranscriptSink(&lineSink);
        plain.setTranscriptSink(&plainSink);
        if (watched) {
            line.setRowSink([&](const std::string& r) { lineRows.push_back(r); });
            plain.setRowSink([&](const std::string& r) { plainRows.push_back(r); });
        }
        int n = 0;
        for (std::size_t length = 0; length <= Screen::columns + 1; ++length) {
            for (const std::size_t blanks : {std::size_t(0), std::size_t(1), length / 2, length}) {
                if (blanks > length) continue;
                std::string text(length - blanks, char('A' + length % 26));
                text.append(blanks, ' ');
                const bool afterText = ++n % 5 == 0;
                for (Screen* s : {&line, &plain}) {
                    s->color(n % 16, n % 8);
                    if (afterText) s->print("AT");
                }
                line.printLine(text);
                plain.printPlainLine(text, text.find_last_not_of(' ') + 1);
                for (int r = 1; r <= Screen::rows; ++r) {
                    for (int c = 1; c <= Screen::columns; ++c)
                        ASSERT_EQ(line.cell(r, c), plain.cell(r, c))
                            << length << " " << blanks << " " << r << " " << c;
                }
                ASSERT_EQ(line.cursorRow(), plain.cursorRow());
                ASSERT_EQ(line.cursorColumn(), plain.cursorColumn());
                ASSERT_EQ(line.version(), plain.version());
            }
        }
        lineSink.handOn();
        plainSink.handOn();
        EXPECT_EQ(lineSink.log, plainSink.log);
        EXPECT_EQ(lineSink.taken, plainSink.taken);
        EXPECT_EQ(lineSink.roomLeft, plainSink.roomLeft);
        EXPECT_EQ(lineRows, plainRows);
        EXPECT_FALSE(plainSink.taken.empty());  // the short room was met
    }
}

// Lengths up to 56 take every path: one to three blocks of sixteen and the overlapping last
// block, texts of 8-15 and 4-7 bytes seen as their two overlapping halves, single bytes (and,
// without vector instructions, words of eight and the overlapping last word).
TEST(CodePage437, PlainAsciiIsFoundEightBytesAtATime) {
    for (std::size_t length = 0; length <= 56; ++length) {
        ASSERT_TRUE(console::isPlainAscii(std::string(length, '~')));
        for (std::size_t at = 0; at < length; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(length, ' ');
                text[at] = char(byte);
                ASSERT_EQ(byte >= 32 && byte < 127, console::isPlainAscii(text))
                    << length << " " << at << " " << byte;
                ASSERT_EQ(byte < 32, console::hasControlByte(text))
                    << length << " " << at << " " << byte;
            }
        }
    }
    std::string converted = "ab";
    console::appendCp437AsUtf8(converted, "\x01 \xb0");
    EXPECT_EQ("ab\u263A \u2591", converted);
}

TEST(CodePage437, GlyphTableBothWays) {
    EXPECT_EQ(U'\u263A', console::cp437ToUnicode(1));
    EXPECT_EQ(U'\u2302', console::cp437ToUnicode(127));
    EXPECT_EQ(U'\u00C7', console::cp437ToUnicode(128));
    EXPECT_EQ(U'\u2591', console::cp437ToUnicode(176));
    EXPECT_EQ(U'\u00A0', console::cp437ToUnicode(255));
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(b, console::unicodeToCp437(console::cp437ToUnicode(std::uint8_t(b))).value_or(0))
            << b;
    }
    EXPECT_EQ("\x82t\x82", console::utf8ToCp437("\u00e9t\u00e9"));
    EXPECT_EQ("?", console::utf8ToCp437("\u4e2d"));
}

}  // namespace
