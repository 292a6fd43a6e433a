// The row walk over m1, the category lookup, the folding rule, the twelve leading causes and
// the risk age.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "appraisal/risk.h"
#include "appraisal/tables.h"
#include "console/basic_number.h"
#include "tests/appraisal/risk_fixture.h"

namespace {

using namespace appraisal;
using fixtures::RiskBench;
using Row = std::array<std::int16_t, 6>;

Row m1Row(int cause, int factorNo, int sex = 0, int ageLimit = 0, int ageKind = 0) {
    return {0,
            std::int16_t(cause),
            std::int16_t(factorNo),
            std::int16_t(sex),
            std::int16_t(ageLimit),
            std::int16_t(ageKind)};
}

// Runs one pass's row walk and returns whether it completed.
bool walk(RiskBench& b) {
    PassFiles files;
    return evaluateRows(b.host, b.s(), files);
}

TEST(RowWalk, AgeKindsAtTheirLimits) {
    struct Case {
        float age;
        int kind;
        bool applies;
    } cases[] = {
        {49, 1, true},    {49, 2, true},  {49, 3, true},  {50, 1, false}, {50, 2, false},
        {50, 3, true},    {44, 1, true},  {44, 2, false}, {44, 3, false}, {45, 2, true},
        {54.9f, 3, true}, {40, 0, false},  // a limit with kind 0 is a table error
    };
    for (const auto& c : cases) {
        RiskBench b;
        b.setLeadingCauses({3});
        b.set.m1[1] = m1Row(3, 4, 0, 9, c.kind);
        b.set.rm2[1][2] = 1.5f;
        b.writeTables();
        b.factor(f::age) = c.age;
        b.factor(4) = 2;
        const bool completed = walk(b);
        const bool evaluated = b.s().accumulators.factorCount[3] == 1;
        if (c.kind == 0) {
            EXPECT_FALSE(completed) << c.age;
            continue;
        }
        EXPECT_TRUE(completed) << c.age << " kind " << c.kind;
        EXPECT_EQ(c.applies, evaluated) << c.age << " kind " << c.kind;
        EXPECT_EQ(c.applies ? 1.5f : 0.0f, b.s().accumulators.aboveOneSum[3]) << c.age;
    }
}

TEST(RowWalk, RowsThatDoNotApplyAreSkippedSilently) {
    RiskBench b;
    // Ranks 13 and 14 (causes 20 and 21) never match.
    b.setLeadingCauses({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 20, 21});
    b.set.m1[1] = m1Row(3, 4);             // evaluated
    b.set.m1[2] = m1Row(3, 5);             // factor 5 is 0
    b.set.m1[3] = m1Row(3, 7);             // miles method, factor 0
    b.set.m1[4] = m1Row(3, 10);            // blood pressure, factor 0
    b.set.m1[5] = m1Row(30, 4);            // cause not among the twelve
    b.set.m1[6] = m1Row(20, 4);            // rank 13
    b.set.m1[7] = m1Row(21, 4);            // rank 14
    b.set.m1[8] = m1Row(4, 4, 2);          // women only
    b.set.m1[9] = m1Row(5, 4, 1);          // men only: evaluated
    b.set.m1[10] = m1Row(6, 5, 0, 8, 4);   // bad kind, but factor 5 is 0
    b.set.m1[11] = m1Row(40, 4, 0, 8, 9);  // bad kind, but the cause is not leading
    b.set.m1[12] = m1Row(6, 4, 2, 8, 9);   // bad kind, but for women
    b.writeTables();
    b.factor(4) = 1;
    b.factor(f::milesPerYear) = 0;
    EXPECT_TRUE(walk(b));
    const auto& acc = b.s().accumulators;
    EXPECT_EQ(1, acc.factorCount[3]);
    EXPECT_EQ(1, acc.factorCount[5]);
    for (int c : {4, 6, 20, 21, 30, 40})
        EXPECT_EQ(0, acc.factorCount[c]) << c;
    EXPECT_EQ("", b.printer());
    const std::vector<std::string> trace = {" 11", "OTHER FACTORS", " 3  4  1", "OTHER FACTORS",
                                            " 5  4  1"};
    EXPECT_EQ(trace, b.screen());
}

TEST(RowWalk, ABadAgeKindThatIsReachedAbandonsThePerson) {
    RiskBench b;
    b.setLeadingCauses({12});
    b.set.m1[39] = m1Row(12, 3);
    b.set.m1[40] = m1Row(12, 3, 0, 9, 4);
    b.set.m1[41] = m1Row(12, 3);
    b.writeTables();
    b.factor(3) = 2;
    EXPECT_FALSE(appraisePerson(*b.console, b.s()));
    EXPECT_EQ(
        "\r\n         *** ERROR; REC.NO. 7 . AGE DEPEND. AND NOT 1,2 OR 3 FOR DISEASE  12 . "
        "ROW 40  OF M1 TABLE.\r\n",
        b.printer());
    // Row 41 was never reached; nothing is counted; every file is closed.
    EXPECT_EQ(1, b.s().accumulators.factorCount[12]);
    EXPECT_EQ(0, b.s().run.appraisedCount);
    EXPECT_EQ(0, console::fileTracker().openCount);
    const std::vector<std::string> files = {"open RM2",     "open RWTTAB",  "open RTOP12",
                                            "close RTOP12", "close RWTTAB", "close RM2"};
    EXPECT_EQ(files, b.fileEvents);
}

TEST(RowWalk, CategoryLookupTraceAndFolding) {
    RiskBench b;
    b.setLeadingCauses({12, 13});
    b.set.m1[1] = m1Row(12, 3);
    b.set.m1[2] = m1Row(12, 4);
    b.set.m1[3] = m1Row(12, 5);
    b.set.m1[4] = m1Row(13, 4);
    b.set.rm2[1] = {0, 9, 9, 2.0f, 9, 9, 9, 9};  // factor 3 = 3 reads field 3
    b.set.rm2[2] = {0, 1.5f, 9, 9, 9, 9, 9, 9};
    b.set.rm2[3] = {0, 9, 9, 9, 9, 9, 9, 0.5f};  // factor 5 = 6.5 rounds to 7
    b.set.rm2[4] = {0, 1.0f, 9, 9, 9, 9, 9, 9};  // exactly 1 goes into the product
    b.writeTables();
    b.factor(3) = 3;
    b.factor(4) = 1;
    b.factor(5) = 6.5f;
    EXPECT_TRUE(walk(b));
    const auto& acc = b.s().accumulators;
    EXPECT_EQ(3.5f, acc.aboveOneSum[12]);
    EXPECT_EQ(2, acc.aboveOneCount[12]);
    EXPECT_EQ(0.5f, acc.atMostOneProduct[12]);
    EXPECT_EQ(0.0f, acc.aboveOneSum[13]);
    EXPECT_EQ(1.0f, acc.atMostOneProduct[13]);
    EXPECT_EQ(3, acc.factorCount[12]);
    EXPECT_EQ(3, acc.causeFactor[1][12]);
    EXPECT_EQ(4, acc.causeFactor[2][12]);
    EXPECT_EQ(5, acc.causeFactor[3][12]);
    EXPECT_EQ(2.0f, b.s().appraisal.partialRisk[3][12]);
    EXPECT_EQ(0.5f, b.s().appraisal.partialRisk[5][12]);
    const std::vector<std::string> trace = {" 11",           "OTHER FACTORS", " 12  3  2",
                                            "OTHER FACTORS", " 12  4  1.5",   "OTHER FACTORS",
                                            " 12  5  .5",    "OTHER FACTORS", " 13  4  1"};
    EXPECT_EQ(trace, b.screen());
}

// The rows a walk visits are kept for the persons that share them: every change of m1, the
// sex, the age class or the leading causes is seen at the next walk, and a return to an
// earlier person gives that person's rows again.
TEST(RowWalk, TheRowsVisitedFollowM1SexAgeAndLeadingCauses) {
    RiskBench b;
    // The other ten ranks hold causes no row is for.
    b.setLeadingCauses({3, 5, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49});
    b.set.m1[1] = m1Row(3, 4);
    b.set.m1[2] = m1Row(3, 4, 2);        // women only
    b.set.m1[3] = m1Row(5, 4, 0, 9, 3);  // age class 9 and above
    b.set.m1[4] = m1Row(6, 4);
    b.writeTables();
    b.factor(4) = 1;
    struct Step {
        const char* what;
        std::function<void()> change;
        std::array<int, 3> counts;  // rows listed under causes 3, 5 and 6
    };
    const Step steps[] = {
        {"a man of 40", [] {}, {1, 0, 0}},
        {"a woman", [&] { b.s().person.sexCode = 2; }, {2, 0, 0}},
        {"a woman of 45", [&] { b.factor(f::age) = 45; }, {2, 1, 0}},
        {"the man of 40 again",
         [&] {
             b.s().person.sexCode = 1;
             b.factor(f::age) = 40;
         },
         {1, 0, 0}},
        {"row 4 of m1 now for cause 5", [&] { b.s().tables.m1[4].cause = 5; }, {1, 1, 0}},
        {"the leading causes 5 and 6",
         [&] {
             b.set.m1[4] = m1Row(5, 4);
             b.setLeadingCauses({5, 6, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49});
             b.writeTables();
         },
         {0, 1, 0}},
        {"row 4 of m1 back to cause 6", [&] { b.s().tables.m1[4].cause = 6; }, {0, 0, 1}},
    };
    for (const Step& step : steps) {
        step.change();
        ASSERT_TRUE(walk(b)) << step.what;
        const auto& acc = b.s().accumulators;
        EXPECT_EQ(step.counts,
                  (std::array<int, 3>{acc.factorCount[3], acc.factorCount[5], acc.factorCount[6]}))
            << step.what;
    }
}

// The number lines of the lookups are kept by row and category: a line shown again after its
// RM2 field, its cause or its factor changed must be the fresh one, in every round.
TEST(RowWalk, KeptLookupLinesFollowEveryChangeOfWhatTheyShow) {
    RiskBench b;
    b.setLeadingCauses({12, 13});
    const float values[] = {2,     1.5f,   0.5f,  -0.0f, 0,     1e-7f,      123456.7f,
                            1e20f, -3.25f, 99.5f, 1.0f,  7e30f, 0.1234567f, -1e-20f};
    const float factorValues[] = {3, 1, 7, 0.4f, 9, 6.5f, 2, 4, 5};
    // Each table written puts other values in the seven categories of the row.
    for (std::size_t w = 0; w < 4; ++w) {
        for (std::size_t k = 1; k <= 7; ++k)
            b.set.rm2[1][k] = values[(w * 5 + k) % std::size(values)];
        b.writeTables();
        for (const int cause : {12, 13, 12}) {
            b.s().tables.m1[1] = {std::int16_t(cause), 3, 0, 0, 0};
            for (const float x : factorValues) {
                b.factor(3) = x;
                ASSERT_TRUE(walk(b));
                const float v = b.set.rm2[1][std::size_t(categoryIndex(x))];
                std::string line = console::freeForm(float(cause)) + console::freeForm(3.0f) +
                                   console::freeForm(v);
                line.erase(line.find_last_not_of(' ') + 1);
                EXPECT_EQ(line, b.screen().back()) << v << " at " << x << " table " << w;
            }
        }
    }
}

// Trace numbers: the whole numbers the trace keeps written, and every other number, read as
// the free form writes them.
TEST(TraceLines, NumbersAreTheirFreeForms) {
    RiskBench b;
    std::vector<float> numbers = {-0.0f,
                                  -1,
                                  255.5f,
                                  256,
                                  257,
                                  1e9f,
                                  -255,
                                  0.5f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::denorm_min()};
    for (int i = 0; i <= 300; ++i)
        numbers.push_back(float(i));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const float n = numbers[i];
        const float middle = float(i % 7);
        writeTraceLine(b.host, "X", {n, middle, n});
        const std::string line =
            "X" + console::freeForm(n) + console::freeForm(middle) + console::freeForm(n);
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), b.screen().back()) << n;
    }
    writeTraceLine(b.host, "TEXT ALONE", {});
    EXPECT_EQ("TEXT ALONE", b.screen().back());
}

