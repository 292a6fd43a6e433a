#pragma once
// The rule tables of the risk computation, defined once: which method evaluates a factor, when
// an M1 row applies at an age, the causes the weight and smoking methods know, the two rows
// that multiply a total risk, and the change rules between the passes. The appraisal runs
// them; the table compiler checks the tables against them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "formats/factors.h"
#include "formats/table_files.h"

namespace appraisal::rules {

namespace factor = formats::factor;
namespace cause = formats::cause;

// Places of causeFactor per cause: at most this many rows of one cause are listed.
inline constexpr int maxFactorsPerCause = 10;

// ---- The row walk ----

enum class Method : std::uint8_t {
    categoryLookup,  // the RM2 field of the factor's value
    miles,
    bloodPressure,
    weight,
    smoking,  // the RM2 field of the smoking class; recent quitters by their own rules
};

constexpr Method methodFor(int factorNo) {
    switch (factorNo) {
        case factor::milesPerYear:
            return Method::miles;
        case factor::systolicPressure:
            return Method::bloodPressure;
        case factor::weight:
            return Method::weight;
        case factor::smokingClass:
            return Method::smoking;
        default:
            return Method::categoryLookup;
    }
}

// Whether the method picks one of the seven RM2 fields by the factor's value.
constexpr bool readsRm2Category(Method method) {
    return method == Method::categoryLookup || method == Method::smoking;
}

enum class AgeTest { applies, skipped, tableError };

// The age condition of an M1 row for a person of `ageClass` (age divided by 5, fraction dropped).
constexpr AgeTest ageDependence(const formats::M1Row& row, int ageClass) {
    if (row.ageLimit == 0) return AgeTest::applies;
    switch (row.ageKind) {
        case formats::ageKind::atMost:
            return row.ageLimit < ageClass ? AgeTest::skipped : AgeTest::applies;
        case formats::ageKind::equal:
            return row.ageLimit != ageClass ? AgeTest::skipped : AgeTest::applies;
        case formats::ageKind::atLeast:
            return row.ageLimit > ageClass ? AgeTest::skipped : AgeTest::applies;
        default:
            return AgeTest::tableError;
    }
}

// The causes a weight row can be evaluated for, with the OWTAB column that serves each.
struct WeightCause {
    int cause;
    int owTabColumn;
};
inline constexpr std::array<WeightCause, 3> weightCauses = {{
    {cause::diabetes, 2},
    {cause::stroke, 1},
    {cause::heartDisease, 1},
}};

// The causes a recent quitter's smoking row can be evaluated for, and by which rule.
enum class QuitterRule {
    lungCancer,    // the row's risk falls with the years since quitting, down to a floor
    heartDisease,  // men by age; women the row's risk, up to a ceiling
    noRisk,        // 1
    emphysema,     // seven tenths of the row's risk, at least 0.2
};
struct SmokingCause {
    int cause;
    QuitterRule rule;
};
inline constexpr std::array<SmokingCause, 6> smokingCauses = {{
    {cause::lungCancer, QuitterRule::lungCancer},
    {cause::heartDisease, QuitterRule::heartDisease},
    {cause::pneumonia, QuitterRule::noRisk},
    {cause::aorticAneurysm, QuitterRule::noRisk},
    {cause::firesAndBurns, QuitterRule::noRisk},
    {cause::emphysema, QuitterRule::emphysema},
}};

// The pairs that do not enter the folding rule: the RM2 record of the row multiplies the
// cause's total risk by the field of the factor's value, whenever the factor is not 0.
struct MultiplierPair {
    int cause;
    int factorNo;
    int rm2Record;  // the M1 row that ties the factor to the cause
};
inline constexpr std::array<MultiplierPair, 2> multiplierPairs = {{
    {cause::colorectalCancer, factor::rectalClass, 2},
    {cause::breastCancer, factor::breastClass, 20},
}};

constexpr const MultiplierPair* multiplierPairOf(int cause, int factorNo) {
    for (const MultiplierPair& pair : multiplierPairs) {
        if (pair.cause == cause && pair.factorNo == factorNo) return &pair;
    }
    return nullptr;
}

// ---- The risk age ----

// The risk age is searched in AGETAB from this age on; a total below its figure is placed
// between it and the age before, and a total beyond the last age gives riskAgeBeyondTable.
inline constexpr int firstRiskAge = 10;
inline constexpr float riskAgeBeyondTable = 80.0f;

// ---- The change rules ----

enum class ChangeKind {
    values,       // a value listed among `changes` becomes its partner
    ceiling,      // a value above `high` becomes `to`, which is `high`
    between,      // a value strictly between `low` and `high` becomes `to`
    allBut,       // any value but the two `kept` ones becomes `to`
    quitSmoking,  // a smoker who has not quit is appraised as having stopped a year ago
    weight,       // down towards the desirable weight, by the overweight percentage
};

struct ValueChange {
    float from;
    float to;
};

struct ChangeRule {
    int factorNo = 0;
    ChangeKind kind = ChangeKind::values;
    std::array<ValueChange, 3> changes{};
    int changeCount = 0;
    float low = 0, high = 0;
    std::array<float, 2> kept{};
    float to = 0;
    float fromAge = 0;                // the rule fires only from this age (0: at any age)
    bool skippedAtDesirable = false;  // not tested when the weight rule gave the desirable weight
};

constexpr ChangeRule ruleOf(int factorNo, ChangeKind kind) {
    ChangeRule rule;
    rule.factorNo = factorNo;
    rule.kind = kind;
    return rule;
}
constexpr ChangeRule valuesRule(int factorNo, std::initializer_list<ValueChange> changes) {
    ChangeRule rule = ruleOf(factorNo, ChangeKind::values);
    for (const ValueChange& c : changes)
        rule.changes[std::size_t(rule.changeCount++)] = c;
    return rule;
}
constexpr ChangeRule ceilingRule(int factorNo, float limit) {
    ChangeRule rule = ruleOf(factorNo, ChangeKind::ceiling);
    rule.high = rule.to = limit;
    return rule;
}
constexpr ChangeRule betweenRule(int factorNo, float low, float high, float to) {
    ChangeRule rule = ruleOf(factorNo, ChangeKind::between);
    rule.low = low, rule.high = high, rule.to = to;
    return rule;
}
constexpr ChangeRule allButRule(int factorNo, float kept1, float kept2, float to) {
    ChangeRule rule = ruleOf(factorNo, ChangeKind::allBut);
    rule.kept = {kept1, kept2};
    rule.to = to;
    return rule;
}
constexpr ChangeRule fromAge(ChangeRule rule, float age) {
    rule.fromAge = age;
    return rule;
}
constexpr ChangeRule skippedAtDesirableWeight(ChangeRule rule) {
    rule.skippedAtDesirable = true;
    return rule;
}

// The change rules in the order they are tested, each once, on the values as they stand.
inline constexpr std::array changeRules = {
    valuesRule(factor::drinkingDrivingClass, {{1, 5}, {2, 6}}),
    ruleOf(factor::yearsSinceQuitting, ChangeKind::quitSmoking),
    ceilingRule(factor::systolicPressure, 140),
    ceilingRule(factor::diastolicPressure, 88),
    valuesRule(factor::drinkingClass, {{1, 6}, {2, 4}, {3, 4}}),
    valuesRule(factor::papTestClass, {{1, 2}, {3, 4}}),
    betweenRule(factor::breastClass, 0, 4, 6),
    ruleOf(factor::weight, ChangeKind::weight),
    skippedAtDesirableWeight(valuesRule(factor::exerciseClass, {{1, 2}})),
    valuesRule(factor::speedingClass, {{1, 2}, {2, 3}}),
    allButRule(factor::seatBeltClass, 4, 0, 4),
    fromAge(valuesRule(factor::rectalClass, {{2, 3}}), 40),
    valuesRule(factor::pointsClass, {{1, 4}}),
};

// The weight rule, by the overweight percentage p: above 3 and up to 15 the weight becomes the
// desirable weight D; above 15 it loses a share of its excess over D, the larger share up to 40.
inline constexpr float weightSmallExcessPercent = 3;
inline constexpr float weightToDesirablePercent = 15;
inline constexpr float weightLargeExcessPercent = 40;
// Kept exactly (0.8499999, not 0.85): the achievable weights of earlier reports depend on it.
inline constexpr float weightShareRemoved = 0.8499999f;
inline constexpr float weightShareRemovedAbove40 = 0.75f;

// The values a rule can give, for the checks of the texts the report prints for them.
constexpr float highestResult(const ChangeRule& rule) {
    switch (rule.kind) {
        case ChangeKind::values: {
            float highest = 0;
            for (int i = 0; i < rule.changeCount; ++i)
                highest = std::max(highest, rule.changes[std::size_t(i)].to);
            return highest;
        }
        case ChangeKind::ceiling:
        case ChangeKind::between:
        case ChangeKind::allBut:
            return rule.to;
        default:
            return 0;
    }
}

// How the recommendations section prints a changed factor.
enum class RecommendationLine {
    smoking,     // the smoking wordings of RSMOHED
    pressure,    // millimetres
    weight,      // pounds
    levelTexts,  // the wordings of the two values in RPRTHED
};

// The recommendations carry the factor number as a real; it is compared exactly.
constexpr RecommendationLine recommendationLineFor(float factorNo) {
    if (factorNo == factor::yearsSinceQuitting) return RecommendationLine::smoking;
    if (factorNo == factor::systolicPressure || factorNo == factor::diastolicPressure) {
        return RecommendationLine::pressure;
    }
    if (factorNo == factor::weight) return RecommendationLine::weight;
    return RecommendationLine::levelTexts;
}

}  // namespace appraisal::rules
