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
    // The keys go in before the keyboard is closed, and the program runs to its end inside the
    // constructor, so a finished Session is a snapshot. The console outlives the run, which lets a
    // test read the screen, the messages and the started program afterwards.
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
    // These are the raw screen bytes, not the UTF-8 that screen() gives, so an up arrow on row 25
    // is the single byte 0x18 here. Trailing blanks are cut off. For a blank row find_last_not_of
    // yields npos, npos + 1 wraps to 0, and the result is the empty string.
    std::string row(int r) const {
        const std::string bytes = console->screen().rowBytes(r);
        return bytes.substr(0, bytes.find_last_not_of(' ') + 1);
    }
    std::unique_ptr<fixtures::TestConsole> console;
    // Keeps -1 when runDataEntry returns without throwing ProgramEnd, which tells that case apart
    // from a normal end (0) and from a wait for keys that cannot come (2).
    int status = -1;
};

// A directory that holds the delivered EDT, as the program diskette does.
struct Diskette : TempDirectory {
    // The base class is built first, so the temporary directory exists when EDT is written. Tests
    // declare the Diskette ahead of their Sessions because HDATA, EDT and VITA1.EXE are all
    // reached by bare names, and the directory has to outlast the runs.
    Diskette() { writeEdt(deliveredEdt()); }
};

// Keys that enter one man, from the first field to the review page (the blood pressure's
// upper number is left empty). Every field is left with ENTER.
const std::vector<std::string> manKeys = {
    "JOHN", enter, "SMITH", enter, "E-01", enter, "1", enter, "1", enter,  // the person
    "45", enter, "5", enter, "10", enter, "180", enter, "3", enter,        // never smoked:
                                                                           // 6-9
    "1", enter, "4", enter, "2", enter, "0", enter, "2", enter, "12000", enter, "50", enter, "3",
    enter,  // alcohol and driving
    "N", enter, "N", enter, "2", enter, "3", enter, "3", enter, "2", enter, "N", enter, enter, "80",
    enter, "210", enter,  // systolic left empty
    "1", enter, "1", enter, "1", enter, "2", enter, "3", enter, "3", enter, "3", enter, "12", enter,
    "2", enter, "N", enter, "N", enter, "N", enter,  // women's page skipped
};
// The record has 52 items: 4 texts, sex and race, the 44 answers and 2 empty texts. Skipped
// answers (6 to 9, 35 to 39) and the empty systolic pressure are all stored as 0. A letter is
// stored as its question's own code: N gives 2 for answer 18 but 1 for answer 19.
const std::string manRecord =
    "\"JOHN\",\"SMITH\",\"\",\"E-01\",1,1,45,5,10,180,3,0,0,0,0,1,4,2,0,2,12000,50,3,2,1,2,3,3,2,"
    "2,0,80,210,1,1,1,2,3,3,3,0,0,0,0,0,12,2,2,2,2,\"\",\"\"\r\n";
// The save lists the empty systolic pressure; Y saves all the same.
const std::vector<std::string> saveWithItEmpty = {enter, "y"};

// With 15 cigarettes a day the form goes from answer 6 straight to answer 10, so there are no keys
// for 7 to 9. Adding or dropping a key here shifts every later answer, because ENTER moves to the
// next question that applies, not to a numbered one.
const std::vector<std::string> womanKeys = {
    "MARY", enter, "JONES", enter, "E-02", enter, "2",   enter, "2",  enter, "38", enter,
    "5",    enter, "4",     enter, "130",  enter, "1",   enter, "15", enter,  // 15 a day
    "3",    enter, "3",     enter, "8000", enter, "100", enter, "4",  enter,  // never drinks: 11-13
    "N",    enter, "N",     enter, "3",    enter, "3",   enter, "3",  enter, "3",  enter,
    "N",    enter, "112",   enter, "72",   enter, "180", enter, "1",  enter, "1",  enter,
    "1",    enter, "2",     enter, "3",    enter, "3",   enter, "3",  enter, "N",  enter,
    "1",    enter, "Y",     enter, "N",    enter, "Y",   enter,  // the women's page
    "14",   enter, "2",     enter, "N",    enter, "N",   enter, "N",  enter,
};
// On the women's page the keys N, 1, Y, N, Y become 2, 1, 2, 2, 1. Y is thus stored as 2 for
// answer 37 and as 1 for answer 39, so a code cannot be derived from the letter alone.
const std::string womanRecord =
    "\"MARY\",\"JONES\",\"\",\"E-02\",2,2,38,5,4,130,1,15,0,0,0,3,0,0,0,3,8000,100,4,2,1,3,3,3,3,"
    "2,112,72,180,1,1,1,2,3,3,3,2,1,2,2,1,14,2,2,2,2,\"\",\"\"\r\n";

