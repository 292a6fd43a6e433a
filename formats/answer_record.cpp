#include "formats/answer_record.h"

#include "formats/sequential.h"

namespace formats {

void readAnswerItems(console::SequentialFile& hdata, AnswerRecord& a) {
    a.nameText1 = hdata.readText();
    a.nameText2 = hdata.readText();
    a.unusedText3 = hdata.readText();
    a.idText = hdata.readText();
    a.sexCode = hdata.readInteger();
    a.raceCode = hdata.readInteger();
    for (int i = 1; i <= answerCount; ++i)
        a.answer[std::size_t(i)] = hdata.readNumber();
    a.unusedText51 = hdata.readText();
    a.unusedText52 = hdata.readText();
}

std::string answerRecordLine(const AnswerRecord& a) {
    std::string line = itemText(a.nameText1) + "," + itemText(a.nameText2) + "," +
                       itemText(a.unusedText3) + "," + itemText(a.idText) + "," +
                       itemText(a.sexCode) + "," + itemText(a.raceCode);
    for (int i = 1; i <= answerCount; ++i)
        line += "," + itemText(a.answer[std::size_t(i)]);
    return line + "," + itemText(a.unusedText51) + "," + itemText(a.unusedText52) + "\r\n";
}

}  // namespace formats
