// The printer line model: columns, tabs, the fit rule, the automatic break, and statements
// that are sent whole or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "console/basic_error.h"
#include "console/printer.h"
#include "tests/support/fixture_tables.h"
#include "tests/support/test_console.h"

namespace {

using console::Printer;
using console::PrintLine;
using fixtures::MemoryPrinterTarget;

struct TestPrinter {
    MemoryPrinterTarget* memory;
    Printer printer;
    explicit TestPrinter(int width = 132)
        : memory(new MemoryPrinterTarget), printer(std::unique_ptr<MemoryPrinterTarget>(memory)) {
        printer.setWidth(width);
    }
    std::string send(const std::function<void(PrintLine&)>& build) {
        PrintLine line = printer.begin();
        build(line);
        printer.send(line);
        return memory->bytes;
    }
};

TEST(PrinterLine, ColumnTabs) {
    TestPrinter p;
    EXPECT_EQ("    ID\r\n", p.send([](PrintLine& l) { l.tab(5).text("ID").endLine(); }));
    TestPrinter q;
    // Past the column already: the line ends and n - 1 blanks start the next one.
    EXPECT_EQ("ABCDEF\r\n   X\r\n",
              q.send([](PrintLine& l) { l.text("ABCDEF").tab(4).text("X").endLine(); }));
    TestPrinter r;
    EXPECT_EQ("ABC\r\n", r.send([](PrintLine& l) { l.text("ABC").tab(4).endLine(); }));
}

TEST(PrinterLine, TitleTextPushesTheDateToTheNextLine) {
    TestPrinter p;
    const std::string title(77, 'T');
    const std::string bytes = p.send([&](PrintLine& l) {
        l.tab(5)
            .text("ID-1")
            .tab(25)
            .text(title)
            .tab(90)
            .text("DATE:")
            .text("12-20-2026")
            .endLine();
    });
    EXPECT_EQ("    ID-1" + std::string(16, ' ') + title + "\r\n" + std::string(89, ' ') +
                  "DATE:12-20-2026\r\n",
              bytes);
}

TEST(PrinterLine, FitRuleForTextsAndNumbers) {
    TestPrinter p(20);
    // " 12345 " (7 with its blanks) does not fit after 15 columns: a new line first.
    EXPECT_EQ(std::string(15, 'x') + "\r\n 12345 \r\n",
              p.send([](PrintLine& l) { l.text(std::string(15, 'x')).number(12345).endLine(); }));
    TestPrinter q(20);
    EXPECT_EQ(std::string(12, 'x') + " 12345 \r\n",
              q.send([](PrintLine& l) { l.text(std::string(12, 'x')).number(12345).endLine(); }));
}

TEST(PrinterLine, AutomaticBreakAfterTheLastColumnAndControlBytes) {
    TestPrinter p(10);
    EXPECT_EQ(
        "\x0c"
        "0123456789\r\nAB\r\n",
        p.send([](PrintLine& l) { l.formFeed().text("0123456789AB").endLine(); }));
    TestPrinter q(80);
    EXPECT_EQ(std::string("\x0f\0\0\r\nSAMPLE\r\n", 13), q.send([](PrintLine& l) {
        l.raw(std::string("\x0f\0\0", 3)).endLine().text("SAMPLE").endLine();
    }));
}

// A fixed text is taken without its bytes being looked at again, and is laid out as the same
// text is: the fit rule, the break after the last column, wherever the statement stands.
TEST(PrinterLine, AFixedTextIsLaidOutAsTheSameText) {
    static constexpr console::FixedText texts[] = {"", "X", "DATE:", "0123456789",
                                                   "0123456789ABCDEFGHIJ0123456789ABCDE"};
    for (const console::FixedText fixed : texts) {
        for (const int width : {10, 20, 132}) {
            for (int column = 1; column <= width + 1; ++column) {
                PrintLine asText(1, width), asFixed(1, width);
                asText.tab(column).text(fixed.text()).text("YZ");
                asFixed.tab(column).fixedText(fixed).text("YZ");
                ASSERT_EQ(asText.bytes(), asFixed.bytes())
                    << fixed.text() << " " << width << " " << column;
                ASSERT_EQ(asText.column(), asFixed.column());
            }
        }
    }
}

// A line of texts at fixed columns prints as its tabs and texts one by one, from every start
// column and at every width around its length: copied whole from column 1 within the width, and
// through the tabs (a line end, a cut tab, a break) otherwise.
TEST(PrinterLine, ATabbedLineIsLaidOutAsItsTabsAndTexts) {
    static constexpr console::TabbedText oneText[] = {{1, "ABC"}};
    static constexpr console::TabbedText touching[] = {{3, "ABCD"}, {7, "EF"}, {9, ""}, {9, "G"}};
    static constexpr console::TabbedText spread[] = {
        {16, "|      |"}, {58, "|"}, {68, "CHANCES OF DYING PER 100,000"}, {107, "|"}};
    static constexpr console::TabbedLine lines[] = {{oneText}, {touching}, {spread}};
    const std::string laidOut[] = {"ABC", "  ABCDEFG",
                                   std::string(15, ' ') + "|      |" + std::string(34, ' ') + "|" +
                                       std::string(9, ' ') + "CHANCES OF DYING PER 100,000" +
                                       std::string(11, ' ') + "|"};
    for (std::size_t n = 0; n < std::size(lines); ++n) {
        const console::TabbedLine& line = lines[n];
        ASSERT_EQ(laidOut[n], line.laidOut());
        const int length = int(line.length);
        for (const int width : {length - 1, length, length + 1, length + 2, 132}) {
            if (width < 1) continue;
            for (int column = 1; column <= width; ++column) {
                PrintLine tabbed(column, width), oneByOne(column, width);
                tabbed.tabbed(line).endLine();
                for (std::size_t i = 0; i < line.count; ++i)
                    oneByOne.tab(line.items[i].column).fixedText(line.items[i].text);
                oneByOne.endLine();
                ASSERT_EQ(oneByOne.bytes(), tabbed.bytes()) << n << " " << width << " " << column;
                ASSERT_EQ(oneByOne.column(), tabbed.column());
                PrintLine fromOne(1, width);
                fromOne.tabbed(line);
                if (length < width) {
                    ASSERT_EQ(laidOut[n], fromOne.bytes());
                }
            }
        }
    }
}

// A value kept in a slot and set again in place fills a template as a value made fresh does,
// whatever the slot held before: a number, an owned text or a viewed one.
TEST(PrinterLine, AValueSetAgainInPlaceFillsAsAFreshOne) {
    using console::UsingValue;
    const std::string owned = "OWNED TEXT";
    const std::string viewed = "VIEW";
    const auto before = [&](int held) {
        return held == 0   ? UsingValue(7.5f)
               : held == 1 ? UsingValue(owned)
                           : UsingValue::view(owned);
    };
    for (int held = 0; held < 3; ++held) {
        for (const bool toNumber : {true, false}) {
            UsingValue slot = before(held);
            if (toNumber) {
                slot.setNumber(-12.25f);
            } else {
                slot.setView(viewed);
            }
            const UsingValue fresh = toNumber ? UsingValue(-12.25f) : UsingValue::view(viewed);
            SCOPED_TRACE(std::to_string(held) + (toNumber ? " to a number" : " to a view"));
            EXPECT_EQ(fresh.isText(), slot.isText());
            EXPECT_EQ(fresh.text(), slot.text());
            EXPECT_EQ(fresh.number(), slot.number());
            for (const std::string_view tmpl : {"|\\    \\|", "|###.##|", "|&|"})
                EXPECT_EQ(console::formatUsing(tmpl, &fresh, 1),
                          console::formatUsing(tmpl, &slot, 1));
        }
    }
}

// A control byte anywhere in a text or a filled template takes no column, also where the
// line's bytes are looked at eight at a time.
TEST(PrinterLine, AControlByteAnywhereTakesNoColumn) {
    for (std::size_t length = 1; length <= 19; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char control : {'\x00', '\x0f', '\x1b', '\x1f'}) {
                std::string text(length, 'A');
                text[at] = control;
                PrintLine line(1, 132);
                line.raw(text);
                ASSERT_EQ(int(length), line.column()) << length << " " << at << " " << int(control);
                PrintLine filled(1, 132);
                filled.formatted(text + "\\  \\", {"XYZ"});
                ASSERT_EQ(int(length) + 4, filled.column()) << length << " " << at;
            }
        }
    }
    PrintLine printable(1, 132);
    printable.raw(std::string("\x20\x7f\x80\xff") + "12345678");
    EXPECT_EQ(13, printable.column());
}

