/*
 * Turns what was typed for one person into numbers and into a line of HDATA. Each numeric field
 * goes through recordNumber, which yields 0, the empty code or the typed value, and setRecordItem
 * then puts that number in its place in the record. No state is kept between calls; results come
 * from the PersonEntry passed in.
 */
#include "dataentry/person.h"

#include "dataentry/field_input.h"

namespace dataentry {

bool applies(const PersonEntry& p, int field) {
    // An empty text gives no value, which equals none of the codes compared, so a question that
    // depends on an unanswered one is not asked.
    return isAsked(definitionOf(field).applies,
                   [&](int f) { return valueOfText(p.value[std::size_t(f)]); });
}

bool isBlank(const PersonEntry& p) {
    for (const auto& v : p.value) {
        if (!v.empty()) return false;
    }
    return true;
}

bool isUnanswered(const PersonEntry& p, int field) {
    return applies(p, field) && p.value[std::size_t(field)].empty();
}

int recordNumber(const PersonEntry& p, int field) {
    if (!applies(p, field)) return 0;
    const FieldDefinition& def = definitionOf(field);
    const std::string& text = p.value[std::size_t(field)];
    // A value cut short is never saved (the save refuses it); as things stand it is no answer.
    if (text.empty() || !isAllowedValue(def, text)) return def.emptyCode;
    return *valueOfText(text);
}

void setRecordItem(formats::AnswerRecord& record, int field, int value) {
    if (field == field::sexCode) {
        record.sexCode = std::int16_t(value);
    } else if (field == field::raceCode) {
        record.raceCode = std::int16_t(value);
    } else if (field >= answerField(1)) {
        // The slot is the question number itself: question 1 goes to answer[1]. The three texts
        // match no branch and are left alone.
        record.answer[std::size_t(definitionOf(field).answer)] = float(value);
    }
}

float recordItem(const formats::AnswerRecord& record, int field) {
    if (field == field::sexCode) return record.sexCode;
    if (field == field::raceCode) return record.raceCode;
    if (field >= answerField(1)) return record.answer[std::size_t(definitionOf(field).answer)];
    return 0;
}

formats::AnswerRecord answerRecordOf(const PersonEntry& p) {
    formats::AnswerRecord record;
    record.nameText1 = p.value[field::nameText1];
    record.nameText2 = p.value[field::nameText2];
    record.idText = p.value[field::idText];
    for (int f = field::sexCode; f < fieldCount; ++f)
        setRecordItem(record, f, recordNumber(p, f));
    return record;
}

std::string formatAnswerRecord(const PersonEntry& p) {
    return formats::answerRecordLine(answerRecordOf(p));
}

}  // namespace dataentry
