/*
 * Checks a person's answers against the EDT limits at three moments: when a field's allowed values
 * are shown, when a field is left and when the record is saved. The answers become a record, the
 * translation turns the record into factors, and the factors are judged by the limits, so the
 * form's verdict comes from the same translation throughout. One table of the fields behind each
 * factor, and its inverse, decide which factors a field touches. Narrowing a field is a search
 * over the other answers, so its results are shared by the FieldLimits objects made for the same
 * limits.
 */
#include "dataentry/appraisal_checks.h"

#include <algorithm>
#include <array>

#include "console/basic_error.h"
#include "console/basic_number.h"
#include "console/files.h"
#include "dataentry/field_input.h"

namespace dataentry {

namespace {

namespace factor = formats::factor;
using formats::EdtLimits;
using formats::factorCount;
using formats::FactorVerdict;

constexpr int a(int answer) {
    return answerField(answer);
}

// Which fields each factor is made from, as the translation reads them. A test changes every
// other field of many records and sees the factor stay as it was.
const std::array<std::vector<int>, factorCount + 1>& inputTable() {
    static const std::array<std::vector<int>, factorCount + 1> table = [] {
        // Entry 0 and factors not set here keep an empty list, which the checks skip. Order within
        // a list matters: factorInWords may name the first input other than the sex, and
        // checkForSaving points at the last one that applies.
        std::array<std::vector<int>, factorCount + 1> t;
        t[factor::raceSexGroup] = {field::sexCode, field::raceCode};
        t[factor::age] = {a(1)};
        t[factor::drinkingClass] = {a(10), a(11), a(12), a(13)};
        t[factor::weaponsClass] = {a(33)};
        t[factor::highCrimeClass] = {a(34)};
        t[factor::pointsClass] = {a(28), a(29), a(30), a(31), a(32), a(41)};
        t[factor::milesPerYear] = {a(15)};
        t[factor::seatBeltClass] = {a(16)};
        t[factor::systolicPressure] = {a(25)};
        t[factor::diastolicPressure] = {a(26)};
        t[factor::cholesterolClass] = {a(27)};
        t[factor::exerciseClass] = {a(20)};
        t[factor::heightInShoes] = {field::sexCode, a(2), a(3)};
        t[factor::weight] = {a(4)};
        t[factor::speedingClass] = {a(14)};
        t[factor::drinkingDrivingClass] = {a(17)};
        t[factor::smokingClass] = {a(5), a(6), a(7), a(8), a(9)};
        t[factor::yearsSinceQuitting] = {a(5), a(9)};
        t[factor::familyHeartClass] = {a(18)};
        t[factor::diabetesClass] = {a(19)};
        t[factor::familyDiabetesClass] = {a(24)};
        t[factor::lungDiseaseClass] = {a(21)};
        t[factor::rectalClass] = {a(23)};
        t[factor::rheumaticClass] = {a(22)};
        t[factor::breastClass] = {field::sexCode, a(35), a(36), a(37)};
        t[factor::papTestClass] = {field::sexCode, a(38), a(39)};
        return t;
    }();
    return table;
}

// 0 stands for a sex that is empty or neither 1 nor 2. The checks stop on it, while the narrowing
// takes it as either sex.
int sexOf(const PersonEntry& p) {
    const auto sex = valueOfText(p.value[field::sexCode]);
    return sex == 1 || sex == 2 ? *sex : 0;
}

// Every value the form itself allows for a field, in rising order.
const std::vector<int>& formValues(int f) {
    // Built once for all fields on the first call. The sorting matters to rangesOf, which joins
    // neighbours only when the values come in rising order.
    static const std::array<std::vector<int>, fieldCount> values = [] {
        std::array<std::vector<int>, fieldCount> out;
        for (int g = 0; g < fieldCount; ++g) {
            for (const ValueRange& r : definitionOf(g).allowed) {
                for (int v = r.low; v <= r.high; ++v)
                    out[std::size_t(g)].push_back(v);
            }
            std::sort(out[std::size_t(g)].begin(), out[std::size_t(g)].end());
        }
        return out;
    }();
    return values[std::size_t(f)];
}

// Applies the form's own rule for asking a question to the answers held in a record, so that trial
// records can be tested without a PersonEntry.
bool askedIn(const formats::AnswerRecord& record, int f) {
    return isAsked(definitionOf(f).applies,
                   [&](int g) { return std::optional<int>(int(recordItem(record, g))); });
}

// Combinations of other answers beyond this are not tried: such a value is taken as possible
// and left to the check on leaving the field.
constexpr long maxCombinations = 4000;

// Whether some answers to the other fields of factor n (those not asked left at 0) make it
// acceptable to EDT with field k at a value. One record serves every value tried.
class Completions {
  public:
    Completions(const EdtLimits& limits, int n, int k, int sex)
        : limits_(limits), n_(n), k_(k), sex_(sex) {
        // The size of the search is the product of the other fields' value counts: two fields of
        // 50 values give 2500 and are tried, two of 70 give 4900 and are not. The sex is left out
        // because possible() goes through it separately.
        long combinations = 1;
        for (int f : inputsOf(n)) {
            if (f == k || f == field::sexCode) continue;
            others_.push_back(f);
            combinations *= long(formValues(f).size());
            if (combinations > maxCombinations) tooMany_ = true;
        }
    }

