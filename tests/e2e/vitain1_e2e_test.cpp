// VITAIN1.EXE as a process: persons entered in a real 80x25 terminal under tmux, the HDATA it
// writes, and VITA1.EXE reading that HDATA: the diskette's EDT decides what the form refuses,
// and the questions left empty are the missing answers of the report. Without a terminal it
// ends at once.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "formats/table_files.h"
#include "tests/dataentry/helpers.h"
#include "tests/support/fixture_tables.h"
#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using fixtures::eventually;
using fixtures::readFile;
using fixtures::shell;
using fixtures::shellQuoted;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The two persons as VITAIN1 writes them: a man with the blood pressure's upper number left
// empty (0, a missing answer for the appraisal), then a woman.
const std::string expectedHdata =
    "\"JOHN\",\"SMITH\",\"\",\"E-01\",1,1,45,5,10,180,3,0,0,0,0,1,4,2,0,2,12000,50,3,2,1,2,3,3,2,"
    "2,0,80,210,1,1,1,2,3,3,3,0,0,0,0,0,12,2,2,2,2,\"\",\"\"\r\n"
    "\"MARY\",\"JONES\",\"\",\"E-02\",2,2,38,5,4,130,1,15,0,0,0,3,0,0,0,3,8000,100,4,2,1,3,3,3,3,"
    "2,112,72,180,1,1,1,2,3,3,3,2,1,2,2,1,14,2,2,2,2,\"\",\"\"\r\n"
    "\x1a";

const std::string incompleteNotice =
    " --PLEASE NOTE-- THE ABOVE ANALYSIS IS INCOMPLETE DUE TO MISSING ANSWERS TO CERTAIN "
    "QUESTIONS.\r\n" +
    std::string(17, ' ') + "THESE QUESTIONS CONCERN THE FOLLOWING CONDITIONS:\r\n";

const std::string noTerminalNotice =
    "VITAIN1.EXE: data entry needs a terminal; HDATA is unchanged\n";

// VITAIN1.EXE in a real terminal of its own.
class Terminal : public fixtures::TerminalSession {
  public:
    explicit Terminal(const std::string& directory) : TerminalSession(directory, "VITAIN1.EXE") {}
    // Types each answer and leaves its field with ENTER (an empty answer: ENTER alone).
    void fill(const std::vector<std::string>& answers) {
        for (const auto& a : answers) {
            if (!a.empty()) type(a);
            keys("Enter");
        }
    }
};

// A man of 45, 5 ft 10 in, 160 pounds, who never smoked and drinks a little, page by page.
// His answers would fire the change rules of speeding, drinking and driving, exercise, the
// rectal examination and both blood pressures.
const std::vector<std::string> manPerson = {"PAUL", "REED", "E-03", "1", "1"};
const std::vector<std::string> manBody = {"45", "5", "10", "160", "3"};
const std::vector<std::string> manDriving = {"1", "4", "2", "0", "1", "12000", "50", "1"};
const std::vector<std::string> manHistory = {"Y", "N", "1", "3", "3", "2", "N"};
const std::vector<std::string> manPressure = {"165", "95", "210"};
const std::vector<std::string> manDailyLife = {"1", "1", "1", "2", "3", "1", "1"};
const std::vector<std::string> manLast = {"12", "2", "N", "N", "N"};
// The same man as HDATA holds him when every question is answered.
const std::string manAnswered =
    "\"PAUL\",\"REED\",\"\",\"E-03\",1,1,45,5,10,160,3,0,0,0,0,1,4,2,0,1,12000,50,1,1,1,1,3,3,2,2,"
    "165,95,210,1,1,1,2,3,1,1,0,0,0,0,0,12,2,2,2,2,\"\",\"\"\r\n";

// Whether a line of the recommendations names the factor: its 8-character name at column 35.
bool recommends(const std::string& printed, const std::string& factorName) {
    const auto from = printed.find("  COMPLIANCE  ");
    const auto to = printed.find("====***====", from);
    const std::string section = printed.substr(from, to - from);
    return section.find("\r\n" + std::string(34, ' ') + factorName) != std::string::npos;
}

class DataEntryProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("vitain1-e2e");
        fs::copy_file(VITAIN1_PROGRAM, path("VITAIN1.EXE"));
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // The delivered table files, compiled from data/ by the table compiler.
    bool layOutDeliveredTables() {
        const int status =
            shell(shellQuoted(MKTABLES_PROGRAM) + " " + shellQuoted(DATA_DIRECTORY) + " " +
                  shellQuoted(dir_) + " > " + shellQuoted(path("mktables.log")) + " 2>&1");
        EXPECT_EQ(0, status) << readFile(path("mktables.log"));
        return status == 0;
    }

    // Runs VITA1.EXE without a terminal on the HDATA of the directory (or `hdata` when given),
    // with the data-entry program it starts at its end; returns VITA1's screen log.
    std::string runAppraisal(const std::string& directory, const std::string& hdata = {}) {
        if (!fs::exists(directory + "/VITA1.EXE"))
            fs::copy_file(VITA1_PROGRAM, directory + "/VITA1.EXE");
        if (!hdata.empty()) fixtures::writeFile(directory + "/HDATA", hdata);
        fixtures::writePrintStyle(directory, 0, 0, 0, 1);
        std::remove((directory + "/LPT1.PRN").c_str());
        const int status = shell("cd " + shellQuoted(directory) +
                                 " && ./VITA1.EXE < /dev/null > run.log 2> err.log");
        EXPECT_EQ(0, status) << readFile(directory + "/err.log");
        // The data-entry program, started at the end of the batch run, has no terminal.
        EXPECT_EQ(noTerminalNotice, readFile(directory + "/err.log"));
        return readFile(directory + "/run.log");
    }

    std::string dir_;
};

TEST_F(DataEntryProcess, WithoutATerminalItEndsAtOnceWithANotice) {
    EXPECT_EQ(
        0, shell("cd " + shellQuoted(dir_) + " && ./VITAIN1.EXE < /dev/null > out.txt 2> err.txt"));
    EXPECT_EQ("", readFile(path("out.txt")));
    EXPECT_EQ(noTerminalNotice, readFile(path("err.txt")));
    EXPECT_FALSE(fs::exists(path("HDATA")));
}

TEST_F(DataEntryProcess, TwoPersonsEnteredInATerminalGiveExactlyTheExpectedHdata) {
    ASSERT_TRUE(layOutDeliveredTables());
    Terminal terminal(dir_);
    ASSERT_TRUE(terminal.shows("PAGE 1 OF 9")) << terminal.screen();
    // The man: never smoked (the smoking amounts are skipped), the women's page skipped.
    terminal.fill({"JOHN", "SMITH", "E-01", "1", "1"});
    ASSERT_TRUE(terminal.shows("AGE, HEIGHT, WEIGHT, SMOKING")) << terminal.screen();
    terminal.fill({"45", "5", "10", "180", "3"});
    ASSERT_TRUE(terminal.shows("ALCOHOL AND DRIVING")) << terminal.screen();
    terminal.fill({"1", "4", "2", "0", "2", "12000", "50", "3"});
    terminal.fill({"N", "N", "2", "3", "3", "2", "N"});
    ASSERT_TRUE(terminal.shows("BLOOD PRESSURE AND CHOLESTEROL")) << terminal.screen();
    terminal.fill({"", "80", "210"});  // the upper number left empty
    terminal.fill({"1", "1", "1", "2", "3", "3", "3"});
    ASSERT_TRUE(terminal.shows("SCHOOL, SLEEP, INFORMATION")) << terminal.screen();
    // A refused key says why on row 25 and changes nothing.
    terminal.type("x");
    ASSERT_TRUE(terminal.shows("Only digits can be typed here: 0 to 30")) << terminal.screen();
    terminal.fill({"12", "2", "N", "N", "N"});
    ASSERT_TRUE(terminal.shows("SAVE THIS PERSON")) << terminal.screen();
    ASSERT_TRUE(
        terminal.shows("10 Drinking   1 drinks     25 Systolic                40 School yrs 12"))
        << terminal.screen();
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("Left empty: VITA1 lists them as missing answers"))
        << terminal.screen();
    terminal.keys("y");
    ASSERT_TRUE(terminal.shows("The answers of JOHN SMITH (E-01) are at the end of HDATA."))
        << terminal.screen();
    EXPECT_EQ(expectedHdata.substr(0, expectedHdata.find("\"MARY\"")) + "\x1a",
              readFile(path("HDATA")));

    // The woman: a smoker, never drinks, the women's questions asked; saved with F10.
    terminal.keys("1");
    ASSERT_TRUE(terminal.shows("New person")) << terminal.screen();
    terminal.fill({"MARY", "JONES", "E-02", "2", "2"});
    terminal.fill({"38", "5", "4", "130", "1", "15"});
    ASSERT_TRUE(terminal.shows("ALCOHOL AND DRIVING")) << terminal.screen();
    terminal.fill({"3", "3", "8000", "100", "4"});
    terminal.fill({"N", "N", "3", "3", "3", "3", "N"});
    terminal.fill({"112", "72", "180"});
    terminal.fill({"1", "1", "1", "2", "3", "3", "3"});
    ASSERT_TRUE(terminal.shows("WOMEN ONLY")) << terminal.screen();
    terminal.fill({"N", "1", "Y", "N", "Y"});
    terminal.fill({"14", "2", "N", "N", "N"});
    ASSERT_TRUE(terminal.shows("REVIEW AND SAVE")) << terminal.screen();
    ASSERT_TRUE(terminal.shows("37 Br. exam   Y yes")) << terminal.screen();
    terminal.keys("F10");
    ASSERT_TRUE(terminal.shows("The answers of MARY JONES (E-02) are at the end of HDATA."))
        << terminal.screen();
    terminal.keys("3");
    EXPECT_EQ(0, terminal.exitStatus()) << terminal.screen();
    EXPECT_EQ(expectedHdata, readFile(path("HDATA")));
    for (const auto& name : fixtures::directoryEntries(dir_))
        EXPECT_NE(0u, name.find(".HDATA.")) << "a temporary is left: " << name;
}

