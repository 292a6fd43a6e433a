// PRSETUP on a test console inside a temporary diskette directory: the screens, PRINTSTY, the
// sample on the printer, the menu and the operator prompts.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "printsetup/setup.h"
#include "tests/support/fixture_tables.h"
#include "tests/support/test_console.h"
#include "tests/support/typed_keys.h"

namespace {

namespace fs = std::filesystem;
using console::Console;
using printsetup::PrintStyle;

// Runs the complete dialogue of runPrsetup against a console in memory and a real temporary
// directory. A test lists the keys, and with them how far the dialogue gets: run types them ahead,
// closes the keyboard and returns the status of the ProgramEnd that stops it, 2 when a wait finds
// no more keys and 0 when the operator ends the program. The results are then read from four
// places: the screen, the transcript of the rows shown, the bytes on the printer and the file
// PRINTSTY. Tests with several cases replace the console for each one but stay in the same
// directory, so files carry over.
const std::string sampleQuestion = "IS THIS THE STYLE OF PRINT YOU WANT YOUR VIVORA TO BE IN?\r\n";

std::string blanks(int n) {
    // n must not be negative, because the conversion to an unsigned size would ask for an enormous
    // string.
    return std::string(std::size_t(n), ' ');
}

// A screen row as the tests read it back: trailing blanks cut.
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The bytes are written out in full, because the spacing between the numbers is part of the
// record.
struct RecordCase {
    PrintStyle style;
    std::string bytes;
};

TEST(PrintStyleRecord, FourNumbersInZonesThenCrLfAndTheEndOfFileByte) {
    // Zones are 14 columns wide and a number starts with a sign position. " 27" ends at column 3,
    // so 11 blanks lead to the next zone and one more stands for the plus sign, which gives the 12
    // before 84. After a single digit there are 13, or 12 when a minus sign takes the last place.
    const RecordCase cases[] = {
        {{27, 84, 0, 2}, " 27" + blanks(12) + "84" + blanks(12) + "0" + blanks(13) + "2 \r\n\x1a"},
        {{15, 0, 0, 1}, " 15" + blanks(12) + "0" + blanks(13) + "0" + blanks(13) + "1 \r\n\x1a"},
        // A negative number has its minus sign in the sign position.
        {{15, 0, 0, -2}, " 15" + blanks(12) + "0" + blanks(13) + "0" + blanks(12) + "-2 \r\n\x1a"},
        {{15.5f, 0, 0, 1},
         " 15.5" + blanks(10) + "0" + blanks(13) + "0" + blanks(13) + "1 \r\n\x1a"},
        // 14 characters end exactly on a zone and are followed by 14 blanks.
        {{-123456789.0f, 1e7f, 0.25f, 2.5f},
         "-1.234568E+08" + blanks(16) + "1E+07" + blanks(9) + ".25" + blanks(11) + "2.5 \r\n\x1a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, formats::printStyleRecord(c.style));
    // Three full zones make 42 bytes, " 2 " adds 3, and CR, LF and the end-of-file byte add 3
    // more.
    EXPECT_EQ(48u, formats::printStyleRecord({27, 84, 0, 2}).size());
}

// A diskette directory that is the current directory while the test runs, and a test console.
class Prsetup : public ::testing::Test {
  protected:
    // previous_ is read in the initialiser list, before the body changes the directory, so it
    // holds the place to return to.
    Prsetup() : dir_(fixtures::makeTempDirectory("prsetup")), previous_(fs::current_path()) {
        fs::current_path(dir_);
    }
    ~Prsetup() override {
        // The directory has to be left before it is removed, or the process would be without a
        // valid current directory for the next test.
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    static void placeProgram(const std::string& name) {
        // The relative name puts the program into the test's own directory, where the dialogue
        // will look for it.
        fixtures::writeFile(name, "#!/bin/sh\n");
        // A newly written file is not executable, so the permission is set separately.
        fs::permissions(name, fs::perms::owner_all);
    }

    // Types the keys ahead and runs the program until it ends; when the keys run out at a
    // wait, it ends with status 2.
    int run(const std::vector<std::string>& keys) {
        // Keys queued here come at once. Keys that must arrive later, for instance while an error
        // message is shown, are scheduled by the test before it calls run.
        fixtures::typeAhead(*console, keys);
        // Closing the keyboard does not discard keys that are queued or scheduled. It makes a wait
        // with none left end the program.
        console->keyboard().setClosed(true);
        try {
            printsetup::runPrsetup(*console);
        } catch (const console::ProgramEnd& end) {
            return end.status;
        }
        // Reached if the program returns without ProgramEnd. No test expects this value, so such a
        // return shows up as a failure.
        return -1;
    }

    std::string row(int r) { return trimmed(console->screen().rowBytes(r)); }
    // Both ends are included, and rows count from 1 as on the screen.
    std::vector<std::string> rows(int first, int last) {
        std::vector<std::string> out;
        for (int r = first; r <= last; ++r)
            out.push_back(row(r));
        return out;
    }
    // Counts whole lines that match exactly. Rows stay in the transcript after the screen is
    // cleared, so earlier steps of the dialogue can still be checked at its end.
    int transcriptCount(const std::string& line) {
        const auto& t = console->transcript();
        return int(std::count(t.begin(), t.end(), line));
    }

    // Tests with several cases assign a new console here, which gives them an empty screen,
    // transcript and printer.
    std::unique_ptr<fixtures::TestConsole> console = fixtures::testConsole("PRSETUP.EXE");

  private:
    std::string dir_;
    fs::path previous_;
};

TEST_F(Prsetup, IntroductionScreenWaitsForYesOrNo) {
    // With no keys at all the program stops at its first wait, which leaves the introduction on
    // the screen for the comparison.
    EXPECT_EQ(2, run({}));
    // The 24 newlines separate 25 rows, with the title in row 4 and the question in row 23.
    EXPECT_EQ(
        "\n\n\n"
        "         PC VIVORA PRINT STYLE SET-UP BY VIVORA TEAM\n"
        "\n\n"
        "THIS PROGRAM ALLOWS YOU TO CHANGE THE PRINT STYLE OF THE\n"
        "VIVORA PROGRAM. CURRENTLY THE PRINTER IS\n"
        "SET TO THE DEFAULT FOR YOUR PRINTER\n"
        "\n\n"
        "TO CHANGE THE PRINT STYLE THE MAIN PROGRAM HAS TO SEND A\n"
        "CONTROL CODE TO THE PRINTER.  IT GETS THE CONTROL CODE\n"
        "FROM A FILE YOU WILL CREATE ON THE DISK.  BEFORE STARTING\n"
        "YOU WILL NEED TO KNOW THE DECIMAL CONTROL CODES FOR YOUR\n"
        "PRINTER. FOR EXAMPLE:\n"
        "        IBM PRINTER NEEDS TO SEND A 15  FOR COMPRESSED PRINT\n"
        "        IBM PRINTER NEEDS TO SEND A 27 AND 69 FOR EMPHASIZED PRINT\n"
        "        OKIDATA PRINTER NEEDS TO SEND A 27 AND 84 FOR EMPHASIZED PRINT\n"
        "\n\n"
        "AFTER YOU HAVE THE CONTROL CODES FOR YOUR PRINTER YOU CAN CONTINUE\n"
        "ENTER Y=CONTINUE  N=ABORT PROGRAM AND GO BACK TO THE OPERATING SYSTEM\n"
        "\n",
        console->screen().toString());
    EXPECT_FALSE(console->screen().keyLineVisible());
}

TEST_F(Prsetup, ControlCodeScreenWaitsAfterThePrompt) {
    // The introduction takes a single key, so "y" needs no ENTER, unlike the numbers that are
    // asked for later.
    EXPECT_EQ(2, run({"y"}));
    EXPECT_EQ(
        "\n\n\n\n"
        "YOU NEED TO ENTER THE CONTROL CODE(S) SEPARATED BY CAMMAS\n"
        "IF YOU DO NOT NEED TO USE ALL THREE CONTROL CODES FILL THEM\n"
        "IN WITH 0'S\n"
        "        FOR EXAMPLE 15,0,0 WOULD BE THE CONTROL CODES FOR THE\n"
        "            THE IBM PRINTER TO PRINT COMPRESSED PRINT\n"
        "\n"
        "        FOR EXAMPLE 27,84,0 WOULD BE THE CONTROL CODES FOR THE\n"
        "            OKIDATA PRINTER TO PRINT EMPHASIZED PRINT\n"
        "\n\n"
        "PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0" +
            std::string(10, '\n'),
        console->screen().toString());
    EXPECT_EQ(15, console->screen().cursorRow());
    // The prompt is 44 characters long and is followed by a blank, so typing starts in column 46.
    // The 0,0,0 belongs to the prompt and is not text that can be edited.
    EXPECT_EQ(46, console->screen().cursorColumn());
}

TEST_F(Prsetup, WholeDialogueWritesTheStylePrintsTheSampleAndStartsTheAppraisal) {
    placeProgram("VITA1.EXE");
    // The confirmation and the menu take single keys, while the codes and the copies are lines
    // that need ENTER.
    EXPECT_EQ(0, run({"y", "27,84,0\r", "2\r", "y", "3"}));
    EXPECT_EQ("VITA1.EXE", console->startedProgram());
    EXPECT_EQ(" 27" + blanks(12) + "84" + blanks(12) + "0" + blanks(13) + "2 \r\n\x1a",
              fixtures::readFile("PRINTSTY"));
    // The directory listing also shows that writing the style leaves no working file behind.
    EXPECT_EQ((std::vector<std::string>{"PRINTSTY", "VITA1.EXE"}), fixtures::directoryEntries("."));
    // The three codes go out as three bytes, with the unused one as a NUL, followed by CR LF. The
    // explicit length 5 is needed because the literal contains that NUL.
    EXPECT_EQ(std::string("\x1bT\0\r\n", 5) + sampleQuestion, console->printerBytes());
    // The codes and the copies are shown as read, in number form and 14-column zones.
    EXPECT_EQ(1, transcriptCount("PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0 27,84,0"));
    EXPECT_EQ(1, transcriptCount(" 27" + blanks(12) + "84" + blanks(12) + "0"));
    // The first of these two lines is the answer as typed behind its prompt. The second is the
    // number printed back, with a blank for its sign.
    EXPECT_EQ(1,
              transcriptCount("PLEASE ENTER THE NUMBER OF COPIES YOU WANT FOR EACH APPRAISAL 2"));
    EXPECT_EQ(1, transcriptCount(" 2"));
}

TEST_F(Prsetup, FileNoticeAndConfirmationFollowTheCopies) {
    // Without a key for the confirmation the run stops there, after the file and the sample have
    // been written.
    EXPECT_EQ(2, run({"y", "15,0,0\r", "1\r"}));
    // The notice starts near the top of the screen, so the prompts for the codes and the copies
    // have been cleared before it.
    EXPECT_EQ(
        "\n\n"
        "THE FILE PRINTSTY WILL BE WRITTEN TO THE DEFAULT DRIVE\n"
        " THIS PROGRAM MUST THEREFORE BE RUN ON EACH DRIVE OR A COPY OF\n"
        "\" PRINTSTY \"COPIED TO EACH FLOPPY CONTAINING THE DATA TABLES\n"
        "A SAMPLE OF THE PRINT STYLE HAS BEEN PRINTED ON YOUR PRINTER\n"
        "IS THIS IS THE CORRECT PRINT STYLE? ENTER Y=YES OR N=NO" +
            std::string(18, '\n'),
        console->screen().toString());
    // 15 goes out as the byte 0x0f, and the two unused codes as NULs.
    EXPECT_EQ(std::string("\x0f\0\0\r\n", 5) + sampleQuestion, console->printerBytes());
    EXPECT_EQ(" 15" + blanks(12) + "0" + blanks(13) + "0" + blanks(13) + "1 \r\n\x1a",
              fixtures::readFile("PRINTSTY"));
}

struct CopiesCase {
    std::string answer;
    std::string shown;  // the value as read, before 0 becomes 1
    // The fourth number of the record, which can differ from what was shown.
    float written;
};

TEST_F(Prsetup, CopiesOfZeroOrAnEmptyAnswerBecomeOneOthersStayAsTyped) {
    // An empty answer is read and shown as 0, and 0 is then stored as 1. Negative and fractional
    // counts are stored unchanged, and "1 0" is 10 because blanks inside a number are ignored.
    const CopiesCase cases[] = {
        {"", " 0", 1}, {"0", " 0", 1}, {"-2", "-2", -2}, {"2.5", " 2.5", 2.5f}, {"1 0", " 10", 10},
    };
    for (const auto& c : cases) {
        // A new console for each case keeps the transcript counts below from adding up over the
        // loop.
        console = fixtures::testConsole("PRSETUP.EXE");
        EXPECT_EQ(2, run({"y", "0,0,0\r", c.answer + "\r"}));
        EXPECT_EQ(1, transcriptCount(c.shown)) << c.answer;
        EXPECT_EQ(formats::printStyleRecord({0, 0, 0, c.written}), fixtures::readFile("PRINTSTY"))
            << c.answer;
    }
}

TEST_F(Prsetup, OneNumberForThreeIsAskedAgainAndEmptyFieldsAreZero) {
    // "15" is one field where three are asked for, so it is refused. "15,," has three fields, two
    // of them empty and read as 0.
    EXPECT_EQ(2, run({"y", "15\r", "15,,\r", "1\r"}));
    const std::vector<std::string> expected = {
        "PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0 15",
        "?Redo from start",
        "PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0 15,,",
        " 15" + blanks(12) + "0" + blanks(13) + "0",
    };
    const auto& t = console->transcript();
    // The search needs the four lines next to each other and in this order, so an additional
    // message between the refusal and the new prompt would fail it.
    ASSERT_TRUE(std::search(t.begin(), t.end(), expected.begin(), expected.end()) != t.end());
    EXPECT_EQ(std::string("\x0f\0\0\r\n", 5), console->printerBytes().substr(0, 5));
}

TEST_F(Prsetup, AFractionalCodeIsWrittenAsTypedAndSentRounded) {
    EXPECT_EQ(2, run({"y", "15.5,0,0\r", "1\r"}));
    EXPECT_EQ(" 15.5" + blanks(10) + "0" + blanks(13) + "0" + blanks(13) + "1 \r\n\x1a",
              fixtures::readFile("PRINTSTY"));
    // The file keeps 15.5, but a byte cannot, so the printer receives 16, written here as 0x10.
    EXPECT_EQ(std::string("\x10\0\0\r\n", 5) + sampleQuestion, console->printerBytes());
}

struct BadCodeCase {
    std::string codes;
    PrintStyle written;
    // The trailing blank belongs to the search text, so that "error 5 " cannot match an error
    // number that merely begins with 5.
    std::string error;
};

TEST_F(Prsetup, ACodeOutsideAByteFailsTheSampleOnEveryAttemptWithoutAMessage) {
    // 300 and -1 are numbers that do not fit a byte. 40000 is already above 32767, the largest
    // signed 16-bit integer, and is reported with a different error number.
    const BadCodeCase cases[] = {
        {"300,0,0", {300, 0, 0, 1}, "error 5 "},
        {"0,40000,0", {0, 40000, 0, 1}, "error 6 "},
        {"0,0,-1", {0, 0, -1, 1}, "error 5 "},
    };
    for (const auto& c : cases) {
        console = fixtures::testConsole("PRSETUP.EXE");
        // No key can come to end the retries, so the program gives up with a message.
        EXPECT_EQ(2, run({"y", c.codes + "\r", "1\r"})) << c.codes;
        // The one message is that of the program giving up. The failed attempts themselves add
        // none.
        ASSERT_EQ(1u, console->messages().size()) << c.codes;
        EXPECT_NE(std::string::npos, console->messages()[0].find(c.error)) << c.codes;
        // Nothing was sent, not even the codes that are valid by themselves, such as the leading 0
        // of 0,40000,0.
        EXPECT_EQ("", console->printerBytes());
        // 24 newlines and nothing else mean an empty screen, so the notice that the sample has
        // been printed never appears.
        EXPECT_EQ(std::string(24, '\n'), console->screen().toString());
        // The file is written before the sample is tried, so it holds the unusable codes as typed.
        EXPECT_EQ(formats::printStyleRecord(c.written), fixtures::readFile("PRINTSTY"));
    }
}

TEST_F(Prsetup, EscapeEndsThePacedRetriesOfABadCode) {
    const double start = console->clock().now();
    // The key is due two seconds after this point on the console's clock, which gives the retries
    // time to run.
    console->scheduleKey("\x1b", 2.0);
    // ESC is a deliberate end, so the status is 0 and no message is left, whereas running out of
    // keys gives 2.
    EXPECT_EQ(0, run({"y", "300,0,0\r", "1\r"}));
    EXPECT_TRUE(console->messages().empty());
    EXPECT_EQ("", console->printerBytes());
    // Each retry waited a tick: the ESC two seconds on was reached by waiting, not spinning.
    EXPECT_GE(console->clock().now() - start, 2.0);
    EXPECT_EQ(std::string(24, '\n'), console->screen().toString());
}

struct PrinterErrorCase {
    int error;
    std::vector<std::string> screenRows;  // rows 1-5 after the retry
};

TEST_F(Prsetup, PrinterErrorsShowTheirMessageOrRetrySilentlyAndSendTheLineWhole) {
    // The text is longer than the 80 columns of a row. The cases below therefore expect it in two
    // pieces, the first without the blanks at its end.
    const std::string timeout =
        "system error DEVICE TIMEOUT please make sure all equipment is on hit any key to continue";
    const std::string sample = "A SAMPLE OF THE PRINT STYLE HAS BEEN PRINTED ON YOUR PRINTER";
    const std::string question = "IS THIS IS THE CORRECT PRINT STYLE? ENTER Y=YES OR N=NO";
    // Errors 27 and 24 show a message and wait for a key, so the sample notice appears below it.
    // The other two retry at once, and the notice starts in row 1.
    const PrinterErrorCase cases[] = {
        {27,
         {"    PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE", sample,
          question, "", ""}},
        {24, {"", trimmed(timeout.substr(0, 80)), timeout.substr(80), sample, question}},
        {25, {sample, question, "", "", ""}},
        {71, {sample, question, "", "", ""}},  // no message for a drive not ready here
    };
    for (const auto& c : cases) {
        console = fixtures::testConsole("PRSETUP.EXE");
        // One write fails and the next succeeds, so the line is sent on the first retry.
        console->memoryPrinter()->failNextWrites = 1;
        console->memoryPrinter()->failWithError = c.error;
        // In the cases without a message this key arrives at the confirmation, where it is neither
        // Y nor N and changes nothing.
        console->scheduleKey("k", 1.0);  // while a message is shown
        EXPECT_EQ(2, run({"y", "15,0,0\r", "1\r"})) << c.error;
        // The codes appear once and complete: the failed attempt left no part of the line on the
        // printer.
        EXPECT_EQ(std::string("\x0f\0\0\r\n", 5) + sampleQuestion, console->printerBytes())
            << c.error;
        EXPECT_EQ(c.screenRows, rows(1, 5)) << c.error;
    }
}

// The sample is held back by the printer and its push fails: the screen says it has been
// printed only once it has.
TEST_F(Prsetup, TheSampleIsSaidToBePrintedOnlyWhenItHasBeen) {
    const std::string notReady =
        "    PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE";
    const std::string printed = "A SAMPLE OF THE PRINT STYLE HAS BEEN PRINTED ON YOUR PRINTER";
    for (bool keyComes : {true, false}) {
        console = fixtures::testConsole("PRSETUP.EXE");
        // The printer accepts the statements but keeps them until they are pushed, so the failure
        // comes after the writes have already succeeded.
        console->memoryPrinter()->holdBack = true;
        // With a key due, one push fails and the retry goes through. Without one, the pushes keep
        // failing, and the wait for a key ends the program.
        console->memoryPrinter()->failNextPushes = keyComes ? 1 : 99;
        if (keyComes) console->scheduleKey("k", 1.0);
        EXPECT_EQ(2, run({"y", "15,0,0\r", "1\r"}));
        EXPECT_EQ(1, transcriptCount(notReady));
        if (keyComes) {
            EXPECT_EQ((std::vector<std::string>{notReady, printed}), rows(1, 2));
            EXPECT_EQ(std::string("\x0f\0\0\r\n", 5) + sampleQuestion, console->printerBytes());
        } else {
            EXPECT_EQ(0, transcriptCount(printed));
            EXPECT_EQ("", console->printerBytes());
            ASSERT_EQ(1u, console->messages().size());
            // The 64 bytes are the 5 of the code line, three codes with CR LF, and the 59 of the
            // question with its own line end.
            EXPECT_NE(std::string::npos,
                      console->messages()[0].find("64 bytes of 2 statements not printed"))
                << console->messages()[0];
        }
    }
}

TEST_F(Prsetup, AFullDiskKeepsTheOldPrintStyleWholeAndTheWriteIsRetriedAfterAKey) {
    const std::string diskFull =
        "DISK IF FULL AND PROGRAM IS UNABLE TO CONTINUE CHECK DISKETTES AND HIT ANY KEY TO "
        "CONTINUE";
    // This record differs from the new one in its codes and its copies, so the comparison below
    // tells clearly which of them is in the file.
    const std::string old = formats::printStyleRecord({27, 84, 0, 2});
    // Files may not grow past 10 bytes: the write of the new record fails part-way. The room
    // comes back when the operator has seen the message.
    rlimit unlimited{};
    // The present limits are saved first, because they are needed to make room again during the
    // run and to restore the process after it.
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &unlimited));
    rlimit small = unlimited;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 10;
    // By default this signal ends the process when a write exceeds the limit. Ignored, it lets the
    // write fail with an error that the program can handle.
    const auto previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    for (bool keyComes : {false, true}) {
        console = fixtures::testConsole("PRSETUP.EXE");
        // A plain pointer is captured because the lambda is stored in the screen of this same
        // console.
        fixtures::TestConsole* c = console.get();
        // The sink runs as a row is shown, so the limit is lifted between the message and the
        // retry. It also records the row in the transcript itself.
        c->screen().setRowSink([c, keyComes, &unlimited](const std::string& shown) {
            c->transcript().push_back(console::cp437ToUtf8(shown));
            if (keyComes && shown.starts_with("DISK IF FULL"))
                ::setrlimit(RLIMIT_FSIZE, &unlimited);
        });
        // The old record has to be written before the limit is lowered, since its 48 bytes would
        // not fit into 10.
        fixtures::writeFile("PRINTSTY", old);
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
        if (keyComes) console->scheduleKey("k", 1.0);
        EXPECT_EQ(2, run({"y", "15,0,0\r", "1\r"}));
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        EXPECT_EQ(trimmed(diskFull.substr(0, 80)), row(2));
        EXPECT_EQ(diskFull.substr(80), row(3));
        // Without a key the old record must still be there in full, although writing the new one
        // had begun.
        EXPECT_EQ(keyComes ? formats::printStyleRecord({15, 0, 0, 1}) : old,
                  fixtures::readFile("PRINTSTY"));
        // A failed write must not leave a partly written second file on the diskette.
        EXPECT_EQ(std::vector<std::string>{"PRINTSTY"}, fixtures::directoryEntries("."));
        // The sample follows the file, so nothing reaches the printer while the style cannot be
        // saved.
        EXPECT_EQ(keyComes ? std::string("\x0f\0\0\r\n", 5) + sampleQuestion : "",
                  console->printerBytes());
    }
    ::signal(SIGXFSZ, previousSignal);
}

TEST_F(Prsetup, MenuChoicesThreeAndFourStartTheirProgram) {
    placeProgram("VITA1.EXE");
    placeProgram("VITAIN1.EXE");
    // Both programs are in place for both choices, so the name that is started depends on the key
    // alone.
    for (const auto& [choice, program] :
         {std::pair{"3", "VITA1.EXE"}, std::pair{"4", "VITAIN1.EXE"}}) {
        console = fixtures::testConsole("PRSETUP.EXE");
        EXPECT_EQ(0, run({"y", "0,0,0\r", "1\r", "y", choice}));
        EXPECT_EQ(program, console->startedProgram());
    }
}

TEST_F(Prsetup, AMissingAppraisalProgramShowsFileNotFoundAndEachKeyRetriesTheStart) {
    // Neither program is placed in this test, so the start fails each time it is tried.
    const std::string notFound =
        "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING USED THEN HIT "
        "ANY KEY TO CONTINUE";
    // Two keys retry the start; of two ESCs the first ends the wait, the second is found as the
    // handler is entered again and ends the program.
    console->scheduleKey("a", 1.0);
    console->scheduleKey("b", 2.0);
    console->scheduleKey("\x1b", 3.0);
    console->scheduleKey("\x1b", 3.0);
    EXPECT_EQ(0, run({"y", "0,0,0\r", "1\r", "y", "3"}));
    EXPECT_EQ("", console->startedProgram());
    // The first start and the retries after "a" and "b" show the message three times. The first
    // row of the text is enough to count them.
    EXPECT_EQ(3, transcriptCount(trimmed(notFound.substr(0, 80))));
    EXPECT_TRUE(console->messages().empty());
}

TEST_F(Prsetup, MenuIgnoresOtherKeysAndChoiceOneLeavesItOnTheScreen) {
    // The second "Y" answers the confirmation. From the small "y" on, the keys go to the menu,
    // which ignores them until "1" arrives.
    EXPECT_EQ(0, run({"Y", "0,0,0\r", "1\r", "Y", "y", "5", "0", "\x1b", "\r",
                      console::key::extended(console::key::f1), "1"}));
    // Leaving by choice 1 does not clear the screen, unlike N at the introduction, so the complete
    // menu can be compared after the end.
    EXPECT_EQ(
        "YOU ARE NOW READY TO START USING THE VIVORA PROGRAM\n"
        "ENTER THE NUMBER OF YOUR SELECTION\n"
        "\n\n"
        "       1= EXIT TO SYSTEM\n"
        "       2= REDO THIS PROGRAM TO SET UP THE PRINTER\n"
        "       3= START SINGLE DRIVE VIVORA (the program\n"
        "                  must be in the active (default) drive\n"
        "       4= START INTERACTIVE DATA ENTRY PROGRAM (the program\n"
        "                  must be in the active (default) drive" +
            std::string(15, '\n'),
        console->screen().toString());
    EXPECT_EQ("", console->startedProgram());
}

TEST_F(Prsetup, NoAtTheConfirmationAndMenuChoiceTwoStartTheDialogueAgain) {
    // "y2" is two keys: y accepts the sample and 2 is the menu choice that starts over. The other
    // two refuse the sample at the confirmation.
    for (const char* again : {"n", "N", "y2"}) {
        console = fixtures::testConsole("PRSETUP.EXE");
        EXPECT_EQ(0, run({"y", "0,0,0\r", "1\r", again, "y", "15,0,0\r", "3\r", "y", "1"}));
        EXPECT_EQ(2, transcriptCount("ENTER Y=CONTINUE  N=ABORT PROGRAM AND GO BACK TO THE "
                                     "OPERATING SYSTEM"))
            << again;
        // Both rounds print their sample, the first with three NULs for 0,0,0 and the second with
        // 15.
        EXPECT_EQ(std::string("\0\0\0\r\n", 5) + sampleQuestion + std::string("\x0f\0\0\r\n", 5) +
                      sampleQuestion,
                  console->printerBytes());
        // The second round replaces the record of the first, so the file holds one record with the
        // last answers.
        EXPECT_EQ(formats::printStyleRecord({15, 0, 0, 3}), fixtures::readFile("PRINTSTY"));
    }
}

TEST_F(Prsetup, NoAtTheIntroductionClearsTheScreenAndEnds) {
    // The last row puts keys that are not an answer before the N, which must be passed over
    // without ending the wait.
    const std::vector<std::vector<std::string>> answers = {
        {"n"},
        {"N"},
        {"x", "\r", console::key::extended(console::key::down), "N"},
    };
    for (const auto& keys : answers) {
        console = fixtures::testConsole("PRSETUP.EXE");
        EXPECT_EQ(0, run(keys));
        EXPECT_EQ(std::string(24, '\n'), console->screen().toString());
        // No case here gets as far as entering codes, so the shared directory must still be
        // without the file after each of them.
        EXPECT_FALSE(fs::exists("PRINTSTY"));
        EXPECT_EQ("", console->printerBytes());
    }
}

}  // namespace
