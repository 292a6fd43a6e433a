#include "appraisal/answers.h"

#include "console/basic_number.h"

namespace appraisal {

namespace {

// The smoking rule on answers 5 (status), 6, 7, 8 (amounts) and 9 (years since quitting).
void applySmokingRule(const AnswerRecord& a, Person& p) {
    float& smokingClass = p.factor[f::smokingClass];
    float& years = p.factor[f::yearsSinceQuitting];
    smokingClass = 0;
    years = 0;
    const float status = a.answer[5];
    if (status == 2 && a.answer[9] == 0) return;
    if (status == 2 && a.answer[9] < 10) years = a.answer[9];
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
void applyDrinkingRule(Host& host, const AnswerRecord& a, Person& p) {
    float& drinkingClass = p.factor[f::drinkingClass];
    drinkingClass = 0;
    const float status = a.answer[10];
    if (status != 0 && status != 1) {
        if (status == 2) drinkingClass = 6;
        if (status == 3) drinkingClass = 7;
        return;
    }
    p.totalDrinks = host.whole(a.answer[11] + a.answer[12] + a.answer[13], "adding up drinks");
    const int total = p.totalDrinks;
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

void applyPointsRule(const AnswerRecord& a, Person& p) {
    static constexpr std::array<int, 7> gradedAnswers = {0, 28, 29, 30, 31, 32, 41};
    int total = 0;
    for (int i = 1; i <= 6; ++i) {
        const double value = console::roundHalfAway(a.answer[gradedAnswers[std::size_t(i)]]);
        const int v = (value < 1 || value > 6) ? 6 : int(value);
        total += answerPoints[std::size_t(i)][std::size_t(v)];
    }
    p.pointsTotal = std::int16_t(total);
    p.factor[f::pointsClass] = total >= 27 ? 1.0f : total >= 18 ? 2.0f : 3.0f;
}

}  // namespace

void translateAnswers(Host& host, const AnswerRecord& a, Person& p, RunState& run) {
    if (host.tracing()) host.screenLine("TRANSLATE DATA FOR: " + a.idText + " ON FORM B");
    auto& factor = p.factor;
    p.sexCode = a.sexCode;
    p.raceCode = a.raceCode;
    // The group is set at the end; the women's rules read the sex from it.
    factor[f::raceSexGroup] = float(p.sexCode);
    factor[f::frameSize] = 2;
    factor[f::age] = a.answer[1];
    factor[f::heightInShoes] = 12.0f * a.answer[2] + a.answer[3] + factor[f::raceSexGroup];
    factor[f::weight] = a.answer[4];

    applySmokingRule(a, p);
    applyDrinkingRule(host, a, p);

    factor[f::speedingClass] = a.answer[14];
    factor[f::milesPerYear] = a.answer[15] == 0 ? 1000.0f : a.answer[15];
    const float belt = a.answer[16];
    factor[f::seatBeltClass] = belt < 15 ? 1.0f : belt < 25 ? 2.0f : belt < 75 ? 3.0f : 4.0f;

    factor[f::drinkingDrivingClass] = a.answer[17];
    const float a18 = a.answer[18];
    factor[f::familyHeartClass] = a18 == 1 ? 2.0f : a18 == 2 ? 1.0f : a18 == 3 ? 3.0f : 0.0f;
    factor[f::diabetesClass] = a.answer[19];
    factor[f::exerciseClass] = a.answer[20];
    factor[f::lungDiseaseClass] = a.answer[21];
    factor[f::rheumaticClass] = a.answer[22];
    factor[f::rectalClass] = a.answer[23];
    factor[f::familyDiabetesClass] = a.answer[24];
    factor[f::systolicPressure] = a.answer[25];
    factor[f::diastolicPressure] = a.answer[26];
    const float cholesterol = a.answer[27];
    factor[f::cholesterolClass] = cholesterol < 1     ? 0.0f
                                  : cholesterol < 220 ? 3.0f
                                  : cholesterol < 280 ? 2.0f
                                                      : 1.0f;

    applyPointsRule(a, p);

    const float a33 = a.answer[33];
    factor[f::weaponsClass] = (a33 == 1 || a33 == 2 || a33 == 3) ? a33 : 0.0f;
    const float a34 = a.answer[34];
    factor[f::highCrimeClass] = a34 == 1 ? 1.0f : a34 == 3 ? 3.0f : a34 < 5 ? 2.0f : 0.0f;

    factor[f::breastClass] = 0;
    factor[f::papTestClass] = 0;
    if (factor[f::raceSexGroup] != 1) {
        if (a.answer[35] == 1) {
            factor[f::breastClass] = 7;
        } else {
            if (a.answer[36] > 0 && a.answer[36] < 5) factor[f::breastClass] = 5.0f - a.answer[36];
            if (a.answer[36] != 4 && a.answer[37] == 2) factor[f::breastClass] = 5;
        }
        factor[f::papTestClass] = a.answer[38] == 1 ? 1.0f : 3.0f;
        if (a.answer[39] == 1) factor[f::papTestClass] += 1;
    }

    if (p.raceCode != 2) p.raceCode = 1;
    factor[f::raceSexGroup] = float(2 * p.raceCode + p.sexCode - 2);
    p.heightInches =
        host.whole(factor[f::heightInShoes] - float(p.sexCode), "computing the height");
    ++run.recordNo;
    run.pass = 1;
}

}  // namespace appraisal
