#pragma once
// The program-wide storage of the appraisal program: each struct is owned by the stage that
// writes it and read by the stages after it. Tables indexed by number are 1-based as the
// names they carry (index 0 is not used).
#include <array>
#include <cstdint>
#include <string>

namespace appraisal {

inline constexpr int factorCount = 38;
inline constexpr int causeCount = 52;
inline constexpr int m1RowCount = 112;
inline constexpr int rankCount = 14;           // 1..12 leading causes, 13 all others, 14 total
inline constexpr int maxFactorsPerCause = 10;  // places of causeFactor per cause

template <class T, int N>
using Table1 = std::array<T, N + 1>;  // indices 1..N

// Sequential tables read at start-up.
struct Tables {
    // [age column 1..10][pressure class 1..6][coefficient 1..2]
    std::array<std::array<std::array<float, 3>, 7>, 11> sysTab{};
    std::array<std::array<std::array<float, 3>, 7>, 11> diaTab{};
    // [row 1..112][column 1..5]
    std::array<std::array<std::int16_t, 6>, m1RowCount + 1> m1{};
    // [row 1..86][column 1..2]
    std::array<std::array<float, 3>, 87> owTab{};
    // [age 5..79][raceSexGroup 1..4]; ages below 5 are never filled
    std::array<std::array<float, 5>, 80> ageTab{};
    Table1<std::string, 54> causeTitle{};
};

// Values of the whole run.
struct RunState {
    std::array<float, 4> printStyle{};
    float controlCode1 = 0, controlCode2 = 0, controlCode3 = 0;
    float copiesPerAppraisal = 1;
    std::int16_t recordNo = 0;
    std::int16_t rejectedCount = 0;
    std::int16_t appraisedCount = 0;
    std::int16_t inputCount = 0;
    std::int16_t pass = 1;
    float copyNo = 0;
    Table1<std::string, 3> frameName{};
};

// One record of HDATA: 52 items.
struct AnswerRecord {
    std::string nameText1, nameText2, unusedText3, idText;
    std::int16_t sexCode = 0;
    std::int16_t raceCode = 0;
    Table1<float, 44> answer{};
    std::string unusedText51, unusedText52;
};

// The person's coded risk factors and the values the translation leaves.
struct Person {
    Table1<float, factorCount> factor{};
    std::int16_t sexCode = 0;
    std::int16_t raceCode = 0;
    std::int16_t heightInches = 0;
    std::int16_t totalDrinks = 0;
    std::int16_t pointsTotal = 0;
};

// Named entries of the factor record.
namespace f {
inline constexpr int raceSexGroup = 1, age = 2, drinkingClass = 3, pointsClass = 6,
                     milesPerYear = 7, systolicPressure = 10, diastolicPressure = 11,
                     heightInShoes = 14, weight = 15, frameSize = 16, smokingClass = 19,
                     yearsSinceQuitting = 20;
}

// Results of the input checks.
struct CheckResult {
    // [factor 1..38][bound 1..2][sexCode 1..2]: bound 1 the highest accepted value, 2 the lowest
    std::array<std::array<std::array<float, 3>, 3>, factorCount + 1> edtLimit{};
    std::int16_t rejectFlag = 0;
    std::int16_t missingCount = 0;
    Table1<std::string, factorCount> missingFactorName{};
};

// Accumulators of one pass, per cause 1..52.
struct PassAccumulators {
    Table1<float, causeCount> aboveOneSum{};
    Table1<std::int16_t, causeCount> aboveOneCount{};
    Table1<float, causeCount> atMostOneProduct{};
    Table1<std::int16_t, causeCount> factorCount{};
    // [j 1..10][cause 1..52]
    std::array<Table1<std::int16_t, causeCount>, maxFactorsPerCause + 1> causeFactor{};
};

// Values of the weight set-up and the condition methods.
struct ConditionValues {
    std::int16_t rwtRecordNo = 0;
    Table1<float, 3> desirableWeight{};
    float percentOverweightExact = 0;
    std::int16_t owRow = 0;
    float milesRisk = 0;
    float systolicTens = 0;
    std::int16_t bpAgeColumn = 0, systolicClass = 0, diastolicClass = 0;
    float systolicRisk = 0, diastolicRisk = 0;
    float weightRisk = 0;
    float smokingRisk = 0;
};

// Results of one pass of the top-twelve computation, by rank 1..14.
struct PassResult {
    Table1<std::int16_t, rankCount> topCause{};
    Table1<float, rankCount> dyingChance{};
    Table1<float, rankCount> passAverage{};
    Table1<float, rankCount> passTotalRisk{};
    Table1<float, rankCount> passChance{};
    float totalRiskFactor = 0;
    float riskAge = 0;
    std::int16_t homicideFlag = 0;
    std::int16_t suicideFlag = 0;
};

using PartialRiskTable = std::array<Table1<float, causeCount>, factorCount + 1>;  // [factor][cause]

// What the risk computation keeps for the report.
struct Appraisal {
    float ageBy5 = 0;
    std::int16_t ageClass = 0;
    PartialRiskTable partialRisk{};  // never cleared; after pass 2 the achievable partial risks
    Table1<float, factorCount> appraisedValue{};
    PartialRiskTable appraisedPartialRisk{};
    Table1<float, rankCount> appraisedTotalRisk{};
    Table1<float, rankCount> appraisedChance{};
    Table1<float, 13> averageChance{};
    float averageChanceTotal = 0;
    Table1<float, 13> achievableTotalRisk{};
    Table1<float, 13> achievableChance{};
    float achievableChanceTotal = 0;
    Table1<float, rankCount> chanceDifference{};
    float appraisedAge = 0;
    float achievableAge = 0;
    float ageDifference = 0;
    float percentOverweight = 0;
    std::int16_t recommendationCount = 0;
    Table1<float, 15> recommendedFactor{};
};

// All of the program's storage, for the whole run.
struct Storage {
    Tables tables;
    RunState run;
    AnswerRecord answers;
    Person person;
    CheckResult checks;
    PassAccumulators accumulators;
    ConditionValues conditions;
    PassResult passResult;
    Appraisal appraisal;
};

}  // namespace appraisal