// Joins the key lists in the order given, so that a run can be put together from a person's keys,
// the keys that save, and the choice made after the save.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The last key, 7, is refused in the sex field and no ENTER follows. The run therefore stops with
// the field still empty, the reason on row 25 and the cursor waiting in the same cell.
TEST(DataEntryForm, TheFirstPageShowsTheFieldsTheirValuesAndWhyAKeyWasRefused) {
    Diskette dir;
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
        "Type 1 (male) or 2 (female)",
        run.screen());
    // Fields start in column 30 and a text has 20 cells, so 30 and 49 are the first and last cells
    // in reverse video (0x70).
    const auto& screen = run.console->screen();
    // The answer fields in reverse video, the current question bright, the title bar blue.
    for (int column : {30, 49})
        EXPECT_EQ(0x70, screen.cell(4, column).attr) << column;
    // Column 50 is the first cell past the field and must be back to plain 0x07. A field drawn one
    // cell too wide would fail here.
    EXPECT_EQ(0x07, screen.cell(4, 50).attr);
    // Questions start in column 5. Sex on row 10 is the current one and shows in 15, while race on
    // row 12 shows in the normal 7.
    EXPECT_EQ(15, console::Attribute::foreground(screen.cell(10, 5).attr));
    EXPECT_EQ(7, console::Attribute::foreground(screen.cell(12, 5).attr));
    EXPECT_EQ(0x1F, screen.cell(1, 1).attr);
    // A refused key moves nothing: the cursor stays in the first cell of the sex field.
    EXPECT_EQ(10, screen.cursorRow());
    EXPECT_EQ(30, screen.cursorColumn());
}

// After the first save, 1 goes on to another person and 3 ends the program with status 0. The
// woman has no question left empty, so one ENTER on the save button saves her, where the man needs
// a Y as well. The second save has to take away the end-of-file byte written by the first, or her
// record would lie behind it.
TEST(DataEntryForm, TwoPersonsAreAppendedToHdataOneRecordALineWithOneEndOfFileByte) {
    Diskette dir;
    Session run(concat({manKeys, saveWithItEmpty, {"1"}, womanKeys, {enter, "3"}}));
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(manRecord + womanRecord + "\x1a", fixtures::readFile("HDATA"));
    EXPECT_TRUE(run.console->messages().empty());
}

