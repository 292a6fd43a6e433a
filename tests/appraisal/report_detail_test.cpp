// The detail page: its head, the blocks of the twelve causes, and the sixteen line layouts
// with their fields in the columns the layouts give, "%" overflows included.
#include <gtest/gtest.h>

#include "appraisal/tables.h"
#include "tests/appraisal/report_fixture.h"

namespace {

namespace f = appraisal::f;
using fixtures::columns;
using fixtures::fixturePerson;
using fixtures::ReportBench;
using fixtures::Row;

// Prints the detail page for hand-set values and checks the lines that reach the printer column by
// column. detailPerson gives a person whose causes have no factors yet, setFactors enters factors
// for one cause, and causeLines opens the text files, prints the page and cuts off the head. The
// tests then compare slices of the remaining lines, or whole lines built with Row, against literal
// text. A bench keeps everything printed on it, so a case that wants only its own page makes a new
// bench.
const std::string ruleLine = "|" + std::string(122, '-') + "|";
// Holds only while the identification, the name, the mark and the date fit on one line. A name
// that is too long turns the head into nine lines, and causeLines would then return the rule line
// as its first cause line.
constexpr int headLineCount = 8;  // head, empty line, five head lines, rule line

// Replaces the factor list of one cause. The factors keep their order, which is the order of the
// printed lines, and start at index 1: {4, 7} for cause 3 gives causeFactor[1][3] = 4,
// causeFactor[2][3] = 7 and a count of 2. An empty list sets the count to 0, which leaves the
// cause without a block.
void setFactors(appraisal::Storage& s, int cause, std::vector<int> factors) {
    auto& acc = s.accumulators;
    acc.factorCount[std::size_t(cause)] = std::int16_t(factors.size());
    for (std::size_t j = 0; j < factors.size(); ++j)
        acc.causeFactor[j + 1][std::size_t(cause)] = std::int16_t(factors[j]);
}

// Distinct values for each kind of factor line on cause 1 (rank 1).
std::unique_ptr<appraisal::Storage> detailPerson() {
    // The fixture puts cause n at rank n, so an index of 1 below means both the first rank and
    // cause 1.
    auto s = fixturePerson();
    auto& a = s->appraisal;
    auto& achieved = s->person.factor;
    // Fills both halves of a line: the appraised value and risk go to the left half, the
    // achievable value and risk to the right. Partial risks are set for cause 1 only. Values
    // ending in a half show the rounding of the one-decimal fields: 2.25 must print as 2.3 and
    // 0.75 as 0.8.
    const auto set = [&](int factor, float appraised, float achievable, float appraisedRisk,
                         float achievableRisk) {
        a.appraisedValue[std::size_t(factor)] = appraised;
        achieved[std::size_t(factor)] = achievable;
        a.appraisedPartialRisk[std::size_t(factor)][1] = appraisedRisk;
        a.partialRisk[std::size_t(factor)][1] = achievableRisk;
    };
    set(4, 2, 1, 1.5f, 0.75f);  // text: records 23 and 22
    set(f::systolicPressure, 165, 140, 2.25f, 1.6f);
    set(f::diastolicPressure, 95, 88, 1.4f, 1.1f);
    set(f::smokingClass, 2, 2, 2.5f, 1.3f);  // with 0 years since quitting: record 56 and 2
    // The class is 2 on both sides, so only the years tell the two smoking texts apart. With 0
    // years the record is 54 + 2 = 56, with 1 year it is the class itself, 2.
    a.appraisedValue[f::yearsSinceQuitting] = 0;
    achieved[f::yearsSinceQuitting] = 1;
    set(f::milesPerYear, 123, 120, 1.2f, 1.1f);
    // These differ from the 1.5 and 1.2 the fixture gives each of the twelve ranks, so a total
    // taken from another rank would show up in the lines of cause 1.
    a.appraisedTotalRisk[1] = 2.5f;
    a.achievableTotalRisk[1] = 1.25f;
    // Every cause starts without factors, so a page holds just the blocks a test asks for with
    // setFactors.
    for (int rank = 1; rank <= 12; ++rank)
        s->accumulators.factorCount[std::size_t(rank)] = 0;
    return s;
}

// Returns what follows the head: one line per factor and a rule line after each block. The page
// takes its texts from files that are already open, so they are opened here, where no
// recommendations section has run before it. Tests that look at the head itself read bench.lines()
// after this call.
std::vector<std::string> causeLines(ReportBench& bench, const appraisal::Storage& s) {
    appraisal::ReportFiles files;
    files.open(*bench.console, formats::rrskfct);
    files.open(*bench.console, formats::rprthed);
    files.open(*bench.console, formats::rsmohed);
    appraisal::printDetailPage(*bench.console, s, files);
    const auto lines = bench.lines();
    return std::vector<std::string>(lines.begin() + headLineCount, lines.end());
}

// Columns count from 1 and both ends belong to the field, so the text must be exactly to - from +
// 1 characters long, blanks included. The title field 3 to 34 therefore needs 32 characters: the 7
// of "TITLE 1" and 25 blanks.
struct FieldAt {
    int from, to;
    std::string text;
};

// Four places in a block times four kinds of line (text, pressure, smoking, miles) give the
// sixteen cases. The fields are written out for each one because the layouts differ by single
// columns: the appraised risk of a text line starts at column 72 on a first line but at 71 on a
// last one.
TEST(DetailPage, EachOfTheSixteenLayoutsPutsItsFieldsInTheirColumns) {
    const FieldAt title{3, 34, "TITLE 1" + std::string(25, ' ')};
    const FieldAt textName{37, 44, "FACTOR4 "}, smokingName{37, 44, "FACTOR19"};
    const FieldAt numberName{37, 44, "FACTOR7 "};
    // Texts from the files fill 20 columns and names fill 8, so the shorter ones here carry their
    // trailing blanks.
    const FieldAt textFrom{48, 67, "F4 VALUE 2          "}, textTo{87, 106, "F4 VALUE 1          "};
    const FieldAt smokeFrom{48, 67, "SMOKING 56          "},
        smokeTo{87, 106, "SMOKING 2           "};
    // A single line is first and last at once: it carries the title of a first line and the total
    // risks of a last one. A middle line has neither.
    enum Place { first, middle, last, single };
    struct Case {
        Place place;
        int factor;
        std::vector<FieldAt> fields;
    };
    // Factor 10 stands for the whole pressure line: it prints both pressures and both partial
    // risks with a slash between them, though factor 11 is not in the list. Total risks appear
    // only in the last and single cases.
    const std::vector<Case> cases = {
        {first, 4, {title, textName, textFrom, {72, 76, "  1.5"}, textTo, {111, 115, "  0.8"}}},
        {first,
         10,
         {title,
          {37, 44, "BL.PRESS"},
          {61, 63, "165"},
          {64, 64, "/"},
          {65, 67, " 95"},
          {70, 72, "2.3"},
          {73, 73, "/"},
          {74, 76, "1.4"},
          {100, 102, "140"},
          {103, 103, "/"},
          {104, 106, " 88"},
          {109, 111, "1.6"},
          {112, 112, "/"},
          {113, 115, "1.1"}}},
        {first,
         19,
         {title, smokingName, smokeFrom, {71, 76, "   2.5"}, smokeTo, {110, 115, "   1.3"}}},
        {first,
         7,
         {title,
          numberName,
          {64, 67, " 123"},
          {71, 76, "   1.2"},
          {103, 106, " 120"},
          {110, 115, "   1.1"}}},
        {middle, 4, {textName, textFrom, {72, 76, "  1.5"}, textTo, {111, 115, "  0.8"}}},
        {middle,
         10,
         {{37, 44, "BL.PRESS"},
          {61, 63, "165"},
          {64, 64, "/"},
          {65, 67, " 95"},
          {70, 72, "2.3"},
          {73, 73, "/"},
          {74, 76, "1.4"},
          {100, 102, "140"},
          {103, 103, "/"},
          {104, 106, " 88"},
          {109, 111, "1.6"},
          {112, 112, "/"},
          {113, 115, "1.1"}}},
        {middle, 19, {smokingName, smokeFrom, {71, 76, "   2.5"}, smokeTo, {110, 115, "   1.3"}}},
        {middle,
         7,
         {numberName,
          {63, 67, "  123"},
          {71, 76, "   1.2"},
          {102, 106, "  120"},
          {110, 115, "   1.1"}}},
        {last,
         4,
         {textName,
          textFrom,
          {71, 76, "   1.5"},
          {80, 83, "2.50"},
          textTo,
          {110, 115, "   0.8"},
          {119, 122, "1.25"}}},
        {last,
         10,
         {{37, 44, "BL.PRESS"},
          {60, 62, "165"},
          {63, 63, "/"},
          {64, 66, " 95"},
          {70, 72, "2.3"},
          {73, 73, "/"},
          {74, 76, "1.4"},
          {79, 83, " 2.50"},
          {99, 101, "140"},
          {102, 102, "/"},
          {103, 105, " 88"},
          {109, 111, "1.6"},
          {112, 112, "/"},
          {113, 115, "1.1"},
          {118, 122, " 1.25"}}},
        {last,
         19,
         {smokingName,
          smokeFrom,
          {72, 76, "  2.5"},
          {79, 83, " 2.50"},
          smokeTo,
          {111, 115, "  1.3"},
          {118, 122, " 1.25"}}},
        {last,
         7,
         {numberName,
          {65, 67, "123"},
          {72, 76, "  1.2"},
          {79, 83, " 2.50"},
          {104, 106, "120"},
          {111, 115, "  1.1"},
          {118, 122, " 1.25"}}},
        {single,
         4,
         {title,
          textName,
          textFrom,
          {72, 76, "  1.5"},
          {79, 83, " 2.50"},
          textTo,
          {111, 115, "  0.8"},
          {118, 122, " 1.25"}}},
        {single,
         10,
         {title,
          {37, 44, "BL.PRESS"},
          {60, 62, "165"},
          {63, 63, "/"},
          {64, 66, " 95"},
          {70, 72, "2.3"},
          {73, 73, "/"},
          {74, 76, "1.4"},
          {79, 83, " 2.50"},
          {99, 101, "140"},
          {102, 102, "/"},
          {103, 105, " 88"},
          {109, 111, "1.6"},
          {112, 112, "/"},
          {113, 115, "1.1"},
          {118, 122, " 1.25"}}},
        {single,
         19,
         {title,
          smokingName,
          smokeFrom,
          {72, 76, "  2.5"},
          {79, 83, " 2.50"},
          smokeTo,
          {111, 115, "  1.3"},
          {118, 122, " 1.25"}}},
        {single,
         7,
         {title,
          numberName,
          {65, 67, "123"},
          {72, 76, "  1.2"},
          {79, 83, " 2.50"},
          {104, 106, "120"},
          {111, 115, "  1.1"},
          {118, 122, " 1.25"}}},
    };
    for (const Case& c : cases) {
        // A new bench for each case keeps the lines of earlier cases out of the count and the
        // index below.
        ReportBench bench;
        auto person = detailPerson();
        // The line under test stands at its place among text lines of factor 3.
        std::vector<int> factors = {c.factor};
        // Index of the tested line within the block. A single line needs no branch below, as the
        // list starts with that factor alone and the index with 0.
        std::size_t at = 0;
        if (c.place == first) factors = {c.factor, 3, 3};
        // The comma joins both assignments into one statement, so the condition governs the index
        // as well as the list.
        if (c.place == middle) factors = {3, c.factor, 3}, at = 1;
        if (c.place == last) factors = {3, 3, c.factor}, at = 2;
        setFactors(*person, 1, factors);
        const auto lines = causeLines(bench, *person);
        // One line per factor and the closing rule line. It has to be an ASSERT, because lines[at]
        // is read next.
        ASSERT_EQ(factors.size() + 1, lines.size());
        const std::string& line = lines[at];
        const std::string where =
            "place " + std::to_string(int(c.place)) + " factor " + std::to_string(c.factor);
        // No value in these cases overflows its field, so every line keeps the full width of 124
        // columns.
        EXPECT_EQ(124u, line.size()) << where << "\n" << line;
        for (int border : {1, 46, 85, 124})
            EXPECT_EQ("|", columns(line, border, border)) << where << " column " << border;
        // Everything outside the fields is the layout's literal text: blanks and the borders.
        std::string rest = line;
        // Each field that has been compared is blanked in the copy with the same number of
        // characters, so the columns after it stay where they are. Byte positions and columns
        // agree here, since the form feed went with the head.
        for (const FieldAt& field : c.fields) {
            EXPECT_EQ(field.text, columns(line, field.from, field.to))
                << where << " columns " << field.from << "-" << field.to << "\n"
                << line;
            rest.replace(std::size_t(field.from - 1), std::size_t(field.to - field.from + 1),
                         std::size_t(field.to - field.from + 1), ' ');
        }
        // With the fields blanked only the four borders may remain. This catches text outside the
        // listed fields, such as a title on a middle line or a total on a first one.
        EXPECT_EQ(Row().at(1, "|").at(46, "|").at(85, "|").at(124, "|"), rest) << where;
        EXPECT_EQ(ruleLine, lines.back());
    }
}

// Covers which lines a block consists of, where the test above covers their columns. Causes 1 to 4
// get 0, 1, 2 and 3 factors and the other eight keep none, so 0 + 2 + 3 + 4 = 9 lines are
// expected, rule lines included.
TEST(DetailPage, BlocksOfNoneOneTwoAndThreeFactors) {
    ReportBench bench;
    auto person = detailPerson();
    setFactors(*person, 1, {});
    setFactors(*person, 2, {4});
    setFactors(*person, 3, {4, 7});
    setFactors(*person, 4, {4, 10, 19});
    const auto lines = causeLines(bench, *person);
    // Cause 1 has no block and no rule line: cause 2's single line follows the head directly.
    struct Expected {
        std::string title, condition, appraisedTotal;
    };
    // As wide as columns 79 to 83, where the total risk stands. The total belongs to the cause and
    // not to a factor, so it is blank on all but the last line of a block.
    const std::string none(5, ' ');
    // The totals are the fixture's 1.5, since detailPerson changes them for rank 1 only.
    const std::vector<Expected> expected = {
        {"TITLE 2", "FACTOR4 ", " 1.50"},
        {"", "", ""},
        {"TITLE 3", "FACTOR4 ", none},
        {"", "FACTOR7 ", " 1.50"},
        {"", "", ""},
        {"TITLE 4", "FACTOR4 ", none},
        {"", "BL.PRESS", none},
        {"", "FACTOR19", " 1.50"},
        {"", "", ""},
    };
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Expected& e = expected[i];
        if (e.condition.empty()) {
            EXPECT_EQ(ruleLine, lines[i]) << "line " << i;
            continue;
        }
        // Padding to 32 fills columns 3 to 34, so an empty title demands blanks on the second and
        // third lines of a block.
        std::string title = e.title;
        title.resize(32, ' ');
        EXPECT_EQ(title, columns(lines[i], 3, 34)) << "line " << i;
        EXPECT_EQ(e.condition, columns(lines[i], 37, 44)) << "line " << i;
        EXPECT_EQ(e.appraisedTotal, columns(lines[i], 79, 83)) << "line " << i;
    }
}

