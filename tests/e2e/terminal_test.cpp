// The four programs in a real terminal under tmux, where the terminal itself is the trouble: a
// window closed under them, a window too small, a terminal type that cannot show the screen, a
// locale without the glyphs.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using fixtures::writeFile;

// Runs the programs in tmux windows and checks what they leave behind when the terminal fails
// them. Each test gets a fresh directory holding copies of the programs, so files they write, such
// as PRINTSTY, stay inside it. A test starts a TerminalSession on a program or on a small script
// that sets the environment or redirects stderr. It then waits for a known text before it sends
// keys, a signal or a new size, because input sent earlier could arrive before the program is
// ready.
class TerminalTrouble : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("terminal");
        for (const char* program :
             {VITA1_PROGRAM, PRSETUP_PROGRAM, WHYSMOKE_PROGRAM, VITAIN1_PROGRAM, FAILING_PROGRAM}) {
            const fs::path from(program);
            fs::copy_file(from, dir_ + "/" + from.filename().string());
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A script of the directory that starts a program with settings of its own.
    void script(const std::string& name, const std::string& command) {
        // The commands passed in start the program with exec, so it replaces the shell and no sh
        // process stands between the session and the program whose exit status is checked.
        writeFile(dir_ + "/" + name, "#!/bin/sh\n" + command + "\n");
        // Sets the mode to exactly read, write and execute for the owner; without the execute bit
        // the script could not be started by its name.
        fs::permissions(dir_ + "/" + name, fs::perms::owner_all);
    }

    // Blank rows are kept, so an index into the result is a screen row counted from 0: "a\n\nb\n"
    // gives "a", "" and "b". A final newline adds no extra row.
    static std::vector<std::string> rowsOf(const std::string& screen) {
        std::vector<std::string> rows;
        std::istringstream in(screen);
        for (std::string row; std::getline(in, row);)
            rows.push_back(row);
        return rows;
    }

    // Compares whole words, because stty writes a mode that is off with a minus in front:
    // "-icanon" must not count as "icanon", which a plain find would accept. A word directly
    // followed by a semicolon matches too.
    static bool hasWord(const std::string& text, const std::string& word) {
        std::istringstream in(text);
        for (std::string w; in >> w;) {
            if (w == word || w == word + ";") return true;
        }
        return false;
    }

    std::string dir_;
};

TEST_F(TerminalTrouble, AnEndingSignalGivesTheTerminalBackInCookedModeOnItsOwnScreen) {
    struct Case {
        std::string program;
        std::string shown;  // what the program shows once it waits
        int signal;
    };
    const Case cases[] = {
        // Without PRINTSTY the appraisal waits at the file-not-found prompt.
        {"VITA1.EXE", "FILE NOT FOUND ON DISKETT", SIGHUP},
        {"PRSETUP.EXE", "ENTER Y=CONTINUE", SIGHUP},
        {"whysmoke.sh", "PRESS ANY KEY TO CONTINUE", SIGHUP},
        {"VITAIN1.EXE", "PAGE 1 OF 9", SIGHUP},
        {"PRSETUP.EXE", "ENTER Y=CONTINUE", SIGTERM},
        {"VITAIN1.EXE", "PAGE 1 OF 9", SIGINT},
        {"VITA1.EXE", "FILE NOT FOUND ON DISKETT", SIGQUIT},
    };
    script("whysmoke.sh", "VIVORA_SOUND=off exec ./WHYSMOKE.EXE");
    for (const auto& c : cases) {
        const std::string what = c.program + " " + std::to_string(c.signal);
        fixtures::TerminalSession terminal(dir_, c.program);
        // The signal may only go out once the program waits at this text; before that it might not
        // have taken over the terminal, and the checks below would prove nothing.
        ASSERT_TRUE(terminal.shows(c.shown)) << what << "\n" << terminal.screen();
        EXPECT_TRUE(terminal.onAlternateScreen()) << what;
        const std::string pid = terminal.programPid();
        // Stops here on an empty id, since std::stoi would throw on it.
        ASSERT_FALSE(pid.empty()) << what;
        ASSERT_EQ(0, ::kill(std::stoi(pid), c.signal)) << what;
        // The same number a shell reports for a process ended by a signal: SIGHUP is 1 and gives
        // 129, SIGINT 130, SIGQUIT 131, SIGTERM 143.
        EXPECT_EQ(128 + c.signal, terminal.exitStatus()) << what;
        // Read only after the exit status is in, so these are the modes the program left and not
        // the ones it ran with.
        const std::string modes = terminal.ttyModesAfter();
        EXPECT_TRUE(hasWord(modes, "icanon")) << what << "\n" << modes;
        EXPECT_TRUE(hasWord(modes, "echo")) << what << "\n" << modes;
        // icrnl turns the carriage return of the Enter key into a newline; without it a shell's
        // user could not end a line with Enter.
        EXPECT_TRUE(hasWord(modes, "icrnl")) << what << "\n" << modes;
        EXPECT_FALSE(terminal.onAlternateScreen()) << what;
    }
    // All cases share one directory, so this one check covers them all: a data entry ended on its
    // first page must not have created HDATA.
    EXPECT_FALSE(fs::exists(dir_ + "/HDATA"));
}

