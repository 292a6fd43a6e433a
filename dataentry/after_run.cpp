/*
 * Shows the outcome of an appraisal run and waits for a key before the caller goes on.
 * showRunOutcome takes the run's marker and the path of the run record from the environment,
 * readOutcome gathers that run's rows into an Outcome, and the pages are drawn from it. With
 * either variable unset or empty nothing is drawn, and a record that cannot be read gets a notice
 * instead of counts. People who were not appraised are listed over as many pages as they need,
 * with a key awaited on each.
 */
#include "dataentry/after_run.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appraisal/run_record.h"
#include "console/cp437.h"

namespace dataentry {

namespace {

// The list ends at row 23 so that the prompt on row 25 stands clear of it. Pages after the first
// begin at row 6, since they carry no counts.
constexpr int firstListRow = 10;
constexpr int lastListRow = 23;
constexpr int promptRow = 25;
constexpr int textColumns = 76;

struct Person {
    std::string heading;               // the identification and the name
    std::vector<std::string> reasons;  // each cut into lines of the screen
};

struct Outcome {
    std::string runDate, runTime;
    int read = 0, appraised = 0, rejected = 0, abandoned = 0;
    std::vector<Person> notAppraised;
};

// The search for a space starts at index width itself, so a word ending right at the edge stays
// whole: with width 5, "ab cd ef" gives "ab cd" and "ef". A word longer than the width is cut
// hard, and an empty text gives one empty line.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > width) {
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
    }
    lines.push_back(rest);
    return lines;
}

// The rows of `run` in the CSV run record; false when the file cannot be read.
bool readOutcome(const std::string& path, const std::string& run, Outcome& outcome) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    const auto rows = appraisal::readCsvRows(text.str());
    if (rows.empty()) return false;
    const std::vector<std::string>& header = rows.front();
    // A name the header lacks gives header.size(), which field() below turns into an empty text
    // for a row no longer than the header.
    const auto column = [&](std::string_view name) {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        return header.size();
    };
    const std::size_t runColumn = column("run"), dateColumn = column("date"),
                      timeColumn = column("time"), idColumn = column("id"),
                      name1Column = column("name1"), name2Column = column("name2"),
                      outcomeColumn = column("outcome"), reasonsColumn = column("reasons");
    // Row 0 is the header. When no row carries the run the result is still true, with the counts
    // left at 0.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        const auto field = [&](std::size_t i) { return i < row.size() ? row[i] : std::string(); };
        if (field(runColumn) != run) continue;
        outcome.runDate = field(dateColumn);
        outcome.runTime = field(timeColumn);
        ++outcome.read;
        const std::string result = field(outcomeColumn);
        if (result == "appraised") {
            ++outcome.appraised;
            continue;
        }
        (result == "rejected" ? outcome.rejected : outcome.abandoned) += 1;
        Person person;
        person.heading = (result == "rejected" ? "REJECTED   " : "ABANDONED  ") + field(idColumn) +
                         "  " + field(name1Column) + ", " + field(name2Column);
        std::string reasons = field(reasonsColumn);
        // Reasons are parted by "; ", two characters: "a; b" gives "a" from 0 and "b" from 3, then
        // start is 6 and the loop ends. Empty pieces are skipped.
        for (std::size_t start = 0; start <= reasons.size();) {
            std::size_t end = reasons.find("; ", start);
            if (end == std::string::npos) end = reasons.size();
            const std::string reason = reasons.substr(start, end - start);
            if (!reason.empty()) {
                for (const std::string& line : wrapped(reason, textColumns - 6))
                    person.reasons.push_back(line);
            }
            start = end + 2;
        }
        outcome.notAppraised.push_back(std::move(person));
    }
    return true;
}

void putLine(console::Screen& screen, int row, int column, const std::string& utf8) {
    // The cut to the row's room comes after the conversion, when one byte is one cell; counting
    // UTF-8 bytes would cut accented text too early.
    std::string line = console::utf8ToCp437(utf8);
    const int room = console::Screen::columns - column + 1;
    if (int(line.size()) > room) line.resize(std::size_t(room));
    screen.locate(row, column);
    screen.print(line);
}

void waitForKey(console::Console& console, const char* prompt) {
    putLine(console.screen(), promptRow, 3, prompt);
    console.waitKey("the key that goes on from the outcome of the appraisal run");
}

}  // namespace

void showRunOutcome(console::Console& console) {
    const char* run = std::getenv(appraisal::runMarkerVariable);
    const char* file = std::getenv(appraisal::runRecordVariable);
    // Both values are copied before unsetenv, which may invalidate what getenv returned. The
    // variables go before the check below, so that a marker without a path is removed too.
    const std::string runId = run ? run : "", path = file ? file : "";
    ::unsetenv(appraisal::runMarkerVariable);
    ::unsetenv(appraisal::runRecordVariable);
    if (runId.empty() || path.empty()) return;

    Outcome outcome;
    const bool readable = readOutcome(path, runId, outcome);
    auto& screen = console.screen();
    const auto head = [&] {
        screen.clear();
        putLine(
            screen, 2, 3,
            "THE APPRAISAL RUN THAT JUST ENDED" +
                (outcome.runDate.empty() ? std::string()
                                         : " (" + outcome.runDate + " " + outcome.runTime + ")"));
    };
    head();
    if (!readable) {
        putLine(screen, 4, 3, "ITS RUN RECORD " + path + " CANNOT BE READ.");
        waitForKey(console, "PRESS ANY KEY TO GO ON TO THE DATA ENTRY FORM");
        return;
    }
    const auto count = [](const char* what, int n) {
        std::string text = what;
        // Padding to 22 characters makes the numbers begin at column 27 for lines that start at
        // column 5.
        text.resize(22, ' ');
        return text + std::to_string(n);
    };
    putLine(screen, 4, 5, count("RECORDS READ", outcome.read));
    putLine(screen, 5, 5, count("APPRAISED", outcome.appraised));
    putLine(screen, 6, 5, count("REJECTED", outcome.rejected));
    putLine(screen, 7, 5, count("ABANDONED", outcome.abandoned));
    if (outcome.notAppraised.empty()) {
        putLine(
            screen, 9, 3,
            outcome.read == 0 ? "THE ANSWER FILE HELD NO RECORDS." : "EVERY PERSON WAS APPRAISED.");
        waitForKey(console, "PRESS ANY KEY TO GO ON TO THE DATA ENTRY FORM");
        return;
    }
    putLine(screen, 9, 3, "NOT APPRAISED:");
    int row = firstListRow;
    for (std::size_t i = 0; i < outcome.notAppraised.size(); ++i) {
        const Person& person = outcome.notAppraised[i];
        const int lines = 1 + int(person.reasons.size());
        // With row at 20, a heading and four reason lines would end at row 24, so a new page comes
        // first. The test against firstListRow keeps the first page from being turned while its
        // list is empty.
        if (row + lines - 1 > lastListRow && row > firstListRow) {
            waitForKey(console, "PRESS ANY KEY FOR MORE");
            head();
            putLine(screen, 4, 3, "NOT APPRAISED (CONTINUED):");
            row = 6;
        }
        putLine(screen, row++, 3, person.heading);
        for (const std::string& reason : person.reasons) {
            if (row > lastListRow) break;
            putLine(screen, row++, 7, reason);
        }
    }
    waitForKey(console, "PRESS ANY KEY TO GO ON TO THE DATA ENTRY FORM");
}

}  // namespace dataentry
