// The pictures cell by cell, the smoke column over a run of steps with a fixed generator, and
// the flashing mouth.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "smoketest/pictures.h"
#include "tests/smoketest/helpers.h"
#include "tests/support/test_console.h"

namespace {

using namespace testing_smoke;
using console::Screen;

// Both bounds are inclusive. The ASSERT returns from this helper alone, so a range stops at its
// first wrong cell while the calling test goes on to its next check.
void expectColoursInRange(const Screen& screen, int firstRow, int lastRow, int firstColumn,
                          int lastColumn, Colours expected) {
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            ASSERT_EQ(expected, coloursAt(screen, r, c)) << "row " << r << ", column " << c;
        }
    }
}

TEST(Pictures, CigaretteBoxIsBlackOnWhiteAtColumn56) {
    Screen screen;
    smoketest::drawCigaretteBox(screen);
    ExpectedScreen expected;
    // The text comparison covers the glyphs; colours are not part of it and need the range checks
    // below.
    EXPECT_EQ(withCigaretteBox(expected).toString(), screen.toString());
    expectColoursInRange(screen, 1, 12, 56, 79, {0, 7});
    expectColoursInRange(screen, 1, 12, 1, 55, {7, 0});
    EXPECT_EQ(Colours({7, 0}), coloursAt(screen, 1, 80));
    // The picture must put the attribute back to 7 on 0, or whatever is printed next would come
    // out black on white.
    EXPECT_EQ(0x07, screen.currentAttribute());
    // The bytes behind the glyphs.
    EXPECT_EQ(236, screen.charAt(2, 62));
    EXPECT_EQ(218, screen.charAt(4, 68));
    EXPECT_EQ(247, screen.charAt(4, 69));
    EXPECT_EQ(178, screen.charAt(5, 70));
    EXPECT_EQ(179, screen.charAt(6, 67));
    EXPECT_EQ(248, screen.charAt(6, 69));
    EXPECT_EQ(191, screen.charAt(8, 67));
    EXPECT_EQ(211, screen.charAt(10, 68));
}

TEST(Pictures, TitlePictureBesideTheBox) {
    Screen screen;
    smoketest::drawCigaretteBox(screen);
    smoketest::drawTitlePicture(screen);
    ExpectedScreen expected;
    withTitlePicture(withCigaretteBox(expected));
    EXPECT_EQ(expected.toString(), screen.toString());
    // The title picture is drawn after the box but must not pick up the box's colours, so the
    // whole area left of column 56 stays 7 on 0.
    expectColoursInRange(screen, 1, 19, 1, 55, {7, 0});
    EXPECT_EQ(3, screen.charAt(14, 13));  // the hearts are byte 3
    EXPECT_EQ(3, screen.charAt(19, 67));
    EXPECT_EQ(220, screen.charAt(3, 30));
    EXPECT_EQ(223, screen.charAt(8, 7));
}

TEST(Pictures, HappyFaceIsBlackOnWhiteAtColumn23) {
    Screen screen;
    smoketest::drawHappyFace(screen);
    ExpectedScreen expected;
    // Each string is 40 cells wide, so the face covers columns 23 to 62. The mouth in row 9 has 15
    // cells before its first «, which puts the two pairs at columns 39, 40 and 44, 45, where the
    // mouth test looks for them.
    expected.rows(
        1, 23,
        {"                                        ", "             ≈≈ ▄▄▄▄▄▄▄▄≈≈              ",
         "           æ▐▀▀▀▓▓▓▓▓▓▓▓▀▀▀▀▌           ", "           █░░░░        ░░░░█           ",
         "         ▐▀  ≈≈≈      ≈≈≈    ▀▌         ", "         ▐    @        @      ▌         ",
         "         █         ⌡          █         ", "         ▐▄  ▒▒          ▒▒  ▄▌         ",
         "           ▌    ««▄▄▄««      ▌          ", "           ▀▄              ▄▀           ",
         "             ▀▀▄▄▄vvvv▄▄▄▀▀             ", "                  ▀▀▀▀                  "});
    EXPECT_EQ(expected.toString(), screen.toString());
    expectColoursInRange(screen, 1, 12, 23, 62, {0, 7});
    expectColoursInRange(screen, 1, 12, 63, 80, {7, 0});
    EXPECT_EQ(145, screen.charAt(3, 34));
    EXPECT_EQ(222, screen.charAt(3, 35));
    EXPECT_EQ(221, screen.charAt(3, 51));
    EXPECT_EQ(64, screen.charAt(6, 37));
    EXPECT_EQ(245, screen.charAt(7, 42));
    EXPECT_EQ(174, screen.charAt(9, 39));
    EXPECT_EQ(176, screen.charAt(4, 35));
}

