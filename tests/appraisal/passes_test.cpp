// The change rules between the passes, and one person followed through both passes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "appraisal/memory_tables.h"
#include "appraisal/risk.h"
#include "tests/appraisal/risk_fixture.h"

namespace {

using namespace appraisal;

// A person on whom no change rule fires: every factor a rule looks at holds a value next to
// the one that would fire it.
std::unique_ptr<Storage> untouchedPerson() {
    auto s = std::make_unique<Storage>();
    auto& factor = s->person.factor;
    factor[f::age] = 40;
    factor[18] = 3;
    factor[f::smokingClass] = 7;
    factor[f::yearsSinceQuitting] = 0;
    factor[f::systolicPressure] = 140;
    factor[f::diastolicPressure] = 88;
    factor[f::drinkingClass] = 4;
    factor[38] = 2;
    factor[35] = 4;
    factor[f::weight] = 154.5f;
    factor[f::frameSize] = 2;
    factor[13] = 3;
    factor[17] = 3;
    factor[8] = 4;
    factor[27] = 3;
    factor[f::pointsClass] = 2;
    s->conditions.owRow = 14;  // 3 percent over
    s->conditions.desirableWeight = {0, 140, 150, 160};
    return s;
}

struct RuleCase {
    const char* what;
    std::function<void(Storage&)> change;
    std::vector<float> recommended;
    int factorNo;  // a factor to look at afterwards (0: none)
    float newValue;
};

TEST(ChangeRules, EachRuleFiresOnItsValuesOnly) {
    auto set = [](int n, float v) { return [=](Storage& s) { s.person.factor[n] = v; }; };
    // Weight, with factor 13 = 1 showing whether rule 9 was tested.
    auto percentOver = [](int percent, float weight) {
        return [=](Storage& s) {
            s.conditions.owRow = std::int16_t(percent + 11);
            s.person.factor[f::weight] = weight;
            s.person.factor[13] = 1;
        };
    };
    const RuleCase cases[] = {
        {"nothing", [](Storage&) {}, {}, 0, 0},
        {"drink-driving 1", set(18, 1), {18}, 18, 5},
        {"drink-driving 2", set(18, 2), {18}, 18, 6},
        {"drink-driving 5 stays", set(18, 5), {}, 18, 5},
        {"smoker", set(f::smokingClass, 1), {20}, 20, 1},
        {"smoker class 6", set(f::smokingClass, 6), {20}, 20, 1},
        {"no smoking class", set(f::smokingClass, 0), {}, 20, 0},
        {"recent quitter",
         [](Storage& s) {
             s.person.factor[f::smokingClass] = 2;
             s.person.factor[f::yearsSinceQuitting] = 3;
         },
         {},
         20,
         3},
        {"systolic 150", set(f::systolicPressure, 150), {10}, 10, 140},
        {"systolic 140.5", set(f::systolicPressure, 140.5f), {10}, 10, 140},
        {"diastolic 95", set(f::diastolicPressure, 95), {11}, 11, 88},
        {"drinking 1", set(f::drinkingClass, 1), {3}, 3, 6},
        {"drinking 2", set(f::drinkingClass, 2), {3}, 3, 4},
        {"drinking 3", set(f::drinkingClass, 3), {3}, 3, 4},
        {"drinking 5", set(f::drinkingClass, 5), {}, 3, 5},
        {"drinking 0", set(f::drinkingClass, 0), {}, 3, 0},
        {"factor 38 of 1", set(38, 1), {38}, 38, 2},
        {"factor 38 of 3", set(38, 3), {38}, 38, 4},
        {"factor 38 of 0", set(38, 0), {}, 38, 0},
        {"factor 35 of 1", set(35, 1), {35}, 35, 6},
        {"factor 35 of 3", set(35, 3), {35}, 35, 6},
        {"factor 35 of 0", set(35, 0), {}, 35, 0},
        {"factor 35 of 7", set(35, 7), {}, 35, 7},
        {"3 percent over", percentOver(3, 154.5f), {13}, 15, 154.5f},
        {"4 percent over", percentOver(4, 156), {15}, 15, 150},
        {"15 percent over", percentOver(15, 172.5f), {15}, 15, 150},
        // 196 - 56 x 0.8499999 = 148.4000056, held as 148.400009 (0.85 would give 148.399994)
        {"40 percent over",
         [](Storage& s) {
             s.conditions.owRow = 51;
             s.conditions.desirableWeight[2] = 140;
             s.person.factor[f::weight] = 196;
             s.person.factor[13] = 1;
         },
         {15, 13},
         15,
         148.400009f},
        // 174 - 24 x 0.8499999 = 153.6000024, held as 153.600006
        {"16 percent over", percentOver(16, 174), {15, 13}, 15, 153.600006f},
        {"41 percent over", percentOver(41, 211.5f), {15, 13}, 15, 165.375f},  // 211.5 - 46.125
        {"under the desirable weight", percentOver(-5, 142.5f), {13}, 15, 142.5f},
        {"exercise 1", set(13, 1), {13}, 13, 2},
        {"exercise 2", set(13, 2), {}, 13, 2},
        {"speeding 1", set(17, 1), {17}, 17, 2},
        {"speeding 2", set(17, 2), {17}, 17, 3},
        {"seat belt 1", set(8, 1), {8}, 8, 4},
        {"seat belt 3", set(8, 3), {8}, 8, 4},
        {"seat belt 0", set(8, 0), {}, 8, 0},
        {"rectal 2 at 40", set(27, 2), {27}, 27, 3},
        {"rectal 2 at 39",
         [](Storage& s) {
             s.person.factor[27] = 2;
             s.person.factor[f::age] = 39;
         },
         {},
         27,
         2},
        {"rectal 1", set(27, 1), {}, 27, 1},
        {"points class 1", set(f::pointsClass, 1), {6}, 6, 4},
        {"points class 3", set(f::pointsClass, 3), {}, 6, 3},
    };
    for (const auto& c : cases) {
        auto s = untouchedPerson();
        c.change(*s);
        applyChangeRules(*s);
        const auto& a = s->appraisal;
        std::vector<float> recommended(a.recommendedFactor.begin() + 1,
                                       a.recommendedFactor.begin() + 1 + a.recommendationCount);
        EXPECT_EQ(c.recommended, recommended) << c.what;
        if (c.factorNo != 0) {
            EXPECT_EQ(c.newValue, s->person.factor[c.factorNo]) << c.what;
        }
        EXPECT_EQ(float(s->conditions.owRow - 11), a.percentOverweight) << c.what;
    }
}

TEST(ChangeRules, AllThirteenInTheirOrder) {
    auto s = untouchedPerson();
    auto& factor = s->person.factor;
    factor[18] = 1;
    factor[f::smokingClass] = 3;
    factor[f::systolicPressure] = 150;
    factor[f::diastolicPressure] = 95;
    factor[f::drinkingClass] = 1;
    factor[38] = 3;
    factor[35] = 2;
    factor[f::weight] = 180;
    s->conditions.owRow = 31;  // 20 percent over
    factor[13] = 1;
    factor[17] = 1;
    factor[8] = 2;
    factor[27] = 2;
    factor[f::pointsClass] = 1;
    applyChangeRules(*s);
    const std::vector<float> order = {18, 20, 10, 11, 3, 38, 35, 15, 13, 17, 8, 27, 6};
    const auto& a = s->appraisal;
    ASSERT_EQ(13, a.recommendationCount);
    EXPECT_EQ(order, std::vector<float>(a.recommendedFactor.begin() + 1,
                                        a.recommendedFactor.begin() + 14));
    EXPECT_EQ(20.0f, a.percentOverweight);
    EXPECT_EQ(154.5f, factor[f::weight]);  // 180 - 30 x 0.8499999
    // A second person starts the list afresh.
    auto t = untouchedPerson();
    t->appraisal = s->appraisal;
    t->person.factor[13] = 3;
    applyChangeRules(*t);
    EXPECT_EQ(0, t->appraisal.recommendationCount);
}

// One person through both passes, with every figure worked out by hand from the tables below.
//
// A white man of 40 (ageBy5 8, ageClass 8, blood-pressure column 4), 69 inches in shoes (RWTTAB
// record 12: 140, 150, 160 pounds), 180 pounds: (180 - 150) x 100 / 150 = 20 percent over, OWTAB
// row 31. Smoking class 2, not quit; drinking class 3; exercise 1; factor 27 = 2; systolic 150,
// diastolic 95; 20,000 miles a year.
//
// Rows: 1 cause 33 smoking, 2 cause 5 factor 27, 3 cause 26 blood pressure, 4 cause 26 weight,
// 5 cause 21 drinking, 6 cause 25 exercise, 7 cause 38 miles.
//
// Pass 1
//   row 1: category 2 of RM2 record 1 = 1.75                     cause 33: sum 1.75, count 1
//   row 2: the multiplier pair: category 2 of record 2 = 1.5, listed, not folded
//   row 3: systolic class 3 (150 / 10 = 15), top 160: 2 - 1 x (160 - 150) / 20 = 1.5;
//          diastolic class 4, top 100: 1.75 - .75 x (100 - 95) / 6 = 1.125; both above 1:
//          cause 26: sum (0 + 1.125) + 1.5 = 2.625, count 2
//   row 4: OWTAB[31][1] = 1.5                                     cause 26: sum 4.125, count 3
//   row 5: category 3 of record 5 = 1.5                           cause 21: sum 1.5, count 1
//   row 6: category 1 of record 6 = 1.25                          cause 25: sum 1.25, count 1
//   row 7: 20000 / 10000 = 2                                      cause 38: sum 2, count 1
//   total risks: 26: (4.125 - 3) + 1 = 2.125; 33: 1.75; 21: 1.5; 25: 1.25; 38: 2;
//                5: 1 x 1.5 (record 2, field 2) = 1.5; the six other causes 1.
//   chances (100 each on average, 800 for all other causes): 212.5 + 175 + 150 + 125 + 200
//     + 150 + 6 x 100 + 800 = 2412.5 against an average of 2000: total risk factor 1.20625.
//   risk age: AGETAB holds 1000 + 100 x (age - 10); 2500 at 25 is the first to reach 2412.5:
//     24 + (2412.5 - 2400) / 100 = 24.125.
//
// Change rules: 2 (smoking: one year since quitting), 3 (systolic 140), 4 (diastolic 88),
//   5 (drinking 3 becomes 4), 8 (20 percent: 180 - 30 x 0.8499999 = 154.500003, held as 154.5),
//   9 (exercise 2), 12 (factor 27 becomes 3).
//
// Pass 2: weight set-up (154.5 - 150) x 100 / 150 = 3 percent, OWTAB row 14.
//   row 1: a quitter of one year, cause 33: 1                     cause 33: product 1
//   row 2: category 3 of record 2 = .5
//   row 3: systolic 140 is class 3: 2 - 1 x 20 / 20 = 1, mean with 1.5: 1.25;
//          diastolic 88 is class 3, top 94: 1 - .5 x 6 / 6 = .5, mean with 1.125: .8125;
//          only the systolic one acts: cause 26: sum 1.25, count 1
//   row 4: OWTAB[14][1] = 1.25                                    cause 26: sum 2.5, count 2
//   row 5: category 4 = .75; row 6: category 2 = 1; row 7: 2.
//   total risks: 26: 1.5; 33: 1; 21: .75; 25: 1; 38: 2; 5: .5 (record 2, field 3).
//   chances: 150 + 100 + 75 + 100 + 200 + 50 + 600 + 800 = 2075: total risk factor 1.0375;
//     risk age: 2100 at 21 is the first to reach it: 20 + 75 / 100 = 20.75.
class HandWorkedPerson : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& t = b.set;
        b.setLeadingCauses({26, 33, 21, 25, 38, 5, 1, 2, 3, 4, 6, 7});
        b.set.dyingChance[31][13] = 800;
        t.m1[1] = {0, 33, 19, 0, 0, 0};
        t.m1[2] = {0, 5, 27, 0, 0, 0};
        t.m1[3] = {0, 26, 10, 0, 0, 0};
        t.m1[4] = {0, 26, 15, 0, 0, 0};
        t.m1[5] = {0, 21, 3, 0, 0, 0};
        t.m1[6] = {0, 25, 13, 0, 0, 0};
        t.m1[7] = {0, 38, 7, 0, 0, 0};
        t.rm2[1] = {0, 1, 1.75f, 1, 1, 1, 1, 1};
        t.rm2[2] = {0, 1, 1.5f, 0.5f, 1, 1, 1, 1};
        t.rm2[5] = {0, 1, 1, 1.5f, 0.75f, 1, 1, 1};
        t.rm2[6] = {0, 1.25f, 1, 1, 1, 1, 1, 1};
        t.sysTab[4][3] = {0, 2, 1};
        t.sysTab[4][6] = {0, 3, 0};
        t.diaTab[4][3] = {0, 1, 0.5f};
        t.diaTab[4][4] = {0, 1.75f, 0.75f};
        t.diaTab[4][6] = {0, 3, 0};
        t.owTab[31][1] = 1.5f;
        t.owTab[14][1] = 1.25f;
        b.writeTables();
        b.factor(f::weight) = 180;
        b.factor(f::smokingClass) = 2;
        b.factor(f::drinkingClass) = 3;
        b.factor(13) = 1;
        b.factor(27) = 2;
        b.factor(f::systolicPressure) = 150;
        b.factor(f::diastolicPressure) = 95;
        b.factor(f::milesPerYear) = 20000;
        b.s().run.appraisedCount = 3;
    }
    fixtures::RiskBench b;
};

