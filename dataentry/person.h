#pragma once
// One person being entered, and the answer record of HDATA made from it.
#include <array>
#include <string>

#include "dataentry/questionnaire.h"
#include "formats/answer_record.h"

namespace dataentry {

// What the operator has typed, field by field (an empty text is a field left empty; a choice
// field holds the code of the choice typed).
struct PersonEntry {
    std::array<std::string, fieldCount> value{};
};

// The question is asked of this person (answers that do not apply are written as 0).
bool applies(const PersonEntry& person, int field);
// Nothing has been typed for the person.
bool isBlank(const PersonEntry& person);
// The field is asked and holds no answer.
bool isUnanswered(const PersonEntry& person, int field);
// The number a field puts in the record: its value; the empty form of its question when it is
// asked and left empty; 0 when it is not asked.
int recordNumber(const PersonEntry& person, int field);

// The answer record the person gives as things stand, and the same as one line of HDATA
// ended with CR LF: the texts in double quotes, the numbers as plain decimal text, the three
// unused texts empty.
formats::AnswerRecord answerRecordOf(const PersonEntry& person);
std::string formatAnswerRecord(const PersonEntry& person);

// Sets the item of a field in an answer record (the sex, the race or an answer).
void setRecordItem(formats::AnswerRecord& record, int field, int value);
// The item of a field in an answer record.
float recordItem(const formats::AnswerRecord& record, int field);

}  // namespace dataentry
