#pragma once
// Changes of the current directory, counted where this process makes them, so that a name
// relative to it can be known to mean the same file without asking for the directory.
#include <cstdint>

namespace console {

// How many times chdir or fchdir has been called in this process so far (failed calls too).
std::uint64_t currentDirectoryChanges();

// Whether the process's calls of chdir and fchdir reach the counting ones (checked once): only
// then does an unchanged count mean an unchanged current directory.
bool currentDirectoryChangesCounted();

}  // namespace console
