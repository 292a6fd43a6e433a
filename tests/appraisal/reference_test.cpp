// The default table set of data/ and its sample answer file, appraised record by record and
// compared with the figures of an independent re-computation (rounded as it lists them).
#include <gtest/gtest.h>

#include <cmath>

#include "appraisal/answers.h"
#include "appraisal/risk.h"
#include "appraisal/tables.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"
#include "tools/checks.h"
#include "tools/tables.h"

namespace {

using namespace appraisal;

// Rebuilds the table files from their sources, loads them back and appraises the whole sample
// answer file once, before the first test of the suite. Each record read leaves one Outcome in a
// static list, in file order, and all printer output is kept as one string. The tests only read
// these two results: the first compares the leading twenty records with the reference list by
// position, the second takes the last five, which must be rejected, and the printed lines.
constexpr int quitting = -1;  // the smoking recommendation: no values listed

// One recommended change of a factor, from the appraised value to the achievable one. An entry
// such as {20} leaves both values at -1, so it matches only a recommendation that was stored
// without values.
struct Change {
    int factorNo;
    int from = quitting, to = quitting;
};

// The changes are compared position by position, so their order is part of the expectation.
struct Expected {
    const char* id;
    float appraisedAge, achievableAge, totalRiskFactor;
    int percentOverweight;
    std::vector<Change> changes;
};

// Must stay in the order of the answer file, as entry i is compared with outcome i. For HD-02,
// {18, 2, 6} says that factor 18 goes from 2 to 6.
const std::vector<Expected> reference = {
    {"HD-01", 21.1f, 21.1f, 0.70f, -5, {}},
    {"HD-02", 27.4f, 11.7f, 1.20f, -6, {{18, 2, 6}, {3, 3, 4}, {17, 1, 2}, {8, 1, 4}}},
    {"HD-03",
     39.4f,
     31.8f,
     2.57f,
     2,
     {{18, 1, 5}, {20}, {3, 2, 4}, {17, 2, 3}, {8, 1, 4}, {6, 1, 4}}},
    {"HD-04", 17.8f, 16.8f, 0.92f, 0, {{20}, {38, 1, 2}, {35, 1, 6}, {17, 2, 3}, {8, 3, 4}}},
    {"HD-05",
     54.2f,
     47.4f,
     2.05f,
     22,
     {{20},
      {10, 165, 140},
      {11, 95, 88},
      {3, 3, 4},
      {15, 192, 163},
      {13, 1, 2},
      {17, 2, 3},
      {8, 3, 4},
      {27, 2, 3}}},
    {"HD-06",
     52.2f,
     51.7f,
     1.01f,
     10,
     {{38, 3, 4}, {15, 140, 128}, {17, 2, 3}, {8, 3, 4}, {27, 2, 3}}},
    {"HD-07",
     71.1f,
     63.7f,
     1.81f,
     50,
     {{10, 170, 140},
      {11, 100, 88},
      {15, 230, 172},
      {13, 1, 2},
      {17, 2, 3},
      {8, 3, 4},
      {27, 2, 3}}},
    {"HD-08",
     80.0f,
     80.0f,
     2.51f,
     30,
     {{10, 150, 140},
      {11, 92, 88},
      {35, 3, 6},
      {15, 160, 129},
      {13, 1, 2},
      {17, 2, 3},
      {8, 3, 4},
      {27, 2, 3}}},
    {"HD-09", 66.4f, 65.7f, 0.96f, -2, {{20}, {10, 150, 140}, {17, 2, 3}, {27, 2, 3}}},
    {"HD-10",
     55.0f,
     49.6f,
     1.00f,
     10,
     {{18, 1, 5}, {20}, {3, 1, 6}, {15, 164, 149}, {17, 2, 3}, {8, 3, 4}, {27, 2, 3}}},
    {"HD-11", 32.4f, 31.8f, 0.64f, -16, {{20}, {27, 2, 3}}},
    {"HD-12",
     34.0f,
     32.1f,
     0.92f,
     20,
     {{20}, {3, 3, 4}, {15, 163, 140}, {13, 1, 2}, {17, 2, 3}, {8, 2, 4}}},
    {"HD-13", 71.9f, 69.1f, 0.85f, 3, {{10, 180, 140}, {11, 90, 88}}},
    {"HD-14",
     80.0f,
     80.0f,
     1.73f,
     26,
     {{10, 160, 140}, {11, 90, 88}, {15, 150, 124}, {17, 2, 3}, {27, 2, 3}}},
    {"HD-15", 29.2f, 26.7f, 0.78f, 5, {{20}, {15, 170, 162}, {17, 2, 3}, {8, 3, 4}}},
    {"HD-16",
     45.9f,
     42.8f,
     1.17f,
     50,
     {{10, 145, 140}, {11, 90, 88}, {15, 191, 143}, {13, 1, 2}, {17, 2, 3}, {8, 3, 4}, {27, 2, 3}}},
    {"HD-17", 12.7f, 12.6f, 0.74f, -6, {{17, 2, 3}, {8, 1, 4}}},
    {"HD-18", 10.1f, 10.1f, 0.67f, -9, {{38, 3, 4}}},
    {"HD-19",
     61.8f,
     61.3f,
     1.13f,
     6,
     {{10, 142, 140}, {11, 90, 88}, {3, 3, 4}, {15, 172, 162}, {17, 2, 3}, {8, 3, 4}}},
    {"HD-20",
     51.7f,
     48.3f,
     1.26f,
     19,
     {{10, 165, 140}, {11, 95, 88}, {35, 2, 6}, {15, 157, 135}, {27, 2, 3}}},
};

// What is kept of one record. A rejected record has only its id set and accepted false; the
// figures stay zero and the lists empty.
struct Outcome {
    std::string id;
    bool accepted = false;
    float appraisedAge = 0, achievableAge = 0, totalRiskFactor = 0;
    int percentOverweight = 0;
    std::vector<Change> changes;
    std::vector<std::string> missing;
};

class DefaultTables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Declared first and so destroyed last, after the console, the storage and the answer
        // file.
        fixtures::Diskette disk;
        tabletools::Problems problems;
        auto set = tabletools::readSources(VIVORA_DATA_DIR, problems);
        ASSERT_TRUE(set.has_value());
        tabletools::checkTableSet(*set, problems);
        // The same list collects the problems of reading and of checking, so one from either step
        // stops the setup before a table file is written.
        ASSERT_TRUE(problems.empty());
        tabletools::writeTableFiles(*set, ".");