// A number too wide for its field is printed whole behind a "%", and everything to its right moves
// by the extra characters. For example 1000 in three places prints as "%1000", two characters
// more, so the border moves from column 85 to 87 and the line grows from 124 to 126.
TEST(DetailPage, PercentOverflowsShiftTheRestOfTheirLine) {
    struct Case {
        std::vector<int> factors;
        // Index among the cause lines, counted from 0.
        std::size_t line;
        // Both go to the appraised side only. The achievable side keeps 120 miles and a total of
        // 1.25, so any change there is a shift and not a new value.
        float miles, totalRisk;
        std::string expectedTail;  // from column 60
        std::size_t length;
    };
    // Drops the 59 blanks a Row puts before its first text, so that the positions in the cases can
    // be given as true columns of the line.
    const auto tail = [](const Row& row) { return std::string(row).substr(59); };
    // The same number meets fields of different widths. 10000 overflows the four places of a first
    // line by two characters (126) and the three places of a single line by three (127), but fits
    // the five of a middle line (124).
    const std::vector<Case> cases = {
        // A total risk of 10 overflows "#.##" on a last text line and fits "##.##" elsewhere.
        {{3, 4},
         1,
         123,
         10,
         tail(Row()
                  .at(71, "   1.5")
                  .at(80, "%10.00")
                  .at(87, "|")
                  .at(89, "F4 VALUE 1")
                  .at(112, "   0.8")
                  .at(121, "1.25")
                  .at(126, "|")),
         126},
        {{3, 19},
         1,
         123,
         10,
         tail(Row()
                  .at(72, "  2.5")
                  .at(79, "10.00")
                  .at(85, "|")
                  .at(87, "SMOKING 2")
                  .at(111, "  1.3")
                  .at(118, " 1.25")
                  .at(124, "|")),
         124},
        // 1000 miles fill a first line's four places, stand right-aligned in a middle line's five
        // and overflow a last line's three.
        {{7, 3},
         0,
         1000,
         1.5f,
         tail(Row()
                  .at(64, "1000")
                  .at(71, "   1.2")
                  .at(85, "|")
                  .at(103, " 120")
                  .at(110, "   1.1")
                  .at(124, "|")),
         124},
        {{3, 7, 3},
         1,
         1000,
         1.5f,
         tail(Row()
                  .at(63, " 1000")
                  .at(71, "   1.2")
                  .at(85, "|")
                  .at(102, "  120")
                  .at(110, "   1.1")
                  .at(124, "|")),
         124},
        {{3, 7},
         1,
         1000,
         1.5f,
         tail(Row()
                  .at(65, "%1000")
                  .at(74, "  1.2")
                  .at(81, " 1.50")
                  .at(87, "|")
                  .at(106, "120")
                  .at(113, "  1.1")
                  .at(120, " 1.25")
                  .at(126, "|")),
         126},
        // Ten thousand miles overflow every place but the middle.
        {{7, 3},
         0,
         10000,
         1.5f,
         tail(Row()
                  .at(64, "%10000")
                  .at(73, "   1.2")
                  .at(87, "|")
                  .at(105, " 120")
                  .at(112, "   1.1")
                  .at(126, "|")),
         126},
        {{3, 7, 3},
         1,
         10000,
         1.5f,
         tail(Row()
                  .at(63, "10000")
                  .at(71, "   1.2")
                  .at(85, "|")
                  .at(102, "  120")
                  .at(110, "   1.1")
                  .at(124, "|")),
         124},
        {{7},
         0,
         10000,
         1.5f,
         tail(Row()
                  .at(65, "%10000")
                  .at(75, "  1.2")
                  .at(82, " 1.50")
                  .at(88, "|")
                  .at(107, "120")
                  .at(114, "  1.1")
                  .at(121, " 1.25")
                  .at(127, "|")),
         127},
    };
    for (const Case& c : cases) {
        ReportBench bench;
        auto person = detailPerson();
        person->appraisal.appraisedValue[f::milesPerYear] = c.miles;
        person->appraisal.appraisedTotalRisk[1] = c.totalRisk;
        setFactors(*person, 1, c.factors);
        const std::string line = causeLines(bench, *person)[c.line];
        // The comparison starts at column 60, to the left of every field that can overflow here.
        // The name and the border at column 46 stand before it and do not move.
        EXPECT_EQ(c.expectedTail, line.substr(59)) << "miles " << c.miles;
        EXPECT_EQ(c.length, line.size());
    }
}

