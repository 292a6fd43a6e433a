// The questionnaire through the cell model: page layouts, the blinking field cursor, typing
// rules per field kind, arrows and ENTER, pages redrawn with their answers, and answers taken
// from the screen.
#include <gtest/gtest.h>

#include "smoketest/questionnaire.h"
#include "tests/smoketest/helpers.h"

namespace {

using namespace testing_smoke;
using console::key::down;
using console::key::left;
using console::key::right;
using console::key::up;

// The scale lines exist in variants because the pages space them differently. scaleA and scaleA2
// differ only in trailing blanks, and so do scaleB and scaleB2.
constexpr std::string_view scaleA = "   5=always   4=frequently  3=occasionally";
constexpr std::string_view scaleA2 = "   5=always   4=frequently  3=occasionally      ";
constexpr std::string_view scaleB = "   2=seldom   1=never                    answer  ";
constexpr std::string_view scaleB2 = "   2=seldom   1=never                    answer ";
// scaleC and scaleD are both 71 characters long, so an answer field right behind them falls on
// column 72. scaleD starts one column further left and makes up for it with a third blank before
// "answer".
constexpr std::string_view scaleC =
    "   5=always   4=frequently  3=occasionally  2=seldom   1=never  answer ";
constexpr std::string_view scaleD =
    "  5=always   4=frequently  3=occasionally  2=seldom   1=never   answer ";

// Runs the questionnaire until it ends or the keys run out; true when it ended.
bool answer(TestProgram& t) {
    // False covers two endings: the keys ran out, which leaves status 2, or ESC was pressed, which
    // leaves status 0. Tests that care which one it was look at the status as well.
    return t.run(smoketest::runQuestionnaire);
}

const smoketest::QuestionnaireState& state(TestProgram& t) {
    // This is a reference into the program, so it shows the state as the last run left it, also
    // when the run stopped in the middle of a page.
    return t.program.questionnaire;
}

TEST(QuestionnairePage, FirstPageWithTheCursorOnTheName) {
    TestProgram t;
    // With no key typed, the page is drawn, the cursor is placed and the first wait for a key ends
    // the run. What stands on the screen then is the untouched first page.
    EXPECT_FALSE(answer(t));
    EXPECT_EQ(2, t.status);
    ExpectedScreen expected;
    withCigaretteBox(expected)
        .at(1, 1, "WHY DO YOU SMOKE?")
        .at(2, 10, "A PC VIVORA SELF-TEST PROGRAM")
        .at(4, 1, "1. My first name is ")
        .rows(6, 1, {"2. I smoke in order to keep myself from slowing down.", scaleA, scaleB})
        .rows(10, 1,
              {"3. Handling a cigarette is part of the enjoyment of ", "   smoking it.", scaleA2,
               scaleB})
        .rows(15, 1, {"4. Smoking cigarettes is pleasant and relaxing.", scaleC})
        .rows(18, 1, {"5. I light up a cigarette when I feel angry about something.", scaleC})
        .rows(21, 1,
              {"6. When I run out of cigarettes I find it almost unbearable until I get some.",
               scaleC})
        .at(4, 22, "█");
    // The smoke is left out on both sides, since how far the puffs have risen is no concern of a
    // page layout.
    EXPECT_EQ(expected.withoutSmoke().toString(), shownWithoutSmoke(t.screen()));

    const auto& screen = t.screen();
    // The title has 17 characters, and each of them has foreground 1; the subtitle is back to 7 on
    // 0.
    for (int c = 1; c <= 17; ++c)
        EXPECT_EQ(Colours({1, 0}), coloursAt(screen, 1, c));
    EXPECT_EQ(Colours({7, 0}), coloursAt(screen, 2, 10));
    EXPECT_EQ(Colours({7, 0}), coloursAt(screen, 4, 21));
    // Foreground 16 is colour 0 with blinking added, following the BASIC colour numbers.
    EXPECT_EQ(Colours({16, 7}), coloursAt(screen, 4, 22));  // the cursor: black, blinking
    // The name field has eight cells, columns 22 to 29. The cursor takes the first, the other
    // seven are plain black on white, and columns 21 and 30 on either side must not be coloured.
    for (int c = 23; c <= 29; ++c)
        EXPECT_EQ(Colours({0, 7}), coloursAt(screen, 4, c));
    EXPECT_EQ(Colours({7, 0}), coloursAt(screen, 4, 30));
    // The rating fields of items 2 to 6 are one cell wide, so the cell to the right of each must
    // already be 7 on 0.
    for (auto [row, column] : {std::pair{8, 50}, {13, 50}, {16, 72}, {19, 72}, {22, 72}}) {
        EXPECT_EQ(Colours({0, 7}), coloursAt(screen, row, column)) << row;
        EXPECT_EQ(Colours({7, 0}), coloursAt(screen, row, column + 1)) << row;
    }
    // Exactly one cell may blink. A second entry would mean that a cursor was left behind
    // somewhere.
    EXPECT_EQ(std::vector<std::string>{"4,22"}, blinkingCells(screen));
    EXPECT_EQ(219, screen.charAt(4, 22));
    ASSERT_EQ(1u, t.console->messages().size());
    EXPECT_EQ(
        "WHYSMOKE.EXE: waiting for a key at the questionnaire, but no key can come: the input is "
        "closed",
        t.console->messages()[0]);
}

TEST(QuestionnairePage, LastPageWithItsFullWidthLine) {
    TestProgram t;
    // ENTER passes an item without filling it. Pages 1 to 3 hold items 1 to 6, 7 to 11 and 12 to
    // 16, so sixteen of them bring up page 4 with the cursor on item 17.
    t.type("\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r");  // items 1 to 16
    EXPECT_FALSE(answer(t));
    EXPECT_EQ(4, state(t).pageShown);
    ExpectedScreen expected;
    withCigaretteBox(expected)
        .at(1, 1, "WHY DO YOU SMOKE?")
        .at(2, 10, "A PC VIVORA SELF-TEST PROGRAM")
        .rows(4, 1,
              {"17. When I feel BLUE or want to take my mind off ",
               "   cares and worries, I smoke cigarettes", scaleA, scaleB2})
        .rows(9, 1,
              {"18. I get a real gnawing hunger for a cigarette when",
               "    I haven't smoked for a while.", scaleA, scaleB2})
        .rows(
            14, 1,
            {"19. I've found a cigarette in my mouth and didn't remember putting it there", scaleD})
        .rows(17, 1,
              {"20. If you have completed the questionnaire and do not want to review it further",
               "    enter 1,2,3,4,or 5.  (remember you can go back over your answers by ",
               "    using the arrow keys)                                      answer "})
        .at(7, 50, "█");
    EXPECT_EQ(expected.withoutSmoke().toString(), shownWithoutSmoke(t.screen()));
    // Only the background is compared, because the field with the cursor has the blinking
    // foreground and the other three do not.
    for (auto [row, column] : {std::pair{7, 50}, {12, 50}, {15, 72}, {19, 72}})
        EXPECT_EQ(7, coloursAt(t.screen(), row, column).background) << row;
}

TEST(QuestionnairePage, SecondAndThirdPagesHaveTheirTitlesAndLines) {
    TestProgram t;
    // Six ENTERs pass the items of page 1 and stop at item 7, the first of page 2. The title of
    // this page has no question mark, unlike those of the other pages.
    t.type("\r\r\r\r\r\r");
    EXPECT_FALSE(answer(t));
    ExpectedScreen page2;
    withCigaretteBox(page2)
        .at(1, 1, "WHY DO YOU SMOKE")
        .at(2, 10, "A PC VIVORA SELF-TEST PROGRAM")
        .rows(4, 1,
              {"7. I smoke cigarettes automatically without even ", "   being aware of it.", scaleA,
               scaleB})
        .rows(9, 1,
              {"8. I smoke cigarettes to stimulate me, to perk ", "   myself up.", scaleA, scaleB2})
        .rows(14, 1,
              {"9. Part of the enjoyment of smoking a cigarette comes",
               "   from the steps I take to light up.", scaleC})
        .rows(18, 1, {"10. I find cigarettes pleasurable.", scaleC})
        .rows(21, 1,
              {"11. When I feel uncomfortable or upset about something, I light up.", scaleC})
        .at(7, 50, "█");
    EXPECT_EQ(page2.withoutSmoke().toString(), shownWithoutSmoke(t.screen()));

    // The first run has ended for want of keys, so page 3 is reached by a new program that passes
    // items 1 to 11 from the beginning.
    TestProgram t3;
    t3.type("\r\r\r\r\r\r\r\r\r\r\r");
    EXPECT_FALSE(answer(t3));
    ExpectedScreen page3;
    withCigaretteBox(page3)
        .at(1, 1, "WHY DO YOU SMOKE?")
        .at(2, 10, "A PC VIVORA SELF-TEST PROGRAM ")
        .rows(4, 1,
              {"12. I am very much aware of the fact when I am not ", "    smoking a cigarette.",
               scaleA, scaleB})
        .rows(9, 1,
              {"13. I light up a cigarette without realizing I still ",
               "    have one burning in the ashtray.", scaleA, scaleB2})
        .rows(14, 1, {"14. I smoke cigarettes to give me a LIFT.", scaleD})
        .rows(17, 1,
              {"15. When I smoke a cigarette, part of the enjoyment is watching the smoke as ",
               "    I exhale it.", scaleD})
        .rows(21, 1, {"16. I want a cigarette most when I am comfortable and relaxed.", scaleD})
        .at(7, 50, "█");
    EXPECT_EQ(page3.withoutSmoke().toString(), shownWithoutSmoke(t3.screen()));
}

// An accepted key fills the one-cell field and moves on to item 3 without ENTER; a refused one
// leaves the field blank and the cursor on item 2. The codes next to the digits 1 to 5, '0' and
// '6', mark the limits.
TEST(QuestionnaireTyping, RatingFieldsTakeOneToFiveAndBlank) {
    struct Case {
        std::string keys;  // typed at item 2
        char shown;        // in the field of item 2
        int itemAfter;
        std::string cursorAt;
    } cases[] = {
        {"3", '3', 3, "13,50"},
        {"1", '1', 3, "13,50"},
        {"5", '5', 3, "13,50"},
        {"0", ' ', 2, "8,50"},
        {"6", ' ', 2, "8,50"},
        {"a", ' ', 2, "8,50"},
        {"!", ' ', 2, "8,50"},
        {" ", ' ', 3, "13,50"},
        {std::string("4\0H ", 4), ' ', 3, "13,50"},  // typed, back up, blanked
    };
    for (const Case& c : cases) {
        TestProgram t;
        // ENTER passes the name so that the keys of the case arrive at item 2.
        t.type("\r");
        // A zero byte stands for an extended key, and the byte after it is its code, which the
        // inner ++i uses up. The last case is built with an explicit length, as its zero byte
        // would otherwise end the string. There '4' fills item 2, 'H' goes back up from item 3,
        // and the blank replaces the 4.
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            if (c.keys[i] == '\0') {
                t.press(c.keys[++i]);  // an extended key
            } else {
                t.type(std::string(1, c.keys[i]));
            }
        }
        EXPECT_FALSE(answer(t));
        SCOPED_TRACE("keys \"" + c.keys + "\"");
        const char shownAt8 = char(t.screen().charAt(8, 50));
        // On an empty cell the cursor shows as block 219, so a field that refused its key holds
        // the block and not a blank. Both sides are cast to char, because 219 may be negative as a
        // char and would then never equal the int.
        EXPECT_EQ(c.shown, shownAt8 == char(219) ? ' ' : shownAt8);
        EXPECT_EQ(c.itemAfter, state(t).currentItem);
        EXPECT_EQ(std::vector<std::string>{c.cursorAt}, blinkingCells(t.screen()));
    }
}

