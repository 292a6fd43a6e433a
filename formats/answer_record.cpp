/*
 * Moves one answer record between HDATA and memory, item by item in file order. The reader and the
 * line builder name the members in the same sequence, so a change to one needs the same change in
 * the other.
 */
#include "formats/answer_record.h"

#include <span>

#include "formats/sequential.h"

namespace formats {

void readAnswerItems(console::SequentialFile& hdata, AnswerRecord& a) {
    // Into the record's own texts, whose room is reused from record to record.
    hdata.readText(a.nameText1);
    hdata.readText(a.nameText2);
    hdata.readText(a.unusedText3);
    hdata.readText(a.idText);
    a.sexCode = hdata.readInteger();
    a.raceCode = hdata.readInteger();
    // Slot 0 of the table is not in the file; the numbers fill answer[1] to answer[44].
    hdata.readNumbers(std::span(a.answer).subspan(1));
    hdata.readText(a.unusedText51);
    hdata.readText(a.unusedText52);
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
