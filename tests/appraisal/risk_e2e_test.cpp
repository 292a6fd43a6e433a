// The whole appraisal program over an answer file with accepted, rejected and abandoned
// records: printer lines, the screen trace and the run summary.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/files.h"
#include "tests/appraisal/run_helpers.h"

namespace {

using fixtures::AnswerLine;

AnswerLine person(const std::string& id, int sexCode, float age) {
    AnswerLine r;
    r.idText = id;
    r.sexCode = sexCode;
    r.answer[1] = age;
    r.answer[2] = 5;     // feet
    r.answer[3] = 8;     // inches: 69 in shoes for a man, 70 for a woman
    r.answer[4] = 150;   // pounds
    r.answer[5] = 3;     // never smoked
    r.answer[16] = 100;  // seat belt always
    return r;
}

TEST(AppraisalRun, AcceptedRejectedAndAbandonedRecords) {
    fixtures::Diskette disk;
    auto set = fixtures::neutralTables();
    set.m1[1] = {0, 1, 3, 0, 0, 0};   // cause 1: drinking, by category
    set.m1[2] = {0, 2, 19, 1, 0, 0};  // cause 2: smoking of men, which has no quitter rule
    set.rm2[1] = {0, 1, 1, 1.5f, 0.5f, 1, 1, 1};
    set.write(".");
    fixtures::writePrintStyle(".", 0, 0, 0, 0);  // no report copies: the printer shows the rest

    AnswerLine drinker = person("OK-1", 1, 40);
    drinker.answer[10] = 1;
    drinker.answer[11] = 10;  // 10 drinks a week: class 3, changed to 4
    AnswerLine child = person("REJ-1", 1, 8);
    AnswerLine quitter = person("ABN-1", 1, 40);
    quitter.answer[5] = 2;
    quitter.answer[6] = 25;
    quitter.answer[9] = 3;  // quit 3 years ago
    AnswerLine woman = person("OK-2", 2, 50);
    woman.answer[5] = 2;
    woman.answer[6] = 25;
    woman.answer[9] = 3;  // the smoking row is for men only
    woman.answer[10] = 3;
    fixtures::writeHdata(".", {drinker, child, quitter, woman});

    console::fileTracker().maxOpenCount = 0;
    auto run = fixtures::runAppraisal();
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("VITAIN1.EXE", run.console->startedProgram());
    EXPECT_LE(console::fileTracker().maxOpenCount, 4);
    EXPECT_EQ(0, console::fileTracker().openCount);

    EXPECT_EQ(
        std::string("\0\0\0\r\n", 5) +
            "\r\n*** THE VALUE OF  8 IS INVALID FOR FACTOR2 \r\n\x0c\r\n"
            "\r\n         *** ERROR; REC.NO. 3 . SMOKING IS NOT EFFECT DISEASE  2 . ROW  2  OF "
            "M1 TABLE.\r\n",
        run.console->printerBytes());

    const auto& lines = run.console->transcript();
    auto first = std::find(lines.begin(), lines.end(), "LOAD TITLES");
    ASSERT_NE(lines.end(), first);
    const std::vector<std::string> trace(first + 1, lines.end());
    const std::vector<std::string> expected = {
        "TRANSLATE DATA FOR: OK-1 ON FORM B",
        "CHECK INPUT DATA FOR ERRORS",
        "BEGIN APPRAISAL FOR: OK-1",
        " 11",
        "OTHER FACTORS",
        " 1  3  1.5",
        "SMOKING APPRAISAL",
        "OTHER FACTORS",
        " 2  19  1",
        "TOP 12 COMPUTATION",
        "TOTAL RISK FACTOR =  1.022727",  // (150 + 11 x 100 + 1000) / 2200
        " 11",
        "OTHER FACTORS",
        " 1  3  .5",
        "SMOKING APPRAISAL",
        "OTHER FACTORS",
        " 2  19  1",
        "TOP 12 COMPUTATION",
        "TOTAL RISK FACTOR =  .9772727",  // (50 + 11 x 100 + 1000) / 2200
        "TRANSLATE DATA FOR: REJ-1 ON FORM B",
        "CHECK INPUT DATA FOR ERRORS",
        "TRANSLATE DATA FOR: ABN-1 ON FORM B",
        "CHECK INPUT DATA FOR ERRORS",
        "BEGIN APPRAISAL FOR: ABN-1",
        " 11",
        "SMOKING APPRAISAL",
        "TRANSLATE DATA FOR: OK-2 ON FORM B",
        "CHECK INPUT DATA FOR ERRORS",
        "BEGIN APPRAISAL FOR: OK-2",
        " 11",
        "OTHER FACTORS",
        " 1  3  1",
        "TOP 12 COMPUTATION",
        "TOTAL RISK FACTOR =  1",
        " 11",
        "OTHER FACTORS",
        " 1  3  1",
        "TOP 12 COMPUTATION",
        "TOTAL RISK FACTOR =  1",
        "",
        "       VIVORA PROGRAM 1983",
        "",
        "",
        "        SUMMARY OF RUN 12-20-2026",
        "",
        "        NUMBER INPUT          3",
        "        NUMBER APPRAISED      2",
        "        NUMBER REJECTED       1",
        "",
    };
    EXPECT_EQ(expected, trace);
}

}  // namespace