TEST(RowWalk, FoldingRule) {
    PassAccumulators acc;
    acc.atMostOneProduct[9] = 1;
    for (float v : {2.0f, 1.5f, 0.5f})
        foldPartialRisk(acc, 9, v);
    EXPECT_EQ(2.0f, (acc.aboveOneSum[9] - float(acc.aboveOneCount[9])) + acc.atMostOneProduct[9]);
    acc.atMostOneProduct[8] = 1;
    foldPartialRisk(acc, 8, 0.5f);
    foldPartialRisk(acc, 8, 0.8f);
    EXPECT_EQ(0.0f, acc.aboveOneSum[8]);
    EXPECT_EQ(0, acc.aboveOneCount[8]);
    EXPECT_FLOAT_EQ(0.4f, acc.atMostOneProduct[8]);
}

TEST(RowWalk, MultiplierPairsAreListedButNotFolded) {
    RiskBench b;
    b.setLeadingCauses({5, 10});
    b.set.m1[2] = m1Row(5, 27);
    b.set.m1[20] = m1Row(10, 35);
    b.set.rm2[2] = {0, 2.8f, 0.93f, 0.65f, 1, 1, 1, 1};
    b.set.rm2[20] = {0, 1.07f, 0.98f, 0.89f, 0.76f, 0.71f, 0.62f, 1.78f};
    b.writeTables();
    b.factor(27) = 1;
    b.factor(35) = 7;
    EXPECT_TRUE(walk(b));
    const auto& acc = b.s().accumulators;
    for (int c : {5, 10}) {
        EXPECT_EQ(0.0f, acc.aboveOneSum[c]);
        EXPECT_EQ(0, acc.aboveOneCount[c]);
        EXPECT_EQ(1.0f, acc.atMostOneProduct[c]);
        EXPECT_EQ(1, acc.factorCount[c]);
    }
    EXPECT_EQ(27, acc.causeFactor[1][5]);
    EXPECT_EQ(35, acc.causeFactor[1][10]);
    EXPECT_EQ(2.8f, b.s().appraisal.partialRisk[27][5]);
    EXPECT_EQ(1.78f, b.s().appraisal.partialRisk[35][10]);
}

