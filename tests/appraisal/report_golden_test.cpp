// One complete report of a fixture person, from a whole run of the program, byte for byte
// against the golden file that was read line by line against the layouts.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/appraisal/run_helpers.h"

namespace {

using fixtures::AnswerLine;

// The neutral tables with a few rows that bring every kind of report line: on cause 6 a
// smoking, a pressure and a text line; weight alone on cause 26; a text and a miles line on
// cause 21; a text, a miles and a text line on cause 7; single text lines on causes 3 and 10;
// no line for causes 5, 8 (its factor is blanked), 9 and 11; homicide and suicide among the
// twelve.
fixtures::TableSet goldenTables() {
    auto t = fixtures::neutralTables();
    const std::array<std::int16_t, 13> causes = {0, 6, 26, 21, 5, 10, 3, 7, 8, 9, 11, 51, 52};
    for (auto& record : t.topCause)
        std::copy(causes.begin() + 1, causes.end(), record.begin() + 1);
    const std::vector<std::array<std::int16_t, 2>> rows = {
        {6, 19}, {6, 10},  {6, 12}, {26, 15}, {21, 3}, {21, 7},
        {3, 8},  {10, 13}, {7, 4},  {7, 7},   {7, 22}, {8, 26},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        t.m1[r + 1] = {0, rows[r][0], rows[r][1], 0, 0, 0};
        for (int k = 1; k <= 7; ++k)
            t.rm2[r + 1][std::size_t(k)] = 0.6f + 0.2f * float(k);
    }
    t.rm2[1] = {0, 2.4f, 2.0f, 1.6f, 1.3f, 1.2f, 1.1f, 1.0f};  // smoking on cause 6
    for (int j = 1; j <= 10; ++j) {
        for (int k = 1; k <= 6; ++k) {
            t.sysTab[j][k] = {0, 0.6f + 0.3f * float(k), 0.3f};
            t.diaTab[j][k] = {0, 0.6f + 0.3f * float(k), 0.3f};
        }
    }
    for (int r = 11; r <= 86; ++r)
        t.owTab[r][1] = 1.0f + 0.02f * float(r - 11);
    t.causeTitle[6] = "CANCER OF THE TRACHEA, BRONCHUS AND LUNG";  // 40 characters
    for (int s = 1; s <= 2; ++s) {
        t.edt[7][1][s] = 50000;
        t.edt[26][1][s] = 3, t.edt[26][2][s] = 1;
    }
    return t;
}

// A white man of 52, 5 feet 9, 190 lbs (27 % over), who smokes 25 a day, drinks 30 a week,
// has a pressure of 150/95 and gives an answer out of range for factor 26.
AnswerLine goldenPerson() {
    AnswerLine r;
    r.nameText1 = "ADAMS";
    r.nameText2 = "JOHN Q.";
    r.idText = "GOLD-01";
    r.sexCode = 1;
    r.raceCode = 1;
    auto& a = r.answer;
    a[1] = 52, a[2] = 5, a[3] = 9, a[4] = 190;
    a[5] = 1, a[6] = 25;                // smoking class 2
    a[10] = 1, a[11] = 20, a[12] = 10;  // drinking class 2
    a[14] = 3, a[15] = 15000, a[16] = 10, a[17] = 3, a[18] = 1, a[19] = 2, a[20] = 1;
    a[21] = 9;  // factor 26, out of its range: blanked
    a[22] = 2, a[23] = 1, a[24] = 2, a[25] = 150, a[26] = 95, a[27] = 250;
    a[28] = 2, a[29] = 3, a[30] = 3, a[31] = 1, a[32] = 2, a[41] = 4;  // 37 points
    a[33] = 2, a[34] = 1;
    return r;
}

TEST(ReportGolden, CompleteReportOfTheFixturePerson) {
    fixtures::Diskette disk;
    goldenTables().write(".");
    fixtures::writeHdata(".", {goldenPerson()});
    fixtures::writePrintStyle(".", 0, 0, 0, 1);
    auto run = fixtures::runAppraisal();
    ASSERT_EQ(0, run.status);
    const std::string golden =
        fixtures::readFile(std::string(VIVORA_GOLDEN_DIR) + "/report_fixture_person.prn");
    const std::string printed = run.console->printerBytes();
    if (printed != golden) {
        // Kept beside the test binary for a diff; the golden file is never rewritten by a test.
        fixtures::writeFile(std::string(VIVORA_TEST_OUTPUT_DIR) + "/report_fixture_person.prn",
                            printed);
    }
    EXPECT_EQ(golden, printed);
}

}  // namespace