TEST(QuestionnaireTyping, NameFieldTakesDigitsLettersAndPunctuation) {
    struct Case {
        std::string keys;
        std::string field;  // the eight cells of the name field, the cursor shown as '#'
        int itemAfter;
    } cases[] = {
        {"ALICE\r", "ALICE   ", 2},
        {"ABCDEFGH", "ABCDEFGH", 2},  // the eighth letter moves on by itself
        {"0!-AB", "AB#     ", 1},     // 0, ! and - are not taken
        {"19:@[`z", "19:@[`z#", 1},   // codes 49 to 122
        {"{~\x7f", "#       ", 1},    // beyond 122
        {"A B", "A B#    ", 1},       // a blank is typed like any character
    };
    for (const Case& c : cases) {
        TestProgram t;
        t.type(c.keys);
        EXPECT_FALSE(answer(t));
        SCOPED_TRACE("keys \"" + c.keys + "\"");
        std::string field;
        // The blinking cell is written as '#', whatever glyph it shows, so one string checks both
        // the letters and the cursor position. Once item 2 is reached, no '#' is left in the name.
        for (int col = 22; col < 30; ++col) {
            const auto ch = t.screen().charAt(4, col);
            field += console::Attribute::blink(t.screen().cell(4, col).attr) ? '#' : char(ch);
        }
        EXPECT_EQ(c.field, field);
        EXPECT_EQ(c.itemAfter, state(t).currentItem);
    }
}

