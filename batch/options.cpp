/*
 * Turns the argument list into an Options value in one pass from left to right, and holds the help
 * text. Each argument is either an input, kept in the order given, or an option, whose value may
 * follow an equals sign or be the next argument. When a value option is repeated, the last one
 * wins. The first mistake throws std::invalid_argument, so a caller gets a complete Options or
 * none.
 */
#include "batch/options.h"

#include <charconv>
#include <stdexcept>

namespace batch {

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this file.
const char* const usageText =
    "Usage: appraise [--tables DIR] [--format csv|jsonl] [--jobs N] [--output FILE] [FILE ...]\n"
    "Appraises the answer records of each FILE (HDATA files; - or none: standard input) with the\n"
    "table files of DIR (default: the current directory) and writes one row per record, in input\n"
    "order, as VITA1's run record has them: CSV with a header line (the default) or JSON Lines.\n"
    "  --tables DIR     the directory of the table files (SYSTAB, M1, RDTH, ...)\n"
    "  --format FORMAT  csv or jsonl\n"
    "  --jobs N         threads (default: one per core); the rows are the same for any N\n"
    "  --output FILE    write the rows to FILE, replaced when complete (default: stdout)\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "Exit status: 0 every record appraised or rejected; 1 a record could not be read (its row\n"
    "says why) or an answer file could not be opened; 2 a wrong command line, a missing or bad\n"
    "table file, or output that could not be written.\n";

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    bool filesOnly = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // The empty test comes before arg[0] is looked at. A lone "-" is an input, and after "--"
        // so is a name such as -x.
        if (filesOnly || arg == "-" || arg.empty() || arg[0] != '-') {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            filesOnly = true;
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        // Splits at the first equals sign only, so --output=a=b gives the value a=b.
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Advances i past a value taken from the next argument, so the loop does not read it
        // again; call it at most once per option. An empty value after an equals sign counts as
        // given.
        const auto takeValue = [&] {
            if (hasValue) return value;
            if (i + 1 >= arguments.size()) throw std::invalid_argument(name + " needs a value");
            return arguments[++i];
        };
        if (name == "--help" || name == "-h") {
            // Parsing goes on, so a mistake later on the line still throws.
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--tables") {
            options.tables = takeValue();
            if (options.tables.empty()) throw std::invalid_argument("--tables needs a directory");
        } else if (name == "--format") {
            const std::string format = takeValue();
            if (format == "csv") {
                options.format = appraisal::RowFormat::csv;
            } else if (format == "jsonl") {
                options.format = appraisal::RowFormat::jsonl;
            } else {
                throw std::invalid_argument("--format is csv or jsonl, not \"" + format + "\"");
            }
        } else if (name == "--jobs" || name == "-j") {
            const std::string jobs = takeValue();
            int n = 0;
            const auto [end, ec] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), n);
            // The end check refuses trailing characters, as in 8x, and ec reports an empty,
            // non-numeric or overflowing value. Since 0 is refused, it keeps its meaning of one
            // thread per core.
            if (ec != std::errc() || end != jobs.data() + jobs.size() || n < 1 || n > 1024)
                throw std::invalid_argument("--jobs is a number of threads from 1 to 1024, not \"" +
                                            jobs + "\"");
            options.jobs = n;
        } else if (name == "--output" || name == "-o") {
            options.output = takeValue();
            if (options.output.empty()) throw std::invalid_argument("--output needs a file");
        } else {
            throw std::invalid_argument("unknown option " + name);
        }
    }
    return options;
}

}  // namespace batch
