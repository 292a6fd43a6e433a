// PRINTSTY and the answer records of HDATA: what is written reads back as it was, byte for
// byte where the format fixes the bytes.
#include <gtest/gtest.h>

#include "formats/answer_record.h"
#include "formats/print_style.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"

namespace {

// Settings and answers are written to a file and read back through the same sequential file class,
// while literal strings pin the bytes, since a writer and reader wrong in the same way would still
// agree with each other.
TEST(PrintStyleFile, TheRecordReadsBackAsItWasWritten) {
    fixtures::Diskette disk;
    // Fractions, a negative count and a large value; 15.5 and 0.25 are exact in binary, so
    // equality is fair.
    const formats::PrintStyle styles[] = {
        {27, 84, 0, 2}, {15.5f, 0, 0, -2}, {0, 0, 0, 1}, {1e7f, 255, 0.25f, 3}};
    for (const formats::PrintStyle& style : styles) {
        fixtures::writeFile("PRINTSTY", formats::printStyleRecord(style));
        console::SequentialFile file("PRINTSTY");
        const formats::PrintStyle back = formats::readPrintStyle(file);
        EXPECT_EQ(style.controlCode1, back.controlCode1);
        EXPECT_EQ(style.controlCode2, back.controlCode2);
        EXPECT_EQ(style.controlCode3, back.controlCode3);
        EXPECT_EQ(style.copiesPerAppraisal, back.copiesPerAppraisal);
    }
    // Each number starts a 14-column zone with a blank for its sign, so 27 stands at column 2 and
    // 84 at column 16.
    EXPECT_EQ(" 27            84            0             2 \r\n\x1a",
              formats::printStyleRecord({27, 84, 0, 2}));
}

TEST(PrintStyleCodes, TheThreeCodesAreOneLineOfRoundedBytes) {
    auto console = fixtures::testConsole("VITA1.EXE");
    formats::printControlCodes(*console, {27, 83.5f, 0, 1});
    // 83.5 rounds to 84, hex 54. The length 5 is needed because the third code is a zero byte,
    // which would otherwise end the string.
    EXPECT_EQ(std::string("\x1b\x54\0\r\n", 5), console->printerBytes());
}

TEST(AnswerRecords, ALineOfFiftyTwoItemsReadsBackItemByItem) {
    fixtures::Diskette disk;
    formats::AnswerRecord record;
    record.nameText1 = "JANE";
    record.nameText2 = "DOE, JR.";
    record.idText = "ID-7";
    record.sexCode = 2;
    record.raceCode = 1;
    for (int i = 1; i <= formats::answerCount; ++i)
        record.answer[std::size_t(i)] = float(i % 5);
    // These replace values of the i % 5 pattern: answer 6 would have been 1 and becomes -1.
    record.answer[1] = 42.5f;
    record.answer[15] = 12000;
    record.answer[6] = -1;
    const std::string line = formats::answerRecordLine(record);
    EXPECT_EQ(0u, line.find("\"JANE\",\"DOE, JR.\",\"\",\"ID-7\",2,1,42.5,2,3,4,0,-1,"));
    EXPECT_EQ(",\"\",\"\"\r\n", line.substr(line.size() - 8));

    // Two equal records in a row: the second reads correctly only if the first consumed exactly
    // its own items, the two empty texts at the end included.
    fixtures::writeFile("HDATA", line + line + "\x1a");
    console::SequentialFile hdata("HDATA");
    for (int copy = 0; copy < 2; ++copy) {
        formats::AnswerRecord back;
        formats::readAnswerItems(hdata, back);
        EXPECT_EQ(record.nameText2, back.nameText2);
        EXPECT_EQ(record.idText, back.idText);
        EXPECT_EQ(record.sexCode, back.sexCode);
        EXPECT_EQ(record.answer, back.answer);
    }
    EXPECT_TRUE(hdata.atEnd());

    // Quotes delimit a text, so one inside it could not be read back; the writer throws instead.
    record.idText = "SAYS \"HI\"";
    EXPECT_THROW(formats::answerRecordLine(record), std::invalid_argument);
}

}  // namespace