TEST(QuestionnaireCursor, ArrowsStopAtTheEndsOfTheField) {
    TestProgram t;
    t.type("AB");
    for (int i = 0; i < 10; ++i)
        t.press(right);
    EXPECT_FALSE(answer(t));
    // Positions count from 0 to 7. The two letters leave the cursor at 2, five steps to the right
    // bring it to 7, and the other five presses change nothing; column 29 is 22 + 7.
    EXPECT_EQ(7, state(t).cursorPos);
    EXPECT_EQ(std::vector<std::string>{"4,29"}, blinkingCells(t.screen()));
    EXPECT_EQ(' ', t.screen().charAt(4, 24));  // the cells passed over show blanks again

    TestProgram back;
    back.type("ABC");
    for (int i = 0; i < 10; ++i)
        back.press(left);
    EXPECT_FALSE(answer(back));
    // Three letters leave the cursor at 3, so three presses reach position 0 and the other seven
    // must neither go below it nor leave the item.
    EXPECT_EQ(0, state(back).cursorPos);
    EXPECT_EQ(std::vector<std::string>{"4,22"}, blinkingCells(back.screen()));
    EXPECT_EQ('A', back.screen().charAt(4, 22));  // the cursor shows the letter under it
    // Column 25 is where the cursor stood after the third letter; it must be back in the field's
    // colours.
    EXPECT_EQ(Colours({0, 7}), coloursAt(back.screen(), 4, 25));

    TestProgram rating;
    rating.type("\r");
    // A one-cell field has nowhere to move to. Left and right must not lead to a neighbouring
    // item, which is what up and down are for.
    rating.press(right);
    rating.press(left);
    EXPECT_FALSE(answer(rating));
    EXPECT_EQ(2, state(rating).currentItem);
    EXPECT_EQ(0, state(rating).cursorPos);
    EXPECT_EQ(std::vector<std::string>{"8,50"}, blinkingCells(rating.screen()));
}

