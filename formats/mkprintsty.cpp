// mkprintsty CODE1 CODE2 CODE3 COPIES FILE: writes a print-style record as PRSETUP does, for
// scripts that lay out a diskette. The numbers take the forms PRSETUP's prompt takes.
#include <iostream>
#include <string>

#include "console/basic_error.h"
#include "console/files.h"
#include "console/line_input.h"
#include "formats/print_style.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: mkprintsty CODE1 CODE2 CODE3 COPIES FILE\n";
        return 2;
    }
    const std::string line = std::string(argv[1]) + "," + argv[2] + "," + argv[3] + "," + argv[4];
    const console::NumberLine numbers = console::parseNumberLine(line, 4);
    if (!numbers.wellFormed) {
        std::cerr << "mkprintsty: " << line << ": not four numbers\n";
        return 2;
    }
    const formats::PrintStyle style{numbers.values[0], numbers.values[1], numbers.values[2],
                                    numbers.values[3]};
    try {
        console::writeFileAtomically(argv[5], formats::printStyleRecord(style));
    } catch (const console::BasicError& e) {
        std::cerr << "mkprintsty: " << argv[5] << ": " << console::errorName(e.number()) << "\n";
        return 1;
    }
    return 0;
}