        auto console = fixtures::testConsole("VITA1.EXE");
        // The widest line expected below takes 87 columns, 30 blanks and 57 characters, and has to
        // stay on one line.
        console->printer().setWidth(132);
        // One storage serves all records, so the results of each must be copied out before the
        // next is read.
        auto s = std::make_unique<Storage>();
        loadSequentialTables(*console, s->tables);
        console::SequentialFile hdata(std::string(VIVORA_DATA_DIR) + "/HDATA");
        // Blanks left after the last record must not be read as a further record.
        while (!hdata.atEnd() && !hdata.atEndIgnoringBlanks()) {
            readAnswerRecord(*console, hdata, s->answers);
            translateAnswers(*console, s->answers, s->person, s->run);
            Outcome o;
            o.id = s->answers.idText;
            o.accepted = checkRecord(*console, s->person, s->checks, s->run);
            if (o.accepted) {
                ASSERT_TRUE(appraisePerson(*console, *s)) << o.id;
                const auto& a = s->appraisal;
                o.appraisedAge = a.appraisedAge;
                o.achievableAge = a.achievableAge;
                o.totalRiskFactor = a.appraisedTotalRisk[14];
                // The cast drops the fraction, toward zero: 22.9 gives 22 and -5.7 gives -5. The
                // change values below are rounded to the nearest whole number instead.
                o.percentOverweight = int(a.percentOverweight);
                // Recommendations are stored from index 1, so the count itself is the last valid
                // index.
                for (int i = 1; i <= a.recommendationCount; ++i) {
                    const int n = int(a.recommendedFactor[i]);
                    if (n == f::yearsSinceQuitting) {
                        o.changes.push_back({n});
                    } else {
                        // After the appraisal person.factor holds the recommended value, while
                        // appraisedValue keeps the one the person was appraised with.
                        o.changes.push_back({n, int(std::lround(a.appraisedValue[n])),
                                             int(std::lround(s->person.factor[n]))});
                    }
                }
                for (int i = 1; i <= s->checks.missingCount; ++i)
                    o.missing.push_back(s->checks.missingFactorName[i]);
            }
            // Rejected records are added too, which keeps the index equal to the position in the
            // file.
            outcomes().push_back(o);
        }
        // Copied once after the loop, because the console ends with this function and the bytes
        // cover all records.
        printer() = console->printerBytes();
    }
    // Static, since each test runs on a fixture object of its own and could not see members filled
    // during the suite setup.
    static std::vector<Outcome>& outcomes() {
        static std::vector<Outcome> all;
        return all;
    }
    static std::string& printer() {
        static std::string bytes;
        return bytes;
    }
};