    bool possible(int v) {
        if (tooMany_) return true;
        // With the sex unknown, one sex that accepts the value is enough to keep it.
        for (int s = 1; s <= 2; ++s) {
            if (sex_ != 0 && s != sex_) continue;
            record_.sexCode = std::int16_t(s);
            setRecordItem(record_, k_, v);
            if (tryFrom(0)) return true;
        }
        return false;
    }

  private:
    // Fills the other fields one by one, depth first, and stops at the first combination that is
    // accepted. Each field in others_ is written anew on the way down, so nothing left from an
    // earlier trial reaches the translation.
    bool tryFrom(std::size_t i) {
        if (i == others_.size()) {
            // The value counts only if its own question would be asked with these answers;
            // otherwise the operator could not enter it in such a record.
            if (!askedIn(record_, k_)) return false;
            const auto t = formats::translateAnswerRecord(record_);
            return formats::isValidValue(limits_, n_, record_.sexCode, t.factor[std::size_t(n_)]);
        }
        const int f = others_[i];
        // Whether a field is asked is judged while later fields may still hold values from an
        // earlier trial. An answer that decides about another must therefore stand before it in
        // inputTable.
        if (!askedIn(record_, f)) {
            setRecordItem(record_, f, 0);
            return tryFrom(i + 1);
        }
        for (int w : formValues(f)) {
            setRecordItem(record_, f, w);
            if (tryFrom(i + 1)) return true;
        }
        return false;
    }

    // Held by reference, so the limits must outlive the object; narrowedDefinition creates and
    // drops it within one call.
    const EdtLimits& limits_;
    int n_, k_, sex_;
    std::vector<int> others_;
    bool tooMany_ = false;
    formats::AnswerRecord record_;
};

// Joins rising values into ranges: 1, 2, 3, 5 becomes 1-3 and 5-5.
std::vector<ValueRange> rangesOf(const std::vector<int>& values) {
    std::vector<ValueRange> out;
    for (int v : values) {
        if (!out.empty() && out.back().high + 1 == v) {
            out.back().high = v;
        } else {
            out.push_back({v, v});
        }
    }
    return out;
}

FieldDefinition narrowedDefinition(const EdtLimits& limits, int f, int sex) {
    FieldDefinition def = definitionOf(f);
    if (def.kind == FieldKind::text) return def;
    // Only factors from firstCheckedFactor on are judged by EDT. A field that feeds none of them
    // keeps the form's definition.
    std::vector<int> judged;
    for (int n : factorsFedBy(f)) {
        if (n >= formats::firstCheckedFactor) judged.push_back(n);
    }
    if (judged.empty()) return def;
    const std::vector<int>& values = formValues(f);
    std::vector<bool> possible(values.size(), true);
    for (int n : judged) {
        // A value must be possible for each judged factor, but each is searched separately, so the
        // answers that make one factor acceptable need not suit another. Values already ruled out
        // are not searched again.
        Completions completions(limits, n, f, sex);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (possible[i]) possible[i] = completions.possible(values[i]);
        }
    }
    std::vector<int> kept;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (possible[i]) kept.push_back(values[i]);
    }
    // With no value left the check on leaving says why; the form's own values stay.
    if (kept.empty() || kept.size() == values.size()) return def;
    def.allowed = rangesOf(kept);
    def.narrowedByEdt = true;
    return def;
}

// ---- Messages ----