// An error that no part of the program handles still gives the terminal back in cooked mode on
// its own screen, and says in one line on stderr what happened.
TEST_F(TerminalTrouble, AnErrorNobodyHandlesGivesTheTerminalBackAndSaysWhatHappened) {
    const struct {
        std::string key;
        std::string said;
    } cases[] = {
        {"r", "FAILING.EXE: a fault nobody expected\n"},
        {"x", "FAILING.EXE: unknown error\n"},
    };
    // Only stderr goes to the file; stdout stays on the terminal so that the screen can still be
    // drawn. The redirection empties the file at each start, so the second case does not see the
    // first one's message.
    script("failing.sh", "exec ./failing_program 2> failing.err");
    for (const auto& c : cases) {
        fixtures::TerminalSession terminal(dir_, "failing.sh");
        ASSERT_TRUE(terminal.shows("READY TO FAIL")) << terminal.screen();
        EXPECT_TRUE(terminal.onAlternateScreen());
        terminal.keys(c.key);
        // 1 is an ordinary exit. An exception that reached std::terminate would by default abort
        // the process, which a shell reports as 134.
        EXPECT_EQ(1, terminal.exitStatus()) << c.key;
        const std::string modes = terminal.ttyModesAfter();
        EXPECT_TRUE(hasWord(modes, "icanon")) << c.key << "\n" << modes;
        EXPECT_TRUE(hasWord(modes, "echo")) << c.key << "\n" << modes;
        EXPECT_FALSE(terminal.onAlternateScreen()) << c.key;
        EXPECT_EQ(c.said, readFile(dir_ + "/failing.err"));
    }
}

TEST_F(TerminalTrouble, ASmallWindowSaysWhatIsNeededAndTheWholeScreenComesBackAfterAResize) {
    fixtures::TerminalSession terminal(dir_, "PRSETUP.EXE");
    ASSERT_TRUE(terminal.shows("ENTER Y=CONTINUE")) << terminal.screen();
    // One row short of 25 while the width is enough, so the height alone must bring up the notice.
    terminal.resize(80, 24);
    const std::string notice =
        "  PC VIVORA needs a window of 80 x 25; this one is 80 x 24. Please enlarge it.";
    ASSERT_TRUE(terminal.shows(notice)) << terminal.screen();
    std::vector<std::string> expected(24, "");
    // The notice stands in the middle: one line in 24 rows goes to row (24 - 1) / 2 = 11, and its
    // 76 characters in 80 columns leave the 2 blanks it starts with. Every other row must be
    // empty.
    expected[11] = notice;
    EXPECT_EQ(expected, rowsOf(terminal.screen()));

    // The program goes on meanwhile: keys typed now are taken as usual.
    terminal.keys("y");
    terminal.type("27,84,0");
    terminal.keys("Enter");
    // The condition is never true, so this is a plain pause that gives the program time to take
    // the keys and, if it wrongly did so, to draw over the notice.
    fixtures::eventually([] { return false; }, 0.5);
    EXPECT_EQ(expected, rowsOf(terminal.screen()));

    terminal.resize(80, 25);
    // This question comes after the printer codes, so seeing it proves that the keys typed behind
    // the notice were taken.
    ASSERT_TRUE(terminal.shows("PLEASE ENTER THE NUMBER OF COPIES YOU WANT FOR EACH APPRAISAL"))
        << terminal.screen();
    const auto rows = rowsOf(terminal.screen());
    ASSERT_EQ(25u, rows.size());
    EXPECT_EQ("PLEASE ENTER THE NUMBER OF COPIES YOU WANT FOR EACH APPRAISAL", rows[4]);
    EXPECT_EQ("", rows[0]);
    terminal.type("2");
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("IS THIS IS THE CORRECT PRINT STYLE?")) << terminal.screen();
    // The 27, 84 and 0 typed while the screen was hidden, then the 2 copies. Each number starts a
    // zone 14 columns wide with a blank before it; CR LF and the byte 0x1a end the file.
    EXPECT_EQ(" 27            84            0             2 \r\n\x1a",
              readFile(dir_ + "/PRINTSTY"));

    // Too narrow as well: the words are wrapped to what fits.
    terminal.resize(40, 10);
    ASSERT_TRUE(terminal.shows("this one is 40 x 10. Please enlarge it.")) << terminal.screen();
    const auto narrow = rowsOf(terminal.screen());
    ASSERT_EQ(10u, narrow.size());
    // A further word would make 41 characters in a window of 40, so the line breaks after 36. Both
    // lines are centred separately: (40 - 36) / 2 = 2 blanks here, none before the 39 characters
    // of the next, and (10 - 2) / 2 = 4 is the first row.
    EXPECT_EQ("  PC VIVORA needs a window of 80 x 25;", narrow[4]);
    EXPECT_EQ("this one is 40 x 10. Please enlarge it.", narrow[5]);
    terminal.resize(80, 25);
    ASSERT_TRUE(terminal.shows("A SAMPLE OF THE PRINT STYLE HAS BEEN PRINTED"))
        << terminal.screen();
    terminal.keys("y");
    ASSERT_TRUE(terminal.shows("1= EXIT TO SYSTEM")) << terminal.screen();
    terminal.keys("1");
    EXPECT_EQ(0, terminal.exitStatus());
}

