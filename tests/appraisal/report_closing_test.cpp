// The closing notes: END line, credits and caution, the incomplete-analysis notice, the form
// feed that ends the copy.
#include <gtest/gtest.h>

#include "tests/appraisal/report_fixture.h"

namespace {

using fixtures::fixturePerson;
using fixtures::ReportBench;
using fixtures::Row;

// Prints the closing notes to an in-memory printer and compares the bytes exactly, line ends and
// form feed included. The helper uses a fresh bench and fresh report files for each call, so no
// output carries over between tests. The last test instead prints the recommendations first, as
// that leaves files open for the closing notes to close.
std::string closingNotes(const appraisal::Storage& s) {
    ReportBench bench;
    appraisal::ReportFiles files;
    appraisal::printClosingNotes(*bench.console, s, files);
    return bench.console->printerBytes();
}

// The part common to both expected outputs. The credits come from the program's own table, so only
// their place and order are tested, while the caution is spelled out in full.
const std::string creditsAndCaution =
    Row().at(44, "********************* END *********************").str() + "\r\n" + "\r\n" +
    Row().at(7, std::string(appraisal::creditLines[0])).str() + "\r\n" +
    Row().at(7, std::string(appraisal::creditLines[1])).str() + "\r\n" +
    Row().at(7, std::string(appraisal::creditLines[2])).str() + "\r\n" +
    Row().at(7, std::string(appraisal::creditLines[3])).str() + "\r\n" +
    "      NOTE:  VIVORA IS STILL IN ITS EARLY STAGES OF DEVELOPMENT.  ITS MAIN VALUE IS ITS "
    "POTENTIAL FOR SHOWING THE\r\n"
    "        RELATIVE HEALTH RISKS ASSOCIATED WITH THE LIFESTYLE OF A PARTICULAR INDIVIDUAL.  "
    "SINCE IT IS A DEVELOPMENTAL PROGRAM, IT\r\n"
    "        SHOULD BE INTERPRETED BY A QUALIFIED HEALTH PROFESSIONAL.\r\n";

TEST(ClosingNotes, WithoutBlankedFactorsTheCautionIsFollowedByTheFormFeed) {
    auto person = fixturePerson();
    EXPECT_EQ(creditsAndCaution + "\x0c\r\n", closingNotes(*person));
}

TEST(ClosingNotes, BlankedFactorsAreListedInTheirOrderAtColumnOne) {
    auto person = fixturePerson();
    auto& checks = person->checks;
    // The count decides how many names are printed, starting from index 1; the fourth entry lies
    // beyond it.
    checks.missingCount = 3;
    checks.missingFactorName[1] = "FACTOR3 ";
    checks.missingFactorName[2] = "FACTOR12";
    checks.missingFactorName[3] = "FACTOR27";
    checks.missingFactorName[4] = "STALE   ";  // left from an earlier record, not printed
    EXPECT_EQ(creditsAndCaution +
                  " --PLEASE NOTE-- THE ABOVE ANALYSIS IS INCOMPLETE DUE TO MISSING ANSWERS TO "
                  "CERTAIN QUESTIONS.\r\n" +
                  Row().at(18, "THESE QUESTIONS CONCERN THE FOLLOWING CONDITIONS:").str() +
                  "\r\n"
                  "FACTOR3 \r\n"
                  "FACTOR12\r\n"
                  "FACTOR27\r\n"
                  "\x0c\r\n",
              closingNotes(*person));
}

TEST(ClosingNotes, TheCopyEndsWithTheReportFilesClosed) {
    ReportBench bench;
    auto person = fixturePerson();
    // Both calls must get the same object: the first opens the three files through it and the
    // second closes them.
    appraisal::ReportFiles files;
    appraisal::printRecommendations(*bench.console, *person, files);
    EXPECT_EQ(3, console::fileTracker().openCount);
    appraisal::printClosingNotes(*bench.console, *person, files);
    EXPECT_EQ(0, console::fileTracker().openCount);
    // Closing also has to clear the pointer, not just lower the open count.
    EXPECT_EQ(nullptr, files.rrskfct);
}

}  // namespace
