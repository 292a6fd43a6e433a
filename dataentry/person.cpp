#include "dataentry/person.h"

#include "dataentry/field_input.h"

namespace dataentry {

namespace {

const std::string& answerText(const PersonEntry& p, int answer) {
    return p.value[std::size_t(answerField(answer))];
}

bool isSmoker(const PersonEntry& p) {
    const std::string& status = answerText(p, 5);
    return status == "1" || status == "2";
}

// A smoker, or a quitter of less than ten years, whose smoking class comes from the amounts.
bool amountsGiveSmokingClass(const PersonEntry& p) {
    const std::string& status = answerText(p, 5);
    if (status == "1") return true;
    if (status != "2") return false;
    const int years = recordNumber(p, answerField(9));
    return years >= 1 && years <= 9;
}

}  // namespace

bool applies(const PersonEntry& p, int field) {
    switch (definitionOf(field).applies) {
        case Applies::always:
            return true;
        case Applies::smoker:
            return isSmoker(p);
        case Applies::quitter:
            return answerText(p, 5) == "2";
        case Applies::cigarsOrPipe:
            return isSmoker(p) && answerText(p, 6) == "-1";
        case Applies::drinker:
            return answerText(p, 10).empty() || answerText(p, 10) == "1";
        case Applies::woman:
            return p.value[field::sexCode] == "2";
    }
    return true;
}

bool isBlank(const PersonEntry& p) {
    for (const auto& v : p.value) {
        if (!v.empty()) return false;
    }
    return true;
}

int recordNumber(const PersonEntry& p, int field) {
    const std::string& text = p.value[std::size_t(field)];
    if (text.empty() || !applies(p, field) || !isAllowedValue(definitionOf(field), text)) return 0;
    return std::stoi(text);
}

std::string formatAnswerRecord(const PersonEntry& p) {
    formats::AnswerRecord record;
    record.nameText1 = p.value[field::nameText1];
    record.nameText2 = p.value[field::nameText2];
    record.idText = p.value[field::idText];
    record.sexCode = std::int16_t(recordNumber(p, field::sexCode));
    record.raceCode = std::int16_t(recordNumber(p, field::raceCode));
    for (int answer = 1; answer <= answerCount; ++answer)
        record.answer[std::size_t(answer)] = float(recordNumber(p, answerField(answer)));
    return formats::answerRecordLine(record);
}

std::optional<SaveProblem> checkBeforeSaving(const PersonEntry& p) {
    constexpr std::string_view rejected = ": without it the appraisal rejects the record";
    for (int f = 0; f < fieldCount; ++f) {
        const std::string& text = p.value[std::size_t(f)];
        if (!applies(p, f) || text.empty()) continue;
        if (auto problem = leaveProblem(definitionOf(f), text)) return SaveProblem{f, *problem};
    }
    auto missing = [&](int f, std::string_view what) -> std::optional<SaveProblem> {
        if (!p.value[std::size_t(f)].empty()) return std::nullopt;
        return SaveProblem{f, std::string(what) + " is needed" + std::string(rejected)};
    };
    if (auto problem = missing(field::sexCode, "The sex")) return problem;
    if (auto problem = missing(answerField(1), "The age")) return problem;
    if (auto problem = missing(answerField(2), "The height")) return problem;
    if (auto problem = missing(answerField(4), "The weight")) return problem;
    if (amountsGiveSmokingClass(p)) {
        const int cigarettes = answerField(6);
        if (auto problem = missing(cigarettes, "The number of cigarettes a day")) return problem;
        if (p.value[std::size_t(cigarettes)] == "0") {
            return SaveProblem{cigarettes,
                               "A smoker of 0 cigarettes a day is rejected by the appraisal: "
                               "type the number, or -1 for only cigars or a pipe"};
        }
        if (p.value[std::size_t(cigarettes)] == "-1" && recordNumber(p, answerField(7)) < 1 &&
            recordNumber(p, answerField(8)) < 1) {
            return SaveProblem{answerField(7),
                               "The cigars or the pipefuls a day are needed: without an amount "
                               "the appraisal rejects the record"};
        }
    }
    if (answerText(p, 5) == "2") {
        if (auto problem = missing(answerField(9), "The number of years since quitting"))
            return problem;
    }
    return std::nullopt;
}

}  // namespace dataentry