// The last ENTER of manKeys leads to this page by itself. A skipped question shows dashes, but one
// that applies and was left empty, such as 25 Systolic, shows blanks. The screen is where the two
// differ, since HDATA gets 0 for both.
TEST(DataEntryForm, TheReviewPageShowsEveryAnswerAndSkippedQuestionsAsDashes) {
    Diskette dir;
    Session run(manKeys);
    EXPECT_EQ(
        " VIVORA DATA ENTRY   REVIEW AND SAVE                                PAGE 9 OF 9\n"
        "\n"
        "Name  JOHN                 SMITH                 Ident. E-01\n"
        "Sex   1 male               Race  1 white\n"
        "\n"
        " 1 Age        45           16 Seat belt% 50           31 Marital    2 married\n"
        " 2 Height ft  5            17 Drink-drv  3 never      32 Loss       3 none\n"
        " 3 Height in  10           18 Fam. heart N no         33 Weapons    3 neither\n"
        " 4 Weight lbs 180          19 Diabetes   N no         34 High crime 3 rarely\n"
        " 5 Smoking    3 never      20 Exercise   2 some       35 Fam.breast --\n"
        " 6 Cigs/day   ---          21 Lungs      3 neither    36 Self-exam  --\n"
        " 7 Cigars/day --           22 Rheumatic  3 neither    37 Br. exam   --\n"
        " 8 Pipes/day  --           23 Rectal     2 no exam    38 Risk hist. --\n"
        " 9 Years quit --           24 Fam. diab. N no         39 Pap smear  --\n"
        "10 Drinking   1 drinks     25 Systolic                40 School yrs 12\n"
        "11 Beer/week  4            26 Diastolic  80           41 Sleep      2 7-8 hours\n"
        "12 Wine/week  2            27 Cholest.   210          42 Info smoke N no\n"
        "13 Liquor/wk  0            28 Friends    1 5 or more  43 Info weigh N no\n"
        "14 Speeding   2 up to 10   29 Satisfied  1 mostly     44 Info stres N no\n"
        "15 Miles/year 12000        30 Health     1 good\n"
        "                                SAVE THIS PERSON\n"
        "ENTER saves this person at the end of HDATA. Every answer above can still be\n"
        "changed: move to it with the arrow keys.\n"
        "\n"
        "↑↓←→ ENTER: move   PgUp: questions   F10 or ENTER on SAVE: save   ESC: quit",
        run.screen());
    // Column 33 holds the S of SAVE THIS PERSON, after 32 blanks. 0x1F is bright white on blue.
    EXPECT_EQ(0x1F, run.console->screen().cell(21, 33).attr);  // the save button is current
}

// Changes two answers on the review page without going back to the question pages, then compares
// the whole record, so that a changed neighbour would show up too.
TEST(DataEntryForm, AnAnswerChangedOnTheReviewPageIsTheOneSaved) {
    Diskette dir;
    // From the save button: up to answer 44, left to 29 and 14, up to answer 1; then the age
    // typed over, down to the height, and F10 saves.
    std::vector<std::string> keys = manKeys;
    // Answers 44, 29 and 14 stand side by side on row 19, which is why one up and two lefts reach
    // answer 14.
    keys.insert(keys.end(), {up, left, left});
    // From 14 the nine steps are 13, 12, 11, 10, 5, 4, 3, 2, 1. If the arrows stopped on skipped
    // questions, the same keys would end on answer 5 and the 52 would be typed into the wrong
    // field.
    for (int i = 0; i < 9; ++i)  // answers 6 to 9 are skipped for a man who never smoked
        keys.push_back(up);
    // The first digit typed replaces the old value, so 52 takes the place of 45 with no erasing.
    // F10 saves directly on this page, y accepts the empty systolic pressure, and 3 ends the
    // program.
    keys.insert(keys.end(), {"52", down, "6", f10, "y", "3"});
    Session run(keys);
    EXPECT_EQ(0, run.status);
    std::string expected = manRecord;
    // Only the age and the height in feet change. The commas around the searched text keep it from
    // matching inside a longer number, and both texts are 6 characters long.
    expected.replace(expected.find(",45,5,"), 6, ",52,6,");
    EXPECT_EQ(expected + "\x1a", fixtures::readFile("HDATA"));
}

// EDT narrows the age to 10 to 75. The key 1 is still taken because it can become 10 to 19, but it
// is no answer by itself. ENTER, down and F10 are each refused in turn. This differs from the hold
// after a refused key, which gives way at the second attempt.
TEST(DataEntryForm, AFieldIsNotLeftWithTheMereStartOfAnAllowedValue) {
    Diskette dir;
    Session run({"A", enter, enter, enter, "1", enter, "1", enter, "1", enter, down, f10});
    EXPECT_EQ(" 1. Age .................................................. 1      10-75",
              run.row(4));
    EXPECT_EQ(15, console::Attribute::foreground(run.console->screen().cell(4, 5).attr));
    EXPECT_EQ("1 is not an allowed answer (EDT: 10 to 75): complete it, or clear it with Del",
              run.row(25));
}

