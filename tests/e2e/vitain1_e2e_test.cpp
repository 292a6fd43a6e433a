// VITAIN1.EXE as a process: two persons entered in a real 80x25 terminal under tmux, the HDATA
// it writes, and VITA1.EXE reading that HDATA; without a terminal it ends at once.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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
    // Types each text, pressing ENTER after the ones marked with a trailing '|'.
    void fill(const std::vector<std::string>& answers) {
        for (const auto& a : answers) {
            if (!a.empty() && a.back() == '|') {
                if (a.size() > 1) type(a.substr(0, a.size() - 1));
                keys("Enter");
            } else {
                type(a);
            }
        }
    }
};

class DataEntryProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("vitain1-e2e");
        fs::copy_file(VITAIN1_PROGRAM, path("VITAIN1.EXE"));
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs VITA1.EXE without a terminal in a directory holding the HDATA entered here and the
    // data-entry program, which it starts at its end; returns VITA1's screen log.
    std::string runAppraisal(const std::string& directory) {
        fs::copy_file(VITA1_PROGRAM, directory + "/VITA1.EXE");
        fixtures::writeFile(directory + "/HDATA", expectedHdata);
        fixtures::writePrintStyle(directory, 0, 0, 0, 1);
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
    Terminal terminal(dir_);
    ASSERT_TRUE(terminal.shows("PAGE 1 OF 9")) << terminal.screen();
    // The man: never smoked (the smoking amounts are skipped), the women's page skipped.
    terminal.fill({"JOHN|", "SMITH|", "E-01|", "1", "1"});
    ASSERT_TRUE(terminal.shows("AGE, HEIGHT, WEIGHT, SMOKING")) << terminal.screen();
    terminal.fill({"45|", "5", "10|", "180|", "3"});
    ASSERT_TRUE(terminal.shows("ALCOHOL AND DRIVING")) << terminal.screen();
    terminal.fill({"1", "4|", "2|", "0|", "2", "12000|", "50|", "3"});
    terminal.fill({"2", "1", "2", "3", "3", "2", "2"});
    ASSERT_TRUE(terminal.shows("BLOOD PRESSURE AND CHOLESTEROL")) << terminal.screen();
    terminal.fill({"|", "80|", "210|"});  // the upper number left empty
    terminal.fill({"1", "1", "1", "2", "3", "3", "3"});
    ASSERT_TRUE(terminal.shows("SCHOOL, SLEEP, INFORMATION")) << terminal.screen();
    // A refused key says why on row 25 and changes nothing.
    terminal.type("x");
    ASSERT_TRUE(terminal.shows("Only digits can be typed here: 0 to 30")) << terminal.screen();
    terminal.fill({"12|", "2", "2", "2", "2"});
    ASSERT_TRUE(terminal.shows("SAVE THIS PERSON")) << terminal.screen();
    ASSERT_TRUE(terminal.shows("25 Systolic                40 School years  12"))
        << terminal.screen();
    terminal.keys("Enter");
    ASSERT_TRUE(terminal.shows("The answers of JOHN SMITH (E-01) are at the end of HDATA."))
        << terminal.screen();
    EXPECT_EQ(expectedHdata.substr(0, expectedHdata.find("\"MARY\"")) + "\x1a",
              readFile(path("HDATA")));

    // The woman: a smoker, never drinks, the women's questions asked; saved with F10.
    terminal.keys("1");
    ASSERT_TRUE(terminal.shows("New person")) << terminal.screen();
    terminal.fill({"MARY|", "JONES|", "E-02|", "2", "2"});
    terminal.fill({"38|", "5", "4|", "130|", "1", "15|"});
    ASSERT_TRUE(terminal.shows("ALCOHOL AND DRIVING")) << terminal.screen();
    terminal.fill({"3", "3", "8000|", "100|", "4"});
    terminal.fill({"2", "1", "3", "3", "3", "3", "2"});
    terminal.fill({"112|", "72|", "180|"});
    terminal.fill({"1", "1", "1", "2", "3", "3", "3"});
    ASSERT_TRUE(terminal.shows("WOMEN ONLY")) << terminal.screen();
    terminal.fill({"2", "1", "2", "2", "1"});
    terminal.fill({"14|", "2", "2", "2", "2"});
    ASSERT_TRUE(terminal.shows("REVIEW AND SAVE")) << terminal.screen();
    terminal.keys("F10");
    ASSERT_TRUE(terminal.shows("The answers of MARY JONES (E-02) are at the end of HDATA."))
        << terminal.screen();
    terminal.keys("3");
    EXPECT_EQ(0, terminal.exitStatus()) << terminal.screen();
    EXPECT_EQ(expectedHdata, readFile(path("HDATA")));
    for (const auto& name : fixtures::directoryEntries(dir_))
        EXPECT_NE(0u, name.find(".HDATA.")) << "a temporary is left: " << name;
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
    const std::string log = runAppraisal(dir_);
    EXPECT_NE(std::string::npos, log.find("TRANSLATE DATA FOR: E-01 ON FORM B\n")) << log;
    EXPECT_NE(std::string::npos, log.find("TRANSLATE DATA FOR: E-02 ON FORM B\n")) << log;
    EXPECT_NE(std::string::npos, log.find("        NUMBER APPRAISED      2\n")) << log;
    const std::string printed = readFile(path("LPT1.PRN"));
    EXPECT_EQ(1u, count(printed, incompleteNotice + "SYSTOLIC\r\n")) << printed;
    EXPECT_EQ(1u, count(printed, incompleteNotice));
}

TEST_F(DataEntryProcess, Vita1WithTheDeliveredTablesListsTheMissingAnswer) {
    ASSERT_EQ(0, shell(shellQuoted(MKTABLES_PROGRAM) + " " + shellQuoted(DATA_DIRECTORY) + " " +
                       shellQuoted(dir_) + " > " + shellQuoted(path("mktables.log")) + " 2>&1"))
        << readFile(path("mktables.log"));
    const std::string log = runAppraisal(dir_);
    EXPECT_NE(std::string::npos, log.find("TRANSLATE DATA FOR: E-01 ON FORM B\n")) << log;
    EXPECT_NE(std::string::npos, log.find("TRANSLATE DATA FOR: E-02 ON FORM B\n")) << log;
    EXPECT_NE(std::string::npos, log.find("BEGIN APPRAISAL FOR: E-01\n")) << log;
    EXPECT_NE(std::string::npos, log.find("BEGIN APPRAISAL FOR: E-02\n")) << log;
    const std::string printed = readFile(path("LPT1.PRN"));
    EXPECT_EQ(1u, count(printed, incompleteNotice + "SYSTOLIC\r\n")) << printed;
    EXPECT_EQ(1u, count(printed, incompleteNotice));
}

}  // namespace