TEST_F(DataEntryProcess, TheDiskettesEdtDecidesWhichHeightIsRefused) {
    ASSERT_TRUE(layOutDeliveredTables());
    // This office takes heights in shoes of 60 to 80 inches only.
    formats::EdtLimits limits = dataentry_test::deliveredEdt();
    dataentry_test::setLimits(limits, formats::factor::heightInShoes, 60, 80);
    dataentry_test::writeEdt(limits, dir_);

    Terminal terminal(dir_);
    ASSERT_TRUE(terminal.shows("PAGE 1 OF 9")) << terminal.screen();
    terminal.fill({"ANNA", "BELL", "E-04", "2", "1", "30"});
    ASSERT_TRUE(
        terminal.shows(" 2. Height without shoes: feet ........................... "
                       "       4-6"))
        << terminal.screen();
    // 7 feet is too tall for any inches; 4 ft 9 in is 59 inches in shoes for a woman.
    terminal.type("7");
    ASSERT_TRUE(terminal.shows("7 cannot become an allowed answer: EDT: 4, 5 or 6"))
        << terminal.screen();
    terminal.fill({"4", "9"});
    ASSERT_TRUE(
        terminal.shows("4 ft 9 in, 59 in shoes (woman): EDT takes 60-80, VITA1 rejects "
                       "the record"))
        << terminal.screen();
    ASSERT_TRUE(terminal.shows(" 3. Height without shoes: inches ......................... 9"))
        << terminal.screen();
    // 4 ft 10 in is 60 inches in shoes: taken, and the form goes on to the weight.
    terminal.keys("BSpace");
    terminal.fill({"10"});
    ASSERT_TRUE(terminal.shows("Pounds, in indoor clothing without shoes.")) << terminal.screen();
    terminal.fill({"110", "3"});
    terminal.fill({"3", "2", "8000", "80", "3"});
    terminal.fill({"N", "N", "2", "3", "3", "2", "N"});
    terminal.fill({"118", "76", "190"});
    terminal.fill({"1", "1", "1", "2", "3", "3", "3"});
    terminal.fill({"N", "1", "Y", "N", "Y"});
    terminal.fill({"12", "2", "N", "N", "N"});
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("The answers of ANNA BELL (E-04) are at the end of HDATA."))
        << terminal.screen();
    terminal.keys("3");
    EXPECT_EQ(0, terminal.exitStatus()) << terminal.screen();

    // VITA1 with the same EDT appraises the woman saved, and rejects her at 4 ft 9 in.
    const std::string saved = readFile(path("HDATA"));
    EXPECT_NE(std::string::npos, saved.find(",30,4,10,110,")) << saved;
    std::string log = runAppraisal(dir_);
    EXPECT_NE(std::string::npos, log.find("BEGIN APPRAISAL FOR: E-04\n")) << log;
    std::string refused = saved;
    refused.replace(refused.find(",30,4,10,110,"), 13, ",30,4,9,110,");
    log = runAppraisal(dir_, refused);
    EXPECT_NE(std::string::npos, log.find("        NUMBER REJECTED       1\n")) << log;
    EXPECT_NE(std::string::npos,
              readFile(path("LPT1.PRN")).find("*** THE VALUE OF  59 IS INVALID FOR HEIGHT"));
}

