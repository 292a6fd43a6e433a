// The summary page of the report: title, name and group lines, the cause table, the ages line
// and the three forms of the weight paragraph.
#include <gtest/gtest.h>

#include "appraisal/conditions.h"
#include "tests/appraisal/report_fixture.h"

namespace {

using appraisal::printSummaryPage;
using fixtures::columns;
using fixtures::fixturePerson;
using fixtures::ReportBench;
using fixtures::Row;

// Builds one expected line of the cause table, with its separators at fixed columns, so that the
// tests state only the cells. Numbers must arrive already padded, since each is placed by its
// start column alone: "  100" at 61 fills 61 to 65, just short of the "||" at 67. titleColumn
// varies because ranked causes start right after the separator at 24, while the two sum rows are
// indented to 27. The last "||" at 106 makes the line end at column 107.
std::string causeRow(const std::string& rank, const std::string& title, int titleColumn,
                     const std::string& average, const std::string& appraised,
                     const std::string& achievable, const std::string& difference) {
    return Row()
        .at(16, "|")
        .at(19, rank)
        .at(23, "|")
        .at(titleColumn, title)
        .at(58, "|")
        .at(61, average)
        .at(67, "||")
        .at(72, appraised)
        .at(80, "|")
        .at(84, achievable)
        .at(93, "||")
        .at(98, difference)
        .at(106, "||");
}

// Pins the page line by line for the unchanged fixture person. The other tests change single
// values of that person and look at fixed line indices, so a line added or removed here moves the
// indices they use as well.
TEST(SummaryPage, WholePageOfTheFixturePerson) {
    ReportBench bench;
    auto person = fixturePerson();
    printSummaryPage(*bench.console, *person);
    // 90 dashes from column 17 end at column 106, one short of the table's right edge. The same
    // line is expected above and below the table.
    const std::string rule = Row().at(17, std::string(90, '-'));
    std::vector<std::string> expected = {
        "",
        Row().at(5, "ID-1").at(25, std::string(appraisal::reportTitleText)),
        Row().at(90, "DATE:12-20-2026"),
        Row().at(7, "JOHN, DOE"),
        Row().at(27,
                 "YOUR HEALTH RISK DATA HAVE BEEN ANALYZED AND THE RESULTS ARE SUMMARIZED BELOW"),
        Row().at(
            26,
            "AS THEY RELATE TO THE 12 MOST FREQUENT CAUSES OF DEATH FOR WHITE MALES AGED: 45 ."),
        "",
        rule,
        Row().at(16, "|      |").at(58, "|").at(68, "CHANCES OF DYING PER 100,000").at(107, "|"),
        Row().at(16, "|      |").at(58, "|").at(70, "WITHIN THE NEXT 10 YEARS").at(107, "|"),
        Row().at(16, "| RANK |").at(33, "CAUSE OF DEATH").at(58, "|" + std::string(48, '-') + "|"),
        Row().at(16, "|      |").at(58, "|  COL.1  |   COL.2   |   COL.3    ||COL.2-COL.3||"),
        Row().at(16, "|      |").at(58, "| AVERAGE | APPRAISAL | ACHIEVABLE ||DIFFERENCES||"),
        Row().at(16,
                 "|------|----------------------------------|---------|-----------|------------||"
                 "-----------||"),
    };
    // Ranks below 10 get a leading blank so that the units digits line up: " 9" and "12" both
    // start at column 19. The difference is appraised less achievable, 150 - 120 = 30.
    for (int rank = 1; rank <= 12; ++rank) {
        const std::string r = std::to_string(rank);
        expected.push_back(causeRow(rank < 10 ? " " + r : r, "TITLE " + r, 24, "  100", "  150",
                                    "  120", "   30"));
    }
    expected.push_back(causeRow("", "ALL OTHER CAUSES", 27, " 1000", " 1000", " 1000", "    0"));
    // The total adds the twelve causes and the row of other causes: 12 x 100 + 1000 = 2200, 12 x
    // 150 + 1000 = 2800 and 12 x 120 + 1000 = 2440. The difference is 2800 - 2440 = 360, which is
    // also 12 x 30 + 0.
    expected.push_back(causeRow("", "TOTAL", 27, " 2200", " 2800", " 2440", "  360"));
    expected.push_back(rule);
    expected.push_back(Row().at(60, " ACTUAL   APPRAISED    ACHIEVABLE   DIFFERENCE"));
    // Here too the difference is appraised less achievable: 47.3 - 45.5 = 1.8. The actual age
    // takes no part in it.
    expected.push_back(
        Row().at(55, "AGE:").at(64, "45").at(71, "  47.3").at(83, "  45.5").at(97, "   1.8"));
    // Three of these empty lines follow the ages line; the fourth belongs to the weight paragraph,
    // whose form for a weight near the desirable one opens with an empty line.
    expected.insert(expected.end(), {"", "", "", ""});
    expected.push_back(Row().at(25,
                                " 150  LBS. IS APPROXIMATELY WHAT IT SHOULD BE FOR HEIGHT  70  "
                                "INCHES AND SMALL OR MEDIUM FRAME."));
    // Comparing whole vectors also fixes the number of lines. The two rules stand at indices 7 and
    // 28, with six heading lines at 8 to 13, the causes at 14 to 25 and the sums at 26 and 27; the
    // bounds of the loop below come from this.
    EXPECT_EQ(expected, bench.lines());
    // Every line between the two rules ends at column 107.
    for (std::size_t i = 8; i < 28; ++i)
        EXPECT_EQ(107u, bench.lines()[i].size()) << "line " << i + 1;
}

// Both limits belong to the middle form: 15 and -15 still read as approximately right, while 16
// and -16 choose the overweight and underweight texts. The percentage is set directly, so the
// choice is tested apart from its computation. Desirable weights are printed rounded: 150.4 and
// 149.5 both give 150.
TEST(SummaryPage, WeightParagraphForms) {
    struct Case {
        float weight, percent, desirable;
        std::vector<std::string> lines;
        float frameSize = 2;
    };
    const std::vector<Case> cases = {
        {150,
         3,
         145.6f,
         {"", Row().at(25,
                       " 150  LBS. IS APPROXIMATELY WHAT IT SHOULD BE FOR HEIGHT  70  INCHES AND "
                       "SMALL OR MEDIUM FRAME.")}},
        {172.5f,
         15,
         150,
         {"", Row().at(25,
                       " 172.5  LBS. IS APPROXIMATELY WHAT IT SHOULD BE FOR HEIGHT  70  INCHES "
                       "AND SMALL OR MEDIUM FRAME.")}},
        {127.5f,
         -15,
         150,
         {"", Row().at(25,
                       " 127.5  LBS. IS APPROXIMATELY WHAT IT SHOULD BE FOR HEIGHT  70  INCHES "
                       "AND SMALL OR MEDIUM FRAME.")}},
        // Over 15 %: no empty line, the template with its fields.
        {174,
         16,
         150,
         {"  FOR HEIGHT 70 INCHES AND MEDIUM   FRAME, 174 LBS. IS APPROXIMATELY  16% OVERWEIGHT  "
          "- - - DESIRABLE WEIGHT IS 150 LBS."}},
        // 100 % or more: "%" before the percent shifts the rest one column to the right.
        {300,
         100,
         150,
         {"  FOR HEIGHT 70 INCHES AND MEDIUM   FRAME, 300 LBS. IS APPROXIMATELY  %100% OVERWEIGHT  "
          "- - - DESIRABLE WEIGHT IS 150 LBS."}},
        {126,
         -16,
         150.4f,
         {"", Row().at(2,
                       "FOR HEIGHT  70  INCHES AND MEDIUM FRAME  126  LBS. IS APPROXIMATELY  16 % "
                       "BELOW THE DESIRABLE WEIGHT OF  150  LBS.")}},
        {120,
         -20,
         149.5f,
         {"", Row().at(2,
                       "FOR HEIGHT  70  INCHES AND MEDIUM FRAME  120  LBS. IS APPROXIMATELY  20 % "
                       "BELOW THE DESIRABLE WEIGHT OF  150  LBS.")}},
        // A frame size blanked by the checks: the medium frame the weight set-up took.
        {174,
         16,
         150,
         {"  FOR HEIGHT 70 INCHES AND MEDIUM   FRAME, 174 LBS. IS APPROXIMATELY  16% OVERWEIGHT  "
          "- - - DESIRABLE WEIGHT IS 150 LBS."},
         0},
        {190,
         20,
         158,
         {"  FOR HEIGHT 70 INCHES AND LARGE    FRAME, 190 LBS. IS APPROXIMATELY  20% OVERWEIGHT  "
          "- - - DESIRABLE WEIGHT IS 158 LBS."},
         3},
    };
    // A new bench and person for each case keep printed lines and changed values from reaching the
    // next one.
    for (const Case& c : cases) {
        ReportBench bench;
        auto person = fixturePerson();
        person->appraisal.appraisedValue[appraisal::f::weight] = c.weight;
        person->appraisal.percentOverweight = c.percent;
        // The slot comes from frameIndexFor and not from the frame size itself, because a blanked
        // size of 0 must still lead to the medium frame's weight.
        person->conditions.desirableWeight[appraisal::frameIndexFor(c.frameSize)] = c.desirable;
        person->person.factor[appraisal::f::frameSize] = c.frameSize;
        printSummaryPage(*bench.console, *person);
        auto lines = bench.lines();
        // The paragraph is one or two lines long, so it is taken from the end of the page by the
        // length of the expected text.
        const std::vector<std::string> tail(lines.end() - std::ptrdiff_t(c.lines.size()),
                                            lines.end());
        EXPECT_EQ(c.lines, tail) << "p = " << c.percent;
        // Three empty lines after the ages line, then the paragraph.
        EXPECT_EQ("", lines[lines.size() - c.lines.size() - 1]);
        // Counting back four lines from the paragraph passes the three empty ones and reaches the
        // ages line, so a fourth empty line would fail here.
        EXPECT_NE("", lines[lines.size() - c.lines.size() - 4]);
    }
}

// Checks the fields by column, counted from 1 with both ends included. The frame name is padded to
// eight characters, "MEDIUM  " in 28 to 35, so a shorter or longer name does not move the fields
// after it. 145.4 is printed as 145.
TEST(SummaryPage, OverweightTemplateFieldsStandInTheirColumns) {
    ReportBench bench;
    auto person = fixturePerson();
    person->appraisal.appraisedValue[appraisal::f::weight] = 199;
    person->appraisal.percentOverweight = 37;
    person->conditions.desirableWeight[2] = 145.4f;
    printSummaryPage(*bench.console, *person);
    const std::string line = bench.lines().back();
    EXPECT_EQ(120u, line.size());
    EXPECT_EQ("70", columns(line, 14, 15));
    EXPECT_EQ("MEDIUM  ", columns(line, 28, 35));
    EXPECT_EQ("199", columns(line, 44, 46));
    EXPECT_EQ("37%", columns(line, 71, 73));
    EXPECT_EQ("145", columns(line, 113, 115));
}

// The ID starts at column 5, so 20 characters end at column 24 and the title still fits at 25. The
// second ID has 23 characters and would run to column 27: the title then goes to a line of its
// own, at its usual column, and the date and name lines each move down by one.
TEST(SummaryPage, LongIdTextEndsTheTitleLineBeforeTheTitle) {
    ReportBench bench;
    auto person = fixturePerson();
    person->answers.idText = "AN IDENTIFICATION 21";  // 20 characters still fit before column 25
    printSummaryPage(*bench.console, *person);
    EXPECT_EQ(Row().at(5, "AN IDENTIFICATION 21").at(25, std::string(appraisal::reportTitleText)),
              std::string(bench.lines()[1]));

    // A second bench starts with no lines, so the indices below count from the top of the second
    // page.
    ReportBench longer;
    person->answers.idText = "AN IDENTIFICATION OF 21";
    printSummaryPage(*longer.console, *person);
    const auto lines = longer.lines();
    EXPECT_EQ("    AN IDENTIFICATION OF 21", lines[1]);
    EXPECT_EQ(Row().at(25, std::string(appraisal::reportTitleText)), std::string(lines[2]));
    EXPECT_EQ(Row().at(90, "DATE:12-20-2026"), std::string(lines[3]));
    EXPECT_EQ("      JOHN, DOE", lines[4]);
}

// Groups 1 to 4 have a label. For 0 and 5 the line is dropped and not left blank: the empty line
// that normally follows it moves up to index 5 and the rule from 7 to 6. The age of 62.5 shows
// that a fraction is printed as it stands.
TEST(SummaryPage, GroupLineNamesTheGroupOrIsLeftOut) {
    struct Case {
        float group;
        std::string label;
    };
    const std::vector<Case> cases = {{1, "WHITE MALES AGED:"},
                                     {2, "WHITE FEMALES AGED:"},
                                     {3, "BLACK MALES AGED:"},
                                     {4, "BLACK FEMALES AGED:"},
                                     {5, ""},
                                     {0, ""}};
    for (const Case& c : cases) {
        ReportBench bench;
        auto person = fixturePerson();
        person->person.factor[appraisal::f::raceSexGroup] = c.group;
        person->person.factor[appraisal::f::age] = 62.5f;
        printSummaryPage(*bench.console, *person);
        const auto lines = bench.lines();
        if (c.label.empty()) {
            EXPECT_EQ("", lines[5]) << "group " << c.group;
            EXPECT_EQ(Row().at(17, std::string(90, '-')), std::string(lines[6]));
        } else {
            EXPECT_EQ(Row().at(26, "AS THEY RELATE TO THE 12 MOST FREQUENT CAUSES OF DEATH FOR " +
                                       c.label + " 62.5 ."),
                      std::string(lines[5]));
        }
    }
}

// A number too wide for its field is printed in full behind a "%", and the rest of the row moves
// right, whereas a title too long is cut to the 34 characters between columns 24 and 57. The other
// two values show rounding to whole numbers: -99.5 gives -100 and 0.4 gives 0.
TEST(SummaryPage, OverflowingChanceShiftsTheRestOfItsRowAndLongTitlesAreCut) {
    ReportBench bench;
    auto person = fixturePerson();
    person->tables.causeTitle[3] = "A CAUSE TITLE OF FORTY CHARACTERS LONG..";
    person->appraisal.appraisedChance[3] = 123456;
    person->appraisal.chanceDifference[3] = -99.5f;
    person->appraisal.achievableChance[3] = 0.4f;
    printSummaryPage(*bench.console, *person);
    // The first cause is at index 14, so the changed cause 3 is at 16.
    const std::string row = bench.lines()[16];
    EXPECT_EQ(
        "               |   3  |A CAUSE TITLE OF FORTY CHARACTERS |    100 ||   %123456   |       "
        "0  "
        "  ||    -100   ||",
        row);
    // "%123456" takes seven characters in a field of five, so the row ends at column 109 and not
    // 107.
    EXPECT_EQ(109u, row.size());
}

}  // namespace
