#include "appraisal/driver.h"

#include <memory>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "appraisal/answers.h"
#include "appraisal/console_host.h"
#include "appraisal/errors.h"
#include "appraisal/report.h"
#include "appraisal/risk.h"
#include "appraisal/run_log.h"
#include "appraisal/tables.h"
#include "console/basic_number.h"

namespace appraisal {

using console::Console;

namespace {

// The title stays on the screen for about a second (the original counted to 7000); keys typed
// meanwhile stay in the buffer for the ESC poll that follows.
constexpr int titlePauseTicks = 18;

// What an ESC poll does with the printer's gathered bytes. Between records they stay gathered, so
// the reports go out in large pieces (every wait and the end of the printer job deliver the rest).
enum class AtPoll { deliver, gather };

bool escapePressed(Console& console, AtPoll printing) {
    const std::string key =
        printing == AtPoll::deliver ? console.pollKey() : console.pollKeyWhileWorking();
    return key == std::string(1, console::key::escape);
}

// An ESC poll whose stop action clears the screen (the start-up, record-loop and end polls).
void escapePollClearing(Console& console, AtPoll printing = AtPoll::deliver) {
    if (escapePressed(console, printing)) {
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

void printRecordCopies(Console& console, Storage& storage,
                       std::vector<RecommendationWords>* words) {
    RunState& run = storage.run;
    const float copiesLimit = run.printStyle.copiesPerAppraisal;
    for (run.copyNo = 1; run.copyNo <= copiesLimit; run.copyNo += 1) {
        // ESC here ends the program without clearing the screen.
        if (escapePressed(console, AtPoll::gather)) console.end(0);
        printReportCopy(console, storage, words);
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

namespace {

// The run's identification in the run record: its start, and the process, so that two runs
// started in the same second differ.
RunInfo runInfoNow(Console& console) {
    const std::tm t = console.clock().localTime();
    char date[48], time[48], id[96];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::snprintf(id, sizeof id, "%04d%02d%02d-%02d%02d%02d-%ld", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, long(::getpid()));
    return RunInfo{id, date, time};
}

// Tells the data-entry program which run just ended and which CSV file of the run record holds
// its rows, for the program it starts only: the marker is taken away again if the start fails.
class RunMarker {
  public:
    explicit RunMarker(const RunLog& log) {
        for (const RunLogFile& file : log.files()) {
            if (file.format != RowFormat::csv) continue;
            ::setenv(runMarkerVariable, log.run().id.c_str(), 1);
            ::setenv(runRecordVariable, file.path.c_str(), 1);
            set_ = true;
            return;
        }
    }
    ~RunMarker() {
        if (!set_) return;
        ::unsetenv(runMarkerVariable);
        ::unsetenv(runRecordVariable);
    }

  private:
    bool set_ = false;
};

}  // namespace

void runVita1(Console& console) {
    std::string problem;
    RunLog runLog(runLogFilesOf(std::getenv("VIVORA_RUNLOG"), problem));
    if (!problem.empty()) console.fail(problem);
    runLog.setRun(runInfoNow(console));
    try {
        runRecords(console, runLog);
    } catch (const console::ProgramEnd& end) {
        // Ended with ESC while a row was missing from the run record: not a clean end.
        if (end.status == 0 && !runLog.unwritten().empty())
            console.fail("the run record lacks " + runLog.unwritten(), 1);
        throw;
    }
}

void runRecords(Console& console, RunLog& runLog) {
    auto storage = std::make_unique<Storage>();
    Storage& s = *storage;
    auto& screen = console.screen();
    ConsoleHost host(console);
    std::vector<RecommendationWords> words;
    // The run record numbers the records with a count of its own: recordNo is a 16-bit
    // integer and wraps past 32767 records.
    long recordsRead = 0;
    // The words go to the row: they are gathered again for the next record.
    const auto finished = [&](Outcome outcome) {
        runLog.write(console, recordsRead, recordResult(s, s.answers, outcome, std::move(words)));
    };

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
        console.setContext("HDATA record " + std::to_string(recordsRead + 1));
        // A file that holds nothing but blanks and line ends after its last record is at its
        // end too: a hand-edited HDATA with an empty last line ends the run normally. Finding
        // the end reads the file, so a failure there goes through the handler like any read.
        if (console.retry([&] { return hdata->atEnd() || hdata->atEndIgnoringBlanks(); })) break;
        // The first record's poll delivers the control codes: a printer that cannot be reached
        // is met before any record is appraised.
        escapePollClearing(console, recordsRead == 0 ? AtPoll::deliver : AtPoll::gather);
        readAnswerRecord(console, *hdata, s.answers);
        ++recordsRead;
        translateAnswers(host, s.answers, s.person, s.run);
        words.clear();
        if (!checkRecord(host, s.person, s.checks, s.run)) {
            console.lprint([](console::PrintLine& line) { line.formFeed().endLine(); });
            finished(Outcome::rejected);
            continue;
        }
        screen.printLine("BEGIN APPRAISAL FOR: " + s.answers.idText);
        s.run.frameName[1] = "SMALL";
        s.run.frameName[2] = "MEDIUM";
        s.run.frameName[3] = "LARGE";
        if (!appraisePerson(host, s)) {
            finished(Outcome::abandoned);
            continue;
        }
        try {
            printRecordCopies(console, s, &words);
        } catch (const console::ProgramEnd&) {
            // The program ends before the copies are done (ESC, or a fault nobody can clear):
            // the person was appraised, and the row says so.
            runLog.writeAtEnd(recordsRead,
                              recordResult(s, s.answers, Outcome::appraised, std::move(words)));
            throw;
        }
        finished(Outcome::appraised);
    }
    console.setContext("");

    // The summary counts reports that are on the printer.
    console.endPrinterJob();
    showRunSummary(console, s.run);
    hdata.reset();
    escapePollClearing(console);
    const RunMarker marker(runLog);
    console.retry([&] { console.startProgram("VITAIN1.EXE"); });
}

}  // namespace appraisal
