#pragma once
// The command line of appraise.
#include <string>
#include <vector>

#include "appraisal/run_record.h"

namespace batch {

struct Options {
    std::string tables = ".";  // the table directory
    appraisal::RowFormat format = appraisal::RowFormat::csv;
    int jobs = 0;                     // threads; 0: one per core
    std::string output;               // empty: stdout
    std::vector<std::string> inputs;  // answer files; "-" is stdin; none: stdin
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name; a wrong command line throws
// std::invalid_argument with the message to show.
Options parseOptions(const std::vector<std::string>& arguments);

extern const char* const usageText;

}  // namespace batch
