#pragma once
// The signal by which the kernel tells this process of a change to a file it watches.
#include <csignal>

namespace console {

// Its default action is to ignore it, so that one that comes after the handler is gone (while
// exec starts a chained program) ends nothing. Waits hold it back: a change to a file never
// ends a wait early.
inline constexpr int fileChangeSignal = SIGURG;

}  // namespace console
