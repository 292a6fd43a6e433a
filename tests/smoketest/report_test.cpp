// The printed report, compared byte for byte: heading with its style bytes, the ranked scores,
// the suggestions from SMOKE with the page break, and printer failures on the way.
#include <gtest/gtest.h>

#include <fstream>

#include "formats/smoke.h"
#include "smoketest/pictures.h"
#include "smoketest/report.h"
#include "smoketest/scoring.h"
#include "tests/smoketest/helpers.h"

namespace {

using namespace testing_smoke;

// Record r of the fixture: its number and a text that fills the record.
std::string record(int r) {
    std::string text = "SUGGESTION " + std::to_string(r) + " ";
    // The text is padded with dashes, or cut, to exactly the record length, so a record read at a
    // wrong offset shows up at once. The number in front shows which record was printed.
    text.resize(std::size_t(formats::smoke.recordLength()), '-');
    return text;
}

void writeSmoke() {
    // The file goes into the current directory, so a TempDirectory has to exist before this is
    // called. The stream closes on return, and the report that follows finds all records on disk.
    std::ofstream out(formats::smoke.fileName, std::ios::binary);
    for (int r = 1; r <= formats::smoke.recordCount; ++r)
        out << formats::writeRecord(formats::smoke.fields, {formats::textValue(record(r))});
}

// The printed lines of records first..last.
std::string lines(int first, int last) {
    // Both ends are included. Each record is printed behind four blanks and ended by CR LF.
    std::string out;
    for (int r = first; r <= last; ++r)
        out += "    " + record(r) + "\r\n";
    return out;
}

const std::string pageBreak = "\x0c\r\n\r\n\r\n\r\n";  // form feed, then three empty lines

// Everything before the suggestions, for ALICE on 12-20-2026.
std::string heading(const std::string& scoreLines, const std::string& name = "ALICE   ") {
    // The style bytes stand in literals of their own because a hex escape takes in every hex digit
    // that follows: "\x1c" written together with "ANY" would swallow the A. scoreLines must end
    // with its own CR LF, and name is expected with its eight characters, since nothing is added
    // around either.
    return "\r\n\r\n\r\n\r\n"
           "\x1f"
           "     WHY DO YOU SMOKE\r\n"
           "\r\n"
           "\x1e"
           "PC VIVORA SMOKING SELF-TEST, REBUILT FOR TODAY'S MACHINES\r\n"
           "FOR HEALTH EDUCATION USE ONLY.\r\n"
           "\r\n"
           "\x1c"
           "NOT FOR SALE.  FREE TO COPY FOR HEALTH EDUCATION.\r\n"
           "QUESTIONS ADAPTED FROM THE BOOKLET \"WHY DO YOU SMOKE?\" OF THE VIVORA PUBLIC HEALTH "
           "EDUCATION OFFICE\r\n"
           "\x1e"
           "\r\n"
           "    THIS IS PREPARED FOR "
           "\x1f" +
           name +
           "\x1e"
           "\r\n"
           " WE HOPE THIS HELPS YOU STOP SMOKING    12-20-2026\r\n"
           "\r\n"
           "\x1c"
           "              YOUR SCORE                    THE REASON YOU SMOKE\r\n"
           "\x1e" +
           scoreLines +
           "\x1c"
           "ANY SCORE 11 AND ABOVE IS HIGH; ANY SCORE 7 AND BELOW IS LOW.\r\n"
           "\x1e"
           "HERE ARE SOME SUGGESTIONS ON HOW TO STOP SMOKING\r\n"
           "\r\n";
}

// A program after start-up with the ranked scores of behaviours 1..6 and a first name.
struct ReportRun {
    explicit ReportRun(std::vector<int> behaviourScores, std::string name = "ALICE   ")
        : program(*f.console) {
        // The name and the scores are set after both of these calls, so nothing they initialise
        // can overwrite the test's values.
        smoketest::startUp(program);
        smoketest::resetTestRun(program);
        program.questionnaire.answer[1] = std::move(name);
        for (int b = 1; b <= 6; ++b) {
            // The vector counts from 0, the program's arrays from 1. Before ranking, slot b holds
            // the score of behaviour b together with the number b.
            program.scores.score[b] = std::int16_t(behaviourScores[std::size_t(b - 1)]);
            program.scores.behaviourOrder[b] = std::int16_t(b);
        }
        // Ranking sorts the scores downwards and moves behaviourOrder along with them. From {9,
        // 12, 11, 3, 15, 7} slot 1 gets score 15 and behaviour 5, slot 2 gets 12 and behaviour 2.
        // The report reads the slots in this order.
        smoketest::rankScores(program.scores);
    }
    // True means that the report returned; false means that the program ended inside it.
    bool print() { return f.runStage(program, smoketest::printReport); }

