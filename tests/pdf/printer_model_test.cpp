// The dot-matrix printer model: what each control code does to the characters after it, pages
// of continuous paper, the carriage and its wrap, and streams that end inside a sequence.
#include "pdf/printer_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pdf;

// Feeds byte strings to DotMatrixPrinter and compares what comes out with hand-written
// expectations. The sink keeps a copy of the pages handed to it, describe flattens them into lines
// of text, and print ties the two together for one stream and adds the printer's statistics.
// Positions and cells are compared as numbers: a pica cell is 72 units wide, so there are 720
// units to the inch across, while paper positions count 216 to the inch, so a line of 1/6 inch is
// 36. The tests for splitting and for measuring drive the printer directly, because they need
// several feeds or no sink.
struct RecordingSink : PageSink {
    void page(const PrintedPage& page) override { pages.push_back(page); }
    std::vector<PrintedPage> pages;
};

// The runs of all pages as "page y x cell[b][u] text", one per line.
std::string describe(const std::vector<PrintedPage>& pages) {
    std::string out;
    for (const PrintedPage& page : pages) {
        // A page without runs still gets a line, so a blank page between two prints can be told
        // from a page that was never delivered.
        if (page.runs.empty()) out += std::to_string(page.number) + " blank\n";
        // Runs stay in the order of delivery, so overprinting shows as two lines with the same
        // position, such as "1 0 0 72 AB" and "1 0 0 72 __".
        for (const TextRun& run : page.runs) {
            // The vertical position comes before the horizontal one. An underlined E in a
            // compressed cell on the second line, 210 units in, reads "1 36 210 42u E".
            out += std::to_string(page.number) + " " + std::to_string(run.yUnits) + " " +
                   std::to_string(run.xUnits) + " " + std::to_string(run.style.cellUnits) +
                   (run.style.bold ? "b" : "") + (run.style.underline ? "u" : "") + " " + run.text +
                   "\n";
        }
    }
    return out;
}

// The text of the pages and the statistics come from the same run, so a case can check both what
// was printed and what was skipped.
struct Printout {
    std::string pages;
    PrinterStats stats;
};

Printout print(std::string_view bytes, const PrinterProfile& profile = defaultPrinterProfile(),
               int printLineUnits = narrowCarriage.printLineUnits) {
    // The sink is declared before the printer that holds its address, so it is destroyed after it.
    RecordingSink sink;
    DotMatrixPrinter printer(profile, printLineUnits, &sink);
    printer.feed(bytes);
    printer.finish();
    return {describe(sink.pages), printer.stats()};
}

std::string operator""_b(const char* text, std::size_t size) {
    // The size given by the literal keeps NUL bytes. Built from the pointer alone, the string
    // would stop at the first one: "\0\0\0\r\nA"_b has six bytes and would have none.
    return std::string(text, size);
}