std::string numberText(float value) {
    return console::numberText(value);
}

// The sex is used as an index and must be 1 or 2 here; both callers of problemMessage return
// earlier when it is 0.
std::string rangeText(const EdtLimits& limits, int n, int sex) {
    const float low = limits[std::size_t(n)][formats::lowestAccepted][std::size_t(sex)];
    const float high = limits[std::size_t(n)][formats::highestAccepted][std::size_t(sex)];
    // After a negative low limit a dash would be hard to read, so -5 and 10 give "-5 to 10", while
    // 5 and 10 give "5-10".
    return numberText(low) + (low < 0 ? " to " : "-") + numberText(high);
}

std::string answerShown(const PersonEntry& p, int f) {
    const FieldDefinition& def = definitionOf(f);
    const std::string& text = p.value[std::size_t(f)];
    std::string shown = shownValue(def, text);
    const std::string_view meaning = meaningOf(def, text);
    if (!meaning.empty()) shown += " (" + std::string(meaning) + ")";
    return shown;
}

// What the answers make of factor n, in the operator's words.
std::string factorInWords(const PersonEntry& p, int n, float value) {
    const auto text = [&](int answer) { return p.value[std::size_t(a(answer))]; };
    // These factors need a unit, or are worked out from several answers, so they get wording of
    // their own. The others are named below by the label and answer of their first input that is
    // not the sex.
    switch (n) {
        case factor::age:
            return "Age " + text(1);
        case factor::heightInShoes:
            return text(2) + " ft " + text(3) + " in, " + numberText(value) + " in shoes (" +
                   (sexOf(p) == 1 ? "man" : "woman") + ")";
        case factor::weight:
            return text(4) + " pounds";
        case factor::smokingClass:
            return value == 0 ? std::string("No amount smoked (smoking class 0)")
                              : "Smoking class " + numberText(value);
        case factor::yearsSinceQuitting:
            return text(9) + " years since quitting";
        case factor::drinkingClass:
            return value == 0 ? std::string("No drinks a week (drinking class 0)")
                              : "Drinking class " + numberText(value);
        case factor::milesPerYear:
            return numberText(value) + " miles a year";
        case factor::pointsClass:
            return "Answers 28-32, 41 give points class " + numberText(value);
        case factor::breastClass:
            return "Answers 35-37 give breast class " + numberText(value);
        case factor::papTestClass:
            return "Answers 38-39 give Pap class " + numberText(value);
        default:
            break;
    }
    for (int f : inputsOf(n)) {
        if (f != field::sexCode)
            return std::string(definitionOf(f).shortLabel) + " " + answerShown(p, f);
    }
    return "Factor " + std::to_string(n) + " " + numberText(value);
}

// For an age of 15 and limits of 20 and 74 the text would read "Age 15: EDT takes 20-74, VITA1
// rejects the record".
std::string problemMessage(const PersonEntry& p, const EdtLimits& limits, int n, float value,
                           bool rejects) {
    return factorInWords(p, n, value) + ": EDT takes " + rangeText(limits, n, sexOf(p)) +
           ", VITA1 " + (rejects ? "rejects the record" : "drops it as missing");
}

// The record of the person with field f at v.
formats::AnswerRecord recordWith(const PersonEntry& p, const formats::AnswerRecord& base, int f,
                                 int v) {
    // An answer that decides what is asked can change which other answers belong in the record, so
    // the record is then rebuilt from a changed copy of the person. For other fields, replacing
    // one item in base is enough, and base must be the record of this same person.
    if (!decidesWhatIsAsked(f)) {
        formats::AnswerRecord record = base;
        setRecordItem(record, f, v);
        return record;
    }
    PersonEntry changed = p;
    changed.value[std::size_t(f)] = std::to_string(v);
    return answerRecordOf(changed);
}

// Values tried to see whether an answer counts: all of them, or an even spread of a long range.
constexpr std::size_t maxValuesTried = 2000;