TEST(QuestionnaireCursor, UpOnTheFirstItemGoesBackToItsFirstCell) {
    TestProgram t;
    t.type("AB");
    t.press(up);
    EXPECT_FALSE(answer(t));
    EXPECT_EQ(1, state(t).currentItem);
    // There is no item before the first, so up keeps item 1, but the cursor still goes from
    // position 2 back to 0.
    EXPECT_EQ(0, state(t).cursorPos);
    EXPECT_EQ(std::vector<std::string>{"4,22"}, blinkingCells(t.screen()));
    EXPECT_EQ(' ', t.screen().charAt(4, 24));  // no block left behind
    EXPECT_EQ(Colours({0, 7}), coloursAt(t.screen(), 4, 24));
}

TEST(QuestionnairePages, MovingBetweenPagesRedrawsThemWithTheirAnswers) {
    TestProgram t;
    t.type("ALICE\r12345");  // items 1 to 6: page 2 comes up
    t.type("43");            // items 7 and 8
    t.press(up);             // item 8
    t.press(up);             // item 7
    t.press(up);             // item 6: page 1 again
    EXPECT_FALSE(answer(t));
    EXPECT_EQ(1, state(t).pageShown);
    EXPECT_EQ(6, state(t).currentItem);
    const auto& s = t.screen();
    // Column 22 is index 21 in the row's bytes. The eight cells hold the name with its blanks and
    // no trace of a cursor.
    EXPECT_EQ("ALICE   ", s.rowBytes(4).substr(21, 8));
    EXPECT_EQ('1', s.charAt(8, 50));
    EXPECT_EQ('2', s.charAt(13, 50));
    EXPECT_EQ('3', s.charAt(16, 72));
    EXPECT_EQ('4', s.charAt(19, 72));
    EXPECT_EQ('5', s.charAt(22, 72));
    // The cursor came to item 6 from below and shows the digit blinking, so a redrawn answer stays
    // readable under it.
    EXPECT_EQ(Colours({16, 7}), coloursAt(s, 22, 72));
    EXPECT_EQ(Colours({0, 7}), coloursAt(s, 4, 22));
    // Going back to page 1 must first keep what page 2 held, as the redraw wipes it off the
    // screen. Item 9 had the cursor block on it for a while, yet must be kept as a blank.
    EXPECT_EQ("4", state(t).answer[7]);
    EXPECT_EQ("3", state(t).answer[8]);
    EXPECT_EQ(" ", state(t).answer[9]);

    // The same keys are replayed in a new program, with one more at the end. Down from item 6, the
    // last of page 1, brings page 2 back.
    TestProgram t2;
    t2.type("ALICE\r12345");
    t2.type("43");
    t2.press(up);
    t2.press(up);
    t2.press(up);
    t2.press(down);  // item 7: page 2 with the answers given there
    EXPECT_FALSE(answer(t2));
    EXPECT_EQ(2, state(t2).pageShown);
    EXPECT_EQ('4', t2.screen().charAt(7, 50));
    EXPECT_EQ('3', t2.screen().charAt(12, 50));
    // The answers of page 1 are checked here because that page has now been left a second time;
    // the name keeps its full eight characters.
    EXPECT_EQ("ALICE   ", state(t2).answer[1]);
    EXPECT_EQ("5", state(t2).answer[6]);
}