TEST(Pictures, TombstoneFromColumn1) {
    Screen screen;
    smoketest::drawTombstone(screen);
    ExpectedScreen expected;
    expected.rows(
        1, 1,
        {"                            ▄██████▄                                           ",
         "                           █        █                 ♥                        ",
         "                          █ HERE     █          ♥     █                        ",
         "                         ██   LIES   ██         ▀▄  ▄▀                         ",
         "                         ██          ██           ▀█                           ",
         "                         ██          ██          ♥ █                           ",
         "                         ██  DIED    ██         ♥╩═█                           ",
         "                         ██  19??    ██            █                           "});
    // The block glyph takes several bytes in UTF-8, so the line is built by appending strings and
    // not with a fill character. It has 78 glyphs, which is why column 79 must still be blank
    // below.
    std::string fullBlocks;
    for (int i = 0; i < 78; ++i)
        fullBlocks += "█";
    expected.at(9, 1, fullBlocks).at(10, 1, fullBlocks);
    EXPECT_EQ(expected.toString(), screen.toString());
    expectColoursInRange(screen, 1, 10, 1, 80, {7, 0});
    EXPECT_EQ(202, screen.charAt(7, 50));
    EXPECT_EQ(205, screen.charAt(7, 51));
    EXPECT_EQ(' ', screen.charAt(9, 79));
}

// The draws a fixed generator hands out, in order; the seeds it was given are kept.
struct FixedDraws {
    std::deque<double> values;
    std::vector<int> seeds;
    // The returned function keeps a pointer to this object, so the object must outlive it and stay
    // where it is. The seed is only recorded and does not choose the value. Each call removes one
    // draw; values must not be empty then, since front() on an empty deque is undefined.
    smoketest::SeededUniform generator() {
        return [this](int seed) {
            seeds.push_back(seed);
            const double v = values.front();
            values.pop_front();
            return v;
        };
    }
};

// The smoke column as text, row 1 at the left: '*' for the smoke character, '.' for a blank.
std::string smokeColumn(const Screen& screen) {
    std::string out;
    for (int row = 1; row <= 10; ++row) {
        const auto ch = screen.charAt(row, smoketest::smokeColumn);
        // Any other glyph becomes '?', so a damaged cell fails the comparison and cannot pass for
        // a blank.
        out += ch == smoketest::smokeCharacter ? '*' : ch == ' ' ? '.' : '?';
    }
    return out;
}

