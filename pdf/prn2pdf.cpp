// prn2pdf: a printer file of the suite (LPT1.PRN) as the PDF of the pages it printed.
#include <getopt.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "console/command_line.h"
#include "pdf/convert.h"

namespace {

// Also the status of --help and --version, which convert nothing.
constexpr int exitConverted = 0;
constexpr int exitNotConverted = 1;
using console::exitUsage;

// Takes the stream as a parameter so the caller decides where the help goes. The default name and
// the list both come from the profile table, so a new profile shows up here without an edit. The
// string_view fields are copied into std::string first because %s needs a terminating NUL, which a
// view does not promise.
void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: prn2pdf [OPTION]... INPUT OUTPUT.pdf\n"
                 "Prints the printer bytes of INPUT (such as LPT1.PRN) as a dot-matrix printer "
                 "of the suite's\nera printed them, and writes the pages to OUTPUT.pdf with the "
                 "text kept as text.\n\n"
                 "  -p, --profile=NAME    the printer whose control codes the bytes hold "
                 "(default %s):\n",
                 std::string(pdf::defaultPrinterProfile().name).c_str());
    for (const auto& profile : pdf::printerProfiles()) {
        std::fprintf(out, "                          %-13s %s\n", std::string(profile.name).c_str(),
                     std::string(profile.description).c_str());
    }
    std::fprintf(out,
                 "  -c, --carriage=WIDTH  narrow (8-inch line on 8.5-inch paper), wide (13.6-inch "
                 "line on\n"
                 "                        14 7/8-inch paper) or auto, the narrowest on which no "
                 "line wraps\n"
                 "                        (default auto); pages are 11 inches, 66 lines\n"
                 "      --png=DIR         also write each page as DIR/page-0001.png, ...\n"
                 "      --dpi=N           resolution of the PNG pages (default 100)\n"
                 "  -f, --force           convert input that does not look like printer output\n"
                 "  -h, --help            show this help and exit\n"
                 "  -V, --version         show the version and exit\n\n"
                 "Exit status: 0 when OUTPUT.pdf is written, 1 when the input cannot be converted "
                 "or the\ndocument not written (OUTPUT.pdf is then left as it was), 2 for a wrong "
                 "command line.\n");
}

// Returns the status so that main can report and leave in one statement. Every call in main comes
// before the conversion starts.
int usageError(const std::string& message) {
    return console::usageError("prn2pdf", message);
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit then fails the write, which removes the unfinished document.
    ::signal(SIGXFSZ, SIG_IGN);
    pdf::ConversionOptions options;
    // These two options have no short letter. Their values start at 1000, above any character
    // code, so they cannot collide with the letters or the '?' that getopt_long returns.
    enum { pngOption = 1000, dpiOption };
    const option longOptions[] = {
        {"profile", required_argument, nullptr, 'p'},
        {"carriage", required_argument, nullptr, 'c'},
        {"png", required_argument, nullptr, pngOption},
        {"dpi", required_argument, nullptr, dpiOption},
        {"force", no_argument, nullptr, 'f'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    for (;;) {
        // A colon marks an option that takes an argument, so optarg is set in the cases that read
        // it. At -1 the options are used up and optind stands at the first operand, which the
        // operand count after the loop relies on.
        const int c = ::getopt_long(argc, argv, "p:c:fhV", longOptions, nullptr);
        if (c == -1) break;
        switch (c) {
            case 'p':
                // A null result is an unknown name and must not get past this case: the
                // skipped-codes message after the conversion reads the name through this pointer.
                options.profile = pdf::findPrinterProfile(optarg);
                if (!options.profile)
                    return usageError(std::string("no printer profile '") + optarg + "'");
                break;
            case 'c': {
                // The copy makes == compare text instead of pointers. The match is exact, so
                // "Wide" is refused.
                const std::string carriage = optarg;
                if (carriage == "narrow") {
                    options.carriage = pdf::Carriage::narrow;
                } else if (carriage == "wide") {
                    options.carriage = pdf::Carriage::wide;
                } else if (carriage == "auto") {
                    options.carriage = pdf::Carriage::automatic;
                } else {
                    return usageError("the carriage is narrow, wide or auto, not '" + carriage +
                                      "'");
                }
                break;
            }
            case pngOption:
                options.preview.directory = optarg;
                // `--png=` satisfies getopt_long with an empty argument, so the empty name has to
                // be refused here.
                if (options.preview.directory.empty()) return usageError("--png needs a directory");
                break;
            case dpiOption: {
                char* end = nullptr;
                const long dpi = std::strtol(optarg, &end, 10);
                // strtol leaves `end` at the first character it did not use: "150x" stops at the x
                // and is refused. An empty argument also leaves `end` on a NUL, hence the separate
                // test of *optarg. A number too big for long comes back as LONG_MAX and fails the
                // upper limit.
                if (*optarg == '\0' || *end != '\0' || dpi < 10 || dpi > 600) {
                    return usageError(std::string("--dpi takes a number from 10 to 600, not '") +
                                      optarg + "'");
                }
                // The value is between 10 and 600 by now, so narrowing it to int loses nothing.
                options.preview.dotsPerInch = int(dpi);
                break;
            }
            case 'f':
                options.force = true;
                break;
            case 'h':
                // Options are handled in order: a wrong one before -h still ends in a usage error,
                // and those after it are not looked at.
                printUsage(stdout);
                return exitConverted;
            case 'V':
                std::printf("%s\n", console::versionLine("prn2pdf").c_str());
                return exitConverted;
            default:
                // getopt_long returns '?' for an unknown option as well as for a missing argument.
                return usageError("unknown option");
        }
    }
    if (argc - optind != 2) return usageError("it takes an INPUT file and an OUTPUT.pdf");
    const std::string input = argv[optind];
    const std::string output = argv[optind + 1];
    try {
        const pdf::ConversionResult result = pdf::convertPrinterFile(input, output, options);
        // Skipped codes are only a warning: the conversion has returned normally and the status
        // stays 0. The cast matches %llu, since uint64_t is a different type on some platforms.
        if (result.stats.skippedCodes > 0) {
            std::fprintf(stderr,
                         "prn2pdf: skipped %llu control codes the %s printer does not know: %s\n",
                         static_cast<unsigned long long>(result.stats.skippedCodes),
                         std::string(options.profile->name).c_str(),
                         pdf::skippedCodesSummary(result.stats).c_str());
        }
    } catch (const pdf::OutputError& e) {
        std::fprintf(stderr, "prn2pdf: %s\n", e.what());
        return exitNotConverted;
    }
    return exitConverted;
}