// Whether the translation takes the empty field f into account for factor n: the factor, or
// the points or drinks it is worked out from, differs for some answer of f.
bool dependsOn(const PersonEntry& p, const formats::AnswerRecord& base,
               const formats::Translation& asSaved, int f, int n) {
    const std::vector<int>& values = formValues(f);
    // Whole-number division: 3999 values still give a step of 1 and are all tried, while 5000 give
    // a step of 2 and 2500 trials. The lower bound of 1 keeps the loop moving for short lists.
    const std::size_t step = std::max<std::size_t>(1, values.size() / maxValuesTried);
    for (std::size_t i = 0; i < values.size(); i += step) {
        const auto t = formats::translateAnswerRecord(recordWith(p, base, f, values[i]));
        if (t.factor[std::size_t(n)] != asSaved.factor[std::size_t(n)] ||
            t.pointsTotal != asSaved.pointsTotal || t.drinksAdded != asSaved.drinksAdded)
            return true;
    }
    return false;
}

}  // namespace

EdtFile readEdtFile() {
    EdtFile out;
    try {
        console::SequentialFile file(formats::edt.fileName);
        // Read into a local table and handed over only when readEdt has returned, so a file that
        // fails halfway leaves limits empty and problem set. Errors other than BasicError pass on
        // to the caller.
        formats::EdtLimits limits{};
        formats::readEdt(file, limits);
        out.limits = limits;
    } catch (const console::BasicError& e) {
        switch (e.number()) {
            case console::error::fileNotFound:
                out.problem = "EDT is missing";
                break;
            case console::error::inputPastEnd:
                out.problem = "EDT is cut short";
                break;
            case console::error::typeMismatch:
                out.problem = "EDT holds an item that is not a number";
                break;
            default:
                out.problem =
                    std::string("EDT cannot be read (") + console::errorName(e.number()) + ")";
                break;
        }
    }
    return out;
}

// Takes factor numbers from 1 to factorCount. The reference is to the static table and stays
// valid.
const std::vector<int>& inputsOf(int factorNo) {
    return inputTable()[std::size_t(factorNo)];
}

// The inverse of inputsOf, built once. Factors come in rising order, and a field may feed several:
// answer 9 feeds both the smoking class and the years since quitting.
const std::vector<int>& factorsFedBy(int f) {
    static const std::array<std::vector<int>, fieldCount> fed = [] {
        std::array<std::vector<int>, fieldCount> out;
        for (int n = 1; n <= factorCount; ++n) {
            for (int input : inputsOf(n))
                out[std::size_t(input)].push_back(n);
        }
        return out;
    }();
    return fed[std::size_t(f)];
}

FieldLimits::FieldLimits(std::optional<formats::EdtLimits> limits) : limits_(std::move(limits)) {
    // The fields narrowed for the limits last read, kept while those limits stay.
    static std::optional<formats::EdtLimits> lastLimits;
    static std::shared_ptr<Narrowed> lastNarrowed;
    if (!limits_) return;
    // Changed limits get a new map instead of a cleared one, so an object made earlier keeps the
    // map that matches its own limits.
    if (!lastNarrowed || lastLimits != limits_) {
        lastLimits = limits_;
        lastNarrowed = std::make_shared<Narrowed>();
    }
    narrowed_ = lastNarrowed;
}

const FieldDefinition& FieldLimits::definition(const PersonEntry& person, int f) {
    if (!limits_) return definitionOf(f);
    // The sex is part of the key because the limits differ by sex. With 0 for unknown, a field has
    // at most three entries, each worked out when first asked for.
    const auto key = std::make_pair(f, sexOf(person));
    auto at = narrowed_->find(key);
    if (at == narrowed_->end())
        at = narrowed_->emplace(key, narrowedDefinition(*limits_, f, key.second)).first;
    return at->second;
}

std::optional<EdtProblem> problemOnLeaving(const PersonEntry& p, const EdtLimits& limits, int f) {
    const int sex = sexOf(p);
    if (sex == 0) return std::nullopt;  // every check waits for the sex
    std::vector<int> factors;
    // The sex selects the column of limits, so leaving it puts every checked factor up for
    // judgement; leaving another field concerns only the factors it feeds.
    if (f == field::sexCode) {
        for (int n = formats::firstCheckedFactor; n <= factorCount; ++n)
            factors.push_back(n);
    } else {
        factors = factorsFedBy(f);
    }
    const auto t = formats::translateAnswerRecord(answerRecordOf(p));
    const auto verdict = formats::judgeRecord(limits, sex, t.factor);
    for (int n : factors) {
        const auto& inputs = inputsOf(n);
        if (n < formats::firstCheckedFactor || inputs.empty()) continue;
        const FactorVerdict v = verdict.factorVerdict[std::size_t(n)];
        if (v == FactorVerdict::valid) continue;
        // A factor with an input still unanswered is passed over, since its value may yet change.
        // Of the remaining problems only the first is reported, in rising order of factor number.
        if (std::any_of(inputs.begin(), inputs.end(), [&](int i) { return isUnanswered(p, i); }))
            continue;
        EdtProblem problem;
        problem.factorNo = n;
        problem.rejects = v == FactorVerdict::rejects;
        problem.inputs = inputs;
        problem.message = problemMessage(p, limits, n, t.factor[std::size_t(n)], problem.rejects);
        return problem;
    }
    return std::nullopt;
}