TEST(SmokeStep, PuffsRiseOneRowPerStepFromRow9) {
    TestProgram t;
    static_cast<fixtures::VirtualClock&>(t.console->clock()).wallTime.tm_sec = 42;
    smoketest::drawCigaretteBox(t.screen());
    FixedDraws draws;
    // Steps 1, 2, 3 and 5 take the first four draws, and steps 9 to 14 take one zero each, which
    // makes ten. A step that drew more often would run the deque empty.
    draws.values = {0.0, 0.0, 0.35, 0.95, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    auto generator = draws.generator();
    std::vector<std::string> columns;
    for (int step = 0; step < 14; ++step) {
        smoketest::smokeStep(*t.console, t.program.smoke, generator);
        columns.push_back(smokeColumn(t.screen()));
    }
    // Row 1 is at the left, so a rising puff moves one place left per line. The puff of step 1
    // starts in row 9, reaches row 1 in step 9 and is gone in step 10. The one of step 4 stands in
    // row 3 by then.
    const std::vector<std::string> expected = {
        "........*.",  // 1: draws 0; the puff comes at once
        ".......*..",  // 2: draws 0 again right after the puff: no puff
        "......*...",  // 3: draws .35, an interval of 3
        ".....*..*.",  // 4: the counter reaches 3: a puff
        "....*..*..",  // 5: draws .95: 9 becomes 4
        "...*..*...",  // 6
        "..*..*....",  // 7
        ".*..*...*.",  // 8: the counter reaches 4: a puff
        "*..*...*..",  // 9: draws 0 and keeps drawing while the interval is 0
        "..*...*...",  // 10: the top puff has left the box
        ".*...*....",  // 11
        "*...*.....",  // 12
        "...*......",  // 13: the counter is 5
        "..*.....*.",  // 14: past 5 the counter starts again from 0: a puff
    };
    EXPECT_EQ(expected, columns);
    // Together with the ten recorded seeds this shows that exactly ten draws were taken, none too
    // few.
    EXPECT_TRUE(draws.values.empty());
    EXPECT_EQ(std::vector<int>(10, 42), draws.seeds);  // seeded from the clock's seconds
    // The puffs and the blanks that replace them must both keep the box's black on white, or the
    // column would show as a dark stripe.
    expectColoursInRange(t.screen(), 1, 10, 62, 62, {0, 7});
    EXPECT_EQ(0x07, t.screen().currentAttribute());
    EXPECT_TRUE(t.console->transcript().empty());
}

TEST(SmokeStep, DefaultGeneratorIsUniformAndSeededBySeconds) {
    std::vector<double> draws;
    for (int second = 0; second < 60; ++second) {
        const double x = smoketest::seededUniform(second);
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        // The value depends on the second alone: asking twice with the same seed gives the same
        // number.
        EXPECT_EQ(x, smoketest::seededUniform(second));
        draws.push_back(x);
    }
    std::sort(draws.begin(), draws.end());
    // After sorting, equal values would be neighbours, so finding none proves that the sixty seeds
    // give sixty different draws.
    EXPECT_EQ(draws.end(), std::adjacent_find(draws.begin(), draws.end()));
}

TEST(MouthStep, FlashesInA52StepCycle) {
    Screen screen;
    smoketest::drawHappyFace(screen);
    int mouthCounter = 0;
    std::string shown;
    // The counter lives with the caller and carries the cycle from one step to the next. 104 steps
    // are two cycles of 52, so the second half shows that the counter really starts over.
    for (int step = 0; step < 104; ++step) {
        smoketest::mouthStep(screen, mouthCounter);
        // Column 39 decides whether the mouth counts as shown; the other three cells must then
        // agree with it in the same step.
        const bool on = screen.charAt(9, 39) == 174;
        for (int column : {39, 40, 44, 45}) {
            ASSERT_EQ(on ? 174 : ' ', screen.charAt(9, column)) << "step " << step;
            // The colours are 7 on 0 in both phases, unlike the black on white the face was drawn
            // with, so only the glyph tells the phases apart.
            ASSERT_EQ(Colours({7, 0}), coloursAt(screen, 9, column));
        }
        shown += on ? '#' : '.';
    }
    // Drawn for counters 0-24, left for 25, blanked for 26-50, left while the counter restarts.
    const std::string cycle = std::string(26, '#') + std::string(26, '.');
    EXPECT_EQ(cycle + cycle, shown);
    EXPECT_EQ(220, screen.charAt(9, 41));  // the lip between the pairs stays as drawn
    EXPECT_EQ(Colours({0, 7}), coloursAt(screen, 9, 41));
}

}  // namespace
