// Scoring and ranking of the six behaviours, and the result screens with their yes/no waits.
#include <gtest/gtest.h>

#include "smoketest/scoring.h"
#include "smoketest/tunes.h"
#include "tests/smoketest/helpers.h"

namespace {

using namespace testing_smoke;
using smoketest::Scores;

using Answers = smoketest::Table1<std::string, smoketest::itemCount>;

// Answers from a text of 19 ratings for items 2..20 ('.' for a blank).
Answers answersFrom(const std::string& ratings) {
    // The text needs 19 characters, since items 2 to 20 read offsets 0 to 18. In
    // "345152344152343153x" item 2 is '3' and item 20 is 'x'. A '.' becomes a single space rather
    // than an empty string.
    Answers a;
    // Item 1 is the name, not a rating, so it is filled in here and takes no character of the
    // text.
    a[1] = "ALICE   ";
    for (int i = 2; i <= 20; ++i)
        a[i] =
            ratings[std::size_t(i - 2)] == '.' ? " " : std::string(1, ratings[std::size_t(i - 2)]);
    return a;
}

// The scores are numbered from 1, so element 0 is skipped and the result lines up with the
// six-value lists of the cases.
std::vector<int> scoresOf(const Scores& s) {
    return {s.score.begin() + 1, s.score.end()};
}
// Skips element 0 in the same way. The entry at place p is the behaviour number whose score stands
// at place p, which is p itself until the scores are ranked.
std::vector<int> orderOf(const Scores& s) {
    return {s.behaviourOrder.begin() + 1, s.behaviourOrder.end()};
}

// Each score is the sum of three ratings, six items apart. In the second case behaviour 1 takes
// 3+3+3=9, behaviour 3 takes 5+4+3=12 and behaviour 6 takes 2+2+3=7. Item 20 belongs to no group:
// an 'x' there, or a 5 in the first case, changes no sum.
TEST(Scoring, ScoresAndRanks) {
    struct Case {
        const char* name;
        // The cases write this as three groups of six and one last character, so that the ratings
        // of one behaviour stand below each other.
        std::string ratings;  // items 2..20
        std::vector<int> scores;
        std::vector<int> rankedScores;
        // Equal scores keep their behaviour order. The two 12s of the second case stay 2 before 3,
        // and the two 15s of the last case stay 5 before 6.
        std::vector<int> rankedBehaviours;
    } cases[] = {
        {"all fives",
         "5555555555555555555",
         {15, 15, 15, 15, 15, 15},
         {15, 15, 15, 15, 15, 15},
         {1, 2, 3, 4, 5, 6}},
        // Items 2..7, 8..13, 14..19: behaviour b takes the b-th item of each group.
        {"9 12 12 3 15 7",
         "345152"
         "344152"
         "343153"
         "x",
         {9, 12, 12, 3, 15, 7},
         {15, 12, 12, 9, 7, 3},
         {5, 2, 3, 1, 6, 4}},
        {"unanswered",
         "...................",
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {1, 2, 3, 4, 5, 6}},
        {"a blank counts 0",
         "5.....4.....3......",
         {12, 0, 0, 0, 0, 0},
         {12, 0, 0, 0, 0, 0},
         {1, 2, 3, 4, 5, 6}},
        {"rising scores",
         "123455123455123455.",
         {3, 6, 9, 12, 15, 15},
         {15, 15, 12, 9, 6, 3},
         {5, 6, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scores s = smoketest::scoreAnswers(answersFrom(c.ratings));
        EXPECT_EQ(c.scores, scoresOf(s));
        // Checked before ranking, because rankScores reorders this same object: scoring alone must
        // leave the behaviours in the order 1 to 6.
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), orderOf(s));
        // Sorts from high to low in place and moves the behaviour numbers along with their scores.
        // The unranked scores can't be read from s after this call.
        smoketest::rankScores(s);
        EXPECT_EQ(c.rankedScores, scoresOf(s));
        EXPECT_EQ(c.rankedBehaviours, orderOf(s));
    }
}

TEST(ResultScreens, ExplanationScreen) {
    TestProgram t;
    // One key is enough, and any key will do: x has no meaning of its own on this screen.
    t.type("x");
    EXPECT_TRUE(t.run(smoketest::showExplanation));
    ExpectedScreen expected;
    withCigaretteBox(expected)
        .at(4, 1, "What kind of smoker are you?")
        .rows(5, 1,
              {"This test was designed to give you a idea of why",
               "you continue to smoke. The six factors that influence",
               "smoking behavior are:                               ",
               "                                                    ",
               "               1. STIMULATION                       ",
               "               2. HANDLING                          ",
               "               3. ACCENTUATION OF PLEASURE          ",
               "               4. REDUCTION OF NEGATIVE FEELINGS    ",
               "               5. CRAVING or PSYCHOLOGICAL ADDICTION ",
               "               6. HABIT                              ", "", "",
               "Each area is scored on a scale of 3 to 15.  Any score 11 and above is ",
               "high for that smoking behavior. Any score 7 and below is low.         "})
        .at(21, 15, " HIT ANY KEY TO SEE YOUR SCORES ");
    // The smoke is taken out of both sides, so this compares the fixed text and the box without
    // depending on the smoke.
    EXPECT_EQ(expected.withoutSmoke().toString(), shownWithoutSmoke(t.screen()));
    const auto& s = t.screen();
    // The heading has 28 characters from column 1, all in colour 1 on 7. Colours holds the
    // foreground first and the background second.
    for (int c = 1; c <= 28; ++c)
        EXPECT_EQ(Colours({1, 7}), coloursAt(s, 4, c));
    // The first cell after the heading is back to 7 on 0, so the heading's colours end with its
    // text.
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 4, 29));
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 5, 1));
    // Column 53 is the last cell of the row 13 text: 15 blanks and 38 characters, the trailing
    // blank included.
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 13, 53));
    // The prompt is 32 characters long with its outer blanks, so the reversed colours cover
    // columns 15 to 46 and stop before 47.
    for (int c = 15; c <= 46; ++c)
        EXPECT_EQ(Colours({0, 7}), coloursAt(s, 21, c));
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 21, 47));

    // Escape ends the program from inside the wait: run gives false, the exit status is 0 and the
    // screen is left empty. An empty screen reads as 24 newlines, the separators between 25 blank
    // rows.
    TestProgram escape;
    escape.type("\x1b");
    EXPECT_FALSE(escape.run(smoketest::showExplanation));
    EXPECT_EQ(0, escape.status);
    EXPECT_EQ(std::string(24, '\n'), escape.screen().toString());
}

