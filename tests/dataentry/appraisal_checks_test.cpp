// The answers as the appraisal will take them: which fields make each factor, the values EDT
// leaves each field, what leaving a field refuses, and how the save sorts the questions left
// empty.
#include "dataentry/appraisal_checks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dataentry/field_input.h"
#include "tests/dataentry/helpers.h"

namespace dataentry {
namespace {

using dataentry_test::deliveredEdt;
using dataentry_test::setLimits;
namespace factor = formats::factor;

int a(int answer) {
    return answerField(answer);
}

using Values = std::vector<std::pair<int, std::string>>;

PersonEntry personWith(const Values& values) {
    PersonEntry p;
    for (const auto& [f, v] : values)
        p.value[std::size_t(f)] = v;
    return p;
}

PersonEntry changed(PersonEntry p, const Values& values) {
    for (const auto& [f, v] : values)
        p.value[std::size_t(f)] = v;
    return p;
}

// A man who answered every question he is asked: never smoked, drinks, 5 ft 10 in.
PersonEntry completeMan() {
    return personWith({{field::nameText1, "JOHN"},
                       {field::sexCode, "1"},
                       {field::raceCode, "1"},
                       {a(1), "45"},
                       {a(2), "5"},
                       {a(3), "10"},
                       {a(4), "180"},
                       {a(5), "3"},
                       {a(10), "1"},
                       {a(11), "4"},
                       {a(12), "2"},
                       {a(13), "0"},
                       {a(14), "2"},
                       {a(15), "12000"},
                       {a(16), "50"},
                       {a(17), "3"},
                       {a(18), "2"},
                       {a(19), "1"},
                       {a(20), "2"},
                       {a(21), "3"},
                       {a(22), "3"},
                       {a(23), "2"},
                       {a(24), "2"},
                       {a(25), "130"},
                       {a(26), "80"},
                       {a(27), "210"},
                       {a(28), "1"},
                       {a(29), "1"},
                       {a(30), "1"},
                       {a(31), "2"},
                       {a(32), "3"},
                       {a(33), "3"},
                       {a(34), "3"},
                       {a(40), "12"},
                       {a(41), "2"},
                       {a(42), "2"},
                       {a(43), "2"},
                       {a(44), "2"}});
}

PersonEntry completeWoman() {
    return changed(completeMan(), {{field::sexCode, "2"},
                                   {a(35), "2"},
                                   {a(36), "1"},
                                   {a(37), "2"},
                                   {a(38), "2"},
                                   {a(39), "1"}});
}

TEST(FactorInputs, AreExactlyTheFieldsTheTranslationReadsForEachFactor) {
    // Random records, each field drawn from its form values and a few others; changing a field
    // that is not an input of a factor never changes the factor, and every input changes it
    // for some record.
    std::mt19937 random(12);
    const std::vector<int> odd = {0, -1, 9, 100, 1000};
    auto draw = [&](int f) {
        const auto& allowed = definitionOf(f).allowed;
        if (f == field::sexCode) return int(random() % 2) + 1;
        if (allowed.empty() || random() % 5 == 0) return odd[random() % odd.size()];
        const ValueRange& r = allowed[random() % allowed.size()];
        // Small values half of the time, where the classes of amounts and counts change.
        const int high = random() % 2 ? std::min(r.high, r.low + 12) : r.high;
        return r.low + int(random() % unsigned(high - r.low + 1));
    };
    std::vector<std::vector<bool>> seenChanging(formats::factorCount + 1,
                                                std::vector<bool>(fieldCount));
    for (int trial = 0; trial < 20000; ++trial) {
        formats::AnswerRecord record;
        for (int f = field::sexCode; f < fieldCount; ++f)
            setRecordItem(record, f, draw(f));
        const auto before = formats::translateAnswerRecord(record);
        const int f = field::sexCode + int(random() % unsigned(fieldCount - field::sexCode));
        formats::AnswerRecord other = record;
        setRecordItem(other, f, draw(f));
        const auto after = formats::translateAnswerRecord(other);
        for (int n = 1; n <= formats::factorCount; ++n) {
            const auto& inputs = inputsOf(n);
            const bool isInput = std::find(inputs.begin(), inputs.end(), f) != inputs.end();
            if (before.factor[n] != after.factor[n]) {
                EXPECT_TRUE(isInput) << "factor " << n << " changes with field " << f;
                seenChanging[std::size_t(n)][std::size_t(f)] = true;
            }
        }
    }
    for (int n = 1; n <= formats::factorCount; ++n) {
        for (int f : inputsOf(n))
            EXPECT_TRUE(seenChanging[std::size_t(n)][std::size_t(f)]) << n << " " << f;
    }
}

TEST(FieldLimits, EdtNarrowsEachFieldToTheValuesTheAppraisalCanAccept) {
    formats::EdtLimits office = deliveredEdt();
    setLimits(office, factor::heightInShoes, 60, 70);
    setLimits(office, factor::speedingClass, 1, 2);
    setLimits(office, factor::milesPerYear, 500, 80000);
    office[factor::weight][formats::highestAccepted][2] = 300;  // women only
    struct Case {
        const formats::EdtLimits* limits;
        int field;
        std::string sex;
        std::string hint;
    };
    const formats::EdtLimits delivered = deliveredEdt();
    const Case cases[] = {
        // The delivered EDT: its ranges where a factor copies the answer; where EDT says
        // nothing the form's own (inches 0-11, cholesterol 0-999 since every value has a class).
        {&delivered, a(1), "", "10-75"},
        {&delivered, a(2), "", "4-6"},  // 4 ft 9 in .. 6 ft 11 in: 58..84 inches in shoes
        {&delivered, a(3), "", "0-11"},
        {&delivered, a(4), "", "50-600"},
        {&delivered, a(15), "", "0,1000-50000"},  // 0 is taken as 1,000 miles
        {&delivered, a(16), "", "0-100"},
        {&delivered, a(25), "", "70-300"},
        {&delivered, a(26), "", "40-160"},
        {&delivered, a(27), "", "0-999"},
        {&delivered, a(9), "", "1-10"},
        {&delivered, a(18), "", "Y/N/D"},
        {&delivered, field::sexCode, "", "1-2"},
        // A changed EDT changes the form with it.
        {&office, a(2), "", "4-5"},
        {&office, a(14), "", "1-2"},
        {&office, a(15), "", "0,500-80000"},
        {&office, a(4), "", "50-600"},
        {&office, a(4), "1", "50-600"},
        {&office, a(4), "2", "50-300"},
    };
    for (const auto& c : cases) {
        FieldLimits limits(*c.limits);
        const PersonEntry p = personWith({{field::sexCode, c.sex}});
        EXPECT_EQ(c.hint, allowedHint(limits.definition(p, c.field)))
            << "field " << c.field << " sex " << c.sex;
    }
    // Without EDT the form's own values stand.
    FieldLimits none;
    EXPECT_EQ("1-120", allowedHint(none.definition(PersonEntry{}, a(1))));

    // A refused value says that EDT refuses it.
    FieldLimits limits(office);
    const FieldDefinition& speeding = limits.definition(PersonEntry{}, a(14));
    FieldEdit edit = beginEdit(speeding, "");
    EXPECT_EQ("3 (at limit) is not an answer EDT allows; type 1 (10+ over) or 2 (up to 10)",
              typeCharacter(speeding, edit, '3').refusal);
    FieldLimits deliveredLimits(delivered);
    const FieldDefinition& age = deliveredLimits.definition(PersonEntry{}, a(1));
    edit = beginEdit(age, "");
    EXPECT_EQ("8 cannot become an allowed answer: EDT: 10 to 75",
              typeCharacter(age, edit, '8').refusal);
    typeCharacter(age, edit, '7');
    EXPECT_EQ("78 is refused (EDT: 10 to 75); the field still holds 7",
              typeCharacter(age, edit, '8').refusal);
}

TEST(LeavingAField, RefusesWhatVita1WouldRejectOrDropOnceItsAnswersAreGiven) {
    formats::EdtLimits office = deliveredEdt();
    setLimits(office, factor::systolicPressure, 90, 250);
    setLimits(office, factor::speedingClass, 1, 2);
    const formats::EdtLimits delivered = deliveredEdt();
    const PersonEntry woman = personWith({{field::sexCode, "2"}});
    const PersonEntry man = personWith({{field::sexCode, "1"}});
    struct Case {
        const formats::EdtLimits* limits;
        PersonEntry person;
        int field;
        std::string message;  // empty: the field may be left
    };
    const Case cases[] = {
        // The height needs the feet, the inches and the sex (the heel: 1 inch for a man, 2
        // for a woman).
        {&delivered, changed(woman, {{a(2), "4"}, {a(3), "6"}}), a(3),
         "4 ft 6 in, 56 in shoes (woman): EDT takes 58-84, VITA1 rejects the record"},
        {&delivered, changed(woman, {{a(2), "4"}}), a(2), ""},  // waits for the inches
        {&delivered, changed(woman, {{a(2), "4"}, {a(3), "8"}}), a(3), ""},
        {&delivered, changed(man, {{a(2), "4"}, {a(3), "8"}}), field::sexCode,
         "4 ft 8 in, 57 in shoes (man): EDT takes 58-84, VITA1 rejects the record"},
        {&delivered, personWith({{a(2), "4"}, {a(3), "6"}}), a(3), ""},  // waits for the sex
        // Smoking: a smoker or recent quitter needs an amount.
        {&delivered, changed(man, {{a(5), "1"}, {a(6), "0"}}), a(6),
         "No amount smoked (smoking class 0): EDT takes 1-7, VITA1 rejects the record"},
        {&delivered, changed(man, {{a(5), "2"}, {a(6), "0"}}), a(6), ""},  // years not given
        {&delivered, changed(man, {{a(5), "2"}, {a(6), "0"}, {a(9), "3"}}), a(9),
         "No amount smoked (smoking class 0): EDT takes 1-7, VITA1 rejects the record"},
        {&delivered, changed(man, {{a(5), "2"}, {a(6), "0"}, {a(9), "10"}}), a(9), ""},
        {&delivered, changed(man, {{a(5), "1"}, {a(6), "-1"}, {a(7), "0"}}), a(7), ""},
        {&delivered, changed(man, {{a(5), "1"}, {a(6), "-1"}, {a(7), "0"}, {a(8), "0"}}), a(8),
         "No amount smoked (smoking class 0): EDT takes 1-7, VITA1 rejects the record"},
        // A drinker of nothing a week is no drinking class at all.
        {&delivered, changed(man, {{a(10), "1"}, {a(11), "0"}, {a(12), "0"}, {a(13), "0"}}), a(13),
         "No drinks a week (drinking class 0): EDT takes 1-7, VITA1 drops it as missing"},
        {&delivered, changed(man, {{a(10), "1"}, {a(11), "0"}, {a(12), "0"}}), a(12), ""},
        // Answers that are their factor, against an office's own limits.
        {&office, changed(man, {{a(25), "80"}}), a(25),
         "Systolic 80: EDT takes 90-250, VITA1 drops it as missing"},
        {&office, changed(man, {{a(14), "3"}}), a(14),
         "Speeding 3 (at limit): EDT takes 1-2, VITA1 drops it as missing"},
        {&delivered, changed(man, {{a(1), "80"}}), a(1),
         "Age 80: EDT takes 10-75, VITA1 rejects the record"},
        {&delivered, changed(man, {{a(4), "40"}}), a(4),
         "40 pounds: EDT takes 50-600, VITA1 rejects the record"},
        {&delivered, changed(man, {{a(40), "3"}}), a(40), ""},  // not used by the appraisal
    };
    for (const auto& c : cases) {
        const auto problem = problemOnLeaving(c.person, *c.limits, c.field);
        EXPECT_EQ(c.message, problem ? problem->message : "") << "field " << c.field;
        if (problem) {
            EXPECT_LE(problem->message.size(), 80u) << problem->message;
        }
    }
}

TEST(SaveCheck, EveryQuestionLeftEmptyIsSortedAsTheAppraisalWillTakeIt) {
    using U = Unanswered;
    struct Case {
        PersonEntry person;
        std::vector<int> emptied;
        std::vector<UnansweredQuestion> expected;
    };
    const PersonEntry man = completeMan(), woman = completeWoman();
    std::vector<Case> cases;
    // One question at a time, for the complete man: what an empty answer becomes.
    const std::vector<std::pair<int, U>> single = {
        {field::raceCode, U::needed},  // empty is taken as white
        {a(1), U::needed},             // age, height, weight and smoking reject the record
        {a(2), U::needed},
        {a(3), U::needed},
        {a(4), U::needed},
        {a(5), U::needed},            // empty is taken as "never smoked"
        {a(10), U::listedAsMissing},  // no drinking status, no amounts: no class
        {a(11), U::needed},           // the other amounts count without it
        {a(14), U::listedAsMissing},
        {a(15), U::listedAsMissing},  // written as -1 miles: 0 would be 1,000
        {a(16), U::needed},           // every percentage is a seat-belt class
        {a(17), U::listedAsMissing},
        {a(18), U::listedAsMissing},
        {a(19), U::listedAsMissing},
        {a(20), U::listedAsMissing},
        {a(21), U::listedAsMissing},
        {a(22), U::listedAsMissing},
        {a(23), U::listedAsMissing},
        {a(24), U::listedAsMissing},
        {a(25), U::listedAsMissing},
        {a(26), U::listedAsMissing},
        {a(27), U::needed},  // 0 is "not known", which no list names
        {a(28), U::needed},  // the points questions count any value
        {a(29), U::needed},
        {a(30), U::needed},
        {a(31), U::needed},
        {a(32), U::needed},
        {a(33), U::listedAsMissing},
        {a(34), U::listedAsMissing},  // written as 9: 0 would be "sometimes"
        {a(40), U::notUsed},
        {a(41), U::needed},
        {a(42), U::notUsed},
        {a(43), U::notUsed},
        {a(44), U::notUsed},
    };
    for (const auto& [f, kind] : single)
        cases.push_back({man, {f}, {{f, kind}}});
    // The women's questions, alone and together.
    for (int answer : {35, 36, 37, 38, 39})
        cases.push_back({woman, {a(answer)}, {{a(answer), U::needed}}});
    cases.push_back(
        {woman,
         {a(35), a(36), a(37)},
         {{a(35), U::listedAsMissing}, {a(36), U::listedAsMissing}, {a(37), U::listedAsMissing}}});
    // Breast cancer in the family: the examinations are not used.
    cases.push_back({changed(woman, {{a(35), "1"}}),
                     {a(36), a(37)},
                     {{a(36), U::notUsed}, {a(37), U::notUsed}}});
    // All three drinking amounts: no drinks, no class.
    cases.push_back(
        {man,
         {a(11), a(12), a(13)},
         {{a(11), U::listedAsMissing}, {a(12), U::listedAsMissing}, {a(13), U::listedAsMissing}}});
    // A quitter of ten years or more: the amount smoked is not used.
    cases.push_back({changed(man, {{a(5), "2"}, {a(9), "10"}}), {a(6)}, {{a(6), U::notUsed}}});
    cases.push_back(
        {changed(man, {{a(5), "2"}, {a(9), "4"}, {a(6), "20"}}), {a(6)}, {{a(6), U::needed}}});
    // A cigar smoker: the pipefuls do not count once cigars are given.
    cases.push_back(
        {changed(man, {{a(5), "1"}, {a(6), "-1"}, {a(7), "3"}}), {a(8)}, {{a(8), U::notUsed}}});
    cases.push_back(
        {changed(man, {{a(5), "1"}, {a(6), "-1"}, {a(8), "3"}}), {a(7)}, {{a(7), U::needed}}});
    // At the letter age (where EDT takes it) an answer out of range rejects the record.
    const formats::EdtLimits delivered = deliveredEdt();
    formats::EdtLimits oldAges = delivered;
    setLimits(oldAges, factor::age, 10, 90);

    for (const auto& c : cases) {
        PersonEntry p = c.person;
        for (int f : c.emptied)
            p.value[std::size_t(f)].clear();
        const SaveCheck check = checkForSaving(p, delivered);
        EXPECT_FALSE(check.problem) << check.problem->message;
        ASSERT_EQ(c.expected.size(), check.unanswered.size()) << "field " << c.emptied.front();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(c.expected[i].field, check.unanswered[i].field);
            EXPECT_EQ(int(c.expected[i].kind), int(check.unanswered[i].kind))
                << "field " << c.expected[i].field;
        }
    }
    const SaveCheck old = checkForSaving(changed(man, {{a(1), "80"}, {a(25), ""}}), oldAges);
    ASSERT_EQ(1u, old.unanswered.size());
    EXPECT_EQ(int(Unanswered::needed), int(old.unanswered[0].kind));
    EXPECT_FALSE(checkForSaving(man, delivered).problem);
    EXPECT_TRUE(checkForSaving(man, delivered).unanswered.empty());
}

TEST(SaveCheck, RefusesARecordThatCannotBeSavedAndNamesTheFieldToPutItRight) {
    formats::EdtLimits lighter = deliveredEdt();
    setLimits(lighter, factor::weight, 50, 140);
    struct Case {
        PersonEntry person;
        const formats::EdtLimits limits;
        int field;
        std::string message;
    };
    const Case cases[] = {
        {changed(completeMan(), {{field::nameText1, ""}}), deliveredEdt(), field::nameText1,
         "A name or an identification is needed: the report is handed out by it"},
        {changed(completeMan(), {{field::sexCode, ""}}), deliveredEdt(), field::sexCode,
         "The sex is needed: VITA1 rejects a record without it"},
        {changed(completeMan(), {{a(5), "1"}, {a(6), "-"}}), deliveredEdt(), a(6),
         "- is not an allowed answer (-1 or 0 to 199): complete it, or clear it with Del"},
        // EDT changed since the weight was typed.
        {completeMan(), lighter, a(4), "180 pounds: EDT takes 50-140, VITA1 rejects the record"},
    };
    for (const auto& c : cases) {
        const SaveCheck check = checkForSaving(c.person, c.limits);
        ASSERT_TRUE(check.problem) << c.message;
        EXPECT_EQ(c.field, check.problem->field);
        EXPECT_EQ(c.message, check.problem->message);
    }
    // A name alone or an identification alone will do.
    EXPECT_FALSE(
        checkForSaving(changed(completeMan(), {{field::nameText1, ""}, {field::idText, "E-7"}}),
                       deliveredEdt())
            .problem);
}

TEST(EdtFile, IsReadAsTheAppraisalReadsItAndSaysPlainlyWhyNot) {
    dataentry_test::TempDirectory dir;
    EXPECT_EQ("EDT is missing", readEdtFile().problem);
    fixtures::writeFile("EDT", "75,10\r\n\x1a");
    EXPECT_EQ("EDT is cut short", readEdtFile().problem);
    fixtures::writeFile("EDT", "75,TEN\r\n\x1a");
    EXPECT_EQ("EDT holds an item that is not a number", readEdtFile().problem);
    dataentry_test::writeEdt(deliveredEdt());
    const EdtFile edt = readEdtFile();
    EXPECT_EQ("", edt.problem);
    ASSERT_TRUE(edt.limits);
    EXPECT_TRUE(*edt.limits == deliveredEdt());
}

}  // namespace
}  // namespace dataentry
