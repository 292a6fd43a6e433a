// Trace lines as VITA1's host puts them on the screen: the text and the free forms of the
// numbers, in the cells as built and in the log without trailing blanks.
#include <gtest/gtest.h>

#include <string>

#include "console/basic_number.h"
#include "tests/appraisal/risk_fixture.h"

namespace {

using appraisal::writeTraceLine;
using fixtures::RiskBench;

// Texts of every length up to beyond the longest trace text, some ending in blanks, each with
// one and with two numbers: a copy that drops, doubles or misplaces a byte of the text at some
// length shows in the cells or in the log.
TEST(TraceLines, TextsOfEveryLengthGoWholeBeforeTheirNumbers) {
    RiskBench b;
    const std::string source = "TOTAL RISK FACTOR = II,M1%(II,1) J,K BP1OS:  RSKSYS";
    auto& screen = b.console->screen();
    for (std::size_t length = 0; length <= source.size(); ++length) {
        const std::string text = source.substr(0, length);
        const float number = float(length) - 20.5f;
        writeTraceLine(b.host, text, {number});
        std::string line = text + console::freeForm(number);
        std::string row = line;
        row.resize(std::size_t(console::Screen::columns), ' ');
        EXPECT_EQ(row, screen.rowBytes(screen.cursorRow() - 1)) << length;
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), b.screen().back()) << length;

        writeTraceLine(b.host, text, {number, 7});
        line += console::freeForm(7.0f);
        row = line;
        row.resize(std::size_t(console::Screen::columns), ' ');
        EXPECT_EQ(row, screen.rowBytes(screen.cursorRow() - 1)) << length;
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), b.screen().back()) << length;
    }
}

// The trace texts of the code go to the screen unchecked: each, and texts short and long, with
// and without trailing blanks, alone and with numbers, must give the cells and the log that the
// same text given at run time gives. A wrong shown length leaves a blank in the log.
TEST(TraceLines, TextsCheckedWhenCompiledShowAsTheSameTextsAtRunTime) {
    using appraisal::TraceText;
    static constexpr TraceText texts[] = {"",
                                          "J,K",
                                          "RSKSYS",
                                          "BP1OS:",
                                          "MILES/YEAR",
                                          "BLOOD PRESSURE",
                                          "II,M1%(II,1)",
                                          "TOTAL RISK FACTOR = ",
                                          "TRAILING   ",
                                          "        ",
                                          "A TEXT OF SEVENTY-NINE CHARACTERS, SO THAT ITS NUMBERS "
                                          "RUN PAST THE ROW'S END..."};
    const std::initializer_list<float> numberSets[] = {{}, {-3.5f}, {0, 1234567.0f}, {1e-7f, 7}};
    RiskBench checked, atRunTime;
    for (const TraceText& text : texts) {
        for (const auto& numbers : numberSets) {
            appraisal::traceLine(checked.host, text, numbers);
            appraisal::writeTraceLine(atRunTime.host, std::string(text.text), numbers);
            auto& a = checked.console->screen();
            auto& b = atRunTime.console->screen();
            for (int row = 1; row <= console::Screen::rows; ++row)
                ASSERT_EQ(b.rowBytes(row), a.rowBytes(row)) << text.text << " row " << row;
            ASSERT_EQ(b.cursorRow(), a.cursorRow());
            ASSERT_EQ(b.cursorColumn(), a.cursorColumn());
        }
    }
    EXPECT_EQ(atRunTime.screen(), checked.screen());
}

}  // namespace
