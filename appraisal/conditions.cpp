/*
 * Computes partial risks from a person's measured values. weightSetUp must come before
 * weightMethod in a pass, because it leaves the overweight row in the shared conditions. Each
 * method works out a risk there for one cause, stores it in the appraisal under its factor and
 * folds it into the pass accumulators. Blood pressure in pass 2 also needs the appraised partial
 * risks.
 */
#include "appraisal/conditions.h"

#include <algorithm>

#include "appraisal/tables.h"
#include "console/basic_number.h"

namespace appraisal {

namespace {

using formats::owTabRowAtDesirableWeight;
constexpr int owTabLastRow = formats::owTabRowCount;
// Partial risks of blood pressure never go below this floor.
constexpr float pressureRiskFloor = 0.4f;

// The class number selects the DIATAB row; top is the upper end of its pressure band, from which
// the risk is interpolated downward.
struct PressureClass {
    std::int16_t number;
    float top;
};

// Takes the pressure divided by 10 and tests from the highest band down. Class k ends at 100 +
// 20k, so 130 arrives as 13.0 and gives class 2, ending at 140. Classes 1 and 6 are open below and
// above.
std::int16_t systolicClassOf(float systolicTens) {
    if (systolicTens >= 20.0f) return 6;
    if (systolicTens >= 18.0f) return 5;
    if (systolicTens >= 16.0f) return 4;
    if (systolicTens >= 14.0f) return 3;
    if (systolicTens >= 12.0f) return 2;
    return 1;
}

// Bands are 6 wide, but class 1 also takes everything under 82 and class 6 everything above 112.
PressureClass diastolicClassOf(float diastolic) {
    if (diastolic >= 106.0f) return {6, 112.0f};
    if (diastolic >= 100.0f) return {5, 106.0f};
    if (diastolic >= 94.0f) return {4, 100.0f};
    if (diastolic >= 88.0f) return {3, 94.0f};
    if (diastolic >= 82.0f) return {2, 88.0f};
    return {1, 82.0f};
}

// Folds the two pressure risks of one row: both count when both are above 1, otherwise only
// the larger one acts (the systolic one on a tie).
void foldPressureRisks(Host& host, PassAccumulators& acc, int row, int cause, float s, float d) {
    if (s > 1.0f && d > 1.0f) {
        // Risks of 1.5 and 1.2 add 2.7 to the sum and 2 to the count.
        acc.aboveOneSum[cause] = (acc.aboveOneSum[cause] + d) + s;
        acc.aboveOneCount[cause] = std::int16_t(acc.aboveOneCount[cause] + 2);
    } else if (s < d) {
        foldPartialRisk(acc, cause, d);
    } else if (s > 1.0f) {
        traceLine(host, "II,M1%(II,1)", {float(row), float(cause)});
        acc.aboveOneSum[cause] += s;
        acc.aboveOneCount[cause] = std::int16_t(acc.aboveOneCount[cause] + 1);
    } else {
        // Here neither risk is above 1 and s is at least d: 0.8 and 0.7 multiply the product by
        // 0.8 alone.
        acc.atMostOneProduct[cause] = acc.atMostOneProduct[cause] * s;
    }
}

// The women's floor for cause 6 and ceiling for cause 26, by ageBy5 compared exactly.
struct QuitterLimits {
    float lungFloor;
    float heartCeiling;
};

// A value between the fixed points, such as 12.4, gets the last pair, as do values under 12.
QuitterLimits womenQuitterLimits(float ageBy5) {
    if (ageBy5 == 12.0f) return {0.7f, 1.2f};
    if (ageBy5 == 13.0f) return {0.8f, 1.3f};
    if (ageBy5 >= 14.0f) return {0.9f, 1.4f};
    return {0.6f, 1.1f};
}

}  // namespace

// The clamp stays within the records of the person's own sex; without it a man just above the
// table's heights could run on into the women's records.
long rwtRecordWithinTable(float heightInShoes, int sexCode) {
    const long record = rwtRecordNoFor(heightInShoes, sexCode);
    const long first = formats::rwtKey(formats::firstHeightInShoes, sexCode);
    return std::clamp(record, first, first + formats::rwtRecordsPerSex - 1);
}

int frameIndexFor(float frameSize) {
    // The range is tested on the double before the cast, so a size too large for an int also gives
    // 2.
    const double f = console::roundHalfAway(frameSize);
    return (f >= 1 && f <= 3) ? int(f) : 2;
}

// A value of 10.4 matches no fixed point and falls to the class: class 10 gives 0.8.
float menQuitterHeartRisk(float ageBy5, std::int16_t ageClass) {
    if (ageBy5 <= 9.0f) return 0.7f;
    if (ageBy5 == 10.0f) return 0.8f;
    if (ageBy5 == 11.0f) return 0.9f;
    if (ageBy5 >= 12.0f) return 1.0f;
    // Between the fixed ages: the five-year class (9, 10 or 11).
    if (ageClass <= 9) return 0.7f;
    if (ageClass == 10) return 0.8f;
    return 0.9f;
}

void weightSetUp(Host& host, Storage& s, PassFiles& files) {
    auto& factor = s.person.factor;
    auto& cv = s.conditions;
    files.rwttab.open(host, formats::rwttab);
    cv.rwtRecordNo = std::int16_t(rwtRecordWithinTable(factor[f::heightInShoes], s.person.sexCode));
    const auto weights = desirableWeightsOf(files.rwttab, cv.rwtRecordNo);
    for (int k = 1; k <= 3; ++k)
        cv.desirableWeight[k] = weights[std::size_t(k)];
    const float desirable = cv.desirableWeight[frameIndexFor(factor[f::frameSize])];
    // A weight of 180 against a desirable 150 gives 20 percent, which places the row 20 above the
    // one for desirable weight. A person under the desirable weight gets a negative percentage and
    // a lower row.
    cv.percentOverweightExact = (factor[f::weight] - desirable) * 100.0f / desirable;
    const std::int16_t percent =
        host.whole(cv.percentOverweightExact, "computing the overweight row");
    cv.owRow = host.whole(percent + owTabRowAtDesirableWeight, "computing the overweight row");
    traceLine(host, "", {float(cv.owRow)});
}

void milesMethod(Host& host, Storage& s, int cause) {
    auto& cv = s.conditions;
    const bool tracing = host.tracing();
    traceLine(host, tracing, "MILES/YEAR");
    // The risk is proportional to the miles, with 10000 as risk 1: 15000 gives 1.5.
    cv.milesRisk = s.person.factor[f::milesPerYear] / 10000.0f;
    traceLine(host, tracing, "MILES:", {cv.milesRisk});
    setPartialRisk(s.appraisal, f::milesPerYear, cause, cv.milesRisk);
    foldPartialRisk(s.accumulators, cause, cv.milesRisk);
}

void bloodPressureMethod(Host& host, Storage& s, int row, int cause) {
    const auto& factor = s.person.factor;
    const auto& tables = s.tables;
    auto& cv = s.conditions;
    auto& a = s.appraisal;
    const bool achievablePass = s.run.pass == 2;
    const bool tracing = host.tracing();
    traceLine(host, tracing, "BLOOD PRESSURE");

    const float systolic = factor[f::systolicPressure];
    cv.systolicTens = systolic / 10.0f;
    traceLine(host, tracing, "BP1OS:", {cv.systolicTens, a.ageBy5});
    // Age classes 5 to 14 map to columns 1 to 10; younger and older ones take the nearest column,
    // so class 3 gives column 1.
    cv.bpAgeColumn = std::int16_t(std::clamp<int>(a.ageClass, 5, 14) - 4);
    cv.systolicClass = systolicClassOf(cv.systolicTens);
    traceLine(host, tracing, "J,K", {float(cv.bpAgeColumn), float(cv.systolicClass)});

    const auto& sys = tables.sysTab[cv.bpAgeColumn];
    const int k = cv.systolicClass;
    const float systolicBelowTop = float(100 + 20 * k) - systolic;
    // Entry 1 is the risk at the top of the band and entry 2 the drop across it. At 130 the
    // pressure lies 10 below 140, so half the drop is taken off. Above 220 the distance is
    // negative and the risk rises past entry 1, until the cap below stops it.
    cv.systolicRisk = sys[k][1] - sys[k][2] * systolicBelowTop / 20.0f;
    traceLine(host, tracing, "RSKSYS", {cv.systolicRisk});
    if (sys[6][1] < cv.systolicRisk) cv.systolicRisk = sys[6][1];
    if (cv.systolicRisk <= pressureRiskFloor) cv.systolicRisk = pressureRiskFloor;
    // The achievable risk is the mean of the appraised one and the one at the new pressure.
    if (achievablePass)
        cv.systolicRisk =
            (a.appraisedPartialRisk[f::systolicPressure][cause] + cv.systolicRisk) * 0.5f;
    setPartialRisk(a, f::systolicPressure, cause, cv.systolicRisk);

    const float diastolic = factor[f::diastolicPressure];
    const PressureClass dc = diastolicClassOf(diastolic);
    cv.diastolicClass = dc.number;
    const auto& dia = tables.diaTab[cv.bpAgeColumn];
    const int b = dc.number;
    const float diastolicBelowTop = dc.top - diastolic;
    // Same interpolation over a band of 6: 91 is in class 3, 3 below its top of 94, so half the
    // drop comes off.
    cv.diastolicRisk = dia[b][1] - dia[b][2] * diastolicBelowTop / 6.0f;
    // Floor first and cap second, the reverse of the systolic order: a cap below the floor would
    // win here, while there the floor wins.
    if (cv.diastolicRisk <= pressureRiskFloor) cv.diastolicRisk = pressureRiskFloor;
    if (dia[6][1] < cv.diastolicRisk) cv.diastolicRisk = dia[6][1];
    if (achievablePass)
        cv.diastolicRisk =
            (a.appraisedPartialRisk[f::diastolicPressure][cause] + cv.diastolicRisk) * 0.5f;
    setPartialRisk(a, f::diastolicPressure, cause, cv.diastolicRisk);

    foldPressureRisks(host, s.accumulators, row, cause, a.partialRisk[f::systolicPressure][cause],
                      a.partialRisk[f::diastolicPressure][cause]);
}

void weightMethod(Host& host, Storage& s, int row, int cause) {
    auto& cv = s.conditions;
    traceLine(host, "WEIGHT APPRAISAL");
    const auto known = std::find_if(rules::weightCauses.begin(), rules::weightCauses.end(),
                                    [&](const rules::WeightCause& w) { return w.cause == cause; });
    // Stays 1 for a cause not in the list, so the row formulas below still have a column after the
    // error is reported.
    int column = 1;
    if (known != rules::weightCauses.end()) {
        column = known->owTabColumn;
    } else {
        reportTableError(host, s, {TableError::Kind::weight, s.run.recordNo, cause, row});
    }
    const int owRow = cv.owRow;
    if (owRow > owTabLastRow) {
        // Past the last row the risk goes on in a straight line: 10 rows above gives 2.9 in column
        // 1 and 4.33 otherwise.
        const float rowsAbove = float(owRow - owTabLastRow);
        cv.weightRisk = column == 1 ? rowsAbove * 0.04f + 2.5f : rowsAbove * 0.033f + 4.0f;
    } else if (owRow >= 2) {
        cv.weightRisk = s.tables.owTab[owRow][column];
    } else {
        // Rows below 2, zero and negative ones included, take a fixed risk and never index the
        // table.
        cv.weightRisk = column == 1 ? 0.8f : 0.6f;
    }
    setPartialRisk(s.appraisal, f::weight, cause, cv.weightRisk);
    foldPartialRisk(s.accumulators, cause, cv.weightRisk);
}

bool smokingMethod(Host& host, Storage& s, PassFiles& files, int row, int cause) {
    const auto& factor = s.person.factor;
    auto& cv = s.conditions;
    const float ageBy5 = s.appraisal.ageBy5;
    traceLine(host, "SMOKING APPRAISAL");
    const float years = factor[f::yearsSinceQuitting];
    // Zero years means no recent quitting: the risk comes from the smoking category, and the cause
    // is not checked against the quitter rules.
    if (years == 0.0f) {
        categoryLookup(host, s, files, row, cause, f::smokingClass);
        return true;
    }
    const float v = rm2FieldOf(files.rm2, row, categoryIndex(factor[f::smokingClass]));
    const bool woman = s.person.sexCode == 2;
    const QuitterLimits limits = womenQuitterLimits(ageBy5);
    const auto known = std::find_if(rules::smokingCauses.begin(), rules::smokingCauses.end(),
                                    [&](const rules::SmokingCause& c) { return c.cause == cause; });
    if (known == rules::smokingCauses.end()) {
        reportTableError(host, s,
                         {woman ? TableError::Kind::smokingWoman : TableError::Kind::smokingMan,
                          s.run.recordNo, cause, row});
        // Leaves before any risk is stored or folded for this cause.
        return false;
    }
    float risk = 0;
    switch (known->rule) {
        case rules::QuitterRule::lungCancer:
            // Each year since quitting takes off a tenth of the table value: 10 after 3 years
            // gives 6. From 9 years on the product is zero or less for a positive value, so the
            // floor decides.
            risk = v * (0.9f - years * 0.1f);
            risk = std::max(risk, woman ? limits.lungFloor : 0.2f);
            break;
        case rules::QuitterRule::heartDisease:
            // A woman keeps the table value up to her age's ceiling; a man's risk depends on age
            // alone and ignores the table value.
            risk = woman ? std::min(v, limits.heartCeiling)
                         : menQuitterHeartRisk(ageBy5, s.appraisal.ageClass);
            break;
        case rules::QuitterRule::noRisk:
            risk = 1.0f;
            break;
        case rules::QuitterRule::emphysema:
            // A table value of 5 gives 3.5; one of 0.2 would give 0.14 and is held at 0.2.
            risk = std::max(v * 0.7f, 0.2f);
            break;
    }
    cv.smokingRisk = risk;
    setPartialRisk(s.appraisal, f::smokingClass, cause, cv.smokingRisk);
    foldPartialRisk(s.accumulators, cause, cv.smokingRisk);
    return true;
}

}  // namespace appraisal