TEST(PrinterModel, ControlCodesChangeTheCharactersAfterThem) {
    // One row is one stream printed on a new printer, so modes set in one row cannot leak into the
    // next.
    struct Case {
        const char* what;
        // This name is looked up for the row, because the same byte can be a mode on one printer
        // and a dropped code on another, as 15 and 31 are below.
        std::string_view profile;
        std::string bytes;
        std::string expected;
        // A row that leaves this out also asserts that no code was skipped.
        std::uint64_t skipped = 0;
    };
    // Literals are split after a hex escape because it swallows the hex digits that follow:
    // "\x0fAB" would be a single escape. Positions add up the cells before them, so after two
    // compressed characters C stands at 2 * 42 = 84, and the first tab stop is 8 * 72 = 576. A
    // skipped sequence counts once, however long it is: ESC K with the count bytes 3 and 0 takes
    // ABC and leaves D, and ESC * 33 with two columns takes 2 * 3 bytes, A to F, and leaves G.
    const Case cases[] = {
        {"CR LF starts the next line", "suite", "AB\r\nCD", "1 0 0 72 AB\n1 36 0 72 CD\n"},
        {"LF alone also returns the carriage", "suite", "AB\nCD", "1 0 0 72 AB\n1 36 0 72 CD\n"},
        {"15 compresses, 18 cancels", "suite",
         "\x0f"
         "AB\x12"
         "C",
         "1 0 0 42 AB\n1 0 84 72 C\n"},
        {"ESC E emphasizes, ESC F cancels", "suite",
         "\x1b"
         "EA\x1b"
         "FB",
         "1 0 0 72b A\n1 0 72 72 B\n"},
        {"ESC T emphasizes on the suite's printer", "suite", "\x1bTA", "1 0 0 72b A\n"},
        {"ESC G double strike prints dark too", "suite", "\x1bGA\x1bHB",
         "1 0 0 72b A\n1 0 72 72 B\n"},
        {"ESC M elite, ESC P pica", "suite", "\x1bMAB\x1bPC", "1 0 0 60 AB\n1 0 120 72 C\n"},
        {"ESC M with 15 is 20 per inch", "suite",
         "\x1bM\x0f"
         "A",
         "1 0 0 36 A\n"},
        {"ESC g is 15 per inch", "suite", "\x1bgA", "1 0 0 48 A\n"},
        {"ESC W 1 widens, ESC W '0' ends it", "suite",
         "\x1bW\x01"
         "A\x1bW0B",
         "1 0 0 144 A\n1 0 144 72 B\n"},
        {"14 widens the line, LF ends it", "suite",
         "\x0e"
         "A\r\nB",
         "1 0 0 144 A\n1 36 0 72 B\n"},
        {"20 ends the wide line", "suite",
         "\x0e"
         "A\x14"
         "B",
         "1 0 0 144 A\n1 0 144 72 B\n"},
        {"ESC - 1 underlines blanks too", "suite",
         "\x1b-\x01"
         "A B\x1b-0C",
         "1 0 0 72u A B\n1 0 216 72 C\n"},
        {"ESC ! sets the modes at once", "suite",
         "\x1b!\x0c"
         "A\x1b!\x00"
         "B"_b,
         "1 0 0 42b A\n1 0 42 72 B\n"},
        {"ESC @ resets the modes", "suite",
         "\x0f\x1b"
         "E\x1b@A",
         "1 0 0 72 A\n"},
        {"WHYSMOKE: 31 double width, 30 normal, 28 compressed", "suite",
         "\x1f"
         "AB\x1e"
         "C\x1c"
         "D\x1e"
         "E",
         "1 0 0 144 AB\n1 0 288 72 C\n1 0 360 42 D\n1 0 402 72 E\n"},
        {"CR alone overprints", "suite", "AB\r__", "1 0 0 72 AB\n1 0 0 72 __\n"},
        {"BS steps back one character", "suite", "A\x08_", "1 0 0 72 A\n1 0 0 72 _\n"},
        {"HT goes to the next stop of 8 characters", "suite", "A\tB", "1 0 0 72 A\n1 0 576 72 B\n"},
        {"NUL prints nothing and is not counted", "suite", "\0\0\0\r\nA"_b, "1 36 0 72 A\n"},
        {"ESC 3 n spaces lines n/216 inch", "suite",
         "\x1b"
         "3\x12"
         "A\r\nB",
         "1 0 0 72 A\n1 18 0 72 B\n"},
        {"ESC 0 spaces lines 1/8 inch", "suite",
         "\x1b"
         "0A\r\nB",
         "1 0 0 72 A\n1 27 0 72 B\n"},
        {"ESC J feeds n/216 inch and keeps the column", "suite",
         "A\x1bJ\x06"
         "B",
         "1 0 0 72 A\n1 6 72 72 B\n"},
        {"an unknown ESC takes one byte with it", "suite", "\x1bzAB", "1 0 0 72 AB\n", 1},
        {"an unknown control is dropped", "suite",
         "A\x07"
         "B",
         "1 0 0 72 AB\n", 1},
        {"DEL is dropped", "suite",
         "A\x7f"
         "B",
         "1 0 0 72 AB\n", 1},
        {"ESC K takes its image data", "suite",
         "\x1bK\x03\x00"
         "ABCD"_b,
         "1 0 0 72 D\n", 1},
        {"ESC * 33 takes three bytes a column", "suite",
         "\x1b*\x21\x02\x00"
         "ABCDEFG"_b,
         "1 0 0 72 G\n", 1},
        {"ESC D takes tab stops up to the NUL", "suite",
         "\x1b"
         "D\x08\x10\x00"
         "A"_b,
         "1 0 0 72 A\n", 1},
        {"ESC C 0 n takes two bytes", "suite",
         "\x1b"
         "C\x00\x0b"
         "A"_b,
         "1 0 0 72 A\n", 1},
        {"an italic code is known but not drawn", "suite",
         "\x1b"
         "4A",
         "1 0 0 72 A\n", 1},
        {"style bytes are dropped on the escape-code printer", "escape-codes",
         "\x1f"
         "A",
         "1 0 0 72 A\n", 1},
        {"ESC T is not emphasis on the escape-code printer", "escape-codes", "\x1bTA",
         "1 0 0 72 A\n", 1},
        {"15 is dropped on the style-byte printer", "style-bytes",
         "\x0f"
         "A\x1f"
         "B",
         "1 0 0 72 A\n1 0 72 144 B\n", 1},
        {"ESC E takes one byte on the style-byte printer", "style-bytes",
         "\x1b"
         "EA",
         "1 0 0 72 A\n", 1},
    };
    for (const Case& c : cases) {
        // The rows share the assertions below, so the trace tells which one failed.
        SCOPED_TRACE(c.what);
        const PrinterProfile* profile = findPrinterProfile(c.profile);
        // This has to stop the test, because the pointer is dereferenced on the next line.
        ASSERT_NE(nullptr, profile);
        const Printout out = print(c.bytes, *profile);
        EXPECT_EQ(c.expected, out.pages);
        EXPECT_EQ(c.skipped, out.stats.skippedCodes);
        // The sequences in the table are complete, the skipped ones included, so none may be
        // reported as cut short.
        EXPECT_FALSE(out.stats.endsInsideSequence);
    }
}

