#pragma once
// The command-line conventions of the suite's commands (the table tools, mkprintsty, prn2pdf,
// appraise): a first --help or --version, "--" before arguments that begin with a dash, the
// version line, and a wrong command line named on stderr with exit status 2.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

inline constexpr int exitUsage = 2;

// "NAME (PC VIVORA) VERSION", the line --version prints.
std::string versionLine(std::string_view command);

// Writes "NAME: message" and "Try 'NAME --help' for more information." on stderr; returns
// exitUsage for the caller to end with.
int usageError(std::string_view command, std::string_view message);

struct PlainArguments {
    std::vector<std::string> arguments;
    std::optional<int> exitStatus;  // set when the command is done (help, version, a wrong option)
};

// The arguments of a command that takes no options but --help (-h) and --version (-V), either
// first. A first "--" is dropped. With `dashesAreOptions`, any other argument beginning with
// a dash is an unknown option; without it (numbers may be negative) it is an argument.
PlainArguments readPlainArguments(std::string_view command, int argc, char** argv,
                                  std::string_view help, bool dashesAreOptions);

}  // namespace console