TEST(ResultScreens, ScoresScreenShowsTheRankedScores) {
    TestProgram t;
    // These ratings give 9, 12, 12, 3, 15 and 7, with a tie between behaviours 2 and 3. The scores
    // are set directly, so no questionnaire has to be played first.
    t.program.scores = smoketest::scoreAnswers(answersFrom("345152344152343153x"));
    // The expected screen lists the scores from high to low, so they are ranked before it is
    // shown.
    smoketest::rankScores(t.program.scores);
    t.type("x?\ry");  // only Y or N answers
    EXPECT_TRUE(t.run(smoketest::showScores));
    // An empty keyboard proves that x, ? and Enter were read and passed over, and that the wait
    // went on until y.
    EXPECT_TRUE(t.console->keyboard().empty());
    // Rank r stands on row 6 + 2r, so rank 1 is on row 8 and rank 6 on row 18. The gap after a
    // score has a fixed width: a name starts at column 14 after a two-digit score and at column 13
    // after a one-digit one.
    ExpectedScreen expected;
    withCigaretteBox(expected)
        .at(4, 10, "YOUR SMOKING SCORES ARE:")
        .at(7, 2, "YOUR SCORE")
        .at(7, 17, "SMOKING BEHAVIOR")
        .at(8, 1, "1.  15       CRAVING OR PSYCHOLOGICAL ADDICTION")
        .at(10, 1, "2.  12       HANDLING")
        .at(12, 1, "3.  12       ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION")
        .at(14, 1, "4.  9       STIMULATION")
        .at(16, 1, "5.  7       HABIT")
        .at(18, 1, "6.  3       REDUCTION OF NEGATIVE FEELINGS OR CRUTCH")
        .at(19, 1, "ANY SCORE 11 AND ABOVE IS HIGH; ANY SCORE 7 AND BELOW IS LOW")
        .at(21, 5, " DO YOU PLAN TO STOP SMOKING  Y=YES  N=NO ");
    EXPECT_EQ(expected.withoutSmoke().toString(), shownWithoutSmoke(t.screen()));
    const auto& s = t.screen();
    // The heading's 24 characters fill columns 10 to 33 in bright white.
    for (int c = 10; c <= 33; ++c)
        EXPECT_EQ(Colours({15, 0}), coloursAt(s, 4, c));
    EXPECT_EQ(Colours({15, 0}), coloursAt(s, 7, 2));
    // Column 32 holds the last letter of SMOKING BEHAVIOR, which is 16 characters long from column
    // 17.
    EXPECT_EQ(Colours({15, 0}), coloursAt(s, 7, 32));
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 8, 1));
    // 13 characters of rank, score and gap plus the 47 of the name end exactly at column 60.
    // Column 61 must keep the box's reversed colours.
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 12, 60));  // the long name runs into the box
    EXPECT_EQ(Colours({0, 7}), coloursAt(s, 12, 61));
    for (int c = 5; c <= 46; ++c)
        EXPECT_EQ(Colours({0, 7}), coloursAt(s, 21, c));

    // With all scores equal, ranking must leave behaviour 1 first and 6 last. Answering N still
    // returns normally from the screen, so run gives true.
    TestProgram zeros;
    zeros.program.scores = smoketest::scoreAnswers(answersFrom("..................."));
    smoketest::rankScores(zeros.program.scores);
    zeros.type("N");
    EXPECT_TRUE(zeros.run(smoketest::showScores));
    // Only the first 23 bytes are compared, the length of the expected text, so whatever else is
    // on the row doesn't matter.
    EXPECT_EQ("1.  0       STIMULATION", zeros.screen().rowBytes(8).substr(0, 23));
    EXPECT_EQ("6.  0       HABIT", zeros.screen().rowBytes(18).substr(0, 17));
}

