// The recommendations section: the banner, the no-change lines or the notes and one line per
// change, the closing rule, the homicide and suicide notes, and the report files it opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "appraisal/console_host.h"
#include "appraisal/tables.h"
#include "console/files.h"
#include "tests/appraisal/report_fixture.h"

namespace {

namespace f = appraisal::f;
using appraisal::printRecommendations;
using fixtures::fixturePerson;
using fixtures::ReportBench;
using fixtures::Row;

// Prints the recommendations section, or whole report copies, for a fixture person and compares
// the lines, the bytes and the order in which files are opened and closed. recommend picks the
// factors to report while each test sets their two values itself, and printSection runs the
// section on files not yet opened, because opening them is part of what it does. In either form
// the section starts with four lines; with changes, three notes follow and the first change is at
// index 7, which is where many tests look. Tests that damage a text file do so after the bench has
// written the full set.
const std::string banner = std::string(55, '*') + "  COMPLIANCE  " + std::string(55, '*');
const std::string closingRule =
    Row().at(34, "******************************====***====******************************");

// Only names the factors; their values come from appraisedValue and person.factor. The list starts
// at index 1, so the count is raised before each store, and the order given is the order of the
// lines. Resetting the count first lets a call replace an earlier list.
void recommend(appraisal::Storage& s, std::initializer_list<int> factors) {
    auto& a = s.appraisal;
    a.recommendationCount = 0;
    for (int k : factors)
        a.recommendedFactor[std::size_t(++a.recommendationCount)] = float(k);
}

// Returns everything printed on the bench so far, so a second call on the same bench would give
// the lines of both sections.
std::vector<std::string> printSection(ReportBench& bench, const appraisal::Storage& s) {
    appraisal::ReportFiles files;
    printRecommendations(*bench.console, s, files);
    return bench.lines();
}

TEST(Recommendations, NoChangeGivesTheFourLinesAndNoNotes) {
    ReportBench bench;
    auto person = fixturePerson();
    const std::vector<std::string> expected = {
        "",
        banner,
        "",
        "                  ALL LIFESTYLE FACTORS ANALYZED BY THE COMPUTER PROGRAM ARE WITHIN "
        "ACCEPTED LIMITS,",
        "",
        Row().at(45, "AND THEREFORE NO CHANGES HAVE BEEN RECOMMENDED."),
        "",
        closingRule,
    };
    EXPECT_EQ(expected, printSection(bench, *person));
    // 55 stars, the 14 characters of the padded word and 55 stars make 124, the width of the
    // detail page's lines.
    EXPECT_EQ(124u, banner.size());
}

// One line of each form, in the order the change rules fired.
TEST(Recommendations, OneLinePerChangeInEachForm) {
    ReportBench bench;
    auto person = fixturePerson();
    auto& appraised = person->appraisal.appraisedValue;
    auto& achievable = person->person.factor;
    appraised[18] = 1, achievable[18] = 5;
    // The class does not change, only the years do, yet the two texts differ: 54 + 2 = 56 before
    // and record 2 after. Factor 20 in the list below brings this line.
    appraised[f::smokingClass] = achievable[f::smokingClass] = 2;
    appraised[f::yearsSinceQuitting] = 0, achievable[f::yearsSinceQuitting] = 1;
    appraised[f::systolicPressure] = 165, achievable[f::systolicPressure] = 140;
    appraised[f::diastolicPressure] = 95, achievable[f::diastolicPressure] = 88;
    // A class is cut to a whole number before its text is looked up, so 2.9 must give "F3 VALUE
    // 2". Weights are rounded instead: 163.5 prints as 164.
    appraised[f::drinkingClass] = 2.9f, achievable[f::drinkingClass] = 4;  // fraction dropped
    appraised[f::weight] = 190, achievable[f::weight] = 163.5f;
    // The factors are not in numerical order, so a section that sorted them would fail. Unlike on
    // the detail page, the two pressures are separate changes with a line each.
    recommend(*person, {18, 20, 10, 11, 3, 15});
    // Text lines end at column 106, as the 20 characters of the record starting at column 85 are
    // followed by two blanks. Pressure and weight lines end with their unit.
    const std::vector<std::string> expected = {
        "",
        banner,
        "",
        "",
        " * AVERAGE CHANCES OF DYING ARE BASED ON 1975-1977 U. S. MORTALITY DATA.  (MORVAN VERSION "
        "1.1)",
        " * APPRAISED AGE ( OR 'HEALTH AGE' ) IS AN ESTIMATE OF HOW HEALTHY YOU ARE COMPARED TO "
        "OTHERS OF YOUR RACE AND SEX.",
        " * ACHIEVABLE AGE IS AN ESTIMATE OF HOW HEALTHY YOU COULD BE BY MAKING THE FOLLOWING "
        "CHANGES IN YOUR CONDITION/LIFESTYLE:",
        Row()
            .at(35, "FACTOR18")
            .at(49, "FROM:")
            .at(55, "F18 VALUE 1")
            .at(81, "TO:")
            .at(85, "F18 VALUE 5")
            .through(106),
        // From row 10 (record 54 + class), to row 1 (record = class).
        Row()
            .at(36, "SMOKING")
            .at(49, "FROM:")
            .at(55, "SMOKING 56")
            .at(81, "TO:")
            .at(85, "SMOKING 2")
            .through(106),
        Row().at(35, "FACTOR10").at(49, "FROM:").at(69, "165 MM.").at(81, "TO:").at(98, "140 MM."),
        Row().at(35, "FACTOR11").at(49, "FROM:").at(70, "95 MM.").at(81, "TO:").at(99, "88 MM."),
        Row()
            .at(35, "FACTOR3")
            .at(49, "FROM:")
            .at(55, "F3 VALUE 2")
            .at(81, "TO:")
            .at(85, "F3 VALUE 4")
            .through(106),
        Row()
            .at(35, "FACTOR15")
            .at(49, "FROM:")
            .at(68, "190 LBS.")
            .at(81, "TO:")
            .at(97, "164 LBS."),
        closingRule,
    };
    EXPECT_EQ(expected, printSection(bench, *person));
}

TEST(Recommendations, WeightOfAThousandPoundsShiftsTheRestOfItsLine) {
    ReportBench bench;
    auto person = fixturePerson();
    person->appraisal.appraisedValue[f::weight] = 1000;
    person->person.factor[f::weight] = 850;
    recommend(*person, {15});
    const auto lines = printSection(bench, *person);
    // The field has three places, so 1000 prints as "%1000" and takes two columns more. TO: moves
    // from 81 to 83 and the second weight from 97 to 99.
    EXPECT_EQ(Row()
                  .at(35, "FACTOR15")
                  .at(49, "FROM:")
                  .at(68, "%1000 LBS.")
                  .at(83, "TO:")
                  .at(99, "850 LBS."),
              lines[7]);
}

TEST(Recommendations, HomicideNoteComesBeforeTheSuicideNote) {
    struct Case {
        int homicide, suicide;
        std::vector<std::string> notes;
    };
    const std::string homicide1 =
        "* NOTE -- HOMICIDE RISK IS PARTLY BASED ON HIGH-RISK ACTIVITIES INCLUDING USE OF WEAPONS, "
        "ENCOUNTERS WITH STRANGERS";
    const std::string homicide2 = Row().at(12, "AND THE AMOUNT OF CONTACT WITH HIGH-CRIME AREAS.");
    const std::string suicide1 =
        "* NOTE -- SUICIDE RISK IS PARTLY BASED ON ANSWERS TO QUESTIONS ABOUT PHYSICAL HEALTH, "
        "LIFE "
        "SATISFACTION, SOCIAL TIES, HOURS";
    const std::string suicide2 =
        Row().at(12, "OF SLEEP, RECENT LOSS OR MISFORTUNE AND MARITAL STATUS.");
    // All four combinations of the flags: each note depends on its own flag only, and the last
    // case fixes their order.
    const std::vector<Case> cases = {
        {0, 0, {}},
        {1, 0, {homicide1, homicide2}},
        {0, 1, {suicide1, suicide2}},
        {1, 1, {homicide1, homicide2, suicide1, suicide2}},
    };
    for (const Case& c : cases) {
        ReportBench bench;
        auto person = fixturePerson();
        person->passResult.homicideFlag = std::int16_t(c.homicide);
        person->passResult.suicideFlag = std::int16_t(c.suicide);
        const auto lines = printSection(bench, *person);
        // The person has no recommendations, so the section takes its eight-line form with the
        // closing rule at index 7. The notes come after that rule.
        ASSERT_EQ(8 + c.notes.size(), lines.size());
        EXPECT_EQ(closingRule, lines[7]);
        EXPECT_EQ(c.notes, std::vector<std::string>(lines.begin() + 8, lines.end()));
    }
}

// The three text files are opened by this section in their order and stay open for the detail
// page; the closing notes close them, for every copy.
TEST(Recommendations, ReportFilesAreOpenedHereAndClosedAtTheEndOfEachCopy) {
    ReportBench bench;
    auto person = fixturePerson();
    std::vector<std::string> events;
    // Recording starts after the bench has written its tables, so the list holds only what the
    // report does. The tracker is shared by the whole program and keeps a pointer to this local
    // vector, so it has to be reset before the vector goes out of scope.
    console::fileTracker().events = &events;
    appraisal::printReportCopy(*bench.console, *person);
    appraisal::printReportCopy(*bench.console, *person);
    console::fileTracker().events = nullptr;
    const std::vector<std::string> oneCopy = {"open RRSKFCT",  "open RPRTHED",  "open RSMOHED",
                                              "close RRSKFCT", "close RPRTHED", "close RSMOHED"};
    // The first copy must close all three files before the second opens any.
    std::vector<std::string> twoCopies = oneCopy;
    twoCopies.insert(twoCopies.end(), oneCopy.begin(), oneCopy.end());
    EXPECT_EQ(twoCopies, events);
}

// Records beyond the end of a text file read as zero bytes, which take no column.
TEST(Recommendations, RecordsBeyondTheEndOfTheTextFilesPrintZeroBytes) {
    ReportBench bench;
    // Leaves one record of 8 bytes in the names file and one of 20 in the texts file, so that
    // factor 18 and both of its values lie past the end.
    fixtures::writeFile("RRSKFCT", "RACE-SEX");
    fixtures::writeFile("RPRTHED", "F1 VALUE 1          ");
    auto person = fixturePerson();
    person->appraisal.appraisedValue[18] = 1;
    person->person.factor[18] = 5;
    recommend(*person, {18});
    const auto lines = printSection(bench, *person);
    // Built by count, because a string made from a literal would end at the first zero byte.
    const std::string zeros8(8, '\0'), zeros20(20, '\0');
    // Compares the raw line, since columns() leaves out bytes below 32 and would hide the zeros.
    // Counted as bytes they fill their fields: 34 + 8 + 6 puts FROM: at byte 49, as on an ordinary
    // line.
    EXPECT_EQ(
        std::string(34, ' ') + zeros8 + "      FROM: " + zeros20 + "      TO: " + zeros20 + "  ",
        lines[7]);
}

// A record cut short by the end of a text file reads as the bytes it holds, then zero bytes.
TEST(Recommendations, ARecordCutShortByTheEndOfATextFilePrintsItsBytesThenZeroBytes) {
    ReportBench bench;
    std::string names = fixtures::readFile("RRSKFCT");
    // Records are 8 bytes long, so record 18 starts at offset 17 * 8 = 136, and a file of 140
    // bytes holds its first four characters.
    names.resize(17 * 8 + 4);  // record 18 holds "FACT"
    fixtures::writeFile("RRSKFCT", names);
    auto person = fixturePerson();
    person->appraisal.appraisedValue[18] = 1;
    person->person.factor[18] = 5;
    recommend(*person, {18});
    const auto lines = printSection(bench, *person);
    // Pads to 22: the 20 characters of a record and the two blanks that follow it.
    const auto field = [](std::string text) { return text + std::string(22 - text.size(), ' '); };
    EXPECT_EQ(std::string(34, ' ') + "FACT" + std::string(4, '\0') +
                  "      FROM: " + field("F18 VALUE 1") + "    TO: " + field("F18 VALUE 5"),
              lines[7]);
}

// A missing or empty text file is not made: opening it is error 53, for the error handler.
TEST(Recommendations, MissingOrEmptyTextFilesAreFileNotFoundAndNotCreated) {
    // Each of the three files is tried both ways, with a new bench each time to bring back the
    // other two. The person has no recommendations, which shows that the section opens the files
    // even when it has no change to print.
    for (const char* name : {"RRSKFCT", "RPRTHED", "RSMOHED"}) {
        for (const bool empty : {false, true}) {
            ReportBench bench;
            if (empty) {
                fixtures::writeFile(name, "");
            } else {
                std::filesystem::remove(name);
            }
            auto person = fixturePerson();
            try {
                printSection(bench, *person);
                // Reached only if nothing was thrown; without it a section that printed normally
                // would pass.
                ADD_FAILURE() << name << " was opened";
            } catch (const console::BasicError& e) {
                EXPECT_EQ(console::error::fileNotFound, e.number()) << name;
                // The error has to name the file that could not be opened, not just carry the
                // number.
                EXPECT_NE(std::string::npos, e.where().find(name)) << e.where();
            }
            // A file that was missing must still be missing, and an empty one must still be there
            // with no bytes added.
            EXPECT_EQ(empty, std::filesystem::exists(name)) << name;
            if (empty) {
                EXPECT_EQ(0u, std::filesystem::file_size(name)) << name;
            }
        }
    }
}

}  // namespace

