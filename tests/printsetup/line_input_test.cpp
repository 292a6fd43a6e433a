// The number input: the parser of a typed line, and the line editor on the cell model.
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_console.h"
#include "tests/support/typed_keys.h"

namespace {

using console::Console;
using console::parseNumberLine;

// Checks number input at two levels. The table holds typed lines for parseNumberLine, with the
// count of numbers asked for, the two flags and the values expected back; the values are empty
// when the line is refused. The later tests run inputNumbers on a console whose keys are typed
// ahead before the call, then read the values, the screen rows, the cursor and the transcript.
// Because the keyboard is closed, a line that is never finished with ENTER ends the program
// instead of blocking the test.
struct ParseCase {
    std::string line;
    std::size_t count;
    bool wellFormed;
    bool overflow;
    std::vector<float> values;
};

TEST(NumberLine, ReadsTheNumbersOfALineAsTheInputStatementDoes) {
    // Hex and octal numbers are 16-bit patterns read as signed: &HFFFF is 65535 - 65536 = -1 and
    // &H8000 is -32768, while &H10000 no longer fits and overflows. &O17 and &17 are both octal, 8
    // + 7 = 15. A number too small for a float, such as 1E-50, quietly becomes 0, but one too
    // large is an overflow.
    const ParseCase cases[] = {
        {"15,0,0", 3, true, false, {15, 0, 0}},
        {"15", 3, false, false, {}},                  // too few
        {"15,0,0,0", 3, false, false, {}},            // too many
        {"15,,", 3, true, false, {15, 0, 0}},         // empty fields are 0
        {"", 1, true, false, {0}},                    // an empty line answers one number with 0
        {"", 3, false, false, {}},                    // ... but is one field only
        {"1 5 , 0 ,0 ", 3, true, false, {15, 0, 0}},  // blanks ignored, also inside a number
        {" 2 7 . 5", 1, true, false, {27.5f}},
        {"-2", 1, true, false, {-2}},
        {"+3", 1, true, false, {3}},
        {"1.5E3,.5,5.", 3, true, false, {1500, 0.5f, 5}},
        {"2e-1,1D2,1E+1", 3, true, false, {0.2f, 100, 10}},
        {"&H1B,&h0f,&HFFFF", 3, true, false, {27, 15, -1}},  // 16-bit patterns
        {"&O17,&17,&o777", 3, true, false, {15, 15, 511}},
        {"-&H1B", 1, true, false, {-27}},
        {"&H8000", 1, true, false, {-32768}},
        {"3.4028235E38", 1, true, false, {FLT_MAX}},
        {"1E-50", 1, true, false, {0}},
        {"1E39", 1, false, true, {}},
        {"-1E39,0,0", 3, false, true, {}},
        {"&H10000", 1, false, true, {}},
        {"1E39,X", 2, false, true, {}},  // the overflow is still reported before the redo
        {"&H", 1, false, false, {}},
        {"&8", 1, false, false, {}},  // 8 is no octal digit
        {"&HG", 1, false, false, {}},
        {"1E", 1, false, false, {}},
        {"-", 1, false, false, {}},
        {".", 1, false, false, {}},
        {"1-2", 1, false, false, {}},
        {"15;0;0", 3, false, false, {}},
        {"\"15\"", 1, false, false, {}},
        {"Y", 1, false, false, {}},
        {"15%", 1, false, false, {}},
    };
    for (const auto& c : cases) {
        const auto result = parseNumberLine(c.line, c.count);
        // Overflow and bad form are separate flags, but an overflowing line is not well formed
        // either, so both are checked in each row.
        EXPECT_EQ(c.wellFormed, result.wellFormed) << '"' << c.line << '"';
        EXPECT_EQ(c.overflow, result.overflow) << '"' << c.line << '"';
        // The floats are compared exactly, so a row must name the nearest float, as 0.2f does for
        // 2e-1.
        EXPECT_EQ(c.values, result.values) << '"' << c.line << '"';
    }
}

// A test console with keys typed ahead and nothing more to come.
std::unique_ptr<fixtures::TestConsole> consoleWithKeys(const std::vector<std::string>& keys) {
    auto console = fixtures::testConsole("PRSETUP.EXE");
    fixtures::typeAhead(*console, keys);
    // Without this, a wait for a key after the last one typed would not end the program. The keys
    // already queued are still delivered.
    console->keyboard().setClosed(true);
    return console;
}

std::string rowText(Console& console, int row) {
    // A row comes back with trailing blanks, which are cut below, so blanks typed at the end of a
    // line cannot be seen through this helper.
    std::string text = console.screen().rowBytes(row);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

using console::key::extended;
namespace key = console::key;

TEST(LineInput, EditsAtTheCursorAndLeavesNoTraceOfRemovedCharacters) {
    // "150,0", two left, backspace removes the second 0, END, ",0".
    auto console = consoleWithKeys(
        {"150,0", extended(key::left), extended(key::left), "\b", extended(key::end), ",0\r"});
    // After two steps left the cursor stands on the comma, so the backspace turns "150,0" into
    // "15,0", and END with ",0" completes the three numbers.
    const auto values = console::inputNumbers(*console, "CODES ", 3);
    EXPECT_EQ((std::vector<float>{15, 0, 0}), values);
    EXPECT_EQ("CODES 15,0,0", rowText(*console, 1));
    // ENTER leaves the cursor in the first column of the row below the line, wherever in the line
    // it was pressed.
    EXPECT_EQ(2, console->screen().cursorRow());
    EXPECT_EQ(1, console->screen().cursorColumn());
    // The transcript holds the row as it was finally left, without the stages of editing.
    EXPECT_EQ((std::vector<std::string>{"CODES 15,0,0"}), console->transcript());
}

TEST(LineInput, InsertsAtHomeDeletesAndEscapeEmptiesTheLine) {
    // ESC drops "99"; "1" goes in before "5"; the "7" typed at the end is deleted again;
    // the up arrow and TAB do nothing in a line.
    auto console = consoleWithKeys(
        {"99", "\x1b", "5,0,0", extended(key::home), "1", extended(key::end), "7",
         extended(key::del), extended(key::left), extended(key::del), extended(key::up), "\t\r"});
    // The first DEL comes with the cursor behind the 7, where there is nothing to delete. After
    // one step left the second DEL removes the 7, so "15,0,07" becomes "15,0,0".
    EXPECT_EQ((std::vector<float>{15, 0, 0}), console::inputNumbers(*console, "? ", 3));
    EXPECT_EQ("? 15,0,0", rowText(*console, 1));
}

TEST(LineInput, AsksAgainBelowAfterRedoAndOverflow) {
    // The first line has one number for three and is refused. The second has three, but 1E39
    // exceeds the float range, so it reports Overflow before the redo.
    auto console = consoleWithKeys({"1\r", "1E39,2,3\r", "1,2,3\r"});
    EXPECT_EQ((std::vector<float>{1, 2, 3}), console::inputNumbers(*console, "CODES ", 3));
    // Six rows are used, and the 19 newlines stand for the empty rest of the 25-row screen.
    EXPECT_EQ(
        "CODES 1\n"
        "?Redo from start\n"
        "CODES 1E39,2,3\n"
        "Overflow\n"
        "?Redo from start\n"
        "CODES 1,2,3" +
            std::string(19, '\n'),
        console->screen().toString());
    EXPECT_EQ(7, console->screen().cursorRow());
}

TEST(LineInput, RunsOnIntoTheNextRowAndEndsBelowIt) {
    // The prompt takes 70 of the 80 columns, so ten digits fit beside it and the last three run
    // on.
    const std::string prompt = std::string(69, 'P') + " ";
    auto console = consoleWithKeys({"1234567890123\r"});
    EXPECT_EQ((std::vector<float>{1234567890123.0f}), console::inputNumbers(*console, prompt, 1));
    EXPECT_EQ(prompt + "1234567890", rowText(*console, 1));
    EXPECT_EQ("123", rowText(*console, 2));
    EXPECT_EQ(3, console->screen().cursorRow());
    // The transcript has one entry for each screen row, so one typed line can appear as two.
    EXPECT_EQ((std::vector<std::string>{prompt + "1234567890", "123"}), console->transcript());
}

TEST(LineInput, ALineEndingInTheLastColumnLeavesNoEmptyRow) {
    auto console = consoleWithKeys({"1234567890\r"});
    console::inputNumbers(*console, std::string(69, 'P') + " ", 1);
    // 70 columns of prompt and ten digits fill the row exactly. The cursor must not move on to row
    // 2 and then be moved again by ENTER, which would leave an empty row.
    EXPECT_EQ(2, console->screen().cursorRow());
    EXPECT_EQ(1u, console->transcript().size());
}

TEST(LineInput, APromptThatFillsItsRowLeavesTheLineToTheNext) {
    auto console = consoleWithKeys({"5\r"});
    EXPECT_EQ((std::vector<float>{5}), console::inputNumbers(*console, std::string(80, 'P'), 1));
    EXPECT_EQ(std::string(80, 'P'), rowText(*console, 1));
    EXPECT_EQ("5", rowText(*console, 2));
    // The prompt fills row 1 by itself, so the answer has row 2 and ENTER ends on row 3.
    EXPECT_EQ(3, console->screen().cursorRow());
}

TEST(LineInput, TheLineCannotGrowPastTheEndOfTheScreen) {
    // Of these 100 zeros just the 78 that fit behind the two-column prompt are taken; the rest are
    // dropped, and ENTER still works.
    auto console = consoleWithKeys({std::string(100, '0'), "\r"});
    auto& screen = console->screen();
    screen.locate(23, 1);
    screen.printLine("ROW 23");
    EXPECT_EQ((std::vector<float>{0}), console::inputNumbers(*console, "X ", 1));
    // 78 zeros fill row 24; only ENTER scrolls, once.
    EXPECT_EQ("ROW 23", rowText(*console, 22));
    EXPECT_EQ("X " + std::string(78, '0'), rowText(*console, 23));
    EXPECT_EQ("", rowText(*console, 24));
    EXPECT_EQ(24, screen.cursorRow());
}

TEST(LineInput, EndsTheProgramWhenNoKeyCanComeBeforeEnter) {
    auto console = consoleWithKeys({"15"});
    // This value remains if nothing is thrown, so a normal return cannot pass for the expected
    // status.
    int status = -1;
    try {
        console::inputNumbers(*console, "CODES 0,0,0 ", 3);
    } catch (const console::ProgramEnd& end) {
        status = end.status;
    }
    EXPECT_EQ(2, status);
    // The message quotes the prompt without its trailing blank.
    EXPECT_EQ((std::vector<std::string>{"PRSETUP.EXE: waiting for the answer to \"CODES 0,0,0\", "
                                        "but no key can come: the input is closed"}),
              console->messages());
}

}  // namespace
