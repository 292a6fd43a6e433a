// The run driver end to end on a test console: start-up, the record loop, the run summary and
// the operator prompts, with a neutral table set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "formats/table_files.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"

namespace {

using fixtures::AnswerLine;
using fixtures::Diskette;
using fixtures::runAppraisal;

// Tests tell persons apart by id alone, because the id is the text shown in the TRANSLATE and
// BEGIN lines. Answers not set here keep the values AnswerLine starts with.
AnswerLine validPerson(const std::string& id) {
    AnswerLine r;
    r.idText = id;
    r.answer[1] = 40;   // age
    r.answer[2] = 5;    // feet
    r.answer[3] = 8;    // inches
    r.answer[4] = 150;  // pounds
    r.answer[5] = 3;    // not smoking
    return r;
}

// Everything goes to the current directory. Each test declares its Diskette before calling this,
// and replaces or removes single files only afterwards, since a later call would write them anew.
void writeDiskette(const std::vector<AnswerLine>& records, float copies = 1) {
    fixtures::neutralTables().write(".");
    fixtures::writeHdata(".", records);
    fixtures::writePrintStyle(".", 0, 0, 0, copies);
}

// Compares whole lines, so the wanted text must carry its leading blanks and the padding before a
// count exactly as shown on the screen.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// With no record the loop has nothing to translate, yet the run must still end as a normal one:
// zero counts, status 0 and the data-entry program started.
TEST(RunDriver, EmptyAnswerFileGivesZeroSummaryAndStartsDataEntry) {
    Diskette disk;
    writeDiskette({});
    auto run = runAppraisal();
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("VITAIN1.EXE", run.console->startedProgram());
    // The whole transcript in order, blank lines included, so one line added, lost or moved
    // anywhere between the title and the summary fails the comparison.
    const std::vector<std::string> expected = {
        "              PC VIVORA ver. 3.1",
        "         REBUILT FOR TODAY'S MACHINES BY THE VIVORA TEAM.",
        "         FREE TO COPY AND TO SHARE FOR HEALTH EDUCATION USE",
        "    NOT FOR SALE.  ITS REPORTS ARE AN EDUCATIONAL AID, NOT A MEDICAL DIAGNOSIS.",
        "VIVORA 12-20-2026",
        "LOAD DATA TABLES INTO MEMORY",
        "LOAD SYSTAB",
        "LOAD DIATAB",
        "LOAD M1",
        "LOAD OWTAB",
        "LOAD AGETAB",
        "LOAD TITLES",
        "",
        "       VIVORA PROGRAM 1983",
        "",
        "",
        "        SUMMARY OF RUN 12-20-2026",
        "",
        "        NUMBER INPUT          0",
        "        NUMBER APPRAISED      0",
        "        NUMBER REJECTED       0",
        "",
    };
    EXPECT_EQ(expected, run.console->transcript());
    // The control codes go out once, then nothing else.
    EXPECT_EQ(std::string("\0\0\0\r\n", 5), run.console->printerBytes());
}

// Two persons are on the diskette so that a driver sending the codes once per record would show a
// second ESC.
TEST(RunDriver, ControlCodesAreSentOnceAsRoundedBytes) {
    Diskette disk;
    writeDiskette({validPerson("A"), validPerson("B")});
    // Replaces the style from writeDiskette. Code 27 is ESC, 83.5 rounds to 84, which is 'T'
    // (cutting it off would give 83, 'S'), and 0 is a NUL byte that must be sent as well.
    fixtures::writePrintStyle(".", 27, 83.5f, 0, 0);
    auto run = runAppraisal();
    EXPECT_EQ(0, run.status);
    // The length 5 is given because the text holds a NUL; without it the string would stop after
    // "\x1bT".
    EXPECT_EQ(std::string("\x1bT\0\r\n", 5), run.console->printerBytes().substr(0, 5));
    // The search starts at index 1 to pass over the one ESC that belongs at the very start.
    EXPECT_EQ(std::string::npos, run.console->printerBytes().find('\x1b', 1));
}

TEST(RunDriver, EveryRecordIsTranslatedInTurn) {
    Diskette disk;
    writeDiskette({validPerson("HD-01"), validPerson("HD-02")});
    auto run = runAppraisal();
    const auto& lines = run.console->transcript();
    EXPECT_TRUE(hasLine(lines, "TRANSLATE DATA FOR: HD-01 ON FORM B"));
    EXPECT_TRUE(hasLine(lines, "TRANSLATE DATA FOR: HD-02 ON FORM B"));
    // The second person's BEGIN line shows that the loop went on past the first record and took
    // the next one as far as its appraisal.
    EXPECT_TRUE(hasLine(lines, "BEGIN APPRAISAL FOR: HD-02"));
    EXPECT_TRUE(hasLine(lines, "        NUMBER INPUT          2"));
}

TEST(RunDriver, BlankLinesAfterTheLastRecordEndTheRunNormally) {
    Diskette disk;
    writeDiskette({});
    // Replaces the empty HDATA. Only blanks and line ends follow the record, with no \x1a to mark
    // the end, so the look for the end must pass over them; taking them for a second record would
    // spoil the count of 1 or end in an error.
    fixtures::writeFile("HDATA", fixtures::hdataLine(validPerson("ONLY")) + "\r\n  \r\n\r\n");
    auto run = runAppraisal();
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("VITAIN1.EXE", run.console->startedProgram());
    EXPECT_TRUE(hasLine(run.console->transcript(), "        NUMBER INPUT          1"));
}

TEST(RunDriver, EscapeTypedDuringTheTitleEndsBeforeThePrintStyleIsRead) {
    Diskette disk;
    writeDiskette({validPerson("A")});
    // Makes any attempt to read the print style visible: it would bring up the file-not-found
    // prompt in place of the clear screen expected below.
    std::filesystem::remove("PRINTSTY");
    auto run = runAppraisal("\x1b");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.console->startedProgram());
    EXPECT_EQ("", run.console->printerBytes());
    EXPECT_EQ(std::string(24, '\n'), run.console->screen().toString());
}