// The report's text files are kept from copy to copy and opened again in place, as VITA1's
// hosts keep their tables: a change between two copies is seen at the second, and while a host
// holds one of them open the report opens a file of its own, leaving the host's open.
TEST(Recommendations, TextFilesKeptFromCopyToCopySeeChangesAndLeaveAHostsOpenAlone) {
    ReportBench bench;
    auto person = fixturePerson();
    person->appraisal.appraisedValue[18] = 1;
    person->person.factor[18] = 5;
    recommend(*person, {18});
    // Prints one more copy and returns the name from its change line. The bench still holds the
    // earlier copies, so the loop runs to the end and the last match wins. "(no line)" comes back
    // if no change line was printed at all.
    const auto nameOfFactor18 = [&] {  // in the copy printed last
        appraisal::printReportCopy(*bench.console, *person);
        std::string name = "(no line)";
        for (const std::string& line : bench.lines())
            if (line.find("FROM:") != std::string::npos) name = fixtures::columns(line, 35, 42);
        return name;
    };
    // Overwrites record 18 in place. The new name must have exactly 8 characters, or all later
    // records would move. These helpers leave no trace in the events, as the expected list shows.
    const auto rename18 = [](const std::string& name) {
        std::string bytes = fixtures::readFile("RRSKFCT");
        bytes.replace(17 * 8, 8, name);
        fixtures::writeFile("RRSKFCT", bytes);
    };
    std::vector<std::string> events;
    console::fileTracker().events = &events;
    // The counts below are compared with this one, so files already open elsewhere do not matter.
    const int before = console::fileTracker().openCount;

    EXPECT_EQ("FACTOR18", nameOfFactor18());
    rename18("RENAMED1");
    EXPECT_EQ("RENAMED1", nameOfFactor18());
    {
        // The block sets how long the host lives: its file is open throughout the third copy and
        // closed at the brace, before the fourth.
        appraisal::ConsoleHost host(*bench.console);
        host.openTable(formats::rrskfct);
        // Changed while the host has the file open, so the two readers can be told apart: the
        // report must see the new name, and the host still gives RENAMED1, the name from when it
        // opened the file.
        rename18("RENAMED2");
        EXPECT_EQ("RENAMED2", nameOfFactor18());
        EXPECT_EQ(before + 1, console::fileTracker().openCount);  // the host's, still open
        EXPECT_EQ("RENAMED1", appraisal::factorNameOf(host.readRecord(formats::rrskfct, 18)));
    }
    rename18("RENAMED3");
    EXPECT_EQ("RENAMED3", nameOfFactor18());
    console::fileTracker().events = nullptr;
    // Neither the four copies nor the host may leave a file open.
    EXPECT_EQ(before, console::fileTracker().openCount);

    const std::vector<std::string> oneCopy = {"open RRSKFCT",  "open RPRTHED",  "open RSMOHED",
                                              "close RRSKFCT", "close RPRTHED", "close RSMOHED"};
    std::vector<std::string> expected;
    // Every copy opens and closes all three files, though they are kept in between. Around the
    // third stand the host's own open and close, so RRSKFCT is opened twice in a row there.
    for (int copy = 1; copy <= 4; ++copy) {
        if (copy == 3) expected.push_back("open RRSKFCT");  // the host's
        expected.insert(expected.end(), oneCopy.begin(), oneCopy.end());
        if (copy == 3) expected.push_back("close RRSKFCT");
    }
    EXPECT_EQ(expected, events);
}