TEST_F(DataEntryProcess, SkippedQuestionsAreListedAtTheSaveAndInTheReportAsMissing) {
    ASSERT_TRUE(layOutDeliveredTables());
    Terminal terminal(dir_);
    ASSERT_TRUE(terminal.shows("PAGE 1 OF 9")) << terminal.screen();
    // Skipped: speeding, miles, the seat belt, drinking and driving, the family's heart
    // attacks, exercise, the rectal examination, both blood pressures, friends, weapons and
    // high-crime exposure.
    terminal.fill(manPerson);
    terminal.fill(manBody);
    terminal.fill({"1", "4", "2", "0", "", "", "", ""});
    terminal.fill({"", "N", "", "3", "3", "", "N"});
    terminal.fill({"", "", "210"});
    terminal.fill({"", "1", "1", "2", "3", "", ""});
    terminal.fill(manLast);
    ASSERT_TRUE(terminal.shows("SAVE THIS PERSON")) << terminal.screen();
    terminal.keys("Enter");
    // The seat belt and the friends cannot be left empty: every answer counts there.
    ASSERT_TRUE(
        terminal.shows("Cannot be left empty: an empty answer would count as one, or "
                       "reject the record\n"
                       "16 Seat belt%       28 Friends\n"))
        << terminal.screen();
    ASSERT_TRUE(
        terminal.shows("Left empty: VITA1 lists them as missing answers\n"
                       "14 Speeding         15 Miles/year       17 Drink-drv        "
                       "18 Fam. heart\n"
                       "20 Exercise         23 Rectal           25 Systolic         "
                       "26 Diastolic\n"
                       "33 Weapons          34 High crime\n"))
        << terminal.screen();
    terminal.keys("y");  // no confirmation while some cannot be left empty: back to them
    ASSERT_TRUE(terminal.shows("NOT SAVED: this question cannot be left empty"))
        << terminal.screen();
    EXPECT_FALSE(fs::exists(path("HDATA")));
    ASSERT_TRUE(terminal.shows("Q16: Seat belt worn in a car (percent of the time)"))
        << terminal.screen();
    terminal.type("50");
    terminal.keys("Right");  // to answer 31, then up to 28
    terminal.keys("Up");
    terminal.keys("Up");
    terminal.keys("Up");
    terminal.type("1");
    terminal.keys("F10");
    ASSERT_TRUE(terminal.shows("Y = save with these questions left empty")) << terminal.screen();
    EXPECT_EQ(std::string::npos, terminal.screen().find("Cannot be left empty"));
    terminal.keys("y");
    ASSERT_TRUE(terminal.shows("The answers of PAUL REED (E-03) are at the end of HDATA."))
        << terminal.screen();
    terminal.keys("3");
    EXPECT_EQ(0, terminal.exitStatus()) << terminal.screen();

    // Every question skipped is a missing answer of the report, named in factor order, and no
    // recommendation rests on one; the same man with his answers gets those recommendations.
    const std::string skipped = readFile(path("HDATA"));
    runAppraisal(dir_);
    const std::string printed = readFile(path("LPT1.PRN"));
    EXPECT_NE(std::string::npos,
              printed.find(incompleteNotice +
                           "WEAPONS \r\nHI-CRIME\r\nMILES   \r\nSYSTOLIC\r\nDIASTOL \r\n"
                           "EXERCISE\r\nSPEEDING\r\nDRINKDRV\r\nFAMHEART\r\nRECTAL  \r\n\x0c"))
        << printed;
    runAppraisal(dir_, manAnswered + "\x1a");
    const std::string answered = readFile(path("LPT1.PRN"));
    EXPECT_EQ(std::string::npos, answered.find(incompleteNotice));
    for (const char* name :
         {"SPEEDING", "DRINKDRV", "EXERCISE", "RECTAL  ", "SYSTOLIC", "DIASTOL "}) {
        EXPECT_TRUE(recommends(answered, name)) << name;
        EXPECT_FALSE(recommends(printed, name)) << name;
    }
    EXPECT_TRUE(recommends(printed, "SEATBELT"));  // answered: 50 % of the time
}

