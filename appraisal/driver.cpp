#include "appraisal/driver.h"

#include <memory>

#include "appraisal/answers.h"
#include "appraisal/errors.h"
#include "appraisal/report.h"
#include "appraisal/risk.h"
#include "appraisal/tables.h"
#include "console/basic_number.h"

namespace appraisal {

using console::Console;

namespace {

// The title stays on the screen for about a second (the original counted to 7000); keys typed
// meanwhile stay in the buffer for the ESC poll that follows.
constexpr int titlePauseTicks = 18;

bool escapePressed(Console& console) {
    return console.pollKey() == std::string(1, console::key::escape);
}

// An ESC poll whose stop action clears the screen (the start-up, record-loop and end polls).
void escapePollClearing(Console& console) {
    if (escapePressed(console)) {
        console.screen().clear();
        console.end(0);
    }
}

}  // namespace

void showTitle(Console& console) {
    auto& screen = console.screen();
    screen.clear();
    screen.locate(5, 15);
    screen.printLine(titleText);
    screen.locate(6, 10);
    screen.printLine(makerLine);
    screen.locate(12, 10);
    screen.printLine(noticeLine1);
    screen.locate(13, 5);
    screen.printLine(noticeLine2);
}

void readPrintStyle(Console& console, RunState& run) {
    auto file = openSequential(console, std::string(formats::printStyleFileName));
    const std::size_t start = file->position();
    console.retry([&] {
        file->seek(start);
        run.printStyle = formats::readPrintStyle(*file);
    });
}

void sendControlCodes(Console& console, const RunState& run) {
    formats::printControlCodes(console, run.printStyle);
}

void printRecordCopies(Console& console, Storage& storage) {
    RunState& run = storage.run;
    const float copiesLimit = run.printStyle.copiesPerAppraisal;
    for (run.copyNo = 1; run.copyNo <= copiesLimit; run.copyNo += 1) {
        // ESC here ends the program without clearing the screen.
        if (escapePressed(console)) console.end(0);
        printReportCopy(console, storage);
    }
}

void showRunSummary(Console& console, RunState& run) {
    auto& screen = console.screen();
    run.inputCount = std::int16_t(run.rejectedCount + run.appraisedCount);
    screen.newLine();
    screen.printLine("       VIVORA PROGRAM 1983");
    screen.newLine();
    screen.newLine();
    screen.printLine(
        console::formatUsing("        SUMMARY OF RUN \\        \\", {console.dateText()}));
    screen.newLine();
    screen.printLine(
        console::formatUsing("        NUMBER INPUT ##########", {int(run.inputCount)}));
    screen.printLine(
        console::formatUsing("        NUMBER APPRAISED#######", {int(run.appraisedCount)}));
    screen.printLine(
        console::formatUsing("        NUMBER REJECTED #######", {int(run.rejectedCount)}));
    screen.newLine();
}

void runVita1(Console& console) {
    auto storage = std::make_unique<Storage>();
    Storage& s = *storage;
    auto& screen = console.screen();

    showTitle(console);
    for (int i = 0; i < titlePauseTicks; ++i)
        console.tick();
    activateErrorHandler(console);
    escapePollClearing(console);
    readPrintStyle(console, s.run);
    sendControlCodes(console, s.run);

    screen.clear();
    screen.setKeyLineVisible(false);
    screen.printLine("VIVORA " + console.dateText());
    auto hdata = openSequential(console, "HDATA");
    console.printer().setWidth(132);
    loadSequentialTables(console, s.tables);
    s.run.recordNo = 0;
    s.run.rejectedCount = 0;
    s.run.appraisedCount = 0;

    for (;;) {
        console.setContext("HDATA record " + std::to_string(s.run.recordNo + 1));
        // A file that holds nothing but blanks and line ends after its last record is at its
        // end too: a hand-edited HDATA with an empty last line ends the run normally. Finding
        // the end reads the file, so a failure there goes through the handler like any read.
        if (console.retry([&] { return hdata->atEnd() || hdata->atEndIgnoringBlanks(); })) break;
        escapePollClearing(console);
        readAnswerRecord(console, *hdata, s.answers);
        translateAnswers(console, s.answers, s.person, s.run);
        if (!checkRecord(console, s.person, s.checks, s.run)) {
            console.lprint([](console::PrintLine& line) { line.formFeed().endLine(); });
            continue;
        }
        screen.printLine("BEGIN APPRAISAL FOR: " + s.answers.idText);
        s.run.frameName[1] = "SMALL";
        s.run.frameName[2] = "MEDIUM";
        s.run.frameName[3] = "LARGE";
        if (!appraisePerson(console, s)) continue;
        printRecordCopies(console, s);
    }
    console.setContext("");

    // The summary counts reports that are on the printer.
    console.endPrinterJob();
    showRunSummary(console, s.run);
    hdata.reset();
    escapePollClearing(console);
    console.retry([&] { console.startProgram("VITAIN1.EXE"); });
}

}  // namespace appraisal
