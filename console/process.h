#pragma once
// The console of a program run as a process: a terminal when stdin and stdout are terminals,
// otherwise text lines on stdout and keys from stdin; and the program's main routine turned
// into the exit status. Settings: VIVORA_PRINTER (a file, a device, "|command" or a registered
// prefix; default LPT1.PRN), VIVORA_SOUND ("off", "wav:FILE"; default live sound).
#include <functional>
#include <memory>
#include <string>

#include "console/console.h"

namespace console {

// Only a program that sounds passes `liveSound`; without it the default sound setting is
// silence. A terminal whose type cannot show the screen (TERM=dumb, unknown) gets the text lines
// too, with a note on stderr unless the program cannot work that way (`textModeWanted`).
std::unique_ptr<Console> consoleForProcess(const std::string& programName,
                                           bool textModeWanted = true,
                                           const LiveSound& liveSound = {});

// Runs a program's main routine on a console for this process. ProgramEnd gives the exit
// status; any other error that escapes gives the terminal back, one line on stderr (what the
// error says, or "unknown error") and a non-zero status.
int runProgram(const std::string& programName, const std::function<void(Console&)>& body,
               bool textModeWanted = true, const LiveSound& liveSound = {});

}  // namespace console