TEST_F(DataEntryProcess, WithoutEdtNothingIsSavedUntilItIsBackAndNothingTypedIsLost) {
    ASSERT_TRUE(layOutDeliveredTables());
    fs::rename(path("EDT"), path("EDT.AWAY"));
    Terminal terminal(dir_);
    ASSERT_TRUE(terminal.shows("EDT is missing: answers unchecked, saving waits for it"))
        << terminal.screen();
    terminal.fill(manPerson);
    terminal.fill(manBody);
    terminal.fill(manDriving);
    terminal.fill(manHistory);
    terminal.fill(manPressure);
    terminal.fill(manDailyLife);
    terminal.fill(manLast);
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("NOT SAVED: EDT is missing; put it right and save again"))
        << terminal.screen();
    EXPECT_FALSE(fs::exists(path("HDATA")));
    fs::rename(path("EDT.AWAY"), path("EDT"));
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("The answers of PAUL REED (E-03) are at the end of HDATA."))
        << terminal.screen();
    terminal.keys("3");
    EXPECT_EQ(0, terminal.exitStatus()) << terminal.screen();
    EXPECT_EQ(manAnswered + "\x1a", readFile(path("HDATA")));
}

TEST_F(DataEntryProcess, Vita1TranslatesBothRecordsAndListsTheMissingAnswer) {
    // Small tables in which the blood pressure's upper number has a lower bound that 0 does
    // not meet, so that the man's empty answer is the one missing answer.
    fixtures::TableSet tables = fixtures::neutralTables();
    tables.factorName[10] = "SYSTOLIC";
    for (int sex = 1; sex <= 2; ++sex) {
        tables.edt[10][2][sex] = 70;
        tables.edt[7][1][sex] = 50000;  // miles a year
    }
    tables.write(dir_);
    const std::string log = runAppraisal(dir_, expectedHdata);
    EXPECT_NE(std::string::npos, log.find("TRANSLATE DATA FOR: E-01 ON FORM B\n")) << log;
    EXPECT_NE(std::string::npos, log.find("TRANSLATE DATA FOR: E-02 ON FORM B\n")) << log;
    EXPECT_NE(std::string::npos, log.find("        NUMBER APPRAISED      2\n")) << log;
    const std::string printed = readFile(path("LPT1.PRN"));
    EXPECT_EQ(1u, count(printed, incompleteNotice + "SYSTOLIC\r\n")) << printed;
    EXPECT_EQ(1u, count(printed, incompleteNotice));
}

TEST_F(DataEntryProcess, Vita1WithTheDeliveredTablesListsTheMissingAnswer) {
    ASSERT_TRUE(layOutDeliveredTables());
    const std::string log = runAppraisal(dir_, expectedHdata);
    EXPECT_NE(std::string::npos, log.find("TRANSLATE DATA FOR: E-01 ON FORM B\n")) << log;
    EXPECT_NE(std::string::npos, log.find("TRANSLATE DATA FOR: E-02 ON FORM B\n")) << log;
    EXPECT_NE(std::string::npos, log.find("BEGIN APPRAISAL FOR: E-01\n")) << log;
    EXPECT_NE(std::string::npos, log.find("BEGIN APPRAISAL FOR: E-02\n")) << log;
    const std::string printed = readFile(path("LPT1.PRN"));
    EXPECT_EQ(1u, count(printed, incompleteNotice + "SYSTOLIC\r\n")) << printed;
    EXPECT_EQ(1u, count(printed, incompleteNotice));
}

}  // namespace
