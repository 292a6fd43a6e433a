// mktables SOURCE_DIR OUTPUT_DIR: compiles the CSV sources of the tables into the table files
// of the appraisal program and the suggestion file SMOKE. Nothing is written unless every
// source is sound.
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/command_line.h"
#include "tools/checks.h"
#include "tools/tables.h"

namespace {

constexpr std::string_view helpText =
    "Usage: mktables SOURCE_DIR OUTPUT_DIR\n"
    "Compiles the CSV sources of the tables in SOURCE_DIR (systab.csv, m1.csv, ...) "
    "into the\ntable files of the appraisal and the suggestion file SMOKE in "
    "OUTPUT_DIR (made when\nmissing). The whole set is checked first; each fault is "
    "named as FILE:LINE: what is wrong,\nand then nothing is written.\n\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n\n"
    "Exit status: 0 when the files are written, 1 when the sources are refused or "
    "the files\ncannot be written, 2 for a wrong command line.\n";

int usageError(const std::string& message) {
    return console::usageError("mktables", message);
}

}  // namespace

int main(int argc, char** argv) {
    const console::PlainArguments command =
        console::readPlainArguments("mktables", argc, argv, helpText, true);
    // A set exitStatus ends the run before the argument count is looked at, so its value becomes
    // the exit code unchanged.
    if (command.exitStatus) return *command.exitStatus;
    const std::vector<std::string>& args = command.arguments;
    if (args.size() != 2) return usageError("it takes a SOURCE_DIR and an OUTPUT_DIR");
    // One list collects what reading and cross-checking find, so a single run reports both kinds
    // of problem.
    tabletools::Problems problems;
    const auto set = tabletools::readSources(args[0], problems);
    // The cross-checks need a complete set, so they are skipped when readSources returns none.
    if (set) tabletools::checkTableSet(*set, problems);
    // This test also guards the dereference of set further down: the code relies on readSources
    // adding at least one problem whenever it returns no set. Keep that pairing when changing
    // either side.
    if (!problems.empty()) {
        // Caps the listing, so 120 problems print the first 50 and then "... and 70 more".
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
    // Failures while writing arrive as exceptions and end with status 1, the same as refused
    // sources.
    try {
        tabletools::writeTableFiles(*set, args[1]);
    } catch (const std::exception& e) {
        std::cerr << "mktables: " << e.what() << "\n";
        return 1;
    }
    std::cout << "mktables: " << set->size() << " files written to " << args[1] << "\n";
    return 0;
}