TEST(PrinterLine, AFailedStatementLeavesNothingAndCanBeSentAgain) {
    TestPrinter p;
    p.send([](PrintLine& l) { l.text("FIRST").endLine(); });
    p.memory->failNextWrites = 1;
    p.memory->failWithError = console::error::outOfPaper;
    auto second = [](PrintLine& l) { l.tab(10).text("SECOND").endLine(); };
    try {
        p.send(second);
        FAIL() << "the statement should have failed";
    } catch (const console::BasicError& e) {
        EXPECT_EQ(27, e.number());
    }
    EXPECT_EQ(1, p.printer.column());
    EXPECT_EQ("FIRST\r\n         SECOND\r\n", p.send(second));
}

TEST(PrinterLine, FormattedTemplatesAndZones) {
    TestPrinter p;
    EXPECT_EQ(" 27            84 \r\n",
              p.send([](PrintLine& l) { l.number(27).zone().number(84).endLine(); }));
    TestPrinter q;
    EXPECT_EQ("|  %100000 ||\r\n",
              q.send([](PrintLine& l) { l.formatted("|  ##### ||", {100000}).endLine(); }));
}

// Whole statements, then the open one being built after them: whatever is done to the whole
// ones, the open one keeps its bytes and stays last.
TEST(StatementBytes, TheOpenStatementFollowsTheWholeOnesThroughEveryChange) {
    console::StatementBytes b;
    const auto open = [&](std::string_view text) {
        b.startOpen();
        b.append(text);
    };
    b.add("ONE|");
    open("OPEN");
    b.add("TWO|");
    EXPECT_EQ("ONE|TWO|", b.bytes());
    EXPECT_EQ("OPEN", b.open());
    b.dropLast();
    EXPECT_EQ("ONE|", b.bytes());
    EXPECT_EQ("OPEN", b.open());
    const std::string large(5000, 'L');  // makes the buffer grow with the open bytes in it
    b.add(large);
    b.add("THREE|");
    EXPECT_EQ(4u + 5000 + 6, b.bytes().size());
    EXPECT_EQ(4u + 5000, b.wholeStatementsIn(4 + 5000 + 5));
    b.dropFirst(4 + 5000);
    EXPECT_EQ("THREE|", b.bytes());
    EXPECT_EQ("OPEN", b.open());
    EXPECT_EQ(1, b.backlog().statements);
    b.append(" MORE");
    b.clear();
    EXPECT_EQ("", b.bytes());
    EXPECT_EQ("OPEN MORE", b.open());
    b.closeOpen();
    EXPECT_EQ("OPEN MORE", b.bytes());
    EXPECT_EQ("", b.open());
    EXPECT_EQ(9u, b.backlog().bytes);
    EXPECT_EQ(1, b.backlog().statements);
    // A line built in a room and copied keeps its bytes in its own buffer.
    PrintLine line(1, 132);
    line.restart(1, 132, &b);
    line.text("IN PLACE");
    const PrintLine copy = line;
    b.clear();
    b.add("SOMETHING ELSE");
    EXPECT_EQ("IN PLACE", copy.bytes());
    EXPECT_FALSE(copy.builtIn(&b));
}