TEST_F(DefaultTables, AppraisedAndAchievableFiguresOfTheSamplePersons) {
    // Twenty reference persons and five rejected records; a wrong count ends the test before
    // anything is indexed.
    ASSERT_EQ(25u, outcomes().size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const Expected& e = reference[i];
        const Outcome& o = outcomes()[i];
        ASSERT_EQ(e.id, o.id);
        ASSERT_TRUE(o.accepted) << e.id;
        // The reference lists ages to a tenth and the total risk factor to a hundredth.
        EXPECT_NEAR(e.appraisedAge, o.appraisedAge, 0.0501) << e.id;
        EXPECT_NEAR(e.achievableAge, o.achievableAge, 0.0501) << e.id;
        // Half of the last listed digit plus a little for float error: 1.20 accepts about 1.19499
        // to 1.20501.
        EXPECT_NEAR(e.totalRiskFactor, o.totalRiskFactor, 0.00501) << e.id;
        EXPECT_EQ(e.percentOverweight, o.percentOverweight) << e.id;
        // Ends the test on a different length, so the loop below cannot run past the shorter list.
        ASSERT_EQ(e.changes.size(), o.changes.size()) << e.id;
        for (std::size_t k = 0; k < e.changes.size(); ++k) {
            EXPECT_EQ(e.changes[k].factorNo, o.changes[k].factorNo) << e.id << " change " << k;
            EXPECT_EQ(e.changes[k].from, o.changes[k].from) << e.id << " change " << k;
            EXPECT_EQ(e.changes[k].to, o.changes[k].to) << e.id << " change " << k;
        }
        EXPECT_LE(o.achievableAge, o.appraisedAge) << e.id;
    }
    // Index 14 is HD-15. The whole list is compared, so a second missing name would fail, and the
    // name keeps its padding to eight characters.
    EXPECT_EQ(std::vector<std::string>{"LUNGS   "}, outcomes()[14].missing);
}

TEST_F(DefaultTables, TheRejectedSamplesAndTheirPrinterLines) {
    for (std::size_t i = 20; i < 25; ++i)
        EXPECT_FALSE(outcomes()[i].accepted) << outcomes()[i].id;
    const std::string blanks(30, ' ');
    // One message for each rejected record in file order, the first being the block for age 80.
    // The comparison is exact, so accepted records must print nothing here.
    const std::string expected = "\r\n\r\n" + blanks + "YOUR ACTUAL AGE WAS INDICATED AS 80 .\r\n" +
                                 blanks + "THE COMPUTER HAS BEEN PROGRAMMED TO APPRAISE THE\r\n" +
                                 blanks + "RISKS OF PEOPLE WITHIN THE AGES OF 10 THRU 75.\r\n" +
                                 blanks +
                                 "OUR BEST WISHES FOR MANY ADDITIONAL YEARS OF GOOD HEALTH.\r\n"
                                 "\r\n*** THE VALUE OF  8 IS INVALID FOR AGE     \r\n"
                                 "\r\n*** THE VALUE OF  3 IS INVALID FOR RACE-SEX\r\n"
                                 "\r\n*** THE VALUE OF  1500 IS INVALID FOR WEIGHT  \r\n"
                                 "\r\n*** THE VALUE OF  0 IS INVALID FOR SMOKING \r\n";
    EXPECT_EQ(expected, printer());
}

}  // namespace
