// The closing notes: the END line, the credits and the caution, the notice of an incomplete
// analysis with the conditions concerned, and the form feed that ends the copy.
#include <algorithm>

#include "appraisal/report.h"

namespace appraisal {

using console::Console;
using console::PrintLine;

namespace {

// Ends a copy of the report with fixed texts, then lists the conditions left unanswered when the
// check results hold some, and last sends the form feed. It takes over the report files that the
// recommendations section opened and closes them as its final step, so nothing in this copy may
// look up a report text after it.
constexpr std::string_view endLineText = "********************* END *********************";
constexpr console::FixedText cautionLines[] = {
    "NOTE:  VIVORA IS STILL IN ITS EARLY STAGES OF DEVELOPMENT.  ITS MAIN VALUE IS ITS POTENTIAL "
    "FOR SHOWING THE",
    "  RELATIVE HEALTH RISKS ASSOCIATED WITH THE LIFESTYLE OF A PARTICULAR INDIVIDUAL.  SINCE IT "
    "IS "
    "A DEVELOPMENTAL PROGRAM, IT",
    "  SHOULD BE INTERPRETED BY A QUALIFIED HEALTH PROFESSIONAL.",
};
static_assert(endLineText.size() == 47);

}  // namespace

void printClosingNotes(Console& console, const Storage& s, ReportFiles& files) {
    const CheckResult& checks = s.checks;
    console.lprint([](PrintLine& l) { l.tab(44).fixedText(endLineText).endLine(); });
    printEmptyLine(console);
    static constexpr console::FixedText credits[] = {creditLines[0], creditLines[1], creditLines[2],
                                                     creditLines[3]};
    // The credits are written out one by one above, so a line added to creditLines stops the build
    // here instead of being left out of the report.
    static_assert(std::size(credits) == creditLines.size());
    for (console::FixedText line : credits)
        console.lprint([&](PrintLine& l) { l.tab(7).fixedText(line).endLine(); });
    for (console::FixedText line : cautionLines)
        console.lprint([&](PrintLine& l) { l.tab(7).fixedText(line).endLine(); });

    // The cap keeps the index below from passing factorCount. Names are read from entry 1, and
    // with a count of 0 the whole notice is skipped.
    const int missing = std::min<int>(checks.missingCount, factorCount);
    if (missing > 0) {
        console.lprint([](PrintLine& l) {
            l.fixedText(
                " --PLEASE NOTE-- THE ABOVE ANALYSIS IS INCOMPLETE DUE TO MISSING ANSWERS TO "
                "CERTAIN QUESTIONS.");
            l.endLine();
        });
        console.lprint([](PrintLine& l) {
            l.tab(18).fixedText("THESE QUESTIONS CONCERN THE FOLLOWING CONDITIONS:").endLine();
        });
        for (int i = 1; i <= missing; ++i) {
            console.lprint(
                [&](PrintLine& l) { l.text(checks.missingFactorName[std::size_t(i)]).endLine(); });
        }
    }
    console.lprint([](PrintLine& l) { l.formFeed().endLine(); });
    files.close();
}

}  // namespace appraisal