TEST_F(TerminalTrouble, ATerminalTypeThatCannotShowTheScreenGetsTextLinesAndOneNote) {
    struct Case {
        std::string term;
        std::string problem;
    };
    const Case cases[] = {
        {"dumb", "the terminal type \"dumb\" cannot place the cursor (TERM=dumb)"},
        {"vivora-nonesuch",
         "the terminal type \"vivora-nonesuch\" is not known here (TERM=vivora-nonesuch)"},
        {"", "TERM is not set"},
    };
    for (const auto& c : cases) {
        // TERM is changed only for the program inside the script; the tmux window around it keeps
        // its own type and can still show the lines.
        script("setup.sh", "TERM='" + c.term + "' exec ./PRSETUP.EXE 2> setup.err");
        {
            // The session lives in a block of its own, so it is gone before setup.err is compared
            // and the next program starts.
            fixtures::TerminalSession terminal(dir_, "setup.sh");
            ASSERT_TRUE(terminal.shows("ENTER Y=CONTINUE  N=ABORT PROGRAM AND GO BACK"))
                << c.term << "\n"
                << terminal.screen();
            const auto rows = rowsOf(terminal.screen());
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ("         PC VIVORA PRINT STYLE SET-UP BY VIVORA TEAM", rows[0]) << c.term;
            EXPECT_FALSE(terminal.onAlternateScreen()) << c.term;
            // Keys come as typed lines.
            terminal.type("n");
            terminal.keys("Enter");
            EXPECT_EQ(0, terminal.exitStatus()) << c.term;
        }
        EXPECT_EQ(
            "PRSETUP.EXE: " + c.problem + "; the screen is written as lines of text instead\n",
            readFile(dir_ + "/setup.err"));

        script("entry.sh", "TERM='" + c.term + "' exec ./VITAIN1.EXE 2> entry.err");
        {
            fixtures::TerminalSession terminal(dir_, "entry.sh");
            // No key is sent: data entry has to end by itself, with status 0, when it cannot draw
            // its form.
            EXPECT_EQ(0, terminal.exitStatus()) << c.term;
        }
        EXPECT_EQ(
            "VITAIN1.EXE: data entry needs a terminal that can show the 80 x 25 screen, but " +
                c.problem + "; HDATA is unchanged\n",
            readFile(dir_ + "/entry.err"));
        EXPECT_FALSE(fs::exists(dir_ + "/HDATA"));
    }
}

TEST_F(TerminalTrouble, WithoutAUtf8LocaleTheGlyphsAreShownAsAsciiLookAlikes) {
    // LC_ALL overrides LANG and the other LC_ variables, so a UTF-8 setting inherited from the
    // test's environment has no effect.
    script("whysmoke.sh", "LC_ALL=C VIVORA_SOUND=off exec ./WHYSMOKE.EXE");
    fixtures::TerminalSession terminal(dir_, "whysmoke.sh");
    ASSERT_TRUE(terminal.shows("PRESS ANY KEY TO CONTINUE")) << terminal.screen();
    const std::string screen = terminal.screen();
    // The type has to be unsigned: where char is signed, bytes from 0x80 up would be negative and
    // pass the comparison.
    for (unsigned char c : screen)
        ASSERT_LT(c, 0x80) << screen;
    // The title's block letters, and the row as it is shown with the glyphs.
    const auto rows = rowsOf(screen);
    ASSERT_GE(rows.size(), 12u);
    const std::string top = "     #\"#    #\"\"#       #   #    #\"\"#   #      #";
    const std::string bottom = "     #_#    #__#         #      #__#     ####";
    // Only the start of the row is compared, up to the length of the expected text, so whatever
    // stands to the right of it does not matter.
    EXPECT_EQ(top, rows[7].substr(0, top.size()));
    EXPECT_EQ(bottom, rows[10].substr(0, bottom.size()));
    terminal.keys("x");
    ASSERT_TRUE(terminal.shows("You will be asked to answer some simple questions"));
    terminal.keys("Escape");
    EXPECT_EQ(0, terminal.exitStatus());
}

}  // namespace