// Values the tables as shaped cannot hold: each is handled in one named place.
TEST(RowWalk, ValuesBeyondTheTables) {
    RiskBench b;
    b.setLeadingCauses({12, 13, 14, 60, 0});
    b.set.m1[1] = m1Row(12, 3);   // category 0.4 rounds to 0: taken as 1
    b.set.m1[2] = m1Row(13, 4);   // category 9: taken as 7
    b.set.m1[3] = m1Row(60, 4);   // cause beyond 52, although RTOP12 lists it
    b.set.m1[4] = m1Row(12, 45);  // factor beyond 38
    b.set.m1[5] = m1Row(-3, 4);
    b.set.rm2[1] = {0, 1.25f, 9, 9, 9, 9, 9, 9};
    b.set.rm2[2] = {0, 9, 9, 9, 9, 9, 9, 0.5f};
    b.writeTables();
    b.factor(3) = 0.4f;
    b.factor(4) = 9;
    PassFiles files;
    ASSERT_TRUE(evaluateRows(b.host, b.s(), files));
    const auto& acc = b.s().accumulators;
    EXPECT_EQ(1.25f, acc.aboveOneSum[12]);
    EXPECT_EQ(1, acc.factorCount[12]);
    EXPECT_EQ(0.5f, acc.atMostOneProduct[13]);
    EXPECT_EQ(1, acc.factorCount[13]);
    EXPECT_EQ(0, acc.factorCount[14]);
    // Cause numbers without accumulators (60, or the 0 of an empty record) count as average.
    computeLeadingCauses(b.host, b.s(), files);
    EXPECT_EQ(1.0f, b.s().passResult.passTotalRisk[4]);
    EXPECT_EQ(1.0f, b.s().passResult.passTotalRisk[5]);
    EXPECT_EQ(1.25f, b.s().passResult.passTotalRisk[1]);
}

