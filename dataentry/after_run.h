#pragma once
// The screen VITAIN1 shows first when VITA1 started it at the end of a run: the outcome of that
// run, read from its rows in the run record (the counts, and each person who was not appraised
// with the reasons), until a key is pressed.
#include "console/console.h"

namespace dataentry {

// Shows the outcome of the run VITA1 named in the environment, if it did; the marker is then
// taken away, so that no program started later takes it for its own.
void showRunOutcome(console::Console& console);

}  // namespace dataentry