bool SaveCheck::anyNeeded() const {
    return std::any_of(unanswered.begin(), unanswered.end(),
                       [](const UnansweredQuestion& q) { return q.kind == Unanswered::needed; });
}

// Runs from the simplest check to the widest: each answer by itself, a name or identification, the
// sex, then the factors. The first problem ends the check, so the list of unanswered questions is
// filled only when no problem was found.
SaveCheck checkForSaving(const PersonEntry& p, const EdtLimits& limits) {
    SaveCheck out;
    for (int f = 0; f < fieldCount; ++f) {
        const std::string& text = p.value[std::size_t(f)];
        // Answers to questions that do not apply are not checked, and empty ones are left to the
        // list at the end.
        if (!applies(p, f) || text.empty()) continue;
        if (auto problem = leaveProblem(definitionOf(f), text)) {
            out.problem = SaveProblem{f, *problem};
            return out;
        }
    }
    if (p.value[field::nameText1].empty() && p.value[field::nameText2].empty() &&
        p.value[field::idText].empty()) {
        out.problem = SaveProblem{field::nameText1,
                                  "A name or an identification is needed: the report is handed "
                                  "out by it"};
        return out;
    }
    const int sex = sexOf(p);
    if (sex == 0) {
        out.problem =
            SaveProblem{field::sexCode, "The sex is needed: VITA1 rejects a record without it"};
        return out;
    }

    const formats::AnswerRecord record = answerRecordOf(p);
    const auto t = formats::translateAnswerRecord(record);
    const auto verdict = formats::judgeRecord(limits, sex, t.factor);
    // A value EDT does not take, made only of answers given (EDT may have changed since).
    for (int n = formats::firstCheckedFactor; n <= factorCount; ++n) {
        const auto& inputs = inputsOf(n);
        if (verdict.factorVerdict[std::size_t(n)] == FactorVerdict::valid || inputs.empty())
            continue;
        if (std::any_of(inputs.begin(), inputs.end(), [&](int i) { return isUnanswered(p, i); }))
            continue;
        // The problem is tied to the last input that applies, other than the sex. For the height
        // in shoes that is answer 3 when it applies, otherwise answer 2; if none applies, the last
        // in the list stands.
        int last = inputs.back();
        for (int i : inputs) {
            if (applies(p, i) && i != field::sexCode) last = i;
        }
        const bool rejects = verdict.factorVerdict[std::size_t(n)] == FactorVerdict::rejects;
        out.problem =
            SaveProblem{last, problemMessage(p, limits, n, t.factor[std::size_t(n)], rejects)};
        return out;
    }

    // Fields numbered before the sex are not listed as unanswered.
    for (int f = field::sexCode; f < fieldCount; ++f) {
        if (!isUnanswered(p, f)) continue;
        // The gravest result over the field's factors wins: needed ends the search,
        // listedAsMissing can still be raised to needed by a later factor, and notUsed remains
        // when no factor takes notice.
        Unanswered kind = Unanswered::notUsed;
        for (int n : factorsFedBy(f)) {
            // Factors EDT does not check count as valid, so for them the trial in dependsOn alone
            // decides.
            const FactorVerdict v = n < formats::firstCheckedFactor
                                        ? FactorVerdict::valid
                                        : verdict.factorVerdict[std::size_t(n)];
            // A valid factor is no proof that the answer can stay empty: if some answer would
            // change the factor, or the points or drinks, the record would be appraised on a
            // figure the person did not give.
            if (v == FactorVerdict::rejects ||
                (v == FactorVerdict::valid && dependsOn(p, record, t, f, n))) {
                kind = Unanswered::needed;
                break;
            }
            if (v == FactorVerdict::dropped) kind = Unanswered::listedAsMissing;
        }
        out.unanswered.push_back({f, kind});
    }
    return out;
}

}  // namespace dataentry