TEST(PrinterModel, PagesOfContinuousPaper) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    std::string sixtySevenLines;
    for (int i = 0; i < 67; ++i)
        sixtySevenLines += "L\r\n";
    // Paper movement alone makes no page. The form feeds after the last A leave just page 1, but
    // once a B follows two form feeds, the empty page 2 between them is delivered as well.
    const Case cases[] = {
        {"the 67th line runs on onto the next page", sixtySevenLines,
         "1 0 0 72 L\n1 36 0 72 L\n1 2340 0 72 L\n2 0 0 72 L\n"},
        {"a form feed starts a page",
         "A\x0c"
         "B",
         "1 0 0 72 A\n2 0 0 72 B\n"},
        {"the paper fed out after the last print is no page", "A\x0c\r\n\x0c\r\n", "1 0 0 72 A\n"},
        {"a blank page between prints stays",
         "A\x0c\x0c"
         "B",
         "1 0 0 72 A\n2 blank\n3 0 0 72 B\n"},
        {"a line end after the form feed leaves the first line empty", "A\x0c\r\nB",
         "1 0 0 72 A\n2 36 0 72 B\n"},
        {"only control codes print no page", "\x0f\0\0\r\n"_b, ""},
        {"blanks alone print no page", "   \r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string got = print(c.bytes).pages;
        // The bytes themselves identify the long case. Its output is shortened here so that the
        // table need not spell out 67 lines.
        if (c.bytes == sixtySevenLines) {  // keep the first two lines and the last two
            std::vector<std::string> lines;
            // The condition sets end before the body uses it. Each piece keeps its newline, so the
            // chosen pieces can be joined again as they were.
            for (std::size_t at = 0, end; (end = got.find('\n', at)) != std::string::npos;
                 at = end + 1)
                lines.push_back(got.substr(at, end - at + 1));
            // The size is asserted first because the next line indexes up to 66.
            ASSERT_EQ(67u, lines.size());
            got = lines[0] + lines[1] + lines[65] + lines[66];
        }
        EXPECT_EQ(c.expected, got);
    }
}

TEST(PrinterModel, ALineLongerThanTheCarriageWraps) {
    // 80 pica cells take 80 * 72 = 5760 units and still fit, so the last X is the one that moves
    // to the next line.
    const std::string pica81(81, 'X');
    EXPECT_EQ("1 0 0 72 " + std::string(80, 'X') + "\n1 36 0 72 X\n", print(pica81).pages);
    // 132 compressed columns are 7.7 inches: they fit the narrow carriage, 138 do not.
    const std::string compressed137 = "\x0f" + std::string(137, 'X');
    // 137 compressed cells take 137 * 42 = 5754 units, just inside the 5760 of 80 pica columns.
    // One more would need 5796.
    EXPECT_EQ("1 0 0 42 " + std::string(137, 'X') + "\n", print(compressed137).pages);
    // The wrapped character keeps its 42-unit cell: wrapping moves the position and leaves the
    // modes alone.
    EXPECT_EQ("1 0 0 42 " + std::string(137, 'X') + "\n1 36 0 42 X\n",
              print(compressed137 + "X").pages);
    // The wide carriage takes 136 pica columns.
    EXPECT_EQ(
        "1 0 0 72 " + std::string(136, 'X') + "\n1 36 0 72 X\n",
        print(std::string(137, 'X'), defaultPrinterProfile(), wideCarriage.printLineUnits).pages);
}