TEST(RunDriver, MissingPrintStyleShowsTheFileNotFoundPromptOnEachRetry) {
    Diskette disk;
    writeDiskette({});
    std::filesystem::remove("PRINTSTY");
    // One key ends the first prompt; the open fails again and no key is left.
    auto run = runAppraisal("x");
    // Status 2 marks a run given up because no key can come; a normal end and an end by ESC both
    // give 0.
    EXPECT_EQ(2, run.status);
    const auto& screen = run.console->screen();
    EXPECT_EQ(std::string(80, ' '), screen.rowBytes(1));
    // 103 characters do not fit after column 5: they start on row 2 and run on into row 3.
    const std::string message =
        "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING USED THEN HIT ANY "
        "KEY TO CONTINUE";
    EXPECT_EQ(message.substr(0, 80), screen.rowBytes(2));
    // Of the 103 characters 80 fill row 2, which leaves 23 for row 3 and 80 - 23 = 57 blanks
    // behind them.
    EXPECT_EQ(message.substr(80) + std::string(80 - 23, ' '), screen.rowBytes(3));
    // An ASSERT, because the next lines index the first message and must not run when there is
    // none.
    ASSERT_EQ(1u, run.console->messages().size());
    EXPECT_NE(std::string::npos, run.console->messages()[0].find("error 53"));
    EXPECT_NE(std::string::npos, run.console->messages()[0].find("PRINTSTY"));
}

