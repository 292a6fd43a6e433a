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

}  // namespace
