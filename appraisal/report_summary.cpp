// The summary page: title, name and group lines, the table of the twelve leading causes, the
// ages line and the weight paragraph.
#include <cmath>
#include <string>

#include "appraisal/conditions.h"
#include "appraisal/report.h"
#include "console/basic_number.h"

namespace appraisal {

using console::Console;
using console::PrintLine;
using console::UsingValue;

namespace {

// Sets the stored results of one person into fixed-width lines; the chances, ages and percentages
// must have been worked out before, as nothing is appraised here. printSummaryPage runs from the
// heading through the table of causes and the ages to one of three weight paragraphs. It uses no
// report file, so it can run before the recommendations section opens them. The table head, the
// row templates and the rule share the same columns, so moving a bar in one means moving it in the
// others.
constexpr int tableRuleColumn = 17;
constexpr std::string_view tableRule =
    "------------------------------------------------------------------------------------------";
// From column 17 the rule runs to column 106 (17 + 90 - 1), just inside the outer bars that the
// rows have at columns 16 and 107.
static_assert(tableRule.size() == 90);
// Weight within this many percent of the desirable weight reads as about right.
constexpr float weightTolerancePercent = 15;

constexpr std::string_view groupLineText =
    "AS THEY RELATE TO THE 12 MOST FREQUENT CAUSES OF DEATH FOR ";
constexpr std::string_view causeRowTemplate =
    "               |  ##  |\\                                \\|  ##### ||   #####   |   #####    "
    "||   #####   ||";
// The title is set in by three columns and its field is three characters shorter than in
// causeRowTemplate, which keeps the bars in line. The rank column is blank, so these rows take one
// value fewer.
constexpr std::string_view remainingRowTemplate =
    "               |      |   \\                             \\|  ##### ||   #####   |   #####    "
    "||   #####   ||";
constexpr std::string_view agesTemplate =
    "                                                      AGE:     ##     ####.#      ####.#      "
    "  ####.#";
constexpr std::string_view overweightTemplate =
    "  FOR HEIGHT ## INCHES AND \\      \\ FRAME, ### LBS. IS APPROXIMATELY  ##% OVERWEIGHT  - - - "
    "DESIRABLE WEIGHT IS ### LBS.";
static_assert(causeRowTemplate.size() == 107 && remainingRowTemplate.size() == 107);
static_assert(agesTemplate.size() == 102 && overweightTemplate.size() == 120);

// The templates parsed once.
struct SummaryTemplates {
    console::UsingTemplate causeRow = console::parseUsing(causeRowTemplate);
    console::UsingTemplate remainingRow = console::parseUsing(remainingRowTemplate);
    console::UsingTemplate ages = console::parseUsing(agesTemplate);
    console::UsingTemplate overweight = console::parseUsing(overweightTemplate);
};
const SummaryTemplates& summaryTemplates() {
    static const SummaryTemplates templates;
    return templates;
}

// Small whole numbers are exact in a float, so they can be compared with ==. Any other value gives
// an empty label, and printSummaryPage then leaves out the whole group line.
console::FixedText groupLabel(float raceSexGroup) {
    if (raceSexGroup == 1) return "WHITE MALES AGED:";
    if (raceSexGroup == 2) return "WHITE FEMALES AGED:";
    if (raceSexGroup == 3) return "BLACK MALES AGED:";
    if (raceSexGroup == 4) return "BLACK FEMALES AGED:";
    return "";
}

// The title of a cause number; a number outside the titles reads as an empty title.
const std::string& titleOf(const Tables& tables, int cause) {
    // A negative number or one past totalTitle is replaced by index 0. The result refers to the
    // string inside the tables, so a view of it stays valid while the row is printed.
    return tables
        .causeTitle[cause >= 0 && cause <= formats::cause::totalTitle ? std::size_t(cause) : 0];
}

// The head of the table of causes, seven lines of texts at fixed columns.
constexpr console::TabbedLine tableHead[] = {
    {{{tableRuleColumn, tableRule}}},
    {{{16, "|      |"}, {58, "|"}, {68, "CHANCES OF DYING PER 100,000"}, {107, "|"}}},
    {{{16, "|      |"}, {58, "|"}, {70, "WITHIN THE NEXT 10 YEARS"}, {107, "|"}}},
    {{{16, "| RANK |"},
      {33, "CAUSE OF DEATH"},
      {58, "|------------------------------------------------|"}}},
    {{{16, "|      |"}, {58, "|  COL.1  |   COL.2   |   COL.3    ||COL.2-COL.3||"}}},
    {{{16, "|      |"}, {58, "| AVERAGE | APPRAISAL | ACHIEVABLE ||DIFFERENCES||"}}},
    {{{16,
       "|------|----------------------------------|---------|-----------|------------||"
       "-----------||"}}},
};

void printTableHead(Console& console) {
    for (const console::TabbedLine& line : tableHead)
        console.lprint([&](PrintLine& l) { l.tabbed(line).endLine(); });
}

// Picks the wording by the percentage: 20 gives the overweight line, -15 to 15 with both ends
// included gives the about-right line, and -20 gives the line for a weight below the desirable
// one.
void printWeightParagraph(Console& console, const Storage& s) {
    const Appraisal& a = s.appraisal;
    const float weight = a.appraisedValue[f::weight];
    const float p = a.percentOverweight;
    const int height = s.person.heightInches;
    // The frame the desirable weight was taken for (a blanked frame size is medium).
    const int frame = frameIndexFor(s.person.factor[f::frameSize]);
    // The name and the desirable weight are taken with the same frame index, so the two belong
    // together in the printed sentence.
    const std::string& frameName = s.run.frameName[frame];
    const float desirable = s.conditions.desirableWeight[frame];

    if (p > weightTolerancePercent) {
        console.lprint([&](PrintLine& l) {
            l.formatted(summaryTemplates().overweight,
                        {height, UsingValue::view(frameName), weight, p, desirable});
            l.endLine();
        });
        return;
    }
    // Reached only by the other two wordings: with the three empty lines from printSummaryPage
    // they stand after four, the overweight line after three.
    printEmptyLine(console);
    if (p >= -weightTolerancePercent) {
        console.lprint([&](PrintLine& l) {
            l.tab(25).number(weight).fixedText(
                " LBS. IS APPROXIMATELY WHAT IT SHOULD BE FOR HEIGHT ");
            l.number(height).fixedText(" INCHES AND SMALL OR MEDIUM FRAME.").endLine();
        });
        return;
    }
    // The sentence itself says BELOW, so the sign of the percentage is dropped: -20 prints as 20.
    console.lprint([&](PrintLine& l) {
        l.tab(2).fixedText("FOR HEIGHT ").number(height).fixedText(" INCHES AND ").text(frameName);
        l.fixedText(" FRAME ")
            .number(weight)
            .fixedText(" LBS. IS APPROXIMATELY ")
            .number(std::fabs(p));
        l.fixedText("% BELOW THE DESIRABLE WEIGHT OF ");
        // No template field limits the digits here, so the desirable weight is rounded to whole
        // pounds before printing: 141.6 becomes 142.
        l.number(float(console::roundHalfAway(desirable))).fixedText(" LBS.").endLine();
    });
}

}  // namespace

void printSummaryPage(Console& console, const Storage& s) {
    const AnswerRecord& answers = s.answers;
    const Appraisal& a = s.appraisal;
    const Tables& tables = s.tables;
    const float raceSexGroup = s.person.factor[f::raceSexGroup];
    const float age = s.person.factor[f::age];
    const SummaryTemplates& templates = summaryTemplates();

    printEmptyLine(console);
    console.lprint([&](PrintLine& l) {
        // The title starts at column 25 and is 77 characters long, so it ends at column 101.
        // Column 90 is then already passed, and tab(90) moves to that column on the next line,
        // where the date goes.
        l.tab(5).text(answers.idText).tab(25).fixedText(reportTitleText).tab(90).fixedText("DATE:");
        l.text(console.dateText()).endLine();
    });
    console.lprint([&](PrintLine& l) {
        l.tab(7).text(answers.nameText1).fixedText(", ").text(answers.nameText2).endLine();
    });
    console.lprint([](PrintLine& l) {
        l.tab(27).fixedText(
            "YOUR HEALTH RISK DATA HAVE BEEN ANALYZED AND THE RESULTS ARE SUMMARIZED "
            "BELOW");
        l.endLine();
    });
    const console::FixedText label = groupLabel(raceSexGroup);
    if (!label.text().empty()) {
        console.lprint([&](PrintLine& l) {
            l.tab(26)
                .fixedText(groupLineText)
                .fixedText(label)
                .number(age)
                .fixedText(".")
                .endLine();
        });
    }
    printEmptyLine(console);

    printTableHead(console);
    for (int rank = 1; rank <= 12; ++rank) {
        // The rank is turned into a cause number for the title only; the chances are indexed by
        // rank.
        const std::string& title = titleOf(tables, s.passResult.topCause[rank]);
        console.lprint([&](PrintLine& l) {
            l.formatted(templates.causeRow, {rank, UsingValue::view(title), a.averageChance[rank],
                                             a.appraisedChance[rank], a.achievableChance[rank],
                                             a.chanceDifference[rank]});
            l.endLine();
        });
    }
    console.lprint([&](PrintLine& l) {
        // Entry 13 of the chances, after the twelve ranks, belongs to the remaining causes.
        l.formatted(templates.remainingRow,
                    {UsingValue::view(tables.causeTitle[formats::cause::remainingCausesTitle]),
                     a.averageChance[13], a.appraisedChance[13], a.achievableChance[13],
                     a.chanceDifference[13]});
        l.endLine();
    });
    console.lprint([&](PrintLine& l) {
        // The total row takes its average and achievable figures from members of their own and the
        // other two from entry 14; nothing is added up here.
        l.formatted(
            templates.remainingRow,
            {UsingValue::view(tables.causeTitle[formats::cause::totalTitle]), a.averageChanceTotal,
             a.appraisedChance[14], a.achievableChanceTotal, a.chanceDifference[14]});
        l.endLine();
    });
    console.lprint([](PrintLine& l) { l.tab(tableRuleColumn).fixedText(tableRule).endLine(); });

    console.lprint([](PrintLine& l) {
        l.tab(60).fixedText(" ACTUAL   APPRAISED    ACHIEVABLE   DIFFERENCE").endLine();
    });
    console.lprint([&](PrintLine& l) {
        l.formatted(templates.ages, {age, a.appraisedAge, a.achievableAge, a.ageDifference});
        l.endLine();
    });
    for (int i = 0; i < 3; ++i)
        printEmptyLine(console);
    printWeightParagraph(console, s);
}

}  // namespace appraisal
