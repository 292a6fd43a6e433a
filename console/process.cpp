/*
 * Builds the console for a process and runs a program body on it, turning however the body ends
 * into an exit status. Printer and sound come from environment settings; screen and keys come from
 * the terminal, or from a headless renderer and standard input. An exception from setup or body is
 * caught here, and a console that was built is closed down before the status is returned.
 */
#include "console/process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "console/backends.h"
#include "console/terminal.h"

namespace console {

std::unique_ptr<Console> consoleForProcess(const std::string& programName, bool textModeWanted,
                                           const LiveSound& liveSound) {
    ConsoleParts parts;
    parts.clock = std::make_unique<SystemClock>();
    // A file that reaches the file-size limit fails with EFBIG instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    const char* printerSetting = std::getenv("VIVORA_PRINTER");
    parts.printer = makePrinterTarget(printerSetting ? printerSetting : "", programName);
    const char* soundSetting = std::getenv("VIVORA_SOUND");
    parts.audio = makeAudioOutput(soundSetting ? soundSetting : "", liveSound);
    // Both ends must be terminals: with output redirected to a file, keys also come from the stdin
    // source. A terminal backend without a renderer takes the same path, but its problem text is
    // kept for the message below.
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        auto terminal = makeTerminalBackend();
        if (terminal.renderer) {
            parts.renderer = std::move(terminal.renderer);
            parts.keys = std::move(terminal.keys);
            parts.terminal = true;
        }
        parts.terminalProblem = std::move(terminal.problem);
    }
    Renderer* headless = nullptr;
    if (!parts.terminal) {
        parts.renderer = makeHeadlessRenderer();
        headless = parts.renderer.get();
        parts.keys = makeStdinKeySource();
    }
    // Copied now because `parts` is moved into the console on the next line.
    const std::string terminalProblem = parts.terminalProblem;
    auto console = std::make_unique<Console>(programName, std::move(parts));
    // The transcript needs the console's screen, so it is attached only now, through the pointer
    // taken before the renderer's ownership moved.
    if (headless) attachHeadlessTranscript(*headless, console->screen());
    if (!terminalProblem.empty() && textModeWanted) {
        std::fprintf(stderr, "%s\n",
                     oneLine(programName + ": " + terminalProblem +
                             "; the screen is written as lines of text instead")
                         .c_str());
    }
    return console;
}

int runProgram(const std::string& programName, const std::function<void(Console&)>& body,
               bool textModeWanted, const LiveSound& liveSound) {
    std::unique_ptr<Console> console;
    int status = 0;
    // What an error that is not the program's own says; the console is shut down (the
    // terminal given back) before the line is written.
    const auto endWith = [&](const std::string& what) {
        const std::string message = what.empty() ? "unknown error" : what;
        // Still null when setup itself threw, so the message goes straight to stderr.
        if (!console) {
            std::fprintf(stderr, "%s\n", oneLine(programName + ": " + message).c_str());
            status = 1;
            return;
        }
        try {
            console->fail(message, 1);
        } catch (const ProgramEnd& end) {
            status = end.status;
        } catch (...) {
            status = 1;
        }
    };
    try {
        console = consoleForProcess(programName, textModeWanted, liveSound);
        body(*console);
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const std::exception& e) {
        endWith(e.what());
    } catch (...) {
        endWith("");
    }
    if (!console) return status;
    try {
        status = console->closeDown(status);
    } catch (...) {
        // A failed close-down turns 0 into 1, but an earlier status such as 3 stays 3.
        status = status != 0 ? status : 1;
    }
    console.reset();
    return status;
}

}  // namespace console
