/*
 * Builds the table of questions once and answers lookups about it: which number a text holds, what
 * a code means, what a field shows, which answers open other questions. Small helpers make one
 * definition each, and buildDefinitions pushes them in record order, since definitionOf finds a
 * field by its position. The table is then shared, read-only, through fieldDefinitions. A value
 * travels as text: valueOfText turns it into a code, choiceOf finds the choice with that code, and
 * meaningOf and shownValue turn that choice into a word or a key.
 */
#include "dataentry/questionnaire.h"

#include <array>
#include <charconv>

namespace dataentry {

namespace {

using K = FieldKind;
using A = Applies;

// The record puts each text between double quotes, so one inside a text could not be told from the
// closing one. The three blanks split the help into two items.
constexpr std::string_view textHelp =
    "Any text of up to 255 characters, without double quotes.   It may be left empty if "
    "another of the three texts is given.";

// What an empty answer is written as. The appraisal lists a question as missing only when the
// factor made from it lies outside EDT's range: the checks then set the factor to 0 and name
// it. For most questions an empty 0 does exactly that, because the factor copies the answer or
// makes 0 of it and EDT starts at 1: questions 14, 17-26 and 33, the blood pressures, and the
// drinking amounts when all three are empty (no drinks give class 0). Two questions read 0 as
// a real answer but have a value that reads as none: miles (0 is taken as 1,000 miles a year;
// -1 miles lies below every range) and high-crime exposure (0 counts as "sometimes"; 5 or more
// gives class 0). No value reads as none for the seat belt (any percentage is a class), the six
// points questions 28-32 and 41 (any value counts points), cholesterol (0 is "not known", which
// EDT accepts and lists nowhere), the Pap questions 38 and 39 (a woman always gets a class),
// and the critical answers (age, height, weight, smoking: the record would be rejected). Those
// are written as 0 but cannot be left empty; which questions cannot, for the person at hand,
// follows at the save from the translation and EDT.
constexpr int emptyMiles = -1;
constexpr int emptyHighCrime = 9;

// Joins codes into ranges by stretching the last range when the next code follows on it: 1, 2, 3
// gives the single range 1 to 3, while 1, 2, 4 gives 1 to 2 and 4 to 4. This needs the codes in
// rising order; 2 before 1 would leave two separate ranges. An empty list gives no range.
std::vector<ValueRange> codesOf(const std::vector<Choice>& choices) {
    std::vector<ValueRange> out;
    for (const Choice& c : choices) {
        if (!out.empty() && out.back().high + 1 == c.code) {
            out.back().high = c.code;
        } else {
            out.push_back({c.code, c.code});
        }
    }
    return out;
}

// A question answered by one key; the record gets the code of the choice typed.
FieldDefinition choice(int answer, std::string_view question, std::string_view shortLabel,
                       std::vector<Choice> choices, int page, Applies applies = A::always,
                       std::string_view note = {}) {
    // The codes are taken out before the list is moved into the definition, since a moved-from
    // list can no longer be relied on.
    std::vector<ValueRange> codes = codesOf(choices);
    return {answer, K::choice, question, shortLabel, note, std::move(codes), std::move(choices),
            page,   applies,   0,        0,          false};
}

// Choices typed by the digit of their code.
std::vector<Choice> numbered(
    std::initializer_list<std::pair<std::string_view, std::string_view>> list) {
    // Codes and keys count up from 1 in list order, so moving an entry changes what its code means
    // in HDATA. The key is a single digit, which limits a list to nine entries. The views point at
    // string literals and so outlive the list passed in.
    std::vector<Choice> out;
    int code = 1;
    for (const auto& [word, text] : list) {
        out.push_back({code, char('0' + code), word, text});
        ++code;
    }
    return out;
}

// Yes and no are typed as Y and N everywhere; the record gets the code the question uses.
std::vector<Choice> yesNo(int yesCode, int noCode) {
    std::vector<Choice> out = {{yesCode, 'Y', "yes", "Y = yes"}, {noCode, 'N', "no", "N = no"}};
    // Rising order lets codesOf make one range. For yesNo(2, 1) the list starts as 2, 1 and is
    // swapped to 1 = N, 2 = Y, giving the range 1 to 2.
    if (yesCode > noCode) std::swap(out[0], out[1]);
    return out;
}
std::vector<Choice> yesNoOrUnknown() {
    return {{1, 'Y', "yes", "Y = yes"},
            {2, 'N', "no", "N = no"},
            {3, 'D', "not known", "D = does not know"}};
}

// The ranges say which values are accepted; the meanings merely attach a word to particular
// values. They do not widen the ranges, so a special value such as -1 has to appear in both. Their
// key is 0 because a number is typed out.
FieldDefinition number(int answer, std::string_view question, std::string_view shortLabel,
                       std::string_view help, std::vector<ValueRange> allowed, int page,
                       Applies applies = A::always, std::vector<Choice> meanings = {},
                       int emptyCode = 0) {
    return {answer, K::number, question, shortLabel, help, std::move(allowed), std::move(meanings),
            page,   applies,   0,        emptyCode,  false};
}

FieldDefinition text(std::string_view question, std::string_view shortLabel) {
    return {0, K::text, question, shortLabel, textHelp, {}, {}, 1, A::always, 20, 0, false};
}

// The position in this list is the field number, so the pushes must stay in record order. The
// identification takes positions 0 to 4, question 1 position 5 and question 44 position 48 (5 + 44
// - 1, as in answerField). The answer number passed to a helper has to agree with the position:
// setRecordItem finds the definition by position but stores by answer number. The list must be
// fieldCount long, because definitionOf does not check its index.
std::vector<FieldDefinition> buildDefinitions() {
    std::vector<FieldDefinition> s;
    s.push_back(text("First name", "First name"));
    s.push_back(text("Last name", "Last name"));
    s.push_back(text("Identification", "Ident."));
    s.push_back(
        choice(0, "Sex", "Sex", numbered({{"male", "1 = male"}, {"female", "2 = female"}}), 1));
    s.push_back(
        choice(0, "Race", "Race",
               numbered({{"white", "1 = white, or any race but black"}, {"black", "2 = black"}}), 1,
               A::always, "The appraisal has tables for white and black persons."));

    // Page 2: age, height, weight and smoking.
    s.push_back(number(1, "Age", "Age", "The age in years.", {{1, 120}}, 2));
    s.push_back(number(2, "Height without shoes: feet", "Height ft",
                       "Feet; the inches follow in the next question.", {{1, 8}}, 2));
    // Zero is a real answer here and also the empty code: 5 ft 0 in and 5 ft with the inches left
    // empty give the same record, so an empty field can only be noticed before the record is made.
    s.push_back(number(3, "Height without shoes: inches", "Height in",
                       "Inches over the feet (5 ft 0 in: type 0).", {{0, 11}}, 2));
    s.push_back(number(4, "Weight in indoor clothing, without shoes (pounds)", "Weight lbs",
                       "Pounds, in indoor clothing without shoes.", {{1, 999}}, 2));
    // Code 1 or 2 opens question 6 and code 2 also question 9. Code 3 closes questions 6 to 9,
    // which are then recorded as 0.
    s.push_back(choice(5, "Smokes cigarettes, cigars or a pipe?", "Smoking",
                       numbered({{"smokes", "1 = yes, smokes now"},
                                 {"has quit", "2 = used to smoke, has quit"},
                                 {"never", "3 = has never smoked"}}),
                       2));
    // The value -1 opens questions 7 and 8. With answer 5 = 1 and answer 6 = -1 both are asked;
    // with answer 6 = 20 neither is, and both are recorded as 0 even if amounts were typed
    // earlier. An empty answer keeps them closed too.
    s.push_back(number(6, "Cigarettes a day (now, or before quitting)", "Cigs/day",
                       "Cigarettes a day.", {{-1, -1}, {0, 199}}, 2, A::smoker,
                       {{-1, 0, "cigars",
                         "-1 = only cigars or a pipe (the next two questions give "
                         "the amounts)"},
                        {0, 0, "none", "0 = none"}}));
    s.push_back(number(7, "Cigars a day (only cigars or a pipe)", "Cigars/day",
                       "Number of cigars a day (0 for a pipe smoker).", {{0, 99}}, 2,
                       A::cigarsOrPipe));
    s.push_back(number(8, "Pipefuls a day (only cigars or a pipe)", "Pipes/day",
                       "Number of pipefuls a day (0 for a cigar smoker).", {{0, 99}}, 2,
                       A::cigarsOrPipe));
    // 10 is a ceiling that stands for anything longer: 25 years is typed as 10. The range starts
    // at 1, so a 0 in the record means that the question was not asked or has no accepted answer.
    s.push_back(number(9, "Years since quitting", "Years quit",
                       "Whole years (less than a year: 1).", {{1, 10}}, 2, A::quitter,
                       {{10, 0, "10+ years", "10 = ten years or more"}}));

    // Page 3: alcohol and driving.
    s.push_back(choice(10, "Drinks alcohol (beer, wine, liquor)?", "Drinking",
                       numbered({{"drinks", "1 = yes (the next three questions give the amounts)"},
                                 {"has quit", "2 = used to drink, has quit"},
                                 {"never", "3 = never, or less than one drink a week"}}),
                       3));
    s.push_back(number(11, "Bottles or cans of beer a week", "Beer/week", "Number a week.",
                       {{0, 999}}, 3, A::drinker));
    s.push_back(number(12, "Glasses of wine a week", "Wine/week", "Number a week.", {{0, 999}}, 3,
                       A::drinker));
    s.push_back(number(13, "Drinks of liquor a week (shots or mixed drinks)", "Liquor/wk",
                       "Number a week.", {{0, 999}}, 3, A::drinker));
    s.push_back(choice(14,
                       "Usual speed on open highways (own driving, or that\n"
                       "of the driver usually ridden with)",
                       "Speeding",
                       numbered({{"10+ over", "1 = more than 10 mph over the speed limit"},
                                 {"up to 10", "2 = up to 10 mph over the limit"},
                                 {"at limit", "3 = at or below the limit"}}),
                       3));
    // A typed 0 and an empty field stay apart here: the first is recorded as 0, fewer than 1,000
    // miles, the second as -1. Since -1 lies outside 0 to 99999, it cannot be confused with an
    // accepted answer.
    s.push_back(number(15, "Miles a year in a car, truck or on a motorcycle", "Miles/year",
                       "Miles a year as driver or passenger.", {{0, 99999}}, 3, A::always,
                       {{0, 0, "<1000", "0 = fewer than 1,000 miles"}}, emptyMiles));
    s.push_back(number(16, "Seat belt worn in a car (percent of the time)", "Seat belt%",
                       "Percent of the time.", {{0, 100}}, 3));
    s.push_back(choice(17,
                       "Drives after drinking, or rides with a driver who\n"
                       "has been drinking?",
                       "Drink-drv",
                       numbered({{"often", "1 = often (more than once a month)"},
                                 {"sometimes", "2 = sometimes (once a month or less)"},
                                 {"never", "3 = never"},
                                 {"nondrinker",
                                  "4 = never: does not drink and does not ride with drivers who "
                                  "drink"}}),
                       3));

    // Page 4: family and health history.
    s.push_back(choice(18, "Heart attack of a parent, brother or sister before 60?", "Fam. heart",
                       yesNoOrUnknown(), 4));
    s.push_back(choice(19, "Diabetes (sugar diabetes)?", "Diabetes",
                       {{1, 'N', "no", "N = no"},
                        {2, 'W', "well ctrl.", "W = yes, well controlled"},
                        {3, 'P', "poor ctrl.", "P = yes, not well controlled"}},
                       4));
    s.push_back(choice(20, "Exercise", "Exercise",
                       numbered({{"little", "1 = little or none"},
                                 {"some",
                                  "2 = some: walking, light activity, or vigorous exercise less "
                                  "than 3 times a week"},
                                 {"vigorous",
                                  "3 = vigorous (brisk walking, jogging, swimming, cycling) 20+ "
                                  "minutes, 3+ a week"}}),
                       4));
    s.push_back(choice(21,
                       "Chronic bronchitis, emphysema or asthma (told by a\n"
                       "doctor), or phlegm coughed up on most days?",
                       "Lungs",
                       numbered({{"diagnosed", "1 = yes, a doctor has said so"},
                                 {"phlegm", "2 = coughs up phlegm on most days"},
                                 {"neither", "3 = neither"}}),
                       4));
    s.push_back(choice(22, "Rheumatic fever, or a heart murmur found by a doctor?", "Rheumatic",
                       numbered({{"fever", "1 = has had rheumatic fever"},
                                 {"murmur", "2 = a heart murmur only"},
                                 {"neither", "3 = neither"}}),
                       4));
    s.push_back(
        choice(23,
               "Rectal polyps, colitis or rectal bleeding; rectal\n"
               "examination with a stool test in the past year?",
               "Rectal",
               numbered({{"polyps etc",
                          "1 = has had rectal polyps, ulcerative colitis or bleeding from "
                          "the rectum"},
                         {"no exam", "2 = none of these, and no such examination in the past year"},
                         {"examined",
                          "3 = none of these, examined (proctoscopy, stool test for "
                          "blood) in the past year"}}),
               4));
    s.push_back(
        choice(24, "Diabetes in a parent, brother or sister?", "Fam. diab.", yesNoOrUnknown(), 4));

    // Page 5: blood pressure and cholesterol.
    s.push_back(number(25, "Blood pressure, upper number (systolic), mm Hg", "Systolic",
                       "In mm Hg; leave it empty when it is not known.", {{1, 399}}, 5));
    s.push_back(number(26, "Blood pressure, lower number (diastolic), mm Hg", "Diastolic",
                       "In mm Hg; leave it empty when it is not known.", {{1, 299}}, 5));
    // Typing 0 for not known and leaving the field empty put the same 0 in the record; only the
    // typed 0 has a meaning to show beside the field.
    s.push_back(number(27, "Blood cholesterol, mg/dl", "Cholest.", "In mg/dl (mg per 100 ml).",
                       {{0, 999}}, 5, A::always, {{0, 0, "unknown", "0 = not known"}}));

    // Page 6: daily life.
    s.push_back(choice(28, "Close friends or relatives seen or talked with\nregularly", "Friends",
                       numbered({{"5 or more", "1 = five or more"},
                                 {"3 or 4", "2 = three or four"},
                                 {"1 or 2", "3 = one or two"},
                                 {"none", "4 = none"}}),
                       6));
    s.push_back(choice(29, "Satisfied with life in general?", "Satisfied",
                       numbered({{"mostly", "1 = mostly satisfied"},
                                 {"partly", "2 = partly satisfied"},
                                 {"not", "3 = not satisfied"}}),
                       6));
    s.push_back(choice(
        30, "Physical health", "Health",
        numbered({{"good", "1 = good or excellent"}, {"fair", "2 = fair"}, {"poor", "3 = poor"}}),
        6));
    s.push_back(choice(31, "Marital status", "Marital",
                       numbered({{"single", "1 = single, never married"},
                                 {"married", "2 = married"},
                                 {"partner", "3 = living with a partner as married"},
                                 {"separated", "4 = separated, divorced or widowed"},
                                 {"other", "5 = other"}}),
                       6));
    s.push_back(choice(
        32,
        "Serious loss or misfortune in the past year (death\n"
        "of someone close, divorce, lost job, serious illness)",
        "Loss",
        numbered({{"one", "1 = yes, one"}, {"two+", "2 = yes, two or more"}, {"none", "3 = no"}}),
        6));
    s.push_back(choice(33, "Carries a gun or knife for protection, or keeps a\ngun at home?",
                       "Weapons",
                       numbered({{"carries", "1 = carries a gun or knife"},
                                 {"at home", "2 = keeps a gun at home, does not carry one"},
                                 {"neither", "3 = neither"}}),
                       6));
    FieldDefinition highCrime = choice(
        34,
        "In high-crime areas, or with strangers where it\n"
        "could turn violent (bars late, hitchhiking, cash jobs)",
        "High crime",
        numbered({{"often", "1 = often"},
                  {"sometimes", "2 = sometimes"},
                  {"rarely", "3 = rarely or never"},
                  {"not known", "4 = does not know"}}),
        6, A::always, "Examples: bars late at night, hitchhiking, night work handling money.");
    // choice has no parameter for the empty code, so it is changed here, before the definition is
    // copied into the list; a later change to this variable would not reach the table.
    highCrime.emptyCode = emptyHighCrime;
    s.push_back(highCrime);

    // Page 7: the women's questions.
    s.push_back(choice(35, "Mother or a sister has had breast cancer?", "Fam.breast", yesNo(1, 2),
                       7, A::woman));
    // Asked only for sex code 2, like the rest of this page. For a man these answers are recorded
    // as 0, whatever was typed before the sex was changed.
    s.push_back(choice(36, "Examines her own breasts for lumps", "Self-exam",
                       numbered({{"monthly", "1 = every month"},
                                 {"2-4 months", "2 = every 2 to 4 months"},
                                 {"1-2 a year", "3 = once or twice a year"},
                                 {"never", "4 = never"}}),
                       7, A::woman));
    // The codes run the other way from the other yes-and-no questions: Y is stored as 2 and N as
    // 1. The operator types the same keys, so exchanging the two arguments would show only in the
    // record.
    s.push_back(choice(37, "Breasts examined by a doctor or nurse in the past\nyear?", "Br. exam",
                       yesNo(2, 1), 7, A::woman));
    s.push_back(choice(38, "Sexual intercourse begun before age 18, or several\nsexual partners?",
                       "Risk hist.", yesNo(1, 2), 7, A::woman));
    s.push_back(choice(39, "Pap smear (test for cancer of the cervix) in the\npast year?",
                       "Pap smear", yesNo(1, 2), 7, A::woman));

    // Page 8: schooling, sleep and the wish for information.
    s.push_back(
        number(40, "Years of school completed", "School yrs", "Years of school.", {{0, 30}}, 8));
    // The digit typed is a code and not a number of hours, and the codes do not follow the hours:
    // 7 hours is typed as 2 and 5 hours as 4.
    s.push_back(choice(41, "Hours of sleep at night, usually", "Sleep",
                       numbered({{"6 hours", "1 = 6 hours"},
                                 {"7-8 hours", "2 = 7 or 8 hours"},
                                 {"9+ hours", "3 = 9 hours or more"},
                                 {"5 or less", "4 = 5 hours or less"},
                                 {"varies", "5 = it varies a great deal"}}),
                       8));
    s.push_back(choice(42, "Wants information on a program to stop smoking?", "Info smoke",
                       yesNo(1, 2), 8));
    s.push_back(choice(43, "Wants information on a program to control weight?", "Info weigh",
                       yesNo(1, 2), 8));
    s.push_back(choice(44, "Wants information on a program to manage stress?", "Info stres",
                       yesNo(1, 2), 8));
    return s;
}

// Slot 0 is a filler that lets a page number serve as the index. A new page needs
// questionPageCount raised and a title added here; without the title the code still compiles and
// the page gets an empty one.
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

// The whole text has to be one number that fits an int: "-1" gives -1 and "007" gives 7. Nothing
// is returned for "12a" (characters left over), "+5" or " 5" (from_chars takes neither a plus sign
// nor leading blanks), "99999999999" (overflow) or an empty text.
std::optional<int> valueOfText(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

const std::vector<FieldDefinition>& fieldDefinitions() {
    // Built on the first call and kept until the program ends, so references to the definitions,
    // and pointers choiceOf returns from them, stay valid as long as the table is not changed.
    static const std::vector<FieldDefinition> definitions = buildDefinitions();
    return definitions;
}

const Choice* choiceOf(const FieldDefinition& def, int code) {
    for (const Choice& c : def.choices) {
        if (c.code == code) return &c;
    }
    return nullptr;
}

// Serves number questions too: for question 6, -1 gives "cigars" and 20 gives nothing. A name made
// of digits also gives nothing, because text fields have no choices.
std::string_view meaningOf(const FieldDefinition& def, std::string_view valueText) {
    const auto value = valueOfText(valueText);
    if (!value) return {};
    const Choice* c = choiceOf(def, *value);
    return c ? c->word : std::string_view();
}

// For question 37 the stored 2 shows as Y. A number question is never translated, so -1 stays -1;
// its choices have no key to show. A choice field that is empty or holds an unlisted code shows
// its text unchanged.
std::string shownValue(const FieldDefinition& def, std::string_view valueText) {
    if (def.kind == FieldKind::choice) {
        if (const auto value = valueOfText(valueText)) {
            if (const Choice* c = choiceOf(def, *value)) return std::string(1, c->key);
        }
    }
    return std::string(valueText);
}

// Has to name the same fields that isAsked reads. An Applies case that reads another field must be
// added here too, or a change to that field would not be reported as altering the questions.
bool decidesWhatIsAsked(int f) {
    return f == field::sexCode || f == answerField(5) || f == answerField(6) ||
           f == answerField(10);
}

std::string_view pageTitle(int page) {
    if (page < 1 || page > questionPageCount) return "";
    return pageTitles[std::size_t(page)];
}

}  // namespace dataentry
