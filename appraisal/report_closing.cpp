// The closing notes: the END line, the credits and the caution, the notice of an incomplete
// analysis with the conditions concerned, and the form feed that ends the copy.
#include <algorithm>

#include "appraisal/report.h"

namespace appraisal {

using console::Console;
using console::PrintLine;

namespace {

constexpr std::string_view endLineText = "********************* END *********************";
constexpr std::string_view cautionLines[] = {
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
    console.lprint([](PrintLine& l) { l.tab(44).text(endLineText).endLine(); });
    printEmptyLine(console);
    for (std::string_view line : creditLines)
        console.lprint([&](PrintLine& l) { l.tab(7).text(line).endLine(); });
    for (std::string_view line : cautionLines)
        console.lprint([&](PrintLine& l) { l.tab(7).text(line).endLine(); });

    const int missing = std::min<int>(checks.missingCount, factorCount);
    if (missing > 0) {
        console.lprint([](PrintLine& l) {
            l.text(
                " --PLEASE NOTE-- THE ABOVE ANALYSIS IS INCOMPLETE DUE TO MISSING ANSWERS TO "
                "CERTAIN QUESTIONS.");
            l.endLine();
        });
        console.lprint([](PrintLine& l) {
            l.tab(18).text("THESE QUESTIONS CONCERN THE FOLLOWING CONDITIONS:").endLine();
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