TEST(QuestionnaireAnswers, TakenFromTheScreenWhenTheLastItemIsPassed) {
    TestProgram t;
    t.type("BOB\r");
    t.type("12345");       // 2-6
    t.type("5432 ");       // 7-11, 11 blanked
    t.type("\r\r\r\r\r");  // 12-16 untouched
    t.type("123");         // 17-19
    t.type("x");           // item 20: any accepted character ends the questionnaire
    t.type("9");           // never read
    EXPECT_TRUE(answer(t));
    const auto& a = state(t).answer;
    const std::vector<std::string> expected = {"BOB     ", "1", "2", "3", "4", "5", "5",
                                               "4",        "3", "2", " ", " ", " ", " ",
                                               " ",        " ", "1", "2", "3", "x"};
    // Answers are indexed by item number from 1, so element 0 is left out of the comparison.
    EXPECT_EQ(expected, std::vector<std::string>(a.begin() + 1, a.end()));
    // 21 is one past the last item. The unread '9' checked next shows that nothing more is taken
    // from the keyboard after item 20.
    EXPECT_EQ(21, state(t).currentItem);
    EXPECT_FALSE(t.console->keyboard().empty());

    TestProgram blank;
    // ENTER also ends the questionnaire at item 20. Every answer is then blanks of the field's
    // width, not an empty string.
    blank.type(std::string(20, '\r'));
    EXPECT_TRUE(answer(blank));
    EXPECT_EQ("        ", state(blank).answer[1]);
    for (int i = 2; i <= 20; ++i)
        EXPECT_EQ(" ", state(blank).answer[i]) << i;
}

TEST(QuestionnaireAnswers, EscapeEndsTheProgramWithAClearScreen) {
    TestProgram t;
    t.type("AL\x1b");
    EXPECT_FALSE(answer(t));
    // Status 0 sets this ending apart from running out of keys, which gives 2, although answer()
    // is false for both.
    EXPECT_EQ(0, t.status);
    // The 25 rows of a cleared screen are empty in this text, which leaves only the 24 line breaks
    // between them.
    EXPECT_EQ(std::string(24, '\n'), t.screen().toString());
}

}  // namespace