TEST_F(HandWorkedPerson, BothPassesGiveTheWorkedFigures) {
    ASSERT_TRUE(appraisePerson(*b.console, b.s()));
    const auto& a = b.s().appraisal;
    const std::vector<float> appraisedRisk = {0, 2.125f, 1.75f, 1.5f, 1.25f, 2, 1.5f,    1,
                                              1, 1,      1,     1,    1,     1, 1.20625f};
    const std::vector<float> appraisedChance = {0,   212.5f, 175, 150, 125, 200, 150,    100,
                                                100, 100,    100, 100, 100, 800, 2412.5f};
    const std::vector<float> achievableRisk = {0, 1.5f, 1, 0.75f, 1, 2, 0.5f, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<float> achievableChance = {0,   150, 100, 75,  100, 200, 50,
                                                 100, 100, 100, 100, 100, 100, 800};
    for (int j = 1; j <= 14; ++j) {
        EXPECT_FLOAT_EQ(appraisedRisk[std::size_t(j)], a.appraisedTotalRisk[j]) << j;
        EXPECT_FLOAT_EQ(appraisedChance[std::size_t(j)], a.appraisedChance[j]) << j;
    }
    for (int j = 1; j <= 13; ++j) {
        EXPECT_FLOAT_EQ(achievableRisk[std::size_t(j)], a.achievableTotalRisk[j]) << j;
        EXPECT_FLOAT_EQ(achievableChance[std::size_t(j)], a.achievableChance[j]) << j;
        EXPECT_EQ(j == 13 ? 800.0f : 100.0f, a.averageChance[j]) << j;
        EXPECT_FLOAT_EQ(appraisedChance[std::size_t(j)] - achievableChance[std::size_t(j)],
                        a.chanceDifference[j])
            << j;
    }
    EXPECT_EQ(2000.0f, a.averageChanceTotal);
    EXPECT_FLOAT_EQ(2075.0f, a.achievableChanceTotal);
    EXPECT_FLOAT_EQ(337.5f, a.chanceDifference[14]);
    EXPECT_FLOAT_EQ(24.125f, a.appraisedAge);
    EXPECT_FLOAT_EQ(20.75f, a.achievableAge);
    EXPECT_FLOAT_EQ(3.375f, a.ageDifference);
    EXPECT_EQ(20.0f, a.percentOverweight);
    EXPECT_EQ(4, b.s().run.appraisedCount);
    EXPECT_EQ(2, b.s().run.pass);

    // What the report reads after pass 2.
    const std::vector<float> recommended = {20, 10, 11, 3, 15, 13, 27};
    EXPECT_EQ(recommended,
              std::vector<float>(a.recommendedFactor.begin() + 1,
                                 a.recommendedFactor.begin() + 1 + a.recommendationCount));
    const auto& factor = b.s().person.factor;
    EXPECT_EQ(2.0f, a.appraisedValue[f::smokingClass]);
    EXPECT_EQ(180.0f, a.appraisedValue[f::weight]);
    EXPECT_EQ(154.5f, factor[f::weight]);
    EXPECT_EQ(1.0f, factor[f::yearsSinceQuitting]);
    EXPECT_EQ(150.0f, b.s().conditions.desirableWeight[2]);
    EXPECT_EQ(1.5f, a.appraisedPartialRisk[10][26]);
    EXPECT_EQ(1.125f, a.appraisedPartialRisk[11][26]);
    EXPECT_EQ(1.25f, a.partialRisk[10][26]);
    EXPECT_EQ(0.8125f, a.partialRisk[11][26]);
    EXPECT_EQ(1.5f, a.appraisedPartialRisk[27][5]);
    EXPECT_EQ(0.5f, a.partialRisk[27][5]);
    EXPECT_EQ(1.75f, a.appraisedPartialRisk[19][33]);
    EXPECT_EQ(1.0f, a.partialRisk[19][33]);
    const auto& acc = b.s().accumulators;
    EXPECT_EQ(2, acc.factorCount[26]);
    EXPECT_EQ(10, acc.causeFactor[1][26]);
    EXPECT_EQ(15, acc.causeFactor[2][26]);
    EXPECT_EQ(1, acc.factorCount[5]);
    EXPECT_EQ(27, acc.causeFactor[1][5]);
    EXPECT_EQ(0, b.s().passResult.homicideFlag);
    EXPECT_EQ(0, b.s().passResult.suicideFlag);
}

TEST_F(HandWorkedPerson, ScreenTraceOfBothPasses) {
    ASSERT_TRUE(appraisePerson(*b.console, b.s()));
    const std::vector<std::string> trace = {
        // pass 1
        " 31",
        "SMOKING APPRAISAL",
        "OTHER FACTORS",
        " 33  19  1.75",
        "OTHER FACTORS",
        " 5  27  1.5",
        "BLOOD PRESSURE",
        "BP1OS: 15  8",
        "J,K 4  3",
        "RSKSYS 1.5",
        "WEIGHT APPRAISAL",
        "OTHER FACTORS",
        " 21  3  1.5",
        "OTHER FACTORS",
        " 25  13  1.25",
        "MILES/YEAR",
        "MILES: 2",
        "TOP 12 COMPUTATION",
        "TOTAL RISK FACTOR =  1.20625",
        // pass 2
        " 14",
        "SMOKING APPRAISAL",
        "OTHER FACTORS",
        " 5  27  .5",
        "BLOOD PRESSURE",
        "BP1OS: 14  8",
        "J,K 4  3",
        "RSKSYS 1",
        "II,M1%(II,1) 3  26",
        "WEIGHT APPRAISAL",
        "OTHER FACTORS",
        " 21  3  .75",
        "OTHER FACTORS",
        " 25  13  1",
        "MILES/YEAR",
        "MILES: 2",
        "TOP 12 COMPUTATION",
        "TOTAL RISK FACTOR =  1.0375",
    };
    EXPECT_EQ(trace, b.screen());
    EXPECT_EQ("", b.printer());
}

TEST_F(HandWorkedPerson, TablesOpenAndCloseAsEachPassNeedsThem) {
    ASSERT_TRUE(appraisePerson(*b.console, b.s()));
    const std::vector<std::string> onePass = {
        "open RM2",  "open RWTTAB",  "open RTOP12", "close RWTTAB",
        "open RDTH", "close RTOP12", "close RDTH",  "close RM2",
    };
    std::vector<std::string> bothPasses = onePass;
    bothPasses.insert(bothPasses.end(), onePass.begin(), onePass.end());
    EXPECT_EQ(bothPasses, b.fileEvents);
    EXPECT_EQ(0, console::fileTracker().openCount);
}

TEST_F(HandWorkedPerson, AbandonedInTheAchievablePass) {
    // A smoking row for a cause the quitter rules do not cover: pass 1 looks the smoker up by
    // category; in pass 2, as a quitter of one year, the row is a table error.
    b.set.m1[8] = {0, 7, 19, 0, 0, 0};
    b.writeTables();
    EXPECT_FALSE(appraisePerson(*b.console, b.s()));
    EXPECT_EQ(
        "\r\n         *** ERROR; REC.NO. 7 . SMOKING IS NOT EFFECT DISEASE  7 . ROW  8  OF M1 "
        "TABLE.\r\n",
        b.printer());
    EXPECT_EQ(3, b.s().run.appraisedCount);
    EXPECT_EQ(0, console::fileTracker().openCount);
    EXPECT_EQ("close RM2", b.fileEvents.back());
}

// The batch command's walk without a trace walks the achievable pass again only for the causes
// whose rows can change; it must give, bit for bit, what the traced walk over every row gives.
TEST_F(HandWorkedPerson, TheWalkWithoutTraceGivesWhatTheTracedWalkGives) {
    struct Case {
        const char* what;
        std::function<void(fixtures::RiskBench&)> change;
    };
    const std::vector<Case> cases = {
        {"as worked (cause 38 unchanged)", [](fixtures::RiskBench&) {}},
        {"pressure and weight unchanged by the rules",
         [](fixtures::RiskBench& t) {
             t.factor(f::systolicPressure) = 130;
             t.factor(f::diastolicPressure) = 80;
             t.factor(f::weight) = 150;
         }},
        {"a systolic risk whose mean with itself overflows",
         [](fixtures::RiskBench& t) {
             t.set.sysTab[4][2] = {0, 3e38f, 0};
             t.set.sysTab[4][6] = {0, 3.4e38f, 0};
             t.factor(f::systolicPressure) = 130;
             t.factor(f::diastolicPressure) = 80;
             t.factor(f::weight) = 150;
         }},
        {"only the diastolic pressure changed",
         [](fixtures::RiskBench& t) {
             t.factor(f::systolicPressure) = 130;
             t.factor(f::weight) = 150;
         }},
        {"a weight row of a cause without a column prints in both passes",
         [](fixtures::RiskBench& t) {
             t.set.m1[8] = {0, 38, 15, 0, 0, 0};
             t.factor(f::weight) = 150;
         }},
        {"the multiplier pair's factor unchanged",
         [](fixtures::RiskBench& t) { t.factor(27) = 3; }},
    };
    const auto bitsEqual = [](const auto& x, const auto& y) {
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    const fixtures::TableSet workedTables = b.set;
    const auto worked = std::make_unique<Storage>(b.s());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.set = workedTables;
        *b.storage = *worked;
        c.change(b);
        b.writeTables();
        const auto tables = loadTableSet(".");
        MemoryHost memory(*tables);
        auto batch = std::make_unique<Storage>(b.s());
        const Table1<float, factorCount> factors = b.s().person.factor;
        ASSERT_TRUE(appraisePerson(*b.console, b.s()));
        // Twice: the second time the plan and what its rows depend on are the kept ones.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            batch->person.factor = factors;
            batch->appraisal.tableErrors.clear();
            ASSERT_TRUE(appraisePerson(memory, *batch));
            const Appraisal& traced = b.s().appraisal;
            const Appraisal& untraced = batch->appraisal;
            EXPECT_TRUE(bitsEqual(traced.appraisedChance, untraced.appraisedChance));
            EXPECT_TRUE(bitsEqual(traced.achievableTotalRisk, untraced.achievableTotalRisk));
            EXPECT_TRUE(bitsEqual(traced.achievableChance, untraced.achievableChance));
            EXPECT_TRUE(bitsEqual(traced.achievableAge, untraced.achievableAge));
            EXPECT_TRUE(bitsEqual(traced.partialRisk, untraced.partialRisk));
            EXPECT_EQ(traced.tableErrors.size(), untraced.tableErrors.size());
            const PassAccumulators& x = b.s().accumulators;
            const PassAccumulators& y = batch->accumulators;
            EXPECT_TRUE(bitsEqual(x.aboveOneSum, y.aboveOneSum));
            EXPECT_TRUE(bitsEqual(x.aboveOneCount, y.aboveOneCount));
            EXPECT_TRUE(bitsEqual(x.atMostOneProduct, y.atMostOneProduct));
            EXPECT_TRUE(bitsEqual(x.factorCount, y.factorCount));
            EXPECT_TRUE(bitsEqual(x.causeFactor, y.causeFactor));
        }
    }
}

}  // namespace
