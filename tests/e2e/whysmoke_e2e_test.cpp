// WHYSMOKE.EXE as a process: without a terminal (keys from stdin, the screen as lines), and in a
// real terminal under tmux, where one whole test run goes from the title screen back to it
// with the clock ten times as fast, and where ESC at the instructions ends it. The tunes take
// their real time in one run without a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture_tables.h"
#include "tests/support/program_process.h"
#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using fixtures::writeFile;

// Record r of the suggestion file: "SUGGESTION r " filled with '-' to 66 bytes.
std::string suggestion(int r) {
    std::string record = "SUGGESTION " + std::to_string(r) + " ";
    record.resize(66, '-');
    return record;
}

// Title, instructions, the twenty items, the explanation, "plan to stop": the happy face.
const std::string keysToTheHappyFace = "  ALICE\r555554444433333222\rxY";

const std::string asanOptions = [] {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // libfaketime is preloaded ahead of a sanitizer's runtime; the sanitizer accepts that.
    return std::string(asan ? asan + std::string(":") : "") + "verify_asan_link_order=0";
}();

class Whysmoke : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("whysmoke");
        fs::copy_file(WHYSMOKE_PROGRAM, dir_ + "/WHYSMOKE.EXE");
        std::string smoke;
        for (int r = 1; r <= 76; ++r)
            smoke += suggestion(r);
        writeFile(dir_ + "/SMOKE", smoke);
    }

    // A script of the directory that starts the program with settings of its own.
    void launcher(const std::string& name, const std::string& settings) {
        writeFile(dir_ + "/" + name, "#!/bin/sh\nexec env " + settings + " ./WHYSMOKE.EXE\n");
        fs::permissions(dir_ + "/" + name, fs::perms::owner_all);
    }

    fixtures::ProgramProcess headless(const std::vector<std::string>& environment) {
        return fixtures::ProgramProcess({dir_, "WHYSMOKE.EXE", environment, {}, false});
    }

    std::string dir_;
};

TEST_F(Whysmoke, WithoutATerminalAKeyAtTheTitleAndEscapeAtTheInstructionsEndIt) {
    auto run = headless({"VIVORA_SOUND=off"});
    run.type("x\x1b");
    run.closeInput();
    EXPECT_EQ(0, run.wait()) << run.errors();
    const std::string out = run.output();
    EXPECT_NE(std::string::npos,
              out.find("TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY "
                       "YOU SMOKE"))
        << out;
    EXPECT_NE(std::string::npos, out.find("You will be asked to answer some simple questions"));
    EXPECT_EQ("", run.errors());
}

TEST_F(Whysmoke, WithoutATerminalInputEndingAtTheQuestionnaireEndsWithOneLine) {
    auto run = headless({"VIVORA_SOUND=off"});
    run.type("x\r");
    run.closeInput();
    EXPECT_EQ(2, run.wait());
    EXPECT_EQ(
        "WHYSMOKE.EXE: waiting for a key at the questionnaire, but no key can come: the "
        "input is closed\n",
        run.errors());
}

// The encouragement tune holds the program for its 126 ticks of notes and 51 one-tick pauses,
// the last of which sounds while the question after it is shown: 176 ticks on the real clock.
TEST_F(Whysmoke, TheTuneTakesItsTimeOnTheRealClock) {
    auto run = headless({"VIVORA_SOUND=off"});
    run.type(keysToTheHappyFace);
    ASSERT_TRUE(
        run.shows("BY STOPPING YOUR SMOKING YOU HAVE A BETTER CHANCE OF A LONG HEALTHY LIFE!"))
        << run.output() << run.errors();
    const auto faceShown = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.shows("SMOKING PLEASE ENTER YOUR ANSWER")) << run.output();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - faceShown).count();
    const double tuneSeconds = 176 / 18.2;
    EXPECT_GT(seconds, tuneSeconds - 0.1);
    EXPECT_LT(seconds, tuneSeconds + 1.5);
    run.type("Nx\x1b");  // no printout, a key at the title, ESC at the instructions
    run.closeInput();
    EXPECT_EQ(0, run.wait()) << run.errors();
}