    // f must be declared before program: members are constructed in the order of declaration, and
    // program is built on f's console.
    FlowProgram f;
    smoketest::WhySmoke program;
};

TEST(Report, ThreeHighScoresGetSuggestionsWithAPageBreakBeforeThe34thLine) {
    TempDirectory dir;
    writeSmoke();
    ReportRun run({9, 12, 11, 3, 15, 7});  // ranked 15 (5), 12 (2), 11 (3), 9 (1), 7 (6), 3 (4)
    EXPECT_TRUE(run.print());
    const std::string scores =
        "     1 .   15      CRAVING OR PSYCHOLOGICAL ADDICTION\r\n"
        "     2 .   12      HANDLING\r\n"
        "     3 .   11      ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION\r\n"
        "     4 .   9      STIMULATION\r\n"
        "     5 .   7      HABIT\r\n"
        "     6 .   3      REDUCTION OF NEGATIVE FEELINGS OR CRUTCH\r\n";
    // 15 + 10 lines, then the 34th counted line (record 28) starts a new page.
    EXPECT_EQ(heading(scores) + lines(50, 64) + "\r\n" + lines(10, 19) + "\r\n" + lines(20, 27) +
                  pageBreak + lines(28, 33) + "\r\n" + "\x0c\r\n",
              run.f.printer->bytes);
    // One heading line has 99 characters and must go out unbroken, which a width of 80 would not
    // allow.
    EXPECT_EQ(132, run.f.console->printer().width());
}

TEST(Report, BehavioursFourFiveAndThreeBreakAfterRecord21) {
    TempDirectory dir;
    writeSmoke();
    ReportRun run({3, 5, 11, 15, 12, 7});  // ranked 4, 5, 3, 6, 2, 1
    EXPECT_TRUE(run.print());
    const std::string scores =
        "     1 .   15      REDUCTION OF NEGATIVE FEELINGS OR CRUTCH\r\n"
        "     2 .   12      CRAVING OR PSYCHOLOGICAL ADDICTION\r\n"
        "     3 .   11      ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION\r\n"
        "     4 .   7      HABIT\r\n"
        "     5 .   5      HANDLING\r\n"
        "     6 .   3      STIMULATION\r\n";
    // The same limit falls elsewhere in the same group: 16 + 15 records make 31 lines, records 20
    // and 21 make 33, so the break comes before record 22. It depends on the lines printed, not on
    // a fixed record.
    EXPECT_EQ(heading(scores) + lines(34, 49) + "\r\n" + lines(50, 64) + "\r\n" + lines(20, 21) +
                  pageBreak + lines(22, 33) + "\r\n" + "\x0c\r\n",
              run.f.printer->bytes);
}

TEST(Report, LowScoresGetTheTopTwoAndAllHighScoresGetAllSix) {
    TempDirectory dir;
    writeSmoke();
    // No score reaches 11, so the minimum of two applies. The two scores of 9 keep the order of
    // their behaviours, which makes behaviour 2 the second group. Its 9 + 10 lines never reach the
    // page break.
    ReportRun two({10, 9, 9, 8, 5, 3});
    EXPECT_TRUE(two.print());
    const std::string twoScores =
        "     1 .   10      STIMULATION\r\n"
        "     2 .   9      HANDLING\r\n"
        "     3 .   9      ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION\r\n"
        "     4 .   8      REDUCTION OF NEGATIVE FEELINGS OR CRUTCH\r\n"
        "     5 .   5      CRAVING OR PSYCHOLOGICAL ADDICTION\r\n"
        "     6 .   3      HABIT\r\n";
    EXPECT_EQ(heading(twoScores) + lines(1, 9) + "\r\n" + lines(10, 19) + "\r\n" + "\x0c\r\n",
              two.f.printer->bytes);

    ReportRun six({15, 15, 15, 15, 15, 11});
    EXPECT_TRUE(six.print());
    const std::string sixScores =
        "     1 .   15      STIMULATION\r\n"
        "     2 .   15      HANDLING\r\n"
        "     3 .   15      ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION\r\n"
        "     4 .   15      REDUCTION OF NEGATIVE FEELINGS OR CRUTCH\r\n"
        "     5 .   15      CRAVING OR PSYCHOLOGICAL ADDICTION\r\n"
        "     6 .   11      HABIT\r\n";
    // The first three groups make 9 + 10 + 14 = 33 lines, so the 34th is the first of behaviour 4
    // and the break follows the empty line between the groups. The 43 records after it get no
    // second break.
    EXPECT_EQ(heading(sixScores) + lines(1, 9) + "\r\n" + lines(10, 19) + "\r\n" + lines(20, 33) +
                  "\r\n" + pageBreak + lines(34, 49) + "\r\n" + lines(50, 64) + "\r\n" +
                  lines(65, 76) + "\r\n" + "\x0c\r\n",
              six.f.printer->bytes);
}

TEST(Report, SuggestionCountIsTheHighScoresButAtLeastTwo) {
    struct Case {
        std::vector<int> ranked;
        // The cases sit around the limits: 11 counts as high and 10 does not, a single high score
        // is raised to two, and six is the most there can be. The scores are given in ranked
        // order, highest first.
        int count;
    } cases[] = {{{15, 12, 11, 9, 7, 3}, 3},    {{10, 9, 9, 8, 5, 3}, 2},
                 {{11, 3, 3, 3, 3, 3}, 2},      {{11, 11, 11, 11, 10, 3}, 4},
                 {{12, 12, 12, 12, 11, 11}, 6}, {{0, 0, 0, 0, 0, 0}, 2}};
    for (const Case& c : cases) {
        smoketest::Scores s;
        for (int k = 1; k <= 6; ++k)
            s.score[k] = std::int16_t(c.ranked[std::size_t(k - 1)]);
        EXPECT_EQ(c.count, smoketest::suggestionCountFor(s));
    }
}

TEST(Report, EmptyNameAndMissingSuggestionFile) {
    TempDirectory dir;
    // SMOKE is not written here. With all scores equal the behaviours keep their order 1 to 6, and
    // the minimum of two selects the 9 records of behaviour 1 and the 10 of behaviour 2.
    ReportRun run({0, 0, 0, 0, 0, 0}, "        ");
    EXPECT_TRUE(run.print());
    const std::string scores =
        "     1 .   0      STIMULATION\r\n"
        "     2 .   0      HANDLING\r\n"
        "     3 .   0      ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION\r\n"
        "     4 .   0      REDUCTION OF NEGATIVE FEELINGS OR CRUTCH\r\n"
        "     5 .   0      CRAVING OR PSYCHOLOGICAL ADDICTION\r\n"
        "     6 .   0      HABIT\r\n";
    std::string emptyLines;
    for (int i = 0; i < 19; ++i)
        emptyLines += "    " + std::string(66, '\0') + "\r\n";
    const std::string nine = emptyLines.substr(0, 9 * 72);
    const std::string ten = emptyLines.substr(9 * 72);
    EXPECT_EQ(heading(scores, "        ") + nine + "\r\n" + ten + "\r\n" + "\x0c\r\n",
              run.f.printer->bytes);
    EXPECT_TRUE(std::filesystem::exists("SMOKE"));  // created empty
    EXPECT_EQ(0u, std::filesystem::file_size("SMOKE"));
}

TEST(Report, SecondReportIsLikeTheFirst) {
    TempDirectory dir;
    writeSmoke();
    ReportRun run({9, 12, 11, 3, 15, 7});
    EXPECT_TRUE(run.print());
    const std::string first = run.f.printer->bytes;
    run.f.printer->bytes.clear();
    EXPECT_TRUE(run.print());  // the width is 132 from the start now
    // This also shows that the line count starts afresh: with the 33 lines or more of the first
    // report carried over, the page break would fall in another place.
    EXPECT_EQ(first, run.f.printer->bytes);
}

// The printer goes off line while the name line is sent: the message waits on row 25 for a
// key, the row is blanked and the whole step is sent again.
TEST(ReportErrors, PrinterNotReadyShowsItsMessageAndSendsTheStepAgain) {
    TempDirectory dir;
    writeSmoke();
    // An undisturbed run gives the bytes to compare with, so a repeated step that left a part
    // behind twice would show.
    ReportRun clean({9, 12, 11, 3, 15, 7});
    EXPECT_TRUE(clean.print());

    ReportRun run({9, 12, 11, 3, 15, 7});
    run.f.printer->failAtWrite = 18;  // the emphasis byte, the name and the normal byte
    run.f.printer->failWith = console::error::outOfPaper;
    std::vector<std::string> row25;
    // Row 25 has to be caught while the message is up, since it is blanked before the report goes
    // on. The callback runs as the key is released and records the row each time.
    run.f.keys->onRelease = [&] { row25.push_back(run.f.screen().rowBytes(25)); };
    run.f.type("k");
    // The face gives the screen some content, so the check of its mouth at the end can tell that
    // the message touched row 25 only.
    smoketest::drawHappyFace(run.f.screen());
    EXPECT_TRUE(run.print());
    EXPECT_EQ(clean.f.printer->bytes, run.f.printer->bytes);
    std::string message = "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANDY KEY TO CONTINUE";
    message.resize(80, ' ');
    EXPECT_EQ(std::vector<std::string>{message}, row25);
    EXPECT_EQ(std::string(80, ' '), run.f.screen().rowBytes(25));
    EXPECT_EQ(Colours({7, 0}), coloursAt(run.f.screen(), 25, 1));
    EXPECT_EQ(174, run.f.screen().charAt(9, 39));  // the screen is kept
}

// The report waits at the end of the job until it is on the printer: the message on row 25
// until a key, the job again; and ESC there ends the program, with the report not printed.
TEST(ReportErrors, TheNextUserComesOnlyWithTheReportPrintedAndEscapeAtThePromptEnds) {
    TempDirectory dir;
    writeSmoke();
    ReportRun clean({9, 12, 11, 3, 15, 7});
    EXPECT_TRUE(clean.print());
    const std::string message =
        "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANDY KEY TO CONTINUE";

    ReportRun retried({9, 12, 11, 3, 15, 7});
    retried.f.printer->holdBack = true;
    // Two failed ends need two keys, and the third try succeeds. Row 25 is therefore recorded
    // twice with the same text, and the printer still receives the report once.
    retried.f.printer->failJobEnds = 2;
    retried.f.printer->failWith = console::error::outOfPaper;
    std::vector<std::string> row25;
    retried.f.keys->onRelease = [&] { row25.push_back(retried.f.screen().rowBytes(25)); };
    retried.f.type("kk");
    EXPECT_TRUE(retried.print());
    EXPECT_EQ(clean.f.printer->bytes, retried.f.printer->bytes);
    EXPECT_EQ(std::vector<std::string>(2, message + std::string(80 - message.size(), ' ')), row25);
    EXPECT_EQ(std::string(80, ' '), retried.f.screen().rowBytes(25));

    ReportRun escaped({9, 12, 11, 3, 15, 7});
    escaped.f.printer->holdBack = true;
    // 99 is far more failures than the test can use up, so the job cannot succeed by itself and
    // ESC is the only way out of the prompt.
    escaped.f.printer->failJobEnds = 99;
    escaped.f.printer->failWith = console::error::outOfPaper;
    escaped.f.type("\x1b");
    EXPECT_FALSE(escaped.print());
    EXPECT_EQ(0, escaped.f.status);
    EXPECT_EQ(std::string(24, '\n'), escaped.f.screen().toString());
    EXPECT_EQ("", escaped.f.printer->bytes);
    // Nothing reached the paper, but the complete report was waiting: the undelivered bytes are as
    // many as an undisturbed run prints.
    EXPECT_EQ(clean.f.printer->bytes.size(), escaped.f.console->printer().undelivered().bytes);
}

TEST(ReportErrors, MessagesOfTheKnownErrorsStayUntilAKey) {
    struct Case {
        int error;
        std::string message;
    } cases[] = {
        {24, "system error DEVICE TIMEOUT please check equipment   HIT ANY KEY TO CONTINUE"},
        {27, "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANDY KEY TO CONTINUE"},
        {71, "DISK DRIVE NOT READY PLEASE CHECK DISK DRIVE   HIT ANY KEY TO CONTINUE"},
    };
    for (const Case& c : cases) {
        TestProgram t;
        // The text in row 3 shows that the message leaves the rest of the screen alone. It starts
        // in column 3, hence the two blanks before it in the transcript.
        t.screen().locate(3, 3);
        t.screen().printLine("KEPT");
        int attempts = 0;
        const bool returned = t.run([&](smoketest::WhySmoke& p) {
            p.console.retry([&] {
                // Only the first attempt fails. The counter therefore tells whether retry ran the
                // step again: 1 when the program ended at the prompt, 2 after a key.
                if (++attempts == 1) throw console::BasicError(c.error, "opening SMOKE");
            });
        });
        EXPECT_FALSE(returned);  // no key can come: the program ends at the message
        EXPECT_EQ(2, t.status);
        EXPECT_EQ(1, attempts);
        EXPECT_EQ(c.message, t.screen().rowBytes(25).substr(0, c.message.size()));
        EXPECT_EQ("KEPT", t.screen().rowBytes(3).substr(2, 4));
        EXPECT_EQ((std::vector<std::string>{"  KEPT", c.message}), t.console->transcript());

        TestProgram keyed;
        keyed.type("x");
        // The second program counts from zero again, or its first attempt would not fail and no
        // message would appear.
        attempts = 0;
        EXPECT_TRUE(keyed.run([&](smoketest::WhySmoke& p) {
            p.console.retry([&] {
                if (++attempts == 1) throw console::BasicError(c.error, "opening SMOKE");
            });
        }));
        EXPECT_EQ(2, attempts);
        // The message is removed once the key has come, before the program goes on.
        EXPECT_EQ(std::string(80, ' '), keyed.screen().rowBytes(25));
    }
}

TEST(ReportErrors, PrinterFaultClearsTheScreenAndEnds) {
    TempDirectory dir;
    TestProgram t;
    // A key is ready, so the program cannot be ending for want of one. Status 1 and not 2 confirms
    // that a device fault gets no prompt and no second try.
    t.type("x");
    t.screen().printLine("GONE");
    t.console->memoryPrinter()->failNextWrites = 1;
    t.console->memoryPrinter()->failWithError = console::error::deviceFault;
    EXPECT_FALSE(t.run(smoketest::printReport));
    EXPECT_EQ(1, t.status);
    EXPECT_EQ(std::string(24, '\n'), t.screen().toString());
    ASSERT_EQ(1u, t.console->messages().size());
    // The report opens with an empty line, so the one statement that was lost is just its CR LF,
    // the 2 bytes of the message.
    EXPECT_EQ(
        "WHYSMOKE.EXE: error 25 (device fault) printing; the program cannot go on; 2 bytes of 1 "
        "statement not printed",
        t.console->messages()[0]);
    EXPECT_EQ("", t.console->printerBytes());
}

}  // namespace
