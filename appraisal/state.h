#pragma once
// The program-wide storage of the appraisal program: each struct is owned by the stage that
// writes it and read by the stages after it. Tables indexed by number are 1-based as the
// names they carry (index 0 is not used).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "appraisal/rules.h"
#include "console/table1.h"
#include "formats/answer_record.h"
#include "formats/factors.h"
#include "formats/print_style.h"
#include "formats/table_files.h"

namespace appraisal {

using console::Table1;
using formats::causeCount;
using formats::factorCount;
using formats::m1RowCount;
using rules::maxFactorsPerCause;
inline constexpr int rankCount = 14;  // 1..12 leading causes, 13 all others, 14 total

// Named entries of the factor record.
namespace f = formats::factor;

// Sequential tables read at start-up.
struct Tables {
    // [age column 1..10][pressure class 1..6][coefficient 1..2]
    std::array<std::array<std::array<float, 3>, 7>, 11> sysTab{};
    std::array<std::array<std::array<float, 3>, 7>, 11> diaTab{};
    Table1<formats::M1Row, m1RowCount> m1{};
    // [row 1..86][column 1..2]
    std::array<std::array<float, 3>, 87> owTab{};
    // [age 5..79][raceSexGroup 1..4]; ages below 5 are never filled
    std::array<std::array<float, 5>, 80> ageTab{};
    // Derived from ageTab by deriveAgeReached, as readAgeTab reads it: [raceSexGroup][age] the
    // highest figure from firstRiskAge to the age (NaNs passed over). It rises, so the risk age
    // is found by halving. A table filled in place has none, and is searched age by age; one
    // changed in place after its read must be derived again.
    std::array<std::array<float, 80>, 5> ageReached{};
    bool ageReachedDerived = false;
    Table1<std::string, formats::cause::totalTitle> causeTitle{};
};

// Values of the whole run.
struct RunState {
    formats::PrintStyle printStyle;  // controlCode1..3 and copiesPerAppraisal
    std::int16_t recordNo = 0;
    std::int16_t rejectedCount = 0;
    std::int16_t appraisedCount = 0;
    std::int16_t inputCount = 0;
    std::int16_t pass = 1;
    float copyNo = 0;
    Table1<std::string, 3> frameName{};
};

// One record of HDATA: 52 items.
using formats::AnswerRecord;

// The person's coded risk factors and the values the translation leaves.
struct Person {
    Table1<float, factorCount> factor{};
    std::int16_t sexCode = 0;
    std::int16_t raceCode = 0;
    std::int16_t heightInches = 0;
    std::int16_t totalDrinks = 0;
    std::int16_t pointsTotal = 0;
};

// A reason the input checks rejected a record: the age letter, or a value out of its range
// (the sex code as factor 1). Printed as the rejection lines, and kept for the run record.
struct Rejection {
    enum class Kind { ageLetter, invalidValue } kind = Kind::invalidValue;
    int factorNo = 0;
    float value = 0;
    std::string factorName;
};

// Results of the input checks.
struct CheckResult {
    // [factor][bound][sexCode]: what the stage loadEdt on a console loads. checkRecord judges
    // against the host's limits of the record (Host::loadEdt) and copies none here.
    formats::EdtLimits edtLimit{};
    std::int16_t rejectFlag = 0;
    std::int16_t missingCount = 0;
    Table1<std::string, factorCount> missingFactorName{};
    std::vector<Rejection> rejections;  // in the order they were printed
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

// The rows of m1 that can apply to a person, in table order: those of a leading cause and a
// known factor, for the person's sex, whose age condition holds or is a table error. They
// depend on nothing else, so both passes of a person, and the persons with the same leading
// causes, sex and age class, share them.
struct RowPlan {
    // What the walk does for a planned row: the method of its factor, told apart further by
    // whether the row is a multiplier pair or its age kind is a table error (reaching such a
    // row abandons the person).
    enum class Step : std::uint8_t {
        categoryLookup,
        multiplierPair,
        miles,
        bloodPressure,
        weight,
        smoking,
        tableError
    };
    // A planned row with its M1 cause and factor, so that the walk reads one entry per row.
    struct Row {
        std::uint8_t row = 0;
        std::uint8_t factorNo = 0;
        std::uint8_t cause = 0;
        Step step = Step::categoryLookup;
        std::uint16_t rm2Place = 0;  // of the row's first field in RM2 decoded whole
    };
    bool made = false;
    bool inputsNoted = false;  // the plan's RowInputs are made
    std::array<std::int16_t, 12> leadingCauses{};
    std::int16_t sexCode = 0;
    std::int16_t ageClass = 0;
    std::int16_t count = 0;
    std::array<Row, m1RowCount> rows{};
};

// What the results of a plan's rows depend on besides the person's sex and age class and the
// tables, all the same in both passes of a person: the factors the change rules can change
// (by their place in changeRules), the blood-pressure rows, and the rows that print.
struct RowInputs {
    // A set of causes, bit c for cause c.
    using Causes = std::uint64_t;
    static_assert(causeCount < 64);
    // By change rule, the causes with a row whose result depends on the rule's factor.
    std::array<Causes, rules::changeRules.size()> causesOfRule{};
    Causes pressureCauses = 0;      // causes with a blood-pressure row
    Causes causesAlwaysWalked = 0;  // causes with a row that prints a table error each pass
};

// The row plans made from one m1, kept by the key of the persons they serve; all are dropped
// when m1 is not the one they were made from.
struct RowPlans {
    bool m1Kept = false;
    std::uint16_t lastPlace = 0;  // the place of the plan used last (both passes use one plan)
    Table1<formats::M1Row, m1RowCount> m1{};
    std::array<RowPlan, 512> plans{};
    // By place, the plans' inputs, made only for the walk without a trace, which uses them.
    std::vector<RowInputs> inputs;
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

// A table error the risk computation printed: with `abandoned` the person was given up.
struct TableError {
    enum class Kind { ageDependence, weight, smokingMan, smokingWoman } kind = Kind::weight;
    std::int16_t recordNo = 0;
    int cause = 0;
    int row = 0;
    bool abandons() const { return kind != Kind::weight; }
};

// What the risk computation keeps for the report.
struct Appraisal {
    std::vector<TableError> tableErrors;  // of the person being appraised, in printed order
    float ageBy5 = 0;
    std::int16_t ageClass = 0;
    PartialRiskTable partialRisk{};  // never cleared; after pass 2 the achievable partial risks
    Table1<float, factorCount> appraisedValue{};
    PartialRiskTable appraisedPartialRisk{};
    // The cells of partialRisk written outside the appraised pass since appraisedPartialRisk
    // was last made equal to it ([factor, cause]), so that keeping the appraised values copies only
    // those; when more were written than there is room for, the whole table is copied.
    std::array<std::array<std::uint8_t, 2>, 1024> changedCells{};
    std::int16_t changedCellCount = 0;
    bool allCellsChanged = false;
    // Set during the appraised pass: its writes go to both tables and are not noted.
    bool inAppraisedPass = false;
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
    RowPlans rowPlans;
    ConditionValues conditions;
    PassResult passResult;
    Appraisal appraisal;
};

}  // namespace appraisal
