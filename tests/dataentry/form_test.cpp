// The data-entry program on a test console: its pages, refusals on row 25, the review page,
// the save into HDATA, ESC, and what follows a save.
#include "dataentry/form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataentry/field_input.h"
#include "dataentry/screen_text.h"
#include "tests/dataentry/helpers.h"
#include "tests/support/test_console.h"

namespace dataentry {
namespace {

namespace fs = std::filesystem;
using namespace dataentry_test;

// Runs the program with keys typed ahead; when they run out the program ends (status 2) and
// the screen shows where it waited.
struct Session {
    explicit Session(const std::vector<std::string>& keys)
        : console(fixtures::testConsole("VITAIN1.EXE")) {
        typeAhead(*console, keys);
        console->keyboard().setClosed(true);
        try {
            runDataEntry(*console);
        } catch (const console::ProgramEnd& end) {
            status = end.status;
        }
    }
    std::string screen() const { return console->screen().toString(); }
    std::string row(int r) const {
        const std::string bytes = console->screen().rowBytes(r);
        return bytes.substr(0, bytes.find_last_not_of(' ') + 1);
    }
    std::unique_ptr<fixtures::TestConsole> console;
    int status = -1;
};

// Keys that enter one man, from the first field to the review page (the blood pressure's
// upper number is left empty).
const std::vector<std::string> manKeys = {
    "JOHN", enter, "SMITH", enter, "E-01", enter, "1",   "1",  // the person
    "45",   enter, "5",     "10",  enter,  "180", enter, "3",  // never smoked: 6-9 skipped
    "1",    "4",   enter,   "2",   enter,  "0",   enter, "2", "12000", enter,
    "50",   enter, "3",     "2",   "1",    "2",   "3",   "3", "2",     "2",  // health history
    enter,  "80",  enter,   "210", enter,                                    // systolic left empty
    "1",    "1",   "1",     "2",   "3",    "3",   "3",                       // daily life
    "12",   enter, "2",     "2",   "2",    "2",                              // women's page skipped
};
const std::string manRecord =
    "\"JOHN\",\"SMITH\",\"\",\"E-01\",1,1,45,5,10,180,3,0,0,0,0,1,4,2,0,2,12000,50,3,2,1,2,3,3,2,"
    "2,0,80,210,1,1,1,2,3,3,3,0,0,0,0,0,12,2,2,2,2,\"\",\"\"\r\n";

const std::vector<std::string>
    womanKeys =
        {
            "MARY", enter, "JONES", enter, "E-02", enter, "2",  "2",   "38",  enter,
            "5",    "4",   enter,   "130", enter,  "1",   "15", enter,  // smokes 15 cigarettes
            "3",    "3",   "8000",  enter, "100",  enter, "4",  // never drinks: 11-13 skipped
            "2",    "1",   "3",     "3",   "3",    "3",   "2",  "112", enter, "72",
            enter,  "180", enter,   "1",   "1",    "1",   "2",  "3",   "3",   "3",
            "2",    "1",   "2",     "2",   "1",  // the women's page
            "14",   enter, "2",     "2",   "2",    "2",
};
const std::string womanRecord =
    "\"MARY\",\"JONES\",\"\",\"E-02\",2,2,38,5,4,130,1,15,0,0,0,3,0,0,0,3,8000,100,4,2,1,3,3,3,3,"
    "2,112,72,180,1,1,1,2,3,3,3,2,1,2,2,1,14,2,2,2,2,\"\",\"\"\r\n";

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(DataEntryForm, TheFirstPageShowsTheFieldsTheirValuesAndWhyAKeyWasRefused) {
    TempDirectory dir;
    Session run({"JOHN", enter, "SMITH", enter, "E-01", enter, "7"});
    EXPECT_EQ(
        " VIVORA DATA ENTRY   THE PERSON                                     PAGE 1 OF 9\n"
        "Person: JOHN SMITH   Identification: E-01\n"
        "\n"
        "    First name ............. JOHN                  text, up to 255 characters\n"
        "\n"
        "    Last name .............. SMITH                 text, up to 255 characters\n"
        "\n"
        "    Identification ......... E-01                  text, up to 255 characters\n"
        "\n"
        "    Sex ....................                       1-2\n"
        "\n"
        "    Race ...................                       1-2\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "────────────────────────────────────────────────────────────────────────────────\n"
        "1 = male   2 = female\n"
        "\n"
        "\n"
        "7 cannot become an allowed answer: 1 or 2",
        run.screen());
    const auto& screen = run.console->screen();
    // The answer fields in reverse video, the current question bright, the title bar blue.
    for (int column : {30, 49})
        EXPECT_EQ(0x70, screen.cell(4, column).attr) << column;
    EXPECT_EQ(0x07, screen.cell(4, 50).attr);
    EXPECT_EQ(15, console::Attribute::foreground(screen.cell(10, 5).attr));
    EXPECT_EQ(7, console::Attribute::foreground(screen.cell(12, 5).attr));
    EXPECT_EQ(0x1F, screen.cell(1, 1).attr);
    EXPECT_EQ(10, screen.cursorRow());
    EXPECT_EQ(30, screen.cursorColumn());
}

TEST(DataEntryForm, TwoPersonsAreAppendedToHdataOneRecordALineWithOneEndOfFileByte) {
    TempDirectory dir;
    Session run(concat({manKeys, {enter, "1"}, womanKeys, {enter, "3"}}));
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(manRecord + womanRecord + "\x1a", fixtures::readFile("HDATA"));
    EXPECT_TRUE(run.console->messages().empty());
}

TEST(DataEntryForm, TheReviewPageShowsEveryAnswerAndSkippedQuestionsAsDashes) {
    TempDirectory dir;
    Session run(manKeys);
    EXPECT_EQ(
        " VIVORA DATA ENTRY   REVIEW AND SAVE                                PAGE 9 OF 9\n"
        "\n"
        "Name  JOHN                 SMITH                 Ident. E-01\n"
        "Sex   1 male               Race  1 white\n"
        "\n"
        " 1 Age           45        16 Seat belt %   50        31 Marital       2\n"
        " 2 Height feet   5         17 Drink-drive   3         32 Loss          3\n"
        " 3 Height in.    10        18 Family heart  2         33 Weapons       3\n"
        " 4 Weight lbs    180       19 Diabetes      1         34 High crime    3\n"
        " 5 Smoking       3         20 Exercise      2         35 Fam. breast   --\n"
        " 6 Cigarettes/d  ---       21 Lungs         3         36 Self-exam     --\n"
        " 7 Cigars/day    --        22 Rheumatic     3         37 Breast exam   --\n"
        " 8 Pipefuls/day  --        23 Rectal        2         38 Early/partner --\n"
        " 9 Years quit    --        24 Family diab.  2         39 Pap smear     --\n"
        "10 Drinking      1         25 Systolic                40 School years  12\n"
        "11 Beer/week     4         26 Diastolic     80        41 Sleep         2\n"
        "12 Wine/week     2         27 Cholesterol   210       42 Info smoking  2\n"
        "13 Liquor/week   0         28 Friends       1         43 Info weight   2\n"
        "14 Speeding      2         29 Satisfied     1         44 Info stress   2\n"
        "15 Miles/year    12000     30 Health        1\n"
        "                                SAVE THIS PERSON\n"
        "ENTER saves this person at the end of HDATA. Every answer above can still be\n"
        "changed: move to it with the arrow keys.\n"
        "\n"
        "↑↓←→ ENTER: move   PgUp: questions   F10 or ENTER on SAVE: save   ESC: quit",
        run.screen());
    EXPECT_EQ(0x1F, run.console->screen().cell(21, 33).attr);  // the save button is current
}

TEST(DataEntryForm, AnAnswerChangedOnTheReviewPageIsTheOneSaved) {
    TempDirectory dir;
    // From the save button: up to answer 44, left to 29 and 14, up to answer 1; then the age
    // typed over, down to the height, and F10 saves.
    std::vector<std::string> keys = manKeys;
    keys.insert(keys.end(), {up, left, left});
    for (int i = 0; i < 9; ++i)  // answers 6 to 9 are skipped for a man who never smoked
        keys.push_back(up);
    keys.insert(keys.end(), {"52", down, "6", f10, "3"});
    Session run(keys);
    EXPECT_EQ(0, run.status);
    std::string expected = manRecord;
    expected.replace(expected.find(",45,5,"), 6, ",52,6,");
    EXPECT_EQ(expected + "\x1a", fixtures::readFile("HDATA"));
}

TEST(DataEntryForm, AFieldIsNotLeftWithTheMereStartOfAnAllowedValue) {
    TempDirectory dir;
    Session run({"A", enter, enter, enter, "1", "1", "9", enter, down, f10});
    EXPECT_EQ(" 1. Age .................................................. 9      10-120",
              run.row(4));
    EXPECT_EQ(15, console::Attribute::foreground(run.console->screen().cell(4, 5).attr));
    EXPECT_EQ("9 is not an allowed answer (10 to 120): complete it, or clear it with Del",
              run.row(25));
}

TEST(DataEntryForm, SavingWithoutTheAgeGoesToItOnTheReviewPage) {
    TempDirectory dir;
    Session run({"A", enter, enter, enter, "1", "1", f10, enter});
    EXPECT_FALSE(fs::exists("HDATA"));
    EXPECT_EQ("The age is needed: without it the appraisal rejects the record", run.row(25));
    EXPECT_EQ(" VIVORA DATA ENTRY   REVIEW AND SAVE                                PAGE 9 OF 9",
              run.row(1));
    EXPECT_EQ(15, console::Attribute::foreground(run.console->screen().cell(6, 4).attr));
    EXPECT_EQ("Q1: Age", run.row(22));
}

TEST(DataEntryForm, PageKeysSkipThePagesWithoutAQuestionForThisPerson) {
    TempDirectory dir;
    // A man: from page 6 the next page is 8; a woman gets page 7.
    Session man({enter, enter, enter, "1", "1", pageDown, pageDown, pageDown, pageDown, pageDown});
    EXPECT_EQ(" VIVORA DATA ENTRY   SCHOOL, SLEEP, INFORMATION                     PAGE 8 OF 9",
              man.row(1));
    Session woman(
        {enter, enter, enter, "2", "1", pageDown, pageDown, pageDown, pageDown, pageDown});
    EXPECT_EQ(" VIVORA DATA ENTRY   WOMEN ONLY                                     PAGE 7 OF 9",
              woman.row(1));
    EXPECT_EQ("35. Mother or a sister has had breast cancer? ............        1-2",
              woman.row(4));
}

TEST(DataEntryForm, EscapeAsksBeforeAPersonsAnswersAreThrownAway) {
    TempDirectory dir;
    Session blank({escape});
    EXPECT_EQ(0, blank.status);  // nothing typed: nothing to lose

    Session kept({"JOHN", escape, "n", "NY"});
    EXPECT_EQ(2, kept.status);  // still waiting for keys on the form
    EXPECT_EQ("    First name ............. JOHNNY                text, up to 255 characters",
              kept.row(4));

    Session asked({"JOHN", escape});
    EXPECT_EQ("Quit without saving? This person's answers are thrown away.  Y = quit  N = go on",
              asked.row(25));

    Session thrownAway({"JOHN", escape, "y"});
    EXPECT_EQ(0, thrownAway.status);
    EXPECT_FALSE(fs::exists("HDATA"));
}

TEST(DataEntryForm, AWriteProtectedHdataGetsThePromptUnderWhichThePersonStaysOnTheScreen) {
    TempDirectory dir;
    const std::string before = "\"OLD\",\"ONE\",\"\",\"O-1\",1,1\r\n\x1a";
    fixtures::writeFile("HDATA", before);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions("HDATA", readOnly);
    fs::permissions(".", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fixtures::asOrdinaryUser([&] {
        Session prompted(concat({manKeys, {enter}}));
        EXPECT_EQ("Name  JOHN                 SMITH                 Ident. E-01", prompted.row(3));
        EXPECT_EQ("15 Miles/year    12000     30 Health        1", prompted.row(20));
        EXPECT_EQ("DISK IS WRITE PROTECTED REMOVE WRITE PROTECT TAB AND HIT ANY KEY TO CONTINUE",
                  prompted.row(22));
        EXPECT_EQ("Any key: try again      ESC: stop trying (the answers stay on the screen)",
                  prompted.row(25));

        Session givenUp(concat({manKeys, {enter, "x", escape}}));
        EXPECT_EQ("NOT SAVED: HDATA could not be written. The answers are still here.",
                  givenUp.row(25));
        EXPECT_EQ("                                SAVE THIS PERSON", givenUp.row(21));
    });
    EXPECT_EQ(before, fixtures::readFile("HDATA"));
}

TEST(DataEntryForm, AfterASaveAppraiseNowStartsVita1InThisProgramsPlace) {
    TempDirectory dir;
    Session missing(concat({manKeys, {enter, "2"}}));
    EXPECT_EQ(
        "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING USED THEN\n"
        "HIT ANY KEY TO CONTINUE",
        missing.row(22) + "\n" + missing.row(23));

    Session givenUp(concat({manKeys, {enter, "2", escape}}));
    EXPECT_EQ("VITA1.EXE was not started", givenUp.row(25));
    EXPECT_EQ("The answers of JOHN SMITH (E-01) are at the end of HDATA.", givenUp.row(4));

    fixtures::writeFile("VITA1.EXE", "#!/bin/sh\n");
    fs::permissions("VITA1.EXE", fs::perms::owner_all);
    Session started(concat({manKeys, {enter, down, enter}}));
    EXPECT_EQ(0, started.status);
    EXPECT_EQ("VITA1.EXE", started.console->startedProgram());
}

TEST(Questionnaire, EveryQuestionAndHelpFitsItsPlaceOnTheScreen) {
    for (int f = 0; f < fieldCount; ++f) {
        const FieldDefinition& def = definitionOf(f);
        std::string_view question = def.question;
        for (std::size_t start = 0;;) {
            const auto end = question.find('\n', start);
            const auto line = question.substr(start, end - start);
            EXPECT_LE(line.size(), def.answer ? 54u : 22u) << line;
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        EXPECT_LE(def.shortLabel.size(), 13u) << def.shortLabel;
        EXPECT_LE(fieldWidth(def), def.kind == FieldKind::text ? 20 : 5) << def.question;
        EXPECT_LE(allowedHint(def).size(), 13u) << def.question;
        EXPECT_LE(wrapText(def.help, 80, 10).size(), 3u) << def.help;
    }
}

}  // namespace
}  // namespace dataentry
