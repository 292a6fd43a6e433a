// mkprintsty CODE1 CODE2 CODE3 COPIES FILE: writes a print-style record as PRSETUP does, for
// scripts that lay out a diskette. The numbers take the forms PRSETUP's prompt takes.
#include <iostream>
#include <string>
#include <vector>

#include "console/basic_error.h"
#include "console/files.h"
#include "console/line_input.h"
#include "formats/print_style.h"

namespace {

constexpr int exitUsage = 2;

void printHelp() {
    std::cout << "Usage: mkprintsty CODE1 CODE2 CODE3 COPIES FILE\n"
                 "Writes the print-style record PRINTSTY as PRSETUP.EXE writes it to FILE "
                 "(replaced whole,\nkeeping its mode): the three printer control codes VITA1.EXE "
                 "sends before its reports and\nthe number of copies of each report. The numbers "
                 "take the forms PRSETUP's prompt takes\n(27, -2, 1.5, &H1B, &O33); 0 0 0 1 is the "
                 "default style: no codes and one copy.\n\n"
                 "  -h, --help      show this help and exit\n"
                 "  -V, --version   show the version and exit\n\n"
                 "Exit status: 0 when FILE is written, 1 when it cannot be, 2 for a wrong command "
                 "line.\n";
}

int usageError(const std::string& message) {
    std::cerr << "mkprintsty: " << message << "\nTry 'mkprintsty --help' for more information.\n";
    return exitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // Negative numbers are arguments, not options: only a first --help, --version or -- is one.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        printHelp();
        return 0;
    }
    if (!args.empty() && (args[0] == "-V" || args[0] == "--version")) {
        std::cout << "mkprintsty (PC VIVORA) " << VIVORA_VERSION << "\n";
        return 0;
    }
    if (!args.empty() && args[0] == "--") args.erase(args.begin());
    if (args.size() != 5) return usageError("it takes CODE1 CODE2 CODE3 COPIES FILE");
    const std::string line = args[0] + "," + args[1] + "," + args[2] + "," + args[3];
    const console::NumberLine numbers = console::parseNumberLine(line, 4);
    if (!numbers.wellFormed) {
        return usageError(line + ": not four numbers");
    }
    const formats::PrintStyle style{numbers.values[0], numbers.values[1], numbers.values[2],
                                    numbers.values[3]};
    try {
        console::writeFileAtomically(args[4], formats::printStyleRecord(style));
    } catch (const console::BasicError& e) {
        std::cerr << "mkprintsty: " << args[4] << ": " << console::errorName(e.number()) << "\n";
        return 1;
    }
    return 0;
}