TEST(PrinterModel, TheAutomaticCarriageIsTheNarrowestWithoutWrap) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string_view carriage;
    };
    // The limit between the two carriages is the 5760 units of 80 pica columns. 132 compressed
    // columns need 5544, while 132 pica columns need 9504, 80 columns and a blank 5832, and 41
    // double-width characters 41 * 144 = 5904.
    const Case cases[] = {
        {"132 compressed columns", "\x0f" + std::string(132, 'X') + "\r\n", "narrow"},
        {"132 pica columns", std::string(132, 'X') + "\r\n", "wide"},
        {"80 pica columns", std::string(80, 'X') + "\r\n", "narrow"},
        {"trailing blanks count", std::string(80, 'X') + " \r\n", "wide"},
        {"a double-width title of 41", "\x1f" + std::string(41, 'X') + "\x1e\r\n", "wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A print line of 0 and no sink make this a measuring pass: lines keep their full width
        // instead of wrapping, and the statistics are the only result.
        DotMatrixPrinter survey(defaultPrinterProfile(), 0, nullptr);
        survey.feed(c.bytes);
        survey.finish();
        EXPECT_EQ(c.carriage,
                  carriageFor(Carriage::automatic, survey.stats().widestLineUnits).name);
        // Pages are counted even though no sink receives them, and a line wider than the narrow
        // carriage must not add one.
        EXPECT_EQ(1, survey.stats().pages);
    }
    // An explicit choice wins over the measured width, however small or large that is.
    EXPECT_EQ("wide", carriageFor(Carriage::wide, 0).name);
    EXPECT_EQ("narrow", carriageFor(Carriage::narrow, 100000).name);
}

TEST(PrinterModel, AStreamFedInPiecesPrintsAsAWhole) {
    // The stream mixes modes, image data, tab stops and unknown codes, so that feeding it byte by
    // byte splits sequences of different shapes at each possible place.
    const std::string stream =
        "\0\x0f\0\r\nAB\x1bW\x01"
        "C\x1bW0\x1bK\x04\x00"
        "wxyzD\x1b"
        "D\x08\x00"
        "\x1b-1E\x1b-0\x1f"
        "F\x1e\x0c\r\nG\x1b"
        "C\x00\x0b"
        "H\x1bzI"_b;
    const Printout whole = print(stream);
    RecordingSink sink;
    DotMatrixPrinter printer(defaultPrinterProfile(), narrowCarriage.printLineUnits, &sink);
    // The view covers one local character and is valid just for this call, so whatever the printer
    // needs from a half-read sequence it has to keep itself.
    for (char c : stream)
        printer.feed(std::string_view(&c, 1));
    printer.finish();
    EXPECT_EQ(whole.pages, describe(sink.pages));
    EXPECT_EQ(whole.stats.skippedCodes, printer.stats().skippedCodes);
    // Comparing the two runs would miss a mistake common to both, so the text is also checked
    // against a literal. In compressed mode the cells are 42 or, widened, 84: AB ends at 84, C at
    // 168, D at 210 and E at 252.
    EXPECT_EQ(
        "1 36 0 42 AB\n1 36 84 84 C\n1 36 168 42 D\n1 36 210 42u E\n1 36 252 84 F\n"
        "2 36 0 72 GHI\n",
        whole.pages);
}

TEST(PrinterModel, AStreamCutShortInsideASequenceIsNoticed) {
    struct Case {
        std::string bytes;
        bool cut;
    };
    // The cut rows stop after a bare ESC, before a parameter, after two of five image bytes,
    // before the NUL that ends the tab stops, and before the n of ESC C 0 n. The last two rows
    // complete their sequence with the final byte.
    const Case cases[] = {
        {"A\x1b", true},
        {"A\x1bW", true},
        {"A\x1bK\x05\x00"
         "ab"_b,
         true},
        {"A\x1b"
         "D\x08",
         true},
        {"A\x1b"
         "C\x00"_b,
         true},
        {"A\x1bW\x01", false},
        {"A\x1bK\x02\x00"
         "ab"_b,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Printout out = print(c.bytes);
        EXPECT_EQ(c.cut, out.stats.endsInsideSequence);
        // What came before the cut is still printed, and image bytes that did arrive do not turn
        // into text.
        EXPECT_EQ("1 0 0 72 A\n", out.pages);
    }
}

TEST(PrinterModel, TheSummaryNamesTheSkippedCodesMostFrequentFirst) {
    // The stream holds 7 three times and ESC z, ESC 4 and 127 once each, which makes the six
    // skipped codes. B is printed.
    const Printout out = print(
        "A\x07\x1bz\x07\x1b"
        "4\x7f\x07"
        "B");
    EXPECT_EQ(6u, out.stats.skippedCodes);
    // An ESC code is named by both of its bytes, 52 being '4' and 122 'z'. Codes with the same
    // count appear with the single control first, then the ESC codes by their second byte.
    EXPECT_EQ("7 (x3), 127 (x1), 27 52 (x1), 27 122 (x1)", skippedCodesSummary(out.stats));
}

TEST(PrinterModel, ProfilesByName) {
    EXPECT_EQ("suite", defaultPrinterProfile().name);
    // These are the names the control code table uses for its lookups.
    for (const char* name : {"suite", "escape-codes", "style-bytes"})
        EXPECT_NE(nullptr, findPrinterProfile(name)) << name;
    // An unknown name yields a null pointer and no fallback profile, so callers have to check the
    // result.
    EXPECT_EQ(nullptr, findPrinterProfile("none"));
}

}  // namespace
