// VITA1.EXE as a process: a batch run without a terminal, and the title in a real terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/terminal_session.h"

namespace {

using fixtures::shell;
using fixtures::shellQuoted;

// Runs VITA1.EXE as a process on a small directory of neutral tables, two persons and a print
// style, with a stub script in place of the data-entry program. Tests of bad input first damage
// one file of that directory. The batch tests run through the shell with an empty stdin, then
// check the exit status, the log from stdout, the message from stderr and, where reports matter,
// LPT1.PRN. The last test uses a real terminal, since the title and its Escape key need one.
class Vita1Process : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("vita1-e2e");
        std::filesystem::copy_file(VITA1_PROGRAM, dir_ + "/VITA1.EXE");
        // The data-entry program started at the end of the run leaves a mark.
        fixtures::writeFile(dir_ + "/VITAIN1.EXE", "#!/bin/sh\necho started > VITAIN1.RAN\n");
        std::filesystem::permissions(dir_ + "/VITAIN1.EXE", std::filesystem::perms::owner_all);
        fixtures::neutralTables().write(dir_);
        fixtures::AnswerLine person;
        // The index is the question's number, and these values come out in HDATA in that order;
        // the test with the oversized answer finds the first one there by searching for ",40,".
        person.answer[1] = 40;
        person.answer[2] = 5;
        person.answer[3] = 8;
        person.answer[4] = 150;
        person.answer[5] = 3;
        person.idText = "HD-01";
        // A copy that differs in the id alone, so the log can tell the two records apart.
        auto second = person;
        second.idText = "HD-02";
        fixtures::writeHdata(dir_, {person, second});
        // Three printer codes and one copy. The codes 27, 84 and 0 are the bytes ESC, T and NUL
        // expected at the start of LPT1.PRN.
        fixtures::writePrintStyle(dir_, 27, 84, 0, 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(Vita1Process, BatchRunWritesItsLogToStdoutAndItsReportsToThePrinterFile) {
    // The faketime wrapper takes the shell's process id, under which an earlier process may
    // have left what the wrapper would make.
    const int status = shell("cd " + shellQuoted(dir_) +
                             " && rm -f /dev/shm/faketime_shm_$$ /dev/shm/sem.faketime_sem_$$"
                             " && ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\""
                             " exec faketime '2026-03-12 10:00:00' ./VITA1.EXE < /dev/null >"
                             " run.log 2> err.log");
    EXPECT_EQ(0, status) << fixtures::readFile(dir_ + "/err.log");
    const std::string log = fixtures::readFile(dir_ + "/run.log");
    // Each entry is searched for on its own, so the order between entries is not checked. The LOAD
    // lines form a single entry, and they must follow one another exactly as written.
    for (const char* line :
         {"              PC VIVORA ver. 3.1\n", "VIVORA 03-12-2026\n",
          "LOAD DATA TABLES INTO MEMORY\nLOAD SYSTAB\nLOAD DIATAB\nLOAD M1\n"
          "LOAD OWTAB\nLOAD AGETAB\nLOAD TITLES\n",
          "TRANSLATE DATA FOR: HD-01 ON FORM B\n", "TRANSLATE DATA FOR: HD-02 ON FORM B\n",
          "        SUMMARY OF RUN 03-12-2026\n", "        NUMBER INPUT          2\n"}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n--- log:\n" << log;
    }
    EXPECT_EQ("", fixtures::readFile(dir_ + "/err.log"));
    const std::string printed = fixtures::readFile(dir_ + "/LPT1.PRN");
    // The length is given because the text holds a NUL: built from the literal alone, the string
    // would end after two characters.
    EXPECT_EQ(std::string("\x1bT\0\r\n", 5), printed.substr(0, 5));
    // The search starts at 1 to skip the escape byte just checked; with two persons in the run,
    // codes sent per report would show up here.
    EXPECT_EQ(std::string::npos, printed.find('\x1b', 1)) << "control codes are sent once";
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/VITAIN1.RAN"));
}

TEST_F(Vita1Process, AMissingTableEndsABatchRunWithAMessageInsteadOfHanging) {
    std::filesystem::remove(dir_ + "/M1");
    // If the program hangs, timeout ends it after 20 seconds and returns 124, so the status 2
    // below can only be the program's own.
    const int status = shell("cd " + shellQuoted(dir_) + " && timeout 20 ./VITA1.EXE < /dev/null" +
                             " > run.log 2> err.log");
    EXPECT_EQ(2, status);
    const std::string err = fixtures::readFile(dir_ + "/err.log");
    EXPECT_NE(std::string::npos, err.find("VITA1.EXE: waiting for a key after error 53")) << err;
    EXPECT_NE(std::string::npos, err.find("M1")) << err;
    // One newline means one line of message: the error is not reported again and again.
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n'));
    EXPECT_NE(std::string::npos,
              fixtures::readFile(dir_ + "/run.log").find("FILE NOT FOUND ON DISKETT"));
}

TEST_F(Vita1Process, DataBytesReachNeitherStderrNorTheLogRaw) {
    // An id text holding escape sequences (a window title, a cleared screen), then a record
    // whose first answer is a megabyte of text starting with one.
    fixtures::AnswerLine person;
    person.answer[1] = 40;
    person.answer[2] = 5;
    person.answer[3] = 8;
    person.answer[4] = 150;
    person.answer[5] = 3;
    person.idText = "\x1b]0;owned\x07\x1b[2J";
    std::string second = fixtures::hdataLine(person);
    const std::size_t answer1 = second.find(",40,");
    // Replaces the two characters of "40" just after the comma; the commas on both sides stay, so
    // the record keeps its number of fields.
    second.replace(answer1 + 1, 2, "\x1b[31m" + std::string(1 << 20, 'X'));
    fixtures::writeFile(dir_ + "/HDATA", fixtures::hdataLine(person) + second + "\x1a");
    const int status = shell("cd " + shellQuoted(dir_) + " && timeout 20 ./VITA1.EXE < /dev/null" +
                             " > run.log 2> err.log");
    EXPECT_EQ(2, status);
    const std::string err = fixtures::readFile(dir_ + "/err.log");
    // The value is cut after 60 shown characters: the escape byte written out as four, "[31m" as
    // four more, then 52 of the X. The whole file is compared, so the megabyte cannot appear
    // elsewhere in it.
    EXPECT_EQ("VITA1.EXE: error 13 (type mismatch) reading HDATA: not a number: \\x1b[31m" +
                  std::string(52, 'X') +
                  "... (HDATA record 2); it keeps failing and no key can come to end the retries\n",
              err);
    const std::string log = fixtures::readFile(dir_ + "/run.log");
    EXPECT_EQ(std::string::npos, log.find('\x1b'));
    // The bell byte must not come through either; in the line expected below it is shown as a
    // bullet.
    EXPECT_EQ(std::string::npos, log.find('\x07'));
    // The escape byte shows as its code-page-437 glyph, an arrow.
    EXPECT_NE(std::string::npos,
              log.find("TRANSLATE DATA FOR: \u2190]0;owned\u2022\u2190[2J ON FORM B"))
        << log.substr(0, 2000);
}

TEST_F(Vita1Process, AnHdataThatIsAFifoIsRefusedAtOnceInsteadOfWaitedOn) {
    // mkfifo fails on a name that already exists, so the regular file goes first.
    std::filesystem::remove(dir_ + "/HDATA");
    ASSERT_EQ(0, shell("mkfifo " + shellQuoted(dir_ + "/HDATA")));
    // Opening a FIFO for reading normally blocks until a writer opens it, and none ever does here;
    // a program that waited would be stopped by timeout with 124 instead of ending with 2.
    const int status = shell("cd " + shellQuoted(dir_) + " && timeout 20 ./VITA1.EXE < /dev/null" +
                             " > run.log 2> err.log");
    EXPECT_EQ(2, status);
    EXPECT_EQ(
        "VITA1.EXE: waiting for a key after error 53 (file not found) opening HDATA: not a "
        "regular file, but no key can come: the input is closed\n",
        fixtures::readFile(dir_ + "/err.log"));
    EXPECT_NE(std::string::npos,
              fixtures::readFile(dir_ + "/run.log").find("FILE NOT FOUND ON DISKETT"));
}

TEST_F(Vita1Process, InATerminalTheTitleShowsAndEscapeEndsItBeforeThePrintStyleIsRead) {
    // With the file gone, a program that went past the title would stop at the file-not-found
    // prompt, which the last check would find on the screen.
    std::filesystem::remove(dir_ + "/PRINTSTY");
    fixtures::TerminalSession terminal(dir_, "VITA1.EXE");
    ASSERT_TRUE(terminal.shows("PC VIVORA ver. 3.1")) << terminal.screen();
    const std::string screen = terminal.screen();
    std::vector<std::string> rows;
    std::size_t start = 0;
    // Takes the rows that end in a newline; text after the last newline is left out. Blank rows
    // are kept, so the indexes below are screen rows from 0.
    for (std::size_t nl; (nl = screen.find('\n', start)) != std::string::npos; start = nl + 1) {
        rows.push_back(screen.substr(start, nl - start));
    }
    // Row 12 is the last one read below, so fewer than 13 rows must end the test before the
    // indexing.
    ASSERT_GE(rows.size(), 13u);
    EXPECT_EQ("              PC VIVORA ver. 3.1", rows[4]);
    // find gives the column where the text starts, counted from 0, so the indentation is checked
    // together with the words.
    EXPECT_EQ(9u, rows[5].find("REBUILT FOR TODAY'S MACHINES"));
    EXPECT_EQ(9u, rows[11].find("FREE TO COPY"));
    EXPECT_EQ(4u, rows[12].find("NOT FOR SALE."));
    terminal.keys("Escape");
    EXPECT_EQ(0, terminal.exitStatus());
    // Ended before PRINTSTY was looked for: no prompt, nothing printed.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/LPT1.PRN"));
    EXPECT_EQ(std::string::npos, terminal.screen().find("FILE NOT FOUND"));
}

}  // namespace
