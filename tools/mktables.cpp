// mktables SOURCE_DIR OUTPUT_DIR: compiles the CSV sources of the tables into the table files
// of the appraisal program and the suggestion file SMOKE. Nothing is written unless every
// source is sound.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/checks.h"
#include "tools/tables.h"

namespace {

constexpr int exitUsage = 2;

void printHelp() {
    std::cout << "Usage: mktables SOURCE_DIR OUTPUT_DIR\n"
                 "Compiles the CSV sources of the tables in SOURCE_DIR (systab.csv, m1.csv, ...) "
                 "into the\ntable files of the appraisal and the suggestion file SMOKE in "
                 "OUTPUT_DIR (made when\nmissing). The whole set is checked first; each fault is "
                 "named as FILE:LINE: what is wrong,\nand then nothing is written.\n\n"
                 "  -h, --help      show this help and exit\n"
                 "  -V, --version   show the version and exit\n\n"
                 "Exit status: 0 when the files are written, 1 when the sources are refused or "
                 "the files\ncannot be written, 2 for a wrong command line.\n";
}

int usageError(const std::string& message) {
    std::cerr << "mktables: " << message << "\nTry 'mktables --help' for more information.\n";
    return exitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        printHelp();
        return 0;
    }
    if (!args.empty() && (args[0] == "-V" || args[0] == "--version")) {
        std::cout << "mktables (PC VIVORA) " << VIVORA_VERSION << "\n";
        return 0;
    }
    if (!args.empty() && args[0] == "--") {
        args.erase(args.begin());
    } else {
        for (const std::string& arg : args) {
            if (arg.size() > 1 && arg[0] == '-') return usageError("unknown option '" + arg + "'");
        }
    }
    if (args.size() != 2) return usageError("it takes a SOURCE_DIR and an OUTPUT_DIR");
    tabletools::Problems problems;
    const auto set = tabletools::readSources(args[0], problems);
    if (set) tabletools::checkTableSet(*set, problems);
    if (!problems.empty()) {
        constexpr std::size_t shown = 50;
        const auto& messages = problems.messages();
        for (std::size_t i = 0; i < messages.size() && i < shown; ++i) {
            std::cerr << messages[i] << "\n";
        }
        if (messages.size() > shown) {
            std::cerr << "... and " << messages.size() - shown << " more\n";
        }
        std::cerr << "mktables: nothing written\n";
        return 1;
    }
    try {
        tabletools::writeTableFiles(*set, args[1]);
    } catch (const std::exception& e) {
        std::cerr << "mktables: " << e.what() << "\n";
        return 1;
    }
    std::cout << "mktables: " << set->size() << " files written to " << args[1] << "\n";
    return 0;
}
