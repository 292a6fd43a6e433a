#include <cstdio>

#include "console/console.h"
#include "dataentry/form.h"

int main() {
    constexpr bool textModeWanted = false;  // the form cannot be filled in as lines of text
    return console::runProgram(
        "VITAIN1.EXE",
        [](console::Console& console) {
            // Started at the end of a batch run of VITA1 without a terminal: nobody can type.
            if (!console.hasTerminal() && console.terminalProblem().empty()) {
                std::fprintf(stderr,
                             "VITAIN1.EXE: data entry needs a terminal; HDATA is unchanged\n");
                console.end(0);
            }
            // A terminal that cannot show the form: say what is wrong with it.
            if (!console.hasTerminal()) {
                console.fail("data entry needs a terminal that can show the 80 x 25 screen, but " +
                                 console.terminalProblem() + "; HDATA is unchanged",
                             1);
            }
            dataentry::runDataEntry(console);
        },
        textModeWanted);
}