TEST(PrinterTargets, FileTargetAppendsAndDeviceErrorsMap) {
    const std::string dir = fixtures::makeTempDirectory("printer");
    const std::string path = dir + "/LPT1.PRN";
    fixtures::writeFile(path, "OLD\r\n");
    {
        Printer printer(console::makePrinterTarget(path));
        PrintLine line = printer.begin();
        line.text("NEW").endLine();
        printer.send(line);
        printer.endJob();
    }
    EXPECT_EQ("OLD\r\nNEW\r\n", fixtures::readFile(path));
    // A device that reports "no space", as a printer out of paper does.
    Printer full(console::makePrinterTarget("/dev/full"));
    PrintLine line = full.begin();
    line.text("X").endLine();
    try {
        full.send(line);
        FAIL();
    } catch (const console::BasicError& e) {
        EXPECT_EQ(console::error::outOfPaper, e.number());
    }
    std::filesystem::remove_all(dir);
}

TEST(PrinterTargets, PipeToASpoolerCommand) {
    const std::string dir = fixtures::makeTempDirectory("printer-pipe");
    const std::string path = dir + "/spooled";
    {
        Printer printer(console::makePrinterTarget("|cat > " + path));
        PrintLine line = printer.begin();
        line.text("TO THE SPOOLER").endLine().formFeed();
        printer.send(line);
        printer.endJob();  // waits for the command to finish
        EXPECT_EQ("TO THE SPOOLER\r\n\x0c", fixtures::readFile(path));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
