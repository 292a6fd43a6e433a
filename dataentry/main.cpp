#include <cstdio>
#include <string>

#include "console/process.h"
#include "dataentry/after_run.h"
#include "dataentry/form.h"

int main() {
    constexpr bool textModeWanted = false;  // the form cannot be filled in as lines of text
    return console::runProgram(
        "VITAIN1.EXE",
        [](console::Console& console) {
            // Started at the end of a batch run of VITA1 without a terminal, or in a terminal
            // that cannot show the form: nobody can type, and nothing is lost.
            if (!console.hasTerminal()) {
                const std::string& problem = console.terminalProblem();
                const std::string message =
                    problem.empty() ? "data entry needs a terminal; HDATA is unchanged"
                                    : "data entry needs a terminal that can show the 80 x 25 "
                                      "screen, but " +
                                          problem + "; HDATA is unchanged";
                std::fprintf(stderr, "%s\n", console::oneLine("VITAIN1.EXE: " + message).c_str());
                console.end(0);
            }
            dataentry::showRunOutcome(console);
            dataentry::runDataEntry(console);
        },
        textModeWanted);
}
