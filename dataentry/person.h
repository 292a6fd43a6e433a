#pragma once
// One person being entered, and the answer record of HDATA made from it.
#include <array>
#include <optional>
#include <string>

#include "dataentry/questionnaire.h"

namespace dataentry {

// What the operator has typed, field by field (an empty text is a field left empty).
struct PersonEntry {
    std::array<std::string, fieldCount> value{};
};

// The question is asked of this person (answers that do not apply are written as 0).
bool applies(const PersonEntry& person, int field);
// Nothing has been typed for the person.
bool isBlank(const PersonEntry& person);
// The number a field puts in the record: 0 when it is empty or does not apply.
int recordNumber(const PersonEntry& person, int field);

// The 52 items of the answer record as one line of HDATA, ended with CR LF: the texts in
// double quotes, the numbers as plain decimal text, the three unused texts empty.
std::string formatAnswerRecord(const PersonEntry& person);

// An answer without which the appraisal would reject the whole record.
struct SaveProblem {
    int field;
    std::string message;
};
std::optional<SaveProblem> checkBeforeSaving(const PersonEntry& person);

}  // namespace dataentry