// F10 on a question page jumps to the save button, and the ENTER there asks for the save.
// Questions that hang on an unanswered one are not listed: with 5 and 10 empty, 6 to 9 and 11 to
// 13 are absent, as are 35 to 39 for a man.
TEST(DataEntryForm, TheSaveListsTheQuestionsLeftEmptyAndRefusesThoseThatCannotBe) {
    Diskette dir;
    // Only the person and the height given; F10 and ENTER on the save button.
    std::vector<std::string> keys = {"A",   enter, enter, enter, "1",   enter, "1",  enter,
                                     enter, "5",   enter, "10",  enter, f10,   enter};
    // Each Session starts the program afresh and types everything again. The second run below can
    // share the directory because the first one leaves no HDATA behind.
    Session listed(keys);
    EXPECT_FALSE(fs::exists("HDATA"));
    EXPECT_EQ(
        " VIVORA DATA ENTRY   UNANSWERED QUESTIONS\n"
        "Person: A\n"
        "\n"
        "Cannot be left empty: an empty answer would count as one, or reject the record\n"
        " 1 Age               4 Weight lbs        5 Smoking          16 Seat belt%\n"
        "27 Cholest.         28 Friends          29 Satisfied        30 Health\n"
        "31 Marital          32 Loss             41 Sleep\n"
        "\n"
        "Left empty: VITA1 lists them as missing answers\n"
        "10 Drinking         14 Speeding         15 Miles/year       17 Drink-drv\n"
        "18 Fam. heart       19 Diabetes         20 Exercise         21 Lungs\n"
        "22 Rheumatic        23 Rectal           24 Fam. diab.       25 Systolic\n"
        "26 Diastolic        33 Weapons          34 High crime\n"
        "\n"
        "Left empty: the appraisal does not use them for this person\n"
        "40 School yrs       42 Info smoke       43 Info weigh       44 Info stres\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "ENTER or ESC: back to the answers, to the first that cannot be left empty",
        listed.screen());

    // A key goes back to the first of them on the review page.
    keys.push_back(enter);
    // One more ENTER leaves the list. It must land on age, the first question that cannot be left
    // empty, and not on the save button from which the list was opened.
    Session back(keys);
    EXPECT_EQ("NOT SAVED: this question cannot be left empty", back.row(25));
    EXPECT_EQ(" VIVORA DATA ENTRY   REVIEW AND SAVE                                PAGE 9 OF 9",
              back.row(1));
    // Column 4 of row 6 is the A of Age, after the two-digit number and a blank. Bright white
    // marks it as the current question.
    EXPECT_EQ(15, console::Attribute::foreground(back.console->screen().cell(6, 4).attr));
    EXPECT_EQ("Q1: Age", back.row(22));
    EXPECT_FALSE(fs::exists("HDATA"));
}

