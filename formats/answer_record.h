#pragma once
// One answer record of HDATA: 52 items, the identification texts, the sex and race codes and
// the 44 numeric answers of questionnaire form B.
#include <cstdint>
#include <string>

#include "console/files.h"
#include "console/table1.h"

namespace formats {

inline constexpr int answerCount = 44;
// The longest text an item can hold.
inline constexpr int maxTextLength = 255;

struct AnswerRecord {
    std::string nameText1, nameText2, unusedText3, idText;
    std::int16_t sexCode = 0;
    std::int16_t raceCode = 0;
    console::Table1<float, answerCount> answer{};
    std::string unusedText51, unusedText52;
};

// Reads the next 52 items of an open HDATA (the texts, two integers, 44 numbers, two texts).
void readAnswerItems(console::SequentialFile& hdata, AnswerRecord& record);
// The record as one line of HDATA ended with CR LF: the texts in double quotes, the numbers as
// plain decimal text. Throws std::invalid_argument for a text no item can hold.
std::string answerRecordLine(const AnswerRecord& record);

}  // namespace formats
