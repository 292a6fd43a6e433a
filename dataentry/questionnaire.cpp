#include "dataentry/questionnaire.h"

#include <array>

namespace dataentry {

namespace {

using K = FieldKind;
using A = Applies;

constexpr std::string_view textHelp =
    "Any text of up to 255 characters, without double quotes. It may be left empty.";

// A question whose answer is one of the codes low..high.
FieldDefinition choice(int answer, std::string_view question, std::string_view shortLabel,
                       std::string_view help, int high, int page, Applies applies = A::always) {
    return {answer, K::number, question, shortLabel, help, {{1, high}}, page, applies, 0};
}

FieldDefinition number(int answer, std::string_view question, std::string_view shortLabel,
                       std::string_view help, std::vector<ValueRange> allowed, int page,
                       Applies applies = A::always) {
    return {answer, K::number, question, shortLabel, help, std::move(allowed), page, applies, 0};
}

std::vector<FieldDefinition> buildDefinitions() {
    std::vector<FieldDefinition> s;
    s.push_back({0, K::text, "First name", "First name", textHelp, {}, 1, A::always, 20});
    s.push_back({0, K::text, "Last name", "Last name", textHelp, {}, 1, A::always, 20});
    s.push_back({0, K::text, "Identification", "Ident.", textHelp, {}, 1, A::always, 20});
    s.push_back(choice(0, "Sex", "Sex", "1 = male   2 = female", 2, 1));
    s.push_back(choice(0, "Race", "Race",
                       "1 = white, or any race but black (the appraisal has tables for white and "
                       "black persons)   2 = black",
                       2, 1));

    // Page 2: age, height, weight and smoking.
    s.push_back(number(1, "Age", "Age",
                       "10 to 120 years. The appraisal covers ages 10 to 75; an older person "
                       "gets a letter instead of a report.",
                       {{10, 120}}, 2));
    s.push_back(number(2, "Height without shoes: feet", "Height feet",
                       "4 to 6 feet; the inches follow in the next question.", {{4, 6}}, 2));
    s.push_back(
        number(3, "                    and inches", "Height in.", "0 to 11 inches.", {{0, 11}}, 2));
    s.push_back(number(4, "Weight in indoor clothing, without shoes (pounds)", "Weight lbs",
                       "50 to 600 pounds.", {{50, 600}}, 2));
    s.push_back(choice(5, "Smokes cigarettes, cigars or a pipe?", "Smoking",
                       "1 = yes, smokes now   2 = used to smoke, has quit   3 = has never smoked",
                       3, 2));
    s.push_back(number(6, "Cigarettes a day (now, or before quitting)", "Cigarettes/d",
                       "Number a day, 0 to 199 (0 = none).   -1 = smokes or smoked only cigars "
                       "or a pipe: the next two questions then give the amounts.",
                       {{-1, -1}, {0, 199}}, 2, A::smoker));
    s.push_back(number(7, "Cigars a day (only cigars or a pipe)", "Cigars/day",
                       "Number of cigars a day, 0 to 99.", {{0, 99}}, 2, A::cigarsOrPipe));
    s.push_back(number(8, "Pipefuls a day (only cigars or a pipe)", "Pipefuls/day",
                       "Number of pipefuls a day, 0 to 99.", {{0, 99}}, 2, A::cigarsOrPipe));
    s.push_back(number(9, "Years since quitting", "Years quit",
                       "1 to 9 years (less than a year: 1).   10 = ten years or more.", {{1, 10}},
                       2, A::quitter));

    // Page 3: alcohol and driving.
    s.push_back(choice(10, "Drinks alcohol (beer, wine, liquor)?", "Drinking",
                       "1 = yes (the next three questions give the amounts)   2 = used to drink, "
                       "has quit   3 = never, or less than one drink a week",
                       3, 3));
    s.push_back(number(11, "Bottles or cans of beer a week", "Beer/week",
                       "Number a week, 0 to 999.", {{0, 999}}, 3, A::drinker));
    s.push_back(number(12, "Glasses of wine a week", "Wine/week", "Number a week, 0 to 999.",
                       {{0, 999}}, 3, A::drinker));
    s.push_back(number(13, "Drinks of liquor a week (shots or mixed drinks)", "Liquor/week",
                       "Number a week, 0 to 999.", {{0, 999}}, 3, A::drinker));
    s.push_back(choice(14,
                       "Usual speed on open highways (own driving, or that\n"
                       "of the driver usually ridden with)",
                       "Speeding",
                       "1 = more than 10 mph over the speed limit   2 = up to 10 mph over the "
                       "limit   3 = at or below the limit",
                       3, 3));
    s.push_back(number(15, "Miles a year in a car, truck or on a motorcycle", "Miles/year",
                       "Miles a year as driver or passenger.   0 = fewer than 1,000 miles.   1000 "
                       "to 50000 miles (more than 50,000: type 50000).",
                       {{0, 0}, {1000, 50000}}, 3));
    s.push_back(number(16, "Seat belt worn in a car (percent of the time)", "Seat belt %",
                       "0 to 100 percent of the time.", {{0, 100}}, 3));
    s.push_back(choice(17,
                       "Drives after drinking, or rides with a driver who\n"
                       "has been drinking?",
                       "Drink-drive",
                       "1 = often (more than once a month)   2 = sometimes (once a month or less)"
                       "   3 = never   4 = never: does not drink and does not ride with drivers "
                       "who drink",
                       4, 3));

    // Page 4: family and health history.
    s.push_back(choice(18, "Heart attack of a parent, brother or sister before 60?", "Family heart",
                       "1 = yes   2 = no   3 = does not know", 3, 4));
    s.push_back(choice(19, "Diabetes (sugar diabetes)?", "Diabetes",
                       "1 = no   2 = yes, well controlled   3 = yes, not well controlled", 3, 4));
    s.push_back(choice(20, "Exercise", "Exercise",
                       "1 = little or none   2 = some: walking, light activity, or vigorous "
                       "exercise less than 3 times a week   3 = vigorous (brisk walking, jogging, "
                       "swimming, cycling) 20 minutes or more, 3 or more times a week",
                       3, 4));
    s.push_back(choice(21,
                       "Chronic bronchitis, emphysema or asthma (told by a\n"
                       "doctor), or phlegm coughed up on most days?",
                       "Lungs",
                       "1 = yes, a doctor has said so   2 = coughs up phlegm on most days   "
                       "3 = neither",
                       3, 4));
    s.push_back(choice(22, "Rheumatic fever, or a heart murmur found by a doctor?", "Rheumatic",
                       "1 = has had rheumatic fever   2 = a heart murmur only   3 = neither", 3,
                       4));
    s.push_back(
        choice(23,
               "Rectal polyps, colitis or rectal bleeding; rectal\n"
               "examination with a stool test in the past year?",
               "Rectal",
               "1 = has had rectal polyps, ulcerative colitis or bleeding from the rectum"
               "   2 = none of these, and no such examination in the past year   3 = none "
               "of these, and examined (proctoscopy, stool test for blood) in the past year",
               3, 4));
    s.push_back(choice(24, "Diabetes in a parent, brother or sister?", "Family diab.",
                       "1 = yes   2 = no   3 = does not know", 3, 4));

    // Page 5: blood pressure and cholesterol.
    s.push_back(number(25, "Blood pressure, upper number (systolic), mm Hg", "Systolic",
                       "0 = not known.   70 to 300 mm Hg.", {{0, 0}, {70, 300}}, 5));
    s.push_back(number(26, "Blood pressure, lower number (diastolic), mm Hg", "Diastolic",
                       "0 = not known.   40 to 160 mm Hg.", {{0, 0}, {40, 160}}, 5));
    s.push_back(number(27, "Blood cholesterol, mg/dl", "Cholesterol",
                       "0 = not known.   50 to 999 mg/dl (mg per 100 ml).", {{0, 0}, {50, 999}},
                       5));

    // Page 6: daily life.
    s.push_back(choice(28, "Close friends or relatives seen or talked with\nregularly", "Friends",
                       "1 = five or more   2 = three or four   3 = one or two   4 = none", 4, 6));
    s.push_back(choice(29, "Satisfied with life in general?", "Satisfied",
                       "1 = mostly satisfied   2 = partly satisfied   3 = not satisfied", 3, 6));
    s.push_back(choice(30, "Physical health", "Health",
                       "1 = good or excellent   2 = fair   3 = poor", 3, 6));
    s.push_back(choice(31, "Marital status", "Marital",
                       "1 = single, never married   2 = married   3 = living with a partner as "
                       "married   4 = separated, divorced or widowed   5 = other",
                       5, 6));
    s.push_back(choice(32,
                       "Serious loss or misfortune in the past year (death\n"
                       "of someone close, divorce, lost job, serious illness)",
                       "Loss", "1 = yes, one   2 = yes, two or more   3 = no", 3, 6));
    s.push_back(choice(33, "Carries a gun or knife for protection, or keeps a\ngun at home?",
                       "Weapons",
                       "1 = carries a gun or knife   2 = keeps a gun at home, does not carry one"
                       "   3 = neither",
                       3, 6));
    s.push_back(
        choice(34,
               "In high-crime areas, or with strangers where it\n"
               "could turn violent (bars late, hitchhiking, cash jobs)",
               "High crime",
               "How often: 1 = often   2 = sometimes   3 = rarely or never   4 = does not "
               "know. Examples: bars late at night, hitchhiking, night work handling money.",
               4, 6));

    // Page 7: the women's questions.
    s.push_back(choice(35, "Mother or a sister has had breast cancer?", "Fam. breast",
                       "1 = yes   2 = no", 2, 7, A::woman));
    s.push_back(choice(36, "Examines her own breasts for lumps", "Self-exam",
                       "1 = every month   2 = every 2 to 4 months   3 = once or twice a year   "
                       "4 = never",
                       4, 7, A::woman));
    s.push_back(choice(37, "Breasts examined by a doctor or nurse in the past\nyear?",
                       "Breast exam", "1 = no   2 = yes", 2, 7, A::woman));
    s.push_back(choice(38, "Sexual intercourse begun before age 18, or several\nsexual partners?",
                       "Early/partner", "1 = yes   2 = no", 2, 7, A::woman));
    s.push_back(choice(39, "Pap smear (test for cancer of the cervix) in the\npast year?",
                       "Pap smear", "1 = yes   2 = no", 2, 7, A::woman));

    // Page 8: schooling, sleep and the wish for information.
    s.push_back(
        number(40, "Years of school completed", "School years", "0 to 30 years.", {{0, 30}}, 8));
    s.push_back(choice(41, "Hours of sleep at night, usually", "Sleep",
                       "1 = 6 hours   2 = 7 or 8 hours   3 = 9 hours or more   4 = 5 hours or "
                       "less   5 = it varies a great deal",
                       5, 8));
    s.push_back(choice(42, "Wants information on a program to stop smoking?", "Info smoking",
                       "1 = yes   2 = no", 2, 8));
    s.push_back(choice(43, "Wants information on a program to control weight?", "Info weight",
                       "1 = yes   2 = no", 2, 8));
    s.push_back(choice(44, "Wants information on a program to manage stress?", "Info stress",
                       "1 = yes   2 = no", 2, 8));
    return s;
}

constexpr std::array<std::string_view, questionPageCount + 1> pageTitles = {
    "",
    "THE PERSON",
    "AGE, HEIGHT, WEIGHT, SMOKING",
    "ALCOHOL AND DRIVING",
    "FAMILY AND HEALTH HISTORY",
    "BLOOD PRESSURE AND CHOLESTEROL",
    "DAILY LIFE",
    "WOMEN ONLY",
    "SCHOOL, SLEEP, INFORMATION",
};

}  // namespace

const std::vector<FieldDefinition>& fieldDefinitions() {
    static const std::vector<FieldDefinition> definitions = buildDefinitions();
    return definitions;
}

std::string_view pageTitle(int page) {
    if (page < 1 || page > questionPageCount) return "";
    return pageTitles[std::size_t(page)];
}

}  // namespace dataentry