// Every random-access table of the appraisal, missing or empty: the run does not go on to
// print chances of 0; it shows the file-not-found prompt, a key opens the table again, and
// nothing is created.
TEST(RunDriver, MissingOrEmptyRandomAccessTableShowsTheFileNotFoundPrompt) {
    const std::string message =
        "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING USED THEN HIT ANY "
        "KEY TO CONTINUE";
    // The names come from the table descriptors themselves, so the test follows a renamed file.
    // Seven tables, each missing and empty, make 14 runs.
    for (const formats::RandomTable* table :
         {&formats::rrskfct, &formats::rm2, &formats::rwttab, &formats::rtop12, &formats::rdth,
          &formats::rprthed, &formats::rsmohed}) {
        for (const bool empty : {false, true}) {
            const std::string name = table->fileName;
            const std::string which = name + (empty ? " empty" : " missing");
            // Made anew inside the loop, so that a table damaged for one case is whole again for
            // the next.
            Diskette disk;
            writeDiskette({validPerson("A")});
            if (empty) {
                fixtures::writeFile(name, "");
            } else {
                std::filesystem::remove(name);
            }
            // The single key answers the first prompt and makes the open happen again; the second
            // prompt finds no key left, hence status 2.
            auto run = runAppraisal("x");
            EXPECT_EQ(2, run.status) << which;
            // The first prompt, cleared when the key made the open again; the second one stays.
            EXPECT_EQ(message.substr(0, 80), run.console->screen().rowBytes(2)) << which;
            // The line looked for has 79 characters: the 80th of row 2 is the blank after THEN,
            // and the log drops trailing blanks.
            EXPECT_EQ(1,
                      std::count(run.console->transcript().begin(), run.console->transcript().end(),
                                 "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES "
                                 "ARE BEING USED THEN"))
                << which;
            ASSERT_EQ(1u, run.console->messages().size()) << which;
            EXPECT_NE(std::string::npos, run.console->messages()[0].find("error 53")) << which;
            EXPECT_NE(std::string::npos, run.console->messages()[0].find(name)) << which;
            EXPECT_EQ("", run.console->startedProgram()) << which;
            // A missing table must still be missing after two opens, and an empty one must still
            // be there with no byte added.
            EXPECT_EQ(empty, std::filesystem::exists(name)) << which;
            if (empty) {
                EXPECT_EQ(0u, std::filesystem::file_size(name)) << which;
            }
        }
    }
}

TEST(RunDriver, RecordCutShortRetriesSilentlyAndEndsWithoutKeys) {
    Diskette disk;
    writeDiskette({});
    // The record breaks off after four numbers and \x1a ends the file there. The reader has
    // already begun record 1, so this is error 62 and not the normal end of the answers.
    fixtures::writeFile("HDATA", "\"A\",\"B\",\"\",\"CUT\",1,1,40,5\r\n\x1a");
    auto run = runAppraisal();
    EXPECT_EQ(2, run.status);
    ASSERT_EQ(1u, run.console->messages().size());
    const std::string& message = run.console->messages()[0];
    EXPECT_NE(std::string::npos, message.find("error 62")) << message;
    EXPECT_NE(std::string::npos, message.find("HDATA record 1")) << message;
    // The screen is cleared for the silent retry: no message is shown.
    EXPECT_EQ(std::string(24, '\n'), run.console->screen().toString());
}

TEST(RunDriver, ControlCodeOutsideByteRangeFailsOnEveryAttempt) {
    Diskette disk;
    writeDiskette({});
    // One code byte holds 0 to 255, so 300 cannot be sent. The value stays the same on a retry, so
    // the error comes back each time.
    fixtures::writePrintStyle(".", 300, 0, 0, 1);
    auto run = runAppraisal();
    EXPECT_EQ(2, run.status);
    ASSERT_EQ(1u, run.console->messages().size());
    // The blank after the 5 keeps this from matching error 53 or 57.
    EXPECT_NE(std::string::npos, run.console->messages()[0].find("error 5 "));
    EXPECT_EQ("", run.console->printerBytes());
}

// The console is built by hand here, since the printer fault and the timed key must be in place
// before the run starts.
TEST(RunDriver, PrinterOutOfPaperShowsItsPromptAndSendsTheLineAgainWhole) {
    Diskette disk;
    writeDiskette({});
    fixtures::writePrintStyle(".", 15, 0, 0, 1);
    auto console = fixtures::testConsole("VITA1.EXE");
    console->memoryPrinter()->failNextWrites = 1;
    console->scheduleKey("k", 5.0);  // after the title, while the prompt is shown
    // No key comes beyond those scheduled, so a further wait ends the run instead of hanging the
    // test.
    console->keyboard().setClosed(true);
    try {
        appraisal::runVita1(*console);
    } catch (const console::ProgramEnd&) {
    }
    // The five bytes exactly once: the failed attempt left no part of the line behind, and the
    // retry sent all of it.
    EXPECT_EQ(std::string("\x0f\0\0\r\n", 5), console->printerBytes());
    EXPECT_EQ("VITAIN1.EXE", console->startedProgram());
    EXPECT_TRUE(hasLine(console->transcript(),
                        "    PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE"));
}