TEST(DetailPage, HeadWithItsFormFeedAndTheLinesThatFollow) {
    ReportBench bench;
    auto person = detailPerson();
    const auto lines = causeLines(bench, *person);
    // A person without any factors gets the head alone, with no blocks and no further rule line.
    EXPECT_TRUE(lines.empty());
    const auto all = bench.lines();
    ASSERT_EQ(std::size_t(headLineCount), all.size());
    // The form feed is part of the first printed line but takes no column, so the positions of the
    // Row count from the character after it.
    EXPECT_EQ("\x0c" + std::string(Row()
                                       .at(7, "ID-1    JOHN,  DOE")
                                       .at(59, "* * * DETAIL * * *")
                                       .at(116, "DATE:12-20-2026")),
              all[0]);
    EXPECT_EQ("", all[1]);
    // The top edge has blanks where the lines below have their outer bars.
    EXPECT_EQ(" " + std::string(122, '-') + " ", all[2]);
    EXPECT_EQ(Row()
                  .at(1, "|")
                  .at(46, "|")
                  .at(62, "APPRAISAL")
                  .at(85, "|")
                  .at(100, "ACHIEVABLE")
                  .at(124, "|"),
              all[3]);
    // The dashes run only from column 46 to 124, under APPRAISAL and ACHIEVABLE. The left part
    // stays open because its heading continues on the next lines.
    EXPECT_EQ(Row().at(1, "|").at(46, "|" + std::string(77, '-') + "|"), all[4]);
    EXPECT_EQ(Row()
                  .at(1, "|")
                  .at(12, "CAUSE OF DEATH")
                  .at(46, "|")
                  .at(66, "AS  PARTIAL TOTAL")
                  .at(85, "|")
                  .at(109, "PARTIAL  TOTAL")
                  .at(124, "|"),
              all[5]);
    EXPECT_EQ(Row()
                  .at(1, "|")
                  .at(36, "CONDITION")
                  .at(46, "|")
                  .at(59, "APPRAISED    RISK   RISK")
                  .at(85, "|")
                  .at(99, "ACHIEVED    RISK    RISK")
                  .at(124, "|"),
              all[6]);
    EXPECT_EQ(ruleLine, all[7]);
}

