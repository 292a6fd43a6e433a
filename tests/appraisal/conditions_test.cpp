// The condition methods: weight set-up, miles, blood pressure, weight and smoking.
#include <gtest/gtest.h>

#include <cmath>

#include "appraisal/conditions.h"
#include "appraisal/tables.h"
#include "tests/appraisal/risk_fixture.h"

namespace {

using namespace appraisal;

// The bench with the pass values a method reads set as the pass set-up would set them.
struct MethodBench : fixtures::RiskBench {
    // Passed to the methods that read tables by record. A bench is made for each case, so open
    // files and accumulators do not carry over from one case to the next.
    PassFiles files;

    // Changes to the table set must come before this call, which writes the tables out; factors
    // and other state may be set after it. Age 40 gives ageBy5 8 and ageClass 8, while 49.9 gives
    // 9.98 and 9, since the class is cut off and not rounded.
    void prepare(float age) {
        writeTables();
        factor(f::age) = age;
        auto& a = s().appraisal;
        a.ageBy5 = age / 5.0f;
        a.ageClass = std::int16_t(std::trunc(a.ageBy5));
        auto& acc = s().accumulators;
        // Each cause starts from the neutral values, 0 for the sum and count and 1 for the
        // product, so what a test reads afterwards is the contribution of the method alone.
        for (int c = 1; c <= causeCount; ++c) {
            acc.aboveOneSum[c] = 0;
            acc.aboveOneCount[c] = 0;
            acc.atMostOneProduct[c] = 1;
        }
        // The smoking method reads this file without opening it, so it has to be open beforehand;
        // the weight set-up opens its own table.
        files.rm2.open(host, formats::rm2);
    }
    const PassAccumulators& acc() { return s().accumulators; }
    float partialRisk(int factorNo, int cause) {
        return s().appraisal.partialRisk[factorNo][cause];
    }
};

// The row is the rounded percentage above the desirable 150 pounds, plus 11. At 264 pounds that is
// 76 + 11 = 87, and at 75 pounds it is -50 + 11 = -39. The set-up does not limit the row; rows
// outside the table are left to the weight method.
TEST(WeightSetUp, OverweightRowFromTheDesirableWeight) {
    struct Case {
        float weight;
        int owRow;
        std::string trace;
    } cases[] = {
        {150, 11, " 11"},  {135.75f, 1, " 1"},  // 9.5 percent under: -9.5 rounds to -10
        {136.5f, 2, " 2"},                      // 9 percent under
        {264, 87, " 87"},                       // 76 percent over
        {75, -39, "-39"},  {600, 311, " 311"},
    };
    for (const auto& c : cases) {
        MethodBench b;
        b.prepare(40);
        b.factor(f::weight) = c.weight;
        weightSetUp(b.host, b.s(), b.files);
        EXPECT_EQ(c.owRow, b.s().conditions.owRow) << c.weight;
        EXPECT_EQ(std::vector<std::string>{c.trace}, b.screen());
        EXPECT_EQ(12, b.s().conditions.rwtRecordNo);
        EXPECT_EQ(150.0f, b.s().conditions.desirableWeight[2]);
        EXPECT_TRUE(b.files.rwttab.isOpen()) << "left open for the row walk";
    }
}

// Men use records 1..27 and women 28..54, one for each inch from 58 to 84. The record is the
// height less 57 for men (69 gives 12) and less 30 for women (84 gives 54). Heights outside the
// range are held to the first or last record of the same sex.
TEST(WeightSetUp, HeightsAndFrameSizesBeyondTheTable) {
    struct Case {
        int sexCode;
        float height, frameSize;
        int record;
        float desirable;
    } cases[] = {
        {1, 69, 2, 12, 212},  // record n holds n, 200 + n and 400 + n pounds
        {1, 58, 1, 1, 1},     // the first man's height
        {1, 57, 2, 1, 201},   // below the table: the shortest man's record
        {1, 84, 3, 27, 427},  // the tallest man's height
        {1, 90, 2, 27, 227},  // above it: not a woman's record
        {2, 58, 2, 28, 228}, {2, 50, 2, 28, 228},    {2, 84, 2, 54, 254},
        {2, 95, 2, 54, 254}, {1, 69, 0, 12, 212},     // a blanked frame size is taken as medium
        {1, 69, 4, 12, 212}, {1, 69, 2.6f, 12, 412},  // rounded: large
    };
    for (const auto& c : cases) {
        MethodBench b;
        b.set.rwtTab.clear();
        // The pounds encode both record and frame size, so one number shows which was read: 412 is
        // record 12, large frame. The vector is 0-based, so record r is element r - 1.
        for (int r = 1; r <= 54; ++r)
            b.set.rwtTab.push_back({float(r), float(200 + r), float(400 + r)});
        b.prepare(40);
        b.s().person.sexCode = std::int16_t(c.sexCode);
        b.factor(f::heightInShoes) = c.height;
        b.factor(f::frameSize) = c.frameSize;
        weightSetUp(b.host, b.s(), b.files);
        EXPECT_EQ(c.record, b.s().conditions.rwtRecordNo) << c.sexCode << " " << c.height;
        // The column comes from the same rounding rule as the method's own: 2.6 selects column 3,
        // and 0 or 4 falls back to column 2.
        const float desirable = b.s().conditions.desirableWeight[frameIndexFor(c.frameSize)];
        EXPECT_EQ(c.desirable, desirable) << c.sexCode << " " << c.height << " " << c.frameSize;
    }
}

// The risk is the miles divided by 10000, stored for factor 7. A risk above 1 is added to the sum
// and one of at most 1 multiplies the product: 20000 miles adds 2, 1000 miles multiplies by 0.1,
// and exactly 10000 multiplies by 1 and so leaves both unchanged.
TEST(MilesMethod, TenThousandMilesIsAverage) {
    for (float miles : {10000.0f, 20000.0f, 1000.0f}) {
        MethodBench b;
        b.prepare(40);
        b.factor(f::milesPerYear) = miles;
        milesMethod(b.host, b.s(), 38);
        const float risk = miles / 10000.0f;
        EXPECT_EQ(risk, b.partialRisk(7, 38));
        EXPECT_EQ(risk > 1 ? risk : 0.0f, b.acc().aboveOneSum[38]);
        EXPECT_EQ(risk > 1 ? 1.0f : risk, b.acc().atMostOneProduct[38]);
        EXPECT_EQ("MILES/YEAR", b.screen()[0]);
        // The number form ends in a space that the captured screen line lacks, so it is put back
        // before comparing.
        EXPECT_EQ("MILES:" + console::freeForm(risk), b.screen()[1] + " ");
    }
}

// Class K of age column J: the partial risk at the class top is 1 + K, the rise 0.5.
void steppedPressureTables(fixtures::TableSet& set) {
    for (int j = 1; j <= 10; ++j) {
        for (int k = 1; k <= 6; ++k) {
            // Field 0 is a filler, so that fields 1 and 2 are the value at the class top and the
            // rise within the class. Class 2 thus runs from 2.5 to 3 for systolic pressure and
            // from 2.4 to 3 for diastolic.
            set.sysTab[j][k] = {0, float(1 + k), 0.5f};
            set.diaTab[j][k] = {0, float(1 + k), 0.6f};
        }
    }
}

// Classes are 20 wide with tops at 120, 140 and so on to 220, and a pressure equal to a top
// belongs to the next class, except at the last. That is why the risk jumps from 1.975 at 119 to
// 2.5 at 120. The result is then held between 0.4 and the top value of class 6.
TEST(BloodPressureMethod, SystolicClassesInterpolationAndLimits) {
    // 119: 2 - 0.5 x 1 / 20; 120, 20 below the top of 140: the top value less the whole rise;
    // 240, beyond the top: held to the top class's value; 40: 2 - 0.5 x 80 / 20 = 0, raised.
    struct Case {
        float systolic;
        int systolicClass;
        float risk;
    } cases[] = {{119, 1, 1.975f}, {120, 2, 2.5f}, {139, 2, 2.975f}, {140, 3, 3.5f}, {160, 4, 4.5f},
                 {180, 5, 5.5f},   {200, 6, 6.5f}, {220, 6, 7.0f},   {240, 6, 7.0f}, {40, 1, 0.4f}};
    for (const auto& c : cases) {
        MethodBench b;
        steppedPressureTables(b.set);
        b.prepare(40);
        b.factor(f::systolicPressure) = c.systolic;
        // The diastolic pressure stays fixed, so only the systolic partial risk, kept under factor
        // 10, varies between the cases.
        b.factor(f::diastolicPressure) = 82;
        bloodPressureMethod(b.host, b.s(), 48, 26);
        EXPECT_EQ(c.systolicClass, b.s().conditions.systolicClass) << c.systolic;
        EXPECT_FLOAT_EQ(c.risk, b.partialRisk(10, 26)) << c.systolic;
    }
}

// The diastolic classes are 6 wide with tops at 82, 88 and so on to 112. The partial risk is kept
// under factor 11.
TEST(BloodPressureMethod, DiastolicClassesAndLimitsInTheirOrder) {
    // 81: 2 - 0.6 x 1 / 6; 82: 3 - 0.6 x 6 / 6; 112 and 130: held to the top value of class 6;
    // 40: 2 - 0.6 x 42 / 6 = -2.2, raised to 0.4.
    struct Case {
        float diastolic;
        int diastolicClass;
        float risk;
    } cases[] = {{81, 1, 1.9f},  {82, 2, 2.4f},  {87, 2, 2.9f},  {88, 3, 3.4f},  {94, 4, 4.4f},
                 {100, 5, 5.4f}, {106, 6, 6.4f}, {112, 6, 7.0f}, {130, 6, 7.0f}, {40, 1, 0.4f}};
    for (const auto& c : cases) {
        MethodBench b;
        steppedPressureTables(b.set);
        b.prepare(40);
        b.factor(f::systolicPressure) = 130;
        b.factor(f::diastolicPressure) = c.diastolic;
        bloodPressureMethod(b.host, b.s(), 48, 26);
        EXPECT_EQ(c.diastolicClass, b.s().conditions.diastolicClass) << c.diastolic;
        EXPECT_FLOAT_EQ(c.risk, b.partialRisk(11, 26)) << c.diastolic;
    }
    // The floor comes before the ceiling for the diastolic risk, after it for the systolic one.
    MethodBench b;
    // A class 6 top of 0.3 lies below the floor of 0.4, so the order of the two limits shows.
    // Systolic: 0.1 passes the ceiling, then is raised to 0.4. Diastolic: 0.1 is raised to 0.4,
    // then cut to 0.3.
    for (int k = 1; k <= 6; ++k) {
        b.set.sysTab[4][k] = {0, 0.1f, 0};
        b.set.diaTab[4][k] = {0, 0.1f, 0};
    }
    b.set.sysTab[4][6][1] = 0.3f;
    b.set.diaTab[4][6][1] = 0.3f;
    b.prepare(40);
    b.factor(f::systolicPressure) = 130;
    b.factor(f::diastolicPressure) = 85;
    bloodPressureMethod(b.host, b.s(), 48, 26);
    EXPECT_EQ(0.4f, b.partialRisk(10, 26));
    EXPECT_EQ(0.3f, b.partialRisk(11, 26));
}

// The column is the five-year class less 4, held to 1..10. Age 69 has class 13 and gives column 9;
// age 75 would give 11 and is held to 10; the ages under 30 share column 1.
TEST(BloodPressureMethod, AgeColumnsAndTrace) {
    struct Case {
        float age;
        int column;
    } cases[] = {{10, 1}, {29, 1}, {30, 2}, {34, 2}, {35, 3}, {69, 9}, {70, 10}, {75, 10}};
    for (const auto& c : cases) {
        MethodBench b;
        // Only the expected column gets these values, so the risk of 1 below also confirms which
        // column was read. Pressure 150 lies in class 3, halfway from 140 to 160.
        b.set.sysTab[c.column][3] = {0, 1.25f, 0.5f};
        b.prepare(c.age);
        b.factor(f::systolicPressure) = 150;
        b.factor(f::diastolicPressure) = 85;
        bloodPressureMethod(b.host, b.s(), 48, 26);
        EXPECT_EQ(c.column, b.s().conditions.bpAgeColumn) << c.age;
        EXPECT_EQ(1.0f, b.partialRisk(10, 26)) << c.age;  // 1.25 - 0.5 x 10 / 20
        const std::vector<std::string> trace = {
            "BLOOD PRESSURE",
            "BP1OS: 15 " + console::freeForm(c.age / 5.0f),
            "J,K" + console::freeForm(c.column) + " 3",
            "RSKSYS 1",
        };
        auto lines = b.screen();
        lines[1] += " ";
        EXPECT_EQ(trace, lines) << c.age;
    }
}

// In pass 2 each new risk is averaged with the appraised one before the two are folded, so the
// comparison with 1 is made on the means.
TEST(BloodPressureMethod, AchievablePassTakesTheMeanWithTheAppraisedRisks) {
    MethodBench b;
    for (int k = 1; k <= 6; ++k) {
        b.set.sysTab[4][k] = {0, 1.0f, 0};
        b.set.diaTab[4][k] = {0, 0.5f, 0};
    }
    // The class 6 top also serves as the ceiling for the other classes; 9 keeps it from affecting
    // these means.
    b.set.sysTab[4][6][1] = 9;
    b.set.diaTab[4][6][1] = 9;
    b.prepare(40);
    b.s().run.pass = 2;
    b.s().appraisal.appraisedPartialRisk[10][26] = 2.0f;
    b.s().appraisal.appraisedPartialRisk[11][26] = 1.5f;
    b.factor(f::systolicPressure) = 140;
    b.factor(f::diastolicPressure) = 88;
    bloodPressureMethod(b.host, b.s(), 48, 26);
    EXPECT_EQ(1.5f, b.partialRisk(10, 26));  // (2 + 1) / 2
    EXPECT_EQ(1.0f, b.partialRisk(11, 26));  // (1.5 + 0.5) / 2
    // Systolic 1.5 against diastolic 1: only the systolic one acts, with its trace line.
    EXPECT_EQ(1.5f, b.acc().aboveOneSum[26]);
    EXPECT_EQ(1, b.acc().aboveOneCount[26]);
    EXPECT_EQ(1.0f, b.acc().atMostOneProduct[26]);
    EXPECT_EQ("II,M1%(II,1) 48  26", b.screen().back());
}

TEST(BloodPressureMethod, FoldingOfTheTwoRisks) {
    struct Case {
        float systolic, diastolic;
        float sum;
        int count;
        float product;
        bool systolicAloneTrace;
    } cases[] = {
        {2.0f, 1.5f, 3.5f, 2, 1, false},  // both above 1: both count
        {1.25f, 1.25f, 2.5f, 2, 1, false},
        {0.75f, 1.5f, 1.5f, 1, 1, false},  // only the larger acts
        {1.5f, 0.75f, 1.5f, 1, 1, true},
        {0.5f, 0.75f, 0, 0, 0.75f, false},
        {0.75f, 0.5f, 0, 0, 0.75f, false},
        {0.75f, 0.75f, 0, 0, 0.75f, false},  // a tie: the systolic one, multiplied once
        {1.0f, 1.0f, 0, 0, 1, false},
        {1.0f, 0.5f, 0, 0, 1, false},
    };
    for (const auto& c : cases) {
        MethodBench b;
        // Equal classes with no rise give the stated risks whatever the pressures are, and all of
        // them lie above the floor of 0.4.
        for (int k = 1; k <= 6; ++k) {
            b.set.sysTab[4][k] = {0, c.systolic, 0};
            b.set.diaTab[4][k] = {0, c.diastolic, 0};
        }
        b.prepare(40);
        b.factor(f::systolicPressure) = 130;
        b.factor(f::diastolicPressure) = 85;
        // Set after prepare, which zeroes the sums. The start of 0.5 shows that the method adds to
        // the sum and does not overwrite it.
        b.s().accumulators.aboveOneSum[25] = 0.5f;  // folded onto what the cause has so far
        bloodPressureMethod(b.host, b.s(), 41, 25);
        EXPECT_EQ(0.5f + c.sum, b.acc().aboveOneSum[25]) << c.systolic << "/" << c.diastolic;
        EXPECT_EQ(c.count, b.acc().aboveOneCount[25]) << c.systolic << "/" << c.diastolic;
        EXPECT_EQ(c.product, b.acc().atMostOneProduct[25]) << c.systolic << "/" << c.diastolic;
        EXPECT_EQ(c.systolicAloneTrace, b.screen().back() == "II,M1%(II,1) 41  25");
    }
}

// Rows 2..86 are read from the table, column 1 for causes 25 and 26 and column 2 for cause 21. Row
// 1 and lower give the fixed values 0.8 and 0.6. Above row 86 the risk is calculated: from row 87
// to 100 it grows by 0.52, or 0.04 a row, and for cause 21 by 0.429, or 0.033 a row.
TEST(WeightMethod, ColumnsAndTheRowsBeyondTheTable) {
    struct Case {
        int owRow, cause;
        float risk;
    } cases[] = {
        {11, 25, 11},    {11, 26, 11},    {11, 21, 1011},   {86, 25, 86},     {86, 21, 1086},
        {2, 26, 2},      {2, 21, 1002},   {1, 25, 0.8f},    {1, 21, 0.6f},    {-39, 26, 0.8f},
        {-39, 21, 0.6f}, {87, 25, 2.54f}, {87, 21, 4.033f}, {100, 26, 3.06f}, {100, 21, 4.462f},
    };
    for (const auto& c : cases) {
        MethodBench b;
        // Values of r and 1000 + r reveal both the row and the column that were read.
        for (int r = 1; r <= 86; ++r)
            b.set.owTab[std::size_t(r)] = {0, float(r), float(1000 + r)};
        b.prepare(40);
        b.s().conditions.owRow = std::int16_t(c.owRow);
        weightMethod(b.host, b.s(), 42, c.cause);
        EXPECT_FLOAT_EQ(c.risk, b.partialRisk(15, c.cause)) << c.owRow << " " << c.cause;
        EXPECT_EQ("", b.printer());
        EXPECT_EQ(std::vector<std::string>{"WEIGHT APPRAISAL"}, b.screen());
    }
}

// The error line does not stop the method: the column 1 value 1.5, not the 3.0 beside it, is still
// stored and added to the sum of the cause.
TEST(WeightMethod, ACauseWeightDoesNotServePrintsAnErrorAndUsesColumnOne) {
    MethodBench b;
    b.set.owTab[31] = {0, 1.5f, 3.0f};
    b.prepare(40);
    b.s().conditions.owRow = 31;
    weightMethod(b.host, b.s(), 52, 40);
    EXPECT_EQ(
        "\r\n         *** ERROR; REC.NO. 7 . WEIGHT IS NOT A FACTOR OF DISEASE  40 . ROW  52 "
        " OF M1 TABLE.\r\n",
        b.printer());
    EXPECT_EQ(1.5f, b.partialRisk(15, 40));
    EXPECT_EQ(1.5f, b.acc().aboveOneSum[40]);
}

// RM2 record 3 holds 2, 1.5, 1, 0.8, 0.6, 0.5 and 0.25 for smoking classes 1..7.
struct SmokingCase {
    int sexCode;
    float age, years, smokingClass;
    int cause;
    float risk;
};

// Gives the partial risk of one quitter on a fresh bench. It also expects the method to return
// true and print nothing, so it suits just the causes that have a rule. The RM2 record is set
// before prepare, which writes and opens the tables.
float smokingRiskFor(const SmokingCase& c) {
    MethodBench b;
    b.set.rm2[3] = {0, 2.0f, 1.5f, 1.0f, 0.8f, 0.6f, 0.5f, 0.25f};
    b.prepare(c.age);
    b.s().person.sexCode = std::int16_t(c.sexCode);
    b.factor(f::smokingClass) = c.smokingClass;
    b.factor(f::yearsSinceQuitting) = c.years;
    EXPECT_TRUE(smokingMethod(b.host, b.s(), b.files, 3, c.cause));
    EXPECT_EQ("", b.printer());
    return b.partialRisk(19, c.cause);
}

TEST(SmokingMethod, RecentQuittersByCauseSexAndAge) {
    const SmokingCase cases[] = {
        // Cause 6: v x (0.9 - 0.1 x years), at least 0.2 for men.
        {1, 40, 2, 1, 6, 1.4f},
        {1, 40, 5, 2, 6, 0.6f},
        {1, 40, 9, 1, 6, 0.2f},  // 0.9 - 0.9 leaves the floor
        {1, 40, 2, 6, 6, 0.35f},
        // Women: the floor by age, compared exactly on age / 5.
        {2, 40, 2, 1, 6, 1.4f},
        {2, 62, 2, 6, 6, 0.6f},  // 0.35 raised to 0.6
        {2, 60, 2, 6, 6, 0.7f},
        {2, 61, 2, 6, 6, 0.6f},
        {2, 65, 2, 6, 6, 0.8f},
        {2, 66, 2, 6, 6, 0.6f},
        {2, 70, 2, 6, 6, 0.9f},
        {2, 75, 2, 6, 6, 0.9f},
        // Cause 26, women: v at most a ceiling by age.
        {2, 40, 3, 1, 26, 1.1f},
        {2, 60, 3, 1, 26, 1.2f},
        {2, 65, 3, 1, 26, 1.3f},
        {2, 72, 3, 1, 26, 1.4f},
        {2, 63, 3, 1, 26, 1.1f},
        {2, 40, 3, 3, 26, 1.0f},
        // Cause 26, men: by age, v not used.
        {1, 30, 3, 1, 26, 0.7f},
        {1, 45, 3, 1, 26, 0.7f},
        {1, 50, 3, 1, 26, 0.8f},
        {1, 55, 3, 1, 26, 0.9f},
        {1, 60, 3, 1, 26, 1.0f},
        {1, 75, 3, 1, 26, 1.0f},
        // Causes 28, 29, 33: average at once; 34: v x 0.7, at least 0.2.
        {1, 40, 1, 1, 28, 1.0f},
        {2, 40, 1, 1, 29, 1.0f},
        {1, 40, 1, 1, 33, 1.0f},
        {1, 40, 1, 1, 34, 1.4f},
        {2, 40, 1, 7, 34, 0.2f},  // 0.175 raised to 0.2
        {2, 40, 1, 9, 34, 0.2f},  // class 9 reads field 7
    };
    for (const auto& c : cases) {
        // The expected values come from products of fractions without an exact binary form, hence
        // the comparison with a small tolerance.
        EXPECT_FLOAT_EQ(c.risk, smokingRiskFor(c))
            << "sex " << c.sexCode << " age " << c.age << " years " << c.years << " class "
            << c.smokingClass << " cause " << c.cause;
    }
}

// Here the age is cut to its five-year class before the rule is chosen: 54 becomes class 10 and
// gets 0.8 like 50. The women's rules compare age / 5 itself, so the two must not be merged. The
// last value of each case, the expected risk, is not used by the helper.
TEST(SmokingMethod, MenAtTheAgesBetweenTheHeartRulesTakeTheirFiveYearClass) {
    struct Case {
        float age, risk;
    } cases[] = {{45, 0.7f}, {46, 0.7f}, {49.9f, 0.7f}, {50, 0.8f}, {51, 0.8f}, {54, 0.8f},
                 {55, 0.9f}, {56, 0.9f}, {59, 0.9f},    {60, 1.0f}, {61, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.risk, smokingRiskFor({1, c.age, 4, 2, 26, 0})) << c.age;
}

// With no years since quitting set, the risk is the RM2 field of the smoking class, here field 2
// with 1.5, and cause 40 needs no quitter rule. Being above 1, it goes into the sum.
TEST(SmokingMethod, NoYearsSinceQuittingUsesTheCategoryLookup) {
    MethodBench b;
    b.set.rm2[3] = {0, 2.0f, 1.5f, 1.0f, 0.8f, 0.6f, 0.5f, 0.25f};
    b.prepare(40);
    b.factor(f::smokingClass) = 2;
    EXPECT_TRUE(smokingMethod(b.host, b.s(), b.files, 3, 40));
    EXPECT_EQ(1.5f, b.partialRisk(19, 40));
    EXPECT_EQ(1.5f, b.acc().aboveOneSum[40]);
    const std::vector<std::string> trace = {"SMOKING APPRAISAL", "OTHER FACTORS", " 40  19  1.5"};
    EXPECT_EQ(trace, b.screen());
}

// False tells the caller to give up this person. It comes with a printed line whose wording
// depends on the sex, and nothing is folded, so the sum and product keep the starting values from
// prepare.
TEST(SmokingMethod, ARecentQuittersCauseWithoutARuleAbandonsThePerson) {
    struct Case {
        int sexCode;
        std::string line;
    } cases[] = {
        {1,
         "         *** ERROR; REC.NO. 7 . SMOKING IS NOT EFFECT DISEASE  25 . ROW  3  OF M1 "
         "TABLE."},
        {2,
         "         *** ERROR; REC.NO. 7 . SMOKING DOES NOT AFFECT DISEASE  25 . ROW  3  OF M1 "
         "TABLE."},
    };
    for (const auto& c : cases) {
        MethodBench b;
        b.prepare(40);
        b.s().person.sexCode = std::int16_t(c.sexCode);
        b.factor(f::smokingClass) = 2;
        b.factor(f::yearsSinceQuitting) = 3;
        EXPECT_FALSE(smokingMethod(b.host, b.s(), b.files, 3, 25));
        EXPECT_EQ("\r\n" + c.line + "\r\n", b.printer());
        EXPECT_EQ(0.0f, b.acc().aboveOneSum[25]);
        EXPECT_EQ(1.0f, b.acc().atMostOneProduct[25]);
    }
}

}  // namespace
