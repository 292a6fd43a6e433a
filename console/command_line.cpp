/*
 * Settles the conventional part of a command line before a command's own work: the first argument
 * alone picks help, version or "--", and a set exitStatus tells the caller to stop with it.
 */
#include "console/command_line.h"

#include <cstdio>

#include "console/basic_error.h"

namespace console {

std::string versionLine(std::string_view command) {
    return std::string(command) + " (PC VIVORA) " VIVORA_VERSION;
}

int usageError(std::string_view command, std::string_view message) {
    // The message may quote what was typed: control bytes are shown escaped, on one line.
    const std::string name(command);
    const std::string line = oneLine(name + ": " + std::string(message));
    std::fprintf(stderr, "%s\nTry '%s --help' for more information.\n", line.c_str(), name.c_str());
    return exitUsage;
}

PlainArguments readPlainArguments(std::string_view command, int argc, char** argv,
                                  std::string_view help, bool dashesAreOptions) {
    PlainArguments result;
    std::vector<std::string>& args = result.arguments;
    // Skips the program name, so argc must be at least 1.
    args.assign(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        std::fwrite(help.data(), 1, help.size(), stdout);
        result.exitStatus = 0;
    } else if (!args.empty() && (args[0] == "-V" || args[0] == "--version")) {
        std::printf("%s\n", versionLine(command).c_str());
        result.exitStatus = 0;
    } else if (!args.empty() && args[0] == "--") {
        // Taking this branch bypasses the dash check below: "-- -x" yields "-x" as an argument.
        args.erase(args.begin());
    } else if (dashesAreOptions) {
        for (const std::string& arg : args) {
            // A lone "-" passes as an argument, but a "--" after the first place is refused: "a --
            // b" ends with exitUsage.
            if (arg.size() > 1 && arg[0] == '-') {
                result.exitStatus = usageError(command, "unknown option '" + arg + "'");
                break;
            }
        }
    }
    return result;
}

}  // namespace console