TEST(RunDriver, MissingDataEntryProgramIsRetriedOnEachKeyUntilEscapeIsWaiting) {
    Diskette disk;
    writeDiskette({});
    std::filesystem::remove("VITAIN1.EXE");
    auto console = fixtures::testConsole("VITA1.EXE");
    // A key retries the start; then two ESCs typed at once: the first ends the prompt's wait,
    // the second is found by the poll when the handler is entered again.
    console->scheduleKey("a", 5.0);
    console->scheduleKey("\x1b", 10.0);
    console->scheduleKey("\x1b", 10.0);
    console->keyboard().setClosed(true);
    // Neither 0 nor 2, so a run that returns without a ProgramEnd is told apart from both kinds of
    // end.
    int status = -1;
    try {
        appraisal::runVita1(*console);
    } catch (const console::ProgramEnd& end) {
        status = end.status;
    }
    EXPECT_EQ(0, status);
    EXPECT_EQ("", console->startedProgram());
    EXPECT_TRUE(console->messages().empty());
    // One prompt for the first failed start and one for the retry after "a". The next entry finds
    // the waiting ESC and ends before a third is shown.
    EXPECT_EQ(2, std::count(console->transcript().begin(), console->transcript().end(),
                            "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING "
                            "USED THEN"));
}

// The reports are held back by the printer until the end of the run, where the push fails: the
// summary and the data-entry program wait until the operator has fixed the printer.
TEST(RunDriver, TheSummaryAndTheDataEntryProgramComeOnlyWithEverythingPrinted) {
    const std::string summary = "        NUMBER INPUT          1";
    const std::string prompt =
        "    PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE";
    for (bool keyComes : {true, false}) {
        SCOPED_TRACE(keyComes ? "a key after the prompt" : "no key can come");
        Diskette disk;
        writeDiskette({validPerson("HD-01")});
        auto console = fixtures::testConsole("VITA1.EXE");
        auto& printer = *console->memoryPrinter();
        printer.holdBack = true;
        // With one failure the push after the key succeeds; 99 keeps the printer failing for as
        // long as the run tries.
        printer.failNextPushes = keyComes ? 1 : 99;
        if (keyComes) console->scheduleKey("k", 5.0);  // after the title, at the prompt
        console->keyboard().setClosed(true);
        int status = -1;
        try {
            appraisal::runVita1(*console);
        } catch (const console::ProgramEnd& end) {
            status = end.status;
        }
        const auto& shown = console->transcript();
        const auto promptAt = std::find(shown.begin(), shown.end(), prompt);
        const auto summaryAt = std::find(shown.begin(), shown.end(), summary);
        ASSERT_NE(shown.end(), promptAt);
        if (keyComes) {
            EXPECT_EQ(0, status);
            // Both are positions in the same transcript, so the smaller one was shown first.
            EXPECT_LT(promptAt, summaryAt);
            EXPECT_EQ("VITAIN1.EXE", console->startedProgram());
            // Two form feeds are the whole output for this person; a report sent again after the
            // failed push would add more.
            EXPECT_EQ(2, std::count(printer.bytes.begin(), printer.bytes.end(), '\x0c'));
            EXPECT_EQ(0, console->printer().undelivered().statements);
        } else {
            EXPECT_EQ(2, status);
            EXPECT_EQ(shown.end(), summaryAt);
            EXPECT_EQ("", console->startedProgram());
            // The statements were accepted but held back, and no push succeeded, so not one byte
            // came out.
            EXPECT_EQ("", printer.bytes);
            ASSERT_EQ(1u, console->messages().size());
            // The expected text is built from what the printer still holds, so the test needs no
            // fixed count of the report's lines.
            EXPECT_NE(std::string::npos,
                      console->messages()[0].find(describe(console->printer().undelivered()) +
                                                  " not printed"))
                << console->messages()[0];
        }
    }
}

}  // namespace