// On this page row 10 is the sex question and row 12 the race, so currentRow tells whether the
// last key left the field. Typing a valid code alone must not move on, or a mistyped digit could
// not be replaced by the next key.
TEST(DataEntryForm, OneRuleLeavesAFieldWithEnterTabOrAnArrowAndNeverOnItsOwn) {
    struct Case {
        std::vector<std::string> keys;  // after the three texts of page 1
        int currentRow;                 // the bright question
        std::string sex;                // the cells of the sex field
        std::string message;
    };
    const Case cases[] = {
        // A one-key answer stays until the field is left: a second key replaces it.
        {{"1"}, 10, "1", ""},
        {{"1", "2"}, 10, "2", ""},
        {{"1", enter}, 12, "1", ""},
        {{"1", "\t"}, 12, "1", ""},
        {{"1", down}, 12, "1", ""},
        {{"1", down, up}, 10, "1", ""},
        // A refused key holds the field once, saying what it holds; the next move leaves.
        {{"2", "7", enter},
         10,
         "2",
         "The last key was refused: the field holds 2 (female); leave it again to keep it"},
        {{"2", "7", enter, enter}, 12, "2", ""},
        {{"2", "7", "1", enter}, 12, "1", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a new directory and a new run, so no answer carries over from the case
        // before.
        Diskette dir;
        // Three ENTERs pass the name and identification fields, which may stay empty, and make the
        // sex field current.
        std::vector<std::string> keys = {enter, enter, enter};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        Session run(keys);
        const auto& screen = run.console->screen();
        EXPECT_EQ(15, console::Attribute::foreground(screen.cell(c.currentRow, 5).attr))
            << c.keys.size();
        // Index 29 is column 30, the one cell of the field. The hint further right keeps the
        // trimmed row long enough for substr even when the cell is blank.
        EXPECT_EQ(c.sex, run.row(10).substr(29, 1)) << c.keys.size();
        // With nothing to report, row 25 shows the line of keys, which begins with the up arrow,
        // byte 0x18. That line counts as no message.
        EXPECT_EQ(c.message, run.row(25).rfind("\x18", 0) == 0 ? "" : run.row(25));
    }
}

// The race is typed but not left with ENTER, so PageDown has to leave the field too. Six presses
// take the man through pages 2, 3, 4, 5, 6 and 8, and the woman through 2 to 7.
TEST(DataEntryForm, PageKeysSkipThePagesWithoutAQuestionForThisPerson) {
    Diskette dir;
    // From the race on page 1: a man goes from page 6 to page 8; a woman gets page 7.
    const std::vector<std::string> sixPages(6, pageDown);
    Session man(concat({{enter, enter, enter, "1", enter, "1"}, sixPages}));
    EXPECT_EQ(" VIVORA DATA ENTRY   SCHOOL, SLEEP, INFORMATION                     PAGE 8 OF 9",
              man.row(1));
    Session woman(concat({{enter, enter, enter, "2", enter, "1"}, sixPages}));
    EXPECT_EQ(" VIVORA DATA ENTRY   WOMEN ONLY                                     PAGE 7 OF 9",
              woman.row(1));
    EXPECT_EQ("35. Mother or a sister has had breast cancer? ............        Y/N",
              woman.row(4));
}

// Four runs cover the ways through ESC: it ends at once on a blank form, asks once something is
// typed, goes on after N and quits after Y.
TEST(DataEntryForm, EscapeAsksBeforeAPersonsAnswersAreThrownAway) {
    Diskette dir;
    Session blank({escape});
    EXPECT_EQ(0, blank.status);  // nothing typed: nothing to lose

    // The n answers the question and does not reach the field. The cursor is still at the end of
    // the name afterwards, so NY makes JOHNNY of JOHN.
    Session kept({"JOHN", escape, "n", "NY"});
    EXPECT_EQ(2, kept.status);  // still waiting for keys on the form
    EXPECT_EQ("    First name ............. JOHNNY                text, up to 255 characters",
              kept.row(4));

    Session asked({"JOHN", escape});
    EXPECT_EQ("Quit without saving? This person's answers are thrown away.  Y = quit  N = go on",
              asked.row(25));

    // Quitting by choice ends with status 0, like an ordinary end, and must not create an HDATA.
    Session thrownAway({"JOHN", escape, "y"});
    EXPECT_EQ(0, thrownAway.status);
    EXPECT_FALSE(fs::exists("HDATA"));
}

// The answers exist nowhere but on the screen until the save succeeds, so a failed write must
// neither cover the review page nor leave the form.
TEST(DataEntryForm, AWriteProtectedHdataGetsThePromptUnderWhichThePersonStaysOnTheScreen) {
    Diskette dir;
    const std::string before = "\"OLD\",\"ONE\",\"\",\"O-1\",1,1\r\n\x1a";
    fixtures::writeFile("HDATA", before);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions("HDATA", readOnly);
    // The directory is closed to writing by others as well, so an ordinary user other than its
    // owner can neither write HDATA nor put a new file beside it.
    fs::permissions(".", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fixtures::asOrdinaryUser([&] {
        // The keys run out while the prompt waits, which leaves the screen as it looks at that
        // moment. The prompt starts on row 22, below the answers, so rows 3 and 20 of the review
        // page can still be read.
        Session prompted(concat({manKeys, saveWithItEmpty}));
        EXPECT_EQ("Name  JOHN                 SMITH                 Ident. E-01", prompted.row(3));
        EXPECT_EQ("15 Miles/year 12000        30 Health     1 good", prompted.row(20));
        EXPECT_EQ("DISK IS WRITE PROTECTED REMOVE WRITE PROTECT TAB AND HIT ANY KEY TO CONTINUE",
                  prompted.row(22));
        EXPECT_EQ("Any key: try again      ESC: stop trying (the answers stay on the screen)",
                  prompted.row(25));

        // The x makes the program try again. The protection is still there, so the prompt returns,
        // and ESC then gives up and goes back to the review page with its save button.
        Session givenUp(concat({manKeys, saveWithItEmpty, {"x", escape}}));
        EXPECT_EQ("NOT SAVED: HDATA could not be written. The answers are still here.",
                  givenUp.row(25));
        EXPECT_EQ("                                SAVE THIS PERSON", givenUp.row(21));
    });
    EXPECT_EQ(before, fixtures::readFile("HDATA"));
}

// The first two runs need VITA1.EXE to be missing, so the file is created after them. Both append
// a record to HDATA on the way, which does not matter because its contents are not compared here.
TEST(DataEntryForm, AfterASaveAppraiseNowStartsVita1InThisProgramsPlace) {
    Diskette dir;
    Session missing(concat({manKeys, saveWithItEmpty, {"2"}}));
    EXPECT_EQ(
        "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING USED THEN\n"
        "HIT ANY KEY TO CONTINUE",
        missing.row(22) + "\n" + missing.row(23));

    Session givenUp(concat({manKeys, saveWithItEmpty, {"2", escape}}));
    EXPECT_EQ("VITA1.EXE was not started", givenUp.row(25));
    EXPECT_EQ("The answers of JOHN SMITH (E-01) are at the end of HDATA.", givenUp.row(4));

    // An executable file of that name is enough: the test looks at the name the console was asked
    // to start, not at what the file does. Down and ENTER pick the same entry as typing 2.
    fixtures::writeFile("VITA1.EXE", "#!/bin/sh\n");
    fs::permissions("VITA1.EXE", fs::perms::owner_all);
    Session started(concat({manKeys, saveWithItEmpty, {down, enter}}));
    EXPECT_EQ(0, started.status);
    EXPECT_EQ("VITA1.EXE", started.console->startedProgram());
}

// Walks through every field definition, so a new or reworded question that would overflow its
// place on a page fails here, with its text in the message.
TEST(Questionnaire, EveryQuestionAndHelpFitsItsPlaceOnTheScreen) {
    for (int f = 0; f < fieldCount; ++f) {
        const FieldDefinition& def = definitionOf(f);
        std::string_view question = def.question;
        // A question may take several lines, and the limit holds for each line. On the last one
        // find gives npos, so substr takes all that remains and the loop ends after checking it.
        for (std::size_t start = 0;;) {
            const auto end = question.find('\n', start);
            const auto line = question.substr(start, end - start);
            EXPECT_LE(line.size(), def.answer ? 54u : 22u) << line;
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        // The review page sets three columns side by side, so a label over 10 characters, the
        // length of High crime, would run into the answer next to it.
        EXPECT_LE(def.shortLabel.size(), 10u) << def.shortLabel;
        EXPECT_LE(fieldWidth(def), def.kind == FieldKind::text ? 20 : 5) << def.question;
        EXPECT_LE(allowedHint(def).size(), 13u) << def.question;
        // Help has rows 22 to 24, between the ruled line on row 21 and the messages on row 25. A
        // fourth line would have no row of its own.
        EXPECT_LE(wrapItems(fieldHelp(def), 80, 10).size(), 3u) << fieldHelp(def);
        // A meaning fits beside the field on the review page; a choice's help on one line.
        for (const Choice& c : def.choices) {
            // The field, a blank and the meaning share 12 columns. A one-cell field leaves 10 for
            // the word, and 5 or more takes 9 of them.
            EXPECT_LE(c.word.size(), std::size_t(11 - fieldWidth(def))) << c.word;
            if (def.kind == FieldKind::choice) {
                EXPECT_LE(c.text.size(), 80u) << c.text;
            }
        }
    }
}

// The first two items and the three blanks between them take 75 columns. The third needs 3 + 25
// more, 103 in all, so it moves to the next line whole instead of being cut at column 80.
TEST(Questionnaire, HelpLinesBreakBetweenItemsSoThatNoCodeIsParted) {
    const std::vector<std::string> expected = {
        "1 = more than 10 mph over the speed limit   2 = up to 10 mph over the limit",
        "3 = at or below the limit",
    };
    EXPECT_EQ(expected, wrapItems(fieldHelp(definitionOf(answerField(14))), 80, 3));
}

}  // namespace
}  // namespace dataentry
