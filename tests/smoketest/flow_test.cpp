// The test-run cycle: title and instructions screens, their waits, and whole test runs from
// the title screen back to it.
#include <gtest/gtest.h>

#include "smoketest/flow.h"
#include "smoketest/tunes.h"
#include "tests/smoketest/helpers.h"

namespace {

using namespace testing_smoke;

ExpectedScreen titleScreen() {
    ExpectedScreen s;
    withTitlePicture(withCigaretteBox(s))
        .at(21, 1, "TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY YOU SMOKE")
        .at(22, 25, "PRESS ANY KEY TO CONTINUE")
        .at(24, 15, "REBUILT FOR TODAY'S MACHINES BY THE VIVORA TEAM.");
    return s.withoutSmoke();
}

TEST(TestRun, TitleScreenWaitsForAnyKeyEvenEscape) {
    TestProgram t;
    EXPECT_FALSE(t.run(smoketest::runTestRun));
    EXPECT_EQ(titleScreen().toString(), shownWithoutSmoke(t.screen()));
    EXPECT_EQ(Colours({7, 0}), coloursAt(t.screen(), 21, 1));
    EXPECT_EQ(Colours({7, 0}), coloursAt(t.screen(), 24, 15));
    EXPECT_EQ(Colours({0, 7}), coloursAt(t.screen(), 12, 79));
    EXPECT_EQ(
        "WHYSMOKE.EXE: waiting for a key at the title screen, but no key can come: the input is "
        "closed",
        t.console->messages().at(0));
    EXPECT_FALSE(t.screen().keyLineVisible());
    EXPECT_FALSE(t.screen().cursorVisible());

    TestProgram escape;
    escape.type("\x1b");
    EXPECT_FALSE(escape.run(smoketest::runTestRun));
    EXPECT_EQ(2, escape.status);  // ESC led on to the instructions, which wait
    EXPECT_EQ("        WHY DO YOU SMOKE ?", escape.screen().rowBytes(1).substr(0, 26));
}

TEST(TestRun, InstructionsScreenAndEscapeThere) {
    TestProgram t;
    t.type("x");
    EXPECT_FALSE(t.run(smoketest::runTestRun));
    ExpectedScreen expected;
    withCigaretteBox(expected)
        .at(1, 9, "WHY DO YOU SMOKE ?")
        .at(2, 12, "A PC VIVORA PROGRAM, BY THE VIVORA TEAM.")
        .at(3, 15, "NOT FOR SALE")
        .at(6, 5, "You will be asked to answer some simple questions")
        .at(8, 1, "on why you smoke.  As you fill in the answers you can")
        .at(10, 1, "skip from question to question by using the arrow ")
        .at(12, 1, "keys (↑ ↓) on the number ke-ypad to your right.")
        .at(14, 1, "If you want to change any answer use the (↑ ↓) keys and go back and ")
        .at(16, 1, "change your answer.  Please answer each question.  To move to the next ")
        .at(18, 1, "question hit the ENTER key or the down arrow key.  To exit the program ")
        .at(20, 1, "hit the ESC key.  Use the the upper row of keys for numeric answers.")
        .at(23, 25, "PRESS ANY KEY TO CONTINUE");
    EXPECT_EQ(expected.withoutSmoke().toString(), shownWithoutSmoke(t.screen()));
    const auto& s = t.screen();
    for (int c = 9; c <= 26; ++c)
        EXPECT_EQ(Colours({1, 0}), coloursAt(s, 1, c));
    for (int c = 25; c <= 49; ++c)
        EXPECT_EQ(Colours({0, 7}), coloursAt(s, 23, c));
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 23, 50));
    EXPECT_EQ(Colours({7, 0}), coloursAt(s, 2, 12));
    EXPECT_EQ(24, s.charAt(12, 7));  // the arrows are bytes 24 and 25
    EXPECT_EQ(25, s.charAt(12, 9));

    TestProgram escape;
    escape.type("x\x1b");
    EXPECT_FALSE(escape.run(smoketest::runTestRun));
    EXPECT_EQ(0, escape.status);
    EXPECT_EQ(std::string(24, '\n'), escape.screen().toString());
}