// Answers work in either case, and another key such as q is passed over. Escape is no answer: it
// ends the program instead of returning from the screen.
TEST(ResultScreens, ScoresQuestionAnswers) {
    struct Case {
        std::string keys;
        bool returned;
        bool plansToStop;
    } cases[] = {{"Y", true, true},
                 {"y", true, true},
                 {"N", true, false},
                 {"qn", true, false},
                 {"\x1b", false, false}};
    for (const Case& c : cases) {
        TestProgram t;
        t.type(c.keys);
        // Stays false if Escape ends the run, because showScores then never returns a value to
        // assign. That is why the last case expects false.
        bool answer = false;
        // run reports only whether the screen returned. The yes or no itself comes out through the
        // captured variable.
        EXPECT_EQ(c.returned, t.run([&](smoketest::WhySmoke& p) {
            answer = smoketest::showScores(p);
        })) << c.keys;
        EXPECT_EQ(c.plansToStop, answer) << c.keys;
        if (!c.returned) {
            EXPECT_EQ(0, t.status);
        }
    }
}

TEST(ResultScreens, HappyFaceAfterItsTuneAsksForTheReport) {
    // The screen plays a tune before it asks, so this test uses the fixture that also records
    // tones. The program is built on the fixture's console and must be started up and reset before
    // the stage runs.
    FlowProgram f;
    smoketest::WhySmoke program(*f.console);
    smoketest::startUp(program);
    smoketest::resetTestRun(program);
    // If this key survived the tune it would be taken as the answer, and wantsReport would be
    // false.
    f.console->keyboard().push("n");  // typed ahead: thrown away after the tune
    f.type("qy");                     // q is ignored
    bool wantsReport = false;
    EXPECT_TRUE(f.runStage(
        program, [&](smoketest::WhySmoke& p) { wantsReport = smoketest::showHappyFace(p); }));
    EXPECT_TRUE(wantsReport);
    // The flag is false for this tune: its one-tick rests are not followed by a further rest.
    EXPECT_EQ(tuneTones(smoketest::encouragementNotes(), false), f.tones);
    ExpectedScreen expected;
    expected
        .rows(
            1, 23,
            {"                                        ", "             ≈≈ ▄▄▄▄▄▄▄▄≈≈              ",
             "           æ▐▀▀▀▓▓▓▓▓▓▓▓▀▀▀▀▌           ", "           █░░░░        ░░░░█           ",
             "         ▐▀  ≈≈≈      ≈≈≈    ▀▌         ", "         ▐    @        @      ▌         ",
             "         █         ⌡          █         ", "         ▐▄  ▒▒          ▒▒  ▄▌         ",
             "           ▌    ««▄▄▄««      ▌          ", "           ▀▄              ▄▀           ",
             "             ▀▀▄▄▄vvvv▄▄▄▀▀             ",
             "                  ▀▀▀▀                  "})
        .at(15, 5, "BY STOPPING YOUR SMOKING YOU HAVE A BETTER CHANCE OF A LONG HEALTHY LIFE!")
        .at(20, 1, "IF YOU WOULD LIKE A COPY OF YOUR SCORES AND SOME SUGGESTIONS ON HOW TO STOP")
        .at(21, 1, "SMOKING PLEASE ENTER YOUR ANSWER     Y=YES  N=NO ");
    EXPECT_EQ(expected.toString(), f.screen().toString());
    EXPECT_EQ(Colours({7, 0}), coloursAt(f.screen(), 15, 5));
    EXPECT_EQ(Colours({7, 0}), coloursAt(f.screen(), 9, 39));  // the mouth, redrawn
    // In row 9 of the face, which starts at column 23, columns 39 and 40 hold « and column 41 the
    // first ▄. The two colour pairs therefore alternate within the mouth.
    EXPECT_EQ(Colours({0, 7}), coloursAt(f.screen(), 9, 41));
    // The keys q and y take at least two polls. Polls that find no key may add more steps, so only
    // a lower bound is checked.
    EXPECT_GE(program.mouthCounter, 2);  // a mouth step before every poll
}

