/*
 * Turns the numbered answers of a questionnaire into the factor values that the limits are checked
 * against, then judges those values. Translation copies some answers straight across and grades
 * others into small classes, with the smoking, drinking and points rules writing into the same
 * result. Judging is a separate step over a finished factor record: it changes no value and only
 * marks each factor as valid, dropped or rejecting, so the caller acts on the verdict.
 */
#include "formats/translation.h"

#include <algorithm>

#include "console/basic_number.h"

namespace formats {

namespace {

// The smoking rule on answers 5 (status), 6, 7, 8 (amounts) and 9 (years since quitting).
void applySmokingRule(const AnswerRecord& a, FactorRecord& value) {
    float& smokingClass = value[factor::smokingClass];
    float& years = value[factor::yearsSinceQuitting];
    smokingClass = 0;
    years = 0;
    const float status = a.answer[5];
    // A quitter who gives no years keeps 0 in both factors; this must come before the test for
    // class 7, which would otherwise catch him.
    if (status == 2 && a.answer[9] == 0) return;
    if (status == 2 && a.answer[9] < 10) years = a.answer[9];
    // Nonzero years mark a recent quitter, who is graded by amount like a smoker. With status 2,
    // answer 9 = 3 goes on to the amounts, while 12 leaves years at 0 and gives class 7.
    if (status != 1 && !(status > 3) && years == 0) {
        smokingClass = 7;
        return;
    }
    if (status > 3) return;
    const float perDay = a.answer[6];
    if (perDay >= 40) {
        smokingClass = 1;
    } else if (perDay >= 20) {
        smokingClass = 2;
    } else if (perDay >= 10) {
        smokingClass = 3;
    } else if (perDay >= 1) {
        smokingClass = 4;
    }
    // The other amounts grade the class only when answer 6 holds no count (a negative value).
    if (perDay < 0) {
        // Answer 7 is tested second and so wins over answer 8: with answer 8 = 6 and answer 7 = 0
        // the class is 5, but answer 7 = 5 makes it 4.
        if (a.answer[8] >= 5) {
            smokingClass = 5;
        } else if (a.answer[8] >= 1) {
            smokingClass = 6;
        }
        if (a.answer[7] >= 5) {
            smokingClass = 4;
        } else if (a.answer[7] >= 1) {
            smokingClass = 5;
        }
    }
}

// The drinking rule on answer 10 (status) and answers 11, 12, 13 (amounts).
void applyDrinkingRule(const AnswerRecord& a, Translation& t) {
    float& drinkingClass = t.factor[factor::drinkingClass];
    drinkingClass = 0;
    const float status = a.answer[10];
    if (status != 0 && status != 1) {
        if (status == 2) drinkingClass = 6;
        if (status == 3) drinkingClass = 7;
        return;
    }
    const float sum = a.answer[11] + a.answer[12] + a.answer[13];
    // Set only on this path and before rounding, so an empty value tells the caller that nothing
    // was added up.
    t.drinksAdded = sum;
    const double total = console::roundHalfAway(sum);
    if (total >= 41) {
        drinkingClass = 1;
    } else if (total >= 25) {
        drinkingClass = 2;
    } else if (total >= 7) {
        drinkingClass = 3;
    } else if (total >= 3) {
        drinkingClass = 4;
    } else if (total >= 1) {
        drinkingClass = 5;
    }
}

void applyPointsRule(const AnswerRecord& a, Translation& t) {
    int total = 0;
    for (int i = 1; i < int(pointsAnswers.size()); ++i) {
        const double value = console::roundHalfAway(a.answer[pointsAnswers[std::size_t(i)]]);
        // The range is tested before the conversion to int, so a huge answer cannot overflow it.
        // Anything outside 1..6 scores as 6: six answers of 0 give 3+5+5+3+5+3 = 24 points, class
        // 2.
        const int v = (value < 1 || value > 6) ? 6 : int(value);
        total += answerPoints[std::size_t(i)][std::size_t(v)];
    }
    t.pointsTotal = std::int16_t(total);
    t.factor[factor::pointsClass] = total >= 27 ? 1.0f : total >= 18 ? 2.0f : 3.0f;
}

}  // namespace

Translation translateAnswerRecord(const AnswerRecord& a) {
    Translation t;
    auto& value = t.factor;
    // The group is set at the end; the women's rules read the sex from it.
    value[factor::raceSexGroup] = float(a.sexCode);
    value[factor::frameSize] = 2;
    value[factor::age] = a.answer[1];
    // Feet and inches become inches, plus the sex code, which the group still holds here: 5 ft 10
    // with code 1 gives 71.
    value[factor::heightInShoes] = 12.0f * a.answer[2] + a.answer[3] + value[factor::raceSexGroup];
    value[factor::weight] = a.answer[4];

    applySmokingRule(a, value);
    applyDrinkingRule(a, t);

    value[factor::speedingClass] = a.answer[14];
    value[factor::milesPerYear] = a.answer[15] == 0 ? 1000.0f : a.answer[15];
    const float belt = a.answer[16];
    value[factor::seatBeltClass] = belt < 15 ? 1.0f : belt < 25 ? 2.0f : belt < 75 ? 3.0f : 4.0f;

    value[factor::drinkingDrivingClass] = a.answer[17];
    const float a18 = a.answer[18];
    value[factor::familyHeartClass] = a18 == 1 ? 2.0f : a18 == 2 ? 1.0f : a18 == 3 ? 3.0f : 0.0f;
    value[factor::diabetesClass] = a.answer[19];
    value[factor::exerciseClass] = a.answer[20];
    value[factor::lungDiseaseClass] = a.answer[21];
    value[factor::rheumaticClass] = a.answer[22];
    value[factor::rectalClass] = a.answer[23];
    value[factor::familyDiabetesClass] = a.answer[24];
    value[factor::systolicPressure] = a.answer[25];
    value[factor::diastolicPressure] = a.answer[26];
    const float cholesterol = a.answer[27];
    value[factor::cholesterolClass] = cholesterol < 1     ? 0.0f
                                      : cholesterol < 220 ? 3.0f
                                      : cholesterol < 280 ? 2.0f
                                                          : 1.0f;

    applyPointsRule(a, t);

    const float a33 = a.answer[33];
    value[factor::weaponsClass] = (a33 == 1 || a33 == 2 || a33 == 3) ? a33 : 0.0f;
    const float a34 = a.answer[34];
    // The order matters: 1 and 3 are picked out first, so 0, 2, 4 and negative answers give 2, and
    // 5 or more gives 0.
    value[factor::highCrimeClass] = a34 == 1 ? 1.0f : a34 == 3 ? 3.0f : a34 < 5 ? 2.0f : 0.0f;

    value[factor::breastClass] = 0;
    value[factor::papTestClass] = 0;
    if (value[factor::raceSexGroup] != 1) {
        if (a.answer[35] == 1) {
            value[factor::breastClass] = 7;
        } else {
            if (a.answer[36] > 0 && a.answer[36] < 5)
                value[factor::breastClass] = 5.0f - a.answer[36];
            // Overrides the class just made from answer 36, except when that answer is 4, which
            // keeps its class 1.
            if (a.answer[36] != 4 && a.answer[37] == 2) value[factor::breastClass] = 5;
        }
        value[factor::papTestClass] = a.answer[38] == 1 ? 1.0f : 3.0f;
        if (a.answer[39] == 1) value[factor::papTestClass] += 1;
    }

    t.raceCode = a.raceCode == 2 ? std::int16_t(2) : std::int16_t(1);
    // Packs both codes into 1..4 for sex codes 1 and 2: race 1 gives 1 or 2, race 2 gives 3 or 4.
    // It must follow every rule that reads the plain sex code.
    value[factor::raceSexGroup] = float(2 * t.raceCode + a.sexCode - 2);
    return t;
}

bool isCriticalFactor(int factorNo) {
    return std::find(criticalFactors.begin(), criticalFactors.end(), factorNo) !=
           criticalFactors.end();
}

RecordVerdict judgeRecord(const EdtLimits& limits, int sexCode, const FactorRecord& values) {
    RecordVerdict verdict;
    // The sex code selects the limits below, so a bad one ends the judging before any lookup.
    if (sexCode != 1 && sexCode != 2) {
        verdict.sexInvalid = true;
        return verdict;
    }
    verdict.ageLetter = values[factor::age] >= letterAge;
    static_assert(firstCheckedFactor >= 1 && sexCount == 2);
    for (int n = firstCheckedFactor; n <= factorCount; ++n) {
        FactorVerdict& v = verdict.factorVerdict[std::size_t(n)];
        if (isWithinLimits(limits, std::size_t(n), std::size_t(sexCode), values[std::size_t(n)])) {
            v = FactorVerdict::valid;
        } else if (verdict.ageLetter || isCriticalFactor(n)) {
            v = FactorVerdict::rejects;
            // Factors are visited in ascending order, so the first hit is the lowest; the loop
            // goes on to give the later factors their verdicts too.
            if (verdict.firstRejecting == 0) verdict.firstRejecting = n;
        } else {
            v = FactorVerdict::dropped;
        }
    }
    return verdict;
}

}  // namespace formats