TEST(DetailPage, LongNamesPushTheDetailMarkAndTheDateToTheNextLine) {
    ReportBench bench;
    auto person = detailPerson();
    person->answers.idText = "ID-0000000001";
    person->answers.nameText1 = "JOHNATHAN";
    person->answers.nameText2 = "SMITHERSON-WAINWRIGHT-JR";  // ends at column 59
    // Called only to print. Its result is not used, as the head has nine lines here.
    causeLines(bench, *person);
    const auto all = bench.lines();
    EXPECT_EQ("\x0c      ID-0000000001    JOHNATHAN,  SMITHERSON-WAINWRIGHT-JR", all[0]);
    // The mark has to start at column 59, which the name has already taken, so it goes to the next
    // line at its usual column. The date follows it there and the empty line moves down to index
    // 2.
    EXPECT_EQ(Row().at(59, "* * * DETAIL * * *").at(116, "DATE:12-20-2026"), all[1]);
    EXPECT_EQ("", all[2]);

    // Ending at column 58 the line keeps the mark.
    ReportBench fits;
    person->answers.nameText2 = "SMITHERSON-WAINWRIGHT-J";
    causeLines(fits, *person);
    // One letter less leaves column 59 free, the narrowest case in which the mark still fits.
    // columns() skips the form feed, so the numbers are those of the paper.
    EXPECT_EQ("* * * DETAIL * * *", columns(fits.lines()[0], 59, 76));
}

}  // namespace
