// PRSETUP.EXE as a process in a diskette directory: without a terminal (keys from stdin, the
// screen as lines on stdout), and in a real 80x25 terminal under tmux.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/fixture_tables.h"
#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using fixtures::eventually;
using fixtures::readFile;
using fixtures::shell;
using fixtures::shellQuoted;

// The cast turns a negative n into a huge length, on which std::string throws, so callers must
// pass zero or more; the tests here pass 11 to 13.
std::string blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

// The printer file must hold this line after the three code bytes and their line end. It carries
// its own \r\n because the tests compare the file byte for byte.
const std::string sampleQuestion = "IS THIS THE STYLE OF PRINT YOU WANT YOUR VIVORA TO BE IN?\r\n";

// Gives a test its own directory with a copy of the program, so the files it looks for (PRINTSTY,
// LPT1.PRN) can only come from its own run. A Terminal declared in a test body is destroyed before
// TearDown removes that directory.
class PrsetupProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("prsetup-e2e");
        fs::copy_file(PRSETUP_PROGRAM, path("PRSETUP.EXE"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Usable only once SetUp has set dir_; before that it would yield a path under the root
    // directory.
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // A stand-in for a program of the suite: it shows that it runs, under which process id
    // (the same as PRSETUP's when it took PRSETUP's place) and in which directory.
    // In a terminal it stays a while: tmux drops what a pane showed once its process ends.
    void placeStandIn(const std::string& name, int staySeconds = 0) {
        fixtures::writeFile(path(name), "#!/bin/sh\necho \"" + name +
                                            " STARTED AS $$ IN $(pwd)\"\nsleep " +
                                            std::to_string(staySeconds) + "\n");
        fs::permissions(path(name), fs::perms::owner_all);
    }

    std::string dir_;
};

// One stream of keys answers the whole dialogue: y continues, 15,0,0 and Enter are the codes, 2
// and Enter the copies, y accepts the print style and 3 selects the appraisal program.
TEST_F(PrsetupProcess, KeysFromStdinDriveTheDialogueToTheAppraisalProgram) {
    placeStandIn("VITA1.EXE");
    // The inner sh writes its own process id to PID and then execs PRSETUP.EXE, which keeps that
    // id. The single quotes stop the outer shell from expanding $$ to its own id.
    const int status = shell("cd " + shellQuoted(dir_) +
                             " && printf 'y15,0,0\\n2\\ny3' | sh -c 'echo $$ > PID; exec "
                             "./PRSETUP.EXE' > out.txt 2> err.txt");
    EXPECT_EQ(0, status);
    const std::string out = readFile(path("out.txt"));
    EXPECT_NE(std::string::npos,
              out.find("PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0 15,0,0\n"
                       " 15" +
                       blanks(12) + "0" + blanks(13) +
                       "0\n"
                       "PLEASE ENTER THE NUMBER OF COPIES YOU WANT FOR EACH APPRAISAL 2\n"
                       " 2\n"))
        << out;
    const std::string pid = readFile(path("PID"));
    // The last character of PID is the line end that echo wrote, so it is cut off before the
    // comparison.
    const std::string started =
        "VITA1.EXE STARTED AS " + pid.substr(0, pid.size() - 1) + " IN " + dir_ + "\n";
    // With a shorter output the subtraction below would wrap around and substr would throw, so the
    // test stops here and reports a plain failure.
    ASSERT_GE(out.size(), started.size());
    EXPECT_EQ(started, out.substr(out.size() - started.size()));
    EXPECT_EQ("", readFile(path("err.txt")));
    // Numbers start 14 columns apart, each with a blank in front, so the gap after one is 14 less
    // its digits: 12 after 15, 13 after 0. The copies come last, then a blank, the line end and
    // the byte 0x1a.
    EXPECT_EQ(" 15" + blanks(12) + "0" + blanks(13) + "0" + blanks(13) + "2 \r\n\x1a",
              readFile(path("PRINTSTY")));
    // The length 5 is needed because the literal holds zero bytes; without it the string would end
    // after \x0f, which is the code 15.
    EXPECT_EQ(std::string("\x0f\0\0\r\n", 5) + sampleQuestion, readFile(path("LPT1.PRN")));
}

// The status of a pipeline is that of its last command, so the 2 comes from PRSETUP.EXE and not
// from printf.
TEST_F(PrsetupProcess, InputEndingBeforeTheAnswerEndsWithOneLineOnStderr) {
    const int status = shell("cd " + shellQuoted(dir_) +
                             " && printf 'y15,0,0\\n' | ./PRSETUP.EXE > out.txt 2> err.txt");
    EXPECT_EQ(2, status);
    EXPECT_EQ(
        "PRSETUP.EXE: waiting for the answer to \"PLEASE ENTER THE NUMBER OF COPIES YOU WANT FOR "
        "EACH APPRAISAL\", but no key can come: the input is closed\n",
        readFile(path("err.txt")));
    // The record holds the copies too, so nothing may be written while that answer is lacking.
    EXPECT_FALSE(fs::exists(path("PRINTSTY")));
}

// PRSETUP.EXE in a real terminal of its own.
class Terminal : public fixtures::TerminalSession {
  public:
    explicit Terminal(const std::string& directory) : TerminalSession(directory, "PRSETUP.EXE") {}
};

TEST_F(PrsetupProcess, InATerminalTheDialogueEndsInTheAppraisalProgramInTheSamePane) {
    Terminal terminal(dir_);
    // Keys are sent only after the screen that asks for them has appeared; ASSERT ends the test at
    // the first missing screen, so later keys do not go to the wrong question.
    ASSERT_TRUE(terminal.shows("ENTER Y=CONTINUE  N=ABORT PROGRAM AND GO BACK TO THE OPERATING"))
        << terminal.screen();
    terminal.keys("y");
    ASSERT_TRUE(terminal.shows("PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0"))
        << terminal.screen();
    // Typed "5,0,09": backspace takes the 9, five steps left, and "1" goes in before the 5.
    terminal.type("5,0,09");
    terminal.keys("BSpace Left Left Left Left Left");
    terminal.type("1");
    // Checks the edited line before Enter sends it: 5,0,09 becomes 5,0,0 and then 15,0,0, shown
    // after the 0,0,0 of the prompt.
    ASSERT_TRUE(terminal.shows("CODES 0,0,0 15,0,0")) << terminal.screen();
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("PLEASE ENTER THE NUMBER OF COPIES")) << terminal.screen();
    terminal.type("2");
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("IS THIS IS THE CORRECT PRINT STYLE? ENTER Y=YES OR N=NO"))
        << terminal.screen();
    const std::string sample = std::string("\x0f\0\0\r\n", 5) + sampleQuestion;
    // The question on the screen does not prove that the printer file is complete, so the file is
    // polled until it matches.
    EXPECT_TRUE(eventually([&] { return readFile(path("LPT1.PRN")) == sample; }));
    EXPECT_EQ(" 15" + blanks(12) + "0" + blanks(13) + "0" + blanks(13) + "2 \r\n\x1a",
              readFile(path("PRINTSTY")));
    terminal.keys("y");
    ASSERT_TRUE(terminal.shows("ENTER THE NUMBER OF YOUR SELECTION")) << terminal.screen();
    // The appraisal program is not on the diskette yet: the prompt, then a key starts it.
    terminal.keys("3");
    ASSERT_TRUE(terminal.shows("FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES"))
        << terminal.screen();
    placeStandIn("VITA1.EXE", 30);
    terminal.keys("x");
    // The same process id as before shows that the appraisal program took over PRSETUP's process
    // instead of running as its child.
    ASSERT_TRUE(terminal.shows("VITA1.EXE STARTED AS " + terminal.programPid() + " IN " + dir_))
        << terminal.screen();
}