TEST_F(Whysmoke, InATerminalEscapeAtTheInstructionsEndsItOnAClearedScreen) {
    launcher("run.sh", "VIVORA_SOUND=off");
    fixtures::TerminalSession terminal(dir_, "run.sh");
    ASSERT_TRUE(terminal.shows(
        "TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY YOU SMOKE"))
        << terminal.screen();
    EXPECT_NE(std::string::npos, terminal.screen().find("PRESS ANY KEY TO CONTINUE"));
    terminal.keys("Escape");  // ESC on the title screen is a key like any other
    ASSERT_TRUE(terminal.shows("You will be asked to answer some simple questions"))
        << terminal.screen();
    terminal.keys("Escape");
    EXPECT_EQ(0, terminal.exitStatus());
    std::string shown = terminal.screen();
    std::erase_if(shown, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_EQ("", shown);
}

// The report as printed: heading, name, date, ranked scores, and the suggestions of the four
// high scores with the page break before the 34th suggestion line.
std::string expectedReport() {
    std::string r = "\r\n\r\n\r\n\r\n\037     WHY DO YOU SMOKE\r\n\r\n\036";
    r += "PC VIVORA SMOKING SELF-TEST, REBUILT FOR TODAY'S MACHINES\r\n";
    r += "FOR HEALTH EDUCATION USE ONLY.\r\n\r\n\034";
    r += "NOT FOR SALE.  FREE TO COPY FOR HEALTH EDUCATION.\r\n";
    r += "QUESTIONS ADAPTED FROM THE BOOKLET \"WHY DO YOU SMOKE?\" OF THE VIVORA PUBLIC HEALTH "
         "EDUCATION OFFICE\r\n";
    r += "\036\r\n    THIS IS PREPARED FOR \037ALICE   \036\r\n";
    r += " WE HOPE THIS HELPS YOU STOP SMOKING    12-20-2026\r\n\r\n\034";
    r += "              YOUR SCORE                    THE REASON YOU SMOKE\r\n\036";
    r += "     1 .   12      STIMULATION\r\n";
    r += "     2 .   12      HANDLING\r\n";
    r += "     3 .   12      ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION\r\n";
    r += "     4 .   11      REDUCTION OF NEGATIVE FEELINGS OR CRUTCH\r\n";
    r += "     5 .   10      CRAVING OR PSYCHOLOGICAL ADDICTION\r\n";
    r += "     6 .   9      HABIT\r\n";
    r += "\034ANY SCORE 11 AND ABOVE IS HIGH; ANY SCORE 7 AND BELOW IS LOW.\r\n\036";
    r += "HERE ARE SOME SUGGESTIONS ON HOW TO STOP SMOKING\r\n\r\n";
    const auto lines = [&](int from, int to) {
        for (int s = from; s <= to; ++s)
            r += "    " + suggestion(s) + "\r\n";
        r += "\r\n";
    };
    lines(1, 9);
    lines(10, 19);
    lines(20, 33);
    r += "\014\r\n\r\n\r\n\r\n";
    lines(34, 49);
    r += "\014\r\n";
    return r;
}

// One whole test run: the questionnaire with the arrow keys, the scores, the tombstone and its
// tune, reconsidering, the happy face and its tune, the printed report, the next user's blank
// questionnaire. The clock runs ten times as fast; the date is fixed.
TEST_F(Whysmoke, InATerminalAWholeTestRunPrintsTheReportAndPlaysBothTunes) {
    launcher("run.sh", "LD_PRELOAD=" LIBFAKETIME
                       " 'FAKETIME=@2026-12-20 12:00:00 x10' "
                       "ASAN_OPTIONS=" +
                           asanOptions + " VIVORA_SOUND=wav:sound.wav VIVORA_PRINTER=LPT1.PRN");
    fixtures::TerminalSession terminal(dir_, "run.sh");
    // Whether the screen shows a text within `seconds` (0: now).
    const auto showing = [&](const std::string& text, double seconds = 20) {
        return terminal.shows(text, seconds) ? ::testing::AssertionSuccess()
                                             : ::testing::AssertionFailure()
                                                   << "not shown: " << text << "\n"
                                                   << terminal.screen();
    };
    ASSERT_TRUE(showing("TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY"));
    terminal.keys("x");
    ASSERT_TRUE(showing("You will be asked to answer some simple questions"));
    terminal.keys("x");
    ASSERT_TRUE(showing("1. My first name is"));
    terminal.keys("A L I C E Enter 5 5 5 5 5");
    ASSERT_TRUE(showing("7. I smoke cigarettes automatically without even"));
    terminal.keys("4 Up Up");  // item 7 answered, back to item 6 on the first page
    ASSERT_TRUE(showing("1. My first name is  ALICE"));
    EXPECT_TRUE(showing("6. When I run out of cigarettes", 0));
    terminal.keys("Down");
    ASSERT_TRUE(showing("7. I smoke cigarettes automatically without even"));
    terminal.keys("Down 4 4 4 4");
    ASSERT_TRUE(showing("12. I am very much aware of the fact"));
    terminal.keys("3 3 3 3 3");
    ASSERT_TRUE(showing("17. When I feel BLUE"));
    terminal.keys("2 2 2 Enter");
    ASSERT_TRUE(showing("What kind of smoker are you?"));
    terminal.keys("x");
    ASSERT_TRUE(showing("YOUR SMOKING SCORES ARE:"));
    for (const char* score :
         {"1.  12       STIMULATION", "2.  12       HANDLING",
          "3.  12       ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION",
          "4.  11       REDUCTION OF NEGATIVE FEELINGS OR CRUTCH",
          "5.  10       CRAVING OR PSYCHOLOGICAL ADDICTION", "6.  9       HABIT"}) {
        EXPECT_TRUE(showing(score, 0));
    }
    terminal.keys("q N");
    ASSERT_TRUE(showing("Unless you stop smoking you are at an increased chance of dying from:"));
    EXPECT_TRUE(showing("██ ALICE    ██", 0));
    ASSERT_TRUE(showing("Would you like to reconsider your decision to not stop smoking?"));
    terminal.keys("Y");
    ASSERT_TRUE(
        showing("BY STOPPING YOUR SMOKING YOU HAVE A BETTER CHANCE OF A LONG HEALTHY LIFE!"));
    ASSERT_TRUE(showing("SMOKING PLEASE ENTER YOUR ANSWER     Y=YES  N=NO"));
    terminal.keys("Y");
    ASSERT_TRUE(showing("TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY"));

    EXPECT_EQ(expectedReport(), readFile(dir_ + "/LPT1.PRN"));
    // The sound of both tunes: 360 and 177 ticks of square waves, 16-bit samples at 44100 Hz.
    EXPECT_EQ(44 + 2 * 1301192, fs::file_size(dir_ + "/sound.wav"));

    // The next user's run starts with a blank questionnaire.
    terminal.keys("x x");
    ASSERT_TRUE(showing("1. My first name is"));
    EXPECT_EQ(std::string::npos, terminal.screen().find("ALICE"));
}

}  // namespace