// One user from the title screen to the printed report, and the next user's title screen.
TEST(TestRun, NoThenReconsiderThenPrintAndStartAgain) {
    TempDirectory dir;
    FlowProgram f;
    f.type("  ");                  // title, instructions
    f.type("ALICE\r");             // item 1
    f.type("55555");               // 2-6
    f.type("4444");                // 7-10
    f.press(console::key::up);     // item 10
    f.press(console::key::up);     // item 9
    f.type("3");                   // item 9 again, on to 10
    f.type("44");                  // 10-11
    f.type("33333");               // 12-16
    f.type("222");                 // 17-19
    f.type("\r");                  // item 20 passed
    f.type("x");                   // explanation
    f.type("kN");                  // scores: k is ignored
    f.type("Y");                   // reconsider
    f.type("y");                   // print
    f.type(" ");                   // the next user: title
    EXPECT_EQ(2, f.runProgram());  // the next user's instructions wait when the keys run out

    std::vector<std::pair<int, int>> expectedTones = tuneTones(smoketest::warningNotes(), true);
    const auto happy = tuneTones(smoketest::encouragementNotes(), false);
    expectedTones.insert(expectedTones.end(), happy.begin(), happy.end());
    EXPECT_EQ(expectedTones, f.tones);

    // Behaviours: 1 = 5+4+3 = 12, 2 = 5+3+3 = 11, 3 = 5+4+3 = 12, 4 = 5+4+2 = 11,
    // 5 = 5+3+2 = 10, 6 = 4+3+2 = 9.
    const std::string& bytes = f.printer->bytes;
    EXPECT_NE(std::string::npos, bytes.find("\x1f"
                                            "ALICE   "
                                            "\x1e\r\n"));
    EXPECT_NE(std::string::npos,
              bytes.find("     1 .   12      STIMULATION\r\n"
                         "     2 .   12      ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION\r\n"
                         "     3 .   11      HANDLING\r\n"
                         "     4 .   11      REDUCTION OF NEGATIVE FEELINGS OR CRUTCH\r\n"
                         "     5 .   10      CRAVING OR PSYCHOLOGICAL ADDICTION\r\n"
                         "     6 .   9      HABIT\r\n"));
    EXPECT_EQ("\x0c\r\n", bytes.substr(bytes.size() - 3));
    EXPECT_EQ("        WHY DO YOU SMOKE ?", f.screen().rowBytes(1).substr(0, 26));
}

TEST(TestRun, DecliningThePrintoutStartsAFreshRun) {
    FlowProgram f;
    f.type("  BOB\r");
    f.type(std::string(19, '5'));  // items 2-20
    f.type(" y");                  // explanation, scores: plans to stop
    f.type("n");                   // no printout
    f.type("  ");                  // the next user: title and instructions
    EXPECT_EQ(2, f.runProgram());  // waits at the first field when the keys run out
    EXPECT_EQ("", f.printer->bytes);
    EXPECT_EQ(tuneTones(smoketest::encouragementNotes(), false), f.tones);
    // A fresh first page: the name is blank again.
    EXPECT_EQ("1. My first name is  \xdb       ", f.screen().rowBytes(4).substr(0, 29));
    EXPECT_EQ(' ', f.screen().charAt(8, 50));
}

TEST(TestRun, NotReconsideringStartsAFreshRun) {
    FlowProgram f;
    f.type("  CARL\r");
    f.type(std::string(19, '1'));
    f.type(" n");                  // explanation, scores: no plans to stop
    f.type("?n");                  // ? is ignored; no reconsidering
    EXPECT_EQ(2, f.runProgram());  // the next title screen waits
    EXPECT_EQ(tuneTones(smoketest::warningNotes(), true), f.tones);
    EXPECT_EQ(titleScreen().toString(), shownWithoutSmoke(f.screen()));
}

}  // namespace