TEST(ResultScreens, TombstoneWithTheNameAndItsQuestion) {
    FlowProgram f;
    smoketest::WhySmoke program(*f.console);
    smoketest::startUp(program);
    smoketest::resetTestRun(program);
    // The name is padded to eight characters, and the stone must show the padding too.
    program.questionnaire.answer[1] = "ALICE   ";
    // The ? is passed over, and the capital Y is accepted as yes.
    f.type("?Y");
    bool reconsiders = false;
    EXPECT_TRUE(f.runStage(
        program, [&](smoketest::WhySmoke& p) { reconsiders = smoketest::showTombstone(p); }));
    EXPECT_TRUE(reconsiders);
    EXPECT_EQ(tuneTones(smoketest::warningNotes(), true), f.tones);
    // The block takes several bytes in UTF-8, so the row is built by appending a string 78 times.
    // The string constructor that repeats a char couldn't do it.
    std::string fullBlocks;
    for (int i = 0; i < 78; ++i)
        fullBlocks += "█";
    ExpectedScreen expected;
    expected.rows(
        1, 1,
        {"                            ▄██████▄                                           ",
         "                           █        █                 ♥                        ",
         "                          █ HERE     █          ♥     █                        ",
         "                         ██   LIES   ██         ▀▄  ▄▀                         ",
         "                         ██ ALICE    ██           ▀█                           ",
         "                         ██          ██          ♥ █                           ",
         "                         ██  DIED    ██         ♥╩═█                           ",
         "                         ██  19??    ██            █                           ",
         fullBlocks,
         fullBlocks,
         "    Unless you stop smoking you are at an increased chance of dying from:      ",
         "",
         "                        1. Heart Disease (heart attack, failure,etc.)           ",
         "",
         "                        2. Lung Cancer                                         ",
         "",
         "                        3. Stroke                                              ",
         "",
         "                        4. Lung Disease (pneumonia, lung failure, etc.)        ",
         "",
         "",
         "Would you like to reconsider your decision to not stop smoking?                 ",
         "                                                      Y=Yes    N=No            "});
    EXPECT_EQ(expected.toString(), f.screen().toString());
    const auto& s = f.screen();
    // The name's eight cells start at column 29. ALICE fills 29 to 33, and the three padding
    // blanks up to 36 carry the blinking colour as well.
    for (int c = 29; c <= 36; ++c)
        EXPECT_EQ(Colours({31, 0}), coloursAt(s, 5, c)) << c;  // bright white, blinking
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 5, 37));
    for (auto [row, column] : {std::pair{2, 55}, {3, 49}, {7, 49}}) {
        // Character 3 is the heart in code page 437, which the screen text shows as ♥.
        EXPECT_EQ(3, s.charAt(row, column));
        EXPECT_EQ(Colours({31, 0}), coloursAt(s, row, column));
    }
    EXPECT_EQ(3, s.charAt(6, 50));
    // Colour 16 is blinking black, here on a black background. The heart is in the cell but can't
    // be seen, so only the character code and the colours reveal it.
    EXPECT_EQ(Colours({16, 0}), coloursAt(s, 6, 50));
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 7, 50));
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 23, 60));
}

}  // namespace