TEST(RowWalk, RowsBeyondTheTenthStillActButAreNotListed) {
    RiskBench b;
    b.setLeadingCauses({14});
    const int factors[] = {3, 4, 5, 6, 8, 9, 12, 13, 17, 18, 21, 22};
    for (int i = 0; i < 12; ++i) {
        b.set.m1[std::size_t(i + 1)] = m1Row(14, factors[i]);
        b.set.rm2[std::size_t(i + 1)] = {0, 1.5f, 1, 1, 1, 1, 1, 1};
    }
    b.writeTables();
    for (int n : factors)
        b.factor(n) = 1;
    EXPECT_TRUE(walk(b));
    const auto& acc = b.s().accumulators;
    EXPECT_EQ(10, acc.factorCount[14]);
    EXPECT_EQ(18, acc.causeFactor[10][14]);
    EXPECT_EQ(12, acc.aboveOneCount[14]);
    EXPECT_EQ(18.0f, acc.aboveOneSum[14]);
    EXPECT_EQ(1.5f, b.s().appraisal.partialRisk[22][14]);
}

TEST(CategoryIndex, NearestCategoryWithinSeven) {
    struct Case {
        float value;
        int k;
    } cases[] = {{1, 1}, {1.5f, 2}, {2.49f, 2}, {7, 7},    {7.4f, 7},
                 {8, 7}, {0.4f, 1}, {-2, 1},    {6.5f, 7}, {3.5f, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.k, categoryIndex(c.value)) << c.value;
    EXPECT_EQ(1, categoryIndex(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(7, categoryIndex(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(1, categoryIndex(-std::numeric_limits<float>::infinity()));
    // The floats on both sides of every half: the halves go up, their neighbours below down.
    for (int half = 0; half <= 8; ++half) {
        const float at = float(half) + 0.5f;
        const float below = std::nextafter(at, 0.0f), above = std::nextafter(at, 10.0f);
        EXPECT_EQ(std::clamp(half, 1, 7), categoryIndex(below)) << below;
        EXPECT_EQ(std::clamp(half + 1, 1, 7), categoryIndex(at)) << at;
        EXPECT_EQ(std::clamp(half + 1, 1, 7), categoryIndex(above)) << above;
    }
}

TEST(LeadingCauses, TotalRisksChancesFlagsAndMultipliers) {
    RiskBench b;
    b.setLeadingCauses({51, 5, 10, 4, 12, 13, 14, 15, 16, 17, 18, 19});
    b.set.dyingChance[31] = {0,   200, 100, 100, 100, 100, 100,  100,
                             100, 100, 100, 100, 100, 900, 12345};
    b.set.m1[1] = m1Row(51, 4);
    b.set.m1[2] = m1Row(5, 27);
    b.set.m1[3] = m1Row(4, 3);
    b.set.m1[4] = m1Row(4, 4);
    b.set.m1[5] = m1Row(4, 5);
    b.set.m1[20] = m1Row(30, 35);  // not a leading cause: the multiplier still applies
    b.set.rm2[1] = {0, 0.5f, 1, 1, 1, 1, 1, 1};
    b.set.rm2[2] = {0, 1, 1.5f, 1, 1, 1, 1, 1};
    b.set.rm2[3] = {0, 2.0f, 1, 1, 1, 1, 1, 1};
    b.set.rm2[4] = {0, 1.5f, 1, 1, 1, 1, 1, 1};
    b.set.rm2[5] = {0, 0.5f, 1, 1, 1, 1, 1, 1};
    b.set.rm2[20] = {0, 1, 1, 1, 1, 1, 1, 2.0f};
    b.writeTables();
    b.factor(4) = 1;
    b.factor(3) = 1;
    b.factor(5) = 1;
    b.factor(27) = 2;
    b.factor(35) = 7;
    PassFiles files;
    ASSERT_TRUE(evaluateRows(b.host, b.s(), files));
    computeLeadingCauses(b.host, b.s(), files);
    const auto& r = b.s().passResult;
    EXPECT_EQ(1, r.suicideFlag);
    EXPECT_EQ(0, r.homicideFlag);
    EXPECT_EQ(0.5f, r.passTotalRisk[1]);
    EXPECT_EQ(1.5f, r.passTotalRisk[2]);  // multiplier of RM2 record 2, field 2
    EXPECT_EQ(2.0f, r.passTotalRisk[3]);  // record 20, field 7
    EXPECT_EQ(2.0f, r.passTotalRisk[4]);  // (3.5 - 2) + 0.5
    EXPECT_EQ(1.0f, r.passTotalRisk[5]);  // no rows
    EXPECT_EQ(1.0f, r.passTotalRisk[13]);
    EXPECT_EQ(100.0f, r.passChance[1]);
    EXPECT_EQ(200.0f, r.passChance[4]);
    EXPECT_EQ(100.0f, r.passChance[5]);
    EXPECT_EQ(900.0f, r.passChance[13]);
    EXPECT_EQ(2200.0f, r.passAverage[14]);  // d14 of the record is read and not used
    // 100 + 150 + 200 + 200 + 8 x 100 + 900
    EXPECT_EQ(2350.0f, r.passChance[14]);
    EXPECT_FLOAT_EQ(2350.0f / 2200.0f, r.totalRiskFactor);
    EXPECT_EQ(r.totalRiskFactor, r.passTotalRisk[14]);
    // Neutral AGETAB: 1000 at 10, 100 more each year; 2350 lies halfway from 23 to 24.
    EXPECT_FLOAT_EQ(23.5f, r.riskAge);
    const auto lines = b.screen();
    EXPECT_EQ("TOP 12 COMPUTATION", lines[lines.size() - 2]);
    EXPECT_EQ("TOTAL RISK FACTOR =  1.068182", lines.back());
}

TEST(LeadingCauses, AnAveragePersonHasTheAverageChances) {
    RiskBench b;
    b.setLeadingCauses({52, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    b.writeTables();
    PassFiles files;
    ASSERT_TRUE(evaluateRows(b.host, b.s(), files));
    computeLeadingCauses(b.host, b.s(), files);
    const auto& r = b.s().passResult;
    for (int j = 1; j <= 13; ++j)
        EXPECT_EQ(r.passAverage[j], r.passChance[j]) << j;
    EXPECT_EQ(1.0f, r.totalRiskFactor);
    EXPECT_EQ(1, r.homicideFlag);
    EXPECT_EQ(0, r.suicideFlag);
    EXPECT_EQ(22.0f, r.riskAge);  // AGETAB holds 2200 at 22
    EXPECT_EQ("TOTAL RISK FACTOR =  1", b.screen().back());
}

// The tables as filled in place (searched age by age) and with ageReached derived (halved).
std::array<Tables, 2> searchedBothWays(const Tables& filled) {
    std::array<Tables, 2> both{filled, filled};
    deriveAgeReached(both[1]);
    return both;
}

TEST(RiskAge, SearchAndInterpolation) {
    Tables filled;
    for (int a = 5; a <= 79; ++a)
        filled.ageTab[a][2] = float(1000 + (a - 10) * 100);
    filled.ageTab[15][2] = 3000;  // not increasing: the first age that reaches the total counts
    struct Case {
        float total;
        float age;
    } cases[] = {
        {1000, 10},                     // exact hit at the first age searched
        {1050, 10.5f},                  // between 10 and 11
        {950, 9.5f},                    // below age 10: the row of age 9
        {700, 7},                       // further below: an age below 9
        {1300, 13},                     // exact hit
        {1450, 14.03125f},              // 14 + (1450 - 1400) / (3000 - 1400)
        {2500, 14.6875f},               // 14 + 1100 / 1600, although 25 holds 2500
        {7900, 79},        {7901, 80},  // beyond the table
        {1e9f, 80},
    };
    for (const Tables& t : searchedBothWays(filled)) {
        SCOPED_TRACE(t.ageReachedDerived ? "derived" : "filled in place");
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ(c.age, riskAgeFor(t, c.total, 2)) << c.total;
        EXPECT_EQ(13.0f, riskAgeFor(t, 1300, 2.4f));  // the group is rounded
    }
}

// Whichever age first reaches the total, at any place of the search, in a column that rises
// and one whose values rise and fall; a total no age reaches gives the age beyond the table.
TEST(RiskAge, TheFirstAgeReachedAnywhereInTheTable) {
    Tables filled;
    for (int a = 5; a <= 79; ++a) {
        filled.ageTab[a][1] = float(a * 10);
        filled.ageTab[a][3] = float(a % 7 * 100 + a);  // up and down, every age a different figure
    }
    for (const Tables& t : searchedBothWays(filled)) {
        SCOPED_TRACE(t.ageReachedDerived ? "derived" : "filled in place");
        for (int hit = 10; hit <= 79; ++hit) {
            EXPECT_EQ(float(hit), riskAgeFor(t, float(hit * 10), 1)) << hit;
            EXPECT_FLOAT_EQ(float(hit) - 0.5f, riskAgeFor(t, float(hit * 10 - 5), 1)) << hit;
            const float total = t.ageTab[hit][3];
            int first = 10;
            while (!(t.ageTab[first][3] >= total))
                ++first;
            const float below = t.ageTab[first - 1][3];
            const float expected =
                t.ageTab[first][3] == total
                    ? float(first)
                    : float(first - 1) + (total - below) / (t.ageTab[first][3] - below);
            EXPECT_EQ(expected, riskAgeFor(t, total, 3)) << hit;
        }
        EXPECT_EQ(80.0f, riskAgeFor(t, 791, 1));
        EXPECT_EQ(80.0f, riskAgeFor(t, std::numeric_limits<float>::quiet_NaN(), 1));
    }
}

// Figures no total reaches (NaN) and infinite ones, at the first ages and later: both searches
// find the same first age reached, for every total of the column and those between.
TEST(RiskAge, NaNAndInfiniteFiguresAreFoundAsAgeByAge) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    Tables filled;
    for (int a = 5; a <= 79; ++a)
        filled.ageTab[a][4] = float(a * 10);
    for (int a : {10, 11, 30, 31, 55})
        filled.ageTab[a][4] = nan;
    filled.ageTab[12][4] = -inf;
    filled.ageTab[60][4] = inf;
    const auto both = searchedBothWays(filled);
    std::vector<float> totals{-inf, inf, nan, 0, 1e30f};
    for (int a = 5; a <= 79; ++a) {
        totals.push_back(filled.ageTab[a][4]);
        totals.push_back(float(a * 10 - 5));
    }
    for (const float total : totals) {
        const float byAge = riskAgeFor(both[0], total, 4), halved = riskAgeFor(both[1], total, 4);
        EXPECT_TRUE(byAge == halved || (std::isnan(byAge) && std::isnan(halved)))
            << total << ": " << byAge << " " << halved;
    }
    EXPECT_EQ(59.0f, riskAgeFor(both[1], 1e30f, 4));  // reached at 60, placed at 59 + 0
    EXPECT_EQ(12.0f, riskAgeFor(both[1], -inf, 4));
    EXPECT_EQ(60.0f, riskAgeFor(both[1], inf, 4));
}

// The appraised partial risks are the whole table as it stood after pass 1, whichever cells
// were written since the last copy: a few, more than the list of written cells holds, and a
// few again after that.
TEST(PartialRisks, TheAppraisedOnesAreTheWholeTableAtTheCopy) {
    auto a = std::make_unique<Appraisal>();
    int written = 0;
    const auto writeCells = [&](int count) {
        for (int i = 0; i < count; ++i, ++written) {
            const int factorNo = 1 + written * 7 % factorCount;
            const int cause = 1 + written * 11 % causeCount;
            setPartialRisk(*a, factorNo, cause, 0.25f * float(written + 1));
        }
    };
    for (const int count : {3, 200, 5000, 0, 1, 1100, 40}) {
        writeCells(count);
        keepAppraisedPartialRisks(*a);
        ASSERT_EQ(a->partialRisk, a->appraisedPartialRisk) << count;
        writeCells(17);  // pass 2 writes after the copy; its values are kept next time
        ASSERT_NE(a->partialRisk, a->appraisedPartialRisk) << count;
    }
}

// The appraised pass writes both tables at once: between the copies, whatever mix of its writes
// and the other pass's writes (to the same cells or others, past the list's room or not), the
// copy gives the whole table, and a later write outside the pass is not taken before the copy.
TEST(PartialRisks, WritesOfTheAppraisedPassNeedNoCopy) {
    auto a = std::make_unique<Appraisal>();
    int written = 0;
    const auto writeCells = [&](int count, bool appraisedPass, int stride) {
        a->inAppraisedPass = appraisedPass;
        for (int i = 0; i < count; ++i, ++written) {
            const int factorNo = 1 + written * stride % factorCount;
            const int cause = 1 + written * 11 % causeCount;
            setPartialRisk(*a, factorNo, cause, 0.5f * float(written + 1));
        }
        a->inAppraisedPass = false;
    };
    const struct {
        int before, inPass, stride;
    } cases[] = {{0, 30, 7}, {40, 40, 7}, {40, 40, 13}, {1100, 20, 7}, {3, 2000, 5}, {17, 0, 7}};
    for (const auto& c : cases) {
        writeCells(c.before, false, c.stride);  // the other pass of the person before
        writeCells(c.inPass, true, c.stride);
        keepAppraisedPartialRisks(*a);
        ASSERT_EQ(a->partialRisk, a->appraisedPartialRisk) << c.before << " " << c.inPass;
        const auto kept = a->appraisedPartialRisk;
        writeCells(9, false, 3);
        ASSERT_EQ(kept, a->appraisedPartialRisk) << c.before << " " << c.inPass;
    }
}

// Outside the appraised pass a write of the bits the appraised table holds is not noted; every
// other write is, so that keeping the appraised values makes the tables equal bit for bit.
TEST(PartialRisks, OnlyWritesThatDifferFromTheAppraisedValueAreNoted) {
    auto a = std::make_unique<Appraisal>();
    a->inAppraisedPass = true;
    setPartialRisk(*a, 3, 5, 1.5f);
    a->inAppraisedPass = false;
    struct Write {
        int factorNo, cause;
        float value;
    };
    const struct {
        const char* what;
        std::vector<Write> writes;
        int noted;
    } cases[] = {
        {"the appraised value again", {{3, 5, 1.5f}}, 0},
        {"an unwritten cell as it stands", {{4, 6, 0.0f}}, 0},
        {"changed, then back", {{3, 5, 2.0f}, {3, 5, 1.5f}}, 1},
        {"a zero of the other sign", {{4, 6, -0.0f}}, 1},
        {"not a number", {{3, 5, std::numeric_limits<float>::quiet_NaN()}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Write& w : c.writes)
            setPartialRisk(*a, w.factorNo, w.cause, w.value);
        EXPECT_EQ(c.noted, a->changedCellCount);
        keepAppraisedPartialRisks(*a);
        EXPECT_EQ(0, std::memcmp(&a->partialRisk, &a->appraisedPartialRisk, sizeof a->partialRisk));
        a->inAppraisedPass = true;
        setPartialRisk(*a, 3, 5, 1.5f);
        setPartialRisk(*a, 4, 6, 0.0f);
        a->inAppraisedPass = false;
    }
}

}  // namespace
