#include <cstdio>

#include "console/console.h"
#include "dataentry/form.h"

int main() {
    return console::runProgram("VITAIN1.EXE", [](console::Console& console) {
        // Started at the end of a batch run of VITA1 without a terminal: nobody can type.
        if (!console.hasTerminal()) {
            std::fprintf(stderr, "VITAIN1.EXE: data entry needs a terminal; HDATA is unchanged\n");
            console.end(0);
        }
        dataentry::runDataEntry(console);
    });
}
