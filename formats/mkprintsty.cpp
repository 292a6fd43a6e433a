// mkprintsty CODE1 CODE2 CODE3 COPIES FILE: writes a print-style record as PRSETUP does, for
// scripts that lay out a diskette. The numbers take the forms PRSETUP's prompt takes.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/basic_error.h"
#include "console/command_line.h"
#include "console/files.h"
#include "console/line_input.h"
#include "formats/print_style.h"

namespace {

constexpr std::string_view helpText =
    "Usage: mkprintsty CODE1 CODE2 CODE3 COPIES FILE\n"
    "Writes the print-style record PRINTSTY as PRSETUP.EXE writes it to FILE "
    "(replaced whole,\nkeeping its mode): the three printer control codes VITA1.EXE "
    "sends before its reports and\nthe number of copies of each report. The numbers "
    "take the forms PRSETUP's prompt takes\n(27, -2, 1.5, &H1B, &O33); 0 0 0 1 is the "
    "default style: no codes and one copy.\n\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n\n"
    "Exit status: 0 when FILE is written, 1 when it cannot be, 2 for a wrong command "
    "line.\n";

int usageError(const std::string& message) {
    return console::usageError("mkprintsty", message);
}

}  // namespace

int main(int argc, char** argv) {
    // Negative numbers are arguments, not options: only a first --help, --version or -- is one.
    const console::PlainArguments command =
        console::readPlainArguments("mkprintsty", argc, argv, helpText, false);
    if (command.exitStatus) return *command.exitStatus;
    const std::vector<std::string>& args = command.arguments;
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
