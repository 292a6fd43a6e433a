// mktables SOURCE_DIR OUTPUT_DIR: compiles the CSV sources of the tables into the table files
// of the appraisal program and the suggestion file SMOKE. Nothing is written unless every
// source is sound.
#include <iostream>
#include <stdexcept>

#include "tools/checks.h"
#include "tools/tables.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mktables SOURCE_DIR OUTPUT_DIR\n";
        return 2;
    }
    tabletools::Problems problems;
    const auto set = tabletools::readSources(argv[1], problems);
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
        tabletools::writeTableFiles(*set, argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "mktables: " << e.what() << "\n";
        return 1;
    }
    std::cout << "mktables: " << set->size() << " files written to " << argv[2] << "\n";
    return 0;
}