TEST_F(PrsetupProcess, InATerminalChoiceOneEndsTheProgram) {
    Terminal terminal(dir_);
    ASSERT_TRUE(terminal.shows("ENTER Y=CONTINUE")) << terminal.screen();
    terminal.keys("Y");
    ASSERT_TRUE(terminal.shows("PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0"))
        << terminal.screen();
    terminal.type("27,84,0");
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("PLEASE ENTER THE NUMBER OF COPIES")) << terminal.screen();
    terminal.keys("Enter");  // an empty answer is one copy
    ASSERT_TRUE(terminal.shows("ENTER Y=YES OR N=NO")) << terminal.screen();
    terminal.keys("y");
    ASSERT_TRUE(terminal.shows("ENTER THE NUMBER OF YOUR SELECTION")) << terminal.screen();
    terminal.keys("1");
    EXPECT_EQ(0, terminal.exitStatus()) << terminal.screen();
    // 84 has two digits and is followed by 12 blanks like 27. The final 1 is the number of copies
    // that the empty answer gave.
    EXPECT_EQ(" 27" + blanks(12) + "84" + blanks(12) + "0" + blanks(13) + "1 \r\n\x1a",
              readFile(path("PRINTSTY")));
    // 27 is \x1b and 84 is the letter T, so the codes arrive as raw bytes and not as digits.
    EXPECT_EQ(std::string("\x1bT\0\r\n", 5) + sampleQuestion, readFile(path("LPT1.PRN")));
}

TEST_F(PrsetupProcess, InATerminalNoAtTheIntroductionEndsWithoutWritingAnything) {
    Terminal terminal(dir_);
    ASSERT_TRUE(terminal.shows("ENTER Y=CONTINUE")) << terminal.screen();
    // Down and x are no answers to the question and must not end or advance the dialogue; only the
    // n after them does.
    terminal.keys("Down x n");
    EXPECT_EQ(0, terminal.exitStatus()) << terminal.screen();
    EXPECT_FALSE(fs::exists(path("PRINTSTY")));
    EXPECT_FALSE(fs::exists(path("LPT1.PRN")));
}

TEST_F(PrsetupProcess, InATerminalEscapeEndsTheRetriesOfACodeThatIsNoByte) {
    Terminal terminal(dir_);
    ASSERT_TRUE(terminal.shows("ENTER Y=CONTINUE")) << terminal.screen();
    terminal.keys("y");
    ASSERT_TRUE(terminal.shows("PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0"))
        << terminal.screen();
    terminal.type("300,0,0");
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("PLEASE ENTER THE NUMBER OF COPIES")) << terminal.screen();
    terminal.type("1");
    terminal.keys("Enter");
    // The sample fails on every attempt: the screen is cleared over and over, with no message.
    EXPECT_TRUE(eventually([&] {
        // A screen of nothing but blanks and line ends counts as cleared.
        return terminal.screen().find_first_not_of(" \n") == std::string::npos;
    })) << terminal.screen();
    // 300 is above 255, the largest byte, yet it is stored as typed, since the record holds
    // decimal text; its three digits leave 11 blanks. Only sending it to the printer fails.
    EXPECT_EQ(" 300" + blanks(11) + "0" + blanks(13) + "0" + blanks(13) + "1 \r\n\x1a",
              readFile(path("PRINTSTY")));
    terminal.keys("Escape");
    EXPECT_EQ(0, terminal.exitStatus()) << terminal.screen();
    // Neither a code nor the sample question may be in the printer file after the failed attempts.
    EXPECT_EQ("", readFile(path("LPT1.PRN")));
}

}  // namespace
