// The judgement of a translated record by EDT that the appraisal's checks and the data-entry
// program share: every factor judged, the first rejection, the age letter, the sex.
#include "formats/translation.h"

#include <gtest/gtest.h>

namespace {

using formats::FactorVerdict;
namespace factor = formats::factor;

formats::EdtLimits wideLimits() {
    formats::EdtLimits limits{};
    for (int n = 1; n <= formats::factorCount; ++n) {
        for (int sex = 1; sex <= 2; ++sex) {
            limits[std::size_t(n)][formats::highestAccepted][std::size_t(sex)] = 1000;
            limits[std::size_t(n)][formats::lowestAccepted][std::size_t(sex)] = 0;
        }
    }
    limits[factor::age][formats::highestAccepted] = {0, 75, 90};  // women up to 90
    limits[factor::age][formats::lowestAccepted] = {0, 10, 10};
    limits[factor::systolicPressure][formats::lowestAccepted] = {0, 70, 70};
    limits[factor::exerciseClass][formats::lowestAccepted] = {0, 1, 1};
    return limits;
}

formats::FactorRecord validFactors() {
    formats::FactorRecord f{};
    f[factor::age] = 40;
    f[factor::systolicPressure] = 120;
    f[factor::exerciseClass] = 2;
    return f;
}

TEST(RecordJudgement, JudgesEveryFactorAndNamesTheFirstThatRejects) {
    struct Case {
        int sex;
        std::vector<std::pair<int, float>> changes;
        FactorVerdict systolic, exercise, age;
        int firstRejecting;
        bool ageLetter;
    };
    const Case cases[] = {
        {1, {}, FactorVerdict::valid, FactorVerdict::valid, FactorVerdict::valid, 0, false},
        // A non-critical factor out of range is dropped; a critical one rejects, and the
        // factors after it are judged all the same.
        {1,
         {{factor::systolicPressure, 0}},
         FactorVerdict::dropped,
         FactorVerdict::valid,
         FactorVerdict::valid,
         0,
         false},
        {1,
         {{factor::age, 80}, {factor::exerciseClass, 0}},
         FactorVerdict::valid,
         FactorVerdict::rejects,
         FactorVerdict::rejects,
         factor::age,
         true},
        {1,
         {{factor::age, 5}, {factor::exerciseClass, 0}},
         FactorVerdict::valid,
         FactorVerdict::dropped,
         FactorVerdict::rejects,
         factor::age,
         false},
        // At the letter age, where EDT takes it, any value out of range rejects the record.
        {2,
         {{factor::age, 80}, {factor::exerciseClass, 0}},
         FactorVerdict::valid,
         FactorVerdict::rejects,
         FactorVerdict::valid,
         factor::exerciseClass,
         true},
    };
    for (const auto& c : cases) {
        formats::FactorRecord f = validFactors();
        for (const auto& [n, v] : c.changes)
            f[std::size_t(n)] = v;
        const auto verdict = formats::judgeRecord(wideLimits(), c.sex, f);
        EXPECT_FALSE(verdict.sexInvalid);
        EXPECT_EQ(c.systolic, verdict.factorVerdict[factor::systolicPressure]);
        EXPECT_EQ(c.exercise, verdict.factorVerdict[factor::exerciseClass]);
        EXPECT_EQ(c.age, verdict.factorVerdict[factor::age]);
        EXPECT_EQ(c.firstRejecting, verdict.firstRejecting);
        EXPECT_EQ(c.ageLetter, verdict.ageLetter);
        EXPECT_EQ(c.firstRejecting != 0, verdict.rejected());
    }
    // A sex code other than 1 or 2 rejects the record before any factor is judged.
    for (int sex : {0, 3}) {
        const auto verdict = formats::judgeRecord(wideLimits(), sex, validFactors());
        EXPECT_TRUE(verdict.sexInvalid);
        EXPECT_TRUE(verdict.rejected());
        EXPECT_EQ(0, verdict.firstRejecting);
    }
}

}  // namespace
